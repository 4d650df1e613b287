// "pt1props": a camera tour of the camp props with checks: the boundary fence (every rail ends
// in a post), the one sell hopper at camp, the shovel in first person through its swing, a
// dropped shovel, Kevin's dumpster lid, the campfire by day and by night, and the hotbar's tool
// cards. "pt1card" sets up the same way and shows only the cards. "pt1river" measures the river
// past the site (its water, its stony banks, the meadow above it and where a beaver goes in)
// and photographs it at fixed hours. The worker floats as the camera throughout and the HUD
// stays hidden until the cards.

#include "Zorvane/Test/ZorvAutoTestPt1Props.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Render/Components/MeshComponent.h"
#include "Engine/Render/Components/PointLightComponent.h"
#include "Engine/Render/Components/SkeletalMeshComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvSellHopper.h"
#include "Zorvane/Camp/ZorvCampfire.h"
#include "Zorvane/Comedy/ZorvComedyDirector.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Critters/ZorvCritters.h"
#include "Zorvane/Critters/ZorvKevinDumpster.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Shift/ZorvDayNight.h"
#include "Zorvane/Site/ZorvBackdrop.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvShotRegion.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <algorithm>
#include <cmath>

namespace ZorvAutoTestPt1Props
{
// Moves the whole pawn so that its camera, not its origin, ends up at Eye, then turns it to
// Target. The views call this on every tick, so the pose is held against whatever else moves the
// pawn between two ticks.
void PlaceCameraAt(AZorvCharacter* Character, const FVector& Eye, const FVector& Target)
{
    if (!Character)
    {
        return;
    }
    // The offset is read from the camera's present place. With the camera 60 cm above the pawn's
    // origin, an eye at z 165 puts the origin at z 105. Without a camera the offset is zero and
    // the origin itself goes to the eye.
    const FVector CameraOffset = Character->Camera ? Character->Camera->GetComponentLocation() - Character->GetActorLocation() : FVector::ZeroVector;
    if (UCharacterMovementComponent* Move = Character->GetCharacterMovement())
    {
        // Speed left from earlier movement would carry the pawn away from the eye before the
        // picture is taken.
        Move->Velocity = FVector::ZeroVector;
    }
    ZorvAutoTest::TeleportAndLook(Character, Eye - CameraOffset, Target);
}

// Returns the whole point of impact, not just a height. The trace runs from 3000 cm above Point to
// 3000 cm below it. On a miss, or without a world, Point comes back unchanged, so a caller cannot
// tell a miss from ground at that very height.
FVector Pt1GroundZ(const UWorld* World, const FVector& Point)
{
    FHitResult Hit;
    FCollisionQueryParams Params{FName("Pt1Ground")};
    // The floating camera stands over the very points it looks for the ground under: stood on,
    // its own capsule would lift the next view by an eye height every frame.
    ZorvCritters::IgnoreCrew(World, Params);
    const FVector Top = Point + FVector(0, 0, 3000);
    const FVector Bottom = Point - FVector(0, 0, 3000);
    if (World && World->LineTraceSingleByChannel(Hit, Top, Bottom, ECC_WorldStatic, Params))
    {
        return Hit.ImpactPoint;
    }
    return Point;
}

void SetFixedHour(AZorvDayNight* DayNight, float Hour)
{
    if (DayNight)
    {
        DayNight->FixedHour = Hour;
    }
}

// A unit vector from pitch and yaw in degrees; a negative pitch looks down. Callers scale it and
// add it to the eye to get a look-at point, so the length they choose does not change the
// direction of the view.
FVector ViewDir(double PitchDeg, double YawDeg) { return FRotator(PitchDeg, YawDeg, 0.0).Vector(); }

// Turns river coordinates into a world point: Along is the backdrop's local Y, Across is the
// distance in local X from the centre line at that Y. With the centre at 500, Across -300 gives
// local X 200. The point lies at local height 0; callers find the ground or the water line from
// there.
FVector RiverPointLocal(const AZorvBackdrop& Backdrop, double Along, double Across)
{
    return Backdrop.GetActorTransform().TransformPosition(FVector(Backdrop.RiverCentreAt(float(Along)) + Across, Along, 0));
}

FName RiverTagName()
{
    static const FName Tag("Pt1River");
    return Tag;
}

// Sorts a sample by where the ground lies against the water line. With the water at -100, ground
// at -103 is Water, ground from -102 up to just below -70 is Bank, and -70 or higher is Neither.
EZorvRiverSample ClassifyRiverSample(bool bOnBackdrop, double HitZ, double WaterZ)
{
    // Tested first because HitZ means nothing after a miss, and because the top of some other
    // actor standing there says nothing about the river's own ground.
    if (!bOnBackdrop)
    {
        return EZorvRiverSample::Neither;
    }
    if (HitZ < WaterZ - 2.0)
    {
        return EZorvRiverSample::Water;
    }
    return HitZ < WaterZ + 30.0 ? EZorvRiverSample::Bank : EZorvRiverSample::Neither;
}
} // namespace ZorvAutoTestPt1Props

