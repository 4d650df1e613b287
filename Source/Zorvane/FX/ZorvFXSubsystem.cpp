/*
 * Plays a world's sound cues, draws its flying debris and clods, and answers terrain edits with
 * sound, debris and a view shake. OnWorldBeginPlay loads the cue table and raises bReady; until
 * then, and on a dedicated server, the play and spawn calls do nothing. Spawners add pieces to one
 * capped pool, which Tick moves and redraws through two instanced meshes. Tick also plays delayed
 * cues once due and hooks the terrain, whose edits become recipes. In the menu world cues are
 * logged but kept silent, apart from an occasional quiet dig.
 */
#include "Zorvane/FX/ZorvFXSubsystem.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Audio/AudioComponent.h"
#include "Engine/Audio/AudioDevice.h"
#include "Engine/Audio/AudioStatics.h"
#include "Engine/Audio/SoundAttenuation.h"
#include "Engine/Audio/SoundWave.h"
#include "Engine/Core/CommandLine.h"
#include "Engine/Core/Math/Math.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Core/Tasks/GameThreadQueue.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/CollisionTypes.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/Pawn.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvGeoMaterial.h"
#include "Zorvane/FX/ZorvAttractScene.h"
#include "Zorvane/FX/ZorvClodCatcher.h"
#include "Zorvane/FX/ZorvTerrainEditFX.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <cmath>

ZCLASS_IMPL(UZorvFXSubsystem)

namespace
{
const char* CueBaseNameOf(EZorvSfx Cue)
{
    // Indexed by the enum's value, so the order must match EZorvSfx; a name missing at the end
    // would leave a null pointer. A trailing underscore marks a family of numbered variants, which
    // LoadCueTable expands.
    static const char* const Names[int32(EZorvSfx::Count)] = {
        "SFX_DigSoil_",  "SFX_DigRock_",  "SFX_Drill_",       "SFX_Scoop_",     "SFX_Pour_",         "SFX_Sell",
        "SFX_Purchase",  "SFX_OrderComplete", "SFX_Place",    "SFX_Drop",       "SFX_Explosion",     "SFX_RadioStatic",
        "SFX_RadioBeep", "SFX_Dispense",  "SFX_Vacuum_",      "SFX_Plop_",      "SFX_Clink_",        "SFX_ShiftWhistle",
        "SFX_LastCallSiren", "SFX_ClockStamp", "SFX_HopperGulp", "SFX_ChuteCreak", "SFX_ClodTumble_"};
    const int32 Index = int32(Cue);
    return Index >= 0 && Index < int32(EZorvSfx::Count) ? Names[Index] : "";
}

constexpr const char* AudioFolder = "/Game/Zorvane/Audio/";

// The sound a package names, or null. A package that is not there is a variant the game does
// without and says nothing; one that is there but gives no playable sound (a file that does
// not decode, an object that is no sound) is reported once and dropped.
USoundBase* LoadCueSound(const FString& AssetName)
{
    const FString Package = FString(AudioFolder) + AssetName;
    // Asked first so that a missing variant stays quiet; LoadCueTable tries four numbers per
    // family and expects gaps.
    if (!FAssetRegistry::Get().HasBuilder(Package))
    {
        return nullptr;
    }
    UObject* Loaded = FAssetRegistry::Get().LoadObjectByPath(Package + "." + AssetName);
    USoundBase* Sound = Cast<USoundBase>(Loaded);
    if (!Loaded)
    {
        // The registry has said why the asset could not be made (once).
        return nullptr;
    }
    // A sound still being made on a worker is taken as it is: asking for its samples now would
    // wait for them.
    const USoundWave* Wave = Cast<USoundWave>(Sound);
    // Only a wave can be in the making. Any other sound has a null Wave here and goes straight to
    // the GetPCM check below.
    const bool bBeingMade = Wave && !Wave->IsPCMReady();
    if (!Sound || (!bBeingMade && !Sound->GetPCM()))
    {
        // Static, so a bad sound is reported once per process, not once for each world that loads
        // the table.
        static TSet<FString> Reported;
        if (Reported.insert(AssetName).second)
        {
            UE_LOG(LogZorvane, Warning, "Sound %s could not be loaded or decoded; its cue goes without it.", AssetName.c_str());
        }
        return nullptr;
    }
    return Sound;
}
} // namespace

const char* UZorvFXSubsystem::GetCueBaseName(EZorvSfx Cue) { return CueBaseNameOf(Cue); }

USoundBase* UZorvFXSubsystem::LoadSoundAsset(const FString& AssetName) { return LoadCueSound(AssetName); }

UZorvFXSubsystem* UZorvFXSubsystem::Get(const UObject* WorldContext)
{
    UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
    return World ? World->GetSubsystem<UZorvFXSubsystem>() : nullptr;
}

double UZorvFXSubsystem::Now() const
{
    const UWorld* World = GetWorld();
    return World ? World->GetTimeSeconds() : 0.0;
}

FVector UZorvFXSubsystem::RandomUnitVector()
{
    // Draws points in a cube and keeps those inside the unit sphere, so that directions are even
    // and do not crowd towards the corners. (0.9, 0.9, 0) has a squared length of 1.62 and is
    // drawn again. Points very near the centre are refused too, as dividing by their length would
    // be unstable. About half the draws are kept, so the loop ends after two on average.
    for (;;)
    {
        const double X = Random.FRandRange(-1.0f, 1.0f);
        const double Y = Random.FRandRange(-1.0f, 1.0f);
        const double Z = Random.FRandRange(-1.0f, 1.0f);
        const FVector V(X, Y, Z);
        const double L2 = V.SizeSquared();
        if (L2 > 0.0001 && L2 <= 1.0)
        {
            return V / std::sqrt(L2);
        }
    }
}

