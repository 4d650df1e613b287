/*
 * Carries a charge from the hand to the broken ground. SpawnCharge builds the actor, FindBoxFor
 * picks the blasting box it is wired to, IsDue tells when its moment has come on the ServerSeconds
 * clock, and Detonate resolves the blast on the server. Detonate cuts the ground first, because
 * the litres that yields decide the spill, the credit and the look of the effect; knock-backs and
 * effect follow whether or not ground broke. RoundYaw and MeasureRoundFootprint fit a sinking
 * round to its shaft, and RoundHolePositions turns that fit into holes. Random draws come from
 * EventStream, so they depend on place, time and purpose, not on shared state.
 */
#include "Zorvane/Blasting/ZorvBlast.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Audio/AudioComponent.h"
#include "Engine/Audio/SoundAttenuation.h"
#include "Engine/Core/HashCombine.h"
#include "Engine/Core/RandomStream.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Render/Components/MeshComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/GameStateBase.h"
#include "Engine/World/Pawn.h"
#include "Engine/World/PlayerState.h"
#include "Engine/World/World.h"
#include "Zorvane/Blasting/ZorvBlastFX.h"
#include "Zorvane/Blasting/ZorvBlastRequest.h"
#include "Zorvane/Blasting/ZorvExplosive.h"
#include "Zorvane/Data/ZorvHandedClass.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvGeoMaterial.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvBuild.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Items/ZorvSiteFinds.h"
#include "Zorvane/Items/ZorvWorker.h"
#include "Zorvane/Items/ZorvWorkerSite.h"
#include "Zorvane/Physics/ZorvPhysics.h"
#include "Zorvane/Physics/ZorvSlapstickSubsystem.h"
#include "Zorvane/Shift/ZorvWorkingDay.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvOp.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double Pi = 3.14159265358979323846;
// Ground counts as broken above this many litres.
constexpr double BrokenGroundLitres = 0.05;
// A charge is wired to every blasting box this close.
constexpr double WireReachCm = 3000.0;
// The colour the effect gets when no ground broke, or when none of the broken materials has a
// colour of its own.
const FLinearColor DefaultDust(0.35f, 0.30f, 0.25f, 1.f);


// Compares each axis with a small tolerance, so a velocity that is only rounding noise counts as
// no throw in SpawnCharge.
bool IsZero(const FVector& V) { return std::abs(V.X) <= 0.0001 && std::abs(V.Y) <= 0.0001 && std::abs(V.Z) <= 0.0001; }


/// Where the broken ground of a blast comes down: a round's holes, two points in front of a
/// walled shaped charge, else three around the centre; a point inside the ground falls back to
/// just off the charge.
TArray<FVector> DustPoints(const FZorvBlastRequest& Request, EZorvChargeKind Kind, const FVector& N, const AZorvTerrainActor* Terrain,
                           double Now)
{
    TArray<FVector> Points;
    const FVector L = Request.Location;
    if (Kind == EZorvChargeKind::Round)
    {
        ZorvBlast::RoundHolePositions(L, Request.Yaw, Request.FootMin, Request.FootMax, Points);
    }
    else if (Kind == EZorvChargeKind::Shaped && std::abs(N.Z) < 0.6)
    {
        // The normal is flattened so both points stay at the charge's height. With N = (1, 0, 0),
        // Out is (1, 0, 0) and Side is (0, 1, 0), which puts the points 170 cm out from the wall
        // and 70 cm to either side.
        const FVector Out = FVector(N.X, N.Y, 0.0).GetSafeNormal();
        const FVector Side = FVector::CrossProduct(FVector(0, 0, 1), Out);
        Points.push_back(L + Out * 170.0 + Side * 70.0);
        Points.push_back(L + Out * 170.0 - Side * 70.0);
    }
    else
    {
        // The stream is seeded from the blast itself, so the same blast at the same moment drops
        // its dust at the same angles.
        FRandomStream Stream = ZorvBlast::EventStream(L, Now, EZorvBlastDraw::DustAngle);
        // Dividing by 32768 while the largest draw is 32767 keeps the start angle just short of a
        // full turn.
        const double P = double(Stream.RandRange(0, 32767)) * 2.0 * Pi / 32768.0;
        // The ring lies 55 cm outside the brush: a 120 cm brush gives 175 cm, and a tool with no
        // brush counts as 60 and gives 115 cm.
        const double D = (Request.Tool->BrushRadiusCm > 0.f ? Request.Tool->BrushRadiusCm : 60.0) + 55.0;
        for (int32 I = 0; I < 3; ++I)
        {
            const double A = P + I * 2.0 * Pi / 3.0;
            Points.push_back(L + N * 25.0 + FVector(std::cos(A), std::sin(A), 0.0) * D);
        }
    }
    for (FVector& Point : Points)
    {
        if (Terrain && Terrain->IsSolidAt(Point))
        {
            // The point is moved, not removed, so the number of points and with it the size of
            // each share in Detonate stay the same. Several points may end up on this one spot.
            // With a zero normal it is the charge's own location.
            Point = L + N * 25.0;
        }
    }
    return Points;
}
} // namespace


