// "polishtour": every art piece of the site laid out in display groups on the meadow beside the
// camp, one photograph a group (and views of the camp, its office, hopper and pump room), then
// an audit that the pieces show the game's own meshes and no engine placeholder shape.
// One step lays the tour out; each later step puts the camera on one planned point for 3 s.

#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/Physics/SphereComponent.h"
#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Engine/Render/Components/SkeletalMeshComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/HUD.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Building/ZorvPlaceable.h"
#include "Zorvane/Building/ZorvSellHopper.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvBulkContainer.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Physics/ZorvHangingLampComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Rails/ZorvMineCart.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Vehicles/ZorvWheelbarrow.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

namespace
{
/// One planned photograph: with bAbsolute Target is a world point, else x and y of one and, as
/// z, the height above the ground there; the camera stands at the target plus CameraOffset.
struct FZorvTourShot
{
    FString Name;
    FVector Target;
    FVector CameraOffset;
    bool bAbsolute = false;
};

// One list shared by all steps: LayOut fills it in step 0, and step N then reads entry N - 1. It
// is a function-local static, so it outlives the test actor and has to be cleared before a new
// layout.
TArray<FZorvTourShot>& TourShots()
{
    static TArray<FZorvTourShot> Shots;
    return Shots;
}

// Weak pointers, because the world owns the pieces and may destroy one during the tour. A dead
// piece keeps its entry, so readers must test Get() for null, and the array size counts pieces
// laid, not pieces still alive.
TArray<TWeakObjectPtr<AActor>>& TourPieces()
{
    static TArray<TWeakObjectPtr<AActor>> Pieces;
    return Pieces;
}
} // namespace

