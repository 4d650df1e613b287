// "charedit" on the site: the look chosen in the menu's employee file reaches the server and is
// worn; look texts survive a round trip and fall back on bad input; three crewmates wear
// eighteen sample looks in six line-ups; site unlocks grant locker pieces in the profile and are
// announced; a save keeps a look and a load restores it unless the owner chose another; and the
// staff locker opens the file, sends edits at once and gives first person back. The player's own
// profile is put back at the end.

#include "Engine/Core/RandomStream.h"

#include <algorithm>
#include "Engine/Core/StringUtil.h"
#include "Engine/Render/Components/SkeletalMeshComponent.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/Render/Components/TextRenderComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/HUD.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameMode.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvLookComponent.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Player/ZorvProfile.h"
#include "Zorvane/Save/ZorvCrewRecords.h"
#include "Zorvane/Save/ZorvSaveGame.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Save/ZorvSiteList.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestHelpers.h"
#include "Zorvane/Test/ZorvAutoTestLooks.h"
#include "Zorvane/Test/ZorvAutoTestSave.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvMenuAutoTest.h"
#include "Zorvane/Test/ZorvMenuScripts.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/HUD/ZorvHUD.h"
#include "Zorvane/FrontEnd/ZorvLockerHUD.h"
#include "Zorvane/Building/ZorvLocker.h"

