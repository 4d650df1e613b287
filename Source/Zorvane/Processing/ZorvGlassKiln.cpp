/*
 * Describes the kiln almost wholly through values: the constructor overwrites the furnace's
 * defaults, which the inherited code reads later when it places the mouth, light and tray.
 */
#include "Zorvane/Processing/ZorvGlassKiln.h"

#include "Engine/Object/Class.h"

ZCLASS_IMPL(AZorvGlassKiln)

AZorvGlassKiln::AZorvGlassKiln()
{
    MachineTag = FName("Kiln");
    PowerDemandKW = 4.f;
    RateLitresPerSec = 8.f;
    InputCapacity = 300.f;
    OutputCapacity = 40.f;
    InputOffset = FVector(-50.0, 0.0, 180.0);
    OutputOffset = FVector(125.0, 0.0, 45.0);
    BoxSizeCm = FVector(190.0, 140.0, 170.0);
    LampLocation = FVector(60.0, -56.0, 78.0);
    MouthLocation = FVector(58.0, 0.0, 95.0);
    TrayLocation = FVector(80.0, 0.0, 50.0);
    TraySpacingX = 19.0;
    TraySpacingY = 13.0;
    TrayColumns = 2;
    TrayRows = 2;
    // Two rows of two make 4 blocks a layer, so 16 blocks fill four layers.
    TrayMax = 16;
    MouthMeshName = "SM_GlassKiln_Window";
    TrayMeshName = "SM_GlassBlock";
    GlowColour = FLinearColor(1.f, 0.55f, 0.16f, 1.f);
    LightLumens = 18000.f;
}

FText AZorvGlassKiln::DescribeInputs() const
{
    return NSLOCTEXT("ZorvProcessing", "KilnTakes", "black glass");
}
