/*
 * Turns the on/off state of a machine into a fading volume: Level is the only state of the fade,
 * and the component plays while Level is above 0.
 */
#include "Zorvane/Processing/ZorvLoopCue.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Audio/AudioComponent.h"
#include "Engine/Audio/SoundWave.h"
#include "Engine/World/Actor.h"
#include "Engine/World/World.h"

#include <algorithm>

void FZorvLoopCue::Tick(AActor& Owner, bool bRunning, const char* AssetPath, float DeltaSeconds, float Volume, float Pitch)
{
    const UWorld* World = Owner.GetWorld();
    if (!World || World->GetNetMode() == NM_DedicatedServer)
    {
        return;
    }
    // The rise is twice as fast as the fall: a 0.1 s frame adds 0.2 while running and takes off
    // 0.1 after.
    Level = bRunning ? std::min(1.f, Level + 2.f * DeltaSeconds) : std::max(0.f, Level - DeltaSeconds);
    // A sound that failed to load leaves Audio null, so loading is tried again on each running
    // frame.
    if (!Audio && bRunning)
    {
        if (USoundBase* Sound = Cast<USoundBase>(FAssetRegistry::Get().LoadObjectByPath(AssetPath)))
        {
            Audio = NewObject<UAudioComponent>(&Owner, FName("LoopCue"));
            Audio->SetSound(Sound);
            Audio->SetupAttachment(Owner.GetRootComponent());
            Audio->RegisterComponent();
        }
    }
    UAudioComponent* Cue = Audio.Get();
    if (!Cue)
    {
        return;
    }
    if (Level > 0.f && !Cue->IsPlaying())
    {
        Cue->Play();
    }
    Cue->SetVolumeMultiplier(Volume * Level);
    Cue->SetPitchMultiplier(Pitch);
    if (Level <= 0.f && Cue->IsPlaying())
    {
        Cue->Stop();
    }
}
