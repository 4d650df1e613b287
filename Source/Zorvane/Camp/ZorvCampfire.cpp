/*
 * Animates a campfire from instanced meshes and a point light, with no particle simulation.
 * BeginPlay loads the meshes, seeds a fixed number of tiny instances for each element and derives
 * a phase from the fire's position. Each Tick turns that phase and the elapsed time into T, moves
 * the light and, while the fire is on screen, has PoseAt compute the whole pose and writes it into
 * the instances. Flicker is shared by the light, the flame sizes and the flame material, so they
 * brighten together. The seeded counts must match the pose arrays, or the writing is skipped.
 */
#include "Zorvane/Camp/ZorvCampfire.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Core/Math/Math.h"
#include "Engine/Object/Class.h"
#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Render/Components/PointLightComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(AZorvCampfire)

namespace
{
constexpr float RadToDeg = 57.2958f;
// Smoke and sparks drift along this in the fire's own frame: (-1, 0.35, 0) made unit.
const FVector SmokeWindDirection = FVector(-1.0, 0.35, 0.0).GetSafeNormal();

// Uses floor, so a negative input also wraps upward: -0.25 gives 0.75. Fires at negative world
// coordinates need that for their phase.
float Frac(float X)
{
    return X - std::floor(X);
}

// Eases in and out with no slope at either end: 0.25 gives about 0.16 and 0.5 gives 0.5. Input
// outside 0 to 1 is clamped.
float Smooth(float X)
{
    X = FMath::Clamp(X, 0.f, 1.f);
    return X * X * (3.f - 2.f * X);
}

UStaticMesh* LoadPropMesh(const char* Name)
{
    return Cast<UStaticMesh>(FAssetRegistry::Get().LoadObjectByPath(FString("/Game/Zorvane/Art/Props/") + Name + "." + Name));
}

UMaterialInterface* LoadPropMaterial(const char* Name)
{
    return Cast<UMaterialInterface>(FAssetRegistry::Get().LoadObjectByPath(FString("/Game/Zorvane/Art/PropMaterials/") + Name + "." + Name));
}

// Creates a default subobject, so it belongs in the constructor. CustomFloats must be at least 1
// for an element that WriteInstances hands Data, since that is written to slot 0.
UInstancedStaticMeshComponent* MakeElement(AActor* Owner, const char* Name, int32 CustomFloats)
{
    UInstancedStaticMeshComponent* Element = Owner->CreateDefaultSubobject<UInstancedStaticMeshComponent>(Name);
    Element->SetCollisionProfileName(FName("NoCollision"));
    Element->SetCastShadow(false);
    Element->SetCanEverAffectNavigation(false);
    Element->SetNumCustomDataFloats(CustomFloats);
    return Element;
}

// Moves an element's instances to the pose, in the fire's frame, and gives each its custom
// float when it has one; an element without its mesh or with another count than it was seeded
// with is left alone.
template <size_t N>
void WriteInstances(UInstancedStaticMeshComponent* Element, const FTransform (&Local)[N], const float* Data = nullptr)
{
    if (!Element || !Element->GetStaticMesh() || Element->GetInstanceCount() != int32(N))
    {
        return;
    }
    for (int32 I = 0; I < int32(N); ++I)
    {
        Element->UpdateInstanceTransform(I, Local[I], false, false);
        if (Data)
        {
            Element->SetCustomDataValue(I, 0, Data[I], false);
        }
    }
}
} // namespace

float AZorvCampfire::Flicker(float T)
{
    // Clipping at zero leaves one flare per cycle. The even power below would otherwise turn the
    // negative half of the sine into a second one.
    const float B = std::max(std::sin(1.13f * T + 0.6f), 0.f);
    const float F = 0.035f * std::sin(23.7f * T + 2.9f) + 0.045f * std::sin(3.1f * T + 0.4f) + 0.05f * std::sin(13.1f * T + 1.7f) +
                    (0.08f * std::sin(7.3f * T) + 0.9f) + 0.12f * std::pow(B, 12.f);
    // The four sines add at most 0.21 around 0.9, and a flare up to 0.12 more, so the raw range is
    // about 0.69 to 1.23. The clamp trims both ends.
    return FMath::Clamp(F, 0.7f, 1.15f);
}

// The weights add up to 1, so the result stays within -1 and 1 and callers' factors are true
// limits. A is time; B gives each part its own course.
float AZorvCampfire::FlameWobble(float A, float B)
{
    return 0.3f * std::sin((3.9f * A + 1.3f) * B) + 0.5f * std::sin((1.7f * A + 3.1f) * B) + 0.2f * std::sin(7.3f * A + 5.7f * B);
}

