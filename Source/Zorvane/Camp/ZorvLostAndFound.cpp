/*
 * Moves surplus loose items off the ground into the Held list and gives them back from its front.
 * On the server, Tick counts down to TidyLooseItems, which picks the items to file, passes each to
 * Keep and then destroys its actor. Interact works the other way, from the first entry of Held
 * into the worker's hotbar. Held is the state both paths share: new entries go in at the end, so
 * the front is the oldest, and clients read the replicated list for their prompt. Ensure looks
 * through Find before it spawns, so calling it again returns the bin already there.
 */
#include "Zorvane/Camp/ZorvLostAndFound.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/Render/Components/TextRenderComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Items/ZorvWorker.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>

ZCLASS_IMPL(AZorvLostAndFound)

namespace
{
// Where the bin stands: office frame (-60, -395) of the office at (-4600, 0), against the -y
// wall between the crew locker and the front, turned so its front faces into the room.
constexpr double SpotX = -4660.0;
constexpr double SpotY = -395.0;
constexpr double SpotYaw = 90.0;

bool SameItem(const FZorvItemInstance& A, const FZorvItemInstance& B)
{
    // The numbers are compared exactly, since an entry stores a single Item for all its copies.
    // Tools of one kind with durability 0.50 and 0.49 therefore take two entries; merged, one of
    // them would come back with the other's wear.
    return A.Tool == B.Tool && A.Resource == B.Resource && A.Amount == B.Amount && A.Durability == B.Durability && A.ChargeWh == B.ChargeWh &&
           A.bBuildCounted == B.bBuildCounted;
}
} // namespace

AZorvLostAndFound::AZorvLostAndFound()
{
    SetReplicates(true);
    // Two updates a second are enough for a list that seldom changes. Keep and Interact call
    // ForceNetUpdate after changing Held, so the change need not wait for the next regular update.
    NetUpdateFrequency = 2.f;
    PrimaryActorTick.bCanEverTick = true;
    Root = CreateDefaultSubobject<USceneComponent>("Root");
    SetRootComponent(Root.Get());
    Mesh = CreateDefaultSubobject<UStaticMeshComponent>("Mesh");
    Mesh->SetupAttachment(Root.Get());
    Mesh->SetCollisionProfileName(FName("NoCollision"));
    Body = CreateDefaultSubobject<UBoxComponent>("Body");
    Body->SetupAttachment(Root.Get());
    Body->SetRelativeLocation(FVector(0.0, 0.0, 38.0));
    // The half height equals the centre's height, so the box stands on the root and reaches from z
    // 0 to 76. It does the blocking, as the mesh has no collision.
    Body->SetBoxExtent(FVector(36.0, 56.0, 38.0), false);
    Body->SetCollisionProfileName(FName("BlockAll"));
    Label = CreateDefaultSubobject<UTextRenderComponent>("Label");
    // On the face of the name board behind the bin, carried by the bin's mesh so the words sit
    // on it wherever the bin goes (the mesh stands at the root's own place).
    Label->SetupAttachment(Mesh.Get());
    Label->SetRelativeLocation(FVector(-26.5, 0.0, 135.0));
    Label->SetHorizontalAlignment(EHorizTextAligment::Center);
    Label->SetVerticalAlignment(EVerticalTextAligment::Center);
    Label->SetWorldSize(15.f);
    Label->SetTextRenderColor(FColor(30, 52, 92, 255));
    Label->SetText(FText::FromString("LOST & FOUND"));
    Label->bCastShadow = false;
}

void AZorvLostAndFound::DeclareProperties(TPropertyBuilder<AZorvLostAndFound>& P)
{
    ZPROP(P, Held).Replicated();
}

AZorvLostAndFound* AZorvLostAndFound::Find(UWorld* World)
{
    if (!World)
    {
        return nullptr;
    }
    for (AZorvLostAndFound* Bin : TActorRange<AZorvLostAndFound>(World))
    {
        // A bin already on its way out does not count, so Ensure spawns a new one instead of
        // returning it.
        if (!Bin->IsActorBeingDestroyed())
        {
            return Bin;
        }
    }
    return nullptr;
}

