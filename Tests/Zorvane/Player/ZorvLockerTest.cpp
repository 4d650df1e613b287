/*
 * Tests the locker from opening it to the look the host keeps for the player. A piece stepped in
 * the controller's editor shows at once on the character, but reaches the player state only if it
 * may be worn; looks also arrive as text through ServerSetLook, which limits how fast they change.
 * The fixture joins a controller, a character and a player state in one standalone world before
 * play begins, and the tests tick that world by hand. Name typing, unlock messages, the camera,
 * crew records and the HUD swap are covered too.
 */
#include "Zorvane/Core/ZorvTestSite.h"
#include "Zorvane/Settings/ZorvSettingsTestSupport.h"

#include "Engine/Input/EnhancedInputLocalPlayerSubsystem.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Save/ZorvSavedPlayer.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/FrontEnd/ZorvLockerHUD.h"
#include "Zorvane/Building/ZorvLocker.h"
#include "Engine/World/HUD.h"

#include <gtest/gtest.h>

namespace
{
/// A controller that keeps the look texts it hands to the host.
class AZorvLookSendingController : public AZorvPlayerController
{
    ZCLASS(AZorvLookSendingController, AZorvPlayerController, Zorvane)
public:
    void ServerSetLook_Implementation(const FString& LookText) override
    {
        // Recorded before the base class handles it, so the list keeps the text exactly as sent
        // and in sending order.
        Sent.push_back(LookText);
        AZorvPlayerController::ServerSetLook_Implementation(LookText);
    }
    TArray<FString> Sent;
};
} // namespace
ZCLASS_IMPL(AZorvLookSendingController)

namespace
{
/// A host's own worker on a standalone site, with the profile in a temporary folder.
class ZorvLockerTest : public ZorvSettingsTest::FSettingsFixture
{
protected:
    // The three pointers below come from this site and are not used once TearDown has reset it.
    std::unique_ptr<FZorvTestSite> Site;
    AZorvPlayerController* PC = nullptr;
    AZorvCharacter* Worker = nullptr;
    AZorvPlayerState* Ann = nullptr;

    void SetUp() override
    {
        FSettingsFixture::SetUp();
        Site = std::make_unique<FZorvTestSite>(NM_Standalone);
        Ann = Site->AddPlayer("Ann");
        PC = Site->World->SpawnActor<AZorvPlayerController>();
        // This flag and the links below must be in place before BeginPlay, because begin play
        // already sends a look to the host.
        PC->SetIsLocalPlayerController(true);
        Ann->SetOwner(PC);
        PC->SetPlayerState(Ann);
        Worker = Site->World->SpawnActor<AZorvCharacter>(nullptr, FVector(0, 0, 93), FRotator());
        PC->Possess(Worker);
        Site->World->BeginPlay();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the world goes first, while the settings it was
        // started with are still there.
        Site.reset();
        FSettingsFixture::TearDown();
    }
    void Run(float Seconds)
    {
        // The small slack keeps float rounding from adding a tick. Run(0.05f) ticks once, since
        // 0.05 is no longer below 0.0499, and Run(1.f) ticks twenty times.
        for (float Done = 0.f; Done < Seconds - 1e-4f; Done += 0.05f)
        {
            Site->World->Tick(LEVELTICK_All, 0.05f);
        }
    }
};
} // namespace

