#pragma once
// FZorvLook: a worker's look: four palette entries (skin, shirt, trousers, hair colour), one
// piece of each of seven slots and a display name. All zero with an empty name is the default
// look. Carried by the player state, the site save and the profile.

#include "Engine/Object/ScriptStruct.h"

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

    static void DeclareProperties(TPropertyBuilder<FZorvLook>& P);
};
