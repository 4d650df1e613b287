// AZorvHUD's transient messages: the radio caption with its typewriter and static, the note
// card with its rubber stamp, the act card, the catalog toast, this player's message feed, the
// SITE SAVED toast, the incident card and the scan markers. Each decides from world time and
// replicated state whether it shows and fades in and out by itself.

#include "Zorvane/HUD/ZorvHUD.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/World/World.h"
#include "Zorvane/Comedy/ZorvComedyDirector.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvActDef.h"
#include "Zorvane/Online/ZorvSessionSubsystem.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Player/ZorvScanHit.h"
#include "Zorvane/HUD/ZorvCatalogRules.h"
#include "Zorvane/UI/ZorvHUDText.h"
#include "Zorvane/UI/ZorvPalette.h"

#include <algorithm>
#include <cmath>
#include <random>

using namespace ZorvPalette;
using namespace ZorvHUDText;

namespace
{
constexpr EZorvUIFont Barlow = EZorvUIFont::Barlow;
const FLinearColor NoteInk(0.0232f, 0.0160f, 0.0091f, 1.0f);
const FLinearColor NoteStamp(0.527f, 0.021f, 0.013f, 1.0f);
const FLinearColor IncidentRed(0.5271151f, 0.02121901f, 0.0129830325f, 1.0f);
const FLinearColor IncidentInk(0.015996292f, 0.0129830325f, 0.0103298230f, 1.0f);

// One generator with a fixed seed serves every static effect in this file, and each call advances
// it. Callers roll anew on each frame, which is what makes the static flicker.
float Uniform()
{
    static std::minstd_rand Engine(0x5eed);
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(Engine);
}

// Turns a linear ramp into a fade factor. The cards below multiply two of these, one rising from
// the start and one falling towards the end, so a single age gives the whole fade in and out.
float Clamp01(double V)
{
    return float(std::clamp(V, 0.0, 1.0));
}

// Sets the paper theme to bOn and restores the earlier value when the scope ends, early returns
// included.
struct FPaperScope
{
    bool bWas = FZorvUIContext::IsPaperTheme();
    explicit FPaperScope(bool bOn) { FZorvUIContext::SetPaperTheme(bOn); }
    ~FPaperScope() { FZorvUIContext::SetPaperTheme(bWas); }
};
} // namespace

