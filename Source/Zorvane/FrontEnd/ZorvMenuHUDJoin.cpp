// The JOIN page: a pink crew transfer request with the friends' sites (when Steam is online),
// the sites on this network and the host's address. Every frame redraws it from the session
// subsystem's lists and the controller's address field.
#include "Zorvane/FrontEnd/ZorvMenuHUD.h"

#include "Zorvane/Online/ZorvSessionSubsystem.h"
#include "Zorvane/UI/ZorvHUDText.h"
#include "Zorvane/FrontEnd/ZorvMenuController.h"
#include "Zorvane/UI/ZorvPalette.h"

#include <algorithm>
#include <cmath>

using ZorvHUDText::Times;

namespace
{
/// Pink copy paper (sRGB F4D9D6).
constexpr FLinearColor PinkPaper{0.905f, 0.694f, 0.672f, 1.f};
} // namespace

// Shows zero to three dots, changing three times a second, so the cycle repeats every 4/3 s. At
// 2.5 s the count is floor(7.5) = 7, and 7 % 4 gives three dots. Negative times are raised to zero
// because a negative remainder would become a huge length in the cast to size_t.
FString AZorvMenuHUD::SearchingText(FStringView Word, double Seconds)
{
    const int32 Dots = int32(std::floor(std::max(Seconds, 0.0) * 3.0)) % 4;
    return FString(Word) + FString(size_t(Dots), '.');
}

// A build mismatch hides the crew count altogether. A ping below 1 ms is left out of the text
// instead of being shown as a number.
FString AZorvMenuHUD::SteamRowStatus(const FZorvSiteListing& Site)
{
    if (Site.bDifferentBuild)
    {
        return "DIFFERENT VERSION";
    }
    if (Site.PingMs < 1)
    {
        return Str::Printf("%d/%d CREW", Site.Crew, Site.MaxCrew);
    }
    return Str::Printf("%d/%d CREW  \xC2\xB7  %d MS", Site.Crew, Site.MaxCrew, Site.PingMs);
}

// Draws one row for both lists, 64 units high; the callers advance by 68. The second line, status
// and marker word are worked out by the caller, and bBlocked decides the colours and whether the
// arrow is drawn.
void AZorvMenuHUD::DrawSiteRow(const FZorvSiteListing& Site, const FString& Id, FStringView SecondLine, FStringView Status, FStringView Word,
                               bool bBlocked, float X, float Y, float W, float Alpha)
{
    using namespace ZorvPalette;
    const float O = X + W;
    const bool bHot = IsWidgetHot(Id, X, Y, W, 64);
    UIContext.FillRect(X, Y + 63, W, 1.2f, Times(Ink, 0.35f * Alpha));
    // The name is cut to 60% of the row so that it stays clear of the status and marker word set
    // against the right edge.
    const FString Name = UIContext.FitText(Site.Name, 28, EZorvUIFont::CondensedExtraBold, 0.6f * W, 30);
    if (bHot)
    {
        // Measured on the fitted name, so the highlight ends with the visible text, and drawn
        // before the name so that it lies underneath.
        DrawHighlighter(X + 4, Y + 8, UIContext.MeasureText(Name, 28, EZorvUIFont::CondensedExtraBold, 30) + 14, 30, Alpha);
    }
    UIContext.DrawText(Name, X + 10, Y + 6, 28, Times(Ink, Alpha), EZorvUIFont::CondensedExtraBold, 30);
    UIContext.DrawText(SecondLine, X + 10, Y + 40, 14, Times(Ink, 0.7f * Alpha), EZorvUIFont::Typewriter, 0);
    UIContext.DrawText(Status, O - 10, Y + 8, 18, Times(bBlocked ? StampRed : DarkGreen, Alpha), EZorvUIFont::Typewriter, 0, 2);
    const float WordAlpha = (bHot ? 1.f : 0.7f) * Alpha;
    if (bBlocked)
    {
        UIContext.DrawText(Word, O - 10, Y + 32, 18, Times(StampRed, WordAlpha), EZorvUIFont::Marker, 0, 2);
    }
    else
    {
        // The word ends 44 units from the edge instead of 10, which leaves room for the arrow
        // drawn between O - 36 and O - 11.
        UIContext.DrawText(Word, O - 44, Y + 32, 18, Times(BlueInk, WordAlpha), EZorvUIFont::Marker, 0, 2);
        const FLinearColor Arrow = Times(BlueInk, WordAlpha);
        UIContext.DrawLine(O - 36, Y + 45, O - 12, Y + 44, 3, Arrow);
        UIContext.DrawLine(O - 21, Y + 37, O - 11, Y + 44, 3, Arrow);
        UIContext.DrawLine(O - 21, Y + 51, O - 11, Y + 44, 3, Arrow);
    }
    // Blocked rows register too: the session subsystem answers them with its reason.
    AddHitBoxVirtual(X, Y, W, 64, Id);
}