namespace
{
// The crew take only X and Y from this spot and find their own ground, while the camera places in
// StepLineUp add to the whole vector, so their heights count from world Z 0.
const FVector LineUpSpot(-2300.0, 300.0, 0.0);

// One place in the line-up. The index of a row also picks the crewmate in GCrew and the look text
// in FLineUp::Looks, so the three arrays must keep the same order.
struct FCrewRow
{
    const char* Name;
    int32 Number;
    double OffsetY;
    float Yaw;
};

// OffsetY is added to the Y of LineUpSpot: with 300 there, Dave stands at Y 175, Bev at 300 and
// Sully at 425.
const FCrewRow CrewRows[3] = {{"Dave", 8845, -125.0, -8.f}, {"Bev", 1140, 0.0, 0.f}, {"Sully", 2207, 125.0, 8.f}};

// One set of three looks worn and photographed together; Name goes into the screenshot names and
// the check texts.
struct FLineUp
{
    const char* Name;
    const char* Looks[3];
};

// Step 1 shows the first entry and step 6 the last. Another line-up needs its own case in
// CharEdit, with the later steps moved up by one, or the step number would run past this array.
const FLineUp LineUps[6] = {
    {"trio",
     {"skin=2;shirt=0;trousers=0;haircol=1;hair=bald;beard=walrus;hat=party;eyes=nerd;extra=none",
      "skin=3;shirt=1;trousers=2;haircol=3;hair=mullet;beard=full;hat=trucker;eyes=shades;extra=pencil",
      "skin=5;shirt=3;trousers=4;haircol=1;hair=mohawk;beard=handlebar;hat=none;eyes=goggles;extra=earmuffs"}},
    {"hats",
     {"skin=1;shirt=5;trousers=0;haircol=5;hair=crop;beard=short;hat=golden;eyes=none;extra=none",
      "skin=0;shirt=2;trousers=3;haircol=0;hair=crop;beard=chops;hat=kevin;eyes=none;extra=none",
      "skin=4;shirt=8;trousers=1;haircol=4;hair=quiff;beard=stubble;hat=hardhat_stickers;eyes=groucho;extra=none"}},
    {"extras",
     {"skin=7;shirt=6;trousers=6;haircol=6;hair=combover;beard=stubble;hat=beanie;eyes=none;extra=bandage",
      "skin=6;shirt=9;trousers=5;haircol=2;hair=crop;beard=full;hat=miner;eyes=none;extra=plaster",
      "skin=0;shirt=0;trousers=0;haircol=0;hair=quiff;beard=stubble;hat=none;eyes=shades;extra=sash"}},
    {"comedy",
     {"skin=0;haircol=1;hair=crop;beard=stubble;face=monobrow;hat=hardhat;eyes=none;extra=none;outfit=mole",
      "skin=3;haircol=1;hair=crop;beard=comic;face=clean;hat=none;eyes=none;extra=none;outfit=hotdog",
      "skin=1;shirt=4;haircol=4;hair=crop;beard=stubble;face=goggletan;hat=cone;eyes=none;extra=none;outfit=none"}},
    {"outfits",
     {"skin=2;haircol=5;hair=crop;beard=short;face=clean;hat=hardhat_white;eyes=none;extra=none;outfit=management",
      "skin=5;haircol=2;hair=mullet;beard=stubble;face=clean;hat=lampshade;eyes=none;extra=none;outfit=ballgown",
      "skin=4;haircol=0;hair=crop;beard=full;face=clean;hat=none;eyes=nerd;extra=none;outfit=hazmat"}},
    {"more",
     {"skin=0;shirt=3;haircol=0;hair=crop;beard=walrus;face=soot;hat=bucket;eyes=none;extra=none;outfit=none",
      "skin=1;shirt=2;haircol=6;hair=bald;beard=stubble;face=monobrow;hat=plunger;eyes=none;extra=none;outfit=none",
      "skin=6;haircol=0;hair=crop;beard=stubble;face=clean;hat=none;eyes=none;extra=none;outfit=onesie"}},
};

// LookA is the look that goes into the save and LookB the one the owner picks afterwards. They
// differ in all nine slots they name, so one cannot be mistaken for the other when the pieces are
// compared.
const char* const LookA = "skin=4;shirt=7;trousers=3;haircol=4;hair=quiff;beard=chops;hat=hardhat_blue;eyes=shades;extra=bandage";
const char* const LookB = "skin=1;shirt=4;trousers=2;haircol=6;hair=bald;beard=handlebar;hat=beanie;eyes=nerd;extra=plaster";
// A slot of the test's own, so the save does not land in a site the player made; StepSaveRoundTrip
// deletes it when it is done.
const char* const SaveSlot = "CharEditTest";

// The spawned crewmates, by crew row; a failed spawn leaves its row empty.
TWeakObjectPtr<AZorvCharacter> GCrew[3];

// Returns the description for the log and the verdict through bOutWears. Callers store the text in
// a variable first: calling this inside the arguments of Check would leave open whether the flag
// is read before or after it is set.
FString Worn(const AZorvCharacter* Worker, const FZorvLook& Look, bool& bOutWears)
{
    FString Description;
    bOutWears = ZorvAutoTest::CheckLookWorn(Worker, Look, Description);
    return Description;
}

// The held tool and the arms holding it, and the HUD when a controller is given.
void ShowFirstPerson(AZorvCharacter* Worker, AZorvPlayerController* Controller, bool bShow)
{
    ZorvAutoTest::ShowViewModelAndHud(Worker, Controller, bShow);
    if (Worker && Worker->ViewArms)
    {
        Worker->ViewArms->SetVisibility(bShow, false);
    }
}

// Tests look texts without a world: first writing and reading back, then the fall-back on bad
// values. One failed look is enough to turn bRoundTrip false for good.
bool LookCodesHold()
{
    // The fixed seed draws the same fifty looks in each run, so a failure can be repeated.
    FRandomStream Stream(1234);
    bool bRoundTrip = true;
    for (int32 I = 0; I < 50; ++I)
    {
        // The predicate answers true to whatever it is asked, so it keeps no piece out of the
        // draw.
        const FZorvLook Look = FZorvLook::MakeRandom(Stream, [](const FString&) { return true; });
        bRoundTrip = bRoundTrip && FZorvLook::SamePieces(Look, FZorvLook::Parse(Look.ToString(true)));
    }
    // These indices are set straight into the struct, past the parser, to test Sanitize alone;
    // each of the three must come back as 0.
    FZorvLook Bad;
    Bad.Skin = 99;
    Bad.Hat = 250;
    Bad.Extra = 77;
    FZorvLook::Sanitize(Bad);
    // A good entry sits between bad ones: the unknown hat and skin 999 must give index 0, the part
    // without an equals sign must do no harm, and the beard must still be read as walrus.
    const FZorvLook Parsed = FZorvLook::Parse("hat=sombrero;beard=walrus;skin=999;junk");
    const bool bFallBack = Bad.Skin == 0 && Bad.Hat == 0 && Bad.Extra == 0 && Parsed.Hat == 0 && Parsed.Skin == 0 &&
                           Str::EqualsIgnoreCase(ZorvLookCatalog::GetPiece(EZorvLookSlot::FacialHair, Parsed.FacialHair).Id, "walrus");
    return bRoundTrip && bFallBack;
}

// Puts one crewmate on the ground at each row's place and dresses them with name and number. The
// looks come later, from StepLineUp.
void SpawnCrew(FZorvScenarioContext& C)
{
    for (int32 Row = 0; Row < 3; ++Row)
    {
        // GCrew outlives a run of this step, so the row is emptied before the spawn; otherwise a
        // failed spawn could leave an older worker in it.
        GCrew[Row].Reset();
        const FCrewRow& R = CrewRows[Row];
        const FVector Ground = ZorvAutoTest::SurfacePoint(C.World, LineUpSpot.X, LineUpSpot.Y + R.OffsetY);
        AZorvCharacter* Worker = ZorvAutoTest::SpawnCrewWorker(C.World, Ground + FVector(0.0, 0.0, 95.0), R.Yaw);
        if (!Worker)
        {
            continue;
        }
        ZorvAutoTest::DressCrewmate(Worker, R.Name, R.Number);
        GCrew[Row] = Worker;
    }
}

// Runs once, when CharEdit finds the world ready: it checks the look brought from the menu, tests
// the look texts, spawns the crew and turns the player's own employee into a floating camera.
void StepZero(FZorvScenarioContext& C, AZorvPlayerState* State)
{
    AZorvAutoTest& R = C.Runner;
    ZorvProfile::Load();
    // The comparison with GZorvCharEditLook is made at menu stage 1 and skipped at any other
    // value.
    if (GZorvMenuTestStage == 1)
    {
        // The look is compared as text, so GZorvCharEditLook has to be spelled as ToString(false)
        // writes it, apart from upper and lower case.
        const FString Text = State->Look.ToString(false);
        R.Check(Str::EqualsIgnoreCase(Text, GZorvCharEditLook) && State->bLookChosen,
                Str::Printf("the file chosen in the menu reached the server on join (%s)", Text.c_str()));
        bool bWears = false;
        const FString Description = Worn(C.Character, FZorvLook::Parse(GZorvCharEditLook), bWears);
        R.Check(bWears, Str::Printf("our employee wears it: %s", Description.c_str()));
    }
    R.Check(LookCodesHold(), "look codes round-trip (50 random looks); bad indices and unknown ids fall back to the defaults");
    SpawnCrew(C);
    // Without gravity the employee stays at the camera heights that StepLineUp sets. StepLocker
    // and StepCleanUp both set the scale back to 1.
    ZorvAutoTest::SetGravityScale(C.Character, 0.f);
    C.Character->Inventory->SetActiveSlot(3);
    // Arms, tool and HUD would stand in the line-up pictures. StepLocker shows them again, as it
    // needs first person.
    ShowFirstPerson(C.Character, C.Controller, false);
    R.NextStep();
}

// Shows one line-up in about six seconds. The crew are dressed on the first tick; the camera then
// takes the whole row, the faces and the side view, with a shot 0.2 s before each move, and the
// looks are checked at the last shot.
void StepLineUp(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    // Step 0 is the set-up, so step 1 shows LineUps[0] and step 6 shows LineUps[5].
    const int32 K = R.Step - 1;
    const FLineUp& LineUp = LineUps[K];
    for (int32 Row = 0; Row < 3; ++Row)
    {
        if (AZorvCharacter* Worker = GCrew[Row].Get())
        {
            // The facing is set again on each tick, so the crew keep it through all three shots,
            // while the look is applied once.
            Worker->SetActorRotation(FRotator(0.0, CrewRows[Row].Yaw, 0.0));
            if (C.bFirstTickOfStep)
            {
                AZorvCharacter::ApplyLook(Worker, FZorvLook::Parse(LineUp.Looks[Row]));
            }
        }
    }
    if (C.bFirstTickOfStep)
    {
        // This field of view stays in force through the unlock and save steps, until StepLocker
        // sets it to 0.
        C.Controller->TestFieldOfViewDeg = 60.f;
    }
    // Both arguments are offsets from LineUpSpot. The place must be set before LookAt, which aims
    // from where the employee then stands.
    auto Stand = [&C](const FVector& Place, const FVector& Target) {
        ZorvAutoTest::PlacePawn(C.Character, LineUpSpot + Place);
        AZorvAutoTest::LookAt(C.Character, LineUpSpot + Target);
    };
    if (R.AtTime(0.3f) || (R.After(0.3f) && !R.After(2.2f)))
    {
        Stand(FVector(720.0, 0.0, 70.0), FVector(0.0, 0.0, 95.0));
    }
    if (R.AtTime(2.f))
    {
        // K goes after the digit 1, so the trio line-up gives "10_trio_lineup" and the sixth one
        // "15_more_lineup".
        R.Shot(Str::Printf("1%d_%s_lineup", K, LineUp.Name));
    }
    if (R.After(2.2f) && !R.After(4.2f))
    {
        Stand(FVector(290.0, 0.0, 78.0), FVector(0.0, 0.0, 150.0));
    }
    if (R.AtTime(4.f))
    {
        R.Shot(Str::Printf("1%d_%s_faces", K, LineUp.Name));
    }
    if (R.After(4.2f))
    {
        Stand(FVector(120.0, -300.0, 80.0), FVector(0.0, -60.0, 140.0));
    }
    if (R.AtTime(6.f))
    {
        R.Shot(Str::Printf("1%d_%s_side", K, LineUp.Name));
        // By now the looks have been on for six seconds. The wanted look is parsed again from the
        // text, and a row whose spawn failed gets no check.
        for (int32 Row = 0; Row < 3; ++Row)
        {
            if (const AZorvCharacter* Worker = GCrew[Row].Get())
            {
                bool bWears = false;
                const FString Description = Worn(Worker, FZorvLook::Parse(LineUp.Looks[Row]), bWears);
                R.Check(bWears, Str::Printf("%s (%s line-up) wears: %s", CrewRows[Row].Name, LineUp.Name, Description.c_str()));
            }
        }
    }
    if (R.After(6.2f))
    {
        R.NextStep();
    }
}

// Grants two unlocks through the game state, as the site would, and looks 4.5 s later whether they
// have arrived in the profile and on the player's message list.
void StepUnlocks(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    if (C.bFirstTickOfStep && C.GameState)
    {
        // Unlocks and messages left from earlier are cleared first, since either could pass the
        // checks without the grants below having worked.
        ZorvProfile::ClearUnlocks();
        C.Character->Messages.clear();
        C.GameState->GrantUnlock(FName("Ach.Depth90"));
        C.GameState->GrantUnlock(FName("Story.R18"));
    }
    if (R.AtTime(4.5f))
    {
        // The second key names two ids with a bar between them, and Story.R18 alone was granted,
        // so one of the two must be enough. Ach.Orders15 was not granted and must still be locked.
        R.Check(ZorvProfile::IsUnlocked("Ach.Depth90") && ZorvProfile::IsUnlocked("Story.R18|Order.Q40") && !ZorvProfile::IsUnlocked("Ach.Orders15"),
                "reaching 300 m and spotting Kevin unlock the golden hard hat and THE KEVIN in the locker (the sash stays locked)");
        bool bAnnounced = false;
        for (const FZorvMessageLine& Line : C.Character->Messages)
        {
            bAnnounced = bAnnounced || Str::Contains(Line.Text.ToString(), "GOLDEN HARD HAT", ESearchCase::IgnoreCase);
        }
        R.Check(bAnnounced, "the unlock is announced (\"NEW IN YOUR LOCKER: GOLDEN HARD HAT\")");
        R.NextStep();
    }
}

// Runs from start to end in one tick: wear A, save, read the file, go back to the default look,
// load, then choose B and load again. The second load needs the save that the first part wrote.
void StepSaveRoundTrip(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    AZorvGameMode* GameMode = C.World ? C.World->GetAuthGameMode<AZorvGameMode>() : nullptr;
    AZorvPlayerState* State = C.Controller ? C.Controller->GetPlayerState<AZorvPlayerState>() : nullptr;
    const TOptional<FZorvSaveSlot> Slot = FZorvSaveSlot::Make(SaveSlot);
    if (!GameMode || !State || !Slot)
    {
        R.Check(false, "game mode and player state");
        R.NextStep();
        return;
    }
    const FZorvLook A = FZorvLook::Parse(LookA);
    const FZorvLook B = FZorvLook::Parse(LookB);
    // This variable hides the function Worn for the rest of the method, which is why the call
    // further down is written ::Worn.
    const UZorvLookComponent* Worn = C.Character->LookComp.Get();
    State->SetLook(A, true);
    R.Check(FZorvLook::SamePieces(State->Look, A) && Worn && FZorvLook::SamePieces(Worn->Look, A),
            "the server applies a look to the player's own employee");
    R.Check(GameMode->SaveWorld(*Slot, false, false), "saved the site");
    FString SavedLook;
    // Reading the save object back from the slot shows what was stored, whatever the player state
    // still holds in memory.
    if (const UZorvSaveGame* Save = ZorvAutoTestSave::LoadSaveObject(SaveSlot))
    {
        const FString Key = FZorvCrewRecords::PlayerSaveKey(State);
        for (const FZorvSavedPlayer& Player : Save->Players)
        {
            if (Str::EqualsIgnoreCase(Player.Name, Key))
            {
                SavedLook = Player.Look;
            }
        }
    }
    R.Check(Str::EqualsIgnoreCase(SavedLook, A.ToString(false)), Str::Printf("the save file keeps the look (%s)", SavedLook.c_str()));

    // The load may restore a look only where the owner has not chosen one, so the flag is cleared.
    // Wearing the default look first means that a load that did nothing would fail the check.
    State->bLookChosen = false;
    State->SetLook(FZorvLook(), false);
    const bool bDefaultBefore = FZorvLook::SamePieces(State->Look, FZorvLook());
    GameMode->LoadWorld(*Slot);
    // The component is fetched again, so the check does not rely on a pointer taken before the
    // load.
    Worn = C.Character->LookComp.Get();
    bool bWears = false;
    const FString Description = ::Worn(C.Character, A, bWears);
    const FString WornText = Worn ? Worn->Look.ToString(false) : FString("-");
    // Four things must agree: the default look was really on before the load, and afterwards the
    // player state, the look component and the pieces on the body all match A.
    R.Check(bDefaultBefore && FZorvLook::SamePieces(State->Look, A) && Worn && FZorvLook::SamePieces(Worn->Look, A) && bWears,
            Str::Printf("loading the save restores the look (default before %d, state %s, worn %s): %s", bDefaultBefore ? 1 : 0,
                        State->Look.ToString(false).c_str(), WornText.c_str(), Description.c_str()));

    // The save still holds A. With B set as the owner's choice, loading the same file must leave B
    // in place.
    State->SetLook(B, true);
    GameMode->LoadWorld(*Slot);
    R.Check(FZorvLook::SamePieces(State->Look, B), "the owner's own file wins over the saved look");
    ZorvSiteList::DeleteSite(SaveSlot);
    R.NextStep();
}

// Whether the controller's view is the worker's own eye.
bool ViewIsTheWorker(AZorvPlayerController* Controller, AZorvCharacter* Worker)
{
    // Up to 40 cm between view and eye still counts as first person. StepLocker wants this false
    // while the file is open and true after it is closed.
    FVector Eye;
    FRotator View;
    Controller->GetPlayerViewPoint(Eye, View);
    return FVector::Dist(Eye, ZorvAutoTest::EyePoint(Worker)) < 40.0;
}

// Walks the locker through by the clock: face it, press interact at 1.8 s, edit at 2.6 s, zoom at
// 4.8 s, close at 6.8 s and judge the return at 7.6 s. The gaps give each action time to take
// effect before it is checked.
void StepLocker(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    AZorvLocker* Locker = nullptr;
    for (AZorvLocker* Found : TActorRange<AZorvLocker>(C.World))
    {
        Locker = Found;
        break;
    }
    if (!Locker)
    {
        R.Check(false, "a staff locker stands at camp");
        R.NextStep();
        return;
    }
    AZorvCharacter* Pawn = C.Character;
    AZorvPlayerController* PC = C.Controller;
    // The locker's own +Y axis turned into the world, so the employee is put before the door
    // however the locker is turned.
    const FVector Front = Locker->GetActorRotation().RotateVector(FVector(0.0, 1.0, 0.0));
    if (C.bFirstTickOfStep)
    {
        if (AHUD* Hud = PC->GetHUD())
        {
            Hud->bShowHUD = true;
        }
        ZorvAutoTest::SetGravityScale(Pawn, 1.f);
        ZorvAutoTest::PlacePawn(Pawn, Locker->GetActorLocation() + Front * 230.0 + FVector(0.0, 0.0, 100.0));
        ShowFirstPerson(Pawn, nullptr, true);
        // The golden hard hat hangs on this unlock and is picked below; granting it here keeps
        // this step from leaning on what the earlier ones left in the profile.
        ZorvProfile::GrantUnlock("Ach.Depth90");
    }
    // The aim is held until 2 s because the focus prompt is read and used at 1.8 s; after that the
    // locker has the view.
    if (!R.After(2.f))
    {
        AZorvAutoTest::LookAt(Pawn, Locker->GetActorLocation() + FVector(0.0, 0.0, 110.0));
    }
    if (R.AtTime(1.4f))
    {
        R.Shot("20_locker");
    }
    if (R.AtTime(1.8f))
    {
        const FString Prompt = Pawn->FocusPrompt.ToString();
        R.Check(Pawn->FocusActor.Get() == Locker && Str::Contains(Prompt, "EMPLOYEE FILE", ESearchCase::IgnoreCase),
                Str::Printf("the locker offers the file (\"%s\")", Prompt.c_str()));
        Pawn->HandleInteract();
    }
    if (R.AtTime(2.6f))
    {
        // Back to the player's own field of view, as the user settings hold it.
        PC->TestFieldOfViewDeg = 0.f;
        FZorvLookEditor& Editor = PC->LookEditor;
        const int32 Handlebar = ZorvMenuScripts::FindPieceIndex(EZorvLookSlot::FacialHair, "handlebar");
        // The step count is capped, so the loop ends even if the wanted piece never comes up; the
        // check at 6.8 s then fails.
        for (int32 I = 0; I < 6 && Editor.WorkingLook.FacialHair != Handlebar; ++I)
        {
            Editor.StepPiece(EZorvLookSlot::FacialHair, 1);
        }
        const int32 Golden = ZorvMenuScripts::FindPieceIndex(EZorvLookSlot::Hat, "golden");
        for (int32 I = 0; I < 16 && Editor.WorkingLook.Hat != Golden; ++I)
        {
            Editor.StepPiece(EZorvLookSlot::Hat, 1);
        }
        Editor.SetPalette(EZorvLookPalette::Shirt, 7);
        Editor.HeadZoom = 0.f;
        R.Check(PC->bLockerOpen && Cast<AZorvLockerHUD>(PC->GetHUD()) && !ViewIsTheWorker(PC, Pawn) && PC->WantsMouseCursor(),
                "[E] opens EMPLOYEE FILE: the file's page over the door mirror, controls released");
    }
    if (R.AtTime(4.6f))
    {
        R.Shot("21_locker_mirror");
    }
    if (R.AtTime(4.8f))
    {
        PC->LookEditor.HeadZoom = 1.f;
    }
    if (R.AtTime(6.5f))
    {
        R.Shot("22_locker_closeup");
    }
    if (R.AtTime(6.8f))
    {
        const AZorvPlayerState* State = PC->GetPlayerState<AZorvPlayerState>();
        const bool bReached = State && Str::EqualsIgnoreCase(ZorvLookCatalog::GetPiece(EZorvLookSlot::Hat, State->Look.Hat).Id, "golden") &&
                              Str::EqualsIgnoreCase(ZorvLookCatalog::GetPiece(EZorvLookSlot::FacialHair, State->Look.FacialHair).Id, "handlebar");
        // The player state is read before CloseLocker is called, which shows that the edits were
        // sent while the file was still open and not by closing it.
        R.Check(bReached, Str::Printf("changes in the locker reach the server as they are made (%s)",
                                      State ? State->Look.DescribePieces().c_str() : "-"));
        PC->CloseLocker();
    }
    if (R.AtTime(7.6f))
    {
        const AZorvPlayerState* State = PC->GetPlayerState<AZorvPlayerState>();
        // Both HUD casts are needed: the game HUD must be there and must not be the locker's,
        // which holds even if one class derives from the other.
        const bool bBack = !PC->bLockerOpen && Cast<AZorvHUD>(PC->GetHUD()) && !Cast<AZorvLockerHUD>(PC->GetHUD()) && ViewIsTheWorker(PC, Pawn) &&
                           !PC->WantsMouseCursor() && State && FZorvLook::SamePieces(ZorvProfile::LoadLook(), State->Look);
        R.Check(bBack, "DONE: back to first person and the game HUD; the file is saved locally");
        R.NextStep();
    }
}

void StepCleanUp(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    if (!R.After(0.5f))
    {
        return;
    }
    ShowFirstPerson(C.Character, C.Controller, true);
    ZorvAutoTest::SetGravityScale(C.Character, 1.f);
    if (C.GameState)
    {
        auto& Unlocks = C.GameState->Unlocks;
        // Takes out just the two keys that StepUnlocks granted; other unlocks of the site stay on
        // the list.
        Unlocks.erase(std::remove_if(Unlocks.begin(), Unlocks.end(),
                                     [](const FName& Key) { return Key == FName("Ach.Depth90") || Key == FName("Story.R18"); }),
                      Unlocks.end());
    }
    // The player's own file as it was before the run (logs that it was put back).
    ZorvProfile::Save();
    R.Finish();
}
} // namespace

namespace ZorvScenarios
{
// Called on each tick and hands over to the step's own function, which calls NextStep when it is
// done; a step that fails early also moves on, so the clean-up is reached.
void CharEdit(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    AZorvPlayerState* State = C.Controller ? C.Controller->GetPlayerState<AZorvPlayerState>() : nullptr;
    switch (R.Step)
    {
    case 0:
        // Waits for terrain, registry and player state, because StepZero uses the state without
        // testing it.
        if (R.After(4.f) && C.IsTerrainReady() && C.Registry && State)
        {
            StepZero(C, State);
        }
        break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
        StepLineUp(C);
        break;
    case 7:
        StepUnlocks(C);
        break;
    case 8:
        StepSaveRoundTrip(C);
        break;
    case 9:
        StepLocker(C);
        break;
    case 10:
        StepCleanUp(C);
        break;
    default:
        break;
    }
}
} // namespace ZorvScenarios
