/*
 * Gives the smelter its starting figures and lets an upgrade swap its coal fire for electric
 * heating each time the stats are applied.
 */
#include "Zorvane/Processing/ZorvSmelter.h"

#include "Engine/Object/Class.h"
#include "Zorvane/Data/ZorvToolDef.h"

ZCLASS_IMPL(AZorvSmelter)

AZorvSmelter::AZorvSmelter()
{
    MachineTag = FName("Smelter");
    PowerDemandKW = 1.f;
    RateLitresPerSec = 4.f;
    InputCapacity = 200.f;
    OutputCapacity = 40.f;
    bUsesFuel = true;
    InputOffset = FVector(-45.0, 0.0, 175.0);
    OutputOffset = FVector(125.0, 0.0, 45.0);
    BoxSizeCm = FVector(200.0, 150.0, 170.0);
    LampLocation = FVector(35.0, -45.0, 160.0);
    MouthLocation = FVector(56.0, 0.0, 78.0);
    TrayLocation = FVector(78.0, 0.0, 50.0);
    TraySpacingX = 16.5;
    TraySpacingY = 7.5;
    GlowColour = FLinearColor(1.f, 0.38f, 0.06f, 1.f);
}

FText AZorvSmelter::DescribeInputs() const
{
    return NSLOCTEXT("ZorvProcessing", "SmelterTakes", "iron, copper or cobalt concentrate (and coal for the fire)");
}

void AZorvSmelter::ApplyToolStats()
{
    // Must run first: the += below needs PowerDemandKW set afresh here, or every call would add
    // the heating load again.
    AZorvFurnace::ApplyToolStats();
    // A modifier of 1.01 or less counts as no upgrade, so a neutral factor of 1 keeps the coal
    // fire.
    const bool bElectric = CardModifier("Electric") > 1.01f;
    bUsesFuel = !bElectric;
    if (bElectric)
    {
        const UZorvToolDef* Tool = SourceTool.Get();
        float ElectricKW = 5.f;
        if (Tool)
        {
            if (const auto Found = Tool->Stats.find(FName("ElectricKW")); Found != Tool->Stats.end())
            {
                ElectricKW = Found->second;
            }
        }
        // From a demand of 1 kW and no ElectricKW stat this gives 1 + 5 = 6 kW.
        PowerDemandKW += ElectricKW;
    }
}
