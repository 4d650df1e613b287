#pragma once
// ZorvLookCatalog: every piece a worker can wear, compiled into the program: seven slot tables
// (hair, facial hair, face, hat, eyewear, extras, outfit) and four palettes (skin, shirt,
// trousers, hair colour) with the names and lines the employee file shows. Constant data, built
// once before the game starts; lookups out of range answer row or entry 0.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Color.h"
#include "Engine/Core/Math/LinearColor.h"

class UMaterialInterface;
class UStaticMesh;

enum class EZorvLookSlot : uint8
{
    Hair = 0,
    FacialHair = 1,
    Face = 2,
    Hat = 3,
    Eyewear = 4,
    Extras = 5,
    Outfit = 6,
};
inline constexpr int32 ZorvLookSlotCount = 7;

enum class EZorvLookPalette : uint8
{
    Skin = 0,
    Shirt = 1,
    Trousers = 2,
    HairColor = 3,
};
inline constexpr int32 ZorvLookPaletteCount = 4;

/// One catalogue row. Texts are null where the row has none.
struct FZorvLookPiece
{
    const char* Id = "";
    const char* DisplayName = "";
    const char* Description = "";
    const char* Mesh = nullptr;
    const char* Socket = "head";
    FColor Tint = FColor(255, 255, 255, 255);
    FColor HardHatColor = FColor(0, 0, 0, 0);
    const char* HatOverlayMesh = nullptr;
    bool bGoldFinish = false;
    bool bHiddenUnderHeadgear = false;
    const char* OutfitMeshes = nullptr;
    FColor OutfitShirtColor = FColor(0, 0, 0, 0);
    FColor OutfitTrousersColor = FColor(0, 0, 0, 0);
    bool bHidesHat = false;
    bool bHidesHair = false;
    bool bHidesEyewear = false;
    const char* UnlockKey = nullptr;
    const char* UnlockText = nullptr;
};

struct FZorvLookTable
{
    const FZorvLookPiece* Rows = nullptr;
    int32 Count = 0;
};

struct FZorvLookPaletteTable
{
    const FColor* Colors = nullptr;
    int32 Count = 0;
};

namespace ZorvLookCatalog
{
/// The looks folder every look mesh and material is registered under.
inline constexpr const char* LooksFolder = "/Game/Zorvane/Art/Looks";

/// A slot value above 6 reads the extras table.
FZorvLookTable GetSlotTable(EZorvLookSlot Slot);
const FZorvLookPiece& GetPiece(EZorvLookSlot Slot, int32 Index);
const char* GetSlotTitle(EZorvLookSlot Slot);
/// The text-form key of a slot ("hair", "beard", ...).
const char* GetSlotKey(EZorvLookSlot Slot);

/// A palette value above 3 reads the hair colours.
FZorvLookPaletteTable GetPaletteColors(EZorvLookPalette Palette);
/// Linear colour of an entry (entry 0 out of range).
FLinearColor GetPaletteColor(EZorvLookPalette Palette, int32 Index);
const char* GetPaletteEntryName(EZorvLookPalette Palette, int32 Index);
const char* GetPaletteTitle(EZorvLookPalette Palette);
const char* GetPaletteKey(EZorvLookPalette Palette);
const char* GetPaletteHint(EZorvLookPalette Palette);

/// The four lines of the editor's random look.
const char* GetRandomLine(int32 Index);
inline constexpr int32 RandomLineCount = 4;

/// "/Game/Zorvane/Art/Looks/NAME.NAME".
FString MakeAssetPath(const FString& Name);
/// Quiet loads from the looks folder: none when the asset is absent.
UStaticMesh* LoadLookMesh(const FString& Name);
UMaterialInterface* LoadLookMaterial(const FString& Name);

/// An 8-bit sRGB colour as a linear colour (alpha / 255).
FLinearColor ToLinear(const FColor& Color);

/// DisplayName of the first row whose UnlockKey equals Key exactly; else Key itself.
FString FindUnlockDisplayName(const FString& Key);
/// Every UnlockKey in slot and row order.
TArray<FString> ListUnlockKeys();
} // namespace ZorvLookCatalog
