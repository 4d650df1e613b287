// AZorvGameState: the site as the worker sees it (IZorvWorkerSite).

#include "Zorvane/Core/ZorvGameState.h"

#include "Engine/Core/StringUtil.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Building/ZorvPileActor.h"

// Letter case is ignored, so the prefix "story." also counts the flags built by StoryFlagFor. An
// empty prefix matches every unlock.
int32 AZorvGameState::CountUnlocksWithPrefix(FStringView Prefix) const
{
    int32 Count = 0;
    for (const FName& Key : Unlocks)
    {
        Count += Str::StartsWith(Key.ToString(), Prefix, ESearchCase::IgnoreCase) ? 1 : 0;
    }
    return Count;
}

// A null tool is refused before either check sees it. Being visible in the catalog is not enough;
// the tool must be unlocked too.
bool AZorvGameState::CanBuyFromCatalog(const UZorvToolDef* Tool) const
{
    return Tool && IsCatalogVisible(Tool) && IsToolUnlocked(Tool);
}

float AZorvGameState::GetToolUseIntervalSeconds(const UZorvToolDef* Tool) const
{
    return GetUpgradedToolStats(Tool).UseInterval;
}

float AZorvGameState::GetToolRangeCm(const UZorvToolDef* Tool) const
{
    return GetUpgradedToolStats(Tool).RangeCm;
}

void AZorvGameState::NoteBlackout(const FString& WorkerName)
{
    // Money is counted in cents: 2500 here is the $25 named in the message, so the two must change
    // together.
    AddMoney(-2500, "Medical");
    Blackouts += 1;
    PostEvent(Str::Printf("%s blacked out from bad air and was hauled to the surface. Medical fee $25.",
                          WorkerName.empty() ? "An employee" : WorkerName.c_str()));
}

void AZorvGameState::SpillSpoil(UZorvResourceDef* Resource, float Litres, const FVector& Point)
{
    AZorvPileActor::SpawnOrTopUp(GetWorld(), Resource, Litres, Point);
}

void AZorvGameState::DropSpoil(UZorvResourceDef* Resource, float Litres, const FVector& Point, int32 Count, const FVector& Direction)
{
    AZorvPileActor::SpawnOrTopUp(GetWorld(), Resource, Litres, Point, true, Count, Direction);
}

void AZorvGameState::NoteDugLitres(float Litres, APlayerState* Digger)
{
    // The cast gives null when the digger is missing or is another class of player state; the
    // litres are still passed on, without a worker to credit.
    NoteExcavated(Litres, Cast<AZorvPlayerState>(Digger));
}

void AZorvGameState::WakePilesNear(const FVector& Point, float Radius)
{
    AZorvPileActor::WakePilesNear(GetWorld(), Point, Radius);
}
