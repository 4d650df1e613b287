/*
 * Plays a scripted session on the employee file by calling the menu and its look editor directly.
 * StepCharEdit wraps each tick in an FMenuTick and hands it to the routine for Run.Step: step zero
 * waits for the menu scene and resets the profile, step one works through a timeline of edits,
 * checks and screenshots. Checks of what the mannequin wears come at a later moment than the
 * picks, so ticks pass between them. The last moment moves GZorvMenuTestStage on and starts a new
 * site, with the saved look left in GZorvCharEditLook.
 */
#include "Zorvane/Test/ZorvMenuScripts.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Render/Components/SkeletalMeshComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/FX/ZorvAttractScene.h"
#include "Zorvane/Player/ZorvLookComponent.h"
#include "Zorvane/Player/ZorvLookEditor.h"
#include "Zorvane/Player/ZorvLookPreview.h"
#include "Zorvane/Player/ZorvProfile.h"
#include "Zorvane/Test/ZorvAutoTestLooks.h"
#include "Zorvane/Test/ZorvMenuAutoTest.h"
#include "Zorvane/FrontEnd/ZorvMenuController.h"
#include "Zorvane/ZorvLog.h"

namespace
{
using ZorvMenuAutoTest::Check;

// One tick of a front-end script: "at t" is the tick on which the step time reaches t.
struct FMenuTick
{
    FZorvMenuAutoTest& Run;
    float OldStepTime = 0.f;

