/*
 * Answers questions about the game state, the registry, the HUD, belts and terrain by scanning the
 * live containers and actors on each call. No result is kept between calls, so asking again after
 * the world has changed can give a different answer. Pointer arguments are tested before use, and
 * a missing object yields the neutral value instead of a crash. TransferBulk is the exception to
 * pure looking: it moves litres from a container to a belt. Pointers handed back still belong to
 * the world, the registry or the radio log they were found in.
 */
#include "Zorvane/Test/ZorvAutoTestChecks.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvRadioLogEntry.h"
#include "Zorvane/Core/ZorvWorkOrderState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Data/ZorvWorkOrderDef.h"
#include "Zorvane/Items/ZorvBulkContainer.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Processing/ZorvConveyor.h"
#include "Zorvane/Rails/ZorvLineEnd.h"
#include "Zorvane/HUD/ZorvHUD.h"
#include "Zorvane/Building/ZorvSellHopper.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"
#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/MeshComponent.h"
#include "Engine/Render/Components/SplineMeshComponent.h"
#include "Zorvane/Rails/ZorvSplineSegment.h"

#include <algorithm>
#include <cmath>

namespace ZorvAutoTest
{
bool HasStoryFlag(const AZorvGameState* GameState, FStringView Id)
{
    if (!GameState)
    {
        return false;
    }
    // Id is a view that need not end in a zero byte, so it is copied into an FString before %s
    // reads it. An Id of "Intro" looks for the unlock "Story.Intro".
    const FName Key(Str::Printf("Story.%s", FString(Id).c_str()));
    return std::find(GameState->Unlocks.begin(), GameState->Unlocks.end(), Key) != GameState->Unlocks.end();
}

bool IsOrderActive(const AZorvGameState* GameState, FName OrderId)
{
    // An active order whose definition is null is passed over before its OrderId is read.
    return GameState && std::any_of(GameState->ActiveOrders.begin(), GameState->ActiveOrders.end(),
                                    [OrderId](const FZorvWorkOrderState& Order) { return Order.Def && Order.Def->OrderId == OrderId; });
}

bool IsOrderCompleted(const AZorvGameState* GameState, FName OrderId)
{
    return GameState && std::find(GameState->CompletedOrders.begin(), GameState->CompletedOrders.end(), OrderId) != GameState->CompletedOrders.end();
}

// The result points into RadioLog itself, so use it at once and do not keep it across changes to
// the log.
const FZorvRadioLogEntry* FindRadioLine(const AZorvGameState* GameState, FName BeatId)
{
    if (!GameState)
    {
        return nullptr;
    }
    for (const FZorvRadioLogEntry& Entry : GameState->RadioLog)
    {
        if (Entry.BeatId == BeatId)
        {
            return &Entry;
        }
    }
    return nullptr;
}

int32 RadioLineSpeaker(const AZorvGameState* GameState, FName BeatId)
{
    const FZorvRadioLogEntry* Line = FindRadioLine(GameState, BeatId);
    // -1 keeps a line that was not logged apart from one whose Kind is 0.
    return Line ? int32(Line->Kind) : -1;
}

FName LastRadioBeat(const AZorvGameState* GameState)
{
    // Both tests guard the whole choice, since back() on an empty log is undefined.
    return GameState && !GameState->RadioLog.empty() ? GameState->RadioLog.back().BeatId : FName();
}

UZorvWorkOrderDef* FindWorkOrderDef(const UZorvContentRegistry* Registry, FName OrderId)
{
    if (!Registry)
    {
        return nullptr;
    }
    for (UZorvWorkOrderDef* Order : Registry->WorkOrders)
    {
        if (Order && Order->OrderId == OrderId)
        {
            return Order;
        }
    }
    return nullptr;
}

bool IsListedInCatalog(const AZorvHUD* Hud, const UZorvToolDef* Tool)
{
    // Tool must be tested first: a row whose tool is gone yields null, which would otherwise match
    // a null Tool.
    return Hud && Tool &&
           std::any_of(Hud->CatalogRows.begin(), Hud->CatalogRows.end(), [Tool](const TWeakObjectPtr<UZorvToolDef>& Row) { return Row.Get() == Tool; });
}

bool IsInCatalogNews(const AZorvGameState* GameState, FStringView DisplayName)
{
    return GameState && std::any_of(GameState->CatalogNewsNames.begin(), GameState->CatalogNewsNames.end(),
                                    [DisplayName](const FString& Name) { return Str::EqualsIgnoreCase(Name, DisplayName); });
}

int32 CountLooseItems(const UWorld* World, FName ToolId)
{
    int32 Count = 0;
    if (!World)
    {
        return 0;
    }
    for (TActorIterator<AZorvItemActor> It(World); It; ++It)
    {
        // An item without a tool gives null here and is not counted.
        const UZorvToolDef* Tool = It->Item.Tool.Get();
        if (Tool && Tool->ToolId == ToolId)
        {
            ++Count;
        }
    }
    return Count;
}

float TrackedBeltLitres(const FZorvBeltTier& Tier)
{
    // The cast gives null both for a destroyed collector and for an actor that is no bulk
    // container; either way only BaseLitres counts. With 40 L counted earlier and 12 L in the
    // container the result is 52.
    const IZorvBulkContainer* Collector = dynamic_cast<const IZorvBulkContainer*>(Tier.Collector.Get());
    return (Collector ? Collector->GetBulkLitres() : 0.f) + Tier.BaseLitres;
}

float BeltPassedLitres(const UWorld* World, const FZorvBeltTier& Tier, int32 Slot)
{
    const AZorvConveyor* Belt = Slot == 0 ? Tier.First.Get() : Tier.Second.Get();
    if (Slot == 2)
    {
        // Slot 2 uses the second belt only as a reference point. Belt is cleared so that a missing
        // third belt reads 0 and not the second belt's litres.
        const AZorvConveyor* Second = Belt;
        Belt = nullptr;
        if (Second && World)
        {
            const FVector Beyond = Second->GetActorLocation() + FVector(200.0, 0.0, 0.0);
            for (const AZorvConveyor* Other : TActorRange<AZorvConveyor>(World))
            {
                // The scan runs to the end, so a later match replaces an earlier one. With the
                // second belt at X 1000 it looks around X 1200, and height counts in the distance.
                Belt = FVector::Dist(Other->GetActorLocation(), Beyond) < 5.0 ? Other : Belt;
            }
        }
    }
    return Belt ? Belt->DeliveredLitres : 0.f;
}

AZorvConveyor* FindBeltNear(const UWorld* World, const FVector& Reference, double OffsetY)
{
    if (!World)
    {
        return nullptr;
    }
    const FVector At = Reference + FVector(0.0, OffsetY, 0.0);
    for (AZorvConveyor* Belt : TActorRange<AZorvConveyor>(World))
    {
        const FVector Off = Belt->GetActorLocation() - At;
        // This is a square, not a circle: a belt 29 cm off in both X and Y matches although it is
        // about 41 cm away, while exactly 30 cm does not.
        if (std::abs(Off.X) < 30.0 && std::abs(Off.Y) < 30.0)
        {
            return Belt;
        }
    }
    return nullptr;
}

void TransferBulk(IZorvBulkContainer* Source, AZorvConveyor* Belt)
{
    UZorvResourceDef* Held = Source ? Source->GetBulkResource() : nullptr;
    // Asking the belt before taking anything means a refused resource never leaves Source.
    if (!Held || !Belt || !Belt->CanAcceptBulk(Held))
    {
        return;
    }
    UZorvResourceDef* Taken = Held;
    const float Litres = Source->TakeBulk(Taken, 15.f, nullptr);
    // AddBulk reports how much the belt accepted. If 15 L were taken and 9 accepted, the remaining
    // 6 go back below.
    const float Left = Litres - Belt->AddBulk(Taken, Litres, nullptr);
    if (Left > 0.f)
    {
        Source->AddBulk(Taken, Left, nullptr);
    }
}

void CollectBeltChain(AZorvConveyor* First, TArray<AZorvConveyor*>& Out)
{
    Out.clear();
    // The loop has no step of its own: Belt moves on at the bottom, and a null First leaves Out
    // empty.
    for (AZorvConveyor* Belt = First; Belt;)
    {
        // Tested before the belt is added, so Out holds no duplicates and no more than 20 belts,
        // and a closed ring cannot loop forever.
        if (Out.size() >= 20 || std::find(Out.begin(), Out.end(), Belt) != Out.end())
        {
            return;
        }
        Out.push_back(Belt);
        TArray<FZorvLineLink> Links;
        Belt->GetLinksAtEnd(true, Links);
        AZorvSplineSegment* Next = nullptr;
        for (const FZorvLineLink& Link : Links)
        {
            // Only links that touch the neighbour at its start count, which keeps the walk going
            // in one direction; with several, the last one wins.
            Next = !Link.bAtEnd && Link.Segment.Get() ? Link.Segment.Get() : Next;
        }
        // A segment that is not a conveyor casts to null, as does no segment at all, and that ends
        // the chain.
        Belt = Cast<AZorvConveyor>(Next);
    }
}

FString ExpectValue(const TMap<FString, FString>& Record, const FString& Key)
{
    // A missing key and a key stored with an empty value give the same answer.
    const auto Found = Record.find(Key);
    return Found != Record.end() ? Found->second : FString();
}

int32 CountOfKey(const TMap<FString, int32>& Counts, const FString& Key)
{
    const auto Found = Counts.find(Key);
    return Found != Counts.end() ? Found->second : 0;
}

FLinearColor TierColor(const AActor* Actor)
{
    if (!Actor)
    {
        return FLinearColor(0.f, 0.f, 0.f, 0.f);
    }
    TArray<UMeshComponent*> Meshes;
    Actor->GetComponents(Meshes);
    // A line's pieces are added after the components found on the actor, so a colour on one of
    // those is returned first.
    if (const AZorvSplineSegment* Line = Cast<AZorvSplineSegment>(Actor))
    {
        for (const TObjectPtr<USplineMeshComponent>& Piece : Line->Pieces)
        {
            if (Piece)
            {
                Meshes.push_back(Piece.Get());
            }
        }
    }
    for (const UMeshComponent* Mesh : Meshes)
    {
        for (int32 Slot = 0; Slot < Mesh->GetNumMaterials(); ++Slot)
        {
            // Empty slots and materials that are not dynamic instances fail the cast and are
            // skipped.
            if (const UMaterialInstanceDynamic* Mid = Cast<UMaterialInstanceDynamic>(Mesh->GetMaterial(Slot)))
            {
                const FLinearColor Colour = Mid->K2_GetVectorParameterValue(FName("TierColor"));
                // Alpha plays no part: a sum of 0.0009 is passed over whatever its alpha, and the
                // search goes on with the next slot.
                if (Colour.R + Colour.G + Colour.B > 0.001f)
                {
                    return Colour;
                }
            }
        }
    }
    return FLinearColor(0.f, 0.f, 0.f, 0.f);
}

AZorvSellHopper* FindSellHopper(const UWorld* World)
{
    if (!World)
    {
        return nullptr;
    }
    // The loop body runs at most once; its condition is what covers a world without a hopper.
    for (TActorIterator<AZorvSellHopper> It(World); It; ++It)
    {
        return *It;
    }
    return nullptr;
}

FZorvDressingCount CountDressing(const AZorvSiteTerrain* Site)
{
    FZorvDressingCount Count;
    if (!Site)
    {
        return Count;
    }
    // The terrain's own CountDressing fills Components and TurfLips through its arguments and
    // returns the instance total. The positions are gathered separately below.
    Count.Instances = Site->CountDressing(Count.Components, Count.TurfLips);
    for (const TObjectPtr<UInstancedStaticMeshComponent>& Component : Site->DressingComponents)
    {
        if (const UInstancedStaticMeshComponent* Pieces = Component.Get())
        {
            for (int32 I = 0; I < Pieces->GetInstanceCount(); ++I)
            {
                Count.InstancePositions.push_back(Pieces->GetInstanceWorldTransform(I).GetLocation());
            }
        }
    }
    return Count;
}

TArray<FZorvLookBookView> LookBookViews(const FVector& Hole, const FVector& Shaft, float LedgeZ)
{
    // The coordinates are narrowed to float before the offsets are added, so far from the world
    // origin the results can differ slightly from a calculation in double.
    const float Hx = float(Hole.X), Hy = float(Hole.Y), Hz = float(Hole.Z);
    const float Sx = float(Shaft.X), Sy = float(Shaft.Y), Sz = float(Shaft.Z);
    TArray<FZorvLookBookView> Views;
    auto Add = [&Views](const char* Name, float CX, float CY, float CZ, float TX, float TY, float TZ) {
        Views.push_back({FString(Name), FVector(CX, CY, CZ), FVector(TX, TY, TZ)});
    };
    Add("00_hole_rim", Hx - 170.f, Hy - 70.f, Hz + 150.f, Hx + 10.f, Hy, Hz - 90.f);
    // These five views take list positions 1 to 5, between 00_hole_rim at 0 and 06_tunnel at 6, so
    // adding or moving a view breaks the match between numbered names and positions.
    for (const float DepthM : {1.f, 4.f, 10.f, 20.f, 35.f})
    {
        // Metres become centimetres: for 4 m the camera stands 400 cm below the shaft point and
        // looks at a spot 435 cm below it.
        const float D = DepthM * 100.f;
        Add("", Sx - 75.f, Sy + 45.f, Sz - D, Sx + 125.f, Sy - 25.f, Sz - D - 35.f);
    }
    Add("06_tunnel", Sx + 235.f, Sy - 30.f, Sz - 1035.f, Sx + 950.f, Sy + 20.f, Sz - 1130.f);
    // The heights here hang on LedgeZ and not on the shaft point, so this view follows the ledge
    // wherever it was dug.
    Add("07_ledges", Sx + 70.f, Sy + 95.f, LedgeZ + 150.f, Sx - 20.f, Sy - 230.f, LedgeZ - 120.f);
    Add("08_shaft_up", Sx - 95.f, Sy + 95.f, Sz - 650.f, Sx + 125.f, Sy - 125.f, Sz - 150.f);
    return Views;
}
} // namespace ZorvAutoTest
