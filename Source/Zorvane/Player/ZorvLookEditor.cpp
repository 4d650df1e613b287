/*
 * Keeps two looks side by side: the working one, changed freely, and the saved one, which takes
 * over whatever passes the unlock check. Begin must run first, since it fills both. StepPiece,
 * SetPalette and Randomise change the working look, set the zoom and end in Commit, which updates
 * the saved look, stores it in the profile and calls the listeners. Typed characters stay in the
 * working look until a Commit follows, and Close overwrites the working look with the saved one.
 */
#include "Zorvane/Player/ZorvLookEditor.h"

#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Input/InputKey.h"
#include "Zorvane/Player/ZorvProfile.h"

#include <chrono>
#include <cwctype>

std::function<FString()> FZorvLookEditor::PlayerName = [] { return ZorvProfile::GetPlayerName(); };
std::function<double()> FZorvLookEditor::Clock = [] { return FPlatformTime::Seconds(); };

namespace
{
bool IsLockedRow(const FZorvLookPiece& Row)
{
    return !ZorvProfile::IsPieceUnlocked(Row);
}

// Counts UTF-8 characters rather than bytes by skipping continuation bytes (10xxxxxx): "é" is C3
// A9, two bytes, and counts as one.
int32 CharCount(const FString& Text)
{
    int32 Count = 0;
    for (char C : Text)
    {
        Count += (static_cast<unsigned char>(C) & 0xC0) != 0x80 ? 1 : 0;
    }
    return Count;
}

// Drops trailing continuation bytes up to and including the lead byte, so a character of several
// bytes goes whole.
void PopLastChar(FString& Text)
{
    while (!Text.empty())
    {
        const unsigned char C = static_cast<unsigned char>(Text.back());
        Text.pop_back();
        if ((C & 0xC0) != 0x80)
        {
            break;
        }
    }
}
} // namespace

FRandomStream& FZorvLookEditor::RandomStream()
{
    static FRandomStream Stream = [] {
        // Ticks of 100 ns since the epoch, low 31 bits.
        const auto Ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count() / 100;
        return FRandomStream(int32(Ticks & 0x7FFFFFFF));
    }();
    return Stream;
}

void FZorvLookEditor::Begin(const FZorvLook& Look)
{
    WorkingLook = Look;
    FZorvLook::Sanitize(WorkingLook);
    if (WorkingLook.DisplayName.empty())
    {
        WorkingLook.DisplayName = PlayerName();
    }
    // Copied after the clean-up and the name fill-in, so Close has a complete look to go back to.
    SavedLook = WorkingLook;
    bTypingName = false;
    HeadZoom = 0.f;
    StatusText = "Facial hair is not covered by the dress code. Neither is anything else.";
    StatusTime = Clock();
    if (OnChanged)
    {
        OnChanged(*this);
    }
}

void FZorvLookEditor::Commit(const FString& Status)
{
    for (int32 S = 0; S < ZorvLookSlotCount; ++S)
    {
        const EZorvLookSlot Slot = EZorvLookSlot(S);
        // Pieces not earned yet may be tried on but are never saved.
        if (!IsLockedRow(ZorvLookCatalog::GetPiece(Slot, WorkingLook.GetPieceIndex(Slot))))
        {
            // A slot with a locked piece skips this and keeps its previous saved index, so trying
            // on a locked hat leaves the one saved before in the profile.
            SavedLook.GetPieceIndexRef(Slot) = WorkingLook.GetPieceIndex(Slot);
        }
    }
    for (int32 P = 0; P < ZorvLookPaletteCount; ++P)
    {
        SavedLook.GetPaletteIndexRef(EZorvLookPalette(P)) = WorkingLook.GetPaletteIndex(EZorvLookPalette(P));
    }
    FString Name = ZorvLook::CleanDisplayName(WorkingLook.DisplayName);
    SavedLook.DisplayName = Name.empty() ? PlayerName() : Name;
    ZorvProfile::SaveLook(SavedLook);
    if (OnChanged)
    {
        OnChanged(*this);
    }
    if (OnCommitted)
    {
        OnCommitted(SavedLook);
    }
    // An empty status, as passed when name typing ends, leaves the shown line and its time alone.
    if (!Status.empty())
    {
        StatusText = Status;
        StatusTime = Clock();
    }
}

