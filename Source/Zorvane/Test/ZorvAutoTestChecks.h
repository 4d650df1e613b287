#pragma once
// Read-only lookups the scenario checks share: story flags, offered orders, the radio log's
// lines and speakers, work-order definitions, the catalog rows and news, loose tools lying in
// the world, the first sell hopper and the look-book's camera views. Each answers its neutral
// value (false, -1, 0, none) when what it looks for is missing and records nothing. Game
// thread only (the pure ones: any thread).

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Name.h"
#include "Engine/Object/WeakObjectPtr.h"

class AActor;
class AZorvGameState;
class AZorvHUD;
class UWorld;
class UZorvContentRegistry;
class UZorvToolDef;
class UZorvWorkOrderDef;
class AZorvConveyor;
class AZorvSellHopper;
class IZorvBulkContainer;
class AZorvSiteTerrain;
struct FZorvRadioLogEntry;

/// One camera view of the look-book tour: its shot name (empty: named by list position), where
/// the camera stands and what it looks at.
struct FZorvLookBookView
{
    FString Name;
    FVector Camera = FVector::ZeroVector;
    FVector Target = FVector::ZeroVector;
};

/// One tier of the belts tour's throughput test: the container the tier's belts fill, its first
/// and second belt, and the litres counted before the container was last emptied.
struct FZorvBeltTier
{
    TWeakObjectPtr<AActor> Collector;
    TWeakObjectPtr<AZorvConveyor> First;
    TWeakObjectPtr<AZorvConveyor> Second;
    float BaseLitres = 0.f;
};

namespace ZorvAutoTest
{
/// Whether the site's unlocks hold "Story.<Id>": the line has been heard.
bool HasStoryFlag(const AZorvGameState* GameState, FStringView Id);
/// Whether an offered order has a definition with that id.
bool IsOrderActive(const AZorvGameState* GameState, FName OrderId);
/// Whether the order's id is among the completed orders.
bool IsOrderCompleted(const AZorvGameState* GameState, FName OrderId);
/// The oldest logged radio line of that beat, or none.
const FZorvRadioLogEntry* FindRadioLine(const AZorvGameState* GameState, FName BeatId);
/// The speaker of that line as a number, -1 when it is not in the log.
int32 RadioLineSpeaker(const AZorvGameState* GameState, FName BeatId);
/// The beat of the newest logged line; none with an empty log.
FName LastRadioBeat(const AZorvGameState* GameState);
/// The registry's first work order of that id, or none.
UZorvWorkOrderDef* FindWorkOrderDef(const UZorvContentRegistry* Registry, FName OrderId);
/// Whether the HUD's catalog rows (the open terminal's selected tab) hold the tool.
bool IsListedInCatalog(const AZorvHUD* Hud, const UZorvToolDef* Tool);
/// Whether the latest catalog news names DisplayName (ignoring case).
bool IsInCatalogNews(const AZorvGameState* GameState, FStringView DisplayName);
/// Loose items in the world holding a tool of that id (resource stacks do not count).
int32 CountLooseItems(const UWorld* World, FName ToolId);
/// The litres the tier's collecting container holds (0 once it is gone) plus its base amount.
float TrackedBeltLitres(const FZorvBeltTier& Tier);
/// The litres a belt of the tier has passed on at its end: the first belt (Slot 0), the second
/// (1), or the last belt lying within 5 cm of the second one's location 200 cm along +X (2);
/// 0 when that belt is missing.
float BeltPassedLitres(const UWorld* World, const FZorvBeltTier& Tier, int32 Slot);
/// The first belt whose location lies less than 30 cm from Reference moved OffsetY along Y, in
/// both X and Y (height ignored); none when there is none.
AZorvConveyor* FindBeltNear(const UWorld* World, const FVector& Reference, double OffsetY);
/// Feeds a belt from a container by hand: up to 15 L of what Source holds, offered to the belt
/// when it takes that resource; what the belt leaves goes back into Source.
void TransferBulk(IZorvBulkContainer* Source, AZorvConveyor* Belt);
/// The belts from First onward, each followed by the last belt whose start meets its end: at
/// most 20, and a belt met again (a loop) ends the chain. Out is emptied first.
void CollectBeltChain(AZorvConveyor* First, TArray<AZorvConveyor*>& Out);
inline void CollectBeltLine(AZorvConveyor* First, TArray<AZorvConveyor*>& Out) { CollectBeltChain(First, Out); }
/// The value stored under Key in a parsed expectation record; empty when the key is missing.
FString ExpectValue(const TMap<FString, FString>& Record, const FString& Key);
/// The number stored under Key in a count map; 0 when absent.
int32 CountOfKey(const TMap<FString, int32>& Counts, const FString& Key);
/// The colour a belt or machine shows its tier by: the first dynamic material, over the actor's
/// mesh components (and a line's pieces after them) slot by slot, whose "TierColor" is not
/// black (red + green + blue above 0.001); transparent black when there is none.
FLinearColor TierColor(const AActor* Actor);
inline FLinearColor ReadTierColor(const AActor* Actor) { return TierColor(Actor); }
/// The first sell hopper of the world, or none.
AZorvSellHopper* FindSellHopper(const UWorld* World);
/// What the dressing of the dug ground holds: wall-dressing instances, the components that
/// carry them, the turf lips along the rims, and where each wall-dressing instance sits.
struct FZorvDressingCount
{
    int32 Instances = 0;
    int32 Components = 0;
    int32 TurfLips = 0;
    TArray<FVector> InstancePositions;
};
/// The dressing of the site terrain's dug ground; nothing without a site terrain.
FZorvDressingCount CountDressing(const AZorvSiteTerrain* Site);
/// The look-book's nine views from the hole point (Hx, Hy, Hz), the shaft point (Sx, Sy, Sz) and
/// the ledge height, heights worked out in single precision.
TArray<FZorvLookBookView> LookBookViews(const FVector& Hole, const FVector& Shaft, float LedgeZ);
inline TArray<FZorvLookBookView> LookbookViews(const FVector& Hole, const FVector& Shaft, float LedgeZ) { return LookBookViews(Hole, Shaft, LedgeZ); }
} // namespace ZorvAutoTest
