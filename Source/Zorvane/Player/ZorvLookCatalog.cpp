/*
 * Holds the fixed tables of everything a worker can wear and answers lookups into them by slot or
 * palette and row. The piece tables are built once, on first use, by small helpers that each fill
 * in part of a row; the colour tables are constants. Lookups first fold an unknown slot or palette
 * onto a known one, and those that take a row index fall back to row 0 when it is out of range, so
 * callers get an entry for any index. Looks store row numbers and their text stores ids and keys,
 * so row order, ids and keys are all part of the saved data.
 */
#include "Zorvane/Player/ZorvLookCatalog.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Render/Components/StaticMesh.h"

namespace
{
// Splits 0xRRGGBB into bytes with full alpha: 0xEEB292 becomes 238, 178, 146.
constexpr FColor Hex(uint32 RGB)
{
    return FColor(uint8((RGB >> 16) & 0xFF), uint8((RGB >> 8) & 0xFF), uint8(RGB & 0xFF), 255);
}

// Starts a table row; fields not set here keep the defaults of FZorvLookPiece. The piece keeps the
// pointers and not copies of the text, so pass string literals or others that live as long as the
// catalogue. A null Mesh marks a row that has no mesh of its own.
FZorvLookPiece Row(const char* Id, const char* Name, const char* Mesh, const char* Description)
{
    FZorvLookPiece P;
    P.Id = Id;
    P.DisplayName = Name;
    P.Mesh = Mesh;
    P.Description = Description;
    return P;
}

// Like HardHat and Locked, takes the piece by value and returns the changed copy, so that the
// helpers nest in any order around Row.
FZorvLookPiece Tinted(FZorvLookPiece P, uint32 Tint)
{
    P.Tint = Hex(Tint);
    return P;
}

FZorvLookPiece HardHat(FZorvLookPiece P, uint32 Color)
{
    P.HardHatColor = Hex(Color);
    return P;
}

// Key is what decides whether the piece is earned and may list alternatives split by "|"; Text is
// only the wording that goes with it. A row never wrapped in this is open to everyone, since
// MakeRandom reads a null key as unlocked.
FZorvLookPiece Locked(FZorvLookPiece P, const char* Key, const char* Text)
{
    P.UnlockKey = Key;
    P.UnlockText = Text;
    return P;
}

// Meshes is a comma-separated list of parts, each a mesh name, "@" and the place it goes, as in
// "SM_Look_Outfit_HotDog@spine_03,SM_Look_Outfit_HotDogHood@head". The three flags say which of
// the worker's other pieces the outfit hides.
FZorvLookPiece Outfit(const char* Id, const char* Name, const char* Meshes, uint32 Tint, uint32 Shirt, uint32 Trousers, bool bHat, bool bHair,
                      bool bEyes, const char* Description)
{
    FZorvLookPiece P = Row(Id, Name, nullptr, Description);
    P.OutfitMeshes = Meshes;
    // Without meshes the three colours are not used and the fields keep their defaults; work
    // clothes pass zeros here, which would otherwise turn into black.
    if (Meshes)
    {
        P.Tint = Hex(Tint);
        P.OutfitShirtColor = Hex(Shirt);
        P.OutfitTrousersColor = Hex(Trousers);
    }
    P.bHidesHat = bHat;
    P.bHidesHair = bHair;
    P.bHidesEyewear = bEyes;
    return P;
}

// The rows of all slots. Row 0 of each is the default look and the fallback for a bad index, so it
// must stay free of an unlock key. Looks hold the row as a byte, which limits a slot to 256 rows.
// Add new rows at the end: saves in the older form hold row numbers, and moving a row would change
// what they show. Ids must be unique within a slot, ignoring case, because Parse takes the first
// match; "none" may recur because it is in different slots.
struct FCatalog
{
    TArray<FZorvLookPiece> Slots[ZorvLookSlotCount];

