// AZorvHUD's teaching and pausing panels: the field handbook, the pause menu's clipboard, its
// settings view around the shared settings form, and the first-shift tutorial.

#include "Zorvane/HUD/ZorvHUD.h"

#include "Engine/Core/ConfigCache.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvDepth.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Data/ZorvRunMode.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Online/ZorvSessionSubsystem.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/UI/ZorvHUDText.h"
#include "Zorvane/UI/ZorvHUDWidgets.h"
#include "Zorvane/UI/ZorvPalette.h"
#include "Zorvane/FrontEnd/ZorvSettingsForm.h"
#include "Zorvane/HUD/ZorvTutorialSteps.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>

using namespace ZorvPalette;
using namespace ZorvHUDText;

namespace
{
constexpr EZorvUIFont Barlow = EZorvUIFont::Barlow;
constexpr EZorvUIFont Typewriter = EZorvUIFont::Typewriter;
constexpr const char* TutorialSection = "/Script/Zorvane.Tutorial";

// Switches the paper theme on for the lifetime of a local variable. bWas is initialised before the
// constructor body runs, so it holds the theme from before the switch, and the destructor puts
// that back on every way out of the function. The theme is static state shared by all drawing, so
// without the restore later panels would inherit it.
struct FPaperScope
{
    bool bWas = FZorvUIContext::IsPaperTheme();
    FPaperScope() { FZorvUIContext::SetPaperTheme(true); }
    ~FPaperScope() { FZorvUIContext::SetPaperTheme(bWas); }
};

// Row order is layout: DrawHandbook puts the first nine rows in the left column and the rest in
// the right. Two columns of nine hold 18 rows; a 19th would land on top of the tenth, because the
// row position is the index modulo nine.
const struct
{
    const char* Key;
    const char* Text;
} HandbookRows[] = {
    {"[WASD]", "Move"},
    {"[Space]", "Jump"},
    {"[Shift]", "Sprint"},
    {"[C]", "Crouch"},
    {"[F]", "Head lamp"},
    {"[LMB]", "Use what you hold: dig, vacuum clods, pour, place"},
    {"[RMB]", "Tip a bucket out / into what you aim at"},
    {"[E]", "Interact: pick up, swap, use"},
    {"[R]", "Pack dirt into the ground (ramps, filling)"},
    {"[G]", "Drop what you hold"},
    {"[Q]", "Throw (hold to wind up)"},
    {"[1-8]", "Hotbar slot (wheel cycles)"},
    {"[Tab]", "Crew board"},
    {"[J]", "Journal: quests, radio, records"},
    {"[F5]", "Save the site (host)"},
    {"[F8]", "FIELD NOTE (sends a screenshot + details to the dev)"},
    {"[H]", "This handbook"},
};
} // namespace

void AZorvHUD::DrawHandbook()
{
    FPaperScope Paper;
    FZorvUIContext& Ui = UIContext;
    const float X = (Ui.ContentWidth() - 1200) / 2;
    Ui.FillHudPanel(X, 406, 1200, 504, 1, 0.95f);
    Ui.FillRect(X + 14, 406, 1186, 3, Amber);
    Ui.DrawText("REDIVARU ZARORARUZA DO.", X + 36, 432, 14, Amber, Semi, 220);
    Ui.DrawText("FIELD HANDBOOK", X + 36, 450, 36, Cream, Bold, 40);
    // The first call is there for its returned width; the second draws with it, so that the text
    // ends at X + 1164, the same 36 units from the panel's edge as the left margin.
    const float HideW = Ui.DrawKeyText("[H] HIDE", 0, 440, 22, 1, true, true, Cream);
    Ui.DrawKeyText("[H] HIDE", X + 1164 - HideW, 440, 22, 1, false, true, Cream);
    ++HandbookFrames;
    for (int32 I = 0; I < int32(std::size(HandbookRows)); ++I)
    {
        // Index 10, for example, goes to the right column at X + 636 and to row 1, so Y = 510 + 36
        // = 546.
        const float CX = X + (I < 9 ? 36 : 636), Y = 510 + 36.0f * float(I % 9);
        Ui.DrawKeyText(HandbookRows[I].Key, CX, Y, 20, 1, false, false, Cream);
        Ui.DrawText(HandbookRows[I].Text, CX + 92, Y + 3.84f, 19, Times(Cream, 0.92f), Barlow);
    }
    Ui.DrawText("Dig with the shovel (1), vacuum the clods with the bucket (2), pour them into a hopper: the company pays by the clod.", X + 36,
                860, 18, Times(Cream, 0.6f), Barlow);
}

