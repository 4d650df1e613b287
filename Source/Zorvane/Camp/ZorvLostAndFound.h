#pragma once
// AZorvLostAndFound: the camp's lost-and-found bin. Loose items are real physics bodies, and a
// site where every visitor drops a kit would slow down with them, so the site keeps at most
// MaxLooseItems lying about: every TidySeconds the host takes the longest untouched loose items
// over that number off the ground and files them here, each keeping its own wear, charge and
// contents. Nothing is thrown away. [E] hands the worker the oldest thing filed; identical things
// share one entry with a count, so a pile of dropped starter kits stays a short list. The bin
// stands in the site office, its contents are saved with the site, and its list reaches every
// machine so clients read the same prompt. Game thread only; changes on the server only.

#include "Engine/Object/ObjectPtr.h"
#include "Engine/World/Actor.h"
#include "Zorvane/Building/ZorvGroundSettle.h"
#include "Zorvane/Camp/ZorvLostItem.h"
#include "Zorvane/Items/ZorvInteractable.h"

class UBoxComponent;
class UStaticMeshComponent;
class UTextRenderComponent;
class UWorld;

class AZorvLostAndFound : public AActor, public IZorvInteractable
{
    ZCLASS(AZorvLostAndFound, AActor, Zorvane)
public:
    /// The most plain loose items the site keeps on the ground.
    static constexpr int32 MaxLooseItems = 100;
    /// How often the host counts the loose items, seconds.
    static constexpr float TidySeconds = 2.f;
    /// The most copies one entry counts (a damaged save cannot make the count wrap round).
    static constexpr int32 MaxCountPerEntry = 1000000;
    static constexpr const char* MeshPath = "/Game/Zorvane/Art/Props/SM_LostAndFound.SM_LostAndFound";

    AZorvLostAndFound();
    static void DeclareProperties(TPropertyBuilder<AZorvLostAndFound>& P);

    /// What is kept, oldest first (replicated).
    TArray<FZorvLostItem> Held;

    TObjectPtr<USceneComponent> Root;
    TObjectPtr<UStaticMeshComponent> Mesh;
    TObjectPtr<UBoxComponent> Body;
    TObjectPtr<UTextRenderComponent> Label;
    FZorvGroundSettle Settle;
    /// Seconds until the next count of loose items.
    float TidyCountdown = TidySeconds;

    /// The first lost-and-found of World that is not being destroyed, or null.
    static AZorvLostAndFound* Find(UWorld* World);
    /// Server: the world's lost-and-found, put at its spot in the office when there is none yet.
    /// Null on a client or without a world.
    static AZorvLostAndFound* Ensure(UWorld* World);
    /// Its spot: in the site office against the -y side wall, the bin's front to the room, on
    /// the ground found by a line down from z 140 to -380 (height 20 without ground).
    static FTransform PlaceInOffice(UWorld* World);

    /// Server: files Count copies of Item (one with a tool or a resource; nothing for anything
    /// else or a count below 1). A resource stack joins the entry of its resource; any other item
    /// joins an entry exactly like it, else becomes a new entry at the end.
    void Keep(const FZorvItemInstance& Item, int32 Count = 1);
    /// How many things are kept, counting every copy.
    int64 CountHeld() const;
    /// Server: files the plain loose items of the world over MaxLooseItems, longest untouched
    /// first (items still reserved for a worker stay out). Returns how many were filed.
    int32 TidyLooseItems();

    void BeginPlay() override;
    /// Settles on the ground; on the server, tidies every TidySeconds.
    void Tick(float DeltaSeconds) override;

    FText GetPromptText(IZorvWorker* Viewer) const override;
    /// Server: the oldest thing kept into the worker's hotbar, or a word about why not.
    void Interact(IZorvWorker* Worker) override;
};