void FZorvLookEditor::StepPiece(EZorvLookSlot Slot, int32 Step)
{
    const int32 Count = ZorvLookCatalog::GetSlotTable(Slot).Count;
    uint8& Index = WorkingLook.GetPieceIndexRef(Slot);
    // Wraps for steps of any size: the inner remainder can be negative, so Count is added once
    // more. With 5 rows at index 0, step -1 gives 4, and step -12 gives -7 % 5 = -2, then 3. The
    // table needs at least one row.
    Index = uint8(((Count + int32(Index) + Step) % Count + Count) % Count);
    const FZorvLookPiece& Row = ZorvLookCatalog::GetPiece(Slot, Index);
    FString Status = Row.Description;
    if (IsLockedRow(Row))
    {
        Status = Str::Printf("LOCKED: %s. Until then it stays in the display case. You may look.", Row.UnlockText ? Row.UnlockText : "NOT YET EARNED");
    }
    const bool bHead = !Row.Socket || FString(Row.Socket) == "head";
    HeadZoom = Slot != EZorvLookSlot::Outfit && bHead ? 1.f : 0.f;
    Commit(Status);
}

void FZorvLookEditor::SetPalette(EZorvLookPalette Palette, int32 Index)
{
    const int32 Count = ZorvLookCatalog::GetPaletteColors(Palette).Count;
    // Clamped, not wrapped as in StepPiece: with 6 colours, 9 becomes 5 and -1 becomes 0.
    const int32 Clamped = std::clamp(Index, 0, Count - 1);
    WorkingLook.GetPaletteIndexRef(Palette) = uint8(Clamped);
    HeadZoom = Palette == EZorvLookPalette::Skin || Palette == EZorvLookPalette::HairColor ? 1.f : 0.f;
    Commit(Str::Printf("%s: %s. %s", ZorvLookCatalog::GetPaletteTitle(Palette), ZorvLookCatalog::GetPaletteEntryName(Palette, Clamped),
                       ZorvLookCatalog::GetPaletteHint(Palette)));
}

void FZorvLookEditor::Randomise()
{
    FRandomStream& Stream = RandomStream();
    const auto Available = [](const FString& Key) { return ZorvProfile::IsUnlocked(Key); };
    FZorvLook Result;
    // Up to eight draws to get pieces that differ from the present ones; if none does, the eighth
    // is used anyway.
    for (int32 Try = 0; Try < 8; ++Try)
    {
        Result = FZorvLook::MakeRandom(Stream, Available);
        if (!FZorvLook::SamePieces(Result, WorkingLook))
        {
            break;
        }
    }
    Result.DisplayName = WorkingLook.DisplayName;
    WorkingLook = Result;
    HeadZoom = 0.35f;
    const int32 Line = std::min(int32(Stream.GetFraction() * 4.f), 3);
    Commit(ZorvLookCatalog::GetRandomLine(Line));
}

void FZorvLookEditor::TypeNameKey(const FKey& Key, bool bShift)
{
    TypeNameKey(Key.Name, Key.GetDisplayName(), bShift);
}

void FZorvLookEditor::TypeNameKey(const FString& KeyName, const FString& DisplayName, bool bShift)
{
    FString& Name = WorkingLook.DisplayName;
    if (KeyName == "BackSpace")
    {
        PopLastChar(Name);
        return;
    }
    FString Add;
    if (KeyName == "SpaceBar")
    {
        Add = " ";
    }
    else if (KeyName == "Hyphen" || KeyName == "Subtract")
    {
        Add = "-";
    }
    else if (KeyName == "Period" || KeyName == "Decimal")
    {
        Add = ".";
    }
    else
    {
        FString Shown = DisplayName;
        if (Shown.size() >= 4 && Str::EqualsIgnoreCase(FStringView(Shown).substr(0, 4), "Num "))
        {
            // "Num 7" becomes "7", so number pad digits pass the one-character test below.
            Shown = Shown.substr(4);
        }
        if (Shown.size() != 1 || !std::iswalnum(wint_t(static_cast<unsigned char>(Shown[0]))))
        {
            return;
        }
        // Words get their capital without shift: "mary-ann lee" typed in plain keys becomes
        // "Mary-Ann Lee".
        const bool bUpper = bShift || Name.empty() || Name.back() == ' ' || Name.back() == '-';
        const char C = Shown[0];
        Add = FString(1, bUpper ? char(std::toupper(static_cast<unsigned char>(C))) : char(std::tolower(static_cast<unsigned char>(C))));
    }
    if (CharCount(Name) < ZorvProfile::MaxNameChars)
    {
        Name += Add;
    }
}

void FZorvLookEditor::Close()
{
    if (bTypingName)
    {
        bTypingName = false;
        Commit(FString());
    }
    WorkingLook = SavedLook;
    if (OnChanged)
    {
        OnChanged(*this);
    }
}