FTransform AZorvLostAndFound::PlaceInOffice(UWorld* World)
{
    double Z = 20.0;
    FHitResult Hit;
    FCollisionQueryParams Params(FName("ZorvLostAndFoundGround"), false, 0);
    if (World && World->LineTraceSingleByChannel(Hit, FVector(SpotX, SpotY, 140.0), FVector(SpotX, SpotY, -380.0), ECC_WorldStatic, Params))
    {
        Z = Hit.ImpactPoint.Z;
    }
    return FTransform(FRotator(0.0, SpotYaw, 0.0), FVector(SpotX, SpotY, Z));
}

AZorvLostAndFound* AZorvLostAndFound::Ensure(UWorld* World)
{
    if (!World || World->GetNetMode() == NM_Client)
    {
        return nullptr;
    }
    if (AZorvLostAndFound* Bin = Find(World))
    {
        return Bin;
    }
    FActorSpawnParameters Params;
    // The bin has one fixed spot beside a wall and furniture, so an overlap there must neither
    // shift it nor stop the spawn.
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    return World->SpawnActor<AZorvLostAndFound>(AZorvLostAndFound::StaticClass(), PlaceInOffice(World), Params);
}

void AZorvLostAndFound::Keep(const FZorvItemInstance& Item, int32 Count)
{
    if (!HasAuthority() || Item.IsEmpty() || Count < 1)
    {
        return;
    }
    for (FZorvLostItem& Entry : Held)
    {
        if (Item.IsResourceStack() && Entry.Item.IsResourceStack() && Entry.Item.Resource == Item.Resource)
        {
            // A resource grows by amount, not by copies: 40 units joining an entry of 60 make one
            // heap of 100 with its Count unchanged. Interact later splits the heap into stacks.
            Entry.Item.Amount += Item.Amount * static_cast<float>(Count);
            ForceNetUpdate();
            return;
        }
        if (!Item.IsResourceStack() && SameItem(Entry.Item, Item))
        {
            // The sum is made in 64 bits and clamped before it is narrowed, because 1000000 plus a
            // very large Count would not fit in an int32.
            Entry.Count = static_cast<int32>(std::min<int64>(int64(Entry.Count) + Count, MaxCountPerEntry));
            ForceNetUpdate();
            return;
        }
    }
    Held.push_back(FZorvLostItem{Item, std::min(Count, MaxCountPerEntry)});
    ForceNetUpdate();
}

int64 AZorvLostAndFound::CountHeld() const
{
    int64 Total = 0;
    for (const FZorvLostItem& Entry : Held)
    {
        // An entry whose Count is below 1 still counts as one thing. A resource heap also counts
        // by its Count, whatever its Amount.
        Total += std::max(Entry.Count, 1);
    }
    return Total;
}

int32 AZorvLostAndFound::TidyLooseItems()
{
    UWorld* World = GetWorld();
    if (!HasAuthority() || !World)
    {
        return 0;
    }
    // Only plain items: charges and other kinds built on the item are never taken off the ground.
    TArray<AZorvItemActor*> Loose;
    // The items are gathered first and destroyed later, so no actor is destroyed while the world's
    // range is being walked.
    for (AZorvItemActor* Item : TActorRange<AZorvItemActor>(World))
    {
        if (Item->GetClass() == AZorvItemActor::StaticClass() && !Item->IsActorBeingDestroyed() && !Item->Item.IsEmpty())
        {
            Loose.push_back(Item);
        }
    }
    // Reserved items count here although they cannot be filed. With 103 loose items Over is 3, but
    // if 102 of them are reserved only one is filed and the site stays over its limit until a
    // later pass.
    const int32 Over = static_cast<int32>(Loose.size()) - MaxLooseItems;
    if (Over <= 0)
    {
        return 0;
    }
    const double Now = World->GetTimeSeconds();
    TArray<AZorvItemActor*> Candidates;
    for (AZorvItemActor* Item : Loose)
    {
        // A reservation protects an item only while its holder is valid and its time has not run
        // out.
        if (!(Item->ReservedFor.IsValid() && Item->ReservedUntil > Now))
        {
            Candidates.push_back(Item);
        }
    }
    std::stable_sort(Candidates.begin(), Candidates.end(),
                     [](const AZorvItemActor* A, const AZorvItemActor* B) { return A->LastTouchedSeconds < B->LastTouchedSeconds; });
    const int32 Filed = std::min(Over, static_cast<int32>(Candidates.size()));
    for (int32 I = 0; I < Filed; ++I)
    {
        // Keep copies the item, contents and all, so it has to run before the actor that owns it
        // is destroyed.
        Keep(Candidates[I]->Item);
        Candidates[I]->Destroy();
    }
    if (Filed == 0)
    {
        return 0;
    }
    UE_LOG(LogZorvane, Log, "Lost and found: %d loose items over the site's %d filed (%lld things kept in %d entries).", Filed, MaxLooseItems,
           static_cast<long long>(CountHeld()), static_cast<int32>(Held.size()));
    return Filed;
}

