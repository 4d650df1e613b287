// The "physprops" self-test: the site's physical props in one scripted run. A work lamp on its
// cable hangs still, swings when shoved and settles again; a radial blast smashes two crates and
// a barrel into pieces whose debris then clears away; pickaxe swings crack a boulder; and the
// prototype skeletal cloth cape hangs on a test crewmate, skinned and simulated in turn, who is
// then staggered and knocked down. Every stage is a check
// line and a picture.

#include "Engine/Core/StringUtil.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Render/Components/SkeletalMesh.h"
#include "Engine/Render/Components/SkeletalMeshComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/Render/Components/TextRenderComponent.h"
#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Physics/ZorvBreakable.h"
#include "Zorvane/Physics/ZorvHangingLampComponent.h"
#include "Zorvane/Physics/ZorvPhysics.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>

namespace
{
// Kept for the whole run.
FVector GOrigin = FVector::ZeroVector;
// The three handles are weak: they do not keep their objects alive, and each use must allow for
// null.
TWeakObjectPtr<UZorvHangingLampComponent> GLamp;
TWeakObjectPtr<AZorvCharacter> GMate;
TWeakObjectPtr<AActor> GCamera;
// The widest lamp angle seen after the shove, in degrees. It is gathered over many ticks of
// StepLamp, so it cannot be a local there.
float GApex = 0.f;

/// The ground under (X, Y), breakables and workers left out.
FVector PropsGroundZ(const UWorld* World, double X, double Y)
{
    FCollisionQueryParams Params(FName("PropsTestGround"));
    for (AActor* Actor : TActorRange<AActor>(World))
    {
        // Without this the trace could stop on top of a crate or on a worker's head, and things
        // would be placed there instead of on the ground.
        if (Cast<AZorvBreakable>(Actor) || Cast<AZorvCharacter>(Actor))
        {
            Params.AddIgnoredActor(uint64(Actor->GetUniqueID()) + 1);
        }
    }
    // The origin is zero until StepSetUp finds it, so the first trace runs from 3000 down to
    // -3000. Later ones start 1000 above the origin: with the origin at 200, they run from 1200 to
    // -4800.
    const double Top = GOrigin.IsZero() ? 3000.0 : GOrigin.Z + 1000.0;
    FHitResult Hit;
    if (World && World->LineTraceSingleByChannel(Hit, FVector(X, Y, Top), FVector(X, Y, Top - 6000.0), ECC_WorldStatic, Params))
    {
        return Hit.ImpactPoint;
    }
    // A miss is not reported: the caller gets height 0 at the same X and Y.
    return FVector(X, Y, 0);
}

// Moves a character to a spot in absolute X and Y, 95 units above the ground found there so that
// he does not start inside it. A null character is ignored.
void PlaceOnPropsGround(const UWorld* World, AZorvCharacter* Character, double X, double Y, double Yaw)
{
    if (!Character)
    {
        return;
    }
    Character->SetActorLocationAndRotation(PropsGroundZ(World, X, Y) + FVector(0, 0, 95), FRotator(0, Yaw, 0), false, nullptr,
                                           ETeleportType::TeleportPhysics);
    if (UCharacterMovementComponent* Movement = Character->GetCharacterMovement())
    {
        // Speed left over from before the move would otherwise carry him off the new spot.
        Movement->Velocity = FVector::ZeroVector;
    }
}

// Gives the first breakable in the world's order that carries the tag, or null. The steps look
// their props up again on each tick instead of holding pointers, so a prop that has gone is seen
// as null.
AZorvBreakable* FindBreakable(const UWorld* World, const char* Tag)
{
    for (AZorvBreakable* Prop : TActorRange<AZorvBreakable>(World))
    {
        if (std::find(Prop->Tags.begin(), Prop->Tags.end(), FName(Tag)) != Prop->Tags.end())
        {
            return Prop;
        }
    }
    return nullptr;
}

// Dx and Dy are offsets from GOrigin, which must be set before this is called. The prop starts 60
// units above its own patch of ground. A failed spawn is silent here and shows up in StepSetUp's
// count.
void SpawnPropAt(UWorld* World, EZorvBreakableKind Kind, double Dx, double Dy, double Yaw, const char* Tag)
{
    const FVector G = PropsGroundZ(World, GOrigin.X + Dx, GOrigin.Y + Dy);
    if (AZorvBreakable* Prop = AZorvBreakable::SpawnBreakable(World, Kind, FTransform(FRotator(0, Yaw, 0), G + FVector(0, 0, 60))))
    {
        Prop->Tags.push_back(FName(Tag));
    }
}

// Waits for the terrain, registry and game state, then lays out what the later steps use. Until
// all are ready it returns without advancing, so the next tick tries again.
void StepSetUp(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    if (!Runner.PastTime(4.0f) || !C.IsTerrainReady() || !C.Registry || !C.GameState)
    {
        return;
    }
    UWorld* World = C.World;
    // This has to come first, because the props, the lamp, the player and the later steps are all
    // placed relative to it.
    GOrigin = PropsGroundZ(World, -5200, 1800);
    // The layout suits StepBlast, whose blast sits at offset (200, 50) with a radius of 450.
    // Measured flat, CrateA is about 112 away, CrateB 117 and the barrel 190, while the boulder at
    // (0, -400) is about 492 away and stays whole for StepBoulder.
    SpawnPropAt(World, EZorvBreakableKind::Crate, 300, 0, 15, "CrateA");
    SpawnPropAt(World, EZorvBreakableKind::Crate, 300, 110, -20, "CrateB");
    SpawnPropAt(World, EZorvBreakableKind::Barrel, 390, 50, 0, "Barrel");
    SpawnPropAt(World, EZorvBreakableKind::Boulder, 0, -400, 0, "Boulder");
    FActorSpawnParameters Params;
    // The lamp's frame must exist even if something already stands at the hook.
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    const FVector Hook = PropsGroundZ(World, GOrigin.X + 150, GOrigin.Y + 300) + FVector(0, 0, 380);
    if (AActor* Frame = World->SpawnActor<AActor>(AActor::StaticClass(), Hook, FRotator(), Params))
    {
        // The frame is a plain actor, so it gets a root of its own for the lamp to hang from. An
        // actor's place is held by its root, so the hook position is set on the new one before the
        // lamp is added.
        USceneComponent* Root = NewObject<USceneComponent>(Frame, nullptr, FName("Root"));
        Frame->SetRootComponent(Root);
        Root->RegisterComponent();
        Root->SetWorldLocation(Hook);
        GLamp = UZorvHangingLampComponent::AddHangingLamp(Frame, Root, FVector::ZeroVector, 220.f);
    }
    PlaceOnPropsGround(World, C.Character, GOrigin.X - 300, GOrigin.Y - 600, 60);
    int32 Count = 0;
    // Only the props this scenario set up: the site's own crates and boulders stand about too.
    for (const char* Tag : {"CrateA", "CrateB", "Barrel", "Boulder"})
    {
        const AZorvBreakable* Prop = FindBreakable(World, Tag);
        // The comparison adds 1 or 0. A prop counts only if it was found and lies within 2000
        // units of the origin on both X and Y.
        Count += Prop && std::abs(Prop->GetActorLocation().X - GOrigin.X) < 2000.0 && std::abs(Prop->GetActorLocation().Y - GOrigin.Y) < 2000.0;
    }
    // Loading stops at the first mesh that fails, so "MISSING" means at least one of the three and
    // does not say which.
    const bool bMeshes = AZorvBreakable::LoadKindMesh(EZorvBreakableKind::Crate) && AZorvBreakable::LoadKindMesh(EZorvBreakableKind::Barrel) &&
                         AZorvBreakable::LoadKindMesh(EZorvBreakableKind::Boulder);
    Runner.Check(Count == 4 && bMeshes, Str::Printf("%d breakable props set up; crate, barrel and boulder meshes %s", Count, bMeshes ? "found" : "MISSING"));
    Runner.Check(GLamp.IsValid(), "a lamp hung on a cable");
    Runner.NextStep();
}

// Runs to a timetable: the lamp is judged at rest and shoved at 1.5 s, its widest swing is
// gathered until 4 s, and what remains of the swing is measured at 9 s.
void StepLamp(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvAutoTest::LookAt(C.Character, GOrigin + FVector(150, 300, 220));
    UZorvHangingLampComponent* Lamp = GLamp.Get();
    if (!Lamp)
    {
        return;
    }
    // Read once, before any shove in this tick, so the check for hanging still at 1.5 s is not
    // disturbed by the push that follows it.
    const float Angle = Lamp->GetSwingAngleDeg();
    if (Runner.AtTime(1.5f))
    {
        Runner.Check(Angle < 6.f, Str::Printf("the lamp hangs straight down (%.1f degrees off)", Angle));
        Runner.Shot("01_lamp_still");
        Lamp->Push(FVector(320, 0, 0));
        GApex = 0.f;
    }
    // The window opens on the tick of the shove, after GApex was cleared, and closes at 4 s, when
    // the apex is checked. From then on the value stays fixed for the damping check.
    if (Runner.PastTime(1.5f) && !Runner.PastTime(4.f))
    {
        GApex = std::max(GApex, Angle);
    }
    if (Runner.AtTime(1.9f))
    {
        Runner.Shot("02_lamp_swing");
    }
    if (Runner.AtTime(4.f))
    {
        Runner.Check(GApex > 12.f, Str::Printf("a shove swings it (%.0f degrees)", GApex));
    }
    if (Runner.AtTime(9.f))
    {
        // Damping is judged against the lamp's own apex and not a fixed angle: after a swing of 30
        // degrees it must be below 15.
        Runner.Check(Angle < 0.5f * GApex, Str::Printf("and it damps down (%.1f degrees after 7.5 s)", Angle));
        Runner.NextStep();
    }
}

// Takes a picture of the props, sets off the blast at 1 s, and follows the pieces until 9 s, when
// they must be gone.
void StepBlast(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvBreakable* A = FindBreakable(C.World, "CrateA");
    AZorvBreakable* B = FindBreakable(C.World, "CrateB");
    AZorvBreakable* Barrel = FindBreakable(C.World, "Barrel");
    AZorvAutoTest::LookAt(C.Character, GOrigin + FVector(330, 60, 60));
    if (Runner.AtTime(0.5f))
    {
        Runner.Shot("03_props");
    }
    if (Runner.AtTime(1.0f))
    {
        const int32 N = ZorvPhysics::ApplyRadialBlast(C.World, PropsGroundZ(C.World, GOrigin.X + 200, GOrigin.Y + 50), 450.f, 1100.f, C.Character);
        Runner.Check(N >= 3, Str::Printf("the radial blast reached %d bodies", N));
        // The three pointers were found before the blast and are read in the same tick, so the
        // props must break within the call itself; breaking one tick later would fail here.
        Runner.Check(A && B && Barrel && A->bBroken && B->bBroken && Barrel->bBroken, "the blast smashes both crates and the barrel");
    }
    if (Runner.AtTime(1.1f))
    {
        Runner.Shot("04_blast_0");
    }
    if (Runner.AtTime(1.5f))
    {
        Runner.Shot("05_blast_1");
        // Half a second after the blast, at least one piece must still exist. The piece count
        // alone would not show that, as it is a plain number, while the weak pointers turn invalid
        // when their actors go.
        const bool bAlive = A && std::any_of(A->Debris.begin(), A->Debris.end(), [](const TWeakObjectPtr<AActor>& P) { return P.IsValid(); });
        Runner.Check(A && A->DebrisPieces >= 4 && bAlive, Str::Printf("a crate falls apart into %d pieces", A ? A->DebrisPieces : 0));
    }
    if (Runner.AtTime(9.0f))
    {
        Runner.Shot("06_blast_cleared");
        int32 Left = 0;
        for (const AActor* Actor : TActorRange<AActor>(C.World))
        {
            // Counts tagged debris in the whole world and not just from these three props, so a
            // piece from anything else broken on the site also fails the check.
            Left += std::find(Actor->Tags.begin(), Actor->Tags.end(), FName("ZorvDebris")) != Actor->Tags.end();
        }
        Runner.Check(Left == 0, Str::Printf("the debris is gone 8 s after the blast (%d pieces left)", Left));
        Runner.NextStep();
    }
}

// The player gets a pickaxe and swings six times. The boulder must be damaged but whole at 2.1 s,
// and in pieces by 6.5 s.
void StepBoulder(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    // Taken by reference without a test, because StepPhysics turns away a null character before
    // this step can run.
    AZorvCharacter& Player = *C.Character;
    AZorvBreakable* Boulder = FindBreakable(C.World, "Boulder");
    if (C.bFirstTickOfStep)
    {
        // The player stands 250 units from the origin along negative Y, facing that way, with the
        // boulder 150 units in front of him at its starting offset of -400.
        PlaceOnPropsGround(C.World, &Player, GOrigin.X, GOrigin.Y - 250, -90);
        if (UZorvToolDef* Pick = C.Registry->FindTool(FName("Pickaxe")); Pick && Player.Inventory)
        {
            // The slot is filled before it is made active; whatever it held is replaced.
            Player.Inventory->SetSlot(3, FZorvItemInstance::MakeTool(Pick));
            Player.Inventory->ActiveSlot = 3;
        }
    }
    if (Boulder)
    {
        // Aimed on every tick, so the swings still point at the boulder if it shifts.
        AZorvAutoTest::LookAt(&Player, Boulder->GetActorLocation());
    }
    for (int32 J = 0; J < 6; ++J)
    {
        // Presses fall at 1.0, 1.9, 2.8, 3.7, 4.6 and 5.5 s, each let go 0.2 s later. The last
        // release at 5.7 s leaves 0.8 s before the final check.
        if (Runner.AtTime(1.0f + 0.9f * J))
        {
            Player.OnPrimaryStarted();
        }
        if (Runner.AtTime(1.2f + 0.9f * J))
        {
            Player.OnPrimaryCompleted();
        }
    }
    if (Runner.AtTime(1.5f))
    {
        Runner.Shot("07_pick_boulder");
    }
    if (Runner.AtTime(2.1f) && Boulder)
    {
        Runner.Check(!Boulder->bBroken && Boulder->Health < 4.f, Str::Printf("a pick swing chips the boulder (%.0f hits left)", Boulder->Health));
    }
    if (Runner.AtTime(6.5f))
    {
        Runner.Shot("08_boulder_cracks");
        // The broken boulder must still be found by its tag at this point: if its actor had gone,
        // the pointer would be null and the check would fail.
        Runner.Check(Boulder && Boulder->bBroken && Boulder->DebrisPieces >= 4,
                     Str::Printf("the boulder cracks into %d pieces after 4 swings", Boulder ? Boulder->DebrisPieces : 0));
        Runner.NextStep();
    }
}

/// The prototype cape on the crewmate: among his skeletal meshes other than his body, the last
/// whose mesh's name holds "Cape" (any case).
USkeletalMeshComponent* FindCape(const AZorvCharacter* Mate)
{
    USkeletalMeshComponent* Found = nullptr;
    TArray<USkeletalMeshComponent*> Meshes;
    if (Mate)
    {
        Mate->GetComponents(Meshes);
    }
    for (USkeletalMeshComponent* Mesh : Meshes)
    {
        const USkeletalMesh* Asset = Mesh->GetSkeletalMesh();
        // Mate can be read here without a test: for a null crewmate the list stays empty and the
        // loop never runs.
        if (Mesh != Mate->Body.Get() && Asset && Str::Contains(Asset->GetName(), "Cape", ESearchCase::IgnoreCase))
        {
            Found = Mesh;
        }
    }
    return Found;
}

/// A vector as the log writes it compactly: its non-zero parts, "V(0)" for none.
FString CompactVector(const FVector& V)
{
    FString Out;
    for (const auto& [Axis, Value] : {std::pair<const char*, double>{"X", V.X}, {"Y", V.Y}, {"Z", V.Z}})
    {
        // Smaller parts would print as 0.00, so they are left out: (1.5, 0.004, -2) becomes
        // "V(X=1.50, Z=-2.00)".
        if (std::abs(Value) >= 0.005)
        {
            Out += Str::Printf("%s%s=%.2f", Out.empty() ? "" : ", ", Axis, Value);
        }
    }
    return "V(" + (Out.empty() ? FString("0") : Out) + ")";
}

/// The cape's state in one line: where its drawn mesh lies against Dave and against its asset,
/// whether it shows, follows the body and simulates, and its material.
void LogCape(const char* Label)
{
    const AZorvCharacter* Mate = GMate.Get();
    const USkeletalMeshComponent* Cape = FindCape(Mate);
    // The work below walks through every vertex twice, so it is skipped when the line would not be
    // logged. A null crewmate gives a null cape, so this test also covers the use of Mate further
    // down.
    if (!Cape || !LogZorvane.IsActive(ELogVerbosity::Display))
    {
        return;
    }
    FBox Drawn;
    if (const TSharedPtr<FRenderMesh> Mesh = Cape->GetRenderMesh())
    {
        for (const FRenderMeshSection& Section : Mesh->Sections)
        {
            for (const FRenderVec3& P : Section.Positions)
            {
                // Taken into world space, because the centre of this box is compared with the
                // crewmate's world position.
                Drawn += Cape->GetComponentTransform().TransformPosition(FVector(P.X, P.Y, P.Z));
            }
        }
    }
    // This box stays in the asset's own space and serves only for its size. A drawn extent far
    // larger than the asset's points to a cape pulled out of shape.
    FBox Asset;
    if (const USkeletalMesh* Mesh = Cape->GetSkeletalMesh())
    {
        for (const FSkeletalSection& Section : Mesh->Sections)
        {
            for (const FRenderVec3& P : Section.Mesh.Positions)
            {
                Asset += FVector(P.X, P.Y, P.Z);
            }
        }
    }
    const UMaterialInterface* Material = Cape->GetMaterial(0);
    UE_LOG(LogZorvane, Display,
           "AUTOTEST physprops cape %s: bounds centre %s from Dave, extent %s (asset extent %s), visible %d hidden %d, leader %d, cloth sim %d off %d, "
           "material %s",
           Label, CompactVector(Drawn.GetCenter() - Mate->GetActorLocation()).c_str(), CompactVector(Drawn.GetExtent()).c_str(),
           CompactVector(Asset.GetExtent()).c_str(), int32(Cape->IsVisible()), int32(Cape->bHiddenInGame), int32(Cape->GetLeaderPoseComponent() != nullptr),
           int32(Cape->HasClothingSimulation()), int32(Cape->bDisableClothSimulation), Material ? Material->GetName().c_str() : "none");
}

/// Switches the cape's cloth on or off and builds its clothing simulation again.
void SetCapeCloth(USkeletalMeshComponent* Cape, bool bOn)
{
    if (Cape)
    {
        // The flag is set before the rebuild so that the new clothing simulation is made under the
        // new setting.
        Cape->bDisableClothSimulation = !bOn;
        Cape->RecreateClothingActors();
    }
}

// One cape goes through every state in turn: simulated, skinned only from 0.6 s, simulated again
// from 1.3 s, then staggered at 2.6 s and knocked down at 3.6 s. The set-up happens on the first
// tick, and the rest goes by time.
void StepCape(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    UWorld* World = C.World;
    if (C.bFirstTickOfStep)
    {
        const FVector At = PropsGroundZ(World, GOrigin.X - 300, GOrigin.Y - 200) + FVector(0, 0, 95);
        if (AZorvCharacter* Mate = ZorvAutoTest::SpawnCrewWorker(World, At, 90.f))
        {
            if (Mate->NameTag)
            {
                Mate->NameTag->SetText(FText::FromString("Dave\nEMP-0000"));
            }
            GMate = Mate;
        }
        USkeletalMeshComponent* Cape = ZorvPhysics::AttachSkeletalClothCape(GMate.Get());
        const USkeletalMesh* CapeMesh = Cape ? Cape->GetSkeletalMesh() : nullptr;
        Runner.Check(Cape != nullptr, Str::Printf("prototype cloth cape attached (%s)", CapeMesh ? CapeMesh->GetName().c_str() : "SKM_ClothCape not built"));
        Runner.Check(CapeMesh && CapeMesh->HasClothingAssets(), "the cape mesh carries a clothing asset (Chaos cloth)");
        if (!GCamera.IsValid())
        {
            GCamera = ZorvAutoTest::SpawnTestCamera(World, GOrigin + FVector(-300, -600, 250));
        }
        ZorvAutoTest::ShowHud(C.Controller, false);
        // The player stands aside, behind the camera.
        PlaceOnPropsGround(World, C.Character, GOrigin.X - 800, GOrigin.Y - 800, 45);
    }
    AZorvCharacter* Mate = GMate.Get();
    if (Mate)
    {
        // The camera moves over to the body's location 0.1 s before the knock-down, so the
        // pictures follow the body as it is thrown and not the actor's own position.
        const FVector P = Runner.PastTime(3.5f) ? Mate->GetBodyLocation() : Mate->GetActorLocation();
        ZorvAutoTest::AimTestCamera(C.Controller, GCamera.Get(), P + FVector(-230, -260, 70), P + FVector(0, 0, 10), 55.f);
    }
    // Searched for on each tick, so the cape is found by mesh name and not by the pointer
    // AttachSkeletalClothCape returned.
    USkeletalMeshComponent* Cape = FindCape(Mate);
    if (Runner.AtTime(0.6f) && Cape)
    {
        // Logged before the cloth is switched off, or the line would describe the wrong state. The
        // skinned cape then has 0.6 s before its own log line and picture.
        LogCape("simulated");
        SetCapeCloth(Cape, false);
    }
    if (Runner.AtTime(1.2f))
    {
        LogCape("skinned");
        Runner.Shot("12a_cape_skinned");
    }
    if (Runner.AtTime(1.3f) && Cape)
    {
        // Switched back on 0.7 s before the "still" picture, which gives the rebuilt cloth time to
        // settle.
        SetCapeCloth(Cape, true);
    }
    if (Runner.AtTime(1.9f))
    {
        LogCape("simulated again");
    }
    if (Runner.AtTime(2.0f))
    {
        Runner.Shot("12_cape_still");
    }
    if (Runner.AtTime(2.6f) && Mate)
    {
        // Pushes him along negative Y, 0.2 s before the picture that should catch the cape in
        // motion.
        Mate->Stagger(FVector(0, -450, 160));
    }
    if (Runner.AtTime(2.8f))
    {
        Runner.Shot("13_cape_stagger");
    }
    if (Runner.AtTime(3.6f) && Mate)
    {
        // Mostly an upward throw, 800 up against 350 sideways, with pictures 0.4 s and 0.8 s later
        // and one at 6 s for the landing.
        Mate->KnockDown(FVector(0, -350, 800), 3.f, false);
    }
    if (Runner.AtTime(4.0f))
    {
        Runner.Shot("14_cape_launch_0");
    }
    if (Runner.AtTime(4.4f))
    {
        Runner.Shot("15_cape_launch_1");
    }
    if (Runner.AtTime(6.0f))
    {
        Runner.Shot("16_cape_landed");
    }
    if (Runner.PastTime(6.5f))
    {
        // The step hid the HUD and took over the controller's view, so both are put back before
        // the run finishes.
        ZorvAutoTest::ShowHud(C.Controller, true);
        if (C.Controller)
        {
            C.Controller->TestViewTarget = nullptr;
            C.Controller->TestFieldOfViewDeg = 0.f;
        }
        Runner.Finish();
    }
}
} // namespace