FString ZorvBlast::CrewName(const AActor* Actor)
{
    const APawn* Pawn = dynamic_cast<const APawn*>(Actor);
    if (!Pawn && Actor)
    {
        // Actor may be a held or thrown thing instead of a pawn; its direct owner is tried then,
        // one step up and no further.
        Pawn = dynamic_cast<const APawn*>(Actor->GetOwner());
    }
    const APlayerState* State = Pawn ? Pawn->GetPlayerState() : nullptr;
    FString Name = State ? State->GetPlayerName() : FString();
    return Name.empty() ? FString("Dave") : Name.substr(0, 20);
}

void ZorvBlast::MessageCrewNear(const UWorld* World, const FVector& Point, double Range, const FString& Text, const AActor* Except)
{
    const FText Message = FText::FromString(Text);
    for (TActorIterator<APawn> It(World); It; ++It)
    {
        IZorvWorker* Mate = dynamic_cast<IZorvWorker*>(*It);
        if (Mate && *It != Except && (*It)->GetController() && (Range <= 0.0 || FVector::Dist((*It)->GetActorLocation(), Point) <= Range))
        {
            Mate->ClientMessage(Message);
        }
    }
}

float ZorvBlast::RoundYaw(const UWorld* World, const FVector& Point, float ViewYaw)
{
    // The fallback when no wall is hit: the view rounded to the nearest quarter turn. A view yaw
    // of 130 gives 130 / 90 + 0.5 = 1.94, floored to 1, so 90 degrees.
    double Base = std::floor(ViewYaw / 90.0 + 0.5) * 90.0;
    if (World)
    {
        // The rays start 60 cm above the point so that they run over the floor instead of along
        // it. MeasureRoundFootprint uses the same height, so both look at the walls on one level.
        const FVector P = Point + FVector(0, 0, 60);
        const FCollisionQueryParams Params = QueryIgnoringWorkers(World, FName("ZorvRoundYaw"), nullptr);
        // Starts at the length of the rays; from then on only a nearer wall replaces the chosen
        // one.
        double Best = 260.0;
        for (int32 I = 0; I < 24; ++I)
        {
            const double A = I * 15.0 * Pi / 180.0;
            FHitResult Hit;
            // Only steep faces count as walls: a normal with a Z of 0.5 or more belongs to a face
            // 60 degrees or less from level, such as a slope or a ledge.
            if (World->LineTraceSingleByChannel(Hit, P, P + FVector(std::cos(A), std::sin(A), 0) * 260.0, ECC_WorldStatic, Params) &&
                std::abs(Hit.ImpactNormal.Z) < 0.5)
            {
                const double Dist = FVector::Dist(Hit.ImpactPoint, P);
                if (Dist < Best)
                {
                    Best = Dist;
                    const double WallYaw = std::atan2(Hit.ImpactNormal.Y, Hit.ImpactNormal.X) * 180.0 / Pi;
                    // Snaps the direction the wall faces to 15 degree steps: 38 / 15 + 0.5 = 3.03
                    // is floored to 3, so 45 degrees.
                    Base = std::floor(WallYaw / 15.0 + 0.5) * 15.0;
                }
            }
        }
    }
    double Chosen = Base;
    double BestDiff = 1e9;
    // Turning the grid by a quarter keeps it lined up with the wall, so the quarter turn nearest
    // the view is taken. With Base 45 and a view of 200, the candidates 45, 135, 225 and 315 are
    // off by 155, 65, 25 and 115, and 225 wins.
    for (int32 K = 0; K < 4; ++K)
    {
        const double Candidate = Base + K * 90.0;
        double Diff = std::fmod(Candidate - ViewYaw, 360.0);
        // fmod keeps the sign of its input, so the difference can lie anywhere between -360 and
        // 360; this folds it to the short way round, and 350 becomes -10.
        Diff = Diff > 180.0 ? Diff - 360.0 : (Diff < -180.0 ? Diff + 360.0 : Diff);
        if (std::abs(Diff) < BestDiff)
        {
            BestDiff = std::abs(Diff);
            Chosen = Candidate;
        }
    }
    double D = std::fmod(Chosen, 360.0);
    D = D < 0.0 ? D + 360.0 : D;
    // Rounds to one of 256 steps of 1.40625 degrees. 225 is exactly step 160 and stays; 15 falls
    // on 10.67, becomes step 11 and comes out as 15.47.
    return float(std::floor(D * 256.0 / 360.0 + 0.5) * 360.0 / 256.0);
}

