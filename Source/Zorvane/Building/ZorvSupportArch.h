#pragma once
// AZorvSupportArch: the steel arch, a wider roof support than the timber prop. Game thread only.

#include "Zorvane/Building/ZorvSupportBeam.h"

class AZorvSupportArch : public AZorvSupportBeam
{
    ZCLASS(AZorvSupportArch, AZorvSupportBeam, Zorvane)
public:
    AZorvSupportArch();
};
