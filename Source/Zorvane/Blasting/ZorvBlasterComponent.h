#pragma once
// UZorvBlasterComponent: explosives in a worker's hands: lighting a stick of dynamite and
// holding it while the fuse burns, placing, dropping and throwing it, grabbing a lit stick off
// the ground, the stick going off in the hand, and placing unlit charges (dynamite, shaped
// charges, sinking rounds) where the worker aims. The worker's primary use, secondary use,
// drop, throw and knock-down ask it first; it also gives the HUD its fuse line. It reaches the
// worker through IZorvBlastHands and IZorvWorker and does nothing without such an owner.
//
// Every change runs on the server from the worker's own server calls; what arrives from the
// client is checked here again (finite numbers, a view start at the host's camera, one use per
// UseIntervalSeconds, a grabbed charge within reach). Clients see the held stick through
// HeldTool, HeldFuseEndsAt and HeldLitBy. Game thread only.

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Text.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/World/ActorComponent.h"

class AZorvExplosive;
class IZorvBlastHands;
class IZorvWorker;
class UStaticMesh;
class USceneComponent;
class UZorvFuseSparkComponent;
class UZorvToolDef;

class UZorvBlasterComponent : public UActorComponent
{
    ZCLASS(UZorvBlasterComponent, UActorComponent, Zorvane)
public:
    /// Aimed placing reaches this far, cm.
    static constexpr double PlaceReachCm = 330.0;
    /// A lit charge is grabbed from at most this far from the eyes, cm.
    static constexpr double GrabReachCm = 400.0;
    /// Lighting and placing wait this long between two uses, s.
    static constexpr double UseIntervalSeconds = 0.3;
    /// Crewmates this close hear the blaster's shouts, cm.
    static constexpr double ShoutReachCm = 3000.0;

    UZorvBlasterComponent();

    // --- Replicated state ---
    /// The tool of the lit stick in hand; none: nothing lit in hand.
    TObjectPtr<UZorvToolDef> HeldTool;
    /// Server seconds at which the held stick goes off.
    double HeldFuseEndsAt = 0.0;
    /// Who lit the held stick (the holder, or the one whose stick was grabbed).
    TWeakObjectPtr<AActor> HeldLitBy;

    // --- Local looks ---
    /// The fuse spark on the first-person held stick ("FuseSparkFP": the owner alone sees it).
    TObjectPtr<UZorvFuseSparkComponent> SparkFirstPerson;
    /// The fuse spark on the third-person held stick ("FuseSparkTP": everybody but the owner).
    TObjectPtr<UZorvFuseSparkComponent> SparkThirdPerson;
    /// The held-stick look is set up.
    bool bHeldShown = false;

    bool HasLitCharge() const { return HeldTool.Get() != nullptr; }

    /// Server. The primary use: places a held lit stick; lights dynamite in hand; places a shaped
    /// charge or a sinking round. False when the item in hand is no explosive.
    bool UsePrimary(const FVector& ViewStart, const FVector& ViewDir);
    /// Server. The secondary use: places dynamite unlit. False when the hand holds none.
    bool UseSecondary(const FVector& ViewStart, const FVector& ViewDir);
    /// Server. Lights one stick of the dynamite in hand; false when one is held already, the
    /// worker is down or the item in hand is no dynamite.
    bool LightHeld();
    /// Server. Sets a charge of Tool where the worker aims, lit with the held stick's fuse when
    /// bLit; null with the reason in OutReason (empty when there is nothing to say).
    AZorvExplosive* PlaceCharge(const UZorvToolDef* Tool, const FVector& ViewStart, const FVector& ViewDir, bool bLit, FText& OutReason);
    /// Server. The held stick leaves the hand at Location flying at Velocity, still burning.
    AZorvExplosive* ReleaseLit(const FVector& Location, const FVector& Velocity);
    /// Server. Drops a held lit stick (Velocity: a knock-down's push, zero for the drop key);
    /// false when none is held.
    bool DropLit(const FVector& Velocity);
    /// Server. Throws a held lit stick with Charge 0..1 of wind-up; false when none is held.
    bool ReturnToSender(float Charge);
    /// Server. Takes a lit charge off the ground into the hand; false when none can be held.
    bool GrabLit(AZorvExplosive* Charge);
    /// Server. Empties the hand.
    void ClearHeld();
    /// Seconds left on the held stick's fuse; 0 with nothing held.
    float GetHeldSecondsLeft() const;
    /// The HUD's fuse line and its colour: the stick in hand, a blasting box counting down
    /// within 80 m, or a lit charge close enough to hurt; false when there is nothing to show.
    bool GetHudText(FString& OutText, FLinearColor& OutColour) const;

    /// The held look's sparks: with a stick in hand they burn at the fuse tip of Mesh on the
    /// first-person (FirstPerson) and third-person (ThirdPerson) held meshes, made on first need;
    /// with nothing held (or no held meshes) they are put out.
    void ShowHeldSparks(USceneComponent* FirstPerson, USceneComponent* ThirdPerson, const UStaticMesh* Mesh);

    /// Where the held stick is: in front of the eyes, to the right and below.
    FVector GetHandLocation() const;
    void OnRep_Held();
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
    void EndPlay(EEndPlayReason Reason) override;

    static void DeclareProperties(TPropertyBuilder<UZorvBlasterComponent>& P);

private:
    IZorvBlastHands* Hands() const;
    IZorvWorker* Worker() const;
    /// Takes one charge of Tool from the item in hand (when it still holds that tool).
    void TakeOneCharge(const UZorvToolDef* Tool);
    /// Server: puts one unlit charge of the kit in hand where the view points (within the use
    /// interval), using it up only when it was placed; the reason goes to the player otherwise.
    void PlaceUnlitFromHand(const UZorvToolDef* Tool, const FVector& ViewStart, const FVector& ViewDir);
    /// Whether a use may go ahead now; marks it as used.
    bool TryUse();
    /// Server seconds from which the next light or place is accepted.
    double NextUseAt = 0.0;
};
