// The "physprops" self-test: the site's physical props in one scripted run. A work lamp on its
// cable hangs still, swings when shoved and settles again; a radial blast smashes two crates and
// a barrel into pieces whose debris then clears away; pickaxe swings crack a boulder; and a cape
// hangs as cloth on a test crewmate who is staggered and knocked down. Every stage is a check
// line and a picture.

#include "Engine/Core/StringUtil.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Render/Components/SkeletalMesh.h"
#include "Engine/Render/Components/SkeletalMeshComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Player/ZorvLook.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Physics/ZorvBreakable.h"
#include "Zorvane/Physics/ZorvClothCape.h"
#include "Zorvane/Physics/ZorvHangingLampComponent.h"
#include "Zorvane/Physics/ZorvPhysics.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>

namespace
{
// Kept for the whole run.
FVector GOrigin = FVector::ZeroVector;
TWeakObjectPtr<UZorvHangingLampComponent> GLamp;
TWeakObjectPtr<AZorvCharacter> GMate;
TWeakObjectPtr<UZorvClothCape> GCape;
float GApex = 0.f;

/// The ground under (X, Y), breakables and workers left out.
FVector PropsGroundZ(const UWorld* World, double X, double Y)
{
    FCollisionQueryParams Params(FName("PropsTestGround"));
    for (AActor* Actor : TActorRange<AActor>(World))
    {
        if (Cast<AZorvBreakable>(Actor) || Cast<AZorvCharacter>(Actor))
        {
            Params.AddIgnoredActor(uint64(Actor->GetUniqueID()) + 1);
        }
    }
    const double Top = GOrigin.IsZero() ? 3000.0 : GOrigin.Z + 1000.0;
    FHitResult Hit;
    if (World && World->LineTraceSingleByChannel(Hit, FVector(X, Y, Top), FVector(X, Y, Top - 6000.0), ECC_WorldStatic, Params))
    {
        return Hit.ImpactPoint;
    }
    return FVector(X, Y, 0);
}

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
        Movement->Velocity = FVector::ZeroVector;
    }
}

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

void SpawnPropAt(UWorld* World, EZorvBreakableKind Kind, double Dx, double Dy, double Yaw, const char* Tag)
{
    const FVector G = PropsGroundZ(World, GOrigin.X + Dx, GOrigin.Y + Dy);
    if (AZorvBreakable* Prop = AZorvBreakable::SpawnBreakable(World, Kind, FTransform(FRotator(0, Yaw, 0), G + FVector(0, 0, 60))))
    {
        Prop->Tags.push_back(FName(Tag));
    }
}

void StepSetUp(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    if (!Runner.PastTime(4.0f) || !C.IsTerrainReady() || !C.Registry || !C.GameState)
    {
        return;
    }
    UWorld* World = C.World;
    GOrigin = PropsGroundZ(World, -5200, 1800);
    SpawnPropAt(World, EZorvBreakableKind::Crate, 300, 0, 15, "CrateA");
    SpawnPropAt(World, EZorvBreakableKind::Crate, 300, 110, -20, "CrateB");
    SpawnPropAt(World, EZorvBreakableKind::Barrel, 390, 50, 0, "Barrel");
    SpawnPropAt(World, EZorvBreakableKind::Boulder, 0, -400, 0, "Boulder");
    FActorSpawnParameters Params;
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    const FVector Hook = PropsGroundZ(World, GOrigin.X + 150, GOrigin.Y + 300) + FVector(0, 0, 380);
    if (AActor* Frame = World->SpawnActor<AActor>(AActor::StaticClass(), Hook, FRotator(), Params))
    {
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
        Count += Prop && std::abs(Prop->GetActorLocation().X - GOrigin.X) < 2000.0 && std::abs(Prop->GetActorLocation().Y - GOrigin.Y) < 2000.0;
    }
    const bool bMeshes = AZorvBreakable::LoadKindMesh(EZorvBreakableKind::Crate) && AZorvBreakable::LoadKindMesh(EZorvBreakableKind::Barrel) &&
                         AZorvBreakable::LoadKindMesh(EZorvBreakableKind::Boulder);
    Runner.Check(Count == 4 && bMeshes, Str::Printf("%d breakable props set up; crate, barrel and boulder meshes %s", Count, bMeshes ? "found" : "MISSING"));
    Runner.Check(GLamp.IsValid(), "a lamp hung on a cable");
    Runner.NextStep();
}

void StepLamp(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvAutoTest::LookAt(C.Character, GOrigin + FVector(150, 300, 220));
    UZorvHangingLampComponent* Lamp = GLamp.Get();
    if (!Lamp)
    {
        return;
    }
    const float Angle = Lamp->GetSwingAngleDeg();
    if (Runner.AtTime(1.5f))
    {
        Runner.Check(Angle < 6.f, Str::Printf("the lamp hangs straight down (%.1f degrees off)", Angle));
        Runner.Shot("01_lamp_still");
        Lamp->Push(FVector(320, 0, 0));
        GApex = 0.f;
    }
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
        Runner.Check(Angle < 0.5f * GApex, Str::Printf("and it damps down (%.1f degrees after 7.5 s)", Angle));
        Runner.NextStep();
    }
}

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
        Runner.Check(A && B && Barrel && A->bBroken && B->bBroken && Barrel->bBroken, "the blast smashes both crates and the barrel");
    }
    if (Runner.AtTime(1.1f))
    {
        Runner.Shot("04_blast_0");
    }
    if (Runner.AtTime(1.5f))
    {
        Runner.Shot("05_blast_1");
        const bool bAlive = A && std::any_of(A->Debris.begin(), A->Debris.end(), [](const TWeakObjectPtr<AActor>& P) { return P.IsValid(); });
        Runner.Check(A && A->DebrisPieces >= 4 && bAlive, Str::Printf("a crate falls apart into %d pieces", A ? A->DebrisPieces : 0));
    }
    if (Runner.AtTime(9.0f))
    {
        Runner.Shot("06_blast_cleared");
        int32 Left = 0;
        for (const AActor* Actor : TActorRange<AActor>(C.World))
        {
            Left += std::find(Actor->Tags.begin(), Actor->Tags.end(), FName("ZorvDebris")) != Actor->Tags.end();
        }
        Runner.Check(Left == 0, Str::Printf("the debris is gone 8 s after the blast (%d pieces left)", Left));
        Runner.NextStep();
    }
}

