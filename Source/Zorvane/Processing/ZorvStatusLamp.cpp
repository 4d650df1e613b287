/*
 * Turns a machine's state, or a generator's fuel and load, into a signal and draws it on a small
 * lens mesh. Create makes the lens hidden, Fit gives it mesh, place and material once the owner's
 * look is known, and Show then feeds it signal and time. Both Fit and Show end in Paint, which
 * works from the last signal stored, so a lens fitted late still shows the current one.
 */
#include "Zorvane/Processing/ZorvStatusLamp.h"

#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/Actor.h"
#include "Zorvane/Building/ZorvPlaceable.h"
#include "Zorvane/Data/ZorvResourceDef.h"

#include <cmath>

namespace
{
// How strongly a lit lens glows on top of its colour: bright enough to read across a pit.
constexpr float GlowStrength = 1.2f;
} // namespace

EZorvLampSignal FZorvStatusLamp::ForMachine(EZorvMachineState State)
{
    switch (State)
    {
    case EZorvMachineState::Running:
        return EZorvLampSignal::Working;
    case EZorvMachineState::Idle:
        return EZorvLampSignal::Ready;
    case EZorvMachineState::NoFuel:
        return EZorvLampSignal::Warning;
    case EZorvMachineState::OutputFull:
        return EZorvLampSignal::Jammed;
    case EZorvMachineState::NoPower:
        break;
    }
    return EZorvLampSignal::Off;
}

EZorvLampSignal FZorvStatusLamp::ForGenerator(float FuelKWh, float LoadKW)
{
    // The negated test also treats a NaN fuel figure as empty, which a plain <= 0 would let
    // through.
    if (!(FuelKWh > 0.f))
    {
        return EZorvLampSignal::Stopped;
    }
    return LoadKW > 0.f ? EZorvLampSignal::Working : EZorvLampSignal::Ready;
}

FLinearColor FZorvStatusLamp::Colour(EZorvLampSignal Signal)
{
    switch (Signal)
    {
    case EZorvLampSignal::Working:
        return FLinearColor(0.1f, 0.9f, 0.2f, 1.f);
    case EZorvLampSignal::Ready:
    case EZorvLampSignal::Warning:
        return FLinearColor(1.f, 0.55f, 0.05f, 1.f);
    case EZorvLampSignal::Jammed:
    case EZorvLampSignal::Stopped:
        return FLinearColor(1.f, 0.08f, 0.05f, 1.f);
    case EZorvLampSignal::Off:
        break;
    }
    return FLinearColor(0.15f, 0.15f, 0.15f, 1.f);
}

bool FZorvStatusLamp::IsLit(EZorvLampSignal Signal, double Seconds)
{
    switch (Signal)
    {
    case EZorvLampSignal::Off:
        return false;
    case EZorvLampSignal::Warning:
    case EZorvLampSignal::Jammed:
        // With the 0.8 s period, time 2.1 leaves a remainder of 0.5, past the 0.4 s half, so the
        // lamp is dark. Negative times clamp to 0 and read as lit.
        return std::fmod(std::max(0.0, Seconds), FlashPeriodSeconds) < 0.5 * FlashPeriodSeconds;
    case EZorvLampSignal::Ready:
    case EZorvLampSignal::Working:
    case EZorvLampSignal::Stopped:
        break;
    }
    return true;
}

void FZorvStatusLamp::Create(AActor& Owner, USceneComponent* Parent)
{
    Lens = Owner.CreateDefaultSubobject<UStaticMeshComponent>("StatusLamp");
    Lens->SetupAttachment(Parent);
    Lens->SetCollisionProfileName(FName("NoCollision"));
    Lens->SetCastShadow(false);
    Lens->SetVisibility(false);
}

void FZorvStatusLamp::Fit(AActor& Owner, bool bRealArt, const FVector& At)
{
    UStaticMeshComponent* Shape = Lens.Get();
    if (!Shape)
    {
        return;
    }
    UStaticMesh* LensMesh = bRealArt ? AZorvPlaceable::LoadPropMesh("SM_MachineLamp") : nullptr;
    Shape->SetStaticMesh(LensMesh);
    Shape->SetVisibility(LensMesh != nullptr);
    // Show goes on recording signals while there is no mesh, but Paint draws none of them.
    if (!LensMesh)
    {
        return;
    }
    Shape->SetRelativeLocation(At);
    // Mid is a weak pointer, so the instance is reused by later fits and made again only if it has
    // gone. If the material fails to load, the next fit tries again.
    if (!Mid.Get())
    {
        UMaterialInterface* Find = Cast<UMaterialInterface>(FSoftObjectPath(UZorvResourceDef::FindMaterialPath).TryLoad());
        Mid = Find ? UMaterialInstanceDynamic::Create(Find, &Owner) : nullptr;
    }
    if (UMaterialInstanceDynamic* M = Mid.Get())
    {
        M->SetScalarParameterValue(FName("Roughness"), 0.25f);
        Shape->SetMaterial(0, M);
    }
    // Cleared before painting, so that if Paint finds no material, Show keeps trying instead of
    // taking the signal as already drawn.
    bDrawn = false;
    Paint();
}

void FZorvStatusLamp::Show(EZorvLampSignal Signal, double Seconds)
{
    const bool bLit = IsLit(Signal, Seconds);
    // Comparing the lit phase as well as the signal lets a flashing lamp repaint twice a period,
    // and a steady one not at all.
    if (bDrawn && Signal == Shown && bLit == bShownLit)
    {
        return;
    }
    Shown = Signal;
    bShownLit = bLit;
    Paint();
}

void FZorvStatusLamp::Paint()
{
    UMaterialInstanceDynamic* M = Mid.Get();
    if (!M || !Lens.Get() || !Lens->GetStaticMesh())
    {
        return;
    }
    bDrawn = true;
    // A dark flash keeps the lens's colour, dimmer, so a jammed lamp still reads red between flashes;
    // a lit one glows on top of it.
    const FLinearColor C = Colour(Shown);
    // For jammed, red 1.0 becomes 0.5 lit and 0.3 dark, with a red glow of 1.2 only while lit.
    const float Base = bShownLit ? 0.5f : 0.3f;
    M->SetVectorParameterValue(FName("Color"), FLinearColor(Base * C.R, Base * C.G, Base * C.B, 1.f));
    M->SetVectorParameterValue(FName("Emissive"), bShownLit ? C * GlowStrength : FLinearColor(0.f, 0.f, 0.f, 1.f));
}

FLinearColor FZorvStatusLamp::GetGlow() const
{
    const UMaterialInstanceDynamic* M = Mid.Get();
    if (!M || !Lens.Get() || !Lens->GetStaticMesh())
    {
        return FLinearColor(0.f, 0.f, 0.f, 1.f);
    }
    return M->K2_GetVectorParameterValue(FName("Emissive"));
}
