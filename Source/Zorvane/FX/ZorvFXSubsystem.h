#pragma once
// UZorvFXSubsystem: the world subsystem through which the whole game plays its named sound
// cues and small visual effects, on the machine that calls it (nothing here is networked: a
// caller that wants the crew to hear a cue sends its own multicast and calls this on each
// machine). It keeps a short history of every sound that played, which the "ZorvSoundLog"
// switch also writes to the log; it keeps the menu world silent but for a quiet far-off dig;
// it throws debris and clods from one pool of at most 600 pieces, moved without physics and
// drawn by two instanced meshes; and it turns every terrain edit applied on this machine into
// its sound, its debris and, for blasts and thumps, a shake of the local view.
//
// Reached through Get, which may answer null. Nothing works before the world has begun play,
// and on a dedicated server nothing ever does. Game thread only, except one command of the
// loop scan that runs on the audio thread (see LogLoopingSounds).

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Math/Rotator.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/RandomStream.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/World/WorldSubsystem.h"
#include "Zorvane/FX/ZorvSfx.h"
#include "Zorvane/FX/ZorvUndergroundAtmosphere.h"

#include <mutex>
#include <unordered_set>

class AActor;
class UAudioComponent;
class UInstancedStaticMeshComponent;
class USoundAttenuation;
class USoundBase;
struct FZorvOp;
struct FZorvOpResult;
struct FZorvTerrainEditRecipe;

/// A cue waiting for its time.
struct FZorvDelayedCue
{
    EZorvSfx Cue = EZorvSfx::DigSoil;
    FVector Location = FVector::ZeroVector;
    float Volume = 1.0f;
    double DueAt = 0.0; ///< world seconds
};

/// One sound that played (or was kept silent) on this machine.
struct FZorvSoundRecord
{
    double Time = 0.0; ///< world seconds; 0 without a world
    FString Name;      ///< the sound asset's name ("SFX_DigSoil_2")
    FString Source;    ///< who played it: "PlaySfx", "far-off dig", "ForListener", "OneShot", "audio device", "loop on <class>"
    float Volume = 1.0f;
    bool bAudible = true; ///< false when the menu world kept it silent
};

/// One pooled piece of debris or one clod.
struct FZorvDebrisPiece
{
    FVector Position = FVector::ZeroVector;
    FVector Velocity = FVector::ZeroVector;
    FRotator Rotation = FRotator::ZeroRotator;
    FRotator Spin = FRotator::ZeroRotator;
    float Life = 1.0f;
    float Size = 0.05f; ///< metres: 1 draws the mesh 100 cm across
    FLinearColor Colour;
    TWeakObjectPtr<AActor> Target;
    FVector Start = FVector::ZeroVector;
    float Progress = -1.0f; ///< a flying clod's 0..1 along its flight; -1 otherwise
    bool bClodMesh = false;
    bool bPour = false;
    float Delay = 0.0f;
    float FlightTime = 0.3f;
    float Elapsed = 0.0f;
    FVector End = FVector::ZeroVector;
};

/// The active-sound ids already logged from the audio device. Shared by the subsystem and the
/// commands it queues on the audio thread, which may outlive it; read and written under Lock.
struct FZorvDeviceSeen
{
    std::mutex Lock;
    std::unordered_set<uint32> Ids;
};

class UZorvFXSubsystem : public UTickableWorldSubsystem
{
    ZCLASS(UZorvFXSubsystem, UTickableWorldSubsystem, Zorvane)
public:
    static constexpr int32 MaxHistory = 600;
    static constexpr int32 HistoryTrim = 200;
    static constexpr int32 MaxDebris = 600;

    /// The FX subsystem of the object's world; null when the object is null or has no world.
    static UZorvFXSubsystem* Get(const UObject* WorldContext);

    // --- Sound cues ---

    /// One random variant of the cue at a world location (cm) through the shared attenuation.
    void PlaySfx(EZorvSfx Cue, const FVector& Location, float Volume);
    /// The same after DelaySeconds (at once for 0 or less).
    void PlaySfxDelayed(EZorvSfx Cue, const FVector& Location, float Volume, float DelaySeconds);
    /// A digging sound: PlaySfx, except in the menu world, where it is an occasional quiet
    /// far-off dig (at most one every 4 to 8 s, at most 0.2 volume).
    void PlayDigSfx(EZorvSfx Cue, const FVector& Location, float Volume);
    /// The cue without position for the local player, as an interface sound that keeps
    /// playing while the game is paused; silent in the menu world.
    void PlayForListener(EZorvSfx Cue, float Volume);
    /// For callers that play a sound of their own: records it and answers whether they may
    /// play it (false in the menu world).
    bool AllowOneShot(const FString& SoundName, float Volume);
    /// The front-end menu world.
    bool IsMenuWorld() const;
    /// Appends one record to the history and, with the sound-log switch, writes its line.
    void LogSound(const FString& Name, const FString& Source, float Volume, bool bAudible);
    /// A uniformly chosen loaded variant of the cue; null when it has none.
    USoundBase* PickCueVariant(EZorvSfx Cue);
    /// Records the looping audio components of this world not seen before (turning them down
    /// in the menu world); with the switch, also the sounds the audio device is playing.
    void LogLoopingSounds();

