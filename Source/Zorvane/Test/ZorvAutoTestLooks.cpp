/*
 * Checks a worker's clothes by comparing mesh names slot by slot. ExpectedSlotMesh works out from
 * the look catalog what a slot should show, ShownMesh reads what the look component does show, and
 * CheckLookWorn sets the two side by side. Both sides write "none" for an empty slot, which is
 * what lets a hidden piece count as a match.
 */
#include "Zorvane/Test/ZorvAutoTestLooks.h"

#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Core/StringUtil.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvLookComponent.h"

namespace
{
bool IsNoneRow(const FZorvLookPiece& Row) { return Str::EqualsIgnoreCase(Row.Id, "none"); }
} // namespace

namespace ZorvAutoTestLooks
{
FString ShownMesh(const UZorvLookComponent* Look, EZorvLookSlot Slot)
{
    const UStaticMesh* Mesh = Look ? Look->GetPieceMesh(Slot) : nullptr;
    return Mesh ? Mesh->GetName() : FString("none");
}
} // namespace ZorvAutoTestLooks

namespace ZorvAutoTest
{
FString ExpectedSlotMesh(const FZorvLook& Look, EZorvLookSlot Slot)
{
    using namespace ZorvLookCatalog;
    const FZorvLookPiece& Outfit = GetPiece(EZorvLookSlot::Outfit, Look.Outfit);
    const FZorvLookPiece& Hat = GetPiece(EZorvLookSlot::Hat, Look.Hat);
    const FZorvLookPiece& Row = GetPiece(Slot, Look.GetPieceIndex(Slot));
    // Worked out before the switch because the hair slot needs it as well as the hat slot.
    const bool bHatWorn = !IsNoneRow(Hat) && !Outfit.bHidesHat;
    switch (Slot)
    {
    case EZorvLookSlot::Hat:
        if (!bHatWorn)
        {
            return "none";
        }
        // A hard hat colour with a non-zero alpha overrides the row's own mesh.
        if (Row.HardHatColor.A != 0)
        {
            return "SM_HardHat";
        }
        break;
    case EZorvLookSlot::Hair:
        // Under an outfit with a head cover bHatWorn is false, so bHidesHat is tested as well;
        // otherwise such hair would be expected to show through the cover.
        if (Outfit.bHidesHair || (Row.bHiddenUnderHeadgear && (bHatWorn || Outfit.bHidesHat)))
        {
            return "none";
        }
        break;
    case EZorvLookSlot::Eyewear:
        if (Outfit.bHidesEyewear)
        {
            return "none";
        }
        break;
    case EZorvLookSlot::Outfit:
    {
        if (!Outfit.OutfitMeshes || !Outfit.OutfitMeshes[0])
        {
            return "none";
        }
        // "Mesh@socket,Mesh@socket...": the first mesh.
        FString First(Outfit.OutfitMeshes);
        // "SM_A@hand,SM_B@foot" is cut to "SM_A@hand" and then to "SM_A". Where a separator is
        // missing, find returns npos and substr keeps the whole text.
        First = First.substr(0, First.find(','));
        return First.substr(0, First.find('@'));
    }
    default:
        break;
    }
    return Row.Mesh && Row.Mesh[0] ? FString(Row.Mesh) : FString("none");
}

bool CheckLookWorn(const AZorvCharacter* Character, const FZorvLook& Look, FString& OutSummary)
{
    const UZorvLookComponent* Component = Character ? Character->LookComp.Get() : nullptr;
    bool bAll = true;
    OutSummary.clear();
    for (int32 S = 0; S < ZorvLookSlotCount; ++S)
    {
        const EZorvLookSlot Slot = EZorvLookSlot(S);
        const FString Shown = ZorvAutoTestLooks::ShownMesh(Component, Slot);
        const FString Wanted = ExpectedSlotMesh(Look, Slot);
        const bool bSame = Str::EqualsIgnoreCase(Shown, Wanted);
        // The loop goes on after a mismatch so that the summary covers the remaining slots too.
        bAll = bAll && bSame;
        OutSummary += (S ? ", " : "") + (bSame ? Shown : Str::Printf("%s (want %s)", Shown.c_str(), Wanted.c_str()));
    }
    return bAll;
}
} // namespace ZorvAutoTest
