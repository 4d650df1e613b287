/*
 * Exercises the dumper, excavator, bucket cart and wheelbarrow in a small test world, and checks
 * their speed, aim, bite and crash arithmetic through static functions that need no world. A test
 * that needs machines builds its own FVehicleSite and spawns them there, so no load, pile or rider
 * carries over to the next. Where physics matters the world is ticked and the machine settles
 * first. Where it would only disturb the numbers, the body stops simulating and the bed or arm is
 * stepped by hand, one frame at a time.
 */
#include "Engine/Physics/BoxComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Core/ZorvTestGroundSlab.h"
#include "Zorvane/Core/ZorvTestSite.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Physics/ZorvCrew.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Vehicles/ZorvBucketCart.h"
#include "Zorvane/Vehicles/ZorvExcavator.h"
#include "Zorvane/Vehicles/ZorvStorageBin.h"
#include "Zorvane/Vehicles/ZorvVehicle.h"
#include "ZorvVehicleTestSite.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float Frame = FZorvVehicleTestSite::Frame;

struct FVehicleSite : FZorvVehicleTestSite
{
    // The base is built before this body runs, so Site already exists here, and actors spawned by
    // a test enter a world that has begun play.
    FVehicleSite() { Site.World->BeginPlay(); }

    /// An excavator with a worker in its seat, his own controller driving it.
    AZorvExcavator* DrivenExcavator()
    {
        // Gives null when a spawn fails or the worker does not end up in the seat, so callers
        // assert on the result before using it.
        AZorvExcavator* Digger = Spawn<AZorvExcavator>(FVector(0, 0, 110));
        AZorvCharacter* Worker = Spawn<AZorvCharacter>(FVector(0, 400, 100));
        APlayerController* PC = Spawn<APlayerController>(FVector::ZeroVector);
        if (!Digger || !Worker || !PC)
        {
            return nullptr;
        }
        // The worker must have his controller before he interacts, since taking the seat hands
        // that controller over from worker to machine.
        PC->Possess(Worker);
        Digger->Interact(Worker);
        return Digger->Driver.Get() == Worker ? Digger : nullptr;
    }
};
} // namespace

TEST(ZorvVehicle, AFullBedDrivesOnlyBelowSeventyPerCentOfTheTopSpeed)
{
    // The three points lie on one line: the top speed loses 30 per cent times the filled share of
    // the bed. Half full, 750 of 1500 litres, gives 1000 x (1 - 0.3 x 0.5) = 850.
    EXPECT_FLOAT_EQ(AZorvVehicle::PoweredTopSpeed(1000.f, 1500.f, 1500.f), 700.f);
    EXPECT_FLOAT_EQ(AZorvVehicle::PoweredTopSpeed(1000.f, 750.f, 1500.f), 850.f);
    EXPECT_FLOAT_EQ(AZorvVehicle::PoweredTopSpeed(1000.f, 0.f, 1500.f), 1000.f);

    FVehicleSite S;
    AZorvVehicle* Dumper = S.Spawn<AZorvVehicle>(FVector(0, 0, 110));
    ASSERT_NE(Dumper, nullptr);
    EXPECT_FLOAT_EQ(Dumper->AddBulk(S.Sand, 1500.f, nullptr), 1500.f);
    S.Tick(3.f);
    // Resting on its springs: the body centre about 97.5 cm over the ground, level.
    EXPECT_NEAR(Dumper->GetActorLocation().Z, 97.5, 6.0);
    EXPECT_GT(Dumper->GetActorUpVector().Z, 0.99);
    // Taken after three seconds of settling. Each measured frame starts from this same pose, so
    // the springs and wheels meet the ground alike in all four runs.
    const FTransform Rest = Dumper->Body->GetComponentTransform();

    // From the same state, full throttle forward and backward differ only by the rear wheels'
    // drive, 2 x 0.55 x 245 cm/s^2 = 269.5 cm/s^2, so about 9 cm/s apart after a 1/60 s frame.
    auto SpeedAfterFrame = [&](double Speed, float Pedal) {
        // Pose, linear velocity and spin are all reset, because each run leaves the body moved and
        // turning. The result is the speed along the resting forward direction, so bobbing on the
        // springs does not count.
        Dumper->Body->SetWorldTransform(Rest, false, nullptr, ETeleportType::TeleportPhysics);
        Dumper->Body->SetPhysicsLinearVelocity(Rest.GetRotation().GetForwardVector() * Speed);
        Dumper->Body->SetPhysicsAngularVelocityInDegrees(FVector::ZeroVector);
        Dumper->Throttle = Pedal;
        S.Tick(Frame);
        return Dumper->GetVelocity() | Rest.GetRotation().GetForwardVector();
    };
    // Subtracting the two runs cancels whatever slows both alike and leaves twice the drive, 2 x
    // 269.5 / 60 = 8.98 cm/s. One frame of drive adds about 4.5 cm/s, so a start at 690 stays
    // under the loaded limit of 700.
    const double Below = SpeedAfterFrame(690.0, 1.f) - SpeedAfterFrame(690.0, -1.f);
    const double Above = SpeedAfterFrame(710.0, 1.f) - SpeedAfterFrame(710.0, -1.f);
    EXPECT_NEAR(Below, 2.0 * 269.5 / 60.0, 1.5) << "driven below 700 cm/s";
    EXPECT_NEAR(Above, 0.0, 0.3) << "no drive at or above 700 cm/s with a full bed";
}