namespace ZorvAutoTestPolishArt
{
/// The tour's ground under Point: world-static, 3000 cm above to 3000 cm below, ignoring the
/// pawn and every piece laid so far; Point itself when nothing is hit.
FVector PolishGroundZ(const UWorld* World, const AActor* Pawn, const FVector& Point)
{
    // The trace is vertical, so a hit keeps the X and Y of Point and replaces its Z with the
    // surface height. The result is a full position, not just a height.
    FCollisionQueryParams Params{FName("PolishGround")};
    if (Pawn)
    {
        Params.AddIgnoredActor(uint64(Pawn->GetUniqueID()) + 1);
    }
    // Without this a piece laid on an occupied spot would be set on top of its neighbour, and a
    // shot aimed at a group would take its height from a roof instead of the ground. Anything
    // spawned for the tour that could lie under a later trace belongs in TourPieces.
    for (const TWeakObjectPtr<AActor>& Piece : TourPieces())
    {
        if (const AActor* Actor = Piece.Get())
        {
            Params.AddIgnoredActor(uint64(Actor->GetUniqueID()) + 1);
        }
    }
    FHitResult Hit;
    if (World->LineTraceSingleByChannel(Hit, Point + FVector(0, 0, 3000), Point - FVector(0, 0, 3000), ECC_WorldStatic, Params))
    {
        return Hit.ImpactPoint;
    }
    return Point;
}

/// The placeable of Id on the tour's ground under Point, as a fresh placement; a failed check
/// names an id without a placeable.
AZorvPlaceable* SpawnPlaceable(AZorvAutoTest& Runner, const UZorvContentRegistry* Registry, const AActor* Pawn, const char* Id, const FVector& Point,
                               float Yaw)
{
    // A null registry gives a null tool, so it ends in the same failed check as an unknown id. The
    // tool is tested before its PlaceableClass is read.
    const UZorvToolDef* Tool = Registry ? Registry->FindTool(FName(Id)) : nullptr;
    if (!Tool || !UZorvToolDef::LoadPlaceableClass(Tool->PlaceableClass))
    {
        Runner.Check(false, Str::Printf("polishtour: no placeable for %s", Id));
        return nullptr;
    }
    UWorld* World = Runner.GetWorld();
    const FVector At = PolishGroundZ(World, Pawn, Point);
    AZorvPlaceable* Placeable = ZorvAutoTest::SpawnFreshKitAt(World, Registry, FName(Id), FTransform(FRotator(0.0, Yaw, 0.0), At));
    // The spawn itself can still yield null, which is returned as is. Callers that go on to use
    // the piece have to test it.
    if (Placeable)
    {
        TourPieces().push_back(Placeable);
    }
    return Placeable;
}

/// A static-mesh actor showing the art mesh Name ("/Game/Zorvane/Art/Props/<Name>" unless Name
/// is a path) on the tour's ground under Point raised by Height; every call checks the load.
AActor* SpawnArtMesh(AZorvAutoTest& Runner, const AActor* Pawn, const char* Name, const FVector& Point, float Yaw, float Scale, float Height)
{
    // A bare name is doubled into package and object: "SM_Tent" becomes
    // "/Game/Zorvane/Art/Props/SM_Tent.SM_Tent". A name with a slash is taken as the complete
    // object path.
    const FString Path = Str::Contains(Name, "/") ? FString(Name) : Str::Printf("/Game/Zorvane/Art/Props/%s.%s", Name, Name);
    UStaticMesh* Mesh = Cast<UStaticMesh>(FSoftObjectPath(Path).TryLoad());
    Runner.Check(Mesh != nullptr, Str::Printf("polishtour: mesh %s loads", Name));
    if (!Mesh)
    {
        return nullptr;
    }
    UWorld* World = Runner.GetWorld();
    const FVector At = PolishGroundZ(World, Pawn, Point) + FVector(0, 0, Height);
    FActorSpawnParameters Params;
    // Some pieces share a spot on purpose, such as the campfire and its flame or the scaffold
    // frame and its deck. Other collision handling could shift or refuse the second one.
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    AActor* Actor = World->SpawnActor<AActor>(AActor::StaticClass(), At, FRotator(0.0, Yaw, 0.0), Params);
    if (!Actor)
    {
        return nullptr;
    }
    // A plain AActor has no root component, so there is nothing to hold the transform given to
    // SpawnActor. The mesh component is made the root first, and location, rotation and scale are
    // then set on it; without that step the piece would not stand at At.
    UStaticMeshComponent* Shape = NewObject<UStaticMeshComponent>(Actor, nullptr, FName("Art"));
    Shape->SetMobility(EComponentMobility::Movable);
    Shape->SetStaticMesh(Mesh);
    Actor->SetRootComponent(Shape);
    Shape->RegisterComponent();
    Shape->SetWorldLocationAndRotation(At, FRotator(0.0, Yaw, 0.0));
    Shape->SetWorldScale3D(FVector(Scale));
    TourPieces().push_back(Actor);
    return Actor;
}
} // namespace ZorvAutoTestPolishArt

