// AZorvMenuHUD's EMPLOYEE FILE: the character editor on a clipboard: the name on the badge, the
// vest colour the badge decides, the seven look pieces with their arrows, the four palettes, the
// note from HR, DONE and the randomiser; the worker's name and badge line on the left beside the
// figure. The same screen serves the front end's locker page and a staff locker on site.

#include "Zorvane/FrontEnd/ZorvMenuHUD.h"

#include "Engine/Core/Crc.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/StringUtil.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvLookEditor.h"
#include "Zorvane/Player/ZorvProfile.h"
#include "Zorvane/UI/ZorvHUDText.h"
#include "Zorvane/UI/ZorvPalette.h"

#include <algorithm>
#include <cmath>

namespace
{
using ZorvHUDText::Times;

float Clamp01(float V)
{
    return std::clamp(V, 0.f, 1.f);
}

/// Piece hidden by the outfit: hair, hat and eyewear under an outfit that covers them.
bool HiddenByOutfit(const FZorvLook& Look, int32 Slot)
{
    // The look holds an index for each slot, so the piece worn is looked up in the catalog before
    // its id can be compared.
    const FZorvLookPiece& Piece = ZorvLookCatalog::GetPiece(EZorvLookSlot(Slot), Look.GetPieceIndex(EZorvLookSlot(Slot)));
    const FString Id = Piece.Id;
    // These two ids count as visible whatever outfit is worn, so their row is neither dimmed nor
    // tagged "UNDER THE OUTFIT".
    if (Id == "none" || Id == "crop")
    {
        return false;
    }
    const FZorvLookPiece& Outfit = ZorvLookCatalog::GetPiece(EZorvLookSlot::Outfit, Look.Outfit);
    // The literals 0, 3 and 4 are EZorvLookSlot values written as numbers and must keep matching
    // the enum's order. For a slot outside these three the result is false.
    return (Slot == 0 && Outfit.bHidesHair) || (Slot == 3 && Outfit.bHidesHat) || (Slot == 4 && Outfit.bHidesEyewear);
}
} // namespace

// A non-zero last badge is returned unchanged. With zero, a number is made from a hash of the
// name, so the same name gives the same number each time. The remainder plus 1000 lies between
// 1000 and 9999: a hash of 12345 leaves 3345 and gives 4345. The cast to unsigned comes before the
// remainder, which therefore cannot be negative.
int32 AZorvMenuHUD::FileBadgeFor(int32 LastBadge, const FString& Name)
{
    if (LastBadge != 0)
    {
        return LastBadge;
    }
    return int32(uint32(FCrc::Strihash_DEPRECATED(Name)) % 9000u) + 1000;
}