namespace
{
using namespace ZorvAutoTestPt1Props;

/// What the tour keeps from tick to tick; one run a process.
struct FPt1PropsRun
{
    // Weak pointers, since the world owns both actors and may destroy them while this state, which
    // lasts as long as the process, still refers to them.
    TWeakObjectPtr<AZorvDayNight> DayNight;
    TWeakObjectPtr<AZorvItemActor> DroppedShovel;
    // Filled by CheckFence with four corners and read by FenceViews, which indexes them without a
    // size check, so the fence check has to run first.
    TArray<FVector> FenceCorners;
    // The range starts inverted, so the first light reading replaces both ends. If no reading
    // comes, the high end stays negative, and the flicker check uses that to fail.
    float LightLow = 1e9f;
    float LightHigh = -1e9f;
    // The flame height taken at 0.9 s of a campfire step, kept for the comparison at 1.3 s.
    float CoreHeight = 0.f;
    /// The viewport's offscreen frame interval before the campfire steps; 0 while not changed.
    int32 UsualFrameInterval = 0;
    /// Where the beaver leaves the site into the river; the river tour's last view looks there.
    FVector RiverExit = FVector::ZeroVector;
};

FPt1PropsRun& Run()
{
    static FPt1PropsRun State;
    return State;
}

/// The step of the tool cards; the one after it ends the run.
constexpr int32 CardStep = 9;

// Adds height along world Z, whatever way the actor concerned is turned.
FVector Raised(const FVector& Point, double Cm) { return Point + FVector(0, 0, Cm); }

FVector GroundAt(const UWorld* World, double X, double Y) { return Pt1GroundZ(World, FVector(X, Y, 0)); }

// Gives 0 for 0, so a fence corner lying on a world axis has no inward direction along the other
// one.
double SignOf(double V) { return V > 0 ? 1.0 : (V < 0 ? -1.0 : 0.0); }

/// The spot the shovel and the cards are seen from: open ground west of camp.
void LookFromCardSpot(AZorvCharacter* Pawn, const UWorld* World)
{
    const FVector Eye = Raised(GroundAt(World, -2600, 900), 165);
    PlaceCameraAt(Pawn, Eye, Eye + 300 * ViewDir(-16, 20));
}

/// Both tours start alike: a relaxed site at 13:00, the worker a weightless camera with neither
/// the HUD nor the first-person tool in the picture.
void FloatAsCamera(AZorvCharacter* Pawn, AZorvPlayerController* Controller, UWorld* World, AZorvGameState& GameState)
{
    // Step 0 of every scenario calls this once the game state is known to be there. The day-night
    // actor stored here is the one that the later steps set their hours on.
    FPt1PropsRun& S = Run();
    GameState.bRelaxed = true;
    ZorvAutoTest::SetGravityScale(Pawn, 0.f);
    if (UCharacterMovementComponent* Move = Pawn->GetCharacterMovement())
    {
        // Switching gravity off does not take away a speed the pawn already has, so that is
        // cleared as well.
        Move->Velocity = FVector::ZeroVector;
    }
    for (AZorvDayNight* DayNight : TActorRange<AZorvDayNight>(World))
    {
        S.DayNight = DayNight;
        // The first actor found is enough; with none in the world the pointer stays empty and
        // SetFixedHour does nothing.
        break;
    }
    SetFixedHour(S.DayNight.Get(), 13.f);
    ZorvAutoTest::ShowHud(Controller, false);
    ZorvAutoTest::ShowViewModel(Pawn, false);
}

// Compares the whole name without regard to case, not a part of it, and a null object matches
// nothing. Callers can pass a mesh or material that may be unset.
bool NamedLike(const UObject* Object, const char* Name) { return Object && Str::EqualsIgnoreCase(Object->GetName(), Name); }

FString NameOrNone(const UObject* Object) { return Object ? Object->GetName() : FString("none"); }

/// The material's own name, or its parent's for a dynamic instance made of one.
FString MaterialName(UMaterialInterface* Material)
{
    if (const UMaterialInstanceDynamic* Instance = Cast<UMaterialInstanceDynamic>(Material))
    {
        // An instance without a parent falls through and is reported under its own name.
        if (Instance->GetParent())
        {
            return Instance->GetParent()->GetName();
        }
    }
    return NameOrNone(Material);
}

// Collects the fence from the backdrop's instanced meshes, measures how far each rail's far end is
// from the nearest anchor, and leaves the four corners of the fence for FenceViews. It compares
// every segment with every anchor, which is affordable because it runs once in a tour.
void CheckFence(AZorvAutoTest& R, UWorld* World)
{
    TArray<FTransform> Segments;
    TArray<FVector> Anchors;
    for (AZorvBackdrop* Backdrop : TActorRange<AZorvBackdrop>(World))
    {
        TArray<UInstancedStaticMeshComponent*> Layers;
        Backdrop->GetComponents(Layers);
        for (const UInstancedStaticMeshComponent* Layer : Layers)
        {
            const UStaticMesh* Mesh = Layer->GetStaticMesh();
            const bool bSegment = NamedLike(Mesh, "SM_FenceSegment");
            if (!bSegment && !NamedLike(Mesh, "SM_FencePost"))
            {
                continue;
            }
            for (int32 I = 0; I < Layer->GetInstanceCount(); ++I)
            {
                const FTransform Instance = Layer->GetInstanceWorldTransform(I);
                if (bSegment)
                {
                    Segments.push_back(Instance);
                }
                // Segment origins count as anchors along with the posts, so a rail may end where
                // the next segment begins and needs no separate post there.
                Anchors.push_back(Instance.GetLocation());
            }
        }
    }
    int32 Dangling = 0;
    double WorstGap = 0.0;
    for (const FTransform& Segment : Segments)
    {
        // The far end is 200 cm along the segment's own X axis. Taking it through the full
        // transform brings in the instance's rotation and scale. At scale 1 a segment's own origin
        // is 200 cm from that end, so it cannot pass for the post the rail ends in.
        const FVector End = Segment.TransformPosition(FVector(200, 0, 0));
        // Anchors holds at least the segment's own origin, so this starting value is replaced by a
        // real distance before it is used.
        double Nearest = 1e12;
        for (const FVector& Anchor : Anchors)
        {
            Nearest = std::min(Nearest, FVector::Dist(End, Anchor));
        }
        WorstGap = std::max(WorstGap, Nearest);
        // Ends within 6 cm of an anchor count as joined; the slack takes up small placing errors.
        if (Nearest > 6.0)
        {
            Dangling += 1;
            // Just the first four are written out, so a badly laid fence does not flood the log;
            // the count goes on.
            if (Dangling <= 4)
            {
                UE_LOG(LogZorvane, Log, "AUTOTEST note: fence rails end in the air at (%.0f, %.0f, %.0f), nearest post %.0f cm", End.X, End.Y, End.Z,
                       Nearest);
            }
        }
    }
    // The number of segments is checked on its own because with no segments at all nothing
    // dangles, and the next check would pass on an empty fence.
    R.Check(Segments.size() > 100, Str::Printf("boundary fence laid (%d segments, %d posts)", int32(Segments.size()), int32(Anchors.size())));
    R.Check(Dangling == 0, Str::Printf("every fence rail ends in a post, corners included (%d dangling, worst gap %.1f cm)", Dangling, WorstGap));

    // The corners come from the bounding box of the segment origins, which suits a fence laid as a
    // rectangle along the world axes.
    double MinX = 1e12, MaxX = -1e12, MinY = 1e12, MaxY = -1e12;
    for (const FTransform& Segment : Segments)
    {
        const FVector L = Segment.GetLocation();
        MinX = std::min(MinX, L.X), MaxX = std::max(MaxX, L.X);
        MinY = std::min(MinY, L.Y), MaxY = std::max(MaxY, L.Y);
    }
    if (Segments.empty())
    {
        // Without a fence the corner views look at the camp from four sides instead.
        MinX = MinY = -3000, MaxX = MaxY = 3000;
    }
    // The corners go round the box in order, starting at high X and low Y. Their height is left at
    // 0 because FenceViews looks up the ground under each.
    Run().FenceCorners = {FVector(MaxX, MinY, 0), FVector(MaxX, MaxY, 0), FVector(MinX, MaxY, 0), FVector(MinX, MinY, 0)};
}

// Five views of 1.2 s each, chosen from the step's clock alone. At 2.5 s the quotient is 2.08, so
// View is 2 and the second stored corner is shown; from 6 s on the step is over.
void FenceViews(AZorvAutoTest& R, AZorvCharacter* Pawn, UWorld* World)
{
    const int32 View = int32(R.StepTime / 1.2f);
    if (View > 4)
    {
        R.NextStep();
        return;
    }
    if (View == 0)
    {
        const FVector Eye = Raised(GroundAt(World, 6083, -6133), 165);
        PlaceCameraAt(Pawn, Eye, Eye + 500 * ViewDir(-13, 312));
    }
    else
    {
        const FVector C = Run().FenceCorners[size_t(View - 1)];
        // D points diagonally from the corner towards the world's origin. The eye stands 420 cm
        // inwards and 120 cm to the side, so both rails meeting at the post are seen at an angle.
        // For a corner at (3000, -3000) the eye comes to about (2618, -2788).
        const FVector D = FVector(-SignOf(C.X), -SignOf(C.Y), 0).GetSafeNormal();
        const FVector Eye = Raised(Pt1GroundZ(World, C + 420 * D + 120 * FVector(-D.Y, D.X, 0)), 175);
        PlaceCameraAt(Pawn, Eye, Raised(Pt1GroundZ(World, C), 40));
    }
    // The picture is asked for 0.8 s into the view, when the camera has long been in place, and
    // 0.4 s before the next view moves it.
    if (R.AtTime(1.2f * View + 0.8f))
    {
        R.Shot(Str::Printf("fence_%d%s", View, View == 0 ? "_note21" : "_corner"));
    }
}

// Counts the hoppers on every tick but judges them at entry, then circles the first one found with
// four views of a second each.
void SellHopper(AZorvAutoTest& R, AZorvCharacter* Pawn, UWorld* World, const AZorvGameState* GameState, bool bEntry)
{
    AZorvSellHopper* Hopper = nullptr;
    int32 Count = 0;
    for (AZorvSellHopper* Each : TActorRange<AZorvSellHopper>(World))
    {
        Hopper = Hopper ? Hopper : Each;
        Count += 1;
    }
    if (bEntry)
    {
        // Measured flat, so a deep dig does not add to the distance. A missing hopper or game
        // state gives 0, which fails the check below instead of skipping it.
        const double Distance = Hopper && GameState ? FVector::Dist2D(Hopper->GetActorLocation(), ZorvCritters::ClaimCentre(World)) : 0.0;
        R.Check(Count == 1 && Distance > 2000.0,
                Str::Printf("one hopper on the site, at camp (%d, %.0f m from the dig; no Claim Hopper by the stakes)", Count, Distance / 100.0));
    }
    // The entry check has already recorded the failure; there is nothing to photograph, so the
    // tour moves on.
    if (!Hopper)
    {
        R.NextStep();
        return;
    }
    struct FView
    {
        FVector Eye;
        const char* Shot;
    };
    // Eyes in the hopper's own space, in cm, so the views keep their side of it however it is
    // placed and turned. The number of entries has to agree with the limit tested on View below.
    static const FView Views[] = {{FVector(60, -400, 170), "hopper_0_side"},
                                  {FVector(400, -200, 150), "hopper_1_back"},
                                  {FVector(320, 300, 50), "hopper_2_low"},
                                  {FVector(-300, -280, 170), "hopper_3_pour_side"}};
    // The whole second is the view: at 2.3 s it is entry 2, whose picture follows at 2.7 s.
    const int32 View = int32(R.StepTime);
    if (View >= 4)
    {
        R.NextStep();
        return;
    }
    const FTransform H = Hopper->GetActorTransform();
    PlaceCameraAt(Pawn, H.TransformPosition(Views[View].Eye), H.TransformPosition(FVector(0, 0, 110)));
    if (R.AtTime(View + 0.7f))
    {
        R.Shot(Views[View].Shot);
    }
}

// Holds the swing at four fixed phases for 0.9 s each, then looks down at the ground in the idle
// phase until 4.5 s. The camera is placed at entry; later ticks just turn it.
void ShovelFirstPerson(AZorvAutoTest& R, AZorvCharacter* Pawn, UWorld* World, const UZorvContentRegistry* Registry, bool bEntry)
{
    if (bEntry)
    {
        const bool bFound = ZorvAutoTest::FindToolDef(Registry, FName("Shovel")) != nullptr;
        R.Check(bFound, "the shovel exists");
        if (bFound)
        {
            ZorvAutoTest::GiveTool(Registry, Pawn, FName("Shovel"), 0);
        }
        ZorvAutoTest::ShowViewModel(Pawn, true);
        LookFromCardSpot(Pawn, World);
    }
    static constexpr float Phases[] = {0.f, 0.3f, 0.55f, 0.8f};
    const int32 Pose = int32(R.StepTime / 0.9f);
    // Read after the entry block has moved the pawn, so the look-at point is worked out from the
    // new place on the first tick too.
    const FVector Camera = Pawn->Camera ? Pawn->Camera->GetComponentLocation() : Pawn->GetActorLocation();
    if (Pose <= 3)
    {
        // Set again on every tick of the pose, so the picture shows this exact phase instead of a
        // moment in a running swing.
        Pawn->ForcedSwingPhase = Phases[Pose];
        AZorvAutoTest::LookAt(Pawn, Camera + 300 * ViewDir(-16, 20));
        // This mark lies in the first pose, so the mesh is checked once, early enough for the
        // result to stand before the first picture at 0.6 s.
        if (R.AtTime(0.3f))
        {
            const FString Mesh = Pawn->ViewModel ? NameOrNone(Pawn->ViewModel->GetStaticMesh()) : FString("none");
            R.Check(Str::EqualsIgnoreCase(Mesh, "SM_Shovel"), Str::Printf("first person shows SM_Shovel (got %s)", Mesh.c_str()));
        }
        if (R.AtTime(0.9f * Pose + 0.6f))
        {
            R.Shot(Str::Printf("shovel_fp_%d", Pose));
        }
    }
    else if (Pose == 4)
    {
        Pawn->ForcedSwingPhase = 0.f;
        AZorvAutoTest::LookAt(Pawn, Camera + 300 * ViewDir(-55, 20));
        if (R.AtTime(4.2f))
        {
            R.Shot("shovel_fp_4_down");
        }
    }
    else
    {
        // -1 lies outside the phases used for the poses. It is set before leaving, so that no
        // forced pose carries over into the later steps.
        Pawn->ForcedSwingPhase = -1.f;
        R.NextStep();
    }
}

// Lays a shovel on the ground as an item, photographs it from two sides and takes it away again.
void DroppedShovel(AZorvAutoTest& R, AZorvCharacter* Pawn, UWorld* World, const UZorvContentRegistry* Registry, bool bEntry)
{
    FPt1PropsRun& S = Run();
    if (bEntry)
    {
        ZorvAutoTest::ShowViewModel(Pawn, false);
        if (Pawn->Inventory)
        {
            // The step before put its shovel in slot 0; choosing slot 1 takes that one out of the
            // hand while the dropped one is in the picture.
            Pawn->Inventory->SetActiveSlot(1);
        }
        // Cleared first, so that the check below fails when the tool definition is missing and
        // nothing is spawned.
        S.DroppedShovel = nullptr;
        if (ZorvAutoTest::FindToolDef(Registry, FName("Shovel")))
        {
            // Dropped from 40 cm above the ground, which keeps it from starting inside the
            // terrain.
            const FVector At = Raised(GroundAt(World, -2450, 1150), 40);
            S.DroppedShovel = AZorvItemActor::SpawnItem(World, ZorvAutoTest::MakeToolItem(Registry, FName("Shovel")), At, FVector::ZeroVector);
        }
        R.Check(S.DroppedShovel.IsValid(), "a dropped shovel lies in the world");
    }
    if (AZorvItemActor* Item = S.DroppedShovel.Get())
    {
        // The item's place is read on every tick because it may still fall or roll; the camera
        // follows it. The second side is taken from 1.5 s, between the two pictures.
        const FVector L = Item->GetActorLocation();
        const FVector Eye = R.StepTime < 1.5f ? FVector(L.X - 120, L.Y - 90, L.Z + 95) : FVector(L.X + 40, L.Y + 120, L.Z + 70);
        PlaceCameraAt(Pawn, Eye, L);
    }
    if (R.AtTime(1.2f))
    {
        R.Shot("shovel_dropped_0");
    }
    if (R.AtTime(2.4f))
    {
        R.Shot("shovel_dropped_1");
    }
    if (R.After(2.6f))
    {
        if (AZorvItemActor* Item = S.DroppedShovel.Get())
        {
            // Removed so that it does not lie about in the pictures of the later steps. The weak
            // pointer guards the case where the item is already gone.
            Item->Destroy();
        }
        S.DroppedShovel = nullptr;
        R.NextStep();
    }
}

// Runs the lid through one opening and closing on a fixed clock: closed at 0.8 s, opened at 1 s,
// measured at 1.55 s, told to clunk at 1.6 s, photographed from the front at 2.6 s and expected
// shut at 5 s. The camera changes at 1, 2.4 and 3.4 s, between those pictures.
void Dumpster(AZorvAutoTest& R, AZorvCharacter* Pawn, AZorvKevinDumpster* Dumpster, bool bEntry)
{
    if (bEntry)
    {
        R.Check(Dumpster != nullptr, "Kevin's dumpster is at camp");
    }
    if (!Dumpster)
    {
        R.NextStep();
        return;
    }
    const FTransform K = Dumpster->GetActorTransform();
    const FVector Target = K.TransformPosition(FVector(0, 0, 95));
    const float T = R.StepTime;
    if (T < 1.f || T >= 3.4f)
    {
        PlaceCameraAt(Pawn, K.TransformPosition(FVector(230, -120, 165)), Target);
    }
    else if (T < 2.4f)
    {
        PlaceCameraAt(Pawn, K.TransformPosition(FVector(150, -40, 230)), K.TransformPosition(FVector(-10, 0, 60)));
    }
    else
    {
        PlaceCameraAt(Pawn, K.TransformPosition(FVector(260, -160, 150)), Target);
    }
    const USceneComponent* Hinge = nullptr;
    TArray<USceneComponent*> Parts;
    Dumpster->GetComponents(Parts);
    for (const USceneComponent* Part : Parts)
    {
        // Takes the component named Hinge, or the last one if there were several; its relative
        // pitch is the lid's opening angle.
        Hinge = NamedLike(Part, "Hinge") ? Part : Hinge;
    }
    const double LidAngle = Hinge ? Hinge->GetRelativeRotation().Pitch : 0.0;
    if (R.AtTime(0.8f))
    {
        R.Shot("dumpster_0_closed");
    }
    if (R.AtTime(1.f))
    {
        static_cast<IZorvInteractable*>(Dumpster)->Interact(Pawn);
    }
    if (R.AtTime(1.55f))
    {
        // The angle has to be read before ClunkLid is called at 1.6 s, as it is meant to show what
        // Interact alone did in 0.55 s.
        R.Check(LidAngle > 50.0, Str::Printf("the dumpster lid swings up on its hinge (%.0f deg)", LidAngle));
        R.Shot("dumpster_1_open_above");
    }
    if (R.AtTime(1.6f))
    {
        Dumpster->ClunkLid();
    }
    if (R.AtTime(2.6f))
    {
        R.Shot("dumpster_2_open_front");
    }
    if (R.AtTime(5.f))
    {
        // The hinge is tested by itself because without one LidAngle is 0, which would pass for a
        // shut lid. The 99 in the message marks that case.
        R.Check(Hinge && std::abs(LidAngle) < 2.0, Str::Printf("and drops shut again (%.1f deg)", Hinge ? LidAngle : 99.0));
        R.Shot("dumpster_3_closed_again");
    }
    if (R.After(5.2f))
    {
        R.NextStep();
    }
}

// A fire nobody has seen for half a second keeps its flames still, and a self-test run draws
// only the frames a picture needs: while the fire is watched, every fourth frame is drawn.
constexpr int32 FireWatchFrameInterval = 4;

// Switches the denser drawing on and off. Calling it again in the same state changes nothing, so
// the night step can ask for it once more without storing the reduced interval as the usual one.
void DrawFramesForFire(bool bWatch)
{
    FPt1PropsRun& S = Run();
    FGameViewport* Viewport = FGameViewport::GetActive();
    if (!Viewport)
    {
        return;
    }
    if (bWatch && S.UsualFrameInterval == 0)
    {
        // Stored as at least 1, since 0 in this field means that nothing has been changed and the
        // interval would then not be put back.
        S.UsualFrameInterval = std::max(Viewport->OffscreenFrameInterval, 1);
        // The smaller of the two is used, so a run that already draws more often is not slowed
        // down: a usual interval of 60 becomes 4, while 2 stays 2.
        Viewport->OffscreenFrameInterval = std::min(S.UsualFrameInterval, FireWatchFrameInterval);
    }
    else if (!bWatch && S.UsualFrameInterval != 0)
    {
        Viewport->OffscreenFrameInterval = S.UsualFrameInterval;
        S.UsualFrameInterval = 0;
    }
}

// The interface is laid out for frames at least 540 pixels high: in a smaller one the hotbar
// and its cards lie below the picture. The cards, the tour's last pictures, are shot in the
// frame enlarged by a whole factor to that height; a self-test run draws only its pictures'
// frames, so the larger frame costs three pictures' worth.
constexpr int32 InterfaceFrameHeight = 540;

void EnlargeFrameForCards()
{
    FGameViewport* Viewport = FGameViewport::GetActive();
    IRenderer* Renderer = Viewport ? &Viewport->GetRenderer() : nullptr;
    const int32 W = Renderer ? Renderer->GetWidth() : 0, H = Renderer ? Renderer->GetHeight() : 0;
    // A height of 0 also stands for no viewport, so this one test covers the missing renderer, the
    // division below and a frame that is tall enough already.
    if (H <= 0 || H >= InterfaceFrameHeight)
    {
        return;
    }
    // Rounds the factor up, and scales both sides by it to keep the picture's shape. At 480x270 it
    // is 809 / 270 = 2, giving 960x540; at 640x360 it is also 2, giving 1280x720.
    const int32 Factor = (InterfaceFrameHeight + H - 1) / H;
    // A window of that size on the frame's desktop (a borderless one keeps the desktop's size).
    Renderer->SetResolution(W * Factor, H * Factor, EWindowMode::Windowed);
    // The size is read back from the renderer, so the log shows what was really set rather than
    // what was asked for.
    UE_LOG(LogZorvane, Display, "AUTOTEST pt1props: the tool cards are shot at %dx%d", Renderer->GetWidth(), Renderer->GetHeight());
}

// The vertical scale of the first flame tongue stands for the height of the flames. Without a
// tongue it is 0 at both readings, so the check that the flames move fails as it should.
float CoreHeight(const AZorvCampfire& Fire)
{
    return Fire.FlameCore && Fire.FlameCore->GetInstanceCount() > 0 ? float(Fire.FlameCore->GetInstanceWorldTransform(0).GetScale3D().Z) : 0.f;
}

// Judges what the fire is made of and how many of its particles are alive at the moment of the
// call. It is called once, 1.7 s into the day step, when the fire has had time to send up licks,
// smoke and sparks.
void CheckFireLooks(AZorvAutoTest& R, const AZorvCampfire& Fire)
{
    const UInstancedStaticMeshComponent* Core = Fire.FlameCore.Get();
    const FString Mesh = Core ? NameOrNone(Core->GetStaticMesh()) : FString("none");
    const FString Material = Core && Core->GetNumMaterials() > 0 ? MaterialName(Core->GetMaterial(0)) : FString("none");
    const int32 Tongues = Core ? Core->GetInstanceCount() : 0;
    R.Check(Str::EqualsIgnoreCase(Mesh, "SM_FireTongue") && Str::EqualsIgnoreCase(Material, "MI_FireFlame") && Tongues >= 3,
            Str::Printf("flames: %d %s tongues on %s", Tongues, Mesh.c_str(), Material.c_str()));

    bool bEmbers = false;
    TArray<UStaticMeshComponent*> Meshes;
    Fire.GetComponents(Meshes);
    for (const UStaticMeshComponent* Each : Meshes)
    {
        if (!NamedLike(Each->GetStaticMesh(), "SM_Campfire"))
        {
            continue;
        }
        for (int32 Slot = 0; Slot < Each->GetNumMaterials(); ++Slot)
        {
            // One glowing slot on any campfire mesh is enough; MaterialName sees through a dynamic
            // instance to its parent.
            bEmbers = bEmbers || Str::EqualsIgnoreCase(MaterialName(Each->GetMaterial(Slot)), "MI_FireEmbers");
        }
    }
    R.Check(bEmbers, "the coals glow (MI_FireEmbers on SM_Campfire)");
    const int32 Licks = Fire.CountLiveLicks(), Puffs = Fire.CountLivePuffs(), Sparks = Fire.CountLiveSparks();
    R.Check(Licks >= 4, Str::Printf("flame licks rise (%d of 9 alive)", Licks));
    R.Check(Puffs >= 3, Str::Printf("smoke rises (%d puffs)", Puffs));
    R.Check(Sparks >= 2, Str::Printf("sparks fly (%d)", Sparks));
}

// Serves both the day and the night step. The marks are not written in the order of time: core
// height at 0.9 and 1.3 s, close pictures at 1.7 and 1.95 s, the camera steps back at 2 s, and the
// view from camp follows at 3 s.
void Campfire(AZorvAutoTest& R, AZorvCharacter* Pawn, UWorld* World, bool bNight, bool bEntry)
{
    FPt1PropsRun& S = Run();
    AZorvCampfire* Fire = nullptr;
    for (AZorvCampfire* Each : TActorRange<AZorvCampfire>(World))
    {
        Fire = Each;
        break;
    }
    const char* TimeWord = bNight ? "night" : "day";
    if (bEntry)
    {
        R.Check(Fire != nullptr, "the campfire is a ZorvCampfire at camp");
        SetFixedHour(S.DayNight.Get(), bNight ? 23.f : 13.f);
        // Reset at each entry, so that the night's flicker is not judged by the readings of the
        // day.
        S.LightLow = 1e9f;
        S.LightHigh = -1e9f;
        DrawFramesForFire(Fire != nullptr);
    }
    if (!Fire)
    {
        // The usual interval is put back here too, in case the fire vanished after the watch had
        // begun.
        DrawFramesForFire(false);
        R.NextStep();
        return;
    }
    const FVector F = Fire->GetActorLocation();
    if (R.StepTime < 2.f)
    {
        PlaceCameraAt(Pawn, FVector(F.X - 260, F.Y - 230, F.Z + 150), FVector(F.X, F.Y, F.Z + 45));
    }
    else
    {
        PlaceCameraAt(Pawn, FVector(F.X - 620, F.Y - 520, F.Z + 260), FVector(F.X, F.Y, F.Z + 60));
    }
    if (Fire->Light)
    {
        // Light units to candelas, so the log reads in the unit the fire is tuned in.
        const float Candelas = Fire->Light->Intensity * AZorvCampfire::CandelasPerLightUnit;
        // Gathered on every tick of the step, so the range takes in the whole 3 s before it is
        // judged and not just the two ends.
        S.LightLow = std::min(S.LightLow, Candelas);
        S.LightHigh = std::max(S.LightHigh, Candelas);
    }
    if (R.AtTime(1.7f))
    {
        R.Shot(Str::Printf("fire_%s_0_close", TimeWord));
        if (!bNight)
        {
            CheckFireLooks(R, *Fire);
        }
    }
    if (R.AtTime(0.9f))
    {
        S.CoreHeight = CoreHeight(*Fire);
    }
    if (R.AtTime(1.3f))
    {
        const float Now = CoreHeight(*Fire);
        // Two readings 0.4 s apart must differ by more than 0.01 in scale, which still flames
        // would not.
        R.Check(std::abs(Now - S.CoreHeight) > 0.01f, Str::Printf("the flames move (core height %.2f -> %.2f)", S.CoreHeight, Now));
    }
    if (R.AtTime(1.95f))
    {
        R.Shot(Str::Printf("fire_%s_0b_close", TimeWord));
    }
    if (R.AtTime(3.f))
    {
        R.Shot(Str::Printf("fire_%s_1_camp", TimeWord));
        // The swing is judged as a share of the brightest reading: 900 to 1000 cd is 0.1 and
        // passes. Testing the high end first avoids a division by 0 and fails a fire without a
        // light.
        R.Check(S.LightHigh > 0.f && (S.LightHigh - S.LightLow) / S.LightHigh > 0.08f,
                Str::Printf("the fire light flickers (%s: %.0f..%.0f cd)", TimeWord, S.LightLow, S.LightHigh));
    }
    if (R.After(3.2f))
    {
        // The day step leaves the denser drawing on, so the flames keep running into the night
        // step; the night step puts it back and returns the hour to 13:00 for the cards.
        if (bNight)
        {
            SetFixedHour(S.DayNight.Get(), 13.f);
            DrawFramesForFire(false);
        }
        R.NextStep();
    }
}

// A tool card's picture: the held tool's card on its pale panel at the bottom right, the
// chosen hotbar slot (of the four in the middle of the bottom edge) ringed in gold and no other,
// and the card's fill pips green for a full bucket and none for an empty one or a shovel.
void JudgeToolCard(AZorvAutoTest& R, const char* Name, int32 ChosenSlot, bool bFull, const FImage& Shot)
{
    // Regions are given as shares of the picture's width and height, so they hold at any frame
    // size with the same layout. The pips' region lies inside the card's.
    const FZorvShotRegion Card = FZorvShotRegion::Measure(Shot, 0.745f, 0.815f, 0.98f, 0.97f);
    const FZorvShotRegion Pips = FZorvShotRegion::Measure(Shot, 0.80f, 0.88f, 0.94f, 0.915f);
    float Chosen = 0.f, Others = 0.f;
    for (int32 Slot = 0; Slot < 4; ++Slot)
    {
        // Slots are 0.054 of the width apart and measured over 0.048, which leaves a gap between
        // neighbours. Slot 1 reaches from 0.450 to 0.498, and the four together from 0.396 to
        // 0.606, about the middle of the picture.
        const float Left = 0.396f + 0.054f * float(Slot);
        const float Gold = FZorvShotRegion::Measure(Shot, Left, 0.88f, Left + 0.048f, 0.97f).GoldShare;
        if (Slot == ChosenSlot)
        {
            Chosen = Gold;
        }
        else
        {
            // The largest share among the others is kept, so a single second ring is enough to
            // fail the check.
            Others = std::max(Others, Gold);
        }
    }
    UE_LOG(LogZorvane, Display, "AUTOTEST card %s: card %s; pips %s; gold ring %.3f on slot %d, at most %.3f on the others", Name, Card.Describe().c_str(),
           Pips.Describe().c_str(), Chosen, ChosenSlot + 1, Others);
    // The limits for a chosen and an unchosen slot lie apart, so a faint ring between 0.02 and
    // 0.04 fails whichever slot it is on.
    R.Check(Card.PaleShare >= 0.6f && Chosen >= 0.04f && Others <= 0.02f,
            Str::Printf("%s: the card on its panel at the bottom right (%.2f pale) and slot %d ringed in gold (%.3f, the others at most %.3f)", Name,
                        Card.PaleShare, ChosenSlot + 1, Chosen, Others));
    R.Check(bFull ? Pips.GreenShare >= 0.2f : Pips.GreenShare <= 0.05f,
            Str::Printf("%s: the card's fill pips are %s (%.2f green)", Name, bFull ? "lit green" : "out", Pips.GreenShare));
}

void JudgedCard(AZorvAutoTest& R, const char* Name, int32 ChosenSlot, bool bFull)
{
    // The picture is judged later, when it exists, so the values are captured by copy. Name is
    // copied as a bare pointer and has to outlive the call; the callers pass string literals.
    R.JudgeShot(Name, [Name, ChosenSlot, bFull](AZorvAutoTest& Runner, const FImage& Shot) { JudgeToolCard(Runner, Name, ChosenSlot, bFull, Shot); });
}

// Shows a full bucket, a shovel and the emptied bucket in turn. Each change of item comes at least
// a second before its picture, so the interface has time to follow.
void ToolCards(AZorvAutoTest& R, AZorvCharacter* Pawn, AZorvPlayerController* Controller, UWorld* World, const UZorvContentRegistry* Registry,
               bool bEntry)
{
    if (bEntry)
    {
        // Done before the HUD is shown, so that the interface appears in the frame it will be
        // photographed in.
        EnlargeFrameForCards();
        ZorvAutoTest::ShowHud(Controller, true);
        ZorvAutoTest::ShowViewModel(Pawn, true);
        LookFromCardSpot(Pawn, World);
        if (const UZorvToolDef* Bucket = ZorvAutoTest::FindToolDef(Registry, FName("Bucket")))
        {
            // Topsoil is preferred, with Soil as the fallback. If neither is known the resource
            // stays null and the amount 0, so the bucket is not filled.
            const FName Soil = Registry->FindResource(FName("Topsoil")) ? FName("Topsoil") : FName("Soil");
            // A capacity is read from a container alone; for another class of tool the amount
            // stays 0.
            const float Litres = Bucket->ToolClass == EZorvToolClass::Container ? Bucket->CapacityLitres : 0.f;
            FZorvItemInstance Item = ZorvAutoTest::MakeToolItem(Registry, FName("Bucket"));
            Item.Resource = Registry->FindResource(Soil);
            Item.Amount = Item.Resource ? Litres : 0.f;
            ZorvAutoTest::HoldItem(Pawn, 1, Item);
        }
    }
    if (R.AtTime(1.2f))
    {
        JudgedCard(R, "card_0_bucket_full", 1, true);
    }
    if (R.AtTime(1.4f))
    {
        ZorvAutoTest::GiveTool(Registry, Pawn, FName("Shovel"), 0);
    }
    if (R.AtTime(2.4f))
    {
        JudgedCard(R, "card_1_shovel", 0, false);
    }
    // The slot count is tested before slot 1 is read, as the inventory may have fewer slots.
    if (R.AtTime(2.6f) && Pawn->Inventory && Pawn->Inventory->Slots.size() > 1)
    {
        // Works on a copy and hands it back through HoldItem, so the hand and the slot both get
        // the emptied bucket. Its resource is kept; just the amount changes.
        FZorvItemInstance Item = Pawn->Inventory->Slots[1];
        Item.Amount = 0.f;
        ZorvAutoTest::HoldItem(Pawn, 1, Item);
    }
    if (R.AtTime(3.6f))
    {
        JudgedCard(R, "card_2_bucket_empty", 1, false);
    }
    if (R.After(3.9f))
    {
        R.NextStep();
    }
}

// --- The river tour ---

/// The first backdrop of the world: the scenery the river runs through.
AZorvBackdrop* FindBackdrop(UWorld* World)
{
    for (AZorvBackdrop* Backdrop : TActorRange<AZorvBackdrop>(World))
    {
        return Backdrop;
    }
    return nullptr;
}

/// The world height of the water line.
double WaterHeight(const AZorvBackdrop& Backdrop)
{
    // WaterZ is in the backdrop's own space, while the trace hits it is compared with are in world
    // space.
    return Backdrop.GetActorTransform().TransformPosition(FVector(0, 0, Backdrop.Settings.WaterZ)).Z;
}

// Reads the first material of the component named Water. Without such a component the answer is
// "none", which fails the name check in MeasureRiver.
FString RiverMaterialName(const AZorvBackdrop& Backdrop)
{
    FString Name = "none";
    TArray<UMeshComponent*> Parts;
    Backdrop.GetComponents(Parts);
    for (const UMeshComponent* Part : Parts)
    {
        if (NamedLike(Part, "Water") && Part->GetNumMaterials() > 0 && Part->GetMaterial(0))
        {
            Name = Part->GetMaterial(0)->GetName();
        }
    }
    return Name;
}

/// The river's cross-sections, counted in 25 cm samples of the backdrop's own ground.
struct FRiverScan
{
    // Both counts add up over all the rows scanned into one FRiverScan; MeasureRiver turns them
    // into averages.
    int32 WaterSamples = 0;
    int32 BankSamples = 0;
    /// The outermost water samples of the row through the backdrop's origin, from the centre line.
    double NearWater = 0.0, FarWater = 0.0;
    // Tells whether the two offsets hold anything yet, because 0 is itself a valid offset, the
    // centre line.
    bool bFoundWater = false;
};

constexpr double RiverSampleCm = 25.0;
constexpr double RiverScanHalfCm = 2600.0;

/// One row straight across the river, Along cm down it.
void ScanRiverRow(const UWorld* World, const AZorvBackdrop& Backdrop, const AZorvCharacter* Pawn, double Along, bool bKeepOffsets,
                  FRiverScan& Scan)
{
    const double W = WaterHeight(Backdrop);
    FCollisionQueryParams Params{RiverTagName()};
    ZorvCritters::IgnoreActor(Pawn, Params);
    // Both ends are included: 5200 / 25 + 1 = 209 samples, from -2600 to 2600 cm about the centre
    // line.
    const int32 Samples = int32(2.0 * RiverScanHalfCm / RiverSampleCm) + 1;
    for (int32 I = 0; I < Samples; ++I)
    {
        const double Offset = -RiverScanHalfCm + RiverSampleCm * I;
        const FVector P = RiverPointLocal(Backdrop, Along, Offset);
        FHitResult Hit;
        const bool bHit = World->LineTraceSingleByChannel(Hit, Raised(P, 3000), Raised(P, -3000), ECC_WorldStatic, Params);
        // A hit on any other actor counts as Neither, so something standing on the bank lowers the
        // counts and does not pass for ground.
        const EZorvRiverSample Sample = ClassifyRiverSample(bHit && Hit.GetActor() == &Backdrop, Hit.ImpactPoint.Z, W);
        if (Sample == EZorvRiverSample::Water)
        {
            Scan.WaterSamples += 1;
            if (bKeepOffsets)
            {
                Scan.NearWater = Scan.bFoundWater ? std::min(Scan.NearWater, Offset) : Offset;
                Scan.FarWater = Scan.bFoundWater ? std::max(Scan.FarWater, Offset) : Offset;
                Scan.bFoundWater = true;
            }
        }
        else if (Sample == EZorvRiverSample::Bank)
        {
            Scan.BankSamples += 1;
        }
    }
}

/// The river measured once: its material, its width against its banks, the meadow above it and
/// the beaver's way in. Keeps the exit point for the last view.
void MeasureRiver(AZorvAutoTest& R, AZorvCharacter* Pawn, UWorld* World, const AZorvBackdrop& Backdrop)
{
    const FString Material = RiverMaterialName(Backdrop);
    R.Check(Str::StartsWith(Material, "M_River", ESearchCase::IgnoreCase) || Str::StartsWith(Material, "MI_River", ESearchCase::IgnoreCase),
            Str::Printf("the river water is the river material (%s)", Material.c_str()));

    FRiverScan Scan;
    // Three rows along the river even out its bends. The offsets are kept for the middle row
    // alone, as one row's edges mean little when mixed with another's.
    for (const double Along : {-3000.0, 0.0, 2500.0})
    {
        ScanRiverRow(World, Backdrop, Pawn, Along, Along == 0.0, Scan);
    }
    const double W = WaterHeight(Backdrop);
    // Samples of 25 cm over three rows; the bank samples over two banks as well.
    const double Width = Scan.WaterSamples * (RiverSampleCm / 3.0);
    // For example, 180 water samples make a width of 1500 cm, and 72 bank samples make 300 cm for
    // each bank; that passes, as 300 is less than 0.4 times 1500.
    const double Bank = Scan.BankSamples * (RiverSampleCm / 6.0);
    UE_LOG(LogZorvane, Log, "AUTOTEST river: water %.0f cm wide (%.0f..%.0f at y 0), each stony bank %.0f cm, water z %.0f", Width, Scan.NearWater,
           Scan.FarWater, Bank, W);
    R.Check(Width >= 1400.0, Str::Printf("the river is wide water (%.0f cm across)", Width));
    R.Check(Bank < 0.4 * Width, Str::Printf("its stony banks are narrower than the water (%.0f cm each vs %.0f)", Bank, Width));

    const FTransform B = Backdrop.GetActorTransform();
    const double Centre = Backdrop.RiverCentreAt(0.f);
    const FVector Meadow = Pt1GroundZ(World, B.TransformPosition(FVector(Centre - 2600.0, 0, 0)));
    UE_LOG(LogZorvane, Log, "AUTOTEST river: meadow at the fence side %.0f cm, %.0f cm above the water", Meadow.Z, Meadow.Z - W);

    // Where the beaver leaves the site: the best river spot among the first few hiding spots
    // near the site's edge facing the river.
    const FVector Edge = Pt1GroundZ(World, B.TransformPosition(FVector(Centre - 3600.0, 0, 0)));
    FZorvCritterSpot Spot;
    bool bRiverSpot = false;
    // Stops at the first spot of the river kind. If none of the four ranks gives one, Spot holds
    // the last one tried and bRiverSpot stays false, which fails the check below.
    for (int32 Rank = 0; Rank < 4 && !bRiverSpot; ++Rank)
    {
        Spot = ZorvCritters::FindCrackSpot(World, Edge, nullptr, Rank);
        bRiverSpot = Spot.bValid && Spot.Kind == EZorvCritterSpotKind::River;
    }
    // The ground 130 cm further on in the direction the spot faces, where the water should be
    // deeper.
    const FVector Deeper = Pt1GroundZ(World, Spot.Location + 130.0 * Spot.Facing);
    // Depths below the water line, so they are positive under water. With the water at -100, a
    // spot at -125 is 25 cm deep and ground at -150 is 50 cm deep; 50 is more than 25 + 10, so
    // this passes.
    const double Knee = W - Spot.Location.Z, Dive = W - Deeper.Z;
    R.Check(bRiverSpot && Knee > 8.0 && Knee < 40.0 && Dive > Knee + 10.0,
            Str::Printf("the river exit: knee-deep where a beaver goes in (%.0f cm), deeper where he dives (%.0f cm)", Knee, Dive));
    // Stored even when the check failed, so the last picture shows the place that was judged.
    Run().RiverExit = Spot.Location;
}

/// The river's views: steps 1 to 9, each its shot, its hour, its eye and what it looks at.
struct FRiverView
{
    const char* Shot;
    float Hour;
    FVector Eye, Target;
};

// Works out one view from its step number. It is called on every tick and traces the ground anew
// each time, so its eyes must not depend on where the floating pawn is.
FRiverView RiverView(int32 Step, const UWorld* World, const AZorvBackdrop& Backdrop)
{
    const double W = WaterHeight(Backdrop), Half = Backdrop.Settings.RiverHalfWidthCm;
    auto OnWater = [&](double Along, double Across) { return Raised(RiverPointLocal(Backdrop, Along, Across), W); };
    // Stands on the ground at a river coordinate, at the given height above it. Negative values of
    // Across are the side of the river with the fence and the meadow.
    auto Bankside = [&](double Along, double Across, double Height) { return Raised(Pt1GroundZ(World, RiverPointLocal(Backdrop, Along, Across)), Height); };
    const FVector Exit = Run().RiverExit;
    switch (Step)
    {
    case 1:
    {
        const FVector Eye = Raised(GroundAt(World, 6083, -6133), 165);
        return {"river_0_note21", 13.f, Eye, Eye + 500 * ViewDir(-13, 312)};
    }
    case 2:
        return {"river_1_fence", 13.f, Bankside(0, -2700, 165), OnWater(900, 0)};
    case 3:
        return {"river_2_close", 13.f, Bankside(-1800, -Half - 320, 150), OnWater(-1100, -0.2 * Half)};
    case 4:
        return {"river_3_over_water", 13.f, Raised(RiverPointLocal(Backdrop, -2900, -0.3 * Half), W + 240), OnWater(-600, 0)};
    case 5:
        return {"river_4_camp", 13.f, Raised(GroundAt(World, -4300, 200), 165), OnWater(200, 0)};
    case 6:
        return {"river_5_dig", 13.f, Raised(GroundAt(World, 3000, -400), 165), OnWater(-400, 0)};
    // This view and the next repeat the eyes and targets of steps 2 and 3 at 19.3 hours, so the
    // dusk pictures can be laid beside the daylight ones. A change to one of a pair belongs in the
    // other as well.
    case 7:
        return {"river_6_dusk_fence", 19.3f, Bankside(0, -2700, 165), OnWater(900, 0)};
    case 8:
        return {"river_7_dusk_close", 19.3f, Bankside(-1800, -Half - 320, 150), OnWater(-1100, -0.2 * Half)};
    // Step 9 in practice, since RiverTour ends the run beyond LastRiverView.
    default:
        return {"river_8_critter_exit", 13.f, Raised(GroundAt(World, Exit.X - 380, Exit.Y - 330), 150), FVector(Exit.X + 60, Exit.Y, Exit.Z + 10)};
    }
}

constexpr int32 LastRiverView = 9;

// Step 0 waits and measures, steps 1 to 9 photograph for 1.6 s each, and the step after them ends
// the run.
void RiverTour(AZorvAutoTest& R, AZorvCharacter* Pawn, AZorvPlayerController* Controller, UWorld* World, AZorvGameState* GameState,
               const AZorvTerrainActor* Terrain, bool bEntry)
{
    AZorvBackdrop* Backdrop = FindBackdrop(World);
    if (R.Step == 0)
    {
        // The backdrop's ground is worked out on the workers: its probes wait until it is in.
        if (R.After(4.f) && Terrain && Terrain->VoxelWorld && GameState && Backdrop && !Backdrop->IsBuildPending())
        {
            FloatAsCamera(Pawn, Controller, World, *GameState);
            MeasureRiver(R, Pawn, World, *Backdrop);
            R.NextStep();
        }
        return;
    }
    if (R.Step > LastRiverView)
    {
        // The HUD was hidden at the start and is shown again before the run finishes.
        ZorvAutoTest::ShowHud(Controller, true);
        R.Finish();
        return;
    }
    if (!Backdrop)
    {
        R.Finish();
        return;
    }
    const FRiverView View = RiverView(R.Step, World, *Backdrop);
    if (bEntry)
    {
        // The hour is set once at entry, which leaves 1.4 s for the light to change before the
        // picture; the camera is placed on every tick.
        SetFixedHour(Run().DayNight.Get(), View.Hour);
    }
    PlaceCameraAt(Pawn, View.Eye, View.Target);
    if (R.AtTime(1.4f))
    {
        R.Shot(View.Shot);
    }
    if (R.After(1.6f))
    {
        R.NextStep();
    }
}
} // namespace