void ZorvBlast::MeasureRoundFootprint(const UWorld* World, const FVector& Point, float Yaw, FVector2D& OutMin, FVector2D& OutMax)
{
    const FVector P = Point + FVector(0, 0, 60);
    const FRotator Turn(0, Yaw, 0);
    const FVector F = Turn.GetForwardVector();
    const FVector Rt = Turn.GetRightVector();
    auto Probe = [&](const FVector& Dir)
    {
        FHitResult Hit;
        if (World && World->LineTraceSingleByChannel(Hit, P, P + Dir * 250.0, ECC_WorldStatic,
                                                     QueryIgnoringWorkers(World, FName("ZorvRoundMeasure"), nullptr)))
        {
            // A wall nearer than 40 cm counts as 40 cm away, so no side of the footprint shrinks
            // to nothing when the round is set right against it.
            return std::max(FVector::Dist(Hit.ImpactPoint, P), 40.0);
        }
        return 250.0;
    };
    // Each axis spans at least 300 cm: a narrow shaft grows the footprint equally past both walls.
    auto Span = [](double Ahead, double Behind, double& OutLow, double& OutHigh)
    {
        // The lacking length is split evenly between both ends. With 100 cm ahead and 80 behind,
        // Pad is (300 - 180) / 2 = 60, and the axis runs from -140 to 160.
        const double Pad = Ahead + Behind >= 300.0 ? 0.0 : (300.0 - Ahead - Behind) / 2.0;
        OutLow = -(Behind + Pad);
        OutHigh = Ahead + Pad;
    };
    // X is measured along the yaw's forward and Y along its right, the same axes
    // RoundHolePositions lays the holes out on. Swapping them here would turn the pattern in an
    // oblong shaft.
    Span(Probe(F), Probe(-F), OutMin.X, OutMax.X);
    Span(Probe(Rt), Probe(-Rt), OutMin.Y, OutMax.Y);
}

