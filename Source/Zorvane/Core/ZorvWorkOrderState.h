#pragma once
// One work order on offer: its definition, its progress in the unit of its type and the amount
// it has to reach. Replicated as an element of the game state's ActiveOrders and saved with it.

#include "Engine/Object/ObjectPtr.h"
#include "Engine/Object/ScriptStruct.h"

class UZorvWorkOrderDef;

struct FZorvWorkOrderState
{
    ZSTRUCT(FZorvWorkOrderState)

    TObjectPtr<UZorvWorkOrderDef> Def;
    /// In the unit of the order type: litres, dollars, metres, cubic metres, purchases, pieces...
    float Progress = 0.f;
    /// A marked order takes no further progress.
    bool bComplete = false;
    /// The amount to reach; 0 or less means the definition's own Target.
    float Target = 0.f;

    /// Target when above 0, else the definition's Target (0 without a definition).
    float GetEffectiveTarget() const;

    static void DeclareProperties(TPropertyBuilder<FZorvWorkOrderState>& P);
};
