/*
 * Keeps a server-owned list of parts and draws it as small stacks. Goods from belts and carts, a
 * worker's hand and a saved game all pass through AddStock, which keeps one entry per resource;
 * TakeParts draws them out again. Both then call OnRep_Stock, the same function replication calls
 * on clients, so sound and shelves follow one path everywhere. DeliverIfMissing brings the bin
 * into the world in the first place.
 */
#include "Zorvane/Processing/ZorvPartsBin.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/RenderMesh.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Automation/ZorvSiteRestoring.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Items/ZorvWorkerSite.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/FX/ZorvFXSubsystem.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvWorker.h"
#include "Zorvane/Processing/ZorvFurnace.h"
#include "Zorvane/Shift/ZorvWorkingDay.h"

#include <algorithm>
#include <cstdlib>

ZCLASS_IMPL(AZorvPartsBin)

void FZorvPartStock::DeclareProperties(TPropertyBuilder<FZorvPartStock>& P)
{
    ZPROP(P, Resource);
    ZPROP(P, Count);
}

const FVector AZorvPartsBin::StoresSpot(-5450.0, -1350.0, 0.0);

namespace
{
// Scans the whole map because its own lookup goes by exact key. The result points into Settings
// and is good only as long as that map is; null means no such key.
const FString* FindIgnoreCase(const TMap<FString, FString>& Settings, const char* Key)
{
    for (const auto& [Name, Value] : Settings)
    {
        if (Str::EqualsIgnoreCase(Name, Key))
        {
            return &Value;
        }
    }
    return nullptr;
}

// Where earlier layouts of the site put the bin; one still standing there moves to the stores.
bool AtOldSpot(const FVector& At)
{
    // StoresSpot lies outside this area in both X and Y, so a bin that has been moved there is not
    // moved again by the next call.
    return At.X > -5400.0 && At.X < -4050.0 && At.Y > -650.0 && At.Y < 650.0 && At.Z > -150.0;
}

FString CornerText(const FVector& V)
{
    return Str::Printf("X=%3.3f Y=%3.3f Z=%3.3f", V.X, V.Y, V.Z);
}
} // namespace

AZorvPartsBin::AZorvPartsBin()
{
    BoxSizeCm = FVector(160.0, 110.0, 95.0);
    // The position in StockISMs is the shelf number that DrawShelves works with, so there must be
    // exactly ShelfCount of them, in this order.
    for (int32 K = 0; K < ShelfCount; ++K)
    {
        UInstancedStaticMeshComponent* Shelf = CreateDefaultSubobject<UInstancedStaticMeshComponent>(FName(Str::Printf("Stock%d", K)));
        Shelf->SetupAttachment(Mesh.Get());
        Shelf->SetCollisionProfileName(FName("NoCollision"));
        StockISMs.push_back(Shelf);
    }
}

void AZorvPartsBin::DeclareProperties(TPropertyBuilder<AZorvPartsBin>& P)
{
    ZPROP(P, Stock).RepNotify(&AZorvPartsBin::OnRep_Stock);
}

int32 AZorvPartsBin::AddStock(UZorvResourceDef* Resource, int32 Count)
{
    // Refusals return 0 and change nothing, and callers pass that on as the amount taken. There is
    // no upper limit on what a bin holds.
    if (!HasAuthority() || !IsPartResource(Resource) || Count < 1)
    {
        return 0;
    }
    auto Entry = std::find_if(Stock.begin(), Stock.end(), [Resource](const FZorvPartStock& E) { return E.Resource.Get() == Resource; });
    if (Entry != Stock.end())
    {
        Entry->Count += Count;
    }
    else
    {
        Stock.push_back(FZorvPartStock{Resource, Count});
    }
    // Called by hand because the notify reacts to replication, which does not reach the server's
    // own copy; a listening host would otherwise see old shelves.
    OnRep_Stock();
    ForceNetUpdate();
    return Count;
}

