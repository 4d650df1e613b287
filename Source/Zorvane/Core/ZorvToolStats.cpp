/*
 * Copies eight tool figures from a definition into a plain value and back again. The two functions
 * mirror each other, so a new figure has to go into both; left out of one, it would be lost on the
 * way through upgraded copies.
 */
#include "Zorvane/Core/ZorvToolStats.h"

#include "Zorvane/Data/ZorvToolDef.h"

FZorvToolStats FZorvToolStats::FromDef(const UZorvToolDef* Def)
{
    FZorvToolStats Stats;
    if (Def)
    {
        Stats.Power = Def->Power;
        Stats.BiteWidthCm = Def->BiteWidthCm;
        Stats.BiteDepthCm = Def->BiteDepthCm;
        Stats.BrushRadiusCm = Def->BrushRadiusCm;
        Stats.UseInterval = Def->UseInterval;
        Stats.EnergyPerUseWh = Def->EnergyPerUseWh;
        Stats.BatteryCapacityWh = Def->BatteryCapacityWh;
        Stats.RangeCm = Def->RangeCm;
    }
    return Stats;
}

void FZorvToolStats::ApplyTo(UZorvToolDef& Def) const
{
    Def.Power = Power;
    Def.BiteWidthCm = BiteWidthCm;
    Def.BiteDepthCm = BiteDepthCm;
    Def.BrushRadiusCm = BrushRadiusCm;
    Def.UseInterval = UseInterval;
    Def.EnergyPerUseWh = EnergyPerUseWh;
    Def.BatteryCapacityWh = BatteryCapacityWh;
    Def.RangeCm = RangeCm;
}