void StepBoulder(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvCharacter& Player = *C.Character;
    AZorvBreakable* Boulder = FindBreakable(C.World, "Boulder");
    if (C.bFirstTickOfStep)
    {
        PlaceOnPropsGround(C.World, &Player, GOrigin.X, GOrigin.Y - 250, -90);
        if (UZorvToolDef* Pick = C.Registry->FindTool(FName("Pickaxe")); Pick && Player.Inventory)
        {
            Player.Inventory->SetSlot(3, FZorvItemInstance::MakeTool(Pick));
            Player.Inventory->ActiveSlot = 3;
        }
    }
    if (Boulder)
    {
        AZorvAutoTest::LookAt(&Player, Boulder->GetActorLocation());
    }
    for (int32 J = 0; J < 6; ++J)
    {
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
        Runner.Check(Boulder && Boulder->bBroken && Boulder->DebrisPieces >= 4,
                     Str::Printf("the boulder cracks into %d pieces after 4 swings", Boulder ? Boulder->DebrisPieces : 0));
        Runner.NextStep();
    }
}

void StepCape(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    UWorld* World = C.World;
    if (C.bFirstTickOfStep)
    {
        FActorSpawnParameters Params;
        Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
        const FVector At = PropsGroundZ(World, GOrigin.X - 300, GOrigin.Y - 200) + FVector(0, 0, 95);
        if (AZorvCharacter* Mate = World->SpawnActor<AZorvCharacter>(AZorvCharacter::StaticClass(), At, FRotator(0, 90, 0), Params))
        {
            ZorvLook::ApplyWorkerSkeletalMesh(Mate->Body.Get());
            UStaticMeshComponent* Piece = NewObject<UStaticMeshComponent>(Mate, nullptr, FName("TestCape"));
            Piece->SetStaticMesh(Cast<UStaticMesh>(FSoftObjectPath("/Game/Zorvane/Art/Looks/SM_Look_Cape_Mole.SM_Look_Cape_Mole").TryLoad()));
            Piece->SetCollisionProfileName(FName("NoCollision"));
            Piece->SetupAttachment(Mate->Body.Get());
            Piece->RegisterComponent();
            GCape = UZorvClothCape::AttachToBody(Piece, Mate->Body.Get());
            GMate = Mate;
        }
        Runner.Check(GCape.IsValid(), "a cloth cape hangs on the crewmate");
        PlaceOnPropsGround(World, C.Character, GOrigin.X - 300 + 150, GOrigin.Y - 200 - 260, 120);
    }
    AZorvCharacter* Mate = GMate.Get();
    if (Mate)
    {
        AZorvAutoTest::LookAt(C.Character, (Runner.PastTime(3.5f) ? Mate->GetBodyLocation() : Mate->GetActorLocation()) + FVector(0, 0, 10));
    }
    const UZorvClothCape* Cape = GCape.Get();
    if (Runner.AtTime(1.5f))
    {
        Runner.Shot("09_cape_still");
        Runner.Check(Cape && Cape->bClothOn && Cape->Links.size() == 392u && Cape->RestartCount >= 1,
                     Str::Printf("the cape hangs as cloth (%d links, %s)", Cape ? int32(Cape->Links.size()) : 0, Cape && Cape->bClothOn ? "on" : "off"));
    }
    if (Runner.AtTime(2.0f) && Mate)
    {
        Mate->Stagger(FVector(0, -450, 160));
    }
    if (Runner.AtTime(2.2f))
    {
        Runner.Shot("10_cape_stagger");
    }
    if (Runner.AtTime(2.6f) && Mate)
    {
        Mate->KnockDown(FVector(0, -350, 800), 3.f, false);
    }
    if (Runner.AtTime(3.0f))
    {
        Runner.Shot("11_cape_launch");
    }
    if (Runner.AtTime(4.5f))
    {
        Runner.Shot("12_cape_landed");
        bool bFinite = Cape != nullptr;
        for (size_t I = 0; Cape && I < Cape->Positions.size(); ++I)
        {
            const FVector& P = Cape->Positions[I];
            bFinite = bFinite && std::isfinite(P.X) && std::isfinite(P.Y) && std::isfinite(P.Z);
        }
        Runner.Check(bFinite && Cape->bClothOn, Str::Printf("the cape rode the knock-down and stayed whole (%d restarts)", Cape ? Cape->RestartCount : 0));
        Runner.Finish();
    }
}
} // namespace

/// The physics family: "cloth" and "physprops", each through its own step function.
bool AZorvAutoTest::StepPhysics(AZorvCharacter* Character, AZorvPlayerController* Controller)
{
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
    static int32 LastStep = -1;
    FZorvScenarioContext C = ZorvAutoTestDispatch::MakeContext(*this, Character, Controller);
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
