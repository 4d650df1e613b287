#pragma once
// AZorvGlassKiln: the furnace that melts black glass into glass blocks, laid two by two on its
// tray. Electric from the start. Game thread only.

#include "Zorvane/Processing/ZorvFurnace.h"

class AZorvGlassKiln : public AZorvFurnace
{
    ZCLASS(AZorvGlassKiln, AZorvFurnace, Zorvane)
public:
    AZorvGlassKiln();

    FText DescribeInputs() const override;
};