int32 AZorvPartsBin::CountOf(FName ResourceId) const
{
    int32 Total = 0;
    for (const FZorvPartStock& Entry : Stock)
    {
        if (Entry.Resource && Entry.Resource->ResourceId == ResourceId)
        {
            Total += Entry.Count;
        }
    }
    return Total;
}

// Gives what there is and reports it: asked for 5 with 3 in stock, it takes 3, returns 3 and drops
// the entry. Callers have to use the returned count. A Count of 0 or less takes nothing.
int32 AZorvPartsBin::TakeParts(FName ResourceId, int32 Count)
{
    int32 Taken = 0;
    for (FZorvPartStock& Entry : Stock)
    {
        if (Entry.Resource && Entry.Resource->ResourceId == ResourceId && Taken < Count)
        {
            const int32 Give = std::min(Count - Taken, Entry.Count);
            Entry.Count -= Give;
            Taken += Give;
        }
    }
    // Erased after the loop, since removing entries while walking Stock would invalidate the
    // iteration.
    std::erase_if(Stock, [](const FZorvPartStock& E) { return E.Count <= 0; });
    OnRep_Stock();
    ForceNetUpdate();
    return Taken;
}

// Finds or creates the bin, and may be called repeatedly: an existing bin is returned, moved first
// if it stands at an old spot. Null is no final answer, because a later call can deliver once
// restoring is over and a furnace stands.
AZorvPartsBin* AZorvPartsBin::DeliverIfMissing(UWorld* World)
{
    if (!World || World->GetNetMode() == NM_Client)
    {
        return nullptr;
    }
    FHitResult Hit;
    const FCollisionQueryParams Params(FName("ZorvPartsBinGround"), false);
    const bool bGround = World->LineTraceSingleByChannel(Hit, FVector(StoresSpot.X, StoresSpot.Y, 1500.0), FVector(StoresSpot.X, StoresSpot.Y, -1500.0),
                                                         ECC_WorldStatic, Params) && Hit.bBlockingHit;
    // Without ground under the trace, which runs from 15 m above zero to 15 m below it, the bin is
    // put at height 0.
    const FVector Spot(StoresSpot.X, StoresSpot.Y, bGround ? Hit.ImpactPoint.Z : 0.0);
    const FRotator Yaw(0.0, StoresYaw, 0.0);
    for (AZorvPartsBin* Bin : TActorRange<AZorvPartsBin>(World))
    {
        if (AtOldSpot(Bin->GetActorLocation()))
        {
            Bin->SetActorLocationAndRotation(Spot, Yaw, false, nullptr, ETeleportType::TeleportPhysics);
        }
        return Bin;
    }
    if (IZorvSiteRestoring::IsRestoring(World))
    {
        return nullptr;
    }
    bool bFurnace = false;
    for (AZorvFurnace* Furnace : TActorRange<AZorvFurnace>(World))
    {
        // A furnace already being destroyed does not count, so the last one on its way out earns
        // no delivery.
        bFurnace = bFurnace || !Furnace->IsActorBeingDestroyed();
    }
    if (!bFurnace)
    {
        return nullptr;
    }
    const FTransform At(Yaw, Spot);
    // Spawning is deferred so that SourceTool and bJustPlaced are set before FinishSpawning lets
    // the actor begin play. Setting them afterwards would be too late for code that runs at that
    // point.
    AZorvPartsBin* Bin = World->SpawnActorDeferred<AZorvPartsBin>(AZorvPartsBin::StaticClass(), At, nullptr, nullptr,
                                                                  ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
    if (!Bin)
    {
        return nullptr;
    }
    const UZorvContentRegistry* Registry = ZorvWorkerSite::Content(World);
    Bin->SourceTool = Registry ? Registry->FindTool("PartsBin") : nullptr;
    Bin->bJustPlaced = true;
    Bin->FinishSpawning(At);
    if (IZorvWorkingDay* Day = IZorvWorkingDay::Find(World); Day && World->GetNetMode() != NM_Client)
    {
        Day->PostEvent("Davozezu delivered a Company Parts Bin to the stores (it comes with your first furnace). Ingots and glass blocks go in it.");
    }
    return Bin;
}

float AZorvPartsBin::AddBulk(UZorvResourceDef* Resource, float Litres, IZorvWorker* Instigator)
{
    (void)Instigator;
    // Written as a negated comparison so that a NaN amount is refused along with zero and negative
    // ones.
    if (!HasAuthority() || !IsPartResource(Resource) || !(Litres > 0.f))
    {
        return 0.f;
    }
    // Only whole parts are stored, and the giver keeps what was not: 1.4 stores and takes 1.
    return float(AddStock(Resource, RoundParts(Litres)));
}

// Looks at the kind of resource and not at the amount, so a yes here can still be followed by
// AddBulk taking 0 when the litres round to no whole part.
bool AZorvPartsBin::CanAcceptBulk(UZorvResourceDef* Resource) const
{
    return IsPartResource(Resource);
}

FString AZorvPartsBin::DescribeStock() const
{
    FString Out;
    for (const FZorvPartStock& Entry : Stock)
    {
        if (Entry.Resource && Entry.Count > 0)
        {
            Out += (Out.empty() ? "" : ", ") + PartCountText(Entry.Resource.Get(), Entry.Count);
        }
    }
    return Out.empty() ? FString("empty") : Out;
}

FText AZorvPartsBin::GetBulkDescription() const
{
    return FText::FromString("Parts bin: " + DescribeStock());
}

FText AZorvPartsBin::GetPromptText(IZorvWorker* Viewer) const
{
    FString Text = "COMPANY PARTS BIN - the catalog takes ingots and glass blocks for gated kit from here\n" + GetBulkDescription().ToString();
    const UZorvInventoryComponent* Hotbar = Viewer ? Viewer->GetHotbar() : nullptr;
    if (Viewer)
    {
        // The prompt makes the same tests as Interact, no tool and a part resource in hand; keep
        // the two in step, or it will offer a key press that is refused.
        const FZorvItemInstance* Held = Hotbar ? &Hotbar->GetActiveItem() : nullptr;
        if (Held && !Held->Tool && IsPartResource(Held->Resource.Get()))
        {
            Text += "   [E] put in your " + PartCountText(Held->Resource.Get(), RoundParts(Held->Amount));
        }
        else
        {
            Text += "   (belts and carts can deliver here too)";
        }
    }
    return FText::FromString(Text);
}

void AZorvPartsBin::Interact(IZorvWorker* Worker)
{
    if (!HasAuthority() || !Worker)
    {
        return;
    }
    UZorvInventoryComponent* Hotbar = Worker->GetHotbar();
    // A missing hotbar yields an empty item, so one test below turns away bare hands, tools and
    // other materials with the same message.
    const FZorvItemInstance Held = Hotbar ? Hotbar->GetActiveItem() : FZorvItemInstance();
    UZorvResourceDef* Part = Held.Resource.Get();
    if (!Hotbar || Held.Tool || !IsPartResource(Part))
    {
        Worker->ClientMessage(NSLOCTEXT("ZorvProcessing", "NotAPart", "Ingots and glass blocks go in here. Smelt some first."));
        return;
    }
    const int32 N = RoundParts(Held.Amount);
    // Stocked before the message is put together, because the total shown there is counted at that
    // moment.
    AddStock(Part, N);
    Hotbar->SetSlot(Hotbar->ActiveSlot, FZorvItemInstance());
    Hotbar->MarkChanged();
    Worker->ClientMessage(FText::FromString(
        Str::Printf("Stored %s in the parts bin (%d in store).", PartCountText(Part, N).c_str(), CountInWorld(this, Part->ResourceId))));
}

// Writes pairs in stock order, for instance "parts=A:12,B:3" for 12 of A and 3 of B. An empty bin
// writes no key at all. ApplySettings reads this form back, so the two must change together.
FString AZorvPartsBin::CaptureSettings() const
{
    FString Pieces;
    for (const FZorvPartStock& Entry : Stock)
    {
        if (Entry.Resource && Entry.Count > 0)
        {
            Pieces += (Pieces.empty() ? "" : ",") + Str::Printf("%s:%d", Entry.Resource->ResourceId.ToString().c_str(), Entry.Count);
        }
    }
    return Pieces.empty() ? FString() : "parts=" + Pieces;
}

void AZorvPartsBin::ApplySettings(const TMap<FString, FString>& Settings)
{
    const FString* Value = FindIgnoreCase(Settings, "parts");
    if (!Value)
    {
        return;
    }
    // A saved list replaces the stock and is not added to it. Settings without the key have
    // returned above and leave the stock alone.
    Stock.clear();
    const UZorvContentRegistry* Registry = ZorvWorkerSite::Content(this);
    for (const FString& Piece : Str::Split(*Value, ","))
    {
        const size_t Colon = Piece.find(':');
        if (Piece.empty() || Colon == FString::npos)
        {
            continue;
        }
        UZorvResourceDef* Part = Registry ? Registry->FindResource(FName(Piece.substr(0, Colon))) : nullptr;
        char* End = nullptr;
        const FString Number = Piece.substr(Colon + 1);
        const float Count = std::strtof(Number.c_str(), &End);
        // End still at the start means no number was read, and the piece is skipped; "12x" reads
        // as 12. An id the registry does not know is dropped as well, while one listed twice is
        // merged by AddStock.
        if (Part && End != Number.c_str())
        {
            AddStock(Part, RoundParts(Count));
        }
    }
    // Needed even after the AddStock calls: if no piece was accepted, none of them has redrawn the
    // shelves, and the old parts would still be showing.
    OnRep_Stock();
}

void AZorvPartsBin::OnRep_Source()
{
    AZorvPlaceable::OnRep_Source();
    UStaticMesh* Ingot = LoadPropMesh("SM_Ingot");
    for (UInstancedStaticMeshComponent* Shelf : StockISMs)
    {
        // Fills in a mesh where there is none yet, so a shelf that DrawShelves has already given
        // its part's mesh keeps it.
        if (Shelf && !Shelf->GetStaticMesh())
        {
            Shelf->SetStaticMesh(Ingot ? Ingot : DefaultCubeMesh());
        }
    }
    OnRep_Stock();
}

bool AZorvPartsBin::CanPickUp(AZorvCharacter* By) const
{
    (void)By;
    return false;
}

void AZorvPartsBin::OnRep_Stock()
{
    UWorld* World = GetWorld();
    if (!World || World->GetNetMode() == NM_DedicatedServer)
    {
        return;
    }
    int32 Total = 0;
    for (const FZorvPartStock& Entry : Stock)
    {
        Total += std::max(Entry.Count, 0);
    }
    const double Now = World->GetTimeSeconds();
    // Clinks on growth alone: 5 to 7 sounds, 7 to 4 does not. A negative LastDrawnTotal means
    // nothing has been drawn yet, so the first stock to appear is silent. The 0.3 s gap keeps a
    // string of deliveries from clattering.
    if (LastDrawnTotal >= 0 && Total > LastDrawnTotal && HasActorBegunPlay() && Now > LastClinkTime + 0.3)
    {
        LastClinkTime = Now;
        if (UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(this))
        {
            FX->PlaySfx(EZorvSfx::Clink, GetActorLocation() + FVector(0, 0, 60), 0.7f);
        }
    }
    LastDrawnTotal = Total;
    DrawShelves();
}

void AZorvPartsBin::DrawShelves()
{
    int32 K = 0;
    for (const FZorvPartStock& Entry : Stock)
    {
        // K counts shelves filled, not entries read, so a skipped entry leaves no gap. Kinds
        // beyond ShelfCount are stored but not drawn.
        if (!Entry.Resource || Entry.Count <= 0 || K >= ShelfCount)
        {
            continue;
        }
        UInstancedStaticMeshComponent* Shelf = StockISMs[size_t(K)].Get();
        UStaticMesh* ItemMesh = Entry.Resource->ItemMesh.IsNull() ? nullptr : Entry.Resource->ItemMesh.LoadSynchronous();
        const bool bCube = !ItemMesh;
        UStaticMesh* Shown = bCube ? DefaultCubeMesh() : ItemMesh;
        if (Shelf->GetStaticMesh() != Shown)
        {
            Shelf->SetStaticMesh(Shown);
        }
        Shelf->ClearInstances();
        FVector Size(18.0, 8.0, 5.0);
        if (!bCube && Shown && Shown->GetRenderMesh())
        {
            FRenderVec3 Min, Max;
            Shown->GetRenderMesh()->GetLocalBounds(Min, Max);
            Size = FVector(Max.X - Min.X, Max.Y - Min.Y, Max.Z - Min.Z);
        }
        TArray<FTransform> Parts;
        const int32 N = std::min(Entry.Count, ShelfMax);
        for (int32 J = 0; J < N; ++J)
        {
            const int32 Layer = J / 6;
            const int32 I = J % 6;
            // Six parts a layer, three rows of two, with the part's width along X because of the
            // quarter turn. For the cube, J = 8 on shelf 0 is layer 1, row 1, first column: X =
            // 9.5 - 52 = -42.5, Y = -10, Z = 5.5 + 14 = 19.5. Each further shelf starts 34 cm
            // along X, and odd layers are turned 6 degrees more.
            const FVector At((I / 2) * (Size.Y + 1.5) + 34.0 * K - 52.0, ((I % 2) - 0.5) * (Size.X + 2.0), Layer * (Size.Z + 0.5) + 14.0);
            const FRotator Turn(0.0, 90.0 + (Layer % 2 == 1 ? 6.0 : 0.0), 0.0);
            Parts.push_back(FTransform(Turn, At, bCube ? FVector(0.18, 0.08, 0.05) : FVector::OneVector));
        }
        Shelf->AddInstances(Parts, false);
        Entry.Resource->ApplyFindMaterial(Shelf);
        // The bounds of the drawn parts in the world, for the shelf pictures of the self-tests.
        FVector Lo(1e30), Hi(-1e30);
        // Lo and Hi start inside out so that the first part sets both. They span the parts'
        // origins, without the size of the meshes.
        for (int32 J = 0; J < Shelf->GetInstanceCount(); ++J)
        {
            const FVector C = Shelf->GetInstanceWorldTransform(J).GetLocation();
            Lo = FVector(std::min(Lo.X, C.X), std::min(Lo.Y, C.Y), std::min(Lo.Z, C.Z));
            Hi = FVector(std::max(Hi.X, C.X), std::max(Hi.Y, C.Y), std::max(Hi.Z, C.Z));
        }
        UE_LOG(LogTemp, Log, "PartsBin %s: %d x %s drawn (bounds %s)", GetName().c_str(), Shelf->GetInstanceCount(),
               Shown ? Shown->GetName().c_str() : "none",
               Str::Printf("IsValid=%s, Min=(%s), Max=(%s)", N > 0 ? "true" : "false", CornerText(Lo).c_str(), CornerText(Hi).c_str()).c_str());
        ++K;
    }
    // Shelves left over from a fuller stock must be emptied here, or parts already taken would
    // stay visible.
    for (; K < ShelfCount; ++K)
    {
        StockISMs[size_t(K)]->ClearInstances();
    }
}