void AZorvLostAndFound::BeginPlay()
{
    AActor::BeginPlay();
    if (UStaticMesh* Look = Cast<UStaticMesh>(FAssetRegistry::Get().LoadObjectByPath(MeshPath)))
    {
        Mesh->SetStaticMesh(Look);
    }
}

void AZorvLostAndFound::Tick(float DeltaSeconds)
{
    AActor::Tick(DeltaSeconds);
    if (!Settle.bDone)
    {
        // This stands before the authority check, so clients settle their own copy of the bin too.
        Settle.Update(*this, 0.0);
    }
    if (!HasAuthority())
    {
        return;
    }
    TidyCountdown -= DeltaSeconds;
    if (TidyCountdown <= 0.f)
    {
        // The countdown restarts from the full interval instead of adding to what is left, so a
        // five-second hitch leads to one tidy, not several in a row.
        TidyCountdown = TidySeconds;
        TidyLooseItems();
    }
}

FText AZorvLostAndFound::GetPromptText(IZorvWorker* Viewer) const
{
    (void)Viewer;
    if (Held.empty())
    {
        return FText::FromString("Lost and found (empty)");
    }
    const long long Count = CountHeld();
    return FText::FromString(Str::Printf("[E] Lost and found: take %s (%lld %s kept)", Held.front().Item.DisplayName().ToString().c_str(), Count,
                                         Count == 1 ? "thing" : "things"));
}

void AZorvLostAndFound::Interact(IZorvWorker* Worker)
{
    if (!HasAuthority() || !Worker)
    {
        return;
    }
    if (Held.empty())
    {
        Worker->ClientMessage(FText::FromString("The lost-and-found is empty. Nothing of yours went astray."));
        return;
    }
    FZorvLostItem& Entry = Held.front();
    FZorvItemInstance Given = Entry.Item;
    const UZorvResourceDef* Resource = Given.Resource.Get();
    // A big heap of one resource goes into the hotbar one stack at a time.
    const float Portion = Resource ? static_cast<float>(std::max(Resource->StackSize, 1)) : 0.f;
    // With a stack size of 100, a heap of 250 is handed out as 100, 100 and 50. Given is a copy,
    // so cutting it down leaves the entry whole until the hotbar has accepted it.
    const bool bPortion = Given.IsResourceStack() && Given.Amount > Portion;
    if (bPortion)
    {
        Given.Amount = Portion;
    }
    UZorvInventoryComponent* Hotbar = Worker->GetHotbar();
    // The hotbar must accept the item before Held changes; a refusal leaves the entry as it was.
    if (!Hotbar || !Hotbar->AddItem(Given))
    {
        Worker->ClientMessage(FText::FromString("Hands full - drop something first (G), then come back to the lost-and-found."));
        return;
    }
    if (bPortion)
    {
        Entry.Item.Amount -= Portion;
    }
    else if (--Entry.Count < 1)
    {
        // Erasing ends the life of the Entry reference, so the code below reads the name from
        // Given.
        Held.erase(Held.begin());
    }
    ForceNetUpdate();
    const FString Name = Given.DisplayName().ToString();
    Worker->ClientMessage(FText::FromString(Str::Printf("You took the %s from the lost-and-found.", Name.c_str())));
    UE_LOG(LogZorvane, Log, "Lost and found: %s taken, %lld things kept.", Name.c_str(), static_cast<long long>(CountHeld()));
}