    FCatalog()
    {
        // Built apart from the table because no helper sets bHiddenUnderHeadgear; the same goes
        // for the other named pieces below.
        FZorvLookPiece Quiff = Row("quiff", "THE QUIFF", "SM_Look_Hair_Quiff", "Flattened by any hat. Restored by a comb, a mirror and eleven minutes.");
        Quiff.bHiddenUnderHeadgear = true;
        FZorvLookPiece Mohawk = Row("mohawk", "SAFETY MOHAWK", "SM_Look_Hair_Mohawk", "Not a recognised safety device. Folds flat under a hat. Sulks.");
        Mohawk.bHiddenUnderHeadgear = true;
        // The order of Slots follows SlotInfo: hair, beard, face, hat, eyes, extra, outfit. A
        // table put under another number would be read with the wrong key and title.
        Slots[0] = {
            Row("crop", "SHORT BACK AND SIDES", nullptr, "Regulation length. Fits under a hard hat. Fits under most things."),
            Row("bald", "CHROME DOME", "SM_Look_Hair_Bald", "Aerodynamic. Reflects the headlamp. HR has asked you to stop polishing it in meetings."),
            Row("combover", "THE EXECUTIVE", "SM_Look_Hair_Combover", "Combed over with confidence. Wind conditions on site have been noted."),
            Row("mullet", "THE MULLET", "SM_Look_Hair_Mullet", "Business at the front. The back has been referred to Legal."),
            Quiff,
            Mohawk,
        };
        // "stubble" is row 0 and has no mesh. Renaming an id makes Parse miss it in saved text and
        // choose this row instead.
        Slots[1] = {
            Row("stubble", "FIVE O'CLOCK SHADOW", nullptr, "It is always five o'clock somewhere. It is always five o'clock on you."),
            Row("full", "THE LUMBERJACK", "SM_Look_Beard_Full", "Holds up to forty grams of spoil. Shake out before entering the site office."),
            Row("short", "REGULATION BEARD", "SM_Look_Beard_Short", "Trimmed to the length in the 1962 handbook. Nobody has read the 1962 handbook."),
            Row("chops", "MUTTON CHOPS", "SM_Look_Beard_Chops", "Facial hair is not covered by the dress code. Neither is anything else."),
            Row("handlebar", "THE HANDLEBAR", "SM_Look_Tache_Handlebar", "Waxed daily. Do not use as a handle. See incident report #212."),
            Row("walrus", "THE WALRUS", "SM_Look_Tache_Walrus", "Covers the mouth entirely. Duruda will assume you agree with everything."),
            Row("comic", "THE BIG ONE", "SM_Look_Tache_Comic", "Visible from the surface at forty metres. Legally counts as a second hat."),
        };
        // The last two rows share one mesh and differ only in tint, so the tint is what tells them
        // apart.
        Slots[2] = {
            Row("clean", "CLEAN", nullptr, "Washed this morning. Allegedly."),
            Row("monobrow", "THE MONOBROW", "SM_Look_Face_Monobrow", "One brow, twice the concern. Duruda finds it reassuring."),
            Tinted(Row("soot", "SOOT FACE", "SM_Look_Face_Mask", "A full shift at the face. The goggles were worn. Nothing else was."), 0x3E3836),
            Tinted(Row("goggletan", "GOGGLE TAN", "SM_Look_Face_Mask",
                       "Wore the goggles. Did not wear the sunscreen. Did not read the memo about sunscreen."),
                   0xE25C4E),
        };
        // Has the same shell colour as the standard hat; the overlay mesh is what makes it
        // different.
        FZorvLookPiece Stickers =
            HardHat(Row("hardhat_stickers", "HARD HAT, DECORATED", nullptr, "Stickers void the warranty. The warranty expired in 1987."), 0xECB612);
        Stickers.HatOverlayMesh = "SM_Look_HardHat_Stickers";
        // The key does not begin with "Order.", so IsKeyEarnedOnSite looks for it among the site's
        // unlocks and not among its completed orders.
        FZorvLookPiece Golden = Locked(
            HardHat(Row("golden", "GOLDEN HARD HAT", nullptr, "Awarded for reaching three hundred metres. Not real gold. Do not try to sell it. Again."),
                    0xFFC850),
            "Ach.Depth90", "REACH THE FLOOR AT 300 M");
        Golden.bGoldFinish = true;
        // The plain hard hats have a shell colour and no mesh name, the other hats a mesh name.
        // "NO HAT" is row 13 and not row 0, so a zeroed or reset look wears the standard hard hat
        // and is not bareheaded.
        Slots[3] = {
            HardHat(Row("hardhat", "HARD HAT", nullptr, "Standard issue. Rated for small rocks, medium rocks and the occasional bucket."), 0xECB612),
            HardHat(Row("hardhat_white", "HARD HAT, WHITE", nullptr, "The management colour. Wear it and people will ask you for decisions."), 0xEEECE4),
            HardHat(Row("hardhat_orange", "HARD HAT, ORANGE", nullptr, "For visibility. You will be seen. You will be asked to help lift things."), 0xF06812),
            HardHat(Row("hardhat_blue", "HARD HAT, BLUE", nullptr, "Technically reserved for engineers. Nobody checks."), 0x2468D6),
            Stickers,
            Tinted(Row("beanie", "BEANIE", "SM_Look_Hat_Beanie", "Warm. Offers no protection whatsoever. Davozezu accepts no liability at any depth."), 0xEC681A),
            Tinted(Row("trucker", "TRUCKER CAP", "SM_Look_Hat_Trucker", "Mesh back for ventilation. The logo is for a company that no longer exists."), 0x243A70),
            Tinted(Row("miner", "MINER'S HELMET", "SM_Look_Hat_Miner", "Lamp included. Batteries not included. Batteries are never included."), 0x304A34),
            Tinted(Row("party", "PARTY HAT", "SM_Look_Hat_Party", "Approved for birthdays, retirements and reaching the next metre."), 0xDE2C8C),
            Tinted(Row("cone", "TRAFFIC CONE", "SM_Look_Hat_Cone", "Reflective, conical and in stock. Marks you as a hazard, which is accurate."), 0xF06212),
            Tinted(Row("bucket", "THE BUCKET", "SM_Look_Hat_Bucket", "Rated for a clod and a half of spoil or one head. Not both at once."), 0xECB612),
            Tinted(Row("plunger", "THE PLUNGER", "SM_Look_Hat_Plunger", "Attached by suction. Removal has been scheduled for next quarter."), 0xC41E1E),
            Tinted(Row("lampshade", "LAMPSHADE", "SM_Look_Hat_Lampshade", "From the site office party. Nobody remembers the site office party."), 0xECDEBA),
            Row("none", "NO HAT", nullptr, "Against regulations. Noted on your file. This is your file."),
            Golden,
            Locked(Tinted(Row("kevin", "THE KEVIN", "SM_Look_Hat_Kevin", "Kevin did not consent to this. Kevin has been compensated in sandwiches."), 0x786E64),
                   "Story.R18|Order.Q40", "SPOT KEVIN DOWN THE SHAFT"),
        };
        // Row 0 is bare eyes, so resetting this slot takes the eyewear off.
        Slots[4] = {
            Row("none", "NONE", nullptr, "Eyes uncovered. Squint responsibly."),
            Row("goggles", "SAFETY GOGGLES", "SM_Look_Eyes_Goggles", "The anti-fog coating wore off in 1994. The fog is now permanent."),
            Row("nerd", "COKE BOTTLES", "SM_Look_Eyes_Nerd", "Prescription strength: yes. You can see the bedrock. The bedrock can see you."),
            Row("groucho", "THE DISGUISE", "SM_Look_Eyes_Groucho", "Nobody will recognise you. Your badge still has your name on it."),
            Row("shades", "AVIATORS", "SM_Look_Eyes_Shades", "For the glare off the hopper. Also for looking cool in the cage."),
        };
        // Names its own Socket, which the other extras leave at the default.
        FZorvLookPiece Sash = Locked(Row("sash", "EMPLOYEE OF THE MONTH", "SM_Look_Acc_Sash",
                                         "Awarded for fifteen work orders. The month in question is not specified."),
                                     "Ach.Orders15", "COMPLETE 15 WORK ORDERS");
        Sash.Socket = "spine_03";
        // Slot values the catalogue does not know are also answered from this table, through
        // SlotIndex.
        Slots[5] = {
            Row("none", "NONE", nullptr, "Nothing extra. Lean. Efficient. Davozezu approves."),
            Row("bandage", "HEAD BANDAGE", "SM_Look_Acc_Bandage", "Workplace incident, healing nicely. Filed under: cart, mine, unattended."),
            Row("pencil", "PENCIL", "SM_Look_Acc_Pencil", "Behind the ear, where the paperwork can find it."),
            Tinted(Row("earmuffs", "EAR DEFENDERS", "SM_Look_Acc_Earmuffs", "Blocks thirty decibels of drilling and one hundred percent of Duruda."), 0xD62824),
            Row("plaster", "NOSE PLASTER", "SM_Look_Acc_Plaster", "The nose took the worst of it. The nose always does."),
            Sash,
        };
        // The flags run hat, hair, eyewear. The hazmat suit hides all three, the mole only hat and
        // hair, and the management suit none, so a hard hat still shows with it.
        Slots[6] = {
            Outfit("none", "WORK CLOTHES", nullptr, 0, 0, 0, false, false, false,
                   "Flannel, canvas and a vest. The uniform of people who get things done, eventually."),
            Outfit("mole", "THE MOLE",
                   "SM_Look_Outfit_MoleCowl@head,SM_Look_Cape_Mole@spine_05,SM_Look_Outfit_MoleBelt@pelvis,SM_Look_Outfit_MoleEmblem@spine_05", 0x3A3A42,
                   0x34343C, 0x282830, true, true, false, "Not a registered trademark. Please stop asking."),
            Outfit("hotdog", "HOT DOG", "SM_Look_Outfit_HotDog@spine_03,SM_Look_Outfit_HotDogHood@head", 0xC4543A, 0xC4543A, 0xD6A060, true, true, false,
                   "Catering asked for it back. Catering has been told no."),
            Outfit("management", "MIDDLE MANAGEMENT", "SM_Look_Outfit_Suit@spine_05", 0x2E364C, 0x2E364C, 0x2E364C, false, false, false,
                   "Attends the meeting about the meeting. Wears the hard hat for the photo."),
            Locked(Outfit("ballgown", "HI-VIS BALLGOWN", "SM_Look_Outfit_Ballgown@pelvis", 0xC4EC30, 0xC4EC30, 0xC4EC30, false, false, false,
                          "For the company gala. There is no company gala. Wear it anyway."),
                   "Ach.Pay1k", "EARN $1,000 FOR THE COMPANY"),
            Outfit("hazmat", "HAZMAT SUIT", "SM_Look_Outfit_HazmatHood@head", 0xECC828, 0xECC828, 0xECC828, true, true, true,
                   "For the Hum, the gas and the coffee in the site office."),
            Outfit("onesie", "PYJAMA ONESIE", "SM_Look_Outfit_OnesieHood@head,SM_Look_Outfit_OnesieTail@pelvis", 0x96BEEC, 0x96BEEC, 0x96BEEC, true, true,
                   false, "Night shift. Very night shift."),
        };
    }
};

// A function-local static is built on the first call, once even if threads race for it, and lives
// until the program exits. The rows are not changed afterwards, so pointers and references handed
// out by the lookups stay valid.
const FCatalog& Catalog()
{
    static const FCatalog Instance;
    return Instance;
}

// Key is the name in the saved text, Title the one for display. Only the title can be reworded
// without affecting saves.
struct FSlotInfo
{
    const char* Key;
    const char* Title;
};
// Keys must be lower case, as Parse lowers the text before it compares. They must also differ from
// the palette keys, which Parse tries first, and from "name".
constexpr FSlotInfo SlotInfo[ZorvLookSlotCount] = {{"hair", "HAIR"},   {"beard", "FACIAL HAIR"}, {"face", "FACE"},    {"hat", "HAT"},
                                                   {"eyes", "EYEWEAR"}, {"extra", "EXTRAS"},      {"outfit", "OUTFIT"}};

// Anything above 6 becomes 5, the extras. GetPieceIndexRef falls back to the Extra byte in the
// same way, so the row number and the table it is used with belong together.
int32 SlotIndex(EZorvLookSlot Slot)
{
    return int32(Slot) <= 6 ? int32(Slot) : 5;
}

// Anything above 3 becomes hair colour, matching the default case of GetPaletteIndexRef.
int32 PaletteIndex(EZorvLookPalette Palette)
{
    return int32(Palette) <= 3 ? int32(Palette) : 3;
}

// Saved looks refer to colours by position, so add new ones at the end of an array. Entry 0 is the
// default.
constexpr FColor SkinColors[] = {Hex(0xEEB292), Hex(0xFACEB2), Hex(0xF4A088), Hex(0xD6966C), Hex(0xB2744C), Hex(0x865436), Hex(0x603C28), Hex(0xF2807C)};
constexpr FColor ShirtColors[] = {Hex(0xBC2A22), Hex(0x2C54AC), Hex(0x287A3E), Hex(0xD4A222), Hex(0x703E98),
                                  Hex(0x34343A), Hex(0xE87096), Hex(0x1E9696), Hex(0xE8701E), Hex(0xCECEC8)};
constexpr FColor TrouserColors[] = {Hex(0x46546E), Hex(0x3A5C96), Hex(0xAC9666), Hex(0x5C663E), Hex(0x38383E), Hex(0x704C32), Hex(0xE8781E), Hex(0x9E2A2A)};
constexpr FColor HairColors[] = {Hex(0x462E20), Hex(0x1E1C1C), Hex(0x744828), Hex(0xC45C26), Hex(0xDEBA70),
                                 Hex(0x969696), Hex(0xE8E8E2), Hex(0x3A6EE0), Hex(0xE858A2)};

// Each name array runs parallel to its colour array: entry 3 of both skin arrays is TANNED,
// 0xD6966C. Insert or move entries in both together.
const char* const SkinNames[] = {"REGULATION", "OFFICE PALE", "ROSY", "TANNED", "BRONZED", "BROWN", "DEEP BROWN", "SUNBURNT (DAY ONE)"};
const char* const ShirtNames[] = {"RED FLANNEL", "BLUE FLANNEL", "GREEN FLANNEL", "MUSTARD", "PURPLE",
                                  "NIGHT SHIFT", "SALMON",       "TEAL",          "TANGERINE", "MANAGEMENT GREY"};
const char* const TrouserNames[] = {"SLATE", "DENIM", "KHAKI", "OLIVE", "CHARCOAL", "BROWN", "HI-VIS ORANGE", "LUCKY RED"};
const char* const HairNames[] = {"DARK BROWN", "BLACK", "CHESTNUT", "GINGER", "BLONDE", "DISTINGUISHED GREY", "WHITE", "DYED BLUE", "DYED PINK"};

// One palette: two parallel arrays and the count that covers both. The arrays are held as bare
// pointers, so Count is the only bound the lookups have.
struct FPaletteInfo
{
    const FColor* Colors;
    const char* const* Names;
    int32 Count;
    const char* Key;
    const char* Title;
    const char* Hint;
};
// The counts are written by hand and must equal the lengths of both arrays. One too high would let
// Sanitize accept an index past the end; one too low would reset looks that use the last colour.
const FPaletteInfo Palettes[ZorvLookPaletteCount] = {
    {SkinColors, SkinNames, 8, "skin", "SKIN", "Sunscreen is available from the site office at a reasonable price."},
    {ShirtColors, ShirtNames, 10, "shirt", "SHIRT", "Shirts are the employee's own. Davozezu accepts no liability for flannel."},
    {TrouserColors, TrouserNames, 8, "trousers", "TROUSERS", "Trousers are mandatory. This is the only rule in the dress code."},
    {HairColors, HairNames, 9, "haircol", "HAIR COLOUR", "Dye is a personal matter between you and the dye."},
};

// The array is sized by RandomLineCount. With fewer lines than that the remaining entries would be
// null pointers; with more it would not compile.
const char* const RandomLines[ZorvLookCatalog::RandomLineCount] = {
    "The HR-approved randomiser has approved this. HR has not seen it.",
    "Selected at random from the dress code. The dress code is one page long and mostly blank.",
    "A fresh look. Your badge photo will not be updated.",
    "Approved by HR, a dartboard and a raccoon named Kevin.",
};
} // namespace

