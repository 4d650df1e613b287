/*
 * Each call moves Level towards running or stopped, then derives the cue's volume and pitch from
 * it; without a world or on a dedicated server it does nothing.
 */
#include "Zorvane/Processing/ZorvBotMotorSound.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Audio/AudioComponent.h"
#include "Engine/Audio/SoundWave.h"
#include "Engine/World/Actor.h"
#include "Engine/World/World.h"

#include <algorithm>

void FZorvBotMotorSound::Tick(AActor& Owner, bool bRunning, float DeltaSeconds, const char* CuePath, float Volume, float BasePitch,
                              float PitchRise)
{
    const UWorld* World = Owner.GetWorld();
    if (!World || World->GetNetMode() == NM_DedicatedServer)
    {
        return;
    }
    // Full level takes a third of a second, silence half a second.
    Level = bRunning ? std::min(1.f, Level + 3.f * DeltaSeconds) : std::max(0.f, Level - 2.f * DeltaSeconds);
    // Tried only while running; a cue that fails to load is looked up again next call.
    if (!Audio && bRunning)
    {
        if (USoundBase* Cue = Cast<USoundBase>(FAssetRegistry::Get().LoadObjectByPath(CuePath)))
        {
            Audio = NewObject<UAudioComponent>(&Owner, FName("MotorAudio"));
            Audio->SetSound(Cue);
            Audio->SetupAttachment(Owner.GetRootComponent());
            Audio->RegisterComponent();
        }
    }
    if (!Audio)
    {
        return;
    }
    if (Level > 0.f && !Audio->IsPlaying())
    {
        Audio->Play();
    }
    Audio->SetVolumeMultiplier(Volume * Level);
    Audio->SetPitchMultiplier(BasePitch + PitchRise * Level);
    // Stopped only once faded out, so the sound is not cut off.
    if (Level <= 0.f && Audio->IsPlaying())
    {
        Audio->Stop();
    }
}
