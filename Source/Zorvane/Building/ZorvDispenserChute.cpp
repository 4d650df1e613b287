#include "Zorvane/Building/ZorvDispenserChute.h"

#include <cmath>

namespace ZorvDispenserChute
{
FChuteDecision Decide(const FVector& E)
{
    const double V[3] = {E.X, E.Y, E.Z};
    FChuteDecision D;
    // Longest: the first strictly larger in X, Y, Z order.
    D.LongestAxis = 0;
    for (int32 I = 1; I < 3; ++I)
    {
        if (V[I] > V[D.LongestAxis])
        {
            D.LongestAxis = I;
        }
    }
    // Shortest: ties resolved Z, X, Y.
    const int32 Order[3] = {2, 0, 1};
    D.ShortestAxis = -1;
    for (int32 I : Order)
    {
        if (I != D.LongestAxis && (D.ShortestAxis < 0 || V[I] < V[D.ShortestAxis]))
        {
            D.ShortestAxis = I;
        }
    }
    D.MiddleAxis = 3 - D.LongestAxis - D.ShortestAxis;
    D.bTooBig = 2.0 * V[D.MiddleAxis] > 70.0 || 2.0 * V[D.ShortestAxis] > 60.0;
    // The slope's horizontal share: 150 / |(150, 0, -75)|.
    const double Horizontal = 150.0 / std::sqrt(150.0 * 150.0 + 75.0 * 75.0);
    D.ClearanceCm = 2.0 * V[D.LongestAxis] * Horizontal - 51.0 > 70.0 ? 28.f : 14.f;
    return D;
}

float FlapPitchAt(float A)
{
    if (A < 0.f || A > 2.f)
    {
        return 0.f;
    }
    if (A < 0.1f)
    {
        return 780.f * A; // thrown open
    }
    // Held open, trembling.
    auto Held = [](float T) { return 78.f - 4.f * std::sin((T - 0.1f) * 9.f); };
    if (A < 0.8f)
    {
        return Held(A);
    }
    const float B = A - 0.8f;
    if (B < 0.22f)
    {
        // Falls shut from where the trembling left it, so the flap never jumps.
        const float K = 1.f - B / 0.22f;
        return Held(0.8f) * K * K;
    }
    return 9.f * std::fabs(std::sin((B - 0.22f) * 14.f)) * std::exp(-6.f * (B - 0.22f)); // bouncing on its stop
}

float LampIntensity(float SecondsLeft)
{
    return SecondsLeft > 0.f && std::fmod(SecondsLeft, 0.24f) > 0.12f ? 9000.f : 400.f;
}
} // namespace ZorvDispenserChute