namespace ZorvLookCatalog
{
FZorvLookTable GetSlotTable(EZorvLookSlot Slot)
{
    const TArray<FZorvLookPiece>& Rows = Catalog().Slots[SlotIndex(Slot)];
    // Hands out a view of the static rows and not a copy, so the caller has nothing to free.
    return {Rows.data(), int32(Rows.size())};
}

const FZorvLookPiece& GetPiece(EZorvLookSlot Slot, int32 Index)
{
    const FZorvLookTable Table = GetSlotTable(Slot);
    // Reading row 0 as the fallback relies on no slot being empty. For the five eyewear rows,
    // index 5 or -1 gives "NONE".
    return Table.Rows[Index >= 0 && Index < Table.Count ? Index : 0];
}

const char* GetSlotTitle(EZorvLookSlot Slot)
{
    // Values past the outfit read the extras table but keep the outfit's title.
    return int32(Slot) > 6 ? "OUTFIT" : SlotInfo[SlotIndex(Slot)].Title;
}

// ToString writes this key and Parse compares against it, so both sides of the text form follow
// the one table.
const char* GetSlotKey(EZorvLookSlot Slot)
{
    return SlotInfo[SlotIndex(Slot)].Key;
}

// Sanitize and MakeRandom take their limits from this Count, so a colour added to the arrays and
// the count is picked up by both.
FZorvLookPaletteTable GetPaletteColors(EZorvLookPalette Palette)
{
    const FPaletteInfo& P = Palettes[PaletteIndex(Palette)];
    return {P.Colors, P.Count};
}

FLinearColor GetPaletteColor(EZorvLookPalette Palette, int32 Index)
{
    const FPaletteInfo& P = Palettes[PaletteIndex(Palette)];
    // The tables hold sRGB bytes, so the colour is converted on the way out; GetPaletteColors
    // gives the bytes unconverted.
    return ToLinear(P.Colors[Index >= 0 && Index < P.Count ? Index : 0]);
}

const char* GetPaletteEntryName(EZorvLookPalette Palette, int32 Index)
{
    const FPaletteInfo& P = Palettes[PaletteIndex(Palette)];
    // Uses the same fallback as GetPaletteColor, so name and colour agree even for an index out of
    // range.
    return P.Names[Index >= 0 && Index < P.Count ? Index : 0];
}

const char* GetPaletteTitle(EZorvLookPalette Palette)
{
    return Palettes[PaletteIndex(Palette)].Title;
}

const char* GetPaletteKey(EZorvLookPalette Palette)
{
    return Palettes[PaletteIndex(Palette)].Key;
}

const char* GetPaletteHint(EZorvLookPalette Palette)
{
    return Palettes[PaletteIndex(Palette)].Hint;
}

const char* GetRandomLine(int32 Index)
{
    return RandomLines[Index >= 0 && Index < RandomLineCount ? Index : 0];
}

FString MakeAssetPath(const FString& Name)
{
    // The name appears twice because an object path is package, dot, object: "SM_Look_Hat_Cone"
    // gives "SM_Look_Hat_Cone.SM_Look_Hat_Cone" under LooksFolder.
    return Str::Printf("%s/%s.%s", LooksFolder, Name.c_str(), Name.c_str());
}

UStaticMesh* LoadLookMesh(const FString& Name)
{
    // An empty name gives null without trying a load. Callers must also expect null for a name
    // that does not load as a static mesh.
    return Name.empty() ? nullptr : Cast<UStaticMesh>(FSoftObjectPath(MakeAssetPath(Name)).TryLoad());
}

UMaterialInterface* LoadLookMaterial(const FString& Name)
{
    return Name.empty() ? nullptr : Cast<UMaterialInterface>(FSoftObjectPath(MakeAssetPath(Name)).TryLoad());
}

FLinearColor ToLinear(const FColor& Color)
{
    return FLinearColor::FromSRGBColor(Color);
}

// Gives the name of the first piece, in slot and row order, that carries this key. The key is
// compared whole and with case, in the form ListUnlockKeys returns: "Ach.Orders15" gives "EMPLOYEE
// OF THE MONTH".
FString FindUnlockDisplayName(const FString& Key)
{
    for (int32 Slot = 0; Slot < ZorvLookSlotCount; ++Slot)
    {
        for (const FZorvLookPiece& Piece : Catalog().Slots[Slot])
        {
            if (Piece.UnlockKey && Key == Piece.UnlockKey)
            {
                return Piece.DisplayName;
            }
        }
    }
    // A key that no piece carries comes back unchanged, so the caller still has something to show.
    return Key;
}

// Lists keys in slot and row order, so the two hats come first, then the sash and the ballgown. A
// key with alternatives stays one entry, "Story.R18|Order.Q40", and a key shared by two pieces
// would be listed twice.
TArray<FString> ListUnlockKeys()
{
    TArray<FString> Keys;
    for (int32 Slot = 0; Slot < ZorvLookSlotCount; ++Slot)
    {
        for (const FZorvLookPiece& Piece : Catalog().Slots[Slot])
        {
            if (Piece.UnlockKey)
            {
                Keys.push_back(Piece.UnlockKey);
            }
        }
    }
    return Keys;
}
} // namespace ZorvLookCatalog
