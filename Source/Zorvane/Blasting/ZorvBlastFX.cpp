/*
 * Draws one explosion as a flash of light, billows of fire and smoke, debris and a camera shake.
 * The server sets size, colour and whether ground broke; each machine that draws then works out
 * the rest itself, with MakeSeeds deriving the billows from the location. BeginPlay builds the
 * components and starts the one-off sounds and debris, and Tick advances Age and redraws.
 * FirePuffAt and SmokePuffAt compute a billow from its seed and the age alone, so no billow
 * carries state from frame to frame. Flash and fire are matched to the viewer's exposure, so they
 * do not swamp a dark-adapted picture.
 */
#include "Zorvane/Blasting/ZorvBlastFX.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Core/HashCombine.h"
#include "Engine/Core/Math/Color.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/RandomStream.h"
#include "Engine/Object/Class.h"
#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Render/Components/PointLightComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/Render/LightUnits.h"
#include "Engine/Render/Renderer.h"
#include "Engine/World/Pawn.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"
#include "Zorvane/FX/ZorvFXSubsystem.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(AZorvBlastFX)

namespace
{
// Seeded from the clock and shared by the blasts of this process. It only shakes the local camera,
// so it is kept apart from the location-seeded stream in MakeSeeds, which has to repeat.
FRandomStream& ShakeStream()
{
    static FRandomStream Stream(static_cast<int32>(FPlatformTime::Cycles64() & 0x7fffffff));
    return Stream;
}

// False on a dedicated server, where the actor exists only to be replicated, and without a world.
bool Draws(const UWorld* World) { return World && World->GetNetMode() != NM_DedicatedServer; }

// The exposure the last drawn frame was shown at; false where no frame is drawn.
bool EyeEV100(float& OutEV100)
{
    FGameViewport* Viewport = FGameViewport::GetActive();
    if (!Viewport || Viewport->GetRenderer().GetMode() == ERenderMode::Null)
    {
        return false;
    }
    OutEV100 = Viewport->GetRenderer().GetLastFrameStats().ExposureEV100;
    // An exposure that is not finite counts as not seen. OutEV100 has been written by then, so
    // callers must go by the return value.
    return std::isfinite(OutEV100);
}

FLinearColor Mix(const FLinearColor& A, const FLinearColor& B, float T)
{
    return FLinearColor(A.R + (B.R - A.R) * T, A.G + (B.G - A.G) * T, A.B + (B.B - A.B) * T, 1.f);
}

// The colour of burning gas by its heat (1 just after the bang, 0 cold): white-yellow, orange,
// deep red, then soot.
FLinearColor FireColour(float Heat)
{
    const FLinearColor Soot(0.22f, 0.06f, 0.02f, 1.f);
    const FLinearColor Red(0.85f, 0.2f, 0.03f, 1.f);
    const FLinearColor Orange(1.f, 0.5f, 0.12f, 1.f);
    const FLinearColor White(1.f, 0.8f, 0.42f, 1.f);
    // The three bands meet at 0.25 and 0.55, so the colour never jumps. A heat of 0.4 lies at (0.4
    // - 0.25) / 0.3 = 0.5, halfway from red to orange.
    const float H = std::clamp(Heat, 0.f, 1.f);
    if (H < 0.25f)
    {
        return Mix(Soot, Red, H / 0.25f);
    }
    if (H < 0.55f)
    {
        return Mix(Red, Orange, (H - 0.25f) / 0.3f);
    }
    return Mix(Orange, White, (H - 0.55f) / 0.45f);
}

// A unit direction drawn uniformly, its height kept at least MinZ (billows go up and out, not
// into the ground).
FVector RandomDirection(FRandomStream& Stream, float MinZ)
{
    // Points of a cube are drawn until one falls inside the unit sphere, since normalising every
    // point would favour the corners. The lower limit avoids dividing by almost nothing. The
    // number of draws varies, so a change here shifts all later values of the caller's stream.
    for (;;)
    {
        const FVector D(Stream.FRandRange(-1.f, 1.f), Stream.FRandRange(-1.f, 1.f), Stream.FRandRange(-1.f, 1.f));
        const double L2 = D.SizeSquared();
        if (L2 > 0.0001 && L2 <= 1.0)
        {
            FVector U = D / std::sqrt(L2);
            // Downward directions are mirrored up and then lifted: with MinZ 0.1, a Z of -0.5
            // becomes 0.1 + 0.9 * 0.5 = 0.55 before the vector is brought back to unit length.
            U.Z = MinZ + (1.0 - MinZ) * std::abs(U.Z);
            return U.GetSafeNormal();
        }
    }
}

UInstancedStaticMeshComponent* MakeBillows(AZorvBlastFX* Owner, const char* Name, UStaticMesh* Mesh, const char* MaterialPath, int32 Count)
{
    UInstancedStaticMeshComponent* Billows = NewObject<UInstancedStaticMeshComponent>(Owner, FName(Name));
    Billows->SetStaticMesh(Mesh);
    if (UMaterialInterface* Material = Cast<UMaterialInterface>(FAssetRegistry::Get().LoadObjectByPath(MaterialPath)))
    {
        Billows->SetMaterial(0, Material);
    }
    // Four floats per instance, red, green, blue and strength; DrawBillow writes them in that
    // order.
    Billows->SetNumCustomDataFloats(4);
    Billows->SetCollisionProfileName(FName("NoCollision"));
    Billows->SetCastShadow(false);
    Billows->SetupAttachment(Owner->GetRootComponent());
    Billows->RegisterComponent();
    Billows->AddInstances(TArray<FTransform>(size_t(Count), FTransform(Owner->GetActorLocation())), true);
    return Billows;
}

void DrawBillow(UInstancedStaticMeshComponent* Billows, int32 Index, const FVector& Origin, const FZorvBlastPuff& Puff)
{
    // The billow mesh is 100 cm across.
    const double Scale = double(Puff.RadiusCm) / 50.0;
    // A billow that is tiny or has no strength is hidden and its other values are left as they
    // were. For the rest, a radius of 75 cm gives a scale of 1.5.
    const bool bShown = Puff.RadiusCm > 0.5f && Puff.Strength > 0.f;
    Billows->SetInstanceHidden(Index, !bShown);
    if (!bShown)
    {
        return;
    }
    Billows->UpdateInstanceTransform(Index, FTransform(FQuat::Identity, Origin + Puff.Offset, FVector(Scale, Scale, Scale)), true, true);
    Billows->SetCustomDataValue(Index, 0, Puff.Colour.R);
    Billows->SetCustomDataValue(Index, 1, Puff.Colour.G);
    Billows->SetCustomDataValue(Index, 2, Puff.Colour.B);
    Billows->SetCustomDataValue(Index, 3, Puff.Strength, true);
}
} // namespace