TEST_F(ZorvLockerTest, ATryOnIsSeenHereAndTheCommittedLookReachesThePlayer)
{
    PC->OpenLocker(nullptr);
    ASSERT_TRUE(PC->bLockerOpen);
    EXPECT_GT(PC->LockerCamFov, 12.f);
    PC->LookEditor.StepPiece(EZorvLookSlot::Hat, +5); // the cone
    EXPECT_EQ(Worker->AppliedLook.Hat, 5);
    EXPECT_EQ(Ann->Look.Hat, 5);
    // Five steps from row 0 gave row 5, and nine more give row 14. The worker shows the locked
    // hat, while the player state stays at 5 because a locked piece is not committed.
    PC->LookEditor.StepPiece(EZorvLookSlot::Hat, +9); // the golden hat: not earned
    EXPECT_EQ(Worker->AppliedLook.Hat, 14);
    EXPECT_EQ(Ann->Look.Hat, 5);
    PC->CloseLocker();
    EXPECT_FALSE(PC->bLockerOpen);
    // Closing drops the try-on, so the worker goes from 14 back to the committed 5.
    EXPECT_EQ(Worker->AppliedLook.Hat, 5);
    // A peer's look text is bounded and cleaned on the host.
    PC->ServerSetLook("hat=party;outfit=no_such;skin=99;" + FString(4000, 'x'));
    // The known hat id is kept as row 8. The unknown outfit and the skin past the palette each
    // fall back to 0 without spoiling the rest of the text.
    EXPECT_EQ(Ann->Look.Hat, 8);
    EXPECT_EQ(Ann->Look.Outfit, 0);
    EXPECT_EQ(Ann->Look.Skin, 0);
}

TEST_F(ZorvLockerTest, TheNameIsTypedInTheLockerAndItsKeysStayInTheField)
{
    PC->OpenLocker(nullptr);
    ASSERT_TRUE(PC->bLockerOpen);
    UEnhancedInputLocalPlayerSubsystem* Input = UEnhancedInputLocalPlayerSubsystem::Get(PC);
    ASSERT_NE(Input, nullptr);
    FInputDeviceState& Device = Input->GetDeviceState();
    // Holds the key for one tick and leaves it up for one, so the world sees both the press and
    // the release.
    const auto Tap = [&](const FKey& Key) {
        Device.InputKey(Key, true);
        Run(0.05f);
        Device.InputKey(Key, false);
        Run(0.05f);
    };
    PC->LookEditor.bTypingName = true;
    PC->LookEditor.WorkingLook.DisplayName = "";
    for (const FKey* Key : {&EKeys::J, &EKeys::O, &EKeys::H, &EKeys::SpaceBar, &EKeys::E})
    {
        Tap(*Key);
    }
    // Five taps give five characters: the first letter and the one after the space are capitals,
    // the others small.
    EXPECT_EQ(PC->LookEditor.WorkingLook.DisplayName, "Joh E");
    EXPECT_FALSE(PC->bHandbookOpen) << "H is a letter of the name";
    EXPECT_FALSE(PC->bJournalOpen) << "so is J";
    // The interaction counts as handled although nothing closes. Once Enter has ended the typing,
    // the same call closes the locker.
    EXPECT_TRUE(Worker->HandleInteract());
    EXPECT_TRUE(PC->bLockerOpen) << "E while typing is a letter, not leaving";

    Tap(EKeys::Enter); // ends the typing and saves the name
    EXPECT_FALSE(PC->LookEditor.bTypingName);
    EXPECT_TRUE(PC->bLockerOpen);
    EXPECT_EQ(PC->LookEditor.SavedLook.DisplayName, "Joh E");
    EXPECT_TRUE(Worker->HandleInteract());
    EXPECT_FALSE(PC->bLockerOpen);
}

TEST_F(ZorvLockerTest, AnUnlockIsAnnouncedOnce)
{
    Site->GS->CompletedOrders.push_back(FName("q40"));
    const auto Announced = [&] {
        int32 N = 0;
        for (const FZorvMessageLine& Line : Worker->Messages)
        {
            N += Line.Text.ToString() == "NEW IN YOUR LOCKER: THE KEVIN (Employee File, main menu)" ? 1 : 0;
        }
        return N;
    };
    PC->CheckLockerUnlocks();
    // The second check finds the unlock already in the profile and must add no second message.
    PC->CheckLockerUnlocks();
    EXPECT_EQ(Announced(), 1);
    // The unlock is stored under its whole key, both alternatives included, though only the order
    // was completed.
    EXPECT_TRUE(ZorvProfile::IsUnlocked("Story.R18|Order.Q40"));
}