EZorvChargeKind ZorvBlast::ChargeKindOfTool(const UZorvToolDef* Tool)
{
    if (!Tool || Tool->ToolClass != EZorvToolClass::Explosive)
    {
        return EZorvChargeKind::None;
    }
    if (Tool->UseEffect.IsEqual("Dynamite"))
    {
        return EZorvChargeKind::Dynamite;
    }
    if (Tool->UseEffect.IsEqual("Shaped"))
    {
        return EZorvChargeKind::Shaped;
    }
    // An explosive with some other UseEffect is None as well. It still goes through Detonate, with
    // ChargeRadius's default branch and the three-point dust ring.
    return Tool->UseEffect.IsEqual("Round") ? EZorvChargeKind::Round : EZorvChargeKind::None;
}

float ZorvBlast::ChargeRadius(const UZorvToolDef* Tool)
{
    if (!Tool)
    {
        return 100.f;
    }
    switch (ChargeKindOfTool(Tool))
    {
    // The lower limit holds up to a brush of 80 cm: a brush of 60 would give 90 and gets 120,
    // while one of 100 gives 150.
    case EZorvChargeKind::Dynamite: return std::max(Tool->BrushRadiusCm * 1.5f, 120.f);
    case EZorvChargeKind::Shaped: return 170.f;
    case EZorvChargeKind::Round: return 250.f;
    default: return std::max(Tool->BrushRadiusCm, 100.f);
    }
}

double ZorvBlast::ServerSeconds(const UWorld* World)
{
    if (!World)
    {
        return 0.0;
    }
    const AGameStateBase* GameState = World->GetGameState();
    return GameState ? GameState->GetServerWorldTimeSeconds() : World->GetTimeSeconds();
}

// The two conditions are independent, so a box can fire a charge whose fuse was never lit. A
// FireAt of 0 means no firing time is set, which is why it must be above 0 before it is compared
// with the clock.
bool ZorvBlast::IsDue(bool bLit, double FuseEndsAt, double FireAt, double Now) { return (bLit && FuseEndsAt <= Now) || (FireAt > 0.0 && Now >= FireAt); }

FRandomStream ZorvBlast::EventStream(const FVector& Where, double AtSeconds, EZorvBlastDraw Draw)
{
    // Whole centimetres and milliseconds: a hair of floating-point difference in how the same
    // spot was reached does not give another throw. Out-of-range values wrap; they only seed.
    const auto Whole = [](double Value) { return std::isfinite(Value) ? uint32(int64(std::llround(std::clamp(Value, -1.0e15, 1.0e15)))) : 0u; };
    // A coordinate that is not finite counts as 0, so a broken location still gives a usable seed.
    uint32 Seed = HashCombine(Whole(Where.X), Whole(Where.Y));
    Seed = HashCombine(Seed, Whole(Where.Z));
    // Seconds become whole milliseconds: 12.3456 s hashes as 12346. Two events at one spot within
    // the same rounded millisecond are told apart by Draw alone.
    Seed = HashCombine(Seed, Whole(AtSeconds * 1000.0));
    Seed = HashCombine(Seed, uint32(Draw));
    // The top bit is cleared so that the seed fits a non-negative int32.
    return FRandomStream(int32(Seed & 0x7fffffffu));
}

void ZorvBlast::RoundHolePositions(const FVector& Centre, float YawDeg, const FVector2D& FootMin, const FVector2D& FootMax, TArray<FVector>& OutHoles)
{
    const FRotator Yaw(0, YawDeg, 0);
    const FVector F = Yaw.GetForwardVector();
    const FVector Rt = Yaw.GetRightVector();
    for (int32 Row = 0; Row < 3; ++Row)
    {
        for (int32 Col = 0; Col < 3; ++Col)
        {
            // The middle row counts backwards, K being 2, 1, 0, so each hole in the list lies next
            // to the one before it.
            const int32 K = Row == 1 ? 2 - Col : Col;
            // Holes sit in the middle of their cells, at 1/6, 1/2 and 5/6 of the footprint. An
            // axis from -150 to 150 gets them at -100, 0 and 100, never on the wall itself.
            const float U = (float(Row) + 0.5f) / 3.f;
            const float V = (float(K) + 0.5f) / 3.f;
            const float Along = float(FootMin.X) + float(FootMax.X - FootMin.X) * U;
            const float Across = float(FootMin.Y) + float(FootMax.Y - FootMin.Y) * V;
            OutHoles.push_back(Centre + F * double(Along) + Rt * double(Across));
        }
    }
}