TEST(ZorvVehicle, HoldingTipPoursFromHalfwayAtFiveHundredLitresASecondBehindTheBed)
{
    FVehicleSite S;
    AZorvVehicle* Dumper = S.Spawn<AZorvVehicle>(FVector(0, 0, 110));
    ASSERT_NE(Dumper, nullptr);
    // Without simulation the dumper stays at the origin, which the pile positions at the end rely
    // on. The world is not ticked either: UpdateBed is called directly, so T counts exactly the
    // bed's own time.
    Dumper->Body->SetSimulatePhysics(false);
    ASSERT_FLOAT_EQ(Dumper->AddBulk(S.Sand, 1500.f, nullptr), 1500.f);
    Dumper->bDumpHeld = true;
    float FirstPourAt = -1.f;
    float T = 0.f;
    // The six second limit ends the loop even if the bed never empties. A whole run needs about
    // 0.92 + 3 seconds.
    while (T < 6.f && Dumper->CargoLitres > 0.f)
    {
        const float Before = Dumper->CargoLitres;
        Dumper->UpdateBed(Frame);
        T += Frame;
        // True once, on the first frame that loses load, since FirstPourAt is negative until then.
        // One frame pours 500 / 60 = 8.33 litres.
        if (FirstPourAt < 0.f && Dumper->CargoLitres < Before)
        {
            FirstPourAt = T;
            EXPECT_GT(Dumper->BedTilt, 0.55f);
            EXPECT_NEAR(Before - Dumper->CargoLitres, 500.f / 60.f, 1e-3f);
        }
    }
    // The bed rises 0.6 of its travel a second and pours past 0.55, so the first pour comes after
    // 0.55 / 0.6 = 0.92 seconds.
    EXPECT_NEAR(FirstPourAt, 0.92f, 0.03f);
    // 1500 litres at 8.33 a frame take 180 frames, or 3 seconds. The first of them is already
    // counted in FirstPourAt, hence the one frame taken off.
    EXPECT_NEAR(T - FirstPourAt, 3.f - Frame, 0.03f) << "1500 L at 500 L/s";
    EXPECT_EQ(Dumper->CargoLitres, 0.f);
    EXPECT_EQ(Dumper->CargoResource.Get(), nullptr);
    EXPECT_NEAR(S.PileLitres(), 1500.f, 1.f);
    // Every pile lies about 340 cm behind the dumper, none ahead of it.
    for (const AZorvPileActor* Pile : TActorRange<AZorvPileActor>(S.Site.World))
    {
        EXPECT_NEAR(Pile->GetActorLocation().X, -340.0, 120.0);
    }
}

TEST(ZorvVehicle, TheBedTakesOneMaterialOnlyWhileItIsDown)
{
    FVehicleSite S;
    AZorvVehicle* Dumper = S.Spawn<AZorvVehicle>(FVector(0, 0, 110));
    ASSERT_NE(Dumper, nullptr);
    EXPECT_FLOAT_EQ(Dumper->AddBulk(S.Clay, 200.f, nullptr), 200.f) << "an empty bed switches to clay";
    EXPECT_EQ(Dumper->CargoResource.Get(), S.Clay);
    UZorvResourceDef* Got = nullptr;
    // Got starts as null and is filled in by the call. Taking the last litre also clears the bed's
    // material, which is what lets sand in next.
    EXPECT_FLOAT_EQ(Dumper->TakeBulk(Got, 200.f, nullptr), 200.f);
    EXPECT_EQ(Got, S.Clay);
    EXPECT_EQ(Dumper->CargoResource.Get(), nullptr);
    EXPECT_FLOAT_EQ(Dumper->AddBulk(S.Sand, 100.f, nullptr), 100.f);
    EXPECT_FALSE(Dumper->CanAcceptBulk(S.Clay));
    EXPECT_EQ(Dumper->AddBulk(S.Clay, 40.f, nullptr), 0.f) << "clay into a sand bed";
    EXPECT_FLOAT_EQ(Dumper->AddBulk(S.Sand, 2000.f, nullptr), 1400.f) << "up to the 1500 L capacity";
    // Set directly to the tilt at which loading stops, so the refusal of sand, the bed's own
    // material, is due to the tilt alone.
    Dumper->BedTilt = 0.1f;
    EXPECT_FALSE(Dumper->CanAcceptBulk(S.Sand));
    // A clod is 12 litres here: 1500 / 12 = 125.
    EXPECT_EQ(Dumper->GetBulkDescription().ToString(), "Site Dumper: 125/125 clods of Sand");
}

