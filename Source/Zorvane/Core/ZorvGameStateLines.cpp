// AZorvGameState: the books of laid track and belts.

#include "Zorvane/Core/ZorvGameState.h"

#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Data/ZorvWorkOrderDef.h"

#include <algorithm>

// Corrects the company's books when lines are laid or taken up, on the authority only. RefundLine
// raises just the balance, while CountLineBuilt hands gains to NoteBuilt and takes losses off the
// counts itself.
void AZorvGameState::RefundLine(int64 Cents)
{
    if (!HasAuthority() || Cents <= 0)
    {
        return;
    }
    BalanceCents += Cents;
    ForceNetUpdate();
}

void AZorvGameState::CountLineBuilt(APlayerState* Builder, int32 Delta)
{
    if (!HasAuthority() || Delta == 0)
    {
        return;
    }
    AZorvPlayerState* Player = Cast<AZorvPlayerState>(Builder);
    if (Delta > 0)
    {
        NoteBuilt(Delta, Player);
        return;
    }
    if (Player)
    {
        Player->ShiftBuilt = std::max(0, Player->ShiftBuilt + Delta);
    }
    PiecesBuilt = std::max(0, PiecesBuilt + Delta);
    bool bTouched = false;
    for (FZorvWorkOrderState& State : ActiveOrders)
    {
        // Only unfinished Construct orders with some progress lose pieces, and never below zero:
        // progress 3 with a Delta of -5 becomes 0. Orders already completed stay so.
        if (!State.bComplete && State.Def && State.Def->Type == EZorvWorkOrderType::Construct && State.Progress > 0.f)
        {
            State.Progress = std::max(0.f, State.Progress + float(Delta));
            bTouched = true;
        }
    }
    if (bTouched)
    {
        ForceNetUpdate();
    }
}
