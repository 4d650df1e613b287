#pragma once
// FZorvLook: a worker's look: four palette entries (skin, shirt, trousers, hair colour), one
// piece of each of seven slots and a display name. All zero with an empty name is the default
// look. Carried by the player state, the site save and the profile; its text form is
// "v=1;skin=..;...;outfit=..[;name=..]" with pieces named by their catalogue ids, so a save
// keeps its look when rows are added to the catalogue.

#include "Engine/Core/RandomStream.h"
#include "Engine/Object/ScriptStruct.h"
#include "Zorvane/Player/ZorvLookCatalog.h"

#include <functional>

struct FZorvLook
{
    ZSTRUCT(FZorvLook)

    uint8 Skin = 0;
    uint8 Shirt = 0;
    uint8 Trousers = 0;
    uint8 HairColor = 0;
    uint8 Hair = 0;
    uint8 FacialHair = 0;
    uint8 Hat = 0;
    uint8 Eyewear = 0;
    uint8 Extra = 0;
    uint8 Face = 0;
    uint8 Outfit = 0;
    /// At most 16 characters once cleaned.
    FString DisplayName;

    bool operator==(const FZorvLook& Other) const = default;

    /// Resets out-of-range palette and piece indexes to 0 and cleans the display name.
    static void Sanitize(FZorvLook& Look);
    /// Reads the text form; never fails: unknown keys and pieces are dropped, text past
    /// MaxTextChars is not read.
    static FZorvLook Parse(const FString& Text);
    FString ToString(bool bWithName) const;
    /// The eleven bytes are equal (the name does not count).
    static bool SamePieces(const FZorvLook& A, const FZorvLook& B);
    /// A random look: exactly twelve draws from Stream (four palettes, seven slots, the outfit
    /// test); a row with an unlock key is chosen only when IsAvailable accepts the key.
    static FZorvLook MakeRandom(FRandomStream& Stream, const std::function<bool(const FString&)>& IsAvailable);
    /// The seven pieces' names in slot order joined by " / ".
    FString DescribePieces() const;

    uint8& GetPieceIndexRef(EZorvLookSlot Slot);
    uint8 GetPieceIndex(EZorvLookSlot Slot) const;
    uint8& GetPaletteIndexRef(EZorvLookPalette Palette);
    uint8 GetPaletteIndex(EZorvLookPalette Palette) const;

    /// Look text longer than this (from a profile or a peer) is cut before it is read.
    static constexpr size_t MaxTextChars = 512;

    static void DeclareProperties(TPropertyBuilder<FZorvLook>& P);
};

class IZorvWorkerSite;

class USkeletalMeshComponent;

namespace ZorvLook
{
/// No key: earned. Otherwise any "|" alternative: "Order.ID" a completed order, any other a flag
/// of the site's unlock set (case ignored). Nothing is earned without a site.
bool IsKeyEarnedOnSite(const IZorvWorkerSite* Site, const FString& Key);
/// The name rule: letters and digits of any alphabet, space, "-", "." and "_"; trimmed; 16
/// characters; a first a..z made upper case.
FString CleanDisplayName(const FString& Raw);
/// A look from a site save: the text form, or the older form of saves made before it
/// ("Hat=2;Shirt=1": bytes by field name), read field by field.
FZorvLook ParseSaved(const FString& Text);
/// The worker body mesh every worker, crewmate and mannequin wears.
inline constexpr const char* WorkerMeshPath = "/Game/Zorvane/Art/Character/SKM_Worker.SKM_Worker";
/// Loads the worker body mesh and puts it on Body, unless Body already shows it (its pose and
/// animation then stay as they are). False when there is no Body or the mesh does not load.
bool ApplyWorkerSkeletalMesh(USkeletalMeshComponent* Body);
} // namespace ZorvLook