TEST(ZorvVehicle, ABedBeingRaisedRefusesLoadFromATenthOfItsTiltUntilItIsDownAgain)
{
    struct FCase
    {
        /// The tip key held this long: the bed rises 0.6 of its travel a second.
        float HeldSeconds;
        // What the bed accepts of the 50 litres offered after the key is let go: all or nothing,
        // as there is plenty of room.
        float Taken;
    };
    // The limit of 0.1 falls between the third and fourth case: 0.15 s gives a tilt of 0.6 x 0.15
    // = 0.09 and still loads, 0.2 s gives 0.12 and does not.
    const FCase Cases[] = {{0.f, 50.f}, {0.1f, 50.f}, {0.15f, 50.f}, {0.2f, 0.f}, {0.5f, 0.f}};
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.HeldSeconds);
        FVehicleSite S;
        AZorvVehicle* Dumper = S.Spawn<AZorvVehicle>(FVector(0, 0, 110));
        ASSERT_NE(Dumper, nullptr);
        Dumper->Body->SetSimulatePhysics(false);
        ASSERT_FLOAT_EQ(Dumper->AddBulk(S.Sand, 100.f, nullptr), 100.f);
        Dumper->bDumpHeld = true;
        // Rounded, because the float division can land just below a whole number and a plain cast
        // would then lose a frame. 0.15 s is 9 frames.
        for (int32 I = 0; I < int32(std::lround(C.HeldSeconds / Frame)); ++I)
        {
            Dumper->UpdateBed(Frame);
        }
        Dumper->bDumpHeld = false;
        EXPECT_NEAR(Dumper->BedTilt, 0.6f * C.HeldSeconds, 1e-3f);
        EXPECT_EQ(Dumper->CanAcceptBulk(S.Sand), C.Taken > 0.f);
        EXPECT_FLOAT_EQ(Dumper->AddBulk(S.Sand, 50.f, nullptr), C.Taken);
        EXPECT_FLOAT_EQ(Dumper->CargoLitres, 100.f + C.Taken);
        // Let go, the bed comes down and takes load again.
        for (int32 I = 0; I < 60; ++I)
        {
            Dumper->UpdateBed(Frame);
        }
        EXPECT_FLOAT_EQ(Dumper->BedTilt, 0.f);
        EXPECT_FLOAT_EQ(Dumper->AddBulk(S.Sand, 50.f, nullptr), 50.f);
    }
}

// The seat hands the player's controller to the vehicle and hides the worker. Leaving has to undo
// both and also reset each control, or an empty dumper would drive on or keep tipping with its
// last input.
TEST(ZorvVehicle, LeavingClearsThePedalsTheBrakeAndTheTipLever)
{
    FVehicleSite S;
    AZorvVehicle* Dumper = S.Spawn<AZorvVehicle>(FVector(0, 0, 110));
    AZorvCharacter* Worker = S.Spawn<AZorvCharacter>(FVector(0, 400, 100));
    APlayerController* PC = S.Spawn<APlayerController>(FVector::ZeroVector);
    ASSERT_TRUE(Dumper && Worker && PC);
    PC->Possess(Worker);
    Dumper->Interact(Worker);
    ASSERT_EQ(Dumper->Driver.Get(), Worker);
    EXPECT_EQ(PC->GetPawn(), Dumper);
    EXPECT_TRUE(Worker->IsHidden());
    EXPECT_EQ(Dumper->GetPromptText(nullptr).ToString(), "Site Dumper (empty, holds 125 clods) (someone is driving)");

    // A second worker at an occupied vehicle changes nothing.
    AZorvCharacter* Other = S.Spawn<AZorvCharacter>(FVector(0, -400, 100));
    Dumper->Interact(Other);
    EXPECT_EQ(Dumper->Driver.Get(), Worker);

    // Steering, throttle and brake all get values other than their resting ones, so the zeros
    // expected after leaving show a real reset.
    Dumper->ServerSetInput(0.8f, -2.f, true);
    EXPECT_FLOAT_EQ(Dumper->Steer, -1.f) << "clamped";
    // The call also carries steer 0 and brake off. The brake still being on shows that none of its
    // values were taken once one was not a number.
    Dumper->ServerSetInput(std::nanf(""), 0.f, false);
    EXPECT_FLOAT_EQ(Dumper->Throttle, 0.8f) << "a non-number is refused whole";
    EXPECT_TRUE(Dumper->bBrake);
    Dumper->ServerDump(true);
    Dumper->EjectDriver();
    EXPECT_EQ(Dumper->Driver.Get(), nullptr);
    EXPECT_EQ(Dumper->Throttle, 0.f);
    EXPECT_EQ(Dumper->Steer, 0.f);
    EXPECT_FALSE(Dumper->bBrake);
    EXPECT_FALSE(Dumper->bDumpHeld) << "nobody left at the lever: the bed comes down";
    EXPECT_EQ(PC->GetPawn(), Worker);
    EXPECT_FALSE(Worker->IsHidden());
    EXPECT_EQ(Worker->GetAttachParentActor(), nullptr);
    // Put beside it, on its right, facing its way.
    EXPECT_NEAR(FVector::Dist2D(Worker->GetActorLocation(), Dumper->GetExitSpots()[0]), 0.0, 1.0);
}

