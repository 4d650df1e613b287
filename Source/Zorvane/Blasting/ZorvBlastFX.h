#pragma once
// AZorvBlastFX: the short-lived effect every blast spawns where it went off: a flash of light,
// a fireball that swells and cools in its first half second, smoke and dust in the colour of
// the broken ground billowing up and thinning out, the bang and debris of a blast in the open,
// dust chips, and a shake of the local player's view that dies away with distance. Replicated
// to the machines within 200 m; lives 2.5 s. Looks only: it changes no game state. Game thread
// only.
//
// The flash is a physical light, in lumens: 1.2 million at a stick's brightest, which lights
// the ground 2 m away with a fifth of the midday sun's light and leaves the pit and the grass
// round it their colours under the sun. An eye opened wide to the dark (a mine lit by head
// lamps) takes a flash in the way a pupil snaps shut: the fire is drawn as bright against the
// eye's exposure as against the sunlit day's, and the flash at most five stops brighter, so
// the walls round a blast underground glow amber and the fireball keeps its colours instead
// of the whole view burning to white and then, as the exposure closes after it, going black.

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/World/Actor.h"

class UInstancedStaticMeshComponent;
class UPointLightComponent;

/// One billow of a blast's fire or smoke as it is drawn at some age.
struct FZorvBlastPuff
{
    /// From the blast's location, cm.
    FVector Offset = FVector::ZeroVector;
    float RadiusCm = 0.f;
    /// Fire: the glow's colour; smoke: the puff's own colour.
    FLinearColor Colour = FLinearColor(1.f, 1.f, 1.f, 1.f);
    /// Fire: how brightly it glows (scene light); smoke: how opaque it is (0..1).
    float Strength = 0.f;
};

/// Where one billow starts out: its direction from the blast and how far along it, its size
/// and, for smoke, how late it comes. Drawn once per puff from the blast's own stream.
struct FZorvBlastPuffSeed
{
    FVector Direction = FVector(0, 0, 1);
    float Reach = 0.f; ///< 0 the heart of the blast, 1 its rim
    float Size = 0.5f; ///< 0..1
    float Delay = 0.f; ///< s
};

class AZorvBlastFX : public AActor
{
    ZCLASS(AZorvBlastFX, AActor, Zorvane)
public:
    /// Viewers farther than this (cm) never receive the effect.
    static constexpr double RelevantCm = 20000.0;
    /// The flash's output at its brightest for a blast of radius 150 cm, lumens.
    static constexpr float FlashLumens = 1.2e6f;
    /// Billows of fire and of smoke every blast draws.
    static constexpr int32 NumFire = 9;
    static constexpr int32 NumSmoke = 16;
    /// The fireball is gone this long after the bang, s.
    static constexpr float FireSeconds = 0.6f;

    AZorvBlastFX();

    // --- Replicated, set before spawning finishes ---
    /// The blast radius, cm.
    float Size = 100.f;
    /// The blast broke ground (its terrain edit brings its own bang and debris).
    bool bTerrainBoom = false;
    /// The colour of the ground that was broken.
    FLinearColor DustColor = FLinearColor(0.35f, 0.30f, 0.25f, 1.f);

    /// The root: the flash.
    TObjectPtr<UPointLightComponent> Flash;
    /// The fireball's and the smoke's billows, one instance per billow (made where frames are
    /// drawn).
    TObjectPtr<UInstancedStaticMeshComponent> Fire;
    TObjectPtr<UInstancedStaticMeshComponent> Smoke;
    TArray<FZorvBlastPuffSeed> FireSeeds;
    TArray<FZorvBlastPuffSeed> SmokeSeeds;
    float Age = 0.f;
    /// The local player's view shake.
    float Shake = 0.f;

    /// The view shake of a blast Distance cm from the player: 1.2 close by, none from 30 m,
    /// 0.4 of it when the blast broke ground.
    static float ShakeFor(double Distance, bool bBrokeGround);
    /// The flash's intensity (lumens) Age seconds after a blast of radius Size.
    static float FlashIntensity(float Size, float Age);
    /// How much brighter than the sunlit day's exposure the eye is at EV100: 1 at the day's
    /// exposure or darker eyes (EV100 14 and up), 2^(14 - EV100) for an eye opened to the dark.
    static float EyeGain(float EV100);
    /// The flash of Lumens as an eye at EV100 is shown it: as the day's eye sees it, at most
    /// FlashEyeHeadroom times brighter; the light an eye opened wide to the dark would take from
    /// the full flash is left out.
    static float FlashForEye(float Lumens, float EV100);
    /// How much brighter on screen than by day a flash may show to an eye opened to the dark:
    /// five stops, so it lights the walls round it well over the lamps' light.
    static constexpr float FlashEyeHeadroom = 32.f;
    /// A fire billow Age seconds after a blast of radius Size: it swells out from the heart
    /// with the blast in its first tenth of a second, rises, cools from white through orange
    /// to a dull red (its rim first) and shrinks away by FireSeconds.
    static FZorvBlastPuff FirePuffAt(const FZorvBlastPuffSeed& Seed, float Size, float Age);
    /// A smoke billow: it comes out of the fire after its delay, swells, rises, drifts and
    /// thins out to nothing by the end of the effect's life. Its colour is Dust's half and half
    /// with a blast's grey smoke.
    static FZorvBlastPuff SmokePuffAt(const FZorvBlastPuffSeed& Seed, float Size, float Age, const FLinearColor& Dust);
    /// The billows' seeds, drawn from a stream seeded with the blast's location (whole cm),
    /// which every machine is told, so each draws the same cloud.
    static void MakeSeeds(const FVector& Location, TArray<FZorvBlastPuffSeed>& OutFire, TArray<FZorvBlastPuffSeed>& OutSmoke);

    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;
    bool IsNetRelevantFor(const AActor* Viewer) const override;

    static void DeclareProperties(TPropertyBuilder<AZorvBlastFX>& P);

private:
    /// Moves the billows to where they are at Age; the fire glows FireScale times its own strength.
    void DrawPuffs(float FireScale);
};