AZorvBlastFX::AZorvBlastFX()
{
    bReplicates = true;
    // As long as Life in SmokePuffAt, so the actor goes when the last smoke has thinned out.
    // Lengthening the smoke means raising both.
    InitialLifeSpan = 2.5f;
    PrimaryActorTick.bCanEverTick = true;
    Flash = CreateDefaultSubobject<UPointLightComponent>("Flash");
    SetRootComponent(Flash.Get());
    Flash->SetIntensityUnits(ELightUnits::Lumens);
    // Dark until the first Tick sets the intensity for the current age and exposure.
    Flash->SetIntensity(0.f);
    Flash->SetLightColor(FLinearColor::FromSRGBColor(FColor(255, 158, 77)));
}

void AZorvBlastFX::DeclareProperties(TPropertyBuilder<AZorvBlastFX>& P)
{
    // Only these three travel over the network; age, seeds and shake are made on each machine.
    ZPROP(P, Size).Replicated();
    ZPROP(P, bTerrainBoom).Replicated();
    ZPROP(P, DustColor).Replicated();
}

bool AZorvBlastFX::IsNetRelevantFor(const AActor* Viewer) const
{
    // Without a viewer to measure from, the effect counts as relevant.
    return !Viewer || FVector::DistSquared(Viewer->GetActorLocation(), GetActorLocation()) <= RelevantCm * RelevantCm;
}