// Reach and height are limited separately, both measured from the house. Sideways (300, 400) is
// 500 long and shrinks by 460 / 500 = 0.92 to (276, 368), keeping its direction and its height.
// Height is cut to between 420 below and 380 above without touching the sideways part. The last
// target is inside both limits and comes back unchanged, even though it lies behind the house.
TEST(ZorvExcavator, TheAimKeepsToTheReachAndTheDepthOfTheArm)
{
    const FVector House(1000, 500, 200);
    struct FCase
    {
        FVector Target, Expected;
    } Cases[] = {
        {House + FVector(600, 0, 0), House + FVector(460, 0, 0)},
        {House + FVector(0, -360, 480), House + FVector(0, -360, 380)},
        {House + FVector(300, 400, -100), House + FVector(276, 368, -100)},
        {House + FVector(100, 0, -500), House + FVector(100, 0, -420)},
        {House + FVector(-200, 100, 50), House + FVector(-200, 100, 50)},
    };
    for (const FCase& C : Cases)
    {
        const FVector Got = AZorvExcavator::LimitAim(House, C.Target, 460.f);
        EXPECT_NEAR(FVector::Dist(Got, C.Expected), 0.0, 1e-6) << C.Target.ToString();
    }
}

TEST(ZorvExcavator, ADriverAimingFarOffGetsTheMachinesOwnReach)
{
    FVehicleSite S;
    AZorvExcavator* Digger = S.DrivenExcavator();
    ASSERT_NE(Digger, nullptr);
    S.Tick(1.f);
    // Frozen after settling, so the house stays where it is read on the next line and the
    // distances below can be compared this tightly.
    Digger->Body->SetSimulatePhysics(false);
    const FVector House = Digger->House->GetComponentLocation();
    // Ten metres off in any direction, a little below the house: the arm stops 460 cm out.
    for (const FVector& Way : {FVector(1, 0, 0), FVector(0, -1, 0), FVector(-0.6, 0.8, 0)})
    {
        SCOPED_TRACE(Way.ToString());
        Digger->ServerSetAim(House + Way * 1000.0 - FVector(0, 0, 60));
        const FVector Aim = Digger->AimTarget;
        EXPECT_NEAR(FVector::Dist2D(Aim, House), 460.0, 1e-3);
        // Each Way has length 1, (-0.6, 0.8) included, so a dot product of 1 means the aim was
        // shortened without being turned.
        EXPECT_NEAR(FVector::DotProduct((Aim - House).GetSafeNormal2D(), Way), 1.0, 1e-9);
        EXPECT_NEAR(Aim.Z, House.Z - 60.0, 1e-6);
    }
}

// The bite first grows by the swell, 40 x 1.25 = 50 litres, and that loose volume is shared out:
// the bucket takes up to its room, the rest goes to the ground. With 20 litres of room that is 20
// in and 30 out. A material that does not fit the load sends all 50 to the ground, however much
// room there is.
TEST(ZorvExcavator, ABiteSwellsIntoTheBucketAndTheRestIsForTheGround)
{
    struct FCase
    {
        float Room;
        bool bFits;
        float Litres, Swell, ExpectIn, ExpectRest;
    } Cases[] = {
        {250.f, true, 40.f, 1.25f, 50.f, 0.f},
        {20.f, true, 40.f, 1.25f, 20.f, 30.f},
        {49.8f, true, 40.f, 1.25f, 49.8f, 0.2f},
        {250.f, false, 40.f, 1.25f, 0.f, 50.f},
        {0.f, true, 10.f, 1.f, 0.f, 10.f},
    };
    for (const FCase& C : Cases)
    {
        // Starts at a value no case expects, so a call that left Rest unwritten would fail the
        // check, even where nothing is left over.
        float Rest = -1.f;
        EXPECT_NEAR(AZorvExcavator::SplitBite(C.Room, C.bFits, C.Litres, C.Swell, Rest), C.ExpectIn, 1e-4f) << C.Room;
        EXPECT_NEAR(Rest, C.ExpectRest, 1e-4f) << C.Room;
    }
}

TEST(ZorvExcavator, TheBucketLoadIsSavedAndRestoredClampedToTheBucket)
{
    FVehicleSite S;
    AZorvExcavator* Digger = S.Spawn<AZorvExcavator>(FVector(0, 0, 110));
    ASSERT_NE(Digger, nullptr);
    EXPECT_EQ(Digger->CaptureSettings(), "") << "an empty bucket writes nothing";
    EXPECT_EQ(Digger->AddBulk(S.Soil, 100.f, nullptr), 0.f) << "the bucket takes nothing from outside";
    // Settings are the way in for a saved load, as AddBulk is refused. Litres are written back
    // with two decimals, so the text here and the captured text match exactly.
    Digger->ApplySettings({{"xres", "Soil"}, {"xl", "180.50"}});
    EXPECT_FLOAT_EQ(Digger->CargoLitres, 180.5f);
    EXPECT_EQ(Digger->CargoResource.Get(), S.Soil);
    EXPECT_EQ(Digger->CaptureSettings(), "xres=Soil;xl=180.50");

    AZorvExcavator* Reloaded = S.Spawn<AZorvExcavator>(FVector(800, 0, 110));
    Reloaded->ApplySettings({{"xres", "Soil"}, {"xl", "9999"}});
    EXPECT_FLOAT_EQ(Reloaded->CargoLitres, 250.f) << "clamped to the bucket";
    AZorvExcavator* Unknown = S.Spawn<AZorvExcavator>(FVector(-800, 0, 110));
    Unknown->ApplySettings({{"xres", "Unobtainium"}, {"xl", "50"}});
    // First a bad material with good litres, then a good material with litres that are not a
    // number. Neither may leave half a load behind, so both litres and material are checked.
    Unknown->ApplySettings({{"xres", "Soil"}, {"xl", "nan"}});
    EXPECT_EQ(Unknown->CargoLitres, 0.f);
    EXPECT_EQ(Unknown->CargoResource.Get(), nullptr);
}

