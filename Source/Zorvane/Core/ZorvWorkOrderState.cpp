/*
 * Resolves the amount an order has to reach and declares its properties; a Target of 40 wins over
 * a definition's 100, while 0 gives 100.
 */
#include "Zorvane/Core/ZorvWorkOrderState.h"

#include "Zorvane/Data/ZorvWorkOrderDef.h"

float FZorvWorkOrderState::GetEffectiveTarget() const
{
    if (Target > 0.f)
    {
        return Target;
    }
    const UZorvWorkOrderDef* Definition = Def.Get();
    return Definition ? Definition->Target : 0.f;
}

void FZorvWorkOrderState::DeclareProperties(TPropertyBuilder<FZorvWorkOrderState>& P)
{
    ZPROP(P, Def);
    ZPROP(P, Progress);
    ZPROP(P, bComplete);
    ZPROP(P, Target);
}