void AZorvHUD::DrawRadioCalls(const AZorvGameState& GameState, const AZorvPlayerController* Controller)
{
    // Leaving before Radio.Step means the pacer is not stepped while a terminal, the journal or
    // the pause menu is open.
    if (GameState.RadioLog.empty() ||
        (Controller && (Controller->OpenTerminalActor.IsValid() || Controller->bJournalOpen || Controller->bPauseMenuOpen)))
    {
        return;
    }
    const FZorvRadioFrame Frame = Radio.Step(GameState.RadioLog, WorldSeconds());
    // The index is used to read the log below, so a negative one, meaning no line to show, has to
    // stop here.
    if (Frame.Index < 0 || Frame.Alpha <= 0)
    {
        return;
    }
    const FZorvRadioLogEntry& Line = GameState.RadioLog[size_t(Frame.Index)];
    FPaperScope Paper(true);
    FZorvUIContext& Ui = UIContext;
    const float A = Frame.Alpha;

    FString Label = Str::ToUpper(Line.Speaker);
    // Rolled on each frame, so an unknown speaker's label flickers to static in about 15 of 100
    // frames.
    if (Line.bUnknown && Uniform() < 0.15f)
    {
        Label = "~~ STATIC ~~";
    }
    const FString Name = ZorvHUD::ShortSpeakerLabel(Label);
    // Three bytes of separator are skipped between name and role. With a 12 byte label and a 5
    // byte name the role starts at byte 8; a label no longer than name plus separator gives an
    // empty role.
    const FString Role = Label.size() > Name.size() + 3 ? Label.substr(Name.size() + 3) : FString();

    const float M = std::min(Ui.ContentWidth() - 1040, 940.0f);
    // The whole message is wrapped before any of it is revealed, so the box has its final size
    // from the start and words don't jump between lines as they are typed.
    const TArray<FString> Lines = Ui.WrapText(Line.Message, 21, Barlow, M - 56, 3);
    const float H = 54 + 25.62f * float(Lines.size());
    // The bottom is fixed at 904 and the box grows upwards: two lines give H = 105.24 and a top of
    // 798.76.
    const float T = 904 - H;
    float Widest = Ui.MeasureText(Name + "  " + Role, 16, Bold, 140);
    for (const FString& L : Lines)
    {
        Widest = std::max(Widest, Ui.MeasureText(L, 21, Barlow));
    }
    const float W = std::min(Widest + 56, M);
    const float X = (Ui.ContentWidth() - W) / 2;
    // Leaves the caption's extent and text in members of the HUD. They are written only on frames
    // that get this far; the early returns above leave them untouched.
    CaptionTop = T;
    CaptionBottom = 904;
    bCaptionShown = true;
    CaptionMessage = Line.Message;

    const FLinearColor Speaker = AZorvGameState::SpeakerColor(Line.Kind);
    Ui.FillRoundedRect(X, T, W, H, 12, Times(Night, 0.68f * A));
    Ui.FillRoundedRect(X, T + 10, 4, H - 20, 2, Times(Speaker, A));
    const float NameW = Ui.DrawText(Name, X + 28, T + 14, 16, Times(Speaker, A), Bold, 140);
    if (!Role.empty())
    {
        Ui.DrawText(Role, X + 28 + NameW + 10, T + 14, 16, Times(Speaker, 0.6f * A), Semi, 140);
    }
    // The typewriter: each line uses up its characters and one more for the break.
    int32 Left = int32(std::min<double>(ZorvHUD::CountChars(Line.Message), FZorvRadioPacer::RevealPerSecond * Frame.Elapsed));
    float Y = T + 40;
    for (const FString& L : Lines)
    {
        if (Left <= 0)
        {
            break;
        }
        FString Shown = ZorvHUD::FirstChars(L, Left);
        // Counts the full line, not the part shown, so a half-typed line drives Left below zero
        // and the loop ends. With 40 characters revealed and a first line of 30, the second line
        // gets 9.
        Left -= ZorvHUD::CountChars(L) + 1;
        if (Line.bUnknown)
        {
            for (char& C : Shown)
            {
                // Bytes from 0x80 up belong to multi-byte UTF-8 characters, and replacing one of
                // them would break the character. Shown is a copy, so the log keeps its text.
                if (C != ' ' && uint8(C) < 0x80 && Uniform() < 0.03f)
                {
                    C = '~';
                }
            }
        }
        Ui.DrawText(Shown, X + 28, Y, 21, Times(Cream, A), Barlow);
        Y += 25.62f;
    }
}