float AZorvBlastFX::ShakeFor(double Distance, bool bBrokeGround)
{
    // Falls evenly from 1.2 at the blast to 0 at 3000 cm. At 1000 cm it is 0.8, or 0.32 when
    // ground broke.
    const float Shake = std::clamp(float(1.2 - 0.0004 * Distance), 0.f, 1.2f);
    return bBrokeGround ? Shake * 0.4f : Shake;
}

float AZorvBlastFX::FlashIntensity(float InSize, float InAge)
{
    // Full for 0.06 s, then down to zero at 0.46 s. B is squared below, so at 0.26 s, where B is
    // 0.5, a quarter of the light is left. The size factor is 1 at 150 cm and stays between 0.6
    // and 2.
    const float B = InAge < 0.06f ? 1.f : std::clamp(1.f - (InAge - 0.06f) * 2.5f, 0.f, 1.f);
    return std::clamp(InSize / 150.f, 0.6f, 2.f) * B * B * FlashLumens;
}

float AZorvBlastFX::EyeGain(float EV100)
{
    // Each stop the exposure lies below the reference doubles the gain, so 3 stops give 8. A
    // brighter scene or an unusable value gives 1, so the gain never dims.
    return std::isfinite(EV100) ? std::exp2(std::clamp(LightUnits::ReferenceEV100 - EV100, 0.f, 30.f)) : 1.f;
}

float AZorvBlastFX::FlashForEye(float Lumens, float EV100)
{
    // Until the eye's gain passes FlashEyeHeadroom the light is unchanged; beyond that it shrinks
    // as the gain grows, so lumens times gain stays level.
    return Lumens * std::min(1.f, FlashEyeHeadroom / EyeGain(EV100));
}

FZorvBlastPuff AZorvBlastFX::FirePuffAt(const FZorvBlastPuffSeed& Seed, float InSize, float InAge)
{
    FZorvBlastPuff Puff;
    if (InAge < 0.f || InAge >= FireSeconds)
    {
        return Puff;
    }
    const float R = std::max(InSize, 1.f);
    // Out with the blast: most of the way in its first tenth of a second.
    const float Out = 1.f - std::exp(-InAge / 0.045f);
    // By 0.1 s Out is about 0.89. The upward part grows with the square of the age, so the fire
    // lifts slowly at first and then faster.
    Puff.Offset = Seed.Direction * double(Seed.Reach * 0.85f * R * Out) + FVector(0, 0, 0.3f * R * Out + 220.f * InAge * InAge);
    // It goes out into its own smoke: shrinking from 0.12 s on, the rim first.
    const float Shrink = std::clamp(1.f - (InAge - 0.12f * (1.f - 0.5f * Seed.Reach)) / (FireSeconds - 0.12f), 0.f, 1.f);
    // Shrink brings the radius to 0 no later than FireSeconds, so no billow vanishes at full size.
    // One with Reach 1 starts and ends 0.06 s before the heart.
    Puff.RadiusCm = R * (0.3f + 0.22f * Seed.Size) * (0.35f + 0.8f * Out) * Shrink;
    // All of it white-hot at the bang; the rim cools first, the heart last.
    const float Heat = std::exp(-InAge / (0.12f + 0.16f * (1.f - Seed.Reach)));
    // At 0.12 s a rim billow has a heat of about 0.37, between red and orange, while the heart is
    // at 0.65 and still on its way from white to orange.
    Puff.Colour = FireColour(Heat);
    // Starts at 1.66 and falls with the square of the heat. The 0.06 floor keeps a cooled billow
    // shown until it has shrunk away.
    Puff.Strength = 0.06f + 1.6f * Heat * Heat;
    return Puff;
}

