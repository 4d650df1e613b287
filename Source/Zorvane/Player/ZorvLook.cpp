/*
 * Turns a worker's look from a record of small catalogue indexes into text and back, and holds
 * those indexes within the catalogue's tables. Saved text enters through ParseSaved, which hands
 * the "v=" form to Parse and reads the older form itself; both routes end in Sanitize. ToString
 * writes the form that Parse reads. The accessors by slot and palette let the loops walk the
 * catalogue without naming fields. Unlock keys are tested against a site here, while MakeRandom
 * leaves that test to its caller.
 */
#include "Zorvane/Player/ZorvLook.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Render/Components/SkeletalMesh.h"
#include "Engine/Render/Components/SkeletalMeshComponent.h"
#include "Zorvane/Player/ZorvProfile.h"
#include "Zorvane/Items/ZorvWorkerSite.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Sanitize and ToString both clean names through this function, so a name follows the same rule
// when it is read and when it is written.
FString ZorvLook::CleanDisplayName(const FString& Raw)
{
    return ZorvProfile::CleanName(Raw, true);
}

bool ZorvLook::IsKeyEarnedOnSite(const IZorvWorkerSite* Site, const FString& Key)
{
    // Tested before the site, so that a piece without a key counts as earned even where there is
    // no site.
    if (Key.empty())
    {
        return true;
    }
    if (!Site)
    {
        return false;
    }
    for (const FString& Alternative : Str::Split(Key, "|"))
    {
        // The 6 is the length of "Order.". For "Story.R18|Order.Q40" the site is asked first for
        // the unlock "Story.R18", then for the completed order "Q40"; the first yes ends the
        // search.
        if (Str::StartsWith(Alternative, "Order.", ESearchCase::IgnoreCase) ? Site->HasCompletedOrder(FStringView(Alternative).substr(6))
                                                                            : Site->HasSiteUnlock(Alternative))
        {
            return true;
        }
    }
    return false;
}

bool ZorvLook::ApplyWorkerSkeletalMesh(USkeletalMeshComponent* Body)
{
    USkeletalMesh* Worker = Body ? Cast<USkeletalMesh>(FSoftObjectPath(WorkerMeshPath).TryLoad()) : nullptr;
    if (!Worker)
    {
        return false;
    }
    Body->SetSkeletalMesh(Worker);
    return true;
}

FZorvLook ZorvLook::ParseSaved(const FString& Text)
{
    // Cut before the form is recognised, so the limit holds for the older form too, which does not
    // pass through Parse.
    const FString Bounded = Text.substr(0, FZorvLook::MaxTextChars);
    if (Str::StartsWith(Str::Trim(Bounded), "v=", ESearchCase::IgnoreCase))
    {
        return FZorvLook::Parse(Bounded);
    }
    // The older form named the record's fields and gave their bytes.
    FZorvLook Look;
    struct FField
    {
        const char* Name;
        uint8 FZorvLook::*Byte;
    };
    // The name is not in this table, so a look read from the older form has an empty one.
    static const FField Fields[] = {{"Skin", &FZorvLook::Skin},       {"Shirt", &FZorvLook::Shirt},   {"Trousers", &FZorvLook::Trousers},
                                    {"HairColor", &FZorvLook::HairColor}, {"Hair", &FZorvLook::Hair}, {"FacialHair", &FZorvLook::FacialHair},
                                    {"Hat", &FZorvLook::Hat},         {"Eyewear", &FZorvLook::Eyewear}, {"Extra", &FZorvLook::Extra},
                                    {"Face", &FZorvLook::Face},       {"Outfit", &FZorvLook::Outfit}};
    for (const FString& Part : Str::Split(Bounded, ";"))
    {
        FString Key;
        FString Value;
        if (!Str::SplitOnce(Part, "=", Key, Value))
        {
            continue;
        }
        // Text that is not a number leaves the field as it was: 0, or the value of an earlier part
        // with the same key.
        const TOptional<int32> Number = Str::ToInt32(FString(Str::Trim(Value)));
        for (const FField& Field : Fields)
        {
            if (Number && Str::EqualsIgnoreCase(Str::Trim(Key), Field.Name))
            {
                // Clamped before narrowing: 258 cast straight to a byte would wrap to 2 and pick a
                // real row. As 255 it lies past the end of the table, and Sanitize makes it 0.
                Look.*Field.Byte = uint8(std::clamp(*Number, 0, 255));
            }
        }
    }
    FZorvLook::Sanitize(Look);
    return Look;
}

uint8& FZorvLook::GetPieceIndexRef(EZorvLookSlot Slot)
{
    switch (Slot)
    {
    case EZorvLookSlot::Hair: return Hair;
    case EZorvLookSlot::FacialHair: return FacialHair;
    case EZorvLookSlot::Face: return Face;
    case EZorvLookSlot::Hat: return Hat;
    case EZorvLookSlot::Eyewear: return Eyewear;
    case EZorvLookSlot::Outfit: return Outfit;
    // Unknown slot values share the extras byte, which matches the extras table that the catalogue
    // gives for them.
    default: return Extra;
    }
}