void AZorvHUD::DrawNoteCard(const AZorvCharacter& Pawn)
{
    const double Now = WorldSeconds();
    const double Age = Now - Pawn.NoteShownAt;
    if (Age > 20 || Pawn.NoteBody.empty())
    {
        return;
    }
    // Fades in over 0.2 s and out over the last 0.8 s. A note time still in the future makes the
    // second factor zero, so the check below drops the card.
    const float A = Clamp01((20 - Age) * 1.25) * Clamp01(5 * Age);
    if (A <= 0)
    {
        return;
    }
    FZorvUIContext& Ui = UIContext;
    const TArray<FString> Lines = Ui.WrapText(Pawn.NoteBody, 19, Barlow, 656, 14);
    const bool bStamp = !Pawn.Stamp.empty();
    // A stamp adds 62 units of height, so that it gets its own space under the text.
    const float G = 23.18f * float(Lines.size()) + (bStamp ? 178 : 116);
    const float X = (Ui.ContentWidth() - 720) / 2;
    Ui.FillChamferedPanel(X, 170, 720, G, 18, Times(Paper, 0.97f * A), Times(NoteInk, 0.4f * A), 1, false);
    Ui.DrawText(Str::ToUpper(Pawn.NoteTitle), X + 32, 198, 28, Times(NoteInk, A), Bold, 30);
    Ui.FillRect(X + 32, 242, 656, 2, Times(NoteInk, 0.25f * A));
    float Y = 256;
    for (const FString& L : Lines)
    {
        Ui.DrawText(L, X + 32, Y, 19, Times(NoteInk, 0.92f * A), Barlow);
        Y += 23.18f;
    }
    // The stamp comes down 0.35 s after StampAt; until then S is negative and only the space
    // reserved for it shows.
    const double S = Now - Pawn.StampAt - 0.35;
    if (bStamp && S >= 0)
    {
        const float W = Clamp01(S / 0.12);
        // Over 0.12 s the stamp shrinks from 1.9 times its size to its final size, and squaring W
        // makes it speed up towards the landing. Text, box padding and box height share that
        // factor: 41.8 to 22, 68.4 to 36, 83.6 to 44. Halfway through, W * W is 0.25 and the text
        // size 36.85.
        const float Size = 41.8f - 19.8f * W * W;
        const float BoxW = Ui.MeasureText(Pawn.Stamp, Size, Bold, 120) + 68.4f - 32.4f * W * W;
        const float BoxH = 83.6f - 39.6f * W * W;
        // Measured at the final size of 22, not the current one, so the centre holds still while
        // the stamp shrinks and its box ends up with its right edge at X + 680 before rotation.
        const float CX = X + 680 - (Ui.MeasureText(Pawn.Stamp, 22, Bold, 120) / 2 + 18);
        const float CY = 170 + G - 44;
        const FLinearColor C = Times(NoteStamp, std::clamp(1.5f * W, 0.0f, 1.0f) * 0.85f * A);
        Ui.SetRotation(-7, CX, CY);
        Ui.StrokeRoundedRect(CX - BoxW / 2, CY - BoxH / 2, BoxW, BoxH, 5, 3, C);
        Ui.DrawText(Pawn.Stamp, CX, CY - 0.64f * Size, Size, C, Bold, 120, 1);
        // Rotation is static state, so it would tilt whatever is drawn next if it were left set.
        FZorvUIContext::ClearRotation();
    }
}

void AZorvHUD::DrawActCard(const AZorvGameState& GameState)
{
    const UZorvActDef* Act = GameState.GetActDef(GameState.CurrentAct);
    const double Age = WorldSeconds() - GameState.ActChangedAt;
    // An act without a definition shows no card, and neither does a change time that lies in the
    // future.
    if (!Act || Age < 0 || Age >= 7)
    {
        return;
    }
    FZorvUIContext& Ui = UIContext;
    const float A = Clamp01(2 * Age) * Clamp01(7 - Age);
    const float Left = -Ui.ContentOffsetX / Ui.UIScale, SW = Ui.ScreenWidth();
    // Two gradients meet at y 400 with the same darkness, giving a band that is strongest behind
    // the title and fades to nothing at 280 and 560.
    Ui.FillGradientRect(Left, 280, SW, 120, Black(0), Black(0), Black(0.62f * A), Black(0.62f * A));
    Ui.FillGradientRect(Left, 400, SW, 160, Black(0.62f * A), Black(0.62f * A), Black(0), Black(0));
    const float CX = Ui.ContentWidth() / 2;
    Ui.DrawText(Format("ACT %d", GameState.CurrentAct), CX, 334, 22, Times(Amber, A), Bold, 400, 1, 0.6f);
    Ui.DrawText(Str::ToUpper(Act->Title.ToString()), CX, 364, 72, Times(Cream, A), Bold, 40, 1, 0.8f);
    Ui.DrawText(Act->Question.ToString(), CX, 458, 22, Times(Cream, 0.85f * A), Barlow, 0, 1, 0.8f);
}

