// "rail": a short line of track on the camp's level ground and a mine cart on it. Three single
// pieces put down one after another, each starting at the free end of the one before; a cart
// put on the first finds the track and parks with its brake on; filled with soil and pushed by
// the worker it rolls away from him along the line, hands over from piece to piece, bounces off
// the line's end and comes to rest on the last piece, keeping its load (nothing stands there to
// take it).

#include "Engine/Core/StringUtil.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Rails/ZorvMineCart.h"
#include "Zorvane/Rails/ZorvRail.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/ZorvLog.h"

#include <cmath>

namespace
{
struct FRailRun
{
    TArray<TWeakObjectPtr<AZorvRail>> Rails;
    TWeakObjectPtr<AZorvMineCart> Cart;
};

FRailRun GRail;

/// Where the line starts, on the camp's level ground clear of its buildings.
const FVector LineStart(-3600, -1700, 0);
} // namespace

namespace ZorvScenarios
{
void Rail(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvCharacter& Character = *C.Character;
    if (Runner.Step == 0)
    {
        if (!Runner.PastTime(4.0f) || !C.IsTerrainReady() || !C.Registry)
        {
            return;
        }
        GRail = FRailRun();
        const FVector Ground = ZorvAutoTest::SurfacePoint(C.World, LineStart.X, LineStart.Y);
        ZorvAutoTest::TeleportAndLook(&Character, Ground + FVector(-250, 150, 120), Ground + FVector(300, 0, 0));
        // Each piece is aimed a little short of the previous one's end and starts at it.
        bool bAllLaid = true;
        for (int32 I = 0; I < 3; ++I)
        {
            const FVector Aim = ZorvAutoTest::SurfacePoint(C.World, LineStart.X + 190.0 * I, LineStart.Y);
            AZorvRail* Piece = C.World->SpawnActor<AZorvRail>(AZorvRail::StaticClass(), FTransform(Aim));
            bAllLaid = bAllLaid && Piece && Piece->InitStraight();
            GRail.Rails.push_back(Piece);
        }
        const AZorvRail* First = GRail.Rails[0].Get();
        const AZorvRail* Last = GRail.Rails[2].Get();
        const double Run = First && Last ? FVector::Dist2D(ZorvAutoTest::SegmentEnd(First, false), ZorvAutoTest::SegmentEnd(Last, true)) : 0.0;
        Runner.Check(bAllLaid && std::fabs(Run - 600.0) < 15.0, Str::Printf("rail: three pieces lie end to end (%.0f cm of track)", Run));
        AZorvMineCart* Cart = First ? C.World->SpawnActor<AZorvMineCart>(AZorvMineCart::StaticClass(),
                                                                           FTransform(First->GetTrackSurfaceAtDistance(60.f)))
                                    : nullptr;
        GRail.Cart = Cart;
        Runner.Check(Cart && Cart->Segment.Get() == First && Cart->StatusText == "Parked, brake on - E to push",
                     Str::Printf("rail: the cart found the track and parked (%s)", Cart ? Cart->StatusText.c_str() : "no cart"));
        UZorvResourceDef* Soil = C.Registry->FindResource("Soil");
        Runner.Check(Cart && Soil && Cart->AddBulk(Soil, 120.f, nullptr) == 120.f, "rail: 120 litres of soil went into the cart");
        Runner.NextStep();
        return;
    }
    AZorvMineCart* Cart = GRail.Cart.Get();
    if (Runner.Step == 1 && Runner.AtTime(1.0f))
    {
        Runner.Shot("00_cart_on_track");
        if (Cart)
        {
            Cart->Interact(&Character);
        }
        Runner.Check(Cart && std::fabs(Cart->Speed - 240.f) < 1.f && Cart->Direction == 1,
                     Str::Printf("rail: the push sends the cart away from the worker at 240 cm/s (%.0f)", Cart ? Cart->Speed : 0.f));
        Runner.NextStep();
        return;
    }
    if (Runner.Step == 2 && Runner.AtTime(10.0f))
    {
        const AZorvRail* Last = GRail.Rails.size() == 3 ? GRail.Rails[2].Get() : nullptr;
        Runner.Check(Cart && Last && Cart->Segment.Get() == Last && std::fabs(Cart->Speed) < 1.f,
                     Str::Printf("rail: the cart handed over to the last piece and stands at the line's end (%s, %.0f cm/s)",
                                 Cart ? Cart->StatusText.c_str() : "no cart", Cart ? Cart->Speed : 0.f));
        UE_LOG(LogZorvane, Display, "AUTOTEST rail: cart at %.0f cm of its rail, %d bumps", Cart ? Cart->Distance : -1.f, Cart ? Cart->BumpCount : -1);
        Runner.Shot("01_line_end");
        Runner.Finish();
    }
}
} // namespace ZorvScenarios