uint8 FZorvLook::GetPieceIndex(EZorvLookSlot Slot) const
{
    // The cast only lets one switch serve both accessors; the byte is returned by value and
    // nothing is written through the reference.
    return const_cast<FZorvLook*>(this)->GetPieceIndexRef(Slot);
}

uint8& FZorvLook::GetPaletteIndexRef(EZorvLookPalette Palette)
{
    switch (Palette)
    {
    case EZorvLookPalette::Skin: return Skin;
    case EZorvLookPalette::Shirt: return Shirt;
    case EZorvLookPalette::Trousers: return Trousers;
    default: return HairColor;
    }
}

uint8 FZorvLook::GetPaletteIndex(EZorvLookPalette Palette) const
{
    return const_cast<FZorvLook*>(this)->GetPaletteIndexRef(Palette);
}

void FZorvLook::Sanitize(FZorvLook& Look)
{
    for (int32 S = 0; S < ZorvLookSlotCount; ++S)
    {
        uint8& Index = Look.GetPieceIndexRef(EZorvLookSlot(S));
        // Row 0 is the default of each table, so a bad index falls back to the default piece and
        // not to a neighbouring one.
        if (Index >= ZorvLookCatalog::GetSlotTable(EZorvLookSlot(S)).Count)
        {
            Index = 0;
        }
    }
    for (int32 P = 0; P < ZorvLookPaletteCount; ++P)
    {
        uint8& Index = Look.GetPaletteIndexRef(EZorvLookPalette(P));
        if (Index >= ZorvLookCatalog::GetPaletteColors(EZorvLookPalette(P)).Count)
        {
            Index = 0;
        }
    }
    Look.DisplayName = ZorvLook::CleanDisplayName(Look.DisplayName);
}

FString FZorvLook::ToString(bool bWithName) const
{
    FString Out = "v=1";
    for (int32 P = 0; P < ZorvLookPaletteCount; ++P)
    {
        // Colours are written as plain indexes, pieces below by id. Inserting a colour in the
        // middle of a palette therefore shifts saved looks, while inserting a piece does not.
        Out += Str::Printf(";%s=%d", ZorvLookCatalog::GetPaletteKey(EZorvLookPalette(P)), int32(GetPaletteIndex(EZorvLookPalette(P))));
    }
    for (int32 S = 0; S < ZorvLookSlotCount; ++S)
    {
        const EZorvLookSlot Slot = EZorvLookSlot(S);
        Out += Str::Printf(";%s=%s", ZorvLookCatalog::GetSlotKey(Slot), ZorvLookCatalog::GetPiece(Slot, GetPieceIndex(Slot)).Id);
    }
    if (bWithName)
    {
        // Cleaned again because DisplayName can be set without Sanitize; a ";" left in it would
        // end the name early when Parse splits the text.
        const FString Name = ZorvLook::CleanDisplayName(DisplayName);
        if (!Name.empty())
        {
            Out += ";name=" + Name;
        }
    }
    return Out;
}

namespace
{
/// A decimal number in full ("3.7", "-3", "12"); false for anything else.
bool ReadNumber(const FString& Value, double& Out)
{
    if (Value.empty())
    {
        return false;
    }
    char* End = nullptr;
    Out = std::strtod(Value.c_str(), &End);
    // The end check refuses trailing text such as "3x", and isfinite refuses "inf" and "nan",
    // which strtod accepts.
    return End && *End == '\0' && std::isfinite(Out);
}
} // namespace

FZorvLook FZorvLook::Parse(const FString& Text)
{
    FZorvLook Look;
    const FString Bounded = Text.substr(0, MaxTextChars);
    for (const FString& Part : Str::Split(Bounded, ";"))
    {
        const size_t Eq = Part.find('=');
        if (Part.empty() || Eq == FString::npos)
        {
            continue;
        }
        const FString Key = Str::ToLower(Str::Trim(FStringView(Part).substr(0, Eq)));
        const FString Value(Str::Trim(FStringView(Part).substr(Eq + 1)));
        // Set as soon as a key matches, even if its value is unusable, so that one part is handled
        // by one branch. "v" matches nothing and is passed over, so the version number has no
        // effect.
        bool bKnown = false;
        for (int32 P = 0; P < ZorvLookPaletteCount && !bKnown; ++P)
        {
            if (Key == ZorvLookCatalog::GetPaletteKey(EZorvLookPalette(P)))
            {
                bKnown = true;
                double Number = 0.0;
                if (ReadNumber(Value, Number))
                {
                    // Clamped as a double, since converting an out-of-range double to a byte is
                    // undefined. "3.7" gives 3 and "-3" gives 0.
                    Look.GetPaletteIndexRef(EZorvLookPalette(P)) = uint8(std::clamp(std::trunc(Number), 0.0, 255.0));
                }
            }
        }
        for (int32 S = 0; S < ZorvLookSlotCount && !bKnown; ++S)
        {
            const EZorvLookSlot Slot = EZorvLookSlot(S);
            if (Key == ZorvLookCatalog::GetSlotKey(Slot))
            {
                bKnown = true;
                const FZorvLookTable Table = ZorvLookCatalog::GetSlotTable(Slot);
                // An id that matches no row selects row 0, even if an earlier part had set this
                // slot; the last part with a given key wins.
                uint8 Found = 0;
                for (int32 Row = 0; Row < Table.Count; ++Row)
                {
                    if (Str::EqualsIgnoreCase(Value, Table.Rows[Row].Id))
                    {
                        Found = uint8(Row);
                        break;
                    }
                }
                Look.GetPieceIndexRef(Slot) = Found;
            }
        }
        if (!bKnown && Key == "name")
        {
            Look.DisplayName = Value;
        }
    }
    // Runs last because the loop stores raw values: a palette index may still be past its table
    // and the name is as typed.
    Sanitize(Look);
    return Look;
}