void AZorvHUD::DrawCatalogToast(const AZorvGameState& GameState)
{
    const double Age = WorldSeconds() - GameState.CatalogNewsTime;
    if (Age < 0 || Age > 7 || GameState.CatalogNewsNames.empty())
    {
        return;
    }
    FZorvUIContext& Ui = UIContext;
    const float A = Clamp01(7 - Age) * Clamp01(4 * Age);
    FString Names;
    for (const FString& N : GameState.CatalogNewsNames)
    {
        // The separator goes in front of every name but the first. The joined text is shortened as
        // a whole afterwards, so many names cost width, not extra lines.
        Names += (Names.empty() ? "" : "  \xC2\xB7  ") + ZorvCatalog::RowName(N);
    }
    Names = Ui.FitText(Str::ToUpper(Names), 24, Bold, 820, 30);
    const FString Quote = Ui.FitText("Duruda: \xE2\x80\x9C" + GameState.CatalogNewsLine + "\xE2\x80\x9D", 18, Barlow, 820);
    // Measured after both texts were fitted to 820, so the card is at most about 884 wide.
    const float W = std::max(Ui.MeasureText(Names, 24, Bold, 30), Ui.MeasureText(Quote, 18, Barlow)) + 64;
    const float X = (Ui.ContentWidth() - W) / 2;
    const FLinearColor Sticky(1.0f, 0.776f, 0.195f, A), Band(0.905f, 0.638f, 0.084f, A);
    // Turns about the card's own centre, since 196 + 108 / 2 is 250. Everything up to
    // ClearRotation tilts as one piece.
    Ui.SetRotation(-1.2f, X + W / 2, 250);
    Ui.FillRoundedRect(X + 3, 203, W, 108, 2, Black(0.3f * A));
    Ui.FillRoundedRect(X, 196, W, 108, 2, Sticky);
    Ui.FillRect(X, 196, W, 22, Band);
    Ui.DrawText("NEW IN THE CATALOG", X + W / 2, 199, 14, Times(Ink, 0.7f * A), Semi, 260, 1);
    Ui.DrawText(Names, X + W / 2, 228, 24, Times(Ink, A), Bold, 30, 1);
    Ui.DrawText(Quote, X + W / 2, 264, 18, Times(Ink, 0.85f * A), Barlow, 0, 1);
    FZorvUIContext::ClearRotation();
}

void AZorvHUD::DrawPlaqueToast(const AZorvGameState& GameState)
{
    const AZorvComedyDirector* Director = AZorvComedyDirector::Get(this);
    // Stays hidden while the shift report is open; the age keeps running meanwhile.
    if (!Director || Director->Awards.empty() || GameState.bShiftReportOpen)
    {
        return;
    }
    const double Age = WorldSeconds() - Director->AwardsTime;
    // Awards that came with the shift report are shown by the report itself.
    if (Age < 0 || Age > 14 || std::abs(GameState.ShiftSummaryAt - Director->AwardsTime) < 20)
    {
        return;
    }
    FPaperScope Paper(true);
    FZorvUIContext& Ui = UIContext;
    const float A = Clamp01(14 - Age) * Clamp01(3 * Age);
    // Shows the first five awards at most. The panel grows by 50 for each, so three awards give a
    // height of 246 and the footer, placed from H, stays below the last row.
    const int32 N = std::min<int32>(int32(Director->Awards.size()), 5);
    const float X = (Ui.ContentWidth() - 760) / 2, H = 96.0f + 50.0f * float(N);
    Ui.FillChamferedPanel(X, 150, 760, H, 18, Times(Night, 0.7f * A), Times(Cream, 0.3f * A), 1, false);
    Ui.DrawText(Format("REDIVARU ZARORARUZA DO.  \xC2\xB7  EMPLOYEE OF THE SHIFT AWARDS  \xC2\xB7  SHIFT %d", Director->AwardsShift), X + 30, 168, 15,
                Times(Cream, 0.65f * A), Semi, 160);
    for (int32 I = 0; I < N; ++I)
    {
        const FZorvAward& Award = Director->Awards[size_t(I)];
        const float Y = 200.0f + 50.0f * float(I);
        // The returned width places the winner right after a title of any length. Only the first
        // award gets the amber title.
        const float TitleW = Ui.DrawText(Award.Title, X + 30, Y, 20, Times(I == 0 ? Amber : Cream, A), Bold, 60);
        Ui.DrawText("  \xC2\xB7  " + Award.Winner, X + 30 + TitleW, Y, 20, Times(Cream, A), Bold, 20);
        Ui.DrawText(Ui.FitText(Award.Note, 16, Barlow, 680), X + 44, Y + 24, 16, Times(Cream, 0.7f * A), Barlow);
    }
    Ui.DrawText("The plaque by the office has been updated. Logged.", X + 730, 150 + H - 28, 15, Times(Cream, 0.6f * A), Barlow, 0, 2);
}