FRotator UZorvFXSubsystem::RandomYawPitch()
{
    const double Yaw = Random.FRandRange(0.0f, 360.0f);
    const double Pitch = Random.FRandRange(0.0f, 360.0f);
    return FRotator(Pitch, Yaw, 0.0);
}

FRotator UZorvFXSubsystem::RandomSpin(float MaxDegreesPerSecond)
{
    // Yaw and pitch are drawn separately, so the limit holds for each axis and not for the
    // combined turn. Roll stays 0.
    const double Pitch = Random.FRandRange(-MaxDegreesPerSecond, MaxDegreesPerSecond);
    const double Yaw = Random.FRandRange(-MaxDegreesPerSecond, MaxDegreesPerSecond);
    return FRotator(Pitch, Yaw, 0.0);
}

// --- Life cycle ---

void UZorvFXSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    UTickableWorldSubsystem::OnWorldBeginPlay(InWorld);
    // Returns with bReady still down, so a dedicated server loads no sounds and the later play and
    // spawn calls return at once.
    if (InWorld.GetNetMode() == NM_DedicatedServer)
    {
        return;
    }
    // Clock and object address are mixed so that runs, and worlds within one run, get different
    // sequences. These random numbers are not meant to match between machines.
    Random.Initialize(int32(uint32(FPlatformTime::Cycles64()) ^ uint32(reinterpret_cast<uintptr_t>(this))));
    LoadCueTable(&LoadSoundAsset);
    bSoundLog = FParse::Param(FCommandLine::Get(), "ZorvSoundLog");
    // One attenuation object, owned by this subsystem, serves every cue that goes through
    // PlayCueSound. PlayForListener passes none.
    USoundAttenuation* Shared = NewObject<USoundAttenuation>(this, FName("FXAttenuation"));
    Shared->Attenuation.bAttenuate = true;
    Shared->Attenuation.bSpatialize = true;
    Shared->Attenuation.AttenuationShape = EAttenuationShape::Sphere;
    Shared->Attenuation.AttenuationShapeExtents = FVector(250, 250, 250);
    Shared->Attenuation.FalloffDistance = 3500.0f;
    Attenuation = Shared;
    // Raised last, once the cue table and the attenuation that the play calls use are in place.
    bReady = true;
}

// Fills the table through the given loader, so the naming rule works with any source of sounds.
// Calling it again starts afresh, as both containers are emptied first.
void UZorvFXSubsystem::LoadCueTable(const FSoundLoader& Loader)
{
    CueTable.clear();
    AllSounds.clear();
    for (int32 Index = 0; Index < int32(EZorvSfx::Count); ++Index)
    {
        const EZorvSfx Cue = EZorvSfx(Index);
        // The entry is created even when no sound is found for the cue, which is why
        // PickCueVariant also tests for an empty list.
        TArray<TObjectPtr<USoundBase>>& Variants = CueTable[Cue];
        const FString Base = CueBaseNameOf(Cue);
        const bool bFamily = !Base.empty() && Base.back() == '_';
        // A family tries numbers 1 to 4, so "SFX_Plop_" asks for "SFX_Plop_1" up to "SFX_Plop_4";
        // a plain name such as "SFX_Sell" runs once and is asked for as it stands. A number that
        // gives no sound is skipped and the later ones are still tried.
        for (int32 N = bFamily ? 1 : 0; N <= (bFamily ? 4 : 0); ++N)
        {
            if (USoundBase* Sound = Loader(bFamily ? Str::Printf("%s%d", Base.c_str(), N) : Base))
            {
                Variants.push_back(Sound);
                AllSounds.push_back(Sound);
            }
        }
    }
}

void UZorvFXSubsystem::Deinitialize()
{
    // Lowered before the base class tears down, so that a call arriving during or after it starts
    // no sound and spawns no piece.
    bReady = false;
    UTickableWorldSubsystem::Deinitialize();
}

// --- Sounds ---

bool UZorvFXSubsystem::IsMenuWorld() const
{
    // 255 means not known yet; 0 and 1 are the kept answers. Once a game state has answered, the
    // question is not asked again for this world.
    if (MenuWorldCache != 255)
    {
        return MenuWorldCache == 1;
    }
    const UWorld* World = GetWorld();
    const AGameStateBase* GameState = World ? World->GetGameState() : nullptr;
    // Answers no without caching it: the game state may still arrive, and a kept 0 would then let
    // the menu world sound like a working day.
    if (!GameState)
    {
        return false;
    }
    // The attract scene behind the front-end menu, as its game state says.
    const IZorvAttractScene* Scene = IZorvAttractScene::Find(World);
    const bool bMenu = Scene && Scene->IsAttractScene();
    MenuWorldCache = bMenu ? 1 : 0;
    return bMenu;
}

USoundBase* UZorvFXSubsystem::PickCueVariant(EZorvSfx Cue)
{
    auto Found = CueTable.find(Cue);
    // Null when the cue has no sound at all; callers take that as nothing to play and do not log
    // it.
    if (Found == CueTable.end() || Found->second.empty())
    {
        return nullptr;
    }
    const TArray<TObjectPtr<USoundBase>>& Variants = Found->second;
    // Both ends of the range count, hence size - 1: three variants draw 0, 1 or 2. The empty case
    // must have returned above.
    return Variants[size_t(Random.RandRange(0, int32(Variants.size()) - 1))].Get();
}