namespace
{
using namespace ZorvAutoTestPolishArt;

// Shots are taken in the order of these calls, one step each, so the number in a name is only a
// label and does not sort anything.
void Plan(const char* Name, const FVector& Target, const FVector& Offset, bool bAbsolute = false)
{
    TourShots().push_back({Name, Target, Offset, bAbsolute});
}

// Lays the groups in rows of rising Y, and plans the cameras of those rows on the lower-Y side
// looking across. Registry is used unchecked and must not be null. Plan only stores a relative
// target; its ground height is traced later, when the shot's step runs.
void LayOut(AZorvAutoTest& R, AZorvCharacter* Pawn, const UZorvContentRegistry* Registry)
{
    auto Place = [&](const char* Id, double X, double Y, float Yaw, double Z = 0.0) {
        return SpawnPlaceable(R, Registry, Pawn, Id, FVector(X, Y, Z), Yaw);
    };
    auto Art = [&](const char* Name, double X, double Y, float Yaw, float Height = 0.f) { SpawnArtMesh(R, Pawn, Name, FVector(X, Y, 0), Yaw, 1.f, Height); };
    // May be null if the registry has no such resource. The loads and piles below each test it, so
    // the pieces still appear, only empty.
    UZorvResourceDef* Soil = Registry->FindResource(FName("Soil"));

    const char* Ladders[] = {"Ladder", "TimberLadder", "Ladderway", "CagedLadderway", "RackClimber"};
    // The ladders stand at X -2900, -2790, -2680, -2570 and -2460, so the shot aims at the middle
    // one.
    for (int32 I = 0; I < 5; ++I)
    {
        Place(Ladders[I], -2900 + 110 * I, 900, 270);
    }
    Plan("01_ladders", FVector(-2680, 900, 140), FVector(160, -520, 60));
    Place("SupportBeam", -2000, 900, 0);
    Place("SteelArch", -1650, 900, 0);
    Plan("02_supports", FVector(-1825, 900, 120), FVector(380, -560, 60));
    if (const AZorvPlaceable* Headframe = Place("Headframe", -800, 900, 0))
    {
        // The lamp's real position is used when the headframe has one. Otherwise a fixed point in
        // the headframe's own space is turned into world space, so it follows the actor's position
        // and yaw.
        const UZorvHangingLampComponent* Hanging = Headframe->FindComponentByClass<UZorvHangingLampComponent>();
        const FVector LampAt = Hanging && Hanging->Lamp ? Hanging->Lamp->GetComponentLocation()
                                                        : Headframe->GetActorTransform().TransformPosition(FVector(110, 125, 260));
        // Horizontal direction from the headframe's origin to the lamp, so the camera stands
        // outside the frame. For the fallback point (110, 125) it is about (0.66, 0.75), which
        // puts the camera near (99, 113, -110) from the target. A lamp right above the origin
        // gives a zero vector, and the camera then looks straight up from below.
        FVector Out = LampAt - Headframe->GetActorLocation();
        Out.Z = 0.0;
        Out = Out.SizeSquared() < 1e-8 ? FVector::ZeroVector : Out.GetSafeNormal();
        // Close and from below: at a small frame the green shade seen level from 2.3 m is a few
        // pixels lost against the pines; from here it hangs against the sky.
        Plan("02b_headframe_lamp", LampAt - FVector(0, 0, 8), FVector(150 * Out.X, 150 * Out.Y, -110), true);
    }
    for (int32 I = 0; I < 4; ++I)
    {
        Art("SM_RailTrack", -2900 + 200 * I, 1800, 0);
    }
    Place("MineCart", -2750, 1800, 0, 18);
    // Cast accepts null, so a failed placement skips the load as well.
    if (AZorvPlaceable* Loaded = Place("MineCart", -2430, 1800, 0, 18); Cast<AZorvMineCart>(Loaded) && Soil)
    {
        // AddBulk belongs to the interface, which is reached by a cross-cast from the actor's
        // run-time type. The result is used unchecked, so the class tested in the condition has to
        // implement IZorvBulkContainer.
        dynamic_cast<IZorvBulkContainer*>(static_cast<AActor*>(Loaded))->AddBulk(Soil, 400.f, nullptr);
    }
    Plan("03_rails_carts", FVector(-2600, 1800, 60), FVector(-140, -460, 150));
    Plan("04_cart_close", FVector(-2750, 1800, 60), FVector(160, -230, 80));
    Place("InclineWinch", -1800, 1800, 270);
    Plan("05_incline_winch", FVector(-1800, 1800, 60), FVector(220, -300, 120));
    Art("SM_Tent", -2900, 2700, -25);
    Art("SM_PicnicTable", -2540, 2700, 18);
    Art("SM_Cooler", -2540, 2540, -35);
    Art("SM_CampChair", -2280, 2660, 210);
    Art("SM_CampChair", -2140, 2760, 160);
    Art("SM_Campfire", -2200, 2500, 0);
    Art("SM_CampfireFlame", -2200, 2500, 0);
    Plan("06_camp_dressing", FVector(-2520, 2640, 60), FVector(60, -620, 170));
    Art("SM_Pallet", -1900, 2550, 10);
    Art("SM_FenceSegment", -1900, 2820, 0);
    Art("SM_FencePost", -1700, 2820, 0);
    Art("SM_Workbench", -1600, 2550, 270);
    Plan("07_camp_bits", FVector(-1750, 2700, 50), FVector(60, -560, 160));
    Art("SM_SiteCabin", -1000, 2700, 270);
    Plan("08_office_cabin", FVector(-1000, 2700, 160), FVector(380, -760, 60));
    Art("SM_SiteOffice", 0, 2700, 270);
    Plan("09_site_office", FVector(0, 2700, 160), FVector(500, -900, 100));
    Place("BlastingBox", -2900, 3600, 250);
    Art("SM_DynamiteStick", -2830, 3560, 30, 3);
    Art("SM_DynamiteBundle", -2790, 3610, -20, 4);
    Art("SM_ShapedCharge", -2740, 3570, 0, 2);
    Art("SM_MiningCharge", -2680, 3610, 40, 2);
    Plan("10_explosives", FVector(-2800, 3600, 15), FVector(50, -150, 70));
    Art("SM_TimeCapsule", -2520, 3600, 200);
    Plan("10b_time_capsule", FVector(-2520, 3600, 35), FVector(110, -120, 40));
    const char* Finds[] = {"SM_Garnet",  "SM_QuartzCrystal", "SM_GoldNugget", "SM_Geode",     "SM_BoneFragment", "SM_Ammonite",
                           "SM_Trilobite", "SM_RustedGear", "SM_OldBadge",   "SM_AlloyShard", "SM_Ingot",        "SM_GlassBlock"};
    for (int32 I = 0; I < 12; ++I)
    {
        // Two rows of six, 32 cm apart in X and 40 cm in Y. Find 7 has I % 6 = 1 and I / 6 = 1, so
        // it lies at X -2268, Y 3640 with a yaw of 140. The shot aims at the centre of the grid,
        // (-2220, 3620).
        Art(Finds[I], -2300 + 32 * (I % 6), 3600 + 40 * (I / 6), 20.f * I, 2);
    }
    Plan("11_finds", FVector(-2220, 3620, 5), FVector(0, -105, 75));
    const char* Loose[] = {"Shovel", "Pickaxe", "Bucket", "Scanner", "Dynamite"};
    for (int32 I = 0; I < 5; ++I)
    {
        // An unknown tool is passed over without a failed check, unlike in SpawnPlaceable.
        if (UZorvToolDef* Tool = Registry->FindTool(FName(Loose[I])))
        {
            const FVector At = PolishGroundZ(R.GetWorld(), Pawn, FVector(-1700 + 70 * I, 3600, 0)) + FVector(0, 0, 30);
            if (AZorvItemActor* Item = AZorvItemActor::SpawnItem(R.GetWorld(), FZorvItemInstance::MakeTool(Tool), At, FVector::ZeroVector))
            {
                TourPieces().push_back(Item);
            }
        }
    }
    // A null Soil ends the loop before its first pass. The amounts grow from pile to pile: 20, 35,
    // 50 and 65.
    for (int32 I = 0; Soil && I < 4; ++I)
    {
        AZorvPileActor::SpawnOrTopUp(R.GetWorld(), Soil, 20.f + 15.f * I, FVector(-1650 + 80 * I, 3760, 50), true);
    }
    Plan("12_loose_items", FVector(-1560, 3660, 10), FVector(40, -330, 170));
    const char* Storage[] = {"StorageBin", "BigBin", "Silo", "OrePassBin"};
    double X = -2900;
    for (int32 I = 0; I < 4; ++I)
    {
        Place(Storage[I], X, 4700, 200);
        // The gap widens with each bin, by 220, 310 and then 400, which puts the four at X -2900,
        // -2680, -2370 and -1970. A bin added to the list needs the loop count and the shot's
        // framing changed too.
        X += 220 + 90 * I;
    }
    Plan("13_storage", FVector(-2400, 4700, 120), FVector(200, -1100, 260));
    Place("HeadframeBin", -200, 3700, 200);
    Plan("13b_headframe_bin", FVector(-200, 3700, 180), FVector(500, -900, 140));
    Place("Charger", -1200, 4700, 240);
    Place("VentFan", -950, 4700, 240);
    if (AZorvPlaceable* Barrow = Place("Wheelbarrow", -650, 4700, 200); Cast<AZorvWheelbarrow>(Barrow) && Soil)
    {
        dynamic_cast<IZorvBulkContainer*>(static_cast<AActor*>(Barrow))->AddBulk(Soil, 60.f, nullptr);
    }
    Plan("14_camp_kit", FVector(-920, 4700, 70), FVector(150, -520, 140));
    Plan("14b_barrow_load", FVector(-650, 4700, 50), FVector(-60, -150, 130));
    Place("CargoLift", 0, 4700, 200);
    Plan("15_cargo_lift", FVector(0, 4700, 120), FVector(330, -520, 100));
    const char* Scaffold[] = {"SM_Scaf_BaseJack", "SM_Scaf_Pole_2m",   "SM_Scaf_Pole_1m",   "SM_Scaf_Beam_2m", "SM_Scaf_Beam_1m",
                              "SM_Scaf_Deck_2x1m", "SM_Scaf_Deck_1x1m", "SM_Scaf_Ladder_2m", "SM_Scaf_Rail_2m", "SM_Scaf_Rail_1m"};
    for (int32 I = 0; I < 10; ++I)
    {
        Art(Scaffold[I], -1200 + 120 * I, 1800, 90);
    }
    Plan("16_scaffold_kit", FVector(-660, 1800, 80), FVector(80, -760, 180));
    Art("SM_ScaffoldFrame", 500, 1800, 0);
    // The 200 is measured from the ground, not from the top of the frame at the same spot, because
    // the ground trace ignores pieces already laid.
    Art("SM_ScaffoldDeck", 500, 1800, 0, 200);
    Plan("17_camp_scaffold", FVector(500, 1800, 140), FVector(300, -520, 40));
    Plan("19_camp_from_spawn", FVector(-5600, 400, 100), FVector(1200, -500, 80));
    Plan("20_camp_office", FVector(-5700, -250, 150), FVector(800, 350, 30));
    // Only the first hopper found is photographed. With none in the world the shot is not planned
    // and the tour is one step shorter.
    for (const AZorvSellHopper* Hopper : TActorRange<AZorvSellHopper>(R.GetWorld()))
    {
        Plan("22_camp_hopper", Hopper->GetActorLocation() + FVector(0, 0, 100), FVector(-330, -170, 120), true);
        break;
    }
    // Absolute, because this point lies at Z -800: a ground trace coming from above would stop at
    // the first surface over it.
    Plan("21_pump_room", FVector(-2300, -1700, -800), FVector(-420, -260, 130), true);
}

/// Counts the visible art mesh components of the tour's pieces and logs the ones that show an
/// engine placeholder shape.
void Audit(AZorvAutoTest& R)
{
    int32 ArtComponents = 0;
    FString Placeholders;
    for (const TWeakObjectPtr<AActor>& Piece : TourPieces())
    {
        const AActor* Actor = Piece.Get();
        if (!Actor)
        {
            continue;
        }
        TArray<UStaticMeshComponent*> Shapes;
        Actor->GetComponents<UStaticMeshComponent>(Shapes);
        for (const UStaticMeshComponent* Shape : Shapes)
        {
            const UStaticMesh* Mesh = Shape->GetStaticMesh();
            // Instanced meshes, hidden components and components without a mesh count neither as
            // art nor as placeholders.
            if (Cast<UInstancedStaticMeshComponent>(Shape) || !Shape->IsVisible() || !Mesh)
            {
                continue;
            }
            if (!Str::StartsWith(Mesh->GetPathName(), "/Engine/", ESearchCase::IgnoreCase))
            {
                ArtComponents += 1;
            }
            else if (Placeholders.size() < 800)
            {
                Placeholders += Str::Printf("%s/%s=%s ", Actor->GetClass()->GetName().c_str(), Shape->GetName().c_str(), Mesh->GetName().c_str());
            }
        }
    }
    UE_LOG(LogZorvane, Display, "AUTOTEST polishtour engine-shape components: %s", Placeholders.empty() ? "(none)" : Placeholders.c_str());
    // Only the number of art components decides this check; placeholder shapes are reported in the
    // log line above. The piece count includes pieces that have since been destroyed.
    R.Check(ArtComponents > 60, Str::Printf("polishtour: %d art mesh components on %d spawned pieces", ArtComponents, int32(TourPieces().size())));
    R.Finish();
}
} // namespace