FZorvBlastPuff AZorvBlastFX::SmokePuffAt(const FZorvBlastPuffSeed& Seed, float InSize, float InAge, const FLinearColor& Dust)
{
    FZorvBlastPuff Puff;
    const float A = InAge - Seed.Delay;
    const float Life = 2.5f;
    // The start is counted from the puff's own delay, but the end from the blast's age, so late
    // puffs finish together with the others.
    if (A <= 0.f || InAge >= Life)
    {
        return Puff;
    }
    const float R = std::max(InSize, 1.f);
    const float Out = 1.f - std::exp(-A / 0.45f);
    // Rising slower as it spreads.
    const float Rise = 0.2f * R + 140.f * (1.f - std::exp(-A / 1.2f)) * 1.2f;
    // The puff starts at 0.45 of its reach times the radius and heads for 1.8: with Reach 1 and a
    // radius of 150 cm, from 67.5 towards 270 cm.
    Puff.Offset = Seed.Direction * double(Seed.Reach * R * (0.45f + 1.35f * Out)) + FVector(0, 0, Rise);
    Puff.RadiusCm = R * (0.18f + 0.22f * Seed.Size) * (0.8f + 1.3f * Out);
    // The ground's dust in the blast's grey smoke.
    const float Tone = 0.75f + 0.3f * Seed.Size;
    Puff.Colour = FLinearColor((0.5f * Dust.R + 0.16f) * Tone, (0.5f * Dust.G + 0.15f) * Tone, (0.5f * Dust.B + 0.14f) * Tone, 1.f);
    const float Thin = 1.f - InAge / Life;
    // Fades in over the puff's first 0.1 s so it does not pop up, then thins to nothing at 2.5 s.
    // Halfway, Thin is 0.5 and the strength about 0.42 * 0.35 = 0.15.
    Puff.Strength = 0.42f * std::clamp(A / 0.1f, 0.f, 1.f) * Thin * std::sqrt(Thin);
    return Puff;
}

void AZorvBlastFX::MakeSeeds(const FVector& Location, TArray<FZorvBlastPuffSeed>& OutFire, TArray<FZorvBlastPuffSeed>& OutSmoke)
{
    // Whole centimetres of the location are the only input, so machines that place the effect at
    // the same spot build the same billows without sending them.
    const uint32 Seed = HashCombine(HashCombine(uint32(int32(std::lround(Location.X))), uint32(int32(std::lround(Location.Y)))),
                                    uint32(int32(std::lround(Location.Z))));
    FRandomStream Stream(int32(Seed & 0x7fffffff));
    OutFire.clear();
    OutSmoke.clear();
    for (int32 I = 0; I < NumFire; ++I)
    {
        FZorvBlastPuffSeed Puff;
        // The heart takes its Reach and Size without drawing. The order and number of draws fix
        // all later billows, so an extra draw anywhere changes the whole look.
        Puff.Direction = RandomDirection(Stream, 0.1f);
        // The first billow is the fire's heart.
        Puff.Reach = I == 0 ? 0.f : Stream.FRandRange(0.35f, 1.f);
        Puff.Size = I == 0 ? 1.f : Stream.FRandRange(0.f, 1.f);
        OutFire.push_back(Puff);
    }
    for (int32 I = 0; I < NumSmoke; ++I)
    {
        FZorvBlastPuffSeed Puff;
        Puff.Direction = RandomDirection(Stream, 0.15f);
        Puff.Reach = Stream.FRandRange(0.3f, 1.f);
        Puff.Size = Stream.FRandRange(0.f, 1.f);
        // Smoke starts 0.03 to 0.15 s after the bang, which lets the fire show first.
        Puff.Delay = 0.03f + Stream.FRandRange(0.f, 0.12f);
        OutSmoke.push_back(Puff);
    }
}

