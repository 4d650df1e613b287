/*
 * Draws a burning fuse from a core, a light, a hiss and a small pool of spark meshes. SetLit
 * stores the wanted state and has Build make the parts; if Build has to decline, ticking is
 * switched on and TickComponent tries again. Each tick ages the particles, flickers the glow and
 * spawns sparks while lit, then lays the particles onto the meshes by index. Once the fuse is out
 * and the last spark is gone, the tick switches itself off.
 */
#include "Zorvane/Blasting/ZorvFuseSparkComponent.h"

#include "Engine/Audio/AudioComponent.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/RandomStream.h"
#include "Engine/Object/Class.h"
#include "Engine/Render/Components/PointLightComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Blasting/ZorvBlast.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(UZorvFuseSparkComponent)

namespace
{
constexpr int32 SparkCount = 6;
constexpr float SparksPerSecond = 32.f;

// One stream shared by every fuse, seeded from the clock on first use; the mask keeps the seed
// from being negative.
FRandomStream& SparkStream()
{
    static FRandomStream Stream(static_cast<int32>(FPlatformTime::Cycles64() & 0x7fffffff));
    return Stream;
}
} // namespace

UZorvFuseSparkComponent::UZorvFuseSparkComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
    PrimaryComponentTick.bStartWithTickEnabled = false;
}

void UZorvFuseSparkComponent::Build()
{
    AActor* Owner = GetOwner();
    const UWorld* World = GetWorld();
    if (bBuilt || !Owner || !IsRegistered() || !World || World->GetNetMode() == NM_DedicatedServer)
    {
        return;
    }
    // Set before the SetLit call at the end, which would otherwise call Build again.
    bBuilt = true;
    auto MakeSphere = [&](const char* Name, float Size, const FLinearColor& Colour, float Glow)
    {
        UStaticMeshComponent* Mesh = NewObject<UStaticMeshComponent>(Owner, FName(Name));
        Mesh->SetStaticMesh(ZorvBlast::LoadBasicShape("Sphere"));
        Mesh->SetCollisionProfileName(FName("NoCollision"));
        Mesh->SetCastShadow(false);
        // ViewMode is read only here, so changing it after the build has no effect.
        Mesh->SetOnlyOwnerSee(ViewMode == 1);
        Mesh->SetOwnerNoSee(ViewMode == 2);
        Mesh->SetRelativeScale3D(FVector(Size, Size, Size));
        Mesh->SetupAttachment(this);
        Mesh->RegisterComponent();
        ZorvBlast::ApplyMarkerMaterial(Mesh, Colour, Glow);
        return Mesh;
    };
    Core = MakeSphere("FuseCore", Scale * 0.03f, FLinearColor(1.0f, 0.5f, 0.12f, 1.f), 60.f);
    for (int32 I = 0; I < SparkCount; ++I)
    {
        UStaticMeshComponent* Spark = MakeSphere("FuseSparkBit", Scale * 0.009f, FLinearColor(1.0f, 0.75f, 0.3f, 1.f), 90.f);
        Spark->SetVisibility(false);
        Sparks.push_back(Spark);
    }
    if (bWithLight)
    {
        Light = NewObject<UPointLightComponent>(Owner, FName("FuseLight"));
        Light->SetIntensity(0.f);
        Light->SetAttenuationRadius(500.f);
        Light->SetLightColor(FLinearColor::FromSRGBColor(FColor(255, 128, 46)));
        Light->SetupAttachment(this);
        Light->RegisterComponent();
    }
    if (bWithHiss)
    {
        Hiss = ZorvBlast::MakeKitSound(Owner, this, "SFX_FuseHiss", 1800.f, FVector::ZeroVector);
    }
    // Applies a state asked for before the parts existed, and hides the core and light if the fuse
    // is unlit.
    SetLit(bLit);
}