void AZorvHUD::DrawPauseMenu(const AZorvPlayerController& Controller, const AZorvGameState* GameState)
{
    FPaperScope Paper;
    FZorvUIContext& Ui = UIContext;
    // The content area can start to the right of the screen's edge. Dividing the offset by the
    // scale turns it into layout units, and the negative start lets the shade cover the full
    // screen width.
    const float Left = -Ui.ContentOffsetX / Ui.UIScale, SW = Ui.ScreenWidth();
    Ui.FillGradientRect(Left, 0, SW, 1080, Black(0.86f), Black(0.45f), Black(0.86f), Black(0.45f));
    Ui.DrawClipboard(82, 150, 640, 790, 1, -0.6f);
    Ui.DrawText("PAUSED  \xC2\xB7  ZORVANE v" + UZorvSessionSubsystem::GetGameVersion(), 140, 226, 16, Amber, Semi, 300);
    // The name is stripped of control characters before it is drawn, and a missing game state or
    // an empty name falls back to a fixed text.
    const FString Site = GameState && !GameState->SiteName.empty() ? Str::ToUpper(Str::StripControlChars(GameState->SiteName)) : FString("THIS SITE");
    Ui.DrawText(Ui.FitText(Site, 52, Bold, 760, 30), 140, 248, 52, Cream, Bold, 30, 0, 0.6f);
    if (Controller.bPausedBySelf)
    {
        Ui.DrawText("PAUSED WHILE YOU WERE AWAY  \xC2\xB7  RESUME TO CARRY ON", 140, 314, 15, Orange, Semi, 200);
    }
    else
    {
        Ui.DrawText("THE SITE KEEPS RUNNING IN CO-OP", 140, 314, 15, Times(Cream, 0.5f), Semi, 200);
    }
    const bool bHost = Controller.HasAuthority();
    float Y = 370, LastTop = 370;
    // Draws one button at the running Y and moves Y on, further when there is a subtitle to clear.
    // LastTop keeps the top of the button just drawn, since Y already points at the next free
    // place. Call order is therefore screen order, and a button left out closes the gap by itself.
    auto Button = [&](FStringView Label, const char* Id, FStringView Subtitle) {
        ZorvHUD::DrawPauseButton(Ui, Label, Id, 140, Y, 36, Subtitle);
        LastTop = Y;
        Y += Subtitle.empty() ? 55.6f : 77.92f;
    };
    Button("RESUME", "P_Resume", "");
    if (bHost)
    {
        Button("SAVE SITE", "P_Save", "");
    }
    Button("JOURNAL", "P_Journal", "");
    Button("SETTINGS", "P_Settings", "");
    // The mode is read from the game state, so being host is not enough here. Each variant uses
    // the same id, so a click arrives as P_Slap whatever the label says.
    if (bHost && GameState)
    {
        switch (GameState->SlapstickMode)
        {
        case EZorvSlapstickMode::Full: Button("SLAPSTICK: FULL", "P_Slap", "CARTS, CHARGES AND BUCKETS SEND COWORKERS FLYING"); break;
        case EZorvSlapstickMode::Friendly: Button("SLAPSTICK: FRIENDLY", "P_Slap", "NO LAUNCHING CREWMATES"); break;
        default: Button("SLAPSTICK: OFF", "P_Slap", "CREWMATES CAN'T KNOCK YOU OVER"); break;
        }
    }
    Button("QUIT TO MENU", "P_Menu", "THE SITE SAVES FIRST");
    Button("QUIT TO DESKTOP", "P_Quit", "");
    // For a host with a game state the last button starts at 748.24, so Below is 787.84. The field
    // note line then sits at its floor of 872 with or without the relaxed line, and only a longer
    // button list would push it down.
    const float Below = LastTop + 39.6f;
    const bool bRelaxed = GameState && GameState->bRelaxed;
    if (bRelaxed)
    {
        Ui.DrawText("RELAXED MODE  \xC2\xB7  NO AIR LIMIT, NO ROCKFALLS", 140, Below + 26, 15, Times(Cream, 0.5f), Semi, 160);
    }
    Ui.DrawText("F8: FIELD NOTE (SENDS A SCREENSHOT + DETAILS TO THE DEV)", 140, std::max(Below + (bRelaxed ? 60 : 30), 872.0f), 15,
                Times(Cream, 0.62f), Semi, 80);
    if (GameState)
    {
        // Keeps the 540 wide board 130 units from the right edge, but never left of 760, which
        // clears the clipboard ending at 722. DrawInviteHint uses the same X for its button, so
        // the two have to change together.
        DrawCrewBoard(&Controller, *GameState, std::max(Ui.ContentWidth() - 670, 760.0f), 232, 540);
    }
}