void UZorvFXSubsystem::PlayCueSound(USoundBase* Sound, const FVector& Location, float Volume, float Pitch)
{
    UAudioStatics::PlaySoundAtLocation(GetWorld(), Sound, Location, FRotator::ZeroRotator, Volume, Pitch, 0.0f, Attenuation.Get());
}

void UZorvFXSubsystem::PlaySfx(EZorvSfx Cue, const FVector& Location, float Volume)
{
    if (!bReady)
    {
        return;
    }
    // Picked before the menu check, so the record of a silent cue still names the variant that
    // would have played.
    USoundBase* Sound = PickCueVariant(Cue);
    if (!Sound)
    {
        return;
    }
    if (IsMenuWorld())
    {
        LogSound(Sound->GetName(), "PlaySfx", Volume, false);
        return;
    }
    LogSound(Sound->GetName(), "PlaySfx", Volume, true);
    // A pitch shift of up to 8 percent either way keeps repeated cues from sounding identical.
    PlayCueSound(Sound, Location, Volume, Random.FRandRange(0.92f, 1.08f));
}

void UZorvFXSubsystem::PlaySfxDelayed(EZorvSfx Cue, const FVector& Location, float Volume, float DelaySeconds)
{
    if (!bReady)
    {
        return;
    }
    if (DelaySeconds <= 0.0f)
    {
        PlaySfx(Cue, Location, Volume);
        return;
    }
    // Only the cue is stored; its variant, its pitch and the menu check are settled by PlaySfx
    // when it falls due. A cue asked for at 10.0 with a delay of 0.5 plays in the first Tick whose
    // time is 10.5 or later.
    PendingCues.push_back(FZorvDelayedCue{Cue, Location, Volume, Now() + DelaySeconds});
}

void UZorvFXSubsystem::PlayDigSfx(EZorvSfx Cue, const FVector& Location, float Volume)
{
    if (!bReady)
    {
        return;
    }
    // Outside the menu a dig is an ordinary cue. In the menu it is the one cue still heard, as a
    // quiet, lower-pitched and rare sound.
    if (!IsMenuWorld())
    {
        PlaySfx(Cue, Location, Volume);
        return;
    }
    USoundBase* Sound = PickCueVariant(Cue);
    if (!Sound)
    {
        return;
    }
    // A quarter of the volume, at most 0.2: 0.6 becomes 0.15, while 1.0 would be 0.25 and is held
    // at 0.2.
    const float V = FMath::Min(Volume * 0.25f, 0.2f);
    const double T = Now();
    const bool bAudible = T >= NextFarOffDigAt;
    LogSound(Sound->GetName(), "far-off dig", V, bAudible);
    if (bAudible)
    {
        // The next dig may sound 4 to 8 seconds from now. Only a dig that was played moves this
        // time; those dropped meanwhile are logged as silent and do not extend the wait.
        NextFarOffDigAt = T + 4.0 * (1.0 + Random.FRand());
        PlayCueSound(Sound, Location, V, Random.FRandRange(0.85f, 0.95f));
    }
}

void UZorvFXSubsystem::PlayForListener(EZorvSfx Cue, float Volume)
{
    if (!bReady)
    {
        return;
    }
    USoundBase* Sound = PickCueVariant(Cue);
    const UWorld* World = GetWorld();
    const APlayerController* First = World ? World->GetFirstPlayerController() : nullptr;
    // A controller that belongs to another machine gets nothing here, and nothing is logged
    // either, as the sound is not for this listener.
    if (!Sound || !First || !First->IsLocalController())
    {
        return;
    }
    const bool bMenu = IsMenuWorld();
    LogSound(Sound->GetName(), "ForListener", Volume, !bMenu);
    if (!bMenu)
    {
        UAudioStatics::PlaySound2D(GetWorld(), Sound, Volume, 1.0f, 0.0f, nullptr, nullptr, true);
    }
}

// For callers that play a sound themselves: it records the sound and answers whether it may be
// heard, but plays nothing. False before the subsystem is ready and in the menu.
bool UZorvFXSubsystem::AllowOneShot(const FString& SoundName, float Volume)
{
    if (!bReady)
    {
        return false;
    }
    const bool bMenu = IsMenuWorld();
    LogSound(SoundName, "OneShot", Volume, !bMenu);
    return !bMenu;
}

void UZorvFXSubsystem::LogSound(const FString& Name, const FString& Source, float Volume, bool bAudible)
{
    const double Time = Now();
    // The oldest records go in one block, so the array is not shifted for each new sound once it
    // is full. Trimming comes before the push, which keeps the history within MaxHistory.
    if (int32(SoundHistory.size()) >= MaxHistory)
    {
        SoundHistory.erase(SoundHistory.begin(), SoundHistory.begin() + HistoryTrim);
    }
    SoundHistory.push_back(FZorvSoundRecord{Time, Name, Source, Volume, bAudible});
    // The history above is kept in any case; the switch only decides whether a line is written to
    // the log as well.
    if (bSoundLog && LogZorvane.IsActive(ELogVerbosity::Display))
    {
        UE_LOG(LogZorvane, Display, "[Sound] %7.2f  %-26s %-24s vol %.2f%s", Time, Name.c_str(), Source.c_str(), Volume,
               bAudible ? "" : "  (silent: menu)");
    }
}