// Depends on T alone and keeps no state, so ticks skipped off screen leave nothing to catch up on.
FZorvFirePose AZorvCampfire::PoseAt(float T)
{
    FZorvFirePose P;
    const float F = Flicker(T);
    P.Flicker = F;
    P.LightLocation = LightLocationAt(T);
    const auto W = &AZorvCampfire::FlameWobble;

    for (int32 I = 0; I < FZorvFirePose::NumTongues; ++I)
    {
        const float M = 1.f + 0.37f * I;
        // Tongue 0 is the tall centre flame at 1.4; the others grow slightly by index, 1.07, 1.14
        // and so on, and stand 5 to 9 cm out.
        const float K = I == 0 ? 1.4f : 1.f + 0.07f * I;
        // Radians: neighbours are 2.4 apart, about 137.5 degrees, which spreads them round the
        // pit, and each sways by up to 0.3.
        const float A = 0.3f * W(0.3f * T, M) + 2.4f * I;
        const float R = I == 0 ? 0.f : 7.f + 2.f * W(T, M + 1.f);
        const float Pitch = 8.f * W(T, M + 3.f) - (I > 0 ? 6.f : 0.f);
        const float Yaw = 25.f * W(T / 2.f, M) + A * RadToDeg;
        const float Roll = 6.f * W(T, M + 4.f);
        const float XY = I == 0 ? 1.3f + 0.078f * W(T, M + 2.f) : 1.1f + 0.066f * W(T, M + 2.f);
        const float Z = K * (0.82f + 0.22f * F + 0.12f * W(T, M));
        P.Tongues[I] = FTransform(FRotator(Pitch, Yaw, Roll), FVector(R * std::cos(A), R * std::sin(A), 7.0), FVector(XY, XY, Z));
        P.FlameStrength += Z;
    }

    for (int32 I = 0; I < FZorvFirePose::NumLicks; ++I)
    {
        // L is the lick's age from 0 to 1. Lifetimes differ, 0.75 s for lick 0 and 1.24 s for lick
        // 1, so the licks do not rise in step.
        const float L = Frac(T / (0.75f + 0.07f * float((7 * I) % 9)) + 0.618f * I);
        const float A = 0.9f * L + 2.39996f * I;
        const float R = 10.f + 6.f * float((5 * I) % 3) - 5.f * L;
        const float Q = float((3 * I) % 4);
        // The size is zero at both ends of life, which hides the jump back to the start. Rounding
        // can push the sine just below zero near L = 1, and a negative base with the power 0.6
        // would give NaN, hence the max.
        const float Size = std::pow(std::max(std::sin(UE_PI * L), 0.f), 0.6f) * (0.45f + 0.1f * F) * (1.f + 0.14f * Q) * (1.f - 0.35f * L);
        P.LickSizes[I] = Size;
        // The transform never shrinks to zero scale, while LickSizes keeps the true size for
        // counting. Smoke and sparks do likewise.
        const float S = std::max(Size, 0.01f);
        P.Licks[I] = FTransform(FRotator(-10.f - 12.f * L, A * RadToDeg + 180.f, 10.f * W(T, float(I + 1))),
                                FVector(R * std::cos(A), R * std::sin(A), 7.0 + 22.0 * std::pow(L, 1.3f)), FVector(S, S, std::max(1.25f * Size, 0.01f)));
    }

    const FVector& Wind = SmokeWindDirection;
    for (int32 I = 0; I < FZorvFirePose::NumSmoke; ++I)
    {
        // Puffs follow one another by an eleventh of a 7.5 s cycle: at T = 0, puff 3 has age 0.27.
        const float L = Frac(float(I) / 11.f + T / 7.5f);
        const double Drift = 75.0 * std::pow(L, 1.4f);
        const FVector Location(10.0 * L * std::sin(1.7f * I + 0.9f * T) + Drift * Wind.X, 10.0 * L * std::cos(2.3f * I + 0.7f * T) + Drift * Wind.Y,
                               62.0 + 270.0 * L + Drift * Wind.Z);
        float Size = 0.22f + 0.85f * L;
        // The last 15 percent of life shrinks the puff to nothing before it wraps. At L = 0.925
        // the ease is 0.5, so a size of about 1.01 becomes 0.5.
        if (L >= 0.85f)
        {
            Size *= 1.f - Smooth((L - 0.85f) / 0.15f);
        }
        // Fades in over the first tenth, holds 0.34 until L = 0.35, then fades out; at L = 0.675
        // half is left, 0.17.
        float Opacity = 0.34f;
        if (L < 0.1f)
        {
            Opacity = 0.34f * Smooth(L / 0.1f);
        }
        else if (L > 0.35f)
        {
            Opacity = 0.34f * (1.f - Smooth((L - 0.35f) / 0.65f));
        }
        P.SmokeSizes[I] = Size;
        P.SmokeOpacity[I] = Opacity;
        const double S = std::max(Size, 0.01f);
        P.Smoke[I] = FTransform(FRotator(0.0, 51.0 * I + 9.0 * T, 0.0), Location, FVector(S, S, S));
    }

    for (int32 I = 0; I < FZorvFirePose::NumSparks; ++I)
    {
        const float L = Frac(T / (1.52f + 0.171f * I) + 0.37f * I);
        const float A = 3.2f * L + 1.9f * I;
        const float R = 6.f + 22.f * L;
        const double Blow = 20.0 * L * L;
        const FVector Location(R * std::cos(A) + Blow * Wind.X, R * std::sin(A) + Blow * Wind.Y, 28.0 + 135.0 * L + Blow * Wind.Z);
        // Every third spark is larger. The short ramp at birth and the shrinking with age bring
        // the size to zero at both ends, so the restart is not seen.
        const float Size = (I % 3 == 0 ? 1.3f : 1.f) * (1.f - L) * (L < 0.06f ? Smooth(L / 0.06f) : 1.f);
        P.SparkSizes[I] = Size;
        P.SparkLife[I] = 1.f - L;
        const double S = std::max(Size, 0.01f);
        P.Sparks[I] = FTransform(FRotator(400.0 * L, 300.0 * L, 0.0), Location, FVector(S, S, S));
    }
    return P;
}

