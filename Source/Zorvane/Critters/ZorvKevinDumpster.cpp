/*
 * Keeps a last-in, first-out pile of items that the server owns and clients read through
 * replication, under a lid whose swing each machine works out for itself. Deposits and rummaging
 * both go through ClunkLid, which bumps a replicated counter; the change restarts the lid's clock
 * on clients, and Tick turns the time since then into a hinge angle. The end of Stash is the top:
 * it is what the prompt names and what Interact hands out next.
 */
#include "Zorvane/Critters/ZorvKevinDumpster.h"

#include "Engine/Physics/BoxComponent.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/Render/Components/TextRenderComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Comedy/ZorvComedyDirector.h"
#include "Zorvane/Comedy/ZorvComedyProps.h"
#include "Zorvane/Comedy/ZorvComedyText.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvWorker.h"
#include "Zorvane/ZorvLog.h"

#include <cmath>

ZCLASS_IMPL(AZorvKevinDumpster)

AZorvKevinDumpster::AZorvKevinDumpster()
{
    PrimaryActorTick.bCanEverTick = true;
    SetReplicates(true);
    // Two updates a second is slow for a visible reaction, so the methods that change replicated
    // state call ForceNetUpdate.
    NetUpdateFrequency = 2.f;
    Body = CreateDefaultSubobject<UStaticMeshComponent>("Body");
    Body->SetCollisionProfileName(FName("BlockAll"));
    SetRootComponent(Body.Get());
    Hinge = CreateDefaultSubobject<USceneComponent>("Hinge");
    Hinge->SetupAttachment(Body.Get());
    // The lid turns about this point, not its own middle. With a body 115 deep, x = -56 lies just
    // inside the rear edge at -57.5, so the front of the lid swings.
    Hinge->SetRelativeLocation(FVector(-56, 0, 124.5));
    Lid = CreateDefaultSubobject<UStaticMeshComponent>("Lid");
    Lid->SetupAttachment(Hinge.Get());
    Lid->SetCollisionProfileName(FName("NoCollision"));
    const FColor OffWhite(236, 236, 228, 255);
    Label = ZorvComedy::AddPropText(this, "Label", Body.Get(), FVector(56, 0, 66), 30.f, OffWhite, "KEVIN'S");
    SmallPrint = ZorvComedy::AddPropText(this, "SmallPrint", Body.Get(), FVector(52, 0, 28), 6.f, OffWhite,
                                         "NOT A RECYCLING POINT  -  NOT A NEST  -  PROPERTY OF KEVIN");
    AimBox = ZorvComedy::AddAimBox(this, Body.Get(), FVector(115, 180, 120), FVector(0, 0, 60));
}

void AZorvKevinDumpster::DeclareProperties(TPropertyBuilder<AZorvKevinDumpster>& P)
{
    ZPROP(P, Stash).Replicated();
    ZPROP(P, LidSeq).Replicated().RepNotify(&AZorvKevinDumpster::OnRep_Lid);
}

AZorvKevinDumpster* AZorvKevinDumpster::Find(const UObject* WorldContext)
{
    UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
    if (!World)
    {
        return nullptr;
    }
    for (AZorvKevinDumpster* Bin : TActorRange<AZorvKevinDumpster>(World))
    {
        if (!Bin->IsActorBeingDestroyed())
        {
            return Bin;
        }
    }
    return nullptr;
}

void AZorvKevinDumpster::BeginPlay()
{
    AActor::BeginPlay();
    ZorvComedy::SetPropMesh(Body.Get(), "SM_KevinDumpster", FVector(115, 180, 120), FVector(0, 0, 60));
    if (UStaticMesh* LidMesh = ZorvComedy::LoadPropMesh("SM_KevinDumpster_Lid"))
    {
        Lid->SetStaticMesh(LidMesh);
    }
}

// Maps seconds since the clunk to an opening fraction: up in 0.25 s, held until 1.1, shut by 1.35,
// then a small bounce until 1.6. At A = 1.225 it gives 1 - 4 * 0.125 = 0.5, which Tick turns into
// 31 degrees.
float AZorvKevinDumpster::LidOpening(double A)
{
    if (A < 0.25)
    {
        return float(4.0 * A);
    }
    if (A < 1.1)
    {
        return 1.f;
    }
    if (A < 1.35)
    {
        return float(1.0 - 4.0 * (A - 1.1));
    }
    if (A < 1.6)
    {
        // One bounce off the rim.
        return float(0.12 * std::sin(12.566371 * (A - 1.35)));
    }
    return 0.f;
}

