#pragma once
// AZorvScaffoldPiece: one bolted scaffold piece of a structure. It stands at its cell of the
// structure's 50 cm lattice, starts as a hologram coloured by the placement check and becomes a
// built, load-bearing piece when all its bolts are tight. The host bills the parts at the first
// tightening hit and refunds them when a paid piece is taken down. Every machine builds the
// same meshes from the replicated fields and registers the piece with its own scaffold
// subsystem. A built ladder is climbable. Game thread only.

#include "Engine/Core/Math/IntVector.h"
#include "Zorvane/Scaffold/ZorvScaffold.h"
#include "Zorvane/Items/ZorvInteractable.h"
#include "Zorvane/Player/ZorvWorkerFixtures.h"
#include "Zorvane/Building/ZorvPlaceable.h"

class AZorvCharacter;
class UBoxComponent;
class UMaterialInstanceDynamic;
class UStaticMeshComponent;

class AZorvScaffoldPiece : public AZorvPlaceable, public IZorvClimbable
{
    ZCLASS(AZorvScaffoldPiece, AZorvPlaceable, Zorvane)
public:
    AZorvScaffoldPiece();
    static void DeclareProperties(TPropertyBuilder<AZorvScaffoldPiece>& P);

    // --- Replicated ---
    int32 StructureId = 0;
    FZorvScafFrame Frame;
    EZorvScafPiece Type = EZorvScafPiece::Pole;
    FIntVector Cell = FIntVector::ZeroValue;
    uint8 Rot = 0;
    float ExtentCm = 0.f;
    TArray<uint8> Bolts;
    void OnRep_Bolts();

    // --- Local ---
    TObjectPtr<USceneComponent> Node;
    TObjectPtr<UStaticMeshComponent> PieceMesh;
    /// What traces and walkers meet: a box around the piece's extents.
    TObjectPtr<UBoxComponent> Collider;
    TArray<TObjectPtr<UStaticMeshComponent>> BoltMeshes;
    TArray<TObjectPtr<UMaterialInstanceDynamic>> BoltMIDs;
    TObjectPtr<UBoxComponent> ClimbVolume;
    bool bPaid = false;
    bool bCompletionNoted = false;
    bool bLookBuilt = false;
    int32 ShownState = -1;
    /// The real mesh asset loaded (not the stand-in cube).
    bool bRealMesh = false;

    FZorvScafEntry MakeEntry() const;
    bool AreAllBoltsTight() const;
    int32 CountStartedBolts() const;
    FVector GetCentre() const;
    FTransform GetBoltTransform(int32 Bolt) const;
    void BuildPiece();
    void UpdateLook();

    /// Server: hammer or loosen one bolt for Instigator (may be null).
    void HitBolt(int32 Bolt, bool bLoosen, AZorvCharacter* Instigator);
    /// Server: takes the piece down (destroyed) with the refund; false when refused.
    bool TakeDown(AZorvCharacter* Instigator);
    void MulticastHit(const FVector& Where, uint8 NewState);
    void MulticastHit_Implementation(const FVector& Where, uint8 NewState);

    // --- Placeable ---
    /// The look comes from the piece table (BuildPiece), never from the kit.
    void OnRep_Source() override {}
    /// A piece is taken down, never picked up as a kit.
    bool CanPickUp(AZorvCharacter* By) const override
    {
        (void)By;
        return false;
    }
    FString CaptureSettings() const override;
    void ApplySettings(const TMap<FString, FString>& Settings) override;

    // --- Interactable ---
    FText GetPromptText(IZorvWorker* Viewer) const override;
    void Interact(IZorvWorker* Character) override;

    // --- Climbable (built ladders only) ---
    float GetClimbSpeedCmPerSec() const override { return 260.f; }
    bool OverlapsCapsule(const FVector& Centre, float RadiusCm, float HalfHeightCm) const override;

    void BeginPlay() override;
    void EndPlay(EEndPlayReason Reason) override;

    FZorvScafSettings ToSettings() const;
    void FromSettings(const FZorvScafSettings& S);

private:
    void Send(AZorvCharacter* To, const FText& Message) const;
};