// Records loops that other code started, each component once, and turns them down in the menu.
// With the sound log on it also asks the audio device for sounds that no call here has reported.
void UZorvFXSubsystem::LogLoopingSounds()
{
    UWorld* World = GetWorld();
    if (!World)
    {
        return;
    }
    const bool bMenu = IsMenuWorld();
    for (AActor* Actor : TActorRange<AActor>(World))
    {
        for (UActorComponent* Component : Actor->GetComponents())
        {
            UAudioComponent* Audio = Cast<UAudioComponent>(Component);
            // The insert must stay last: a component is marked as seen only when it has a sound
            // and is playing, so one that is silent now is still picked up by the scan after it
            // starts.
            if (!Audio || !Audio->GetSound() || !Audio->IsPlaying() || !SeenLoops.insert(TWeakObjectPtr<UAudioComponent>(Audio)).second)
            {
                continue;
            }
            const FString SoundName = Audio->GetSound()->GetName();
            if (bMenu)
            {
                // The attract scene keeps its ambience beds and turns every other loop down.
                const float Volume = Str::StartsWith(SoundName, "AMB_", ESearchCase::IgnoreCase) ? 0.5f : 0.15f;
                Audio->SetVolumeMultiplier(Volume);
                // Keeps the volume set for this loop. Later scans skip the component, so the
                // volume is set here once.
                MenuLoopVolumes[TWeakObjectPtr<UAudioComponent>(Audio)] = Volume;
            }
            const AActor* Owner = Audio->GetOwner();
            LogSound(SoundName, Str::Printf("loop on %s", Owner ? Owner->GetClass()->GetName().c_str() : "-"), Audio->VolumeMultiplier, true);
        }
    }
    FAudioDevice* Device = FAudioDevice::Get();
    if (!bSoundLog || !Device)
    {
        return;
    }
    // Shared between the subsystem and the queued commands, so the set of seen ids and its lock
    // outlive the subsystem if a command is still waiting.
    if (!DeviceSeen)
    {
        DeviceSeen = std::make_shared<FZorvDeviceSeen>();
    }
    // On the audio thread: the device's sounds not logged before, handed back to the game
    // thread, where they are recorded if this subsystem is still there.
    TSharedPtr<FZorvDeviceSeen> Seen = DeviceSeen;
    // Carried through the audio thread but resolved only back on the game thread, where it reads
    // null if the subsystem has gone.
    TWeakObjectPtr<UZorvFXSubsystem> WeakThis(this);
    Device->EnqueueAudioThreadCommand(
        [Seen, WeakThis]
        {
            // Fetched again instead of captured, because the device may be gone by the time the
            // command runs.
            FAudioDevice* AudioDevice = FAudioDevice::Get();
            if (!AudioDevice)
            {
                return;
            }
            TArray<std::pair<FString, float>> Found;
            {
                // The lock covers the seen ids while the active sounds are walked, and is released
                // before anything is queued for the game thread.
                std::lock_guard<std::mutex> Lock(Seen->Lock);
                AudioDevice->ForEachActiveSound(
                    [&](const FActiveSoundInfo& Info)
                    {
                        if (!Info.SoundName.empty() && Seen->Ids.insert(Info.Id).second)
                        {
                            Found.emplace_back(Info.SoundName, Info.Volume);
                        }
                    });
            }
            if (Found.empty())
            {
                return;
            }
            // LogSound changes the history without a lock, so the results must be recorded on the
            // game thread.
            FGameThreadQueue::Get().Enqueue(
                [WeakThis, Found = std::move(Found)]
                {
                    if (UZorvFXSubsystem* FX = WeakThis.Get())
                    {
                        for (const auto& [Name, Volume] : Found)
                        {
                            FX->LogSound(Name, "audio device", Volume, true);
                        }
                    }
                });
        });
}

// --- Frame ---

void UZorvFXSubsystem::Tick(float DeltaTime)
{
    UWorld* World = GetWorld();
    if (!bReady || !World)
    {
        return;
    }
    LoopScanTimer -= DeltaTime;
    // With the sound log on, the scan runs every frame so that short sounds are less likely to be
    // missed. Otherwise only the menu needs it, four times a second, to turn down loops that have
    // just started.
    if (bSoundLog || (IsMenuWorld() && LoopScanTimer <= 0.0f))
    {
        LoopScanTimer = 0.25f;
        LogLoopingSounds();
    }
    // Tried each frame until a terrain is found, since it may appear after play has begun.
    HookTerrain();
    const double T = Now();
    // Walks backwards because a played cue is replaced by the last entry. That entry has already
    // been looked at, so none is skipped. Cues due in the same frame may therefore play in another
    // order than they were asked for.
    for (size_t I = PendingCues.size(); I-- > 0;)
    {
        if (PendingCues[I].DueAt <= T)
        {
            // A copy, as the next line overwrites the slot.
            const FZorvDelayedCue Due = PendingCues[I];
            PendingCues[I] = PendingCues.back();
            PendingCues.pop_back();
            PlaySfx(Due.Cue, Due.Location, Due.Volume);
        }
    }
    // Moved after the due cues and drawn in the same call, so the instances show this frame's
    // positions.
    UpdateDebris(DeltaTime);
    UpdateShake(DeltaTime);
    Atmosphere.Update(World, DeltaTime);
}

// --- Debris and clods ---