    // --- Debris and clods ---

    /// A burst of Count chips from Location roughly along Direction.
    void SpawnDebris(const FVector& Location, const FVector& Direction, const FLinearColor& Colour, int32 Count, float Speed, float SizeFactor);
    /// One clod that flies from From into Target (a worker's held item, a barrow).
    void SpawnFlyingClod(const FVector& From, AActor* Target, const FLinearColor& Colour, float RadiusCm);
    /// Count clods that leave Source one after another and land at Point.
    void SpawnPourClods(AActor* Source, const FVector& Point, const FLinearColor& Colour, int32 Count, float BaseDelay, float DelaySpread,
                        float FlightTime);
    /// Pour clods in the pool, waiting or in flight.
    int32 CountPourClods() const;
    /// Debris pieces and clods alive in the pool (chips, flying and pouring clods).
    int32 CountLiveDebris() const { return int32(DebrisPool.size()); }
    /// Where a clod flies to on Actor: a worker's held-item tip, else its root's location.
    FVector TargetPointOf(const AActor* Actor) const;
    /// Creates the debris actor and its two instanced meshes once.
    void EnsureDebrisMeshes();

    // --- Terrain edits ---

    /// The terrain actor's applied-edit event: plays the edit's sound, debris and shake.
    void OnTerrainOpApplied(const FZorvOp& Op, const FZorvOpResult& Result);
    /// Plays one recipe (sound, bursts, shake) here.
    void PlayTerrainEditRecipe(const FZorvTerrainEditRecipe& Recipe);

    // --- Subsystem ---

    void OnWorldBeginPlay(UWorld& InWorld) override;
    void Tick(float DeltaTime) override;
    bool IsTickable() const override { return bReady; }
    void Deinitialize() override;

    /// The cue's loaded variants.
    TMap<EZorvSfx, TArray<TObjectPtr<USoundBase>>> CueTable;
    TArray<TObjectPtr<USoundBase>> AllSounds;
    TObjectPtr<USoundAttenuation> Attenuation;
    bool bReady = false;
    bool bSoundLog = false;
    /// 255 undecided, 0 not the menu world, 1 the menu world.
    mutable uint8 MenuWorldCache = 255;
    TArray<FZorvDelayedCue> PendingCues;
    TArray<FZorvSoundRecord> SoundHistory;
    double NextFarOffDigAt = 0.0;
    float LoopScanTimer = 0.0f;
    TSet<TWeakObjectPtr<UAudioComponent>> SeenLoops;
    TMap<TWeakObjectPtr<UAudioComponent>, float> MenuLoopVolumes;
    TSharedPtr<FZorvDeviceSeen> DeviceSeen;

    TArray<FZorvDebrisPiece> DebrisPool;
    TObjectPtr<AActor> DebrisActor;
    TObjectPtr<UInstancedStaticMeshComponent> DebrisISM;
    TObjectPtr<UInstancedStaticMeshComponent> ClodISM;
    float DebrisUnitScale = 1.0f;
    float ClodUnitScale = 1.0f;
    double LastPlopAt = -10.0;

    bool bTerrainHooked = false;
    float ShakeSeconds = 0.0f;

    /// The random numbers of picks, pitches and debris (tests may seed it).
    FRandomStream Random;

    /// Finds one sound asset by name ("SFX_Clink_2"); null when there is none to play.
    using FSoundLoader = TFunction<USoundBase*(const FString& AssetName)>;
    /// Loads the cue table (done by OnWorldBeginPlay from the sound assets under
    /// "/Game/Zorvane/Audio/": a missing variant is skipped quietly, a sound that exists but
    /// cannot be played is dropped with one warning). Tests pass a loader of their own.
    void LoadCueTable(const FSoundLoader& Loader);
    /// The game's loader: the sound asset "/Game/Zorvane/Audio/<AssetName>", or null.
    static USoundBase* LoadSoundAsset(const FString& AssetName);
    /// The asset name of a cue ("SFX_Clink_": a family numbered 1 to 4; "SFX_Sell": one asset).
    static const char* GetCueBaseName(EZorvSfx Cue);
    /// Moves the pool by DeltaTime and redraws it.
    void UpdateDebris(float DeltaTime);
    /// The mine's air around this machine's own worker, shaped every 0.2 s by Tick.
    FZorvUndergroundAtmosphere Atmosphere;
    /// Writes the game's colour grade into a level post volume's settings (the atmosphere does
    /// so to the view's level volume the first time it finds it).
    static void ApplyLevelGrade(FPostProcessSettings& Settings) { FZorvUndergroundAtmosphere::ApplyLevelGrade(Settings); }

private:
    void PlayCueSound(USoundBase* Sound, const FVector& Location, float Volume, float Pitch);
    void DrawDebris();
    void UpdateShake(float DeltaTime);
    void HookTerrain();
    double Now() const;
    FVector RandomUnitVector();
    /// Yaw and pitch each 0..360 (drawn in that order), no roll.
    FRotator RandomYawPitch();
    /// Pitch and yaw rates each within +-MaxDegreesPerSecond, no roll.
    FRotator RandomSpin(float MaxDegreesPerSecond);
};