void ZorvBlast::ApplyMarkerMaterial(UMeshComponent* Mesh, const FLinearColor& Colour, float Glow)
{
    // A weak pointer does not hold the material alive. If it has been collected, or the load
    // failed, the next call tries the load again.
    static TWeakObjectPtr<UMaterialInterface> Kept;
    if (!Kept.IsValid())
    {
        Kept = Cast<UMaterialInterface>(FSoftObjectPath("/Game/Zorvane/FX/M_Find.M_Find").TryLoad());
    }
    UMaterialInterface* Parent = Kept.Get();
    if (!Mesh || !Parent)
    {
        return;
    }
    // Each mesh gets an instance of its own, so colouring one marker leaves the others and the
    // parent material as they were.
    UMaterialInstanceDynamic* Look = UMaterialInstanceDynamic::Create(Parent, Mesh);
    Look->SetVectorParameterValue(FName("Color"), Colour);
    Look->SetScalarParameterValue(FName("Glow"), Glow);
    Look->SetScalarParameterValue(FName("Roughness"), 0.6f);
    Mesh->SetMaterial(0, Look);
}

UAudioComponent* ZorvBlast::MakeKitSound(AActor* Owner, USceneComponent* Parent, const char* SoundName, float FalloffCm, const FVector& Offset)
{
    const FString Path = Str::Printf("/Game/Zorvane/Audio/%s.%s", SoundName, SoundName);
    // A null Owner ends in the same null return as a sound that fails to load, so callers have one
    // case to handle.
    USoundBase* Sound = Owner ? Cast<USoundBase>(FAssetRegistry::Get().LoadObjectByPath(Path)) : nullptr;
    if (!Sound)
    {
        return nullptr;
    }
    UAudioComponent* Audio = NewObject<UAudioComponent>(Owner, FName(SoundName));
    Audio->SetSound(Sound);
    USoundAttenuation* Fade = NewObject<USoundAttenuation>(Owner, FName("KitSoundFade"));
    Fade->Attenuation.AttenuationShapeExtents = FVector(150, 0, 0);
    Fade->Attenuation.FalloffDistance = FalloffCm;
    Audio->AttenuationSettings = Fade;
    // The attachment and offset are set up before RegisterComponent, so the component is
    // registered already in its place.
    Audio->SetupAttachment(Parent);
    Audio->SetRelativeLocation(Offset);
    Audio->RegisterComponent();
    return Audio;
}

UStaticMesh* ZorvBlast::LoadBasicShape(const char* Name)
{
    return Cast<UStaticMesh>(FSoftObjectPath(Str::Printf("/Engine/BasicShapes/%s.%s", Name, Name)).TryLoad());
}

FVector ZorvBlast::GetFuseOffset(const UStaticMesh* Mesh)
{
    if (!Mesh)
    {
        return FVector(12, 0, 0);
    }
    // A socket made on the mesh wins over the computed tip, so an artist can move the fuse without
    // a code change.
    if (FVector Socket; Mesh->FindSocket(FName("Fuse"), Socket))
    {
        return Socket;
    }
    const auto Render = Mesh->GetRenderMesh();
    FRenderVec3 Min;
    FRenderVec3 Max;
    if (!Render)
    {
        return FVector(12, 0, 0);
    }
    Render->GetLocalBounds(Min, Max);
    // The middle of the face at the far X end. Bounds from (-10, -3, -3) to (10, 3, 5) give (10,
    // 0, 1).
    return FVector(Max.X, (Min.Y + Max.Y) * 0.5, (Min.Z + Max.Z) * 0.5);
}