// Lays the screen out in units of a 1080-high page and only reads the editor. Changes come back
// through HandleFileClick, which parses the "F_" ids given to the widgets here, so the id formats
// in the two methods must stay in step.
void AZorvMenuHUD::DrawEmployeeFile(float Alpha, FZorvLookEditor& Editor)
{
    using namespace ZorvPalette;
    const float A = Clamp01(Alpha);
    const float H = 1080.f;
    const float W = UIContext.ContentWidth();
    const float B = BarHeight;
    const FZorvLook& Look = Editor.WorkingLook;
    const int32 Badge = ZorvProfile::GetLastBadge();
    // The colour goes through FileBadgeFor while the badge line below uses the raw number. Before
    // a badge is issued the vest is therefore derived from the name and can change as the name
    // does.
    const FLinearColor Vest = AZorvCharacter::CrewColorFor(FileBadgeFor(Badge, Look.DisplayName));

    // Left column: the worker's name and badge line over a shade.
    UIContext.FillGradientRect(-UIContext.ContentOffsetX / UIContext.UIScale, 0.55f * H, 0.48f * W + UIContext.ContentOffsetX / UIContext.UIScale,
                               0.45f * H - B, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0.42f * A}, {0, 0, 0, 0});
    const float X0 = 0.075f * W;
    const float Y0 = H - B - 0.05f * H - 96.f;
    UIContext.FillRect(X0, Y0 + 6, 6, 84, Times(Vest, A));
    UIContext.DrawText(Look.DisplayName.empty() ? FString("NEW EMPLOYEE") : Str::ToUpper(Look.DisplayName), X0 + 22, Y0, 46, Times(Cream, A),
                       EZorvUIFont::CondensedExtraBold, 40, 0, 0.4f);
    const FString Sub = Badge != 0 ? Str::Printf("EMP-%04d  \xC2\xB7  REDIVARU ZARORARUZA DO.  \xC2\xB7  EXCAVATION DIVISION", Badge)
                                   : FString("BADGE NUMBER ISSUED ON YOUR FIRST SHIFT  \xC2\xB7  REDIVARU ZARORARUZA DO.");
    UIContext.DrawText(Sub, X0 + 24, Y0 + 58, 16, Times(Cream, 0.7f * A), EZorvUIFont::CondensedSemiBold, 160, 0, 0.3f);
    // The caption names what a click will do, not the present view. It uses the same 0.5 threshold
    // as the toggle in HandleFileClick, so the two agree.
    DrawManilaButton(Editor.HeadZoom <= 0.5f ? "CLOSE-UP" : "FULL LENGTH", "F_Zoom", X0, 0.05f * H + B, 170, 44, A, true);

    // The form on its clipboard.
    const bool bWasPaper = FZorvUIContext::IsPaperTheme();
    // The paper theme is state shared by all drawing. It is saved above and put back on the last
    // line, so a return added in between would leak it into whatever is drawn next.
    FZorvUIContext::SetPaperTheme(true);
    const float X = 0.505f * W, Y = 0.05f * H + B, Wf = 0.42f * W, Hf = H - 2 * B - 0.1f * H;
    // Wi is the width inside a margin of 34 on both sides. L is the height of a piece row; rows
    // advance by 44, which leaves a gap of 4.
    const float Wi = Wf - 68, L = 40;
    UIContext.DrawClipboard(X, Y, Wf, Hf, A, 0);
    const float Tx = X + 34, Ty = Y + 28;
    UIContext.DrawText("EMPLOYEE FILE", Tx, Ty, 44, Times(Ink, A), EZorvUIFont::CondensedExtraBold, 60);
    UIContext.DrawText("FORM HR-7B  \xC2\xB7  REV. 1962", Tx + Wi, Ty + 20, 15, Times(Ink, 0.55f * A), EZorvUIFont::Typewriter, 60, 2);
    UIContext.DrawText("Redivaru Zaroraruza Do. requires one (1) employee per file. Please be the employee.", Tx, Ty + 52, 16,
                       Times(Ink, 0.75f * A), EZorvUIFont::Typewriter);
    UIContext.DrawText("NAME ON BADGE", Tx, Ty + 82, 14, Times(Ink, 0.5f * A), EZorvUIFont::CondensedSemiBold, 140);

    // Name field.
    const float Ny = Ty + 102;
    // This rectangle repeats the one registered for "F_Name" below. If one is moved without the
    // other, the field lights up where it does not take clicks.
    const bool bOverName = UIContext.MouseX >= Tx && UIContext.MouseX <= Tx + 0.56f * Wi && UIContext.MouseY >= Ny && UIContext.MouseY <= Ny + 42;
    UIContext.FillRect(Tx, Ny, 0.56f * Wi, 42, Times(Ink, (Editor.bTypingName ? 0.14f : bOverName ? 0.1f : 0.06f) * A));
    UIContext.FillRect(Tx, Ny + 40, 0.56f * Wi, 2, Editor.bTypingName ? Times(Amber, A) : Times(Ink, 0.35f * A));
    const double Wall = FPlatformTime::Seconds();
    // The caret shows during the first 0.55 of each wall-clock second: at 12.30 s it is on, at
    // 12.70 s it is off.
    const bool bCaret = Editor.bTypingName && Wall - std::floor(Wall) < 0.55;
    // The caret is added to the drawn string alone; DisplayName itself is untouched.
    UIContext.DrawText(Look.DisplayName + (bCaret ? "_" : ""), Tx + 14, Ny + 7, 26, Times(Ink, A), EZorvUIFont::CondensedSemiBold, 30);
    AddHitBoxVirtual(Tx, Ny, 0.56f * Wi, 42, "F_Name");
    UIContext.FillRect(Tx + 0.56f * Wi + 20, Ny + 4, 36, 34, Times(Vest, A));
    UIContext.DrawText("VEST COLOUR", Tx + 0.56f * Wi + 68, Ny + 2, 15, Times(Ink, 0.8f * A), EZorvUIFont::CondensedSemiBold, 120);
    UIContext.DrawText("SET BY BADGE NUMBER. NOT NEGOTIABLE.", Tx + 0.56f * Wi + 68, Ny + 22, 13, Times(Ink, 0.5f * A), EZorvUIFont::CondensedMedium,
                       100);

    // The seven pieces.
    float Ry = Ny + 54;
    for (int32 Slot = 0; Slot < ZorvLookSlotCount; ++Slot, Ry += 44)
    {
        const EZorvLookSlot S = EZorvLookSlot(Slot);
        // The bare id, such as "F_P3", keys the row's hover fade. The arrows add a sign to it,
        // "F_P3-" and "F_P3+", and HandleFileClick needs that sign to accept the click.
        const FString RowId = Str::Printf("F_P%d", Slot);
        const bool bHover = UIContext.MouseX >= Tx && UIContext.MouseX <= Tx + Wi && UIContext.MouseY >= Ry && UIContext.MouseY <= Ry + L;
        const float Hv = HoverFade(RowId, bHover);
        UIContext.FillRect(Tx, Ry, Wi, L, Times(Ink, Clamp01((0.05f + 0.04f * Hv) * A)));
        if (Hv > 0.f)
        {
            // The bar grows by a cubic ease-out: at a fade of 0.5 it already has 0.875 of its
            // height, 35 of 40 units.
            UIContext.FillRect(Tx, Ry, 3, L * (1.f - std::pow(1.f - Hv, 3.f)), Times(Amber, A));
        }
        UIContext.DrawText(ZorvLookCatalog::GetSlotTitle(S), Tx + 18, Ry + 8, 20, Times(Ink, 0.7f * A), EZorvUIFont::CondensedSemiBold, 80);
        const float Bl = Tx + 0.36f * Wi, Br = Tx + Wi - 44;
        DrawManilaButton("<", RowId + "-", Bl, Ry + 5, 44, 30, A, true);
        DrawManilaButton(">", RowId + "+", Br, Ry + 5, 44, 30, A, true);
        const int32 Index = Look.GetPieceIndex(S);
        const FZorvLookPiece& Piece = ZorvLookCatalog::GetPiece(S, Index);
        // A locked piece can still be the current one in the row. Its name is then shown in red
        // behind the word LOCKED.
        const bool bUnlocked = ZorvProfile::IsPieceUnlocked(Piece);
        const bool bHidden = HiddenByOutfit(Look, Slot);
        const FString Value = bUnlocked ? FString(Piece.DisplayName) : Str::Printf("LOCKED  \xC2\xB7  %s", Piece.DisplayName);
        // The text is centred between the two arrows. The 44-wide left arrow plus 3 units of air
        // gives the 47, and the same on the other side makes the 94, so the centre falls at Bl +
        // 0.32 * Wi.
        UIContext.DrawText(Value, Bl + 47 + (0.64f * Wi - 94) / 2, Ry + 7, 22, Times(bUnlocked ? DarkAmber : StampRed, (bHidden ? 0.4f : 1.f) * A),
                           EZorvUIFont::CondensedSemiBold, 50, 1);
        if (bHidden)
        {
            UIContext.DrawText("UNDER THE OUTFIT", Tx + Wi - 50, Ry + 25, 11, Times(Ink, 0.55f * A), EZorvUIFont::CondensedMedium, 120, 2);
        }
        // Indices start at zero, so one is added for the reader: index 0 in a table of 12 reads
        // 1/12.
        UIContext.DrawText(Str::Printf("%d/%d", Index + 1, ZorvLookCatalog::GetSlotTable(S).Count), Bl - 12, Ry + 13, 13, Times(Ink, 0.35f * A),
                           EZorvUIFont::CondensedMedium, 100, 2);
    }

    // The palettes, two by two.
    const float Py = Ry + 6;
    const float Cw = (Wi - 18) / 2;
    for (int32 P = 0; P < ZorvLookPaletteCount; ++P)
    {
        const EZorvLookPalette Pal = EZorvLookPalette(P);
        // The remainder picks the column and the quotient the row: palette 3 lands in the right
        // column, 56 units down.
        const float Cx = Tx + (P % 2) * (Cw + 18), Cy = Py + (P / 2) * 56;
        const int32 Current = Look.GetPaletteIndex(Pal);
        UIContext.DrawText(ZorvLookCatalog::GetPaletteTitle(Pal), Cx, Cy, 14, Times(Ink, 0.5f * A), EZorvUIFont::CondensedSemiBold, 140);
        UIContext.DrawText(ZorvLookCatalog::GetPaletteEntryName(Pal, Current), Cx + Cw, Cy + 1, 13, Times(DarkAmber, 0.85f * A),
                           EZorvUIFont::CondensedMedium, 100, 2);
        const FZorvLookPaletteTable Table = ZorvLookCatalog::GetPaletteColors(Pal);
        // Swatches sit at most 34 apart and close up when a palette has many colours. A column 300
        // wide with 12 entries gives a pitch of 25 and swatches 19 wide.
        const float Pitch = std::min(Cw / float(Table.Count), 34.f);
        const float Sy = Cy + 22;
        for (int32 I = 0; I < Table.Count; ++I)
        {
            const float Sx = Cx + I * Pitch;
            const FString Id = Str::Printf("F_C%d_%d", P, I);
            const bool bOver = UIContext.MouseX >= Sx && UIContext.MouseX <= Sx + Pitch - 6 && UIContext.MouseY >= Sy && UIContext.MouseY <= Sy + 28;
            float Grow = 0.f;
            if (I == Current)
            {
                // The frame is drawn first and reaches 3 units beyond the resting swatch. The
                // chosen swatch grows by 2, one unit on each side, so 2 units of amber stay
                // visible.
                UIContext.FillRect(Sx - 3, Sy - 3, Pitch, 34, Times(Amber, A));
                Grow = 2.f;
            }
            Grow += bOver ? 1.5f : 0.f;
            const FColor C = Table.Colors[I];
            const FLinearColor Swatch = ZorvLookCatalog::ToLinear(C);
            // The swatch shows the colour itself, not the paper theme's ink.
            FZorvUIContext::SetPaperTheme(false);
            // Growth is split evenly around the swatch, while the hit box below keeps the resting
            // size. Hovering therefore cannot shift the area that is being hovered.
            UIContext.FillRect(Sx - Grow / 2, Sy - Grow / 2, Pitch - 6 + Grow, 28 + Grow, Times(Swatch, A));
            FZorvUIContext::SetPaperTheme(true);
            AddHitBoxVirtual(Sx, Sy, Pitch - 6, 28, Id);
        }
    }

    // The note from HR and the status line, fading in.
    const float Hy = Py + 114;
    UIContext.FillRect(Tx, Hy, Wi, 62, Times(Ink, 0.06f * A));
    UIContext.FillRect(Tx, Hy, 3, 62, Times(Amber, 0.9f * A));
    UIContext.DrawText("NOTE FROM HR", Tx + 16, Hy + 6, 13, Times(DarkAmber, A), EZorvUIFont::CondensedSemiBold, 160);
    // The fade restarts whenever StatusTime is renewed. The factor 2.857 makes it last 0.35 s, and
    // the cubic ease brings it to 0.875 of its peak halfway through. The peak is 0.85 of the
    // page's alpha.
    const float Fade = 0.85f * (1.f - std::pow(1.f - Clamp01(float((FPlatformTime::Seconds() - Editor.StatusTime) * 2.857)), 3.f)) * A;
    FString Line;
    int32 LineNo = 0;
    // Greedy wrapping over at most two lines: words are added until the next one would reach the
    // width, then the line is drawn and that word starts a new one. Text beyond the second line is
    // dropped. A single word wider than the box is still drawn, because an empty line is not
    // flushed.
    for (const FString& Word : Str::Split(Editor.StatusText, " "))
    {
        const FString Next = Line.empty() ? Word : Line + " " + Word;
        if (!Line.empty() && UIContext.MeasureText(Next, 17, EZorvUIFont::Barlow) >= Wi - 32)
        {
            UIContext.DrawText(Line, Tx + 16, Hy + 22 + LineNo * 1.25f * 17, 17, Times(Ink, Fade), EZorvUIFont::Barlow);
            Line = Word;
            if (++LineNo >= 2)
            {
                break;
            }
            // The word has already become the start of the new line. Falling through would put the
            // line just drawn back in front of it.
            continue;
        }
        Line = Next;
    }
    // Draws the last, unfinished line. After the break above LineNo is 2, so the word left over
    // there is not drawn as a third line.
    if (LineNo < 2 && !Line.empty())
    {
        UIContext.DrawText(Line, Tx + 16, Hy + 22 + LineNo * 1.25f * 17, 17, Times(Ink, Fade), EZorvUIFont::Barlow);
    }

    const float Bottom = Y + Hf - 68;
    DrawStampButton("DONE", "F_Done", Tx, Bottom, 180, 46, A, true, 0);
    DrawManilaButton("HR-APPROVED RANDOMISER", "F_Random", Tx + 196, Bottom, 330, 46, A, true);
    FZorvUIContext::SetPaperTheme(bWasPaper);
}

