#pragma once
// IZorvCompanyDesk: what the camp's terminal and sell hopper need of the company: the catalog's
// unlocks, paying for a purchase, the day's prices, and the ledger of sales and deliveries. The
// site game state implements it; the camp actors find it through Find, so they never depend on
// the game state's own class. Changes act only on the server. Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Name.h"

class APlayerState;
class UWorld;
class UZorvResourceDef;
class UZorvToolDef;

class IZorvCompanyDesk
{
public:
    virtual ~IZorvCompanyDesk() = default;

    /// The game state of World when it keeps the company's books; null otherwise.
    static IZorvCompanyDesk* Find(const UWorld* World);

    /// Whether the company has this flag ("Upgrade.Hopper1", "First.Purchase").
    virtual bool IsUnlocked(FName Key) const = 0;
    /// How many flags begin with Prefix, ignoring case.
    virtual int32 CountUnlocksWithPrefix(FStringView Prefix) const = 0;
    /// Whether the catalog clears this tool for purchase.
    virtual bool IsToolUnlocked(const UZorvToolDef* Tool) const = 0;
    /// Pays Cents when the balance suffices; false with nothing changed (server).
    virtual bool TrySpend(int64 Cents, const FString& Reason) = 0;
    /// Gives back what TrySpend took for a purchase that fell through: the balance only, never
    /// counted as earnings (server).
    virtual void Refund(int64 Cents, const FString& Reason) = 0;
    /// Records a purchase for the catalog and the work orders (server).
    virtual void NotePurchase(const UZorvToolDef* Tool) = 0;

    /// The day's price factor of a resource, and the small-crew bonus.
    virtual float MarketMultiplier(const UZorvResourceDef* Resource) const = 0;
    virtual float SmallCrewMultiplier() const = 0;
    /// A load reached the hopper (shift target; server).
    virtual void NoteHopperLitres(float Litres) = 0;
    /// A sale at the hopper after its credit: statistics, orders, experience; Seller may be null.
    virtual void NoteSale(const UZorvResourceDef* Resource, float Litres, int64 Cents, APlayerState* Seller) = 0;
    /// A Discovery resource was sold (server).
    virtual void NoteFind(const UZorvResourceDef* Resource, APlayerState* Seller) = 0;
    /// One more delivery on a player's record (server).
    virtual void NoteHandedIn(APlayerState* Seller) = 0;
};