// Walks the messages from newest to oldest and stacks them upwards from Bottom, so the newest is
// lowest. Only messages really drawn count towards MaxCount; expired or empty ones are skipped
// without using up a place.
void AZorvHUD::DrawMessageFeed(const AZorvCharacter& Pawn, float Bottom, int32 MaxCount)
{
    FPaperScope Paper(true);
    FZorvUIContext& Ui = UIContext;
    const double Now = WorldSeconds();
    float B = Bottom;
    int32 Drawn = 0;
    for (auto It = Pawn.Messages.rbegin(); It != Pawn.Messages.rend() && Drawn < MaxCount; ++It)
    {
        const double Age = Now - It->Time;
        if (Age < 0 || Age > 4.5)
        {
            continue;
        }
        // Fades in over 0.15 s and out over the last 0.6 s.
        const float A = Clamp01((4.5 - Age) * 5.0 / 3.0) * Clamp01(Age * 20.0 / 3.0);
        const TArray<FString> Lines = Ui.WrapText(It->Text.ToString(), 19, Barlow, 860, 2);
        if (Lines.empty())
        {
            continue;
        }
        const float H = 18 + 23.18f * float(Lines.size());
        float Widest = 0;
        for (const FString& L : Lines)
        {
            Widest = std::max(Widest, Ui.MeasureText(L, 19, Barlow));
        }
        const float W = Widest + 44;
        const float CX = Ui.ContentWidth() / 2;
        Ui.FillRoundedRect(CX - W / 2, B - H, W, H, std::min(H / 2, 18.0f), Times(Night, 0.66f * A));
        float Y = B - H + 9;
        for (const FString& L : Lines)
        {
            Ui.DrawText(L, CX, Y, 19, Times(Cream, A), Barlow, 0, 1);
            Y += 23.18f;
        }
        // Set for the lowest message, before B moves, so it equals Bottom. When nothing is drawn
        // the earlier value stays.
        if (Drawn == 0)
        {
            FeedBottom = B;
        }
        ++Drawn;
        // The next box ends 8 units above this one. A single line is 41.18 high, so after a bottom
        // of 700 the next bottom is 650.82.
        B -= H + 8;
    }
}

void AZorvHUD::DrawSiteSavedToast(const AZorvPlayerController& Controller)
{
    const double Age = WorldSeconds() - Controller.SiteSavedAt;
    if (Age < 0 || Age > 2.5)
    {
        return;
    }
    FPaperScope Paper(true);
    // Fades in over 0.15 s and out over the last 0.4 s.
    const float A = Clamp01((2.5 - Age) * 2.5) * Clamp01(Age * 20.0 / 3.0);
    const FString Text = Controller.SavedSiteName.empty() ? FString("SITE SAVED")
                                                          : "SITE SAVED  \xC2\xB7  " + Str::ToUpper(Str::StripControlChars(Controller.SavedSiteName));
    UIContext.DrawTag(Text, UIContext.ContentWidth() / 2, 142, 18, Cream, 1, A, Semi, Green);
}

void AZorvHUD::DrawInviteHint(const AZorvPlayerController& Controller)
{
    const UZorvSessionSubsystem* Sessions = UZorvSessionSubsystem::Get(this);
    if (!Sessions || !Sessions->HasSteamSession())
    {
        return;
    }
    FPaperScope Paper(true);
    FZorvUIContext& Ui = UIContext;
    // The button belongs to the pause menu itself, so it gives way to the settings view, where
    // neither branch draws. With only the crew board open, a tag says where to find the button
    // instead.
    if (Controller.bPauseMenuOpen && !Controller.bPauseSettingsOpen)
    {
        // The same column as the crew board in DrawPauseMenu, with the same width of 540, so the
        // button lines up under it.
        const float X = std::max(Ui.ContentWidth() - 670, 760.0f);
        Ui.DrawButton("INVITE STEAM FRIENDS", "P_SteamInvite", X, 680, 540, 54, true, true, 24);
        Ui.DrawText("Steam's invite window. Friends can also \"Join Game\" on you in Steam.", X + 270, 742, 16, Times(Cream, 0.7f), Barlow, 0, 1,
                    0.8f);
    }
    else if (Controller.bCrewBoardOpen && !Controller.bPauseMenuOpen)
    {
        Ui.DrawTag("INVITE STEAM FRIENDS: ESC > INVITE STEAM FRIENDS", Ui.ContentWidth() / 2, 644, 17, Cream, 1, 1, Semi, Amber);
    }
}