void AZorvKevinDumpster::Tick(float DeltaSeconds)
{
    AActor::Tick(DeltaSeconds);
    const UWorld* World = GetWorld();
    if (World && Hinge)
    {
        Hinge->SetRelativeRotation(FRotator(62.0 * LidOpening(World->GetTimeSeconds() - LidOpenedAt), 0, 0));
    }
}

void AZorvKevinDumpster::AddToStash(const FZorvItemInstance& Item)
{
    if (!HasAuthority() || Item.IsEmpty())
    {
        return;
    }
    // Only these five fields are carried over; anything else in the item starts from its default.
    FZorvItemInstance Copy;
    Copy.Tool = Item.Tool;
    Copy.Resource = Item.Resource;
    Copy.Amount = Item.Amount;
    Copy.Durability = Item.Durability;
    Copy.ChargeWh = Item.ChargeWh;
    Stash.push_back(Copy);
    ClunkLid();
    ForceNetUpdate();
}

void AZorvKevinDumpster::ReplaceStash(const TArray<FZorvItemInstance>& Items)
{
    if (!HasAuthority())
    {
        return;
    }
    // The last element of Items becomes the top of the pile. The lid stays still, unlike in
    // AddToStash.
    Stash = Items;
    ForceNetUpdate();
}

void AZorvKevinDumpster::ClunkLid()
{
    if (!HasAuthority())
    {
        return;
    }
    // Only the change matters, not the value: 255 wraps to 0 and still differs from the last value
    // sent.
    LidSeq = uint8(LidSeq + 1);
    const UWorld* World = GetWorld();
    LidOpenedAt = World ? World->GetTimeSeconds() : 0.0;
    ForceNetUpdate();
    if (AZorvComedyDirector* Director = AZorvComedyDirector::Get(this))
    {
        Director->MulticastSfx("SFX_LidClunk", GetActorLocation() + FVector(0, 0, 120), 0.8f, 2200.f);
    }
}

void AZorvKevinDumpster::OnRep_Lid()
{
    const UWorld* World = GetWorld();
    // Uses the local world clock, so the swing starts when the update arrives and needs no server
    // time.
    LidOpenedAt = World ? World->GetTimeSeconds() : 0.0;
}

FText AZorvKevinDumpster::GetPromptText(IZorvWorker* Viewer) const
{
    (void)Viewer;
    if (Stash.empty())
    {
        return FText::FromString("Kevin's dumpster (empty)   [E] look anyway");
    }
    const int32 Count = int32(Stash.size());
    return FText::FromString(Str::Printf("[E] Rummage in Kevin's dumpster (%d %s, on top: %s)", Count, Count == 1 ? "thing" : "things",
                                         Stash.back().DisplayName().ToString().c_str()));
}

void AZorvKevinDumpster::Interact(IZorvWorker* Worker)
{
    if (!HasAuthority() || !Worker)
    {
        return;
    }
    // Comes before the checks below, so the lid moves even if the pile is empty or the worker's
    // hands are full.
    ClunkLid();
    if (Stash.empty())
    {
        Worker->ClientMessage(FText::FromString("Kevin's dumpster. Empty, apart from a smell of bread. Kevin is out."));
        return;
    }
    // A copy, not a reference, because the name is still read from it after pop_back removes the
    // element.
    const FZorvItemInstance Top = Stash.back();
    UZorvInventoryComponent* Inventory = Worker->GetHotbar();
    if (!Inventory || !Inventory->AddItem(Top))
    {
        Worker->ClientMessage(FText::FromString("Hands full. Kevin's dumpster will wait. Kevin's dumpster is patient."));
        return;
    }
    // Removed only once AddItem has succeeded, so a full inventory leaves the item in the pile.
    Stash.pop_back();
    ForceNetUpdate();
    const FString Name = Top.DisplayName().ToString();
    Worker->ClientMessage(FText::FromString(Str::Printf("You got the %s back from Kevin's dumpster. It smells of bread.", Name.c_str())));
    const UWorld* World = GetWorld();
    if (AZorvGameState* GS = World ? Cast<AZorvGameState>(World->GetGameState()) : nullptr)
    {
        GS->GrantUnlock(FName("Kevin.Returned"));
        GS->PostEvent(Str::Printf("%s got %s back from Kevin's dumpster.", AZorvComedyDirector::DisplayNameOf(dynamic_cast<AActor*>(Worker)).c_str(),
                                  ZorvComedy::WithArticle(Name).c_str()));
    }
    UE_LOG(LogZorvane, Log, "[Kevin] dumpster: %s taken back, %d left", Name.c_str(), int32(Stash.size()));
}