// Advances the running scenario by one tick. It answers false for a scenario that is not one of
// its three, so the caller knows that nothing was done here.
bool AZorvAutoTest::StepPt1Props(AZorvCharacter* Character, AZorvPlayerController* Controller)
{
    const bool bCard = Str::EqualsIgnoreCase(Scenario, "pt1card");
    if (!bCard && !Str::EqualsIgnoreCase(Scenario, "pt1props") && !Str::EqualsIgnoreCase(Scenario, "pt1river"))
    {
        return false;
    }
    UWorld* World = GetWorld();
    AZorvGameState* GameState = World ? World->GetGameState<AZorvGameState>() : nullptr;
    const AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
    const UZorvContentRegistry* Registry = UZorvContentRegistry::Get(this);
    const AZorvComedyDirector* Director = AZorvComedyDirector::Get(this);
    // Stays null when there is no director or its dumpster is of another class; the Dumpster step
    // then records the failure and moves on.
    AZorvKevinDumpster* KevinDumpster = Director ? Cast<AZorvKevinDumpster>(Director->Dumpster.Get()) : nullptr;
    // True on the first tick of each step. It has to be worked out before the step runs and
    // changes Step, and the stored value must be updated on every tick, or the set-up of a step
    // would be repeated or left out.
    const bool bEntry = LastSeenStep != Step;
    LastSeenStep = Step;
    if (Str::EqualsIgnoreCase(Scenario, "pt1river"))
    {
        RiverTour(*this, Character, Controller, World, GameState, Terrain, bEntry);
        return true;
    }
    switch (Step)
    {
    case 0:
        if (After(4.f) && Terrain && Terrain->VoxelWorld && GameState && Registry)
        {
            FloatAsCamera(Character, Controller, World, *GameState);
            if (bCard)
            {
                // The card scenario skips the tour by jumping to its last picture step. The clock
                // is reset by hand because more than 4 s have passed by now, later than all the
                // card marks. LastSeenStep still holds 0, so the next tick counts as an entry.
                Step = CardStep;
                StepTime = 0.f;
            }
            else
            {
                NextStep();
            }
        }
        break;
    case 1:
        if (After(0.5f))
        {
            // Has to come before step 2, whose corner views read the corners stored here.
            CheckFence(*this, World);
            NextStep();
        }
        break;
    case 2:
        FenceViews(*this, Character, World);
        break;
    case 3:
        SellHopper(*this, Character, World, GameState, bEntry);
        break;
    case 4:
        ShovelFirstPerson(*this, Character, World, Registry, bEntry);
        break;
    case 5:
        DroppedShovel(*this, Character, World, Registry, bEntry);
        break;
    case 6:
        Dumpster(*this, Character, KevinDumpster, bEntry);
        break;
    case 7:
    case 8:
        // Step 7 is the day and step 8 the night. They stay neighbours, because the denser drawing
        // begun in the first is ended in the second.
        Campfire(*this, Character, World, Step == 8, bEntry);
        break;
    case CardStep:
        ToolCards(*this, Character, Controller, World, Registry, bEntry);
        break;
    // Reached from the cards, whether the whole tour or the card scenario led there.
    default:
        ZorvAutoTest::ShowHud(Controller, true);
        Finish();
        break;
    }
    return true;
}
