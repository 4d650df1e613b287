/*
 * Moves a placed sign onto the generated terrain by searching a density field for the point where
 * solid turns to open. ApplySettle builds that field from voxels and hands it to SettleOn, which
 * asks SettleLocation for the new spot; FindSurfaceAlong brackets the surface and RefineSurface
 * narrows it. BeginPlay makes the first attempt, and Tick repeats it until the terrain is there or
 * the time is up. The searches run in the terrain's local space, and SettleLocation converts to
 * and from the world.
 */
#include "Zorvane/Building/ZorvSign.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Core/Log.h"
#include "Engine/Object/Class.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(AZorvSign)

float ZorvSign::SampleGroundDensity(const FVoxelDensity& Voxel, const FVector& Local)
{
    const FVector V = Local / 25.0;
    // Floor, not truncation, keeps cells right below zero: -10 cm is -0.4, which is cell -1 with a
    // fraction of 0.6.
    const int32 X = int32(std::floor(V.X)), Y = int32(std::floor(V.Y)), Z = int32(std::floor(V.Z));
    const double FX = V.X - X, FY = V.Y - Y, FZ = V.Z - Z;
    double Sum = 0.0;
    for (int32 C = 0; C < 8; ++C)
    {
        const int32 DX = C & 1, DY = (C >> 1) & 1, DZ = (C >> 2) & 1;
        // The eight weights add up to 1. With FX at 0.25, the corners at X + 1 get a quarter and
        // those at X three quarters.
        const double W = (DX ? FX : 1.0 - FX) * (DY ? FY : 1.0 - FY) * (DZ ? FZ : 1.0 - FZ);
        Sum += W * double(Voxel(X + DX, Y + DY, Z + DZ));
    }
    return float(Sum);
}

FVector ZorvSign::RefineSurface(const FDensity& Density, FVector Solid, FVector Open)
{
    // Solid must start in the ground and Open outside it, and each pass keeps that true. Eight
    // halvings cut a 12.5 cm bracket to about 0.05 cm.
    for (int32 I = 0; I < 8; ++I)
    {
        const FVector Mid = (Solid + Open) * 0.5;
        (Density(Mid) > 0.f ? Solid : Open) = Mid;
    }
    return (Solid + Open) * 0.5;
}

bool ZorvSign::FindSurfaceAlong(const FDensity& Density, const FVector& Start, const FVector& Dir, double MaxCm, FVector& OutSurface)
{
    const bool bStartSolid = Density(Start) > 0.f;
    // From inside the ground search backwards (out of it); from the air search forwards.
    const FVector Step = (bStartSolid ? -Dir : Dir) * 12.5;
    FVector Last = Start;
    for (double D = 12.5; D <= MaxCm + 1e-9; D += 12.5)
    {
        const FVector Next = Last + Step;
        if ((Density(Next) > 0.f) != bStartSolid)
        {
            // RefineSurface wants the solid end first, and which end that is depends on where the
            // search began.
            OutSurface = bStartSolid ? RefineSurface(Density, Last, Next) : RefineSurface(Density, Next, Last);
            return true;
        }
        Last = Next;
    }
    return false;
}

bool ZorvSign::SettleLocation(const FDensity& Density, const FTransform& TerrainToWorld, const FTransform& Sign, EZorvSignSettle Mode,
                              const TArray<FVector2D>& Feet, float SettleOffset, FVector& OutLocation)
{
    // Set before any search, so a caller that ignores a false result, as SettleOn does, still gets
    // the present location.
    OutLocation = Sign.GetLocation();
    auto ToLocal = [&](const FVector& W) { return TerrainToWorld.InverseTransformPosition(W); };
    // Normalised without scale, so the search steps keep their length in local units.
    auto ToLocalDir = [&](const FVector& W) { return TerrainToWorld.InverseTransformVectorNoScale(W).GetSafeNormal(); };
    if (Mode == EZorvSignSettle::Ground)
    {
        const TArray<FVector2D> Points = Feet.empty() ? TArray<FVector2D>{FVector2D(0, 0)} : Feet;
        bool bFound = false;
        double Lowest = 0.0;
        for (const FVector2D& Foot : Points)
        {
            // Starts 60 cm above the foot. If that point is already buried, FindSurfaceAlong
            // searches upwards instead.
            const FVector Start = Sign.TransformPosition(FVector(Foot.X, Foot.Y, 60.0));
            FVector Surface;
            if (FindSurfaceAlong(Density, ToLocal(Start), ToLocalDir(FVector(0, 0, -1)), 900.0, Surface))
            {
                const double Z = TerrainToWorld.TransformPosition(Surface).Z;
                // The lowest ground decides, so no foot that found ground is left hanging: with
                // ground at 100 and 92 and an offset of 5, the origin goes to 87.
                Lowest = bFound ? std::min(Lowest, Z) : Z;
                bFound = true;
            }
        }
        if (bFound)
        {
            OutLocation.Z = Lowest - double(SettleOffset);
        }
        return bFound;
    }
    if (Mode == EZorvSignSettle::Wall)
    {
        const FVector Forward = Sign.GetRotation().GetAxisX();
        FVector Surface;
        // Beginning 30 cm in front lets a sign that sits slightly inside the rock still start from
        // open air.
        if (FindSurfaceAlong(Density, ToLocal(Sign.GetLocation() + Forward * 30.0), ToLocalDir(-Forward), 250.0, Surface))
        {
            const FVector Wall = TerrainToWorld.TransformPosition(Surface);
            // The signed distance along Forward: a wall 40 cm behind and an offset of 3 give -37,
            // so the sign moves back 37 cm. Height and sideways position do not change.
            const double E = (Wall - Sign.GetLocation()).Dot(Forward) + double(SettleOffset);
            OutLocation = Sign.GetLocation() + Forward * E;
            return true;
        }
    }
    return false;
}