void AZorvHUD::DrawPauseSettings()
{
    FPaperScope Paper;
    FZorvUIContext& Ui = UIContext;
    const float Left = -Ui.ContentOffsetX / Ui.UIScale, SW = Ui.ScreenWidth();
    Ui.FillGradientRect(Left, 0, SW, 1080, Black(0.85f), Black(0.6f), Black(0.85f), Black(0.6f));
    const float X = (Ui.ContentWidth() - 980) / 2;
    Ui.DrawClipboard(X - 64, 110, 1108, 860, 1, 0.4f);
    Ui.DrawText("PAUSED", X, 182, 15, Amber, Semi, 300);
    Ui.DrawText("EMPLOYEE PREFERENCES", X, 202, 44, Cream, Bold, 40, 0, 0.6f);
    Ui.DrawText("FORM HR-22  \xC2\xB7  FILED INSTANTLY", X + 980, 188, 13, Times(Cream, 0.55f), Typewriter, 40, 2);
    // The form reaches the HUD only through these two callbacks: one registers a clickable area
    // under an id, the other asks whether that area is hovered. Both go to the same UIContext that
    // draws the form.
    ZorvSettingsForm::Draw(
        Ui, X, 268, 980, 560, 1, [this](const FString& Id, float BX, float BY, float BW, float BH) { UIContext.AddHitBox(BX, BY, BW, BH, Id); },
        [this](const FString& Id, float BX, float BY, float BW, float BH) { return UIContext.IsHovered(Id, BX, BY, BW, BH); });
    Ui.DrawButton("BACK", "S_Back", X, 880, 200, 50, true, true);
    Ui.DrawText("ESC / B: BACK", X + 220, 896, 14, Times(Cream, 0.5f), Typewriter, 60);
}

// Tests live state for one step and changes nothing; DrawTutorial does the advancing. Steps that
// read the player state count as not done while it is missing, and an index without a case is
// never done.
bool AZorvHUD::TutorialStepDone(int32 Step, const AZorvCharacter& Pawn, const AZorvPlayerController& Controller) const
{
    const AZorvPlayerState* State = Cast<AZorvPlayerState>(Pawn.WorkerState.Get());
    switch (Step)
    {
    case 0: return State && State->bClockedIn;
    case 1: return State && State->LitresExcavated >= 20;
    case 2:
    {
        const FZorvItemInstance* Held = Pawn.Inventory ? &Pawn.Inventory->GetActiveItem() : nullptr;
        // Holding a container is not enough; it must have something in it.
        return Held && Held->Tool && Held->Tool->ToolClass == EZorvToolClass::Container && Held->Amount > 0;
    }
    case 3: return State && State->Deliveries > 0;
    case 4: return Controller.OpenTerminalActor.IsValid();
    case 5: return ZorvDepth::GetActorDepthBelowSurfaceM(&Pawn) > 3;
    default: return false;
    }
}