TEST(ZorvExcavator, EmptyingOverADumperFillsItsRoomAndPilesTheRest)
{
    FVehicleSite S;
    AZorvExcavator* Digger = S.Spawn<AZorvExcavator>(FVector(0, 0, 110));
    ASSERT_NE(Digger, nullptr);
    Digger->Body->SetSimulatePhysics(false);
    // The world is not ticked in this test, so the arm is stepped once by hand before its tip is
    // used to place the dumper.
    Digger->UpdateArm(Frame);
    Digger->ApplySettings({{"xres", "Soil"}, {"xl", "250"}});
    AZorvVehicle* Dumper = S.Spawn<AZorvVehicle>(Digger->GetBucketTip() - FVector(0, 0, 150));
    ASSERT_NE(Dumper, nullptr);
    Dumper->Body->SetSimulatePhysics(false);
    // Leaves 100 litres of room under a bucket of 250: 100 go into the bed and 150 onto a pile.
    // EmptyBucket returns the whole 250, wherever they went.
    ASSERT_FLOAT_EQ(Dumper->AddBulk(S.Soil, 1400.f, nullptr), 1400.f);
    EXPECT_FLOAT_EQ(Digger->EmptyBucket(), 250.f);
    EXPECT_FLOAT_EQ(Dumper->CargoLitres, 1500.f);
    EXPECT_NEAR(S.PileLitres(), 150.f, 0.01f);
    EXPECT_EQ(Digger->CargoLitres, 0.f);
    EXPECT_EQ(Digger->CargoResource.Get(), nullptr);
    EXPECT_EQ(Digger->EmptyBucket(), 0.f) << "nothing to empty";
}

TEST(ZorvExcavator, TheHostDropsDigRequestsThatComeFasterThanAnyDriverSends)
{
    FVehicleSite S;
    AZorvExcavator* Digger = S.DrivenExcavator();
    ASSERT_NE(Digger, nullptr);
    S.Tick(0.5f);
    // No tick runs between these calls, so all five requests fall at the same world time.
    for (int32 I = 0; I < 5; ++I)
    {
        Digger->ServerDig();
    }
    EXPECT_EQ(Digger->DroppedDigRequests, 4) << "one request taken in the frame, four dropped";
    S.Tick(0.3f);
    Digger->ServerDig();
    // The counter runs on over the whole test, so an unchanged 4 means that this sixth request was
    // not dropped.
    EXPECT_EQ(Digger->DroppedDigRequests, 4) << "the next one 0.3 s later is heard";
}

TEST(ZorvBucketCart, OnlyAHardStopThrowsTheRiders)
{
    struct FCase
    {
        // A hit needs a peak above 380, a large enough loss and at most 0.45 of the peak kept. 400
        // to 150 keeps 0.375, which would pass, but loses too little. 700 to 360 keeps 0.51, which
        // is too much.
        double From, To;
        bool bHit;
    } Cases[] = {
        {500.0, 0.0, true},    // 500 cm/s lost, nothing left
        {400.0, 150.0, false}, // only 250 cm/s lost
        {700.0, 360.0, false}, // 340 lost, but more than 0.45 of the peak kept
        {380.0, 0.0, false},   // a peak of exactly 380 never counts
        {381.0, 0.0, true},
    };
    for (const FCase& C : Cases)
    {
        // The history is the caller's and carries samples from one call to the next. It starts
        // empty for each case, so the first call has no earlier speed to compare with and cannot
        // report a hit.
        TArray<AZorvBucketCart::FVelocitySample> History;
        FVector Peak;
        double Lost = 0.0;
        EXPECT_FALSE(AZorvBucketCart::DetectHit(History, 10.0, FVector(C.From, 0, 0), Peak, Lost));
        EXPECT_EQ(AZorvBucketCart::DetectHit(History, 10.1, FVector(C.To, 0, -50), Peak, Lost), C.bHit) << C.From << " -> " << C.To;
        // The second sample also falls at 50 cm/s, yet the loss is exactly the difference of the
        // level speeds, so vertical motion is left out. Lost and Peak are filled in for misses
        // too.
        EXPECT_NEAR(Lost, C.From - C.To, 1e-9);
        EXPECT_EQ(Peak.X, C.From);
    }
    // A stop spread over more than 0.12 s has forgotten its peak.
    TArray<AZorvBucketCart::FVelocitySample> Slow;
    FVector Peak;
    double Lost = 0.0;
    AZorvBucketCart::DetectHit(Slow, 10.0, FVector(500, 0, 0), Peak, Lost);
    // After 0.13 s the 500 sample is older than the window. What remains is the zero speed alone,
    // so there is no peak to lose.
    EXPECT_FALSE(AZorvBucketCart::DetectHit(Slow, 10.13, FVector::ZeroVector, Peak, Lost));
    EXPECT_EQ(AZorvBucketCart::CrewMessage(3), "The bucket cart stopped. 3 of the crew did not.");
}

