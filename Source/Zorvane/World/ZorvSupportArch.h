#pragma once
// AZorvSupportArch: the steel arch, a wider roof support than the timber prop. Game thread only.

#include "Zorvane/World/ZorvSupportBeam.h"

class AZorvSupportArch : public AZorvSupportBeam
{
    ZCLASS(AZorvSupportArch, AZorvSupportBeam, Zorvane)
public:
    AZorvSupportArch();
};