/// The physics family: "cloth" and "physprops", each through its own step function.
bool AZorvAutoTest::StepPhysics(AZorvCharacter* Character, AZorvPlayerController* Controller)
{
    // The character is part of the test, so without one even "cloth" and "physprops" return false,
    // the same answer as for a scenario of another family.
    if (Str::EqualsIgnoreCase(Scenario, "cloth") && Character)
    {
        StepCloth(Character, Controller);
        return true;
    }
    if (!Str::EqualsIgnoreCase(Scenario, "physprops") || !Character)
    {
        return false;
    }
    StepPhysProps(Character, Controller);
    return true;
}

void AZorvAutoTest::StepPhysProps(AZorvCharacter* Character, AZorvPlayerController* Controller)
{
    // Kept between calls. It starts at -1, which matches no step, so the very first call counts as
    // the first tick of step 0.
    static int32 LastStep = -1;
    // The context is made anew on each call, so nothing stored in it lasts to the next tick. What
    // must last is held in the file's G variables.
    FZorvScenarioContext C = ZorvAutoTestDispatch::MakeContext(*this, Character, Controller);
    // Compared before LastStep is overwritten. When a step calls NextStep, LastStep still holds
    // the old number, so the next call sees 2 against 3, for example, and flags the first tick of
    // step 3; the call after that sees 3 against 3.
    C.bFirstTickOfStep = LastStep != Step;
    LastStep = Step;
    switch (Step)
    {
    case 0: StepSetUp(C); break;
    case 1: StepLamp(C); break;
    case 2: StepBlast(C); break;
    case 3: StepBoulder(C); break;
    case 4: StepCape(C); break;
    default: break;
    }
}