// Clears first, so a repeated call does not add to the count. Seeds are 0.01 in scale, next to
// invisible until the first pose is written.
void AZorvCampfire::SeedInstances(UInstancedStaticMeshComponent* Component, int32 Count, float Height)
{
    if (!Component)
    {
        return;
    }
    Component->ClearInstances();
    TArray<FTransform> Seeds;
    for (int32 N = 0; N < Count; ++N)
    {
        Seeds.push_back(FTransform(FRotator(0.0, 51.0 * N, 0.0), FVector(0.0, 0.0, Height), FVector(0.01, 0.01, 0.01)));
    }
    Component->AddInstances(Seeds, false);
}

AZorvCampfire::AZorvCampfire()
{
    PrimaryActorTick.bCanEverTick = true;
    SetActorTickInterval(1.f / 30.f);
    Base = CreateDefaultSubobject<UStaticMeshComponent>("Base");
    Base->SetCollisionProfileName(FName("BlockAll"));
    Base->SetCanEverAffectNavigation(false);
    SetRootComponent(Base.Get());
    FlameCore = MakeElement(this, "FlameCore", 0);
    FlameLicks = MakeElement(this, "FlameLicks", 0);
    Smoke = MakeElement(this, "Smoke", 1);
    Sparks = MakeElement(this, "Sparks", 1);
    for (UInstancedStaticMeshComponent* Element : {FlameCore.Get(), FlameLicks.Get(), Smoke.Get(), Sparks.Get()})
    {
        Element->SetupAttachment(Base.Get());
    }
    Light = CreateDefaultSubobject<UPointLightComponent>("Light");
    Light->SetupAttachment(Base.Get());
    Light->SetRelativeLocation(FVector(0.0, 0.0, 72.0));
    Light->SetLightColor(FLinearColor(1.f, 0.55f, 0.2f, 1.f));
    Light->SetAttenuationRadius(1100.f);
    // The same conversion as in Tick, with the flicker taken as 1 until the first tick.
    Light->SetIntensity(LightIntensity / CandelasPerLightUnit);
}