FCollisionQueryParams ZorvBlast::QueryIgnoringWorkers(const UWorld* World, FName Tag, const AActor* Also)
{
    FCollisionQueryParams Params(Tag);
    if (Also)
    {
        Params.AddIgnoredActor(uint64(Also->GetUniqueID()) + 1);
    }
    // Every pawn in the world goes on the list as it stands at this moment, so the parameters
    // should be made anew for later queries and not kept.
    for (TActorIterator<APawn> It(World); It; ++It)
    {
        Params.AddIgnoredActor(uint64((*It)->GetUniqueID()) + 1);
    }
    return Params;
}

AActor* ZorvBlast::FindBoxFor(const AZorvExplosive* Charge)
{
    UClass* BoxClass = TZorvHandedClass<FZorvBlastingBoxSlot>::Get();
    if (!Charge || !Charge->bPlaced || Charge->bLit || !BoxClass)
    {
        return nullptr;
    }
    AActor* Best = nullptr;
    // Starting at the wire's reach makes the distance limit and the search for the nearest one
    // test. A box at exactly 3000 cm still counts, and of two equally near boxes the later one
    // found is taken.
    double BestDist = WireReachCm;
    for (TActorIterator<AActor> It(Charge->GetWorld(), BoxClass); It; ++It)
    {
        const double Dist = FVector::Dist((*It)->GetActorLocation(), Charge->GetActorLocation());
        if (Dist <= BestDist)
        {
            Best = *It;
            BestDist = Dist;
        }
    }
    return Best;
}

