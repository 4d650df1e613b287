#pragma once
// AZorvSmelter: the furnace that smelts concentrate into ingots over a coal fire. With the
// company's "Electric" upgrade it heats electrically instead, drawing the kit's "ElectricKW"
// (5 kW without one) on top of its own demand, and needs no coal. Game thread only.

#include "Zorvane/Processing/ZorvFurnace.h"

class AZorvSmelter : public AZorvFurnace
{
    ZCLASS(AZorvSmelter, AZorvFurnace, Zorvane)
public:
    AZorvSmelter();

    FText DescribeInputs() const override;
    void ApplyToolStats() override;
};