void UZorvFXSubsystem::EnsureDebrisMeshes()
{
    UWorld* World = GetWorld();
    // Built on the first spawn and kept; later calls return here.
    if (!World || DebrisISM.Get())
    {
        return;
    }
    AActor* Holder = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    if (!Holder)
    {
        return;
    }
    DebrisActor = Holder;
    FAssetRegistry& Registry = FAssetRegistry::Get();
    // Gives the scale that makes a mesh 100 cm across, so a piece's Size reads as metres. A 40 x
    // 20 x 20 cm mesh gives 100 / 40 = 2.5 by its longest side, and about 2.04 by its diagonal of
    // 49 cm when bSphere is set. The floor of 1 cm avoids dividing by zero for an empty mesh.
    auto MeshBounds = [](const UStaticMesh* Mesh, bool bSphere)
    {
        FRenderVec3 Min, Max;
        Mesh->GetRenderMesh()->GetLocalBounds(Min, Max);
        const double HX = 0.5 * (Max.X - Min.X), HY = 0.5 * (Max.Y - Min.Y), HZ = 0.5 * (Max.Z - Min.Z);
        const double Half = bSphere ? std::sqrt(HX * HX + HY * HY + HZ * HZ) : FMath::Max(HX, FMath::Max(HY, HZ));
        return float(100.0 / FMath::Max(1.0, 2.0 * Half));
    };
    auto MakeISM = [&](FName Name, UStaticMesh* Mesh)
    {
        UInstancedStaticMeshComponent* ISM = NewObject<UInstancedStaticMeshComponent>(Holder, Name);
        ISM->SetStaticMesh(Mesh);
        // Three floats per instance carry the piece's red, green and blue, written in DrawDebris.
        ISM->SetNumCustomDataFloats(3);
        // The pieces are for show: their motion is computed in UpdateDebris, and nothing should
        // bump into them.
        ISM->SetCollisionProfileName(FName("NoCollision"));
        ISM->SetCastShadow(true);
        return ISM;
    };
    UStaticMesh* Stone = Cast<UStaticMesh>(Registry.LoadObjectByPath("/Game/Zorvane/Art/Nature/SM_Stone_A.SM_Stone_A"));
    if (!Stone)
    {
        Stone = Cast<UStaticMesh>(Registry.LoadObjectByPath("/Engine/BasicShapes/Cube.Cube"));
    }
    UInstancedStaticMeshComponent* Debris = MakeISM(FName("Debris"), Stone);
    // Without a render mesh there are no bounds to measure, so the unit scale keeps the value it
    // had.
    if (Stone && Stone->GetRenderMesh())
    {
        DebrisUnitScale = MeshBounds(Stone, false);
    }
    if (UMaterialInterface* Material = Cast<UMaterialInterface>(Registry.LoadObjectByPath("/Game/Zorvane/FX/M_Debris.M_Debris")))
    {
        Debris->SetMaterial(0, Material);
    }
    Holder->SetRootComponent(Debris);
    Debris->RegisterComponent();
    DebrisISM = Debris;

    UStaticMesh* Clod = Cast<UStaticMesh>(Registry.LoadObjectByPath("/Game/Zorvane/Art/Dressing/SM_Clod_A.SM_Clod_A"));
    if (!Clod)
    {
        // May still be null if neither the stone nor the cube was found, hence the check before
        // its bounds are read.
        Clod = Stone;
    }
    UInstancedStaticMeshComponent* Clods = MakeISM(FName("Clods"), Clod);
    if (Clod && Clod->GetRenderMesh())
    {
        ClodUnitScale = MeshBounds(Clod, true);
    }
    // Clods take whatever material the debris ended up with, so both meshes are coloured in the
    // same way.
    if (UMaterialInterface* Material = Debris->GetMaterial(0))
    {
        Clods->SetMaterial(0, Material);
    }
    Clods->SetupAttachment(Debris);
    Clods->RegisterComponent();
    ClodISM = Clods;
}

void UZorvFXSubsystem::SpawnDebris(const FVector& Location, const FVector& Direction, const FLinearColor& Colour, int32 Count, float Speed,
                                   float SizeFactor)
{
    if (!bReady)
    {
        return;
    }
    EnsureDebrisMeshes();
    // The pool is shared by debris, flying clods and pour clods. Once it is full the rest of the
    // burst is dropped, without pushing out older pieces.
    for (int32 I = 0; I < Count && int32(DebrisPool.size()) < MaxDebris; ++I)
    {
        FZorvDebrisPiece Piece;
        Piece.Position = Location + RandomUnitVector() * 8.0;
        // The given direction is scattered by a random part of 0.8 and lifted by 0.6, so even a
        // level burst tends to rise first.
        const FVector Sum = Direction + RandomUnitVector() * 0.8 + FVector(0, 0, 0.6);
        // If the three parts cancel out there is no direction to normalise, and the piece simply
        // falls from where it starts.
        const FVector D = Sum.Size() < 0.0001 ? FVector::ZeroVector : Sum.GetSafeNormal();
        // Between 40 and 110 percent of the speed: 200 cm/s gives 80 to 220. Progress is left
        // alone, because a value of 0 or more would make UpdateDebris steer the piece towards a
        // target.
        Piece.Velocity = D * double(Speed) * double(Random.FRandRange(0.4f, 1.1f));
        Piece.Rotation = RandomYawPitch();
        Piece.Spin = RandomSpin(400.0f);
        Piece.Life = Random.FRandRange(0.6f, 1.3f);
        Piece.Size = Random.FRandRange(0.03f, 0.09f) * SizeFactor;
        Piece.Colour = Colour * Random.FRandRange(0.75f, 1.15f);
        DebrisPool.push_back(Piece);
    }
}