// Returns false only for another scenario. For this one it returns true on every call, also while
// it is just waiting. Character must not be null.
bool AZorvAutoTest::StepPolishTour(AZorvCharacter* Character, AZorvPlayerController* Controller)
{
    if (!Str::EqualsIgnoreCase(Scenario, "polishtour"))
    {
        return false;
    }
    UWorld* World = GetWorld();
    AZorvGameState* GameState = World ? World->GetGameState<AZorvGameState>() : nullptr;
    const AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
    const UZorvContentRegistry* Registry = UZorvContentRegistry::Get(this);
    // True only on the first call within a step, which lets the camera move happen once while the
    // rest runs on each call.
    const bool bEntry = LastSeenStep != Step;
    LastSeenStep = Step;
    // Clean pictures: no HUD, no first-person tool in front of the camera.
    if (AHUD* Hud = Controller ? Controller->GetHUD() : nullptr)
    {
        Hud->bShowHUD = false;
    }
    if (Character->ViewModel)
    {
        Character->ViewModel->SetVisibility(false, true);
    }
    // The arms are no child of the tool here, and would hold up an empty hand in every picture.
    if (Character->ViewArms)
    {
        Character->ViewArms->SetVisibility(false, true);
    }
    if (Step == 0)
    {
        // The layout needs the terrain's voxel world, the registry and the game state, so step 0
        // keeps waiting past the 4 s until all of them exist.
        if (After(4.f) && Terrain && Terrain->VoxelWorld && Registry && GameState)
        {
            GameState->bRelaxed = true;
            // The character is placed once per shot and then has to hang in the air for 3 s; with
            // gravity it would sink out of the planned view.
            Character->GetCharacterMovement()->GravityScale = 0.f;
            TourShots().clear();
            TourPieces().clear();
            LayOut(*this, Character, Registry);
            NextStep();
        }
        return true;
    }
    // Step 1 shows shot 0. With 25 shots planned, step 25 takes the last one and step 26 has index
    // 25, which is past the end and leads to the audit.
    const int32 Index = Step - 1;
    if (Index >= int32(TourShots().size()))
    {
        Audit(*this);
        return true;
    }
    const FZorvTourShot& Shot = TourShots()[size_t(Index)];
    // For a relative shot with Target.Z 140 over ground at 50, the target is at 190, and a
    // CameraOffset.Z of 60 puts the eye at 250. The character is ignored by the trace, so it
    // cannot raise the ground when it hovers over the target.
    const FVector Target = Shot.bAbsolute ? Shot.Target
                                          : ZorvAutoTestPolishArt::PolishGroundZ(World, Character, FVector(Shot.Target.X, Shot.Target.Y, 0)) +
                                                FVector(0, 0, Shot.Target.Z);
    if (bEntry)
    {
        const FVector Eye = Character->Camera ? Character->Camera->GetComponentLocation() : Character->GetActorLocation();
        // Speed left over from the step before would carry the character away from the new
        // viewpoint.
        Character->GetCharacterMovement()->Velocity = FVector::ZeroVector;
        // It is the eye that must land on the planned point, not the actor's origin, so the actor
        // is moved by the distance the eye has to travel. If the eye sits 60 above the origin, the
        // origin ends 60 below the point. The move does not sweep, so geometry on the way cannot
        // stop it.
        Character->SetActorLocation(Character->GetActorLocation() + (Target + Shot.CameraOffset - Eye), false, nullptr, ETeleportType::TeleportPhysics);
    }
    // Repeated on each call so that the view stays on the target until the picture is taken.
    LookAt(Character, Target);
    // The picture comes 2.5 s after the step began, when the view has had time to settle, and
    // leaves half a second before the next step moves the camera.
    if (AtTime(2.5f))
    {
        AZorvAutoTest::Shot(Shot.Name);
    }
    if (After(3.f))
    {
        NextStep();
    }
    return true;
}
