#pragma once
// AZorvProcessor: a processing machine on the power network, and the ore washer itself. Material
// poured in (a bucket, a belt, a skip) goes to the hopper when the machine has a recipe for it
// (the input resource's recipes, keyed by MachineTag) or, for a fired kind, fuel to the
// firebox. While powered it works the hopper at RateLitresPerSec x the recipe's RateMul into the
// recipe's first product: loose products gather at the chute and go on to the container in front
// of it or onto the ground as piles; counted ones (ingots, glass blocks) are made whole through
// a carry and wait on the tray for a worker's [E] or a container at the chute. The crusher, the
// smelter and the glass kiln derive from it.
//
// Saved as "pin=<id>:<litres>;pfuel=...;pout=...;pcarry=..." after the placeable's own keys.
// Game thread only; the cycle runs on the server and clients draw the replicated state.

#include "Engine/Core/Math/Vector.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Zorvane/Building/ZorvPoweredPlaceable.h"
#include "Zorvane/Items/ZorvBulkContainer.h"
#include "Zorvane/Processing/ZorvMachineState.h"
#include "Zorvane/Processing/ZorvStatusLamp.h"

struct FZorvRecipe;
class UAudioComponent;
class UZorvResourceDef;

class AZorvProcessor : public AZorvPoweredPlaceable, public IZorvBulkContainer
{
    ZCLASS(AZorvProcessor, AZorvPoweredPlaceable, Zorvane)
public:
    AZorvProcessor();
    static void DeclareProperties(TPropertyBuilder<AZorvProcessor>& P);

    // --- Figures (class defaults; the kit's Stats and the upgrades rewrite some every tick) ---
    FName MachineTag = FName("Washer");
    float InputCapacity = 200.f;
    float RateLitresPerSec = 8.f;
    FVector OutputOffset = FVector(95.0, -10.0, 55.0);
    FVector InputOffset = FVector(-58.0, -10.0, 130.0);
    bool bUsesFuel = false;
    float FuelCapacity = 150.f;
    float FuelPerLitre = 0.2f;
    float OutputCapacity = 60.f;

    // --- Replicated ---
    TObjectPtr<UZorvResourceDef> InputResource;
    float InputLitres = 0.f;
    TObjectPtr<UZorvResourceDef> FuelResource;
    float FuelLitres = 0.f;
    TObjectPtr<UZorvResourceDef> OutputResource;
    /// Litres of a loose product, or whole items of a counted one, waiting at the chute.
    float OutputAmount = 0.f;
    EZorvMachineState State = EZorvMachineState::Idle;
    void OnRep_Output();
    void OnRep_MachineState();

    // --- Server ---
    float LitresProcessed = 0.f;
    float OutputMade = 0.f;
    /// The part of a counted product made but not yet whole.
    float OutputCarry = 0.f;
    float RunLinger = 0.f;
    float PushTimer = 0.f;
    float NetTimer = 0.f;
    TWeakObjectPtr<AActor> OutputTarget;
    double NextTargetSearch = -1.0;
    /// The last search found a target (so a vanished one is searched for again at once).
    bool bHadTarget = false;

    // --- Looks (every machine but a dedicated server) ---
    /// The motor's hum, made on the first run; it swells while the machine runs and dies away.
    TObjectPtr<UAudioComponent> HumAudio;
    float HumLevel = 0.f;
    /// The status lamp: green running, amber idle, flashing amber without fuel, flashing red
    /// jammed (chute or tray full), dark without power.
    FZorvStatusLamp StatusLamp;
    /// Where the lamp stands on the machine's mesh (its socket), cm.
    FVector LampLocation = FVector(66.0, 30.0, 102.0);

    // --- Overridable, in this order ---
    /// What the machine takes, for the Idle line.
    virtual FText DescribeInputs() const;
    /// Rate, demand, capacities and fuel use from the class defaults, the kit and the upgrades.
    virtual void ApplyToolStats();
    /// Moving parts and glow, every machine every frame.
    virtual void TickVisuals(float DeltaSeconds);
    /// Rebuilds what shows the product (the furnace's tray).
    virtual void RefreshOutputVisual();

    void Tick(float DeltaSeconds) override;
    void OnRep_Source() override;
    FString CaptureSettings() const override;
    void ApplySettings(const TMap<FString, FString>& Settings) override;
    bool CanPickUp(AZorvCharacter* By) const override;

    // IZorvBulkContainer
    bool CanAcceptBulk(UZorvResourceDef* Resource) const override;
    float AddBulk(UZorvResourceDef* Resource, float Litres, IZorvWorker* Instigator) override;
    FText GetBulkDescription() const override;

    // IZorvInteractable
    FText GetPromptText(IZorvWorker* Viewer) const override;
    void Interact(IZorvWorker* Worker) override;

    FText GetStatusText() const;
    /// 1 + the company's "Upgrade.<Family>" flags.
    int32 GetTier() const;
    /// Items drawn on the tray; 0 for kinds without one.
    virtual int32 GetTrayCount() const { return 0; }
    /// The chute in the world.
    FVector GetOutputPoint() const;
    /// The hopper's recipe for its input, or null.
    const FZorvRecipe* CurrentRecipe() const;
    /// Whether the class (not the moment) fires a firebox: fuel goes there.
    bool ClassUsesFuel() const;

    /// Hands the product on to the container at the chute, or spills a loose one.
    void PushOutput();
    /// The container at the chute, searched at most once a second.
    AActor* FindOutputTarget();

protected:
    /// The machine's own name for texts: its kit's, or "Ore Washer".
    FText MachineName() const;
    /// One processing step of DeltaSeconds making Product at Ratio.
    void ProcessStep(float DeltaSeconds, const FZorvRecipe& Recipe);
    bool HasFuelAtHand() const;
    /// Whether a real machine mesh shows (not the placeholder cube).
    bool ShowsRealArt() const;
    /// The hum follows the state: up in half a second while running, down in a second after.
    void TickHum(float DeltaSeconds);
    /// The lamp follows the state of this frame (every machine but a dedicated server).
    void TickLamp();
};