void UZorvFXSubsystem::SpawnFlyingClod(const FVector& From, AActor* Target, const FLinearColor& Colour, float RadiusCm)
{
    if (!bReady || !Target)
    {
        return;
    }
    EnsureDebrisMeshes();
    // With a full pool the clod is not made, so neither its plop nor its OnClodCaught call
    // follows.
    if (int32(DebrisPool.size()) >= MaxDebris)
    {
        return;
    }
    FZorvDebrisPiece Piece;
    Piece.Position = From;
    Piece.Start = From;
    Piece.Rotation = RandomYawPitch();
    Piece.Spin = RandomSpin(500.0f);
    Piece.Life = 1.0f;
    // Twice the radius, in metres: 10 cm gives 0.2, a clod 20 cm across. The limits hold it
    // between 5 and 60 cm.
    Piece.Size = FMath::Clamp(RadiusCm * 0.02f, 0.05f, 0.6f);
    Piece.Colour = Colour;
    Piece.Target = Target;
    // Zero or more marks a clod flying to its target. Life is not counted down for such a piece;
    // it ends at Progress 1 or when the target is gone.
    Piece.Progress = 0.0f;
    Piece.bClodMesh = true;
    DebrisPool.push_back(Piece);
}

void UZorvFXSubsystem::SpawnPourClods(AActor* Source, const FVector& Point, const FLinearColor& Colour, int32 Count, float BaseDelay,
                                      float DelaySpread, float FlightTime)
{
    if (!bReady || !Source)
    {
        return;
    }
    EnsureDebrisMeshes();
    for (int32 I = 0; I < Count && int32(DebrisPool.size()) < MaxDebris; ++I)
    {
        // The stream thins out towards its end.
        const float S = Count < 2 ? 0.0f : std::pow(float(I) / float(Count - 1), 1.3f);
        FZorvDebrisPiece Piece;
        Piece.Delay = BaseDelay + S * DelaySpread + Random.FRandRange(0.0f, 0.03f);
        Piece.FlightTime = FlightTime * Random.FRandRange(0.9f, 1.1f);
        const double X = Point.X + Random.FRandRange(-14.0f, 14.0f);
        const double Y = Point.Y + Random.FRandRange(-14.0f, 14.0f);
        // Only End counts for now: the start is taken from the worker when the delay runs out, and
        // DrawDebris hides the clod until then.
        Piece.Position = Piece.Start = Piece.End = FVector(X, Y, Point.Z);
        Piece.Rotation = RandomYawPitch();
        Piece.Spin = RandomSpin(420.0f);
        Piece.Life = 1.0f;
        Piece.Size = Random.FRandRange(0.09f, 0.13f);
        Piece.Colour = Colour * Random.FRandRange(0.6f, 0.9f);
        // For a pour clod Target holds the actor it leaves from, not the one it flies to; the
        // landing point is End.
        Piece.Target = Source;
        Piece.bClodMesh = true;
        Piece.bPour = true;
        DebrisPool.push_back(Piece);
    }
}

int32 UZorvFXSubsystem::CountPourClods() const
{
    int32 Count = 0;
    for (const FZorvDebrisPiece& Piece : DebrisPool)
    {
        // Counts clods still waiting for their delay as well as those in the air.
        Count += Piece.bPour ? 1 : 0;
    }
    return Count;
}

FVector UZorvFXSubsystem::TargetPointOf(const AActor* Actor) const
{
    // A cast across to the interface: null for actors that do not implement it and for a null
    // actor, which ends at the zero vector below.
    if (const IZorvClodCatcher* Catcher = dynamic_cast<const IZorvClodCatcher*>(Actor))
    {
        return Catcher->GetClodCatchPoint();
    }
    const USceneComponent* Root = Actor ? Actor->GetRootComponent() : nullptr;
    return Root ? Root->GetComponentLocation() : FVector::ZeroVector;
}

