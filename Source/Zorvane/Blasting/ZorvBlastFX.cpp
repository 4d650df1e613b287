#include "Zorvane/Blasting/ZorvBlastFX.h"

#include "Engine/Core/Math/Color.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/RandomStream.h"
#include "Engine/Object/Class.h"
#include "Engine/Render/Components/PointLightComponent.h"
#include "Engine/World/Pawn.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"
#include "Zorvane/FX/ZorvFXSubsystem.h"

#include <algorithm>

ZCLASS_IMPL(AZorvBlastFX)

namespace
{
FRandomStream& ShakeStream()
{
    static FRandomStream Stream(static_cast<int32>(FPlatformTime::Cycles64() & 0x7fffffff));
    return Stream;
}

bool Draws(const UWorld* World) { return World && World->GetNetMode() != NM_DedicatedServer; }
} // namespace

AZorvBlastFX::AZorvBlastFX()
{
    bReplicates = true;
    InitialLifeSpan = 2.5f;
    PrimaryActorTick.bCanEverTick = true;
    Flash = CreateDefaultSubobject<UPointLightComponent>("Flash");
    SetRootComponent(Flash.Get());
    Flash->SetIntensity(0.f);
    Flash->SetLightColor(FLinearColor::FromSRGBColor(FColor(255, 158, 77)));
}

void AZorvBlastFX::DeclareProperties(TPropertyBuilder<AZorvBlastFX>& P)
{
    ZPROP(P, Size).Replicated();
    ZPROP(P, bTerrainBoom).Replicated();
    ZPROP(P, DustColor).Replicated();
}

bool AZorvBlastFX::IsNetRelevantFor(const AActor* Viewer) const
{
    return !Viewer || FVector::DistSquared(Viewer->GetActorLocation(), GetActorLocation()) <= RelevantCm * RelevantCm;
}

float AZorvBlastFX::ShakeFor(double Distance, bool bBrokeGround)
{
    const float Shake = std::clamp(float(1.2 - 0.0004 * Distance), 0.f, 1.2f);
    return bBrokeGround ? Shake * 0.4f : Shake;
}

float AZorvBlastFX::FlashIntensity(float InSize, float InAge)
{
    const float B = InAge < 0.06f ? 1.f : std::clamp(1.f - (InAge - 0.06f) * 2.5f, 0.f, 1.f);
    return std::clamp(InSize / 150.f, 0.6f, 2.f) * B * B * 250000.f;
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
    Flash->SetIntensity(FlashIntensity(Size, Age));
    APlayerController* PC = World->GetFirstPlayerController();
    if (Shake > 0.f && Age < 0.7f && PC)
    {
        const float Amp = (1.4f - 2.f * Age) * Shake;
        PC->AddPitchInput(ShakeStream().FRandRange(-Amp, Amp));
        PC->AddYawInput(ShakeStream().FRandRange(-Amp, Amp));
    }
}
