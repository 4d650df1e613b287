#pragma once
// FZorvDressedChunk: the wall dressing of one chunk: a component per dressing slot and the
// position and colour of every piece of the chunk's last build. Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Object/ObjectPtr.h"

class UInstancedStaticMeshComponent;

struct FZorvDressedChunk
{
    /// One component per slot, each empty until its slot first has pieces in this chunk.
    TArray<TObjectPtr<UInstancedStaticMeshComponent>> Components;
    /// Terrain-local position of every piece of the last build, in the order made.
    TArray<FVector> Positions;
    /// Each piece's colour, parallel to Positions.
    TArray<FLinearColor> Colours;
};