void UZorvFXSubsystem::UpdateDebris(float DeltaTime)
{
    // No mesh means that no spawner has run successfully yet, so there is nothing to draw.
    if (!DebrisISM.Get())
    {
        return;
    }
    const double Dt = DeltaTime;
    // Backwards for the same reason as the delayed cues: a finished piece is replaced by the last
    // one, which has already been moved this frame. The three branches are pour clods, clods
    // flying to a target, and loose debris; bPour is tested first.
    for (size_t I = DebrisPool.size(); I-- > 0;)
    {
        FZorvDebrisPiece& Piece = DebrisPool[I];
        bool bEnds = false;
        if (Piece.bPour)
        {
            bool bWaiting = false;
            if (Piece.Delay > 0.0f)
            {
                Piece.Delay -= DeltaTime;
                if (Piece.Delay > 0.0f)
                {
                    bWaiting = true;
                }
                else if (AActor* Source = Piece.Target.Get())
                {
                    // Leaves the worker now, on an arc that lands on End after T seconds.
                    Piece.Start = Piece.Position = TargetPointOf(Source);
                    Piece.Elapsed = 0.0f;
                    // The floor keeps a very short flight from giving a huge launch speed or a
                    // division by zero.
                    const double T = FMath::Max(Piece.FlightTime, 0.08f);
                    Piece.Velocity.X = (Piece.End.X - Piece.Start.X) / T;
                    Piece.Velocity.Y = (Piece.End.Y - Piece.Start.Y) / T;
                    // Half of 980 cm/s² is 490, so the extra 490 T cancels the drop at time T.
                    // With level ends and T = 0.5 the clod starts upwards at 245 cm/s, and at 0.5
                    // s it has 122.5 - 122.5 = 0 cm of height left.
                    Piece.Velocity.Z = (Piece.End.Z - Piece.Start.Z) / T + 490.0 * T;
                }
                else
                {
                    // The worker vanished while the clod was waiting, so it has nowhere to start
                    // from. A clod already in the air no longer needs its source.
                    bEnds = true;
                }
            }
            if (!bWaiting && !bEnds)
            {
                Piece.Elapsed += DeltaTime;
                if (Piece.Elapsed < Piece.FlightTime)
                {
                    const double E = Piece.Elapsed;
                    // Worked out from the start and the elapsed time, not added up frame by frame,
                    // so the arc ends at the same point at any frame rate.
                    Piece.Position = Piece.Start + Piece.Velocity * E - FVector(0, 0, 490.0 * E * E);
                    Piece.Rotation += Piece.Spin * Dt;
                }
                else
                {
                    bEnds = true;
                }
            }
        }
        else if (Piece.Progress >= 0.0f)
        {
            // The flight takes 0.38 seconds whatever the distance, so a clod from further away
            // flies faster.
            Piece.Progress += DeltaTime / 0.38f;
            AActor* Target = Piece.Target.Get();
            if (!Target || Piece.Progress >= 1.0f)
            {
                bEnds = true;
                const double T = Now();
                // Clods landing at 1.00, 1.05 and 1.10 give plops at 1.00 and 1.10. Only the sound
                // is held back; each clod that lands still reports its catch below.
                if (Target && T > LastPlopAt + 0.07)
                {
                    // Clods landing together make one plop.
                    LastPlopAt = T;
                    PlaySfx(EZorvSfx::Plop, TargetPointOf(Target), 0.45f);
                }
                // Null as well when the target is gone, so a clod whose catcher has vanished ends
                // without a catch.
                if (IZorvClodCatcher* Catcher = dynamic_cast<IZorvClodCatcher*>(Target))
                {
                    Catcher->OnClodCaught();
                }
            }
            else
            {
                // Asked for again each frame, so the clod follows a worker who moves while it is
                // in the air.
                const FVector P = TargetPointOf(Target);
                // The middle control point of the curve, 70 cm above the halfway point. The path
                // does not pass through it: with level ends it rises 35 cm at W = 0.5.
                const FVector M = (Piece.Start + P) * 0.5 + FVector(0, 0, 70);
                // Fast at first, slowing towards the catch: at half the time W is 1 - 0.25 = 0.75.
                const double W = 1.0 - (1.0 - Piece.Progress) * (1.0 - Piece.Progress);
                Piece.Position = FMath::Lerp(FMath::Lerp(Piece.Start, M, W), FMath::Lerp(M, P, W), W);
                Piece.Rotation += Piece.Spin * Dt;
            }
        }
        else
        {
            Piece.Life -= DeltaTime;
            if (Piece.Life <= 0.0f)
            {
                bEnds = true;
            }
            else
            {
                // Gravity in cm/s², followed by a drag of about 60 percent per second. There is no
                // ground test, so a piece falls on until its life runs out.
                Piece.Velocity.Z -= 980.0 * Dt;
                Piece.Velocity *= (1.0 - 0.6 * Dt);
                Piece.Position += Piece.Velocity * Dt;
                Piece.Rotation += Piece.Spin * Dt;
            }
        }
        if (bEnds)
        {
            // Removal by swapping does not keep the pool's order, which nothing here relies on.
            // Piece must not be used after this line.
            DebrisPool[I] = DebrisPool.back();
            DebrisPool.pop_back();
        }
    }
    DrawDebris();
}

// Rebuilds the instances of both meshes from the pool each time, so no instance index has to be
// kept with a piece.
void UZorvFXSubsystem::DrawDebris()
{
    UInstancedStaticMeshComponent* Passes[2] = {DebrisISM.Get(), ClodISM.Get()};
    const float UnitScales[2] = {DebrisUnitScale, ClodUnitScale};
    // Both arrays keep their memory between frames. Drawn holds pointers into the pool, valid only
    // while the pool is unchanged, and is emptied before each use.
    static thread_local TArray<FTransform> Transforms;
    static thread_local TArray<const FZorvDebrisPiece*> Drawn;
    for (int32 Pass = 0; Pass < 2; ++Pass)
    {
        UInstancedStaticMeshComponent* ISM = Passes[Pass];
        if (!ISM)
        {
            continue;
        }
        // Cleared before the test for an empty pass, so that the last pieces disappear once the
        // pool has none left for this mesh.
        ISM->ClearInstances();
        Transforms.clear();
        Drawn.clear();
        for (const FZorvDebrisPiece& Piece : DebrisPool)
        {
            // Without a clod mesh component, clods are drawn with the debris mesh in the first
            // pass.
            const int32 PieceePass = (Piece.bClodMesh && Passes[1]) ? 1 : 0;
            if (PieceePass != Pass || (Piece.bPour && Piece.Delay > 0.0f))
            {
                continue;
            }
            // Pour clods keep their size. A flying clod shrinks to 55 percent by the time it
            // lands, so 0.2 ends as 0.11. Debris shrinks over its last third of a second: with 0.2
            // s of life left it is drawn at 60 percent.
            const float Visible = Piece.bPour              ? Piece.Size
                                  : Piece.Progress >= 0.0f ? Piece.Size * (1.0f - 0.45f * Piece.Progress)
                                                           : Piece.Size * FMath::Clamp(3.0f * Piece.Life, 0.0f, 1.0f);
            Transforms.emplace_back(Piece.Rotation, Piece.Position, FVector(double(Visible * UnitScales[Pass])));
            Drawn.push_back(&Piece);
        }
        if (Transforms.empty())
        {
            continue;
        }
        const int32 First = ISM->AddInstances(Transforms, true);
        for (size_t I = 0; I < Drawn.size(); ++I)
        {
            const bool bLast = I + 1 == Drawn.size();
            const FLinearColor& C = Drawn[I]->Colour;
            ISM->SetCustomDataValue(First + int32(I), 0, C.R, false);
            ISM->SetCustomDataValue(First + int32(I), 1, C.G, false);
            ISM->SetCustomDataValue(First + int32(I), 2, C.B, bLast);
        }
    }
}