// Y is both input and output: it enters as the section's top and leaves as the top of whatever
// comes next. Two rows move it by 26 + 2 * 68 + 16 = 178. With Steam offline it is left alone, and
// the note goes above it, so the network list takes the section's place.
void AZorvMenuHUD::DrawSteamSites(float X, float& Y, float W, float Alpha)
{
    using namespace ZorvPalette;
    const AZorvMenuController* Menu = GetMenuController();
    const UZorvSessionSubsystem* Sessions = Menu ? UZorvSessionSubsystem::Get(Menu) : nullptr;
    if (!Sessions || !UZorvSessionSubsystem::IsSteamOnline())
    {
        UIContext.DrawText("STEAM IS OFF  \xC2\xB7  LAN AND ADDRESS ONLY", X + W, Y - 48, 13, Times(Ink, 0.55f * Alpha), EZorvUIFont::Typewriter, 60, 2);
        return;
    }
    const float HeadW = UIContext.DrawText("A. STEAM FRIENDS' SITES", X, Y, 14, Times(Ink, 0.75f * Alpha), EZorvUIFont::Typewriter, 40);
    if (Sessions->bSteamSearching)
    {
        UIContext.DrawText(SearchingText("looking", Menu->Now()), X + HeadW + 18, Y - 5, 18, Times(BlueInk, 0.85f * Alpha), EZorvUIFont::Marker);
    }
    UIContext.DrawText("REQUESTED BY: " + Str::ToUpper(UZorvSessionSubsystem::GetSteamName()), X + W, Y, 14, Times(Ink, 0.6f * Alpha),
                       EZorvUIFont::Typewriter, 40, 2);
    Y += 26;
    // The list is cut at the row cap; sites past it are neither drawn nor clickable.
    const int32 Rows = std::min<int32>(int32(Sessions->SteamSites.size()), SteamRowCap());
    for (int32 I = 0; I < Rows; ++I)
    {
        const FZorvSiteListing& Site = Sessions->SteamSites[I];
        const bool bFull = Site.Crew >= Site.MaxCrew;
        const bool bBlocked = Site.bDifferentBuild || bFull;
        const FString Second = Str::Printf("%s'S SITE  \xC2\xB7  DAY %d  \xC2\xB7  %d M", Str::ToUpper(Site.Host).c_str(), Site.Day, Site.DepthM);
        // The id carries the site's index in SteamSites, so it refers to the list in the order it
        // had when this frame was drawn. When a site is both full and of another build, "update
        // first" wins over "full".
        DrawSiteRow(Site, Str::Printf("SF_%d", I), Second, SteamRowStatus(Site),
                    Site.bDifferentBuild ? "update first" : bFull ? "full" : "sign on", bBlocked, X, Y, W, Alpha);
        Y += 68;
    }
    if (Rows == 0)
    {
        // A list time below zero selects the "Looking" text; from zero on, an empty list is
        // reported as no friend having a site open.
        UIContext.DrawText(Sessions->SteamListTime >= 0
                               ? "No Steam friend has a site open. They open one (or invite you: Shift+Tab) and it shows up here."
                               : "Looking for your Steam friends' sites...",
                           X + 10, Y + 6, 16, Times(Ink, 0.75f * Alpha), EZorvUIFont::Typewriter);
        Y += 42;
    }
    Y += 16;
}