void AZorvHUD::DrawIncidentCard(const AZorvGameState& GameState)
{
    const double Age = WorldSeconds() - GameState.LastIncidentAt;
    if (GameState.LastIncidentText.empty() || Age < 0 || Age > 7)
    {
        return;
    }
    FZorvUIContext& Ui = UIContext;
    const float In = Clamp01(4 * Age);
    const float F = Clamp01(7 - Age) * In;
    // Slides down 20 units while fading in: the card starts at 130, is at 140 after 0.125 s and
    // rests at 150 from 0.25 s on.
    const float Y = 150 - 20 * (1 - In);
    const TArray<FString> Lines = Ui.WrapText(GameState.LastIncidentText, 19, Barlow, 616, 5);
    const float H = 140 + 23.18f * float(Lines.size());
    const float X = Ui.ContentWidth() / 2 - 340;
    Ui.FillChamferedPanel(X, Y, 680, H, 16, Times(Paper, 0.97f * F), Times(IncidentRed, F), 2, false);
    Ui.DrawText(Format("WORKPLACE INCIDENT #%d", GameState.LastIncidentNumber), X + 32, Y + 22, 24, Times(IncidentRed, F), Bold, 60);
    Ui.DrawText("REDIVARU ZARORARUZA DO.", X + 648, Y + 30, 13, Times(IncidentInk, 0.55f * F), Semi, 200, 2);
    Ui.FillRect(X + 32, Y + 60, 616, 2, Times(IncidentRed, 0.8f * F));
    float LY = Y + 74;
    for (const FString& L : Lines)
    {
        Ui.DrawText(L, X + 32, LY, 19, Times(IncidentInk, F), Barlow);
        LY += 23.18f;
    }
    // Placed from the bottom edge, and H grows with the text, so the box always starts 18 units
    // below the last line's row, however many lines there are.
    Ui.StrokeRoundedRect(X + 538, Y + H - 48, 110, 34, 4, 2.5f, Times(IncidentRed, 0.85f * F));
    Ui.DrawText("LOGGED", X + 593, Y + H - 43.8f, 20, Times(IncidentRed, 0.85f * F), Bold, 200, 1);
}

void AZorvHUD::DrawScanMarkers(const AZorvCharacter& Pawn)
{
    FZorvScanView Scan;
    const double Now = WorldSeconds();
    if (!ZorvScan::GetScanView(Pawn, Scan) || Scan.Hits.empty() || Now > Scan.ShowUntil)
    {
        return;
    }
    const APlayerController* Controller = GetOwningPlayerController();
    if (!Controller)
    {
        return;
    }
    FVector Eye;
    FRotator View;
    Controller->GetPlayerViewPoint(Eye, View);
    // All markers fade together over the last two seconds before ShowUntil.
    const float A = Clamp01((Scan.ShowUntil - Now) / 2);
    const float CX = UIContext.ContentWidth() / 2;
    for (const FZorvScanHit& Hit : Scan.Hits)
    {
        const double D = FVector::Dist(Pawn.GetActorLocation(), Hit.Location) / 100;
        FVector2D At;
        // Markers appear as if a wave spread out from the player: a hit 5000 world units away has
        // D = 50 and shows after 2 s. The distance is taken from where the pawn is now, so walking
        // can change when a hit appears. Hits that cannot be projected to the screen are skipped.
        if ((Now - Scan.StartTime) * 25 < D || !ProjectToContent(Eye, View, Pawn.CameraFieldOfViewDeg, Hit.Location, At))
        {
            continue;
        }
        const float X = float(At.X), Y = float(At.Y);
        UIContext.FillRoundedRect(X - 7, Y - 7, 14, 14, 7, Black(0.4f * A));
        UIContext.FillRoundedRect(X - 5, Y - 5, 10, 10, 5, Times(Hit.Color, A));
        // Labels appear only within 240 units of the screen's centre, so looking towards a hit
        // reveals its name while the others stay plain dots. An offset of 150 by 180 is about 234
        // away and still gets one.
        if (std::hypot(X - CX, Y - 540) <= 240)
        {
            UIContext.DrawText(Hit.Label, X + 12, Y - 11, 16, Times(Hit.Color, A), Semi, 60, 0, 0.9f);
        }
    }
}