// --- Terrain edits and the shake ---

void UZorvFXSubsystem::HookTerrain()
{
    if (bTerrainHooked)
    {
        return;
    }
    AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(GetWorld());
    if (!Terrain)
    {
        return;
    }
    // The terrain keeps the lambda and may outlive this subsystem, so the lambda holds a weak
    // pointer and does nothing once it is gone.
    TWeakObjectPtr<UZorvFXSubsystem> WeakThis(this);
    Terrain->OnOpAppliedDelegate.AddLambda(
        [WeakThis](const FZorvOp& Op, const FZorvOpResult& Result)
        {
            if (UZorvFXSubsystem* FX = WeakThis.Get())
            {
                FX->OnTerrainOpApplied(Op, Result);
            }
        });
    // Set only after the handler is added; a second hook would double the sounds and bursts of
    // each edit.
    bTerrainHooked = true;
}

void UZorvFXSubsystem::OnTerrainOpApplied(const FZorvOp& Op, const FZorvOpResult& Result)
{
    UWorld* World = GetWorld();
    const AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
    if (!Terrain)
    {
        return;
    }
    // Edit centres are terrain-local; the terrain's transform puts them in the world.
    FVector P = Terrain->GetActorTransform().TransformPosition(Op.Center);
    const bool bGroundwork = Op.Mode == EZorvOpMode::Smooth || Op.Mode == EZorvOpMode::Flatten;
    // Smoothing or flattening that moved next to nothing gives no effects, so a tool held on
    // finished ground stays quiet.
    if (bGroundwork && ZorvTerrainEditFX::GroundworkLitres(Result) < 0.05)
    {
        return;
    }
    uint8 MaterialIndex = 0;
    if (bGroundwork)
    {
        FHitResult Hit;
        // The centre of such an edit need not lie on the surface, so a trace from 120 cm above to
        // 200 cm below looks for it. If nothing is hit, the centre itself is used.
        if (World->LineTraceSingleByChannel(Hit, P + FVector(0, 0, 120), P - FVector(0, 0, 200), ECC_WorldStatic))
        {
            P = Hit.ImpactPoint;
        }
        // Read 12 cm below the point, inside the ground, as a sample right at the surface could
        // fall in air.
        MaterialIndex = Terrain->GetMaterialAt(P - FVector(0, 0, 12));
    }
    else
    {
        MaterialIndex = ZorvTerrainEditFX::DominantMaterial(Result);
    }
    FZorvEditMaterial Material;
    const UZorvContentRegistry* Registry = UZorvContentRegistry::Get(World);
    // Without a registry or a material for the index, Material keeps its defaults and the recipe
    // is still made.
    if (const UZorvGeoMaterial* Geo = Registry ? Registry->GeoMaterialAt(MaterialIndex) : nullptr)
    {
        Material.Colour = Geo->BaseColor;
        Material.bHard = Geo->MaterialClass == EZorvMaterialClass::Rock || Geo->MaterialClass == EZorvMaterialClass::Hard ||
                         Geo->MaterialClass == EZorvMaterialClass::Special;
    }
    PlayTerrainEditRecipe(ZorvTerrainEditFX::MakeRecipe(Op, Result, P, Material));
}

void UZorvFXSubsystem::PlayTerrainEditRecipe(const FZorvTerrainEditRecipe& Recipe)
{
    if (Recipe.bHasSound)
    {
        // Digging takes its own route so that it can still be heard faintly in the menu; the
        // recipe's other cues go silent there.
        if (Recipe.bDigSound)
        {
            PlayDigSfx(Recipe.Cue, Recipe.SoundAt, Recipe.Volume);
        }
        else
        {
            PlaySfx(Recipe.Cue, Recipe.SoundAt, Recipe.Volume);
        }
    }
    for (const FZorvDebrisBurst& Burst : Recipe.Bursts)
    {
        SpawnDebris(Burst.Start, Burst.Direction, Burst.Colour, Burst.Count, Burst.Speed, Burst.Size);
    }
    if (Recipe.Shake != EZorvEditShake::None)
    {
        const UWorld* World = GetWorld();
        const APlayerController* First = World ? World->GetFirstPlayerController() : nullptr;
        const APawn* Pawn = First ? First->GetPawn() : nullptr;
        if (Pawn)
        {
            // The longer shake wins and they are not added up: with 0.5 s left, a new shake of 0.3
            // s changes nothing. The length is worked out for where the player's pawn stands.
            ShakeSeconds = FMath::Max(ShakeSeconds, Recipe.ShakeSecondsFor(Pawn->GetActorLocation()));
        }
    }
}

void UZorvFXSubsystem::UpdateShake(float DeltaTime)
{
    if (ShakeSeconds <= 0.0f)
    {
        return;
    }
    ShakeSeconds -= DeltaTime;
    // Full strength while a second or more is left, then fading: 3 s gives 1.4, and 0.5 s gives
    // 0.7.
    const float A = FMath::Clamp(ShakeSeconds, 0.0f, 1.0f) * 1.4f;
    const UWorld* World = GetWorld();
    if (APlayerController* First = World ? World->GetFirstPlayerController() : nullptr)
    {
        // Added as look input, so the shake really turns the player's view. The range is the same
        // both ways, so the pushes cancel out on average, though a small turn may remain.
        First->AddPitchInput(Random.FRandRange(-A, A));
        First->AddYawInput(Random.FRandRange(-A, A));
    }
}