bool FZorvLook::SamePieces(const FZorvLook& A, const FZorvLook& B)
{
    // Spelled out because == would also compare the name. A new look byte must be added here, or a
    // change to it goes unnoticed.
    return A.Skin == B.Skin && A.Shirt == B.Shirt && A.Trousers == B.Trousers && A.HairColor == B.HairColor && A.Hair == B.Hair &&
           A.FacialHair == B.FacialHair && A.Hat == B.Hat && A.Eyewear == B.Eyewear && A.Extra == B.Extra && A.Face == B.Face &&
           A.Outfit == B.Outfit;
}

FZorvLook FZorvLook::MakeRandom(FRandomStream& Stream, const std::function<bool(const FString&)>& IsAvailable)
{
    FZorvLook Look;
    for (int32 P = 0; P < ZorvLookPaletteCount; ++P)
    {
        const int32 Count = ZorvLookCatalog::GetPaletteColors(EZorvLookPalette(P)).Count;
        // Scales the fraction to a row: 0.95 of 10 colours is 9.5, cut to 9. The min keeps the
        // index in the table should the product round up to Count.
        Look.GetPaletteIndexRef(EZorvLookPalette(P)) = uint8(std::min(int32(Stream.GetFraction() * float(Count)), Count - 1));
    }
    for (int32 S = 0; S < ZorvLookSlotCount; ++S)
    {
        const EZorvLookSlot Slot = EZorvLookSlot(S);
        const FZorvLookTable Table = ZorvLookCatalog::GetSlotTable(Slot);
        TArray<uint8> Open;
        for (int32 Row = 0; Row < Table.Count; ++Row)
        {
            const char* Key = Table.Rows[Row].UnlockKey;
            // Without an IsAvailable function, rows with a key are left out altogether.
            if (!Key || (IsAvailable && IsAvailable(Key)))
            {
                Open.push_back(uint8(Row));
            }
        }
        // Row 0 of each slot has no key, so there is something to pick and each slot takes one
        // draw. A slot with all its rows locked would take none and shift the draws after it.
        if (!Open.empty())
        {
            const int32 Pick = std::min(int32(Stream.GetFraction() * float(Open.size())), int32(Open.size()) - 1);
            Look.GetPieceIndexRef(Slot) = Open[size_t(Pick)];
        }
    }
    // Most random workers come in work clothes; a costume turns up in about four looks of ten.
    if (Stream.GetFraction() < 0.6f)
    {
        // Replaces the outfit already picked, so this test does not change the number of draws.
        // Looks that miss it keep their pick, which can also be row 0.
        Look.Outfit = 0;
    }
    return Look;
}

FString FZorvLook::DescribePieces() const
{
    FString Out;
    for (int32 S = 0; S < ZorvLookSlotCount; ++S)
    {
        if (S > 0)
        {
            Out += " / ";
        }
        // The default look begins "SHORT BACK AND SIDES / FIVE O'CLOCK SHADOW / CLEAN / HARD HAT".
        Out += ZorvLookCatalog::GetPiece(EZorvLookSlot(S), GetPieceIndex(EZorvLookSlot(S))).DisplayName;
    }
    return Out;
}

void FZorvLook::DeclareProperties(TPropertyBuilder<FZorvLook>& P)
{
    ZPROP(P, Skin);
    ZPROP(P, Shirt);
    ZPROP(P, Trousers);
    ZPROP(P, HairColor);
    ZPROP(P, Hair);
    ZPROP(P, FacialHair);
    ZPROP(P, Hat);
    ZPROP(P, Eyewear);
    ZPROP(P, Extra);
    ZPROP(P, Face);
    ZPROP(P, Outfit);
    ZPROP(P, DisplayName);
}