    // True on the tick that crosses T: a tick from 2.1 s to 2.3 s fires At(2.2), and the next one,
    // starting at 2.3 s, does not. A long tick can cross several moments, and their blocks then
    // run in code order.
    bool At(float T) const { return OldStepTime < T && T <= Run.StepTime; }
    // Restarts the clock, so the next step's moments count from zero. OldStepTime keeps its value,
    // so no later At can fire on this tick.
    void Advance()
    {
        Run.Step += 1;
        Run.StepTime = 0.f;
    }
};

FString Shown(const AZorvMenuController& Menu, EZorvLookSlot Slot)
{
    const AZorvLookPreview* Preview = Menu.LookPreview.Get();
    return ZorvAutoTestLooks::ShownMesh(Preview ? Preview->Look.Get() : nullptr, Slot);
}

bool IsPreviewShown(const AZorvMenuController& Menu)
{
    const AZorvLookPreview* Preview = Menu.LookPreview.Get();
    return Preview && !Preview->IsHidden();
}

// Looks at pieces only, not at palettes. The cast from S needs the slots to be numbered from 0
// without gaps.
bool AllPiecesUnlocked(const FZorvLook& Look)
{
    for (int32 S = 0; S < ZorvLookSlotCount; ++S)
    {
        const EZorvLookSlot Slot = EZorvLookSlot(S);
        if (!ZorvProfile::IsPieceUnlocked(ZorvLookCatalog::GetPiece(Slot, Look.GetPieceIndex(Slot))))
        {
            return false;
        }
    }
    return true;
}

// Until the scene stands this returns without advancing, so it is tried again each tick and the
// reset below runs once.
void CharEditStepZero(FMenuTick& T)
{
    AZorvMenuController& Menu = T.Run.Menu;
    UWorld* World = Menu.GetWorld();
    // The menu's scene stands once its world answers as the attract scene.
    if (!IZorvAttractScene::Find(World) || Menu.TitleClock <= 1.f)
    {
        return;
    }
    // The player's own profile is kept aside once per process; the site half puts it back.
    ZorvProfile::Load();
    // The reset comes before LoadLook, so the editor begins on a look read after the old one was
    // forgotten. Clearing the unlocks is also what the locked golden hat check at 12.8 s relies
    // on.
    ZorvProfile::ForgetLook();
    ZorvProfile::ClearUnlocks();
    ZorvProfile::SetSeenFile(false);
    Menu.LookEditor.Begin(ZorvProfile::LoadLook());
    Menu.bShowHrMemo = true;
    Menu.LeaveTitle();
    T.Advance();
}

// The blocks stand in rising time order and build on each other's state. A pick needs a gap before
// its check: the picks at 5.2 s are read back from the mannequin and the file at 7.6 s.
void CharEditStepOne(FMenuTick& T)
{
    AZorvMenuController& Menu = T.Run.Menu;
    FZorvLookEditor& Editor = Menu.LookEditor;
    using S = EZorvLookSlot;
    using P = EZorvLookPalette;
    if (T.At(2.2f))
    {
        Check(Menu.bShowHrMemo && Menu.Page == EZorvMenuPage::Main, "first launch: the main page asks for the employee file");
        T.Run.Shot("00_first_launch");
    }
    if (T.At(2.6f))
    {
        Menu.CloseHrMemo(true);
        Check(Menu.Page == EZorvMenuPage::Locker && ZorvProfile::GetSeenFile() && !Menu.bShowHrMemo,
              "FILL IT IN opens EMPLOYEE FILE and the card does not come back");
    }
    if (T.At(4.8f))
    {
        Check(IsPreviewShown(Menu) && IZorvAttractScene::Find(Menu.GetWorld()), "the file shows a live mannequin, framed by the menu camera");
        const AZorvLookPreview* Preview = Menu.LookPreview.Get();
        // A missing preview, body or mesh ends as "none", so the check fails with a readable
        // message instead of a null access.
        const USkeletalMesh* Body = Preview && Preview->Body ? Preview->Body->GetSkeletalMesh() : nullptr;
        const FString BodyName = Body ? Body->GetName() : FString("none");
        const bool bLooked = Preview && Preview->Look && Preview->Look->bHasLook;
        Check(bLooked && BodyName == "SKM_Worker", Str::Printf("the mannequin is the worker (%s)", BodyName.c_str()));
        T.Run.Shot("01_file_default");
    }
    if (T.At(5.2f))
    {
        // The name goes straight into the working look, ahead of the picks, so that their commits
        // carry it along; the 7.6 s check expects it in the saved file.
        Editor.WorkingLook.DisplayName = "Bev";
        ZorvMenuScripts::PickPiece(Editor, S::Hair, "mullet");
        ZorvMenuScripts::PickPiece(Editor, S::FacialHair, "walrus");
        ZorvMenuScripts::PickPiece(Editor, S::Hat, "party");
        ZorvMenuScripts::PickPiece(Editor, S::Eyewear, "nerd");
        ZorvMenuScripts::PickPiece(Editor, S::Extras, "pencil");
        Editor.SetPalette(P::Shirt, 1);
        Editor.SetPalette(P::HairColor, 3);
        Editor.SetPalette(P::Skin, 7);
        Editor.HeadZoom = 1.f;
    }
    if (T.At(7.6f))
    {
        const FString Hair = Shown(Menu, S::Hair), Beard = Shown(Menu, S::FacialHair), Hat = Shown(Menu, S::Hat),
                      Eyes = Shown(Menu, S::Eyewear), Extra = Shown(Menu, S::Extras);
        Check(Str::EqualsIgnoreCase(Hair, "SM_Look_Hair_Mullet") && Str::EqualsIgnoreCase(Beard, "SM_Look_Tache_Walrus") &&
                  Str::EqualsIgnoreCase(Hat, "SM_Look_Hat_Party") && Str::EqualsIgnoreCase(Eyes, "SM_Look_Eyes_Nerd") &&
                  Str::EqualsIgnoreCase(Extra, "SM_Look_Acc_Pencil"),
              Str::Printf("the mannequin wears the picks (%s, %s, %s, %s, %s)", Hair.c_str(), Beard.c_str(), Hat.c_str(), Eyes.c_str(),
                          Extra.c_str()));
        const FZorvLook Saved = ZorvProfile::LoadLook();
        Check(FZorvLook::SamePieces(Saved, Editor.WorkingLook) && Saved.DisplayName == "Bev",
              Str::Printf("the file is saved locally as it is edited (%s, \"%s\")", Saved.ToString(false).c_str(), Saved.DisplayName.c_str()));
        Check(!Editor.StatusText.empty(), Str::Printf("HR's note follows the edits (\"%s\")", Editor.StatusText.c_str()));
        T.Run.Shot("02_file_closeup");
    }
    if (T.At(8.f))
    {
        Editor.HeadZoom = 0.f;
    }
    if (T.At(10.2f))
    {
        T.Run.Shot("03_file_full");
    }
    if (T.At(10.6f))
    {
        // PickPiece commits each hat it passes on the way from the party hat, so the file may end
        // on one of those. The check at 12.8 s therefore only rules out the golden one and prints
        // what was kept.
        ZorvMenuScripts::PickPiece(Editor, S::Hat, "golden");
        Editor.HeadZoom = 1.f;
    }
    if (T.At(12.8f))
    {
        const FZorvLook Saved = ZorvProfile::LoadLook();
        const FString SavedHat = ZorvLookCatalog::GetPiece(S::Hat, Saved.Hat).Id;
        Check(Str::StartsWith(Editor.StatusText, "LOCKED", ESearchCase::IgnoreCase) && !Str::EqualsIgnoreCase(SavedHat, "golden") &&
                  Str::EqualsIgnoreCase(Shown(Menu, S::Hat), "SM_HardHat"),
              Str::Printf("the golden hard hat is locked: the mannequin tries it on, the file keeps \"%s\" (\"%s\")", SavedHat.c_str(),
                          Editor.StatusText.c_str()));
        T.Run.Shot("04_locked_golden");
    }
    if (T.At(13.2f))
    {
        bool bNew = true, bUnlocked = true;
        // Each round is compared with the look just before it, and one failed round fails the
        // single check after the loop. This needs Randomise to never hand back the pieces it
        // started from.
        for (int32 I = 0; I < 3; ++I)
        {
            const FZorvLook Before = Editor.WorkingLook;
            Editor.Randomise();
            bNew = bNew && !FZorvLook::SamePieces(Before, Editor.WorkingLook);
            bUnlocked = bUnlocked && AllPiecesUnlocked(Editor.WorkingLook);
        }
        Check(bNew && bUnlocked && Editor.WorkingLook.DisplayName == "Bev",
              Str::Printf("the randomiser gives a new unlocked look each time and keeps the name (%s)", Editor.WorkingLook.DescribePieces().c_str()));
    }
    if (T.At(15.4f))
    {
        T.Run.Shot("05_randomised");
    }
    if (T.At(15.6f))
    {
        ZorvMenuScripts::PickPiece(Editor, S::Outfit, "mole");
        ZorvMenuScripts::PickPiece(Editor, S::Face, "monobrow");
        Editor.HeadZoom = 0.f;
    }
    if (T.At(17.9f))
    {
        const FString Cowl = Shown(Menu, S::Outfit), Hat = Shown(Menu, S::Hat);
        // The script picks no hat for this outfit, so "none" has to come from the cowl taking the
        // hat's place.
        Check(Str::EqualsIgnoreCase(Cowl, "SM_Look_Outfit_MoleCowl") && Hat == "none",
              Str::Printf("THE MOLE: the cowl replaces the hat (%s, hat %s; \"%s\")", Cowl.c_str(), Hat.c_str(), Editor.StatusText.c_str()));
        T.Run.Shot("06_file_mole");
    }
    if (T.At(18.2f))
    {
        // The cowl must come off, or the cone would stay hidden in the next screenshot.
        ZorvMenuScripts::PickPiece(Editor, S::Outfit, "none");
        ZorvMenuScripts::PickPiece(Editor, S::Hat, "cone");
        ZorvMenuScripts::PickPiece(Editor, S::Face, "goggletan");
        Editor.HeadZoom = 1.f;
    }
    if (T.At(20.3f))
    {
        T.Run.Shot("07_file_cone");
    }
    if (T.At(20.6f))
    {
        // Starting from a default look drops whatever pieces and colours the randomiser left, so
        // the final look is the same on every run. The name has to be set again because the fresh
        // look replaces the whole working look.
        FZorvLook Reset;
        Reset.DisplayName = "Bev";
        Editor.WorkingLook = Reset;
        ZorvMenuScripts::PickPiece(Editor, S::Hair, "bald");
        ZorvMenuScripts::PickPiece(Editor, S::FacialHair, "full");
        ZorvMenuScripts::PickPiece(Editor, S::Hat, "miner");
        ZorvMenuScripts::PickPiece(Editor, S::Eyewear, "goggles");
        ZorvMenuScripts::PickPiece(Editor, S::Extras, "earmuffs");
        ZorvMenuScripts::PickPiece(Editor, S::Face, "clean");
        ZorvMenuScripts::PickPiece(Editor, S::Outfit, "none");
        Editor.SetPalette(P::HairColor, 3);
        Editor.SetPalette(P::Shirt, 2);
        Editor.SetPalette(P::Trousers, 1);
    }
    if (T.At(22.8f))
    {
        T.Run.Shot("08_file_final");
        // Taken from the saved file, not from the editor, so the site half compares the worker
        // with what was really kept.
        GZorvCharEditLook = ZorvProfile::LoadLook().ToString(false);
        Menu.SetPage(EZorvMenuPage::Main);
        // Checked in the same tick as SetPage, so the page change itself must hide the mannequin.
        Check(!IsPreviewShown(Menu), "DONE puts the mannequin away");
    }
    if (T.At(23.8f))
    {
        UE_LOG(LogZorvane, Display, "AUTOTEST charedit: to site wearing %s", GZorvCharEditLook.c_str());
        // Set before the site is started, so a menu tick that still arrives finds a stage other
        // than 0 and does nothing.
        GZorvMenuTestStage = 1;
        Menu.NewSiteName = "CHAREDIT TEST";
        Menu.StartNewSite();
        T.Advance();
    }
}
} // namespace