// Returns true when the click was dealt with here. Ids without the "F_" prefix, ids that do not
// parse and "F_Done" return false, which leaves them to the caller.
bool AZorvMenuHUD::HandleFileClick(const FString& Id, FZorvLookEditor& Editor)
{
    if (!Str::StartsWith(Id, "F_", ESearchCase::IgnoreCase))
    {
        return false;
    }
    if (Str::EqualsIgnoreCase(Id, "F_Name"))
    {
        Editor.bTypingName = true;
        return true;
    }
    // A click on another "F_" widget ends typing and commits before its own action runs. This also
    // covers DONE: the commit has happened by the time false is returned for it.
    if (Editor.bTypingName)
    {
        Editor.bTypingName = false;
        Editor.Commit(FString());
    }
    int32 Slot = 0, Palette = 0, Entry = 0;
    char Sign = 0;
    if (Str::EqualsIgnoreCase(Id, "F_Zoom"))
    {
        Editor.HeadZoom = Editor.HeadZoom <= 0.5f ? 1.f : 0.f;
    }
    else if (Str::EqualsIgnoreCase(Id, "F_Random"))
    {
        Editor.Randomise();
    }
    else if (std::sscanf(Id.c_str(), "F_P%d%c", &Slot, &Sign) == 2 && Slot >= 0 && Slot < ZorvLookSlotCount && (Sign == '-' || Sign == '+'))
    {
        // Both conversions must succeed to get here: "F_P3+" gives slot 3 and one step forward,
        // whereas "F_P3" lacks the sign and is not accepted.
        Editor.StepPiece(EZorvLookSlot(Slot), Sign == '+' ? 1 : -1);
    }
    else if (std::sscanf(Id.c_str(), "F_C%d_%d", &Palette, &Entry) == 2 && Palette >= 0 && Palette < ZorvLookPaletteCount)
    {
        // "F_C2_5" selects entry 5 of palette 2.
        Editor.SetPalette(EZorvLookPalette(Palette), Entry);
    }
    else
    {
        // F_Done belongs to the page's owner.
        return false;
    }
    return true;
}