AZorvExplosive* ZorvBlast::SpawnCharge(const UObject* WorldContext, const UZorvToolDef* Tool, const FTransform& Transform, bool bPlaced,
                                       const FVector& Normal, const FVector& Velocity, AActor* Handler, const FVector2D* FootMin,
                                       const FVector2D* FootMax)
{
    UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
    if (!World || !Tool)
    {
        return nullptr;
    }
    // Spawning is deferred so that the item, placement, handler and footprint below are set before
    // FinishSpawning lets the charge begin play.
    AZorvExplosive* Charge = World->SpawnActorDeferred<AZorvExplosive>(AZorvExplosive::StaticClass(), Transform, nullptr, nullptr,
                                                                       ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
    if (!Charge)
    {
        return nullptr;
    }
    Charge->Item = FZorvItemInstance::MakeTool(const_cast<UZorvToolDef*>(Tool));
    Charge->Item.Amount = 0.f;
    Charge->Item.Durability = 1;
    Charge->Item.ChargeWh = Tool->BatteryCapacityWh;
    Charge->bPlaced = bPlaced;
    Charge->PlacedNormal = Normal.SizeSquared() > 0.0 ? Normal.GetSafeNormal() : FVector::ZeroVector;
    Charge->Handler = Handler;
    // Both corners are needed; with only one given, the charge keeps the footprint it was made
    // with.
    if (FootMin && FootMax)
    {
        Charge->FootMin = *FootMin;
        Charge->FootMax = *FootMax;
    }
    // Physics is switched off before the spawn is finished, so a placed charge does not start to
    // fall off its surface.
    if (bPlaced && Charge->Box)
    {
        Charge->Box->SetSimulatePhysics(false);
    }
    Charge->FinishSpawning(Transform);
    // Velocities are set only after FinishSpawning. A loose charge with next to no velocity gets
    // no tumble either and simply drops.
    if (!bPlaced && !IsZero(Velocity) && Charge->Box)
    {
        Charge->Box->SetPhysicsLinearVelocity(Velocity);
        FRandomStream Spin = EventStream(Transform.GetLocation(), ServerSeconds(World), EZorvBlastDraw::ThrowSpin);
        // A random axis at 540 degrees a second, one and a half turns. ThrowSpin keeps this draw
        // apart from others made at the same spot and time.
        Charge->Box->SetPhysicsAngularVelocityInDegrees(Spin.GetUnitVector() * 540.0);
    }
    return Charge;
}

double ZorvBlast::Detonate(const UObject* WorldContext, const FZorvBlastRequest& Request)
{
    UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
    const UZorvToolDef* Tool = Request.Tool;
    // Only the server or a standalone game goes on; clients see the result through what the server
    // replicates, such as the effect spawned below.
    if (!World || World->GetNetMode() == NM_Client || !Tool)
    {
        return 0.0;
    }
    // Without a terrain the cut, the spill and the credit fall away, but knock-backs, effect and
    // log line still happen.
    AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
    IZorvSiteFinds* SiteGround = dynamic_cast<IZorvSiteFinds*>(Terrain);
    const EZorvChargeKind Kind = ChargeKindOfTool(Tool);
    const FVector N = Request.Normal.SizeSquared() < 1e-8 ? FVector::ZeroVector : Request.Normal.GetSafeNormal();
    const float R = ChargeRadius(Tool);
    AActor* Instigator = Request.Instigator.Get();

    // The cut, unless it would reach what a scaffold is anchored to: nothing built gets damaged.
    FZorvOpResult Result;
    if (FZorvOp Op; Terrain && AZorvExplosive::MakeBlastOp(Request, Terrain, World, Op))
    {
        // This must be asked before the op is applied, since the cut is not undone afterwards.
        // When blocked, Result stays as constructed and the rest of the blast goes on as one that
        // broke no ground.
        if (ZorvDigGuard::IsBlocked(World, Terrain, Op, nullptr))
        {
            if (IZorvWorker* Worker = dynamic_cast<IZorvWorker*>(Instigator))
            {
                Worker->ClientMessage(NSLOCTEXT("ZorvExplosive", "Anchored",
                                                "The blast didn't break ground there: a scaffold is anchored to it, and nothing built gets damaged."));
            }
        }
        else
        {
            Result = Terrain->ApplyOpAuthority(Op);
        }
    }
    const double Litres = Result.TotalLitres;
    const bool bBroke = Litres > BrokenGroundLitres;

    // Dust and the spill, a quarter second after the bang.
    FLinearColor Dust = DefaultDust;
    if (bBroke && SiteGround)
    {
        // The points are worked out after the cut, so a spot the blast has just opened no longer
        // counts as solid ground.
        const TArray<FVector> Points = DustPoints(Request, Kind, N, Terrain, ZorvBlast::ServerSeconds(World));
        const UZorvContentRegistry* Registry = ZorvWorkerSite::Content(World);
        double Largest = 0.0;
        // The material with the most litres gives the dust its colour: with 200, 900 and 400
        // litres, the 900 one does. If it has no entry in the registry, the colour found so far is
        // kept.
        for (const auto& [Material, MaterialLitres] : Result.LitresByMaterial)
        {
            if (MaterialLitres > Largest)
            {
                Largest = MaterialLitres;
                if (const UZorvGeoMaterial* Geo = Registry && Material > 0 ? Registry->GeoMaterialAt(Material) : nullptr)
                {
                    Dust = Geo->BaseColor;
                }
            }
        }
        // Each dust point lets down an equal share of what was broken.
        FZorvOpResult Share;
        // At least 1, so an empty list cannot cause a division by zero. A sinking round that broke
        // 4500 litres lets down 500 at each of its nine points.
        const double Parts = double(std::max<size_t>(Points.size(), 1));
        Share.TotalLitres = Result.TotalLitres / Parts;
        for (const auto& [Material, MaterialLitres] : Result.LitresByMaterial)
        {
            Share.LitresByMaterial.Add(Material, MaterialLitres / Parts);
        }
        // The terrain may be gone when the timer fires, so the callback holds it weakly and then
        // spills nothing. Share and Points are captured by value because this function has long
        // returned.
        TWeakObjectPtr<AZorvTerrainActor> Ground(Terrain);
        FTimerHandle Handle;
        World->GetTimerManager().SetTimer(
            Handle,
            [Ground, Share, Points]
            {
                if (IZorvSiteFinds* Site = dynamic_cast<IZorvSiteFinds*>(Ground.Get()))
                {
                    for (const FVector& Point : Points)
                    {
                        Site->SpillDugMaterial(Share, Point, true, true);
                    }
                }
            },
            0.25f, false);
    }

    // Credit: the excavation, and the sinking rounds' own record.
    IZorvWorkerSite* Site = IZorvWorkerSite::Find(World);
    if (bBroke && Site)
    {
        const APawn* Pawn = dynamic_cast<const APawn*>(Instigator);
        // The litres are credited to the site even when the instigator is no pawn; there is just
        // no player to go with them.
        Site->NoteDugLitres(float(Litres), Pawn ? Pawn->GetPlayerState() : nullptr);
        if (Kind == EZorvChargeKind::Round)
        {
            if (IZorvWorkingDay* Day = IZorvWorkingDay::Find(World))
            {
                // The number is counted before the unlock below is granted: with two on record
                // this round is 3. "First.SinkingRound" does not begin with the counted prefix, so
                // it never shifts the numbering.
                const int32 Round = 1 + Site->CountUnlocksWithPrefix("Fired.SinkingRound");
                Day->GrantUnlock(FName(Str::Printf("Fired.SinkingRound%d", Round)));
                Day->GrantUnlock(FName("First.SinkingRound"));
                Day->PostEvent(Str::Printf("SINKING ROUND #%d fired: %.1f m3 off the shaft floor, flat.", Round, Litres / 1000.0));
            }
        }
    }

    // Workers, piles and loose bodies.
    if (UZorvSlapstickSubsystem* Slapstick = World->GetSubsystem<UZorvSlapstickSubsystem>())
    {
        Slapstick->ApplyBlast(Request.Location, R, Instigator, N, Tool->DisplayName.ToString(), Request.LitBy.Get(), Request.bInHand);
    }
    if (Site)
    {
        // Piles and loose bodies react out to twice the radius. A dynamite brush of 100 cm makes R
        // 150, so they are reached within 300 cm.
        Site->WakePilesNear(Request.Location, 2.f * R);
    }
    ZorvPhysics::ApplyRadialBlast(World, Request.Location, 2.f * R, 900.f, Instigator);

    // The effect every machine nearby sees; the broken ground's colour for its dust.
    const FTransform At(Request.Location);
    // Size, bTerrainBoom and DustColor must be set before FinishSpawning, because the effect's
    // BeginPlay reads them for its light range, sound, debris and shake.
    if (AZorvBlastFX* Effect = World->SpawnActorDeferred<AZorvBlastFX>(AZorvBlastFX::StaticClass(), At, nullptr, nullptr,
                                                                        ESpawnActorCollisionHandlingMethod::AlwaysSpawn))
    {
        Effect->Size = R;
        Effect->bTerrainBoom = bBroke;
        Effect->DustColor = Dust;
        Effect->FinishSpawning(At);
    }

    const FVector& L = Request.Location;
    // Without an instigator a dash is logged; CrewName would turn the null into its default name.
    UE_LOG(LogZorvane, Log, "[Blast] %s at X=%3.3f Y=%3.3f Z=%3.3f by %s%s: %.0f L", *Tool->ToolId, L.X, L.Y, L.Z,
           Instigator ? ZorvBlast::CrewName(Instigator).c_str() : "-", Request.bInHand ? " (in hand)" : "", Litres);
    return Litres;
}