// Lays the page out from top to bottom with Line as the cursor. It turns the paper theme on and
// does not restore it; DrawMenu resets it after the page.
void AZorvMenuHUD::DrawJoinPage(float Alpha)
{
    using namespace ZorvPalette;
    AZorvMenuController* Menu = GetMenuController();
    if (!Menu)
    {
        return;
    }
    const UZorvSessionSubsystem* Sessions = UZorvSessionSubsystem::Get(Menu);
    // Also decides the lettering: with the Steam section on the page the network list is B and the
    // address C, otherwise they move up to A and B.
    const bool bSteam = Sessions && UZorvSessionSubsystem::IsSteamOnline();
    const FBox2D Area = PageArea();
    const float X = float(Area.Min.X), Y = float(Area.Min.Y), W = float(Area.Max.X - Area.Min.X), H = float(Area.Max.Y - Area.Min.Y);
    const float C = X + 40, Wc = W - 80, O = C + Wc;
    FZorvUIContext::SetPaperTheme(true);
    DrawPaperCard(X, Y, W, H, Alpha, PinkPaper, 0);
    DrawTapeStrips(X + W / 2, Y + 2, 130, -2, Alpha);
    float Line = DrawFormHeader("CREW TRANSFER REQUEST", "FORM HX-9  \xC2\xB7  PINK COPY", C, Y + 30, Wc, Alpha);

    DrawSteamSites(C, Line, Wc, Alpha);

    const float HeadW = UIContext.DrawText(bSteam ? "B. SITES ON YOUR NETWORK" : "A. SITES ON YOUR NETWORK", C, Line, 14, Times(Ink, 0.75f * Alpha),
                                           EZorvUIFont::Typewriter, 40);
    const bool bSearching = Sessions && Sessions->bLanSearching;
    if (bSearching)
    {
        UIContext.DrawText(SearchingText("searching", Menu->Now()), C + HeadW + 18, Line - 5, 18, Times(BlueInk, 0.85f * Alpha), EZorvUIFont::Marker);
    }
    Line += 26;
    // Without a session subsystem the row count is zero, so the loop below does not touch the null
    // pointer.
    const int32 Rows = Sessions ? std::min<int32>(int32(Sessions->LanSites.size()), LanRowCap(bSteam)) : 0;
    for (int32 I = 0; I < Rows; ++I)
    {
        const FZorvSiteListing& Site = Sessions->LanSites[I];
        const bool bFull = Site.Crew >= Site.MaxCrew;
        const FString Second = Str::Printf("HOST %s  \xC2\xB7  DAY %d  \xC2\xB7  %s", Str::ToUpper(Site.Host).c_str(), Site.Day, Site.Build.c_str());
        const FString Status = Str::Printf("%d/%d CREW  \xC2\xB7  %d MS", Site.Crew, Site.MaxCrew, Site.PingMs);
        // Here a full crew is what blocks a row. The host's build is printed in the second line
        // but not compared. The index in "L_%d" refers to LanSites, as "SF_%d" does to the Steam
        // list.
        DrawSiteRow(Site, Str::Printf("L_%d", I), Second, Status, bFull ? "full" : "sign on", bFull, C, Line, Wc, Alpha);
        Line += 68;
    }
    if (Rows == 0)
    {
        UIContext.DrawText(Sessions && Sessions->LanListTime >= 0
                               ? "None found yet. The host opens one with NEW SITE or CONTINUE, and it shows up here."
                               : "Looking for sites on your network...",
                           C + 10, Line + 6, 16, Times(Ink, 0.75f * Alpha), EZorvUIFont::Typewriter);
        Line += 42;
    }

    // The address field rests at 40% of the page's height and moves down when the lists reach
    // further. On a page 765 high it sits 306 below the top until Line passes 272.
    const float A = std::max(Y + 0.4f * H, Line + 34);
    DrawFormField(bSteam ? "C. OR THE HOST'S ADDRESS (THEY SEE IT ON THEIR TAB CREW BOARD)" : "B. OR THE HOST'S ADDRESS (THEY SEE IT ON THEIR TAB CREW BOARD)",
                  Menu->JoinAddress, "e.g. 192.168.1.23", Menu->bEditingAddress, "J_Field", C, A, Wc - 240, Alpha);
    // The stamp is enabled once the address has text in it; what was typed is not checked here.
    DrawStampButton("JOIN", "J_Go", O - 220, A + 12, 220, 64, Alpha, !Menu->JoinAddress.empty(), -2);

    const float U = Y + H - 74;
    DrawManilaButton("BACK", "P_Back", C, U, 150, 50, Alpha, true);
    DrawManilaButton(bSearching ? "SEARCHING..." : "LOOK AGAIN", "J_Refresh", C + 168, U, 190, 50, Alpha, !bSearching);
    DrawRubberStamp("SITE 7 OFFICE", "RECEIVED", C + 0.55f * Wc, U + 22, -7, Alpha);
    UIContext.DrawText("CREW COPY  \xC2\xB7  KEEP FOR YOUR RECORDS", O, U + 18, 13, Times(Ink, 0.5f * Alpha), EZorvUIFont::Typewriter, 60, 2);
}