void AZorvBlastFX::BeginPlay()
{
    Super::BeginPlay();
    UWorld* World = GetWorld();
    if (!Draws(World))
    {
        return;
    }
    const FVector L = GetActorLocation();
    Flash->SetAttenuationRadius(Size * 8.f);
    // The seeds must exist before DrawPuffs runs below, since it walks them alongside the
    // instances.
    MakeSeeds(L, FireSeeds, SmokeSeeds);
    if (UStaticMesh* Billow = Cast<UStaticMesh>(FAssetRegistry::Get().LoadObjectByPath("/Game/Zorvane/FX/SM_BlastPuff.SM_BlastPuff")))
    {
        Fire = MakeBillows(this, "BlastFire", Billow, "/Game/Zorvane/FX/M_BlastFire.M_BlastFire", NumFire);
        Smoke = MakeBillows(this, "BlastSmoke", Billow, "/Game/Zorvane/FX/M_BlastSmoke.M_BlastSmoke", NumSmoke);
        // Puts the billows in their first state at once; until then they all sit at the actor's
        // location.
        DrawPuffs(1.f);
    }
    if (UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(this))
    {
        // A blast that broke ground has its bang and debris from its terrain edit already.
        if (!bTerrainBoom)
        {
            FX->PlaySfx(EZorvSfx::Explosion, L, 1.5f);
            FX->SpawnDebris(L, FVector(0, 0, 1), FLinearColor(0.25f, 0.23f, 0.22f, 1.f), 50, 700.f, 0.6f);
        }
        const FLinearColor Dust(DustColor.R * 1.2f, DustColor.G * 1.2f, DustColor.B * 1.2f, DustColor.A * 1.2f);
        FX->SpawnDebris(L, FVector(0, 0, 1), Dust, 30, 380.f, 0.35f);
    }
    const APlayerController* PC = World->GetFirstPlayerController();
    if (const APawn* Pawn = PC ? PC->GetPawn() : nullptr)
    {
        // Measured once, from where the first local player's pawn stands now; moving away later
        // does not weaken the shake.
        Shake = ShakeFor(FVector::Dist(L, Pawn->GetActorLocation()), bTerrainBoom);
    }
}

void AZorvBlastFX::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    Age += DeltaSeconds;
    UWorld* World = GetWorld();
    if (!Draws(World))
    {
        return;
    }
    float EV100 = LightUnits::ReferenceEV100;
    const bool bSeen = EyeEV100(EV100);
    // Where no frame is drawn there is no exposure to adapt to, so the plain intensity is used.
    Flash->SetIntensity(bSeen ? FlashForEye(FlashIntensity(Size, Age), EV100) : FlashIntensity(Size, Age));
    DrawPuffs(bSeen ? 1.f / EyeGain(EV100) : 1.f);
    APlayerController* PC = World->GetFirstPlayerController();
    // The amplitude 1.4 - 2 * Age reaches zero at 0.7 s, so the age limit also keeps it from
    // turning negative. At 0.2 s with a Shake of 0.8 it is 1.0 * 0.8 = 0.8 either way.
    if (Shake > 0.f && Age < 0.7f && PC)
    {
        const float Amp = (1.4f - 2.f * Age) * Shake;
        PC->AddPitchInput(ShakeStream().FRandRange(-Amp, Amp));
        PC->AddYawInput(ShakeStream().FRandRange(-Amp, Amp));
    }
}

void AZorvBlastFX::DrawPuffs(float FireScale)
{
    const FVector L = GetActorLocation();
    if (UInstancedStaticMeshComponent* Billows = Fire.Get())
    {
        for (int32 I = 0; I < int32(FireSeeds.size()) && I < Billows->GetInstanceCount(); ++I)
        {
            FZorvBlastPuff Puff = FirePuffAt(FireSeeds[size_t(I)], Size, Age);
            // The fire is dimmed by the inverse of the eye's gain, to a quarter at a gain of 4, so
            // it looks alike by day and in the dark. The smoke is drawn without this factor.
            Puff.Strength *= FireScale;
            DrawBillow(Billows, I, L, Puff);
        }
    }
    if (UInstancedStaticMeshComponent* Billows = Smoke.Get())
    {
        for (int32 I = 0; I < int32(SmokeSeeds.size()) && I < Billows->GetInstanceCount(); ++I)
        {
            DrawBillow(Billows, I, L, SmokePuffAt(SmokeSeeds[size_t(I)], Size, Age, DustColor));
        }
    }
}