TEST(ZorvBucketCart, ACrashWithThreeOnTheStepsThrowsThemAllAndTellsTheCrew)
{
    FVehicleSite S;
    AZorvBucketCart* Cart = S.Spawn<AZorvBucketCart>(FVector(0, 0, 80));
    ASSERT_NE(Cart, nullptr);
    AZorvCharacter* Crew[3];
    for (int32 I = 0; I < 3; ++I)
    {
        // The workers stand 100 cm apart along the cart. A step of -1 names none in particular,
        // and the three calls fill the three steps.
        Crew[I] = S.Spawn<AZorvCharacter>(FVector(-100.0 + 100.0 * I, 300, 100));
        ASSERT_TRUE(Cart->HopOn(Crew[I], -1)) << I;
    }
    EXPECT_FALSE(Cart->HopOn(S.Spawn<AZorvCharacter>(FVector(0, -300, 100)), -1)) << "three steps only";
    EXPECT_EQ(Cart->Riders[2].Get()->GetAttachParentActor(), Cart);
    // Speed is set by hand and CheckCrash called twice with no tick between, so the drop from 500
    // to 0 falls within the window in which a peak is remembered.
    Cart->Body->SetPhysicsLinearVelocity(FVector(500, 0, 0));
    Cart->CheckCrash();
    Cart->Body->SetPhysicsLinearVelocity(FVector::ZeroVector);
    Cart->CheckCrash();
    for (const AZorvCharacter* Worker : Crew)
    {
        EXPECT_EQ(Worker->GetAttachParentActor(), nullptr);
    }
    EXPECT_TRUE(std::none_of(Cart->Riders.begin(), Cart->Riders.end(), [](const auto& R) { return R.Get() != nullptr; }));
    EXPECT_TRUE(S.Site.Heard("The bucket cart stopped. 3 of the crew did not."));
    EXPECT_TRUE(S.Site.GS->IsUnlocked(FName("Cart.Crashed")));
}

TEST(ZorvBucketCart, RackedBucketsComeBackAsSavedAndNoFullerThanTheyHold)
{
    FVehicleSite S;
    UZorvToolDef* Bucket = S.Site.AddTool("Bucket");
    Bucket->ToolClass = EZorvToolClass::Container;
    Bucket->CapacityLitres = 20.f;
    Bucket->MaxDurability = 100;
    AZorvBucketCart* Cart = S.Spawn<AZorvBucketCart>(FVector(0, 0, 80));
    ASSERT_NE(Cart, nullptr);
    // Each value is read as tool, resource, litres, durability and a last number, and needs at
    // least the first three. b3 has just three and is still racked, b5 has two and is not. One bad
    // entry does not spoil the others.
    Cart->ApplySettings({{"b0", "Bucket:Sand:12.00:37:0.00"}, {"b2", "Bucket:Sand:999:100:0"}, {"b3", "Bucket::0.00"}, {"b4", "Nope:Sand:5"},
                         {"b5", "Bucket:Sand"}});
    EXPECT_FLOAT_EQ(Cart->Racks[0].Amount, 12.f);
    EXPECT_EQ(Cart->Racks[0].Durability, 37) << "the bucket's own wear, not a fresh one's";
    EXPECT_FLOAT_EQ(Cart->Racks[2].Amount, 20.f) << "clamped to the bucket";
    EXPECT_EQ(Cart->Racks[3].Tool.Get(), Bucket);
    EXPECT_EQ(Cart->Racks[3].Resource.Get(), nullptr);
    EXPECT_EQ(Cart->Racks[4].Tool.Get(), nullptr) << "an unknown tool leaves the holder";
    EXPECT_EQ(Cart->Racks[5].Tool.Get(), nullptr) << "fewer than three parts";
    // Empty holders are left out of the text. b3 came without a durability and is written with
    // 100, the full value of its tool.
    EXPECT_EQ(Cart->CaptureSettings(), "b0=Bucket:Sand:12.00:37:0.00;b2=Bucket:Sand:20.00:100:0.00;b3=Bucket::0.00:100:0.00");

    // Sand fills the half-full sand bucket first, then the empty one; clay goes nowhere.
    EXPECT_FLOAT_EQ(Cart->AddBulk(S.Sand, 15.f, nullptr), 15.f);
    // Rack 0 held 12 and takes 8 up to its 20 litres. Rack 2 is already full, so the remaining 7
    // go into the empty bucket on rack 3.
    EXPECT_FLOAT_EQ(Cart->Racks[0].Amount, 20.f);
    EXPECT_FLOAT_EQ(Cart->Racks[3].Amount, 7.f);
    EXPECT_FALSE(Cart->CanAcceptBulk(S.Clay));
    // 20 + 20 + 7 = 47 litres, which at 12 litres a clod is 3.9, shown as 4.
    EXPECT_EQ(Cart->GetBulkDescription().ToString(), "Bucket Cart: 3 / 6 buckets racked, 4 clods");
}