void AZorvCampfire::BeginPlay()
{
    Super::BeginPlay();
    if (UStaticMesh* Pit = LoadPropMesh("SM_Campfire"))
    {
        Base->SetStaticMesh(Pit);
        const int32 EmbersSlot = Pit->FindMaterialSlot(FName("M_EmissiveFire"));
        // Without that slot in the mesh, or without the material, the pit keeps the materials it
        // came with.
        if (UMaterialInterface* Embers = LoadPropMaterial("MI_FireEmbers"); Embers && EmbersSlot >= 0)
        {
            Base->SetMaterial(EmbersSlot, Embers);
        }
    }
    const FVector Where = GetRootComponent()->GetComponentLocation();
    // Puts fires at different spots out of step. At X 1000 and Y 500 the sum is 17.25 and the
    // phase 0.25, so Tick starts that fire at T = 10.
    FlamePhase = Frac(float(0.0137 * Where.X + 0.0071 * Where.Y));

    if (UStaticMesh* Tongue = LoadPropMesh("SM_FireTongue"))
    {
        UMaterialInterface* Flame = LoadPropMaterial("MI_FireFlame");
        for (UInstancedStaticMeshComponent* Element : {FlameCore.Get(), FlameLicks.Get()})
        {
            Element->SetStaticMesh(Tongue);
            if (Flame)
            {
                // The plain material goes on first and stays if no dynamic instance can be made.
                // Each flame element gets its own instance, kept for Tick to set the flicker.
                Element->SetMaterial(0, Flame);
                if (UMaterialInstanceDynamic* MID = UMaterialInstanceDynamic::Create(Flame, this))
                {
                    Element->SetMaterial(0, MID);
                    FlameMIDs.push_back(MID);
                }
            }
        }
        SeedInstances(FlameCore.Get(), FZorvFirePose::NumTongues, 7.f);
        SeedInstances(FlameLicks.Get(), FZorvFirePose::NumLicks, 7.f);
    }
    // When a mesh does not load, its element is never seeded and WriteInstances passes over it;
    // the rest of the fire still runs.
    if (UStaticMesh* Puff = LoadPropMesh("SM_FireSmokePuff"))
    {
        Smoke->SetStaticMesh(Puff);
        if (UMaterialInterface* Material = LoadPropMaterial("MI_FireSmoke"))
        {
            Smoke->SetMaterial(0, Material);
        }
        SeedInstances(Smoke.Get(), FZorvFirePose::NumSmoke, 60.f);
    }
    if (UStaticMesh* Spark = LoadPropMesh("SM_FireSpark"))
    {
        Sparks->SetStaticMesh(Spark);
        if (UMaterialInterface* Material = LoadPropMaterial("MI_FireSpark"))
        {
            Sparks->SetMaterial(0, Material);
        }
        SeedInstances(Sparks.Get(), FZorvFirePose::NumSparks, 30.f);
    }
}

void AZorvCampfire::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    // Time also advances off screen, so a fire that comes back into view takes up the current
    // pose.
    FlameTime += DeltaSeconds;
    const float T = 40.f * FlamePhase + FlameTime;
    const float F = Flicker(T);
    Light->SetIntensity(F * LightIntensity / CandelasPerLightUnit);
    Light->SetRelativeLocation(LightLocationAt(T));
    // A fire nobody has seen for half a second only flickers its light; its flames keep the
    // pose they were last drawn in.
    if (!IsOnScreen())
    {
        return;
    }
    LastPose = PoseAt(T);
    ++FlameUpdates;
    for (UMaterialInstanceDynamic* MID : FlameMIDs)
    {
        if (MID)
        {
            MID->SetScalarParameterValue(FName("Flicker"), LastPose.Flicker);
        }
    }
    // Tongues and licks were made without custom floats, so they pass no data. Smoke passes its
    // opacity and sparks their remaining life.
    WriteInstances(FlameCore.Get(), LastPose.Tongues);
    WriteInstances(FlameLicks.Get(), LastPose.Licks);
    WriteInstances(Smoke.Get(), LastPose.Smoke, LastPose.SmokeOpacity);
    WriteInstances(Sparks.Get(), LastPose.Sparks, LastPose.SparkLife);
}

namespace
{
/// A lick, puff or spark this small (in mesh scale) is only a speck on screen.
constexpr float LiveSize = 0.05f;
/// A puff this faint no longer reads as smoke.
constexpr float LiveOpacity = 0.02f;

template <int32 N> int32 CountAbove(const float (&Values)[N], float Floor)
{
    return int32(std::count_if(Values, Values + N, [Floor](float V) { return V > Floor; }));
}
} // namespace

// Counts true sizes, so a lick held at the 0.01 minimum scale is not taken as live.
int32 FZorvFirePose::CountLiveLicks() const { return CountAbove(LickSizes, LiveSize); }

int32 FZorvFirePose::CountLivePuffs() const
{
    int32 Count = 0;
    for (int32 I = 0; I < NumSmoke; ++I)
    {
        // Both tests are needed: a newborn puff is already 0.22 in size but has no opacity yet.
        Count += SmokeSizes[I] > LiveSize && SmokeOpacity[I] > LiveOpacity ? 1 : 0;
    }
    return Count;
}

int32 FZorvFirePose::CountLiveSparks() const { return CountAbove(SparkSizes, LiveSize); }

// Seeing either the pit or the flame core is enough, and a missing component counts as unseen.
bool AZorvCampfire::IsOnScreen() const
{
    return (Base && Base->WasRecentlyRendered(OnScreenTolerance)) || (FlameCore && FlameCore->WasRecentlyRendered(OnScreenTolerance));
}

FVector AZorvCampfire::LightLocationAt(float T)
{
    // Circles within 2.5 cm sideways and between 68 and 76 cm up, around the constructor's 72. The
    // three unequal rates keep the path from looking like a plain loop.
    return FVector(2.5 * std::sin(8.7f * T), 2.5 * std::cos(6.9f * T), 72.0 + 4.0 * std::sin(5.3f * T));
}
