/*
 * Rounds tool edit values to single bytes, halves going up.
 */
#include "Zorvane/Items/ZorvOpBytes.h"

#include "Zorvane/Data/ZorvToolDef.h"

#include <algorithm>
#include <cmath>

uint8 ZorvOpBytes::YawToByte(double YawDeg)
{
    double Deg = std::fmod(YawDeg, 360.0);
    if (Deg < 0.0)
    {
        Deg += 360.0;
    }
    // -90 becomes 270 and gives 192; 359.5 rounds to 256, which the mask turns into 0.
    return uint8(int64(std::floor(Deg * 256.0 / 360.0 + 0.5)) & 0xFF);
}

void ZorvOpBytes::QuantiseAffinity(const UZorvToolDef& Tool, uint8 OutQ[5])
{
    for (int32 C = 0; C < 5; ++C)
    {
        // find, unlike operator[], leaves the shared map unchanged.
        const auto It = Tool.ClassAffinity.find(EZorvMaterialClass(C));
        const double A = It != Tool.ClassAffinity.end() ? double(It->second) : 1.0;
        OutQ[C] = uint8(std::clamp(std::floor(100.0 * A + 0.5), 0.0, 255.0));
    }
}