TEST(ZorvExcavator, TheArmBringsTheBucketTipToAnAimWithinReach)
{
    FVehicleSite S;
    AZorvExcavator* Digger = S.Spawn<AZorvExcavator>(FVector(0, 0, 110));
    ASSERT_NE(Digger, nullptr);
    Digger->Body->SetSimulatePhysics(false);
    const FVector House = Digger->House->GetComponentLocation();
    // The offsets lie 300, 330 and about 292 cm out, well inside the reach of 460, so no limit
    // gets in the way. AimTarget is set directly, without a driver.
    for (const FVector& Offset : {FVector(300, 0, -100), FVector(0, -330, -60), FVector(-250, 150, 0)})
    {
        Digger->AimTarget = House + Offset;
        // The arm moves a little with each step and carries on from its last pose, so it gets 300
        // frames, five seconds, to reach each aim.
        for (int32 I = 0; I < 300; ++I)
        {
            Digger->UpdateArm(Frame);
        }
        EXPECT_LT(FVector::Dist(Digger->GetBucketTip(), Digger->AimTarget), 25.0) << Offset.ToString() << " tip " << Digger->GetBucketTip().ToString();
    }
}


TEST(ZorvWheelbarrow, ABarrowHoldsOneMaterialAndCatchesSpoilDugBesideIt)
{
    FVehicleSite S;
    AZorvWheelbarrow* Barrow = S.Spawn<AZorvWheelbarrow>(FVector(100, 0, 40));
    // Far enough away that the spoil offered near the barrow cannot end up in the bin.
    AZorvStorageBin* Bin = S.Spawn<AZorvStorageBin>(FVector(2000, 0, 60));
    AZorvCharacter* Worker = S.Spawn<AZorvCharacter>(FVector(0, 0, 100));
    ASSERT_TRUE(Barrow && Bin && Worker);
    EXPECT_EQ(Barrow->GetBulkDescription().ToString(), "Wheelbarrow (empty, holds 25 clods)");
    EXPECT_EQ(Bin->CapacityLitres, 1500.f);
    EXPECT_FALSE(Bin->IsPushableBarrow());
    EXPECT_FALSE(Bin->StartPushing(Worker)) << "a bin is never pushed";
    // Spoil dug 150 cm from the barrow goes in; what it cannot hold comes back.
    EXPECT_FLOAT_EQ(AZorvWheelbarrow::TakeFromToolNear(Worker, S.Sand, 6.f, FVector(150, 60, 0)), 0.f);
    // 6 litres are half a clod of 12 and show as 1.
    EXPECT_EQ(Barrow->GetBulkDescription().ToString(), "Wheelbarrow: 1 / 25 clods of Sand") << "never 0 clods while it holds some";
    EXPECT_FLOAT_EQ(AZorvWheelbarrow::TakeFromToolNear(Worker, S.Clay, 10.f, FVector(150, 60, 0)), 10.f) << "another material stays out";
    // The call returns what did not fit. The barrow holds 25 x 12 = 300 litres and has 6, so 294
    // go in and 106 come back.
    EXPECT_FLOAT_EQ(AZorvWheelbarrow::TakeFromToolNear(Worker, S.Sand, 400.f, FVector(150, 60, 0)), 106.f);
    EXPECT_FALSE(Barrow->CanPickUp(Worker)) << "a loaded barrow is not picked up";
    // The first argument is the filled share: 0.92 of walking speed when empty, 0.65 when full.
    // The flag raises the full value to 0.86.
    EXPECT_FLOAT_EQ(AZorvWheelbarrow::PusherSpeedFactor(0.f, false), 0.92f);
    EXPECT_FLOAT_EQ(AZorvWheelbarrow::PusherSpeedFactor(1.f, false), 0.65f);
    EXPECT_FLOAT_EQ(AZorvWheelbarrow::PusherSpeedFactor(1.f, true), 0.86f);
}

TEST(ZorvBucketCart, HoppingOnLetsGoOfTheBarrowFirst)
{
    FVehicleSite S;
    AZorvBucketCart* Cart = S.Spawn<AZorvBucketCart>(FVector(0, 0, 80));
    AZorvWheelbarrow* Barrow = S.Spawn<AZorvWheelbarrow>(FVector(0, 300, 40));
    AZorvCharacter* Worker = S.Spawn<AZorvCharacter>(FVector(-100, 300, 100));
    ASSERT_TRUE(Cart && Barrow && Worker);
    ASSERT_TRUE(Barrow->StartPushing(Worker));
    EXPECT_EQ(AZorvWheelbarrow::FindPushedBy(Worker), Barrow);
    EXPECT_FALSE(S.Spawn<AZorvWheelbarrow>(FVector(400, 300, 40))->StartPushing(Worker)) << "one barrow at a time";
    // Asks for a step by number instead of taking a free one. Both views of the pushing must end
    // with it: the barrow's own Pusher and the search by worker.
    ASSERT_TRUE(Cart->HopOn(Worker, 1));
    EXPECT_EQ(Barrow->Pusher.Get(), nullptr);
    EXPECT_EQ(AZorvWheelbarrow::FindPushedBy(Worker), nullptr);
}

