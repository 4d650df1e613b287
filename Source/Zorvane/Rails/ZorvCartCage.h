#pragma once
// IZorvCartCage: a mine cage as the track sees it. The cage (a machine above the rails)
// implements it and is the Lift of the rail stub it carries: the cart tells it when it comes to
// rest on the stub, and the stub offers track ends at the cage's two stops. Game thread only.

class AZorvMineCart;

class IZorvCartCage
{
public:
    virtual ~IZorvCartCage() = default;

    /// Server: Cart came to rest on the cage's stub and rides the cage now.
    virtual void BoardCart(AZorvMineCart* Cart) = 0;
    /// The world heights (cm) of the cage at its lower and upper stop.
    virtual float GetBottomStopZ() const = 0;
    virtual float GetTopStopZ() const = 0;
};
