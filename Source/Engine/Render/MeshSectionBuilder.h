#pragma once
// Builds renderer mesh sections from the engine's math types, as the procedural mesh
// component receives them (positions, triangles, normals, up to four UV channels, colours).
// Checks everything: a section with a stream of the wrong length or an index out of range is
// refused with a warning, so a bad mesh never reaches the GPU. Any thread.

#include "Engine/Core/Math/Color.h"
#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Math/Vector2D.h"
#include "Engine/Render/RenderMesh.h"

struct FMeshSectionInput
{
    const TArray<FVector>* Positions = nullptr;   ///< cm, required
    const TArray<int32>* Triangles = nullptr;     ///< three indices a triangle, required
    const TArray<FVector>* Normals = nullptr;     ///< optional: empty or one per position
    const TArray<FVector2D>* UV[4] = {nullptr, nullptr, nullptr, nullptr};
    const TArray<FColor>* Colors = nullptr;       ///< bytes taken as linear 0..1 (not sRGB-decoded)
    const TArray<FLinearColor>* LinearColors = nullptr; ///< used when Colors is null or empty
};

class FMeshSectionBuilder
{
public:
    /// Fills OutSection from Input; false (OutSection emptied) when the data is inconsistent.
    /// Context names the mesh in the warning ("Chunk_1_2_0").
    static bool Build(const FMeshSectionInput& Input, FRenderMeshSection& OutSection, FStringView Context);
    /// The same for float positions and normals (terrain meshing output).
    static bool Build(const TArray<FVector3f>& Positions, const TArray<int32>& Triangles, const TArray<FVector3f>& Normals,
                      const TArray<FVector2f>* UV[4], const TArray<FColor>& Colors, FRenderMeshSection& OutSection,
                      FStringView Context);
};