AZorvSign::AZorvSign()
{
    PrimaryActorTick.bCanEverTick = true;
    // Tick only retries the settling, so four times a second is enough.
    SetActorTickInterval(0.25f);
    Mesh = CreateDefaultSubobject<UStaticMeshComponent>("Mesh");
    RootComponent = Mesh.Get();
    Mesh->SetCollisionProfileName(FName("BlockAll"));
    // The self-tests and the tours find the site's signs by this tag.
    Tags.push_back(FName("ZorvSign"));
}

void AZorvSign::DeclareProperties(TPropertyBuilder<AZorvSign>& P)
{
    ZPROP(P, SignMesh).Edit();
    ZPROP(P, Settle).Edit();
    ZPROP(P, Feet).Edit();
    ZPROP(P, SettleOffset).Edit();
}

bool AZorvSign::ApplySignMesh()
{
    if (SignMesh.IsNone() || !Mesh)
    {
        return false;
    }
    const FString Name = SignMesh.ToString();
    UStaticMesh* Found = Cast<UStaticMesh>(FAssetRegistry::Get().LoadObjectByPath("/Game/Zorvane/Art/Signs/" + Name + "." + Name));
    if (!Found)
    {
        UE_LOG(LogZorvane, Warning, "Sign %s: no sign art %s", GetName().c_str(), Name.c_str());
        return false;
    }
    Mesh->SetStaticMesh(Found);
    return true;
}

void AZorvSign::SettleOn(const ZorvSign::FDensity& Density, const FTransform& TerrainToWorld)
{
    const FVector Old = GetActorLocation();
    FVector New;
    ZorvSign::SettleLocation(Density, TerrainToWorld, GetActorTransform(), Settle, Feet, SettleOffset, New);
    SettledByCm = float(FVector::Dist(New, Old));
    if (SettledByCm > 0.5f)
    {
        SetActorLocation(New);
    }
    if (SettledByCm > 150.f)
    {
        UE_LOG(LogZorvane, Warning, "Sign %s moved %.0f cm to settle: build_level's spot is a long way off the real %s", GetName().c_str(),
               double(SettledByCm), Settle == EZorvSignSettle::Wall ? "wall" : "ground");
    }
    // Set even when no surface was found, so a sign searches just once after the terrain is ready.
    bSettled = true;
}

bool AZorvSign::ApplySettle()
{
    if (bSettled || Settle == EZorvSignSettle::None)
    {
        bSettled = true;
        return true;
    }
    const AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(GetWorld());
    if (!Terrain || !Terrain->VoxelWorld || !Terrain->GetRootComponent())
    {
        return false;
    }
    // A private world of the site as generated: edits play no part.
    const FZorvVoxelWorld Generated(Terrain->Config, Terrain->Palette);
    // Holds Generated by reference, which is fine because SettleOn uses the density only during
    // the call.
    const ZorvSign::FVoxelDensity Voxel = [&Generated](int32 X, int32 Y, int32 Z)
    {
        int8 D = 0;
        uint8 M = 0;
        Generated.GetVoxel(X, Y, Z, D, M);
        return float(D);
    };
    SettleOn([&Voxel](const FVector& Local) { return ZorvSign::SampleGroundDensity(Voxel, Local); }, Terrain->GetRootComponent()->GetComponentTransform());
    return true;
}

void AZorvSign::BeginPlay()
{
    // A map that gives the sign its own tags replaces the ones it was built with.
    if (std::find(Tags.begin(), Tags.end(), FName("ZorvSign")) == Tags.end())
    {
        Tags.push_back(FName("ZorvSign"));
    }
    ApplySignMesh();
    AActor::BeginPlay();
    // Ticking stops as soon as the sign has settled, so only signs still waiting for terrain go on
    // to Tick.
    if (ApplySettle())
    {
        SetActorTickEnabled(false);
    }
}

void AZorvSign::Tick(float DeltaSeconds)
{
    AActor::Tick(DeltaSeconds);
    SettleSeconds += DeltaSeconds;
    if (ApplySettle())
    {
        SetActorTickEnabled(false);
    }
    else if (SettleSeconds > GiveUpSeconds)
    {
        // It stays on its stored spot rather than guessing at ground it never saw.
        UE_LOG(LogZorvane, Warning, "Sign %s found no terrain in %.0f s: it stays where the map put it", GetName().c_str(), double(GiveUpSeconds));
        SetActorTickEnabled(false);
    }
}