// Loads, advances, saves and draws the tutorial in that order. Progress is handled before
// bDrawPanel is looked at, so a step can complete while the panel is hidden.
void AZorvHUD::DrawTutorial(const AZorvCharacter& Pawn, const AZorvGameState& GameState, const AZorvPlayerController& Controller, bool bDrawPanel)
{
    (void)GameState;
    const double Now = WorldSeconds();
    const FZorvRunMode& RunMode = FZorvRunMode::Get();
    const bool bSelfTest = RunMode.bMentionsSelfTest;
    // A negative step means progress has not been loaded yet, so the config is read once and not
    // every frame.
    if (TutorialStep < 0)
    {
        int32 Step2 = 0, Step = 0;
        const bool bHas2 = GConfig && GConfig->GetInt(TutorialSection, "Step2", Step2, GGameIni);
        const bool bHas1 = GConfig && GConfig->GetInt(TutorialSection, "Step", Step, GGameIni);
        // Null pointers let StartStep tell a key that is absent from one that holds zero. Only
        // Step2 is written back below; Step is just read.
        TutorialStep = ZorvTutorial::StartStep(bHas2 ? &Step2 : nullptr, bHas1 ? &Step : nullptr, bSelfTest, RunMode.bTutorial);
        TutorialStepTime = Now;
    }
    if (TutorialStep >= ZorvTutorial::StepCount)
    {
        return;
    }
    if (ZorvTutorial::TryAdvance(TutorialStep, TutorialStepTime, TutorialStepDone(TutorialStep, Pawn, Controller), Now))
    {
        UE_LOG(LogZorvane, Log, "Tutorial: step %d done", TutorialStep);
        // The player's own progress; a self-test run leaves it as it found it.
        if (!bSelfTest && GConfig)
        {
            GConfig->SetInt(TutorialSection, "Step2", TutorialStep, GGameIni);
            GConfig->Flush(GGameIni);
        }
        // Checked again because the step may just have moved past the last one, and StepText must
        // not be asked for a step that does not exist.
        if (TutorialStep >= ZorvTutorial::StepCount)
        {
            return;
        }
    }
    if (!bDrawPanel)
    {
        return;
    }
    // Fades in over half a second from the step's start: 0.25 s in, the alpha is 0.5.
    DrawTutorialPanel(TutorialStep, float(std::clamp(2 * (Now - TutorialStepTime), 0.0, 1.0)));
}

void AZorvHUD::DrawTutorialPanel(int32 Step, float A)
{
    FPaperScope Paper;
    FZorvUIContext& Ui = UIContext;
    const float X = (Ui.ContentWidth() - 660) / 2;
    const FZorvTutorialStepText& Text = ZorvTutorial::StepText(Step);
    // A text a little too wide shrinks onto its one line; one that would need to go below 15
    // to fit wraps at 18 instead, and the card grows a prompt row for every further line.
    // Fonts come in whole points, so a shrunk line is measured again at its own size: on a
    // small window the rounding can leave it wider than the card all the same.
    constexpr float TextWidth = 604, TextSize = 18, MinSize = 15, Row = 1.6f * TextSize;
    const float Wide = Ui.DrawKeyText(Text.Text, 0, 94, TextSize, A, true, false, Cream);
    // A text 680 wide shrinks to 18 * 604 / 680, about 16, and stays on one line. At 760 the
    // result would be about 14.3, below the minimum, so it wraps at 18. The limit lies at a width
    // of 724.8.
    float Size = Wide > TextWidth ? TextSize * TextWidth / Wide : TextSize;
    TArray<FString> Lines{Text.Text};
    if (Size < MinSize || (Size < TextSize && Ui.DrawKeyText(Text.Text, 0, 94, Size, A, true, false, Cream) > TextWidth))
    {
        Size = TextSize;
        Lines = Ui.WrapKeyText(Text.Text, TextSize, TextWidth);
    }
    // Zero for a single line; three lines add 57.6. Panel and amber bar both grow by it, so their
    // bottoms stay level at 130 + Grow.
    const float Grow = Row * float(Lines.size() - 1);
    Ui.FillHudPanel(X, 26, 660, 104 + Grow, A, 0.7f);
    Ui.FillRect(X, 40, 4, 90 + Grow, Times(Amber, A));
    Ui.DrawText(Format("FIRST SHIFT  \xC2\xB7  %d / %d", Step + 1, ZorvTutorial::StepCount), X + 28, 40, 14, Times(Amber, A), Semi, 200);
    const float AllW = Ui.DrawKeyText("[H] ALL CONTROLS", 0, 38, 15, A, true, true, Cream);
    Ui.DrawKeyText("[H] ALL CONTROLS", X + 636 - AllW, 38, 15, A, false, true, Cream);
    Ui.DrawText(Text.Title, X + 28, 58, 28, Times(Cream, A), Bold, 40);
    float LineY = 94;
    for (const FString& Line : Lines)
    {
        Ui.DrawKeyText(Line, X + 28, LineY, Size, A, false, false, Cream);
        LineY += Row;
    }
}
