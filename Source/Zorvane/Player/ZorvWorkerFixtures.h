#pragma once
// What a worker uses of the things placed around him, as small interfaces that the placed
// things implement (they live on floors above the worker's): ladders to climb, fans that give
// fresh air, the catalogue terminal's till, the barrow a worker pushes and the spoil piles. Ladders, fans and
// barrows put themselves on the world's list while they play, so the worker's per-frame checks
// visit only them. Game thread only.

#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Text.h"

#include <type_traits>

class AActor;
class UBoxComponent;
class UWorld;
class UZorvResourceDef;
class UZorvToolDef;

class IZorvClimbable
{
public:
    virtual ~IZorvClimbable() = default;
    /// Climbing speed on it, cm/s.
    virtual float GetClimbSpeedCmPerSec() const = 0;
    /// Whether an upright capsule at Centre (world cm) overlaps the climbable part.
    virtual bool OverlapsCapsule(const FVector& Centre, float RadiusCm, float HalfHeightCm) const = 0;
};

class IZorvFreshAir
{
public:
    virtual ~IZorvFreshAir() = default;
    /// A worker at Location (world cm) breathes freely here.
    virtual bool GivesAirAt(const FVector& Location) const = 0;
};

class IZorvTill
{
public:
    virtual ~IZorvTill() = default;
    /// The catalogue terminal (the one that sells).
    virtual bool SellsFromCatalog() const = 0;
    /// Server: sells Tool to Buyer; true when it went through, with the buyer's line in OutText.
    virtual bool SellTool(UZorvToolDef* Tool, AActor* Buyer, FText& OutText) = 0;
};

class IZorvPushable
{
public:
    virtual ~IZorvPushable() = default;
    virtual bool IsPushedBy(const AActor* Worker) const = 0;
    /// Server: the worker pushing it tips its load out; false when nothing was tipped.
    virtual bool TipOut(AActor* Worker) { (void)Worker; return false; }
    /// Server: takes what it can of Litres of Resource that Worker dug at Impact (a barrow
    /// standing beside him); returns the litres it did not take.
    virtual float TakeFromTool(AActor* Worker, UZorvResourceDef* Resource, float Litres, const FVector& Impact)
    {
        (void)Worker, (void)Resource, (void)Impact;
        return Litres;
    }
};

/// A loose spoil pile on the ground (it holds its material as an IZorvBulkContainer too). A
/// bucket scoops the piles near where the worker aims; a pour never goes into one.
class IZorvSpoilPile
{
public:
    virtual ~IZorvSpoilPile() = default;
};

/// The sell hopper as the shovel sees it: a pile may be shovelled into it when it is the
/// nearest container, but a hopper alone never turns a stroke at a pile into shovelling.
class IZorvSaleContainer
{
public:
    virtual ~IZorvSaleContainer() = default;
};

namespace ZorvWorkerFixtures
{
/// Puts Fixture on its world's list (BeginPlay) and takes it off (EndPlay).
void Add(AActor* Fixture);
void Remove(AActor* Fixture);
/// Every listed fixture of World that implements T, live ones only.
template <typename T> TArray<T*> All(const UWorld* World);
/// The listed things of World (live ones); the typed form above filters them.
TArray<AActor*> Listed(const UWorld* World);
/// The same without the spoil piles: a dug site lists hundreds of piles, and the ladders, fans
/// and barrows a worker looks for every frame are none of them.
TArray<AActor*> ListedFixtures(const UWorld* World);
/// Whether an upright capsule at Centre overlaps a climbable box (false without one).
bool CapsuleOverlapsBox(const UBoxComponent* Box, const FVector& Centre, float RadiusCm, float HalfHeightCm);

template <typename T> TArray<T*> All(const UWorld* World)
{
    TArray<T*> Out;
    for (AActor* Actor : std::is_same_v<T, IZorvSpoilPile> ? Listed(World) : ListedFixtures(World))
    {
        if (T* Typed = dynamic_cast<T*>(Actor))
        {
            Out.push_back(Typed);
        }
    }
    return Out;
}
} // namespace ZorvWorkerFixtures
