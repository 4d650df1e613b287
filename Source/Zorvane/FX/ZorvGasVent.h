#pragma once
// IZorvGasVent: something that blows gas away (a ventilation fan): a gas cloud that its reach
// touches ages three times as fast. The fan implements it, so the clouds never depend on the
// fan's own class. Game thread only.

class IZorvGasVent
{
public:
    virtual ~IZorvGasVent() = default;

    /// How far the vent reaches from its actor's location, cm.
    virtual float GetVentReachCm() const = 0;
};