TEST(ZorvBucketCart, ADrivenCartRollsOnItsWheelsWithARiderOnItsStep)
{
    FVehicleSite S;
    AZorvBucketCart* Cart = S.Spawn<AZorvBucketCart>(FVector(0, 0, 80));
    AZorvCharacter* Driver = S.Spawn<AZorvCharacter>(FVector(-80, -200, 100));
    AZorvCharacter* Rider = S.Spawn<AZorvCharacter>(FVector(-36, 260, 100));
    APlayerController* PC = S.Spawn<APlayerController>(FVector::ZeroVector);
    ASSERT_TRUE(Cart && Driver && Rider && PC);
    PC->Possess(Driver);
    S.Tick(1.f);
    // Height at rest with nobody aboard, taken after a second of settling. Both later heights are
    // measured against it, so sagging under the crew and tipping over would each show.
    const double RestZ = Cart->GetActorLocation().Z;
    Cart->Interact(Driver);
    ASSERT_EQ(Cart->Driver.Get(), Driver);
    ASSERT_TRUE(Cart->HopOn(Rider, -1));
    S.Tick(1.f);
    const FVector Start = Cart->GetActorLocation();
    for (float T = 0.f; T < 3.5f; T += Frame)
    {
        // The input is sent again before each tick, as from a held pedal. Steering stays at zero,
        // so the way driven can be read from X alone.
        Cart->ServerSetInput(0.6f, 0.f, false);
        S.Tick(Frame);
    }
    const FVector End = Cart->GetActorLocation();
    EXPECT_NEAR(Start.Z, RestZ, 10.0) << "a driver and a rider barely press the springs";
    EXPECT_NEAR(End.Z, RestZ, 10.0) << "still on its wheels after the drive";
    EXPECT_GT(End.X - Start.X, 300.0) << "it drove forward";
    EXPECT_GT(Cart->GetActorUpVector().Z, 0.95);
}

TEST(ZorvBucketCart, ARidersInteractKeyHopsOffWhereverHeLooks)
{
    FVehicleSite S;
    AZorvBucketCart* Cart = S.Spawn<AZorvBucketCart>(FVector(0, 0, 80));
    AZorvCharacter* Rider = S.Spawn<AZorvCharacter>(FVector(-36, 260, 100));
    APlayerController* PC = S.Spawn<APlayerController>(FVector::ZeroVector);
    ASSERT_TRUE(Cart && Rider && PC);
    PC->Possess(Rider);
    S.Tick(0.5f);
    ASSERT_TRUE(Cart->HopOn(Rider, -1));
    // Set after the rider has hopped on, then ticked, so the new view is in force when the key is
    // handled.
    PC->SetControlRotation(FRotator(40.0, 90.0, 0.0)); // up and away from the cart
    S.Tick(0.2f);
    EXPECT_TRUE(Rider->HandleInteract());
    EXPECT_EQ(std::count(Cart->Riders.begin(), Cart->Riders.end(), TWeakObjectPtr<AZorvCharacter>(Rider)), 0);
    EXPECT_EQ(Rider->GetAttachParentActor(), nullptr);
}

TEST(ZorvBucketCart, TheDriverKeepsHisNameWhileHisPlayerDrives)
{
    FVehicleSite S;
    AZorvBucketCart* Cart = S.Spawn<AZorvBucketCart>(FVector(0, 0, 80));
    AZorvCharacter* Driver = S.Spawn<AZorvCharacter>(FVector(-80, -200, 100));
    APlayerController* PC = S.Spawn<APlayerController>(FVector::ZeroVector);
    ASSERT_TRUE(Cart && Driver && PC);
    AZorvPlayerState* Ann = S.Site.AddPlayer("Ann");
    Ann->SetOwner(PC);
    // The player state is in place before Possess, so the name is already known while the player
    // still controls the worker himself.
    PC->SetPlayerState(Ann);
    PC->Possess(Driver);
    ASSERT_EQ(ZorvCrew::GetDisplayName(Driver), "Ann");
    Cart->Interact(Driver);
    // From here the controller's pawn is the cart, so the worker has no controller of his own and
    // his name has to be found another way. The check after EjectDriver covers the way back.
    ASSERT_EQ(PC->GetPawn(), Cart);
    // The incident cards of a crash name the driver: his player, not the crew's stand-in name.
    EXPECT_EQ(ZorvCrew::GetDisplayName(Driver), "Ann");
    EXPECT_EQ(ZorvCrew::GetDisplayName(S.Spawn<AZorvCharacter>(FVector(0, 400, 100))), "Dave") << "a worker nobody plays";
    Cart->EjectDriver();
    EXPECT_EQ(ZorvCrew::GetDisplayName(Driver), "Ann");
}
