#pragma once
// Read-only lookups the scenario checks share: story flags, offered orders, the radio log's
// lines and speakers, work-order definitions, the catalog rows and news, loose tools lying in
// the world, the first sell hopper and the look-book's camera views. Each answers its neutral
// value (false, -1, 0, none) when what it looks for is missing and records nothing. Game
// thread only (the pure ones: any thread).

#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Name.h"

class AActor;
class AZorvGameState;
class AZorvHUD;
class UWorld;
class UZorvContentRegistry;
class UZorvToolDef;
class UZorvWorkOrderDef;
class AZorvSellHopper;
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
} // namespace ZorvAutoTest