TEST(ZorvLockerCamera, TheWholeWorkerAtZoomZeroAndTheHeadAtOne)
{
    // The angle is twice the arc tangent of half the framed height over the distance. At 220 cm
    // that is about 106 degrees for the whole worker and 41 for the head.
    EXPECT_NEAR(AZorvPlayerController::LockerFieldOfView(0.f, 220.f), 2.0 * std::atan(293.7 / 220.0) * 180.0 / UE_PI, 1e-3);
    EXPECT_NEAR(AZorvPlayerController::LockerFieldOfView(1.f, 220.f), 2.0 * std::atan(81.88 / 220.0) * 180.0 / UE_PI, 1e-3);
    // From 5000 cm the head would need under 2 degrees, so the lower limit of 12 applies.
    EXPECT_FLOAT_EQ(AZorvPlayerController::LockerFieldOfView(1.f, 5000.f), 12.f);
}

TEST_F(ZorvLockerTest, ACrewRecordKeepsTheLookByPieceIds)
{
    PC->ServerSetLook("v=1;hat=kevin;outfit=onesie;shirt=6");
    FZorvSavedPlayer Record;
    Ann->WriteCrewStats(Record);
    // Pieces are written by id and colours by number. Slots the sent text left out appear with
    // their defaults, and the name is not part of the record.
    EXPECT_EQ(Record.Look, "v=1;skin=0;shirt=6;trousers=0;haircol=0;hair=crop;beard=stubble;face=clean;hat=kevin;eyes=none;extra=none;outfit=onesie");
    AZorvPlayerState* Bo = Site->AddPlayer("Bo");
    Bo->ReadCrewStats(Record);
    EXPECT_TRUE(FZorvLook::SamePieces(Bo->Look, Ann->Look));
    // A save from before the text form still loads its look.
    Record.Look = "Hat=9;Shirt=2";
    Bo->ReadCrewStats(Record);
    EXPECT_EQ(Bo->Look.Hat, 9);
    EXPECT_EQ(Bo->Look.Shirt, 2);
}

TEST_F(ZorvLockerTest, ASavedLookDressesOnlyAWorkerWhoseOwnerChoseNone)
{
    FZorvSavedPlayer Record;
    Record.Look = "v=1;hat=kevin;shirt=6";
    AZorvPlayerState* Bo = Site->AddPlayer("Bo");
    Bo->ReadCrewStats(Record);
    EXPECT_EQ(Bo->Look.Shirt, 6);
    // A look loaded from a save does not count as the owner's choice, so a later load may still
    // replace it.
    EXPECT_FALSE(Bo->bLookChosen);
    // The owner's own file arrives and is kept over the save on the next load.
    PC->ServerSetLook("v=1;hat=beanie;shirt=2");
    Ann->ReadCrewStats(Record);
    EXPECT_EQ(Ann->Look.Shirt, 2);
    EXPECT_STREQ(ZorvLookCatalog::GetPiece(EZorvLookSlot::Hat, Ann->Look.Hat).Id, "beanie");
}