namespace ZorvMenuScripts
{
// Letter case is ignored. A misspelt Id gives 0 just as row 0's own Id does, so the caller cannot
// tell them apart.
int32 FindPieceIndex(EZorvLookSlot Slot, FStringView Id)
{
    const FZorvLookTable Table = ZorvLookCatalog::GetSlotTable(Slot);
    for (int32 I = 0; I < Table.Count; ++I)
    {
        if (Str::EqualsIgnoreCase(Table.Rows[I].Id, Id))
        {
            return I;
        }
    }
    return 0;
}

void PickPiece(FZorvLookEditor& Editor, EZorvLookSlot Slot, FStringView Id)
{
    const int32 Wanted = FindPieceIndex(Slot, Id);
    // Steps only go forward, so an earlier row is reached by wrapping: in a table of 10, row 7 to
    // row 2 takes five steps (8, 9, 0, 1, 2). The cap ends the loop if the row never comes up, and
    // a piece already in place takes no step and so no commit.
    for (int32 Steps = 0; Steps < 32 && Editor.WorkingLook.GetPieceIndex(Slot) != Wanted; ++Steps)
    {
        Editor.StepPiece(Slot, 1);
    }
}

void StepCharEdit(FZorvMenuAutoTest& Run, float DeltaSeconds)
{
    // Also keeps a later visit to the menu from running step zero's profile reset again.
    if (GZorvMenuTestStage != 0)
    {
        return;
    }
    // The driver has already counted this tick's time in.
    FMenuTick T{Run, Run.StepTime - DeltaSeconds};
    switch (Run.Step)
    {
    case 0:
        CharEditStepZero(T);
        break;
    case 1:
        CharEditStepOne(T);
        break;
    default:
        break;
    }
}
} // namespace ZorvMenuScripts
