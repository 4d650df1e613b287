#pragma once
// AZorvPlaceable: the base of everything a worker carries as a kit and puts down (ladders,
// lights, supports, fans, chargers, notes, scaffold pieces, machines...). It remembers the kit
// it was made from (SourceTool), shows the kit's look, answers the [E] pick-up, and keeps the
// wear and charge of the very item that was put down, so picking it up again gives that item
// back rather than a fresh one. Placeables without a SourceTool are not saved.
//
// The look: the kit's HeldMesh at its "PlacedScale"; a mesh the subclass set itself; or the
// placeholder box of BoxSizeCm, tinted with the kit's colour and lifted once on the server so
// that a box placed on its centre stands on the ground. Body is the collision that traces and
// feet meet. Game thread only; pick-up and the lift run on the server.

#include "Engine/Core/Math/Vector.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/World/Actor.h"
#include "Zorvane/Items/ZorvInteractable.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Physics/ZorvGrabbable.h"

class AZorvCharacter;
class UBoxComponent;
class UMaterialInterface;
class UStaticMesh;
class UStaticMeshComponent;
class UZorvToolDef;

class AZorvPlaceable : public AActor, public IZorvInteractable, public IZorvGrabbable
{
    ZCLASS(AZorvPlaceable, AActor, Zorvane)
public:
    AZorvPlaceable();
    /// The kit's name ("Wheelbarrow"); empty without a source tool.
    FString GetGrabName(const UPrimitiveComponent* Component) const override;

    static void DeclareProperties(TPropertyBuilder<AZorvPlaceable>& P);

    /// The kit this was placed from; replicated (OnRep_Source). Read by the save, HavePlaced
    /// orders and the shift report.
    TObjectPtr<UZorvToolDef> SourceTool;
    /// The visible body, the root.
    TObjectPtr<UStaticMeshComponent> Mesh;
    /// The collision of the placed thing, sized to the look ("BlockAll").
    TObjectPtr<UBoxComponent> Body;
    /// A second mesh that turns (fan blades, flywheels); made on first use.
    TObjectPtr<UStaticMeshComponent> SpinPart;
    /// Full edge lengths of the placeholder box, cm.
    FVector BoxSizeCm = FVector(50.0, 50.0, 50.0);
    /// Set by held-item placement before the spawn finishes; the first placeholder look on the
    /// server lifts the box by half its height and clears it.
    bool bJustPlaced = false;

    // --- The item that was put down (server; saved in the settings text) ---
    /// Whether KeptDurability and KeptChargeWh hold the placed item's own wear and charge.
    bool bKeepsItem = false;
    int32 KeptDurability = 0;
    float KeptChargeWh = 0.f;
    /// The placed item already counted as built once; carried back to the item on pick-up.
    bool bBuildCounted = false;

    // --- Overridable contract, in this order ---
    /// Offers a kit to this placeable (belts take upgrade kits); true when it used it.
    virtual bool TryApplyKit(UZorvToolDef* Kit, AZorvCharacter* By);
    /// The class's settings text ("key=value;key=value;"). The base writes the kept item's
    /// wear and charge ("pdur", "pwh") and the build mark ("pbuilt"); subclasses append theirs.
    virtual FString CaptureSettings() const;
    /// Takes the key/value map parsed from a saved settings text.
    virtual void ApplySettings(const TMap<FString, FString>& Settings);
    /// Applies the placed look; on clients when SourceTool arrives, and from BeginPlay.
    virtual void OnRep_Source();
    /// Whether By may pick this up now; true for the base.
    virtual bool CanPickUp(AZorvCharacter* By) const;

    // IZorvInteractable: the pick-up prompt and the pick-up (server).
    FText GetPromptText(IZorvWorker* Viewer) const override;
    void Interact(IZorvWorker* Worker) override;

    void BeginPlay() override;

    /// Held-item placement hands over the item being put down, so that its wear, charge and
    /// build mark come back on pick-up (and survive a save).
    void KeepPlacedItem(const FZorvItemInstance& Item);
    /// The item a pick-up gives back: the kit with the kept wear and charge, or a fresh one.
    FZorvItemInstance MakePickedUpItem() const;
    /// Counts this placed item as built once: true the first time for an item that never was,
    /// false ever after (a place and pick-up cycle never counts twice).
    bool ClaimBuildCount();

    /// Loads the props mesh "/Game/Zorvane/Art/Props/Name.Name" and hangs it on the SpinPart
    /// at RelativeLocation; nothing without it, or over the placeholder box.
    void AttachSpinPart(const FString& MeshName, const FVector& RelativeLocation);
    /// Turns the SpinPart about its own X axis.
    void TurnSpinPart(float DeltaSeconds, float DegreesPerSecond);

    /// The installed upgrade cards' product for EffectKey on the kit's family; 1.0 without a
    /// site game state or a SourceTool. Any machine.
    float CardModifier(FName EffectKey) const;

    /// The placeholder box's mesh, "/Engine/BasicShapes/Cube.Cube", loaded once per run.
    static UStaticMesh* DefaultCubeMesh();
    /// A props mesh by name ("/Game/Zorvane/Art/Props/%s.%s"); null when it does not load.
    static UStaticMesh* LoadPropMesh(const FString& MeshName);
    /// The prop material "/Game/Zorvane/Art/PropMaterials/<Name>.<Name>", quietly; none when missing.
    static UMaterialInterface* LoadPropMaterial(const FString& Name);

protected:
    /// The props mesh a subclass shows when the kit brings none ("SM_Ladder"); loaded by the
    /// first look, so the class's own mesh wins over the placeholder box and gets no tint.
    FString OwnMeshName;

    /// Sizes Body to the mesh now shown (its local bounds at its relative scale).
    void FitBodyToMesh();
};