TEST_F(ZorvLockerTest, TheStaffLockerOpensTheFileOnItsOwnHudAndDoneGivesTheSiteHudBack)
{
    PC->ClientSetHUD(AHUD::StaticClass());
    AZorvLocker* Locker = Site->World->SpawnActor<AZorvLocker>(nullptr, FVector(300, 0, 0), FRotator(0, 90, 0));
    // The camera stands 45 cm out along the locker's own Y axis, 160 cm up.
    const FVector View = Locker->GetViewPoint();
    // A yaw of 90 degrees turns the locker's own +Y to the world's -X, so 45 cm out from 300 is
    // 255.
    EXPECT_NEAR(View.X, 300.0 - 45.0, 0.01);
    EXPECT_NEAR(View.Y, 0.0, 0.01);
    EXPECT_NEAR(View.Z, 160.0, 0.01);

    Locker->Interact(Worker);
    ASSERT_TRUE(PC->bLockerOpen);
    EXPECT_EQ(PC->LockerCamLocation, View);
    ASSERT_NE(PC->GetHUD(), nullptr);
    EXPECT_EQ(PC->GetHUD()->GetClass(), AZorvLockerHUD::StaticClass());

    PC->GetHUD()->NotifyHitBoxClick(FName("F_P2+"));
    PC->GetHUD()->NotifyHitBoxClick(FName("F_Done"));
    EXPECT_FALSE(PC->bLockerOpen);
    ASSERT_NE(PC->GetHUD(), nullptr);
    EXPECT_EQ(PC->GetHUD()->GetClass(), AHUD::StaticClass());
}

TEST_F(ZorvLockerTest, TheLookSentToTheHostKeepsItsName)
{
    FZorvLook Saved;
    Saved.Hat = 3;
    Saved.DisplayName = "Dana";
    ZorvProfile::SaveLook(Saved);
    // The world is already playing, so a plain spawn would begin play at once. Deferring it leaves
    // room to mark the controller as local first.
    AZorvLookSendingController* Own = Site->World->SpawnActorDeferred<AZorvLookSendingController>(nullptr, FTransform::Identity);
    Own->SetIsLocalPlayerController(true);
    Own->FinishSpawning(FTransform::Identity); // begins play: the profile's look goes to the host
    Own->ConsoleCommand("ZorvLook hat=party");
    ASSERT_EQ(Own->Sent.size(), 2u);
    for (const FString& Text : Own->Sent)
    {
        EXPECT_EQ(FZorvLook::Parse(Text).DisplayName, "Dana") << Text;
    }
    EXPECT_EQ(FZorvLook::Parse(Own->Sent[0]).Hat, 3);
    EXPECT_EQ(FZorvLook::Parse(Own->Sent[1]).Hat, 8);
    // The host keeps the pieces; the player's name stands for the look's own.
    PC->ServerSetLook(Own->Sent[1]);
    // Sent through PC, not Own, because Ann's player state belongs to PC.
    EXPECT_EQ(Ann->Look.Hat, 8);
    EXPECT_TRUE(Ann->Look.DisplayName.empty());
}

namespace
{
/// Counts the "wears" lines written while it is attached.
class FWearsLines final : public FOutputDevice
{
public:
    FWearsLines() { FLog::AddOutputDevice(this); }
    ~FWearsLines() override { FLog::RemoveOutputDevice(this); }
    // The log holds this object's address, and a copy would never have been added to it.
    FWearsLines(const FWearsLines&) = delete;
    FWearsLines& operator=(const FWearsLines&) = delete;
    void Serialize(const FLogLine& Line) override { Count += Line.Message.find(" wears: ") != FString::npos ? 1 : 0; }
    int32 Count = 0;
};
} // namespace

TEST_F(ZorvLockerTest, AlternatingLooksChangeTwiceASecondAndTheLastChoiceWins)
{
    Run(3.f); // the burst is full again after the look sent at begin play
    FWearsLines Wears;
    for (int32 Index = 0; Index < 200; ++Index)
    {
        // No tick runs between the 200 calls, so no time passes to refill the burst. The last
        // index, 199, is odd, which makes the party hat the final choice.
        PC->ServerSetLook(Index % 2 ? "v=1;hat=party" : "v=1;hat=beanie");
    }
    // The burst of four went through; the rest wait, the last one in front.
    EXPECT_EQ(Wears.Count, 4);
    EXPECT_EQ(PC->PendingLookText, "v=1;hat=party");
    Run(1.f);
    EXPECT_EQ(Wears.Count, 5) << "the one that waited is put on once";
    EXPECT_EQ(Ann->Look.Hat, 8);
    EXPECT_TRUE(PC->PendingLookText.empty());
}
