#pragma once
// IZorvLineAccounts: the company's books as the line planner and laid lines see them: paying
// for a segment, refunding one, and the work count a segment earns (the builder's shift tally,
// the site's pieces built and the open Construct orders). The site game state implements it;
// lines find it through Find, so they never depend on the game state's own class. Changes act
// only on the server. Game thread only.

#include "Engine/Core/CoreTypes.h"

class APlayerState;
class UWorld;

class IZorvLineAccounts
{
public:
    virtual ~IZorvLineAccounts() = default;

    /// The game state of World when it keeps the company's books; null otherwise.
    static IZorvLineAccounts* Find(const UWorld* World);

    /// Whether this machine may change the books (the host).
    virtual bool CanChargeForLines() const = 0;
    /// The company's balance, cents.
    virtual int64 GetLineBalanceCents() const = 0;
    /// Takes Cents when the balance suffices; false with nothing changed. Sent at once.
    virtual bool ChargeForLine(int64 Cents) = 0;
    /// Gives Cents back (a refund of a segment taken up or undone).
    virtual void RefundLine(int64 Cents) = 0;
    /// One laid segment counted for Builder (may be null) and the site: Delta +1 when laid, -1
    /// when taken back, so laying and undoing never farms the orders.
    virtual void CountLineBuilt(APlayerState* Builder, int32 Delta) = 0;
};