void UZorvFuseSparkComponent::SetLit(bool bNewLit)
{
    bLit = bNewLit;
    if (!bBuilt)
    {
        Build();
        if (!bBuilt)
        {
            if (bLit)
            {
                SetComponentTickEnabled(true);
            }
            return;
        }
    }
    if (Light)
    {
        Light->SetVisibility(bLit);
    }
    if (Core)
    {
        Core->SetVisibility(bLit);
    }
    if (UAudioComponent* Sound = Hiss.Get())
    {
        if (bLit && !Sound->IsPlaying())
        {
            Sound->Play();
        }
        else if (!bLit)
        {
            Sound->Stop();
        }
    }
    // There is no matching switch-off here: TickComponent keeps running after the fuse goes out so
    // that sparks in flight can finish.
    if (bLit)
    {
        SetComponentTickEnabled(true);
    }
}

void UZorvFuseSparkComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    Time += DeltaTime;
    if (!bBuilt)
    {
        Build();
    }
    // Runs backwards because a dead spark is overwritten by the last one: that one has already
    // been aged this tick, so none is skipped or aged twice.
    for (int32 I = int32(Particles.size()) - 1; I >= 0; --I)
    {
        FSpark& Spark = Particles[size_t(I)];
        Spark.Life -= DeltaTime;
        if (Spark.Life > 0.f)
        {
            Spark.Velocity.Z -= 700.0 * DeltaTime;
            Spark.Position += Spark.Velocity * double(DeltaTime);
        }
        else
        {
            Spark = Particles.back();
            Particles.pop_back();
        }
    }
    FRandomStream& R = SparkStream();
    if (bLit && IsVisible())
    {
        // F is the flicker, held between 0.15 and 1. At F = 1 the light gets 6.5 and the core 0.04
        // x Scale; at 0.15 they get 0.975 and about 0.025 x Scale.
        const float F = std::clamp(0.3f * std::sin(41.f * Time) * std::sin(23.f * Time + 1.3f) + R.FRandRange(0.f, 0.5f) + 0.3f, 0.15f, 1.f);
        if (Light)
        {
            // This renderer's unitless scale, as the beacons': at 650 a lit stick in hand
            // washed the whole view out to yellow.
            Light->SetIntensity(650.f * 0.01f * F);
        }
        if (Core)
        {
            const float S = (0.022f + 0.018f * F) * Scale;
            Core->SetRelativeScale3D(FVector(S, S, S));
        }
        // The hiss is a short sound: it starts again while the fuse still burns.
        if (UAudioComponent* Sound = Hiss.Get(); Sound && !Sound->IsPlaying())
        {
            Sound->Play();
        }
        // Carries fractions of a spark between ticks: a 0.05 s tick adds 1.6, which spawns one and
        // leaves 0.6. The size test keeps one mesh per particle and spawns nothing while Sparks is
        // empty.
        SpawnCarry += SparksPerSecond * DeltaTime;
        while (SpawnCarry >= 1.f && Particles.size() < Sparks.size())
        {
            SpawnCarry -= 1.f;
            FVector Dir;
            // Redraws until the point lies inside the unit ball, so no direction is favoured, and
            // not so near the centre that it has no clear direction. The 0.9 added afterwards
            // tilts the spray upwards.
            do
            {
                Dir = FVector(R.FRandRange(-1.0, 1.0), R.FRandRange(-1.0, 1.0), R.FRandRange(-1.0, 1.0));
            } while (Dir.SizeSquared() > 1.0 || Dir.SizeSquared() < 1e-4);
            Dir = (Dir + FVector(0, 0, 0.9)).GetSafeNormal();
            Particles.push_back({GetComponentLocation(), Dir * double((60.f + R.FRandRange(0.f, 110.f)) * Scale), 0.12f + R.FRandRange(0.f, 0.18f)});
        }
        // While all six meshes are in use the debt would pile up and burst out later; this leaves
        // at most one spark owed.
        SpawnCarry = std::min(SpawnCarry, 1.f);
    }
    for (size_t J = 0; J < Sparks.size(); ++J)
    {
        UStaticMeshComponent* Mesh = Sparks[J].Get();
        const bool bShown = J < Particles.size();
        Mesh->SetVisibility(bShown);
        if (bShown)
        {
            Mesh->SetWorldLocation(Particles[J].Position);
        }
    }
    if (!bLit && Particles.empty())
    {
        SetComponentTickEnabled(false);
    }
}

void UZorvFuseSparkComponent::EndPlay(EEndPlayReason Reason)
{
    if (UAudioComponent* Sound = Hiss.Get())
    {
        Sound->Stop();
    }
    Super::EndPlay(Reason);
}
