#pragma once
// Small helpers the builder component's body shares between its source files: its owner, the
// tool in the owner's hand, finite-number checks and the ghost's material slots. Game thread only.

#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Text.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Zorvane/Scaffold/ZorvBuilderComponent.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Player/ZorvCharacter.h"

#include <algorithm>
#include <cmath>

namespace ZorvBuilderAccess
{
inline AZorvCharacter* OwnerOf(const UZorvBuilderComponent* C) { return Cast<AZorvCharacter>(C->GetOwner()); }

inline const UZorvToolDef* HeldTool(const AZorvCharacter* Owner)
{
    return Owner && Owner->Inventory ? Owner->Inventory->GetActiveItem().Tool.Get() : nullptr;
}

inline FText HeldName(const AZorvCharacter* Owner)
{
    const UZorvToolDef* Tool = HeldTool(Owner);
    return Tool ? Tool->DisplayName : FText();
}

inline bool IsFiniteVector(const FVector& V) { return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z); }

/// Puts one material on every slot the mesh has (at least one).
inline void SetAllSlots(UStaticMeshComponent* Mesh, UMaterialInterface* Material)
{
    const TSharedPtr<FRenderMesh> Render = Mesh->GetStaticMesh() ? Mesh->GetStaticMesh()->GetRenderMesh() : nullptr;
    const int32 Slots = std::max<int32>(1, Render ? int32(Render->Sections.size()) : 1);
    for (int32 S = 0; S < Slots; ++S)
    {
        Mesh->SetMaterial(S, Material);
    }
}
} // namespace ZorvBuilderAccess
