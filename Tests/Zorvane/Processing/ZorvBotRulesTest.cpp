// The bots' figures and geometry, pinned by hand: the Mk table, the hopper's weighting, the
// filter's paging, the ground route's refusals, the drone's values and flight, the drill rig's
// cells and its cleared line.

#include "Zorvane/Processing/ZorvBotRules.h"
#include "Zorvane/Processing/ZorvMiningBot.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ZorvBotRules;

// The upgrade count is first turned into a Mk, and the row for that Mk gives capacity, radius and
// speed. Counts 0 to 3 give Mk 1 to 4, while 4 and 6 both end at Mk 5. A count of -2 still gets
// the Mk 1 row.
TEST(ZorvBotRules, TheMkTableFollowsTheBotUpgrades)
{
    // The radius scale is held between 0.25 and 1 before it multiplies the row's radius. At Mk 1 a
    // scale of 0.1 counts as 0.25 and gives 375 cm, and at Mk 5 a scale of 2 leaves the radius at
    // 3500 cm.
    const struct
    {
        int32 Upgrades;
        float RadiusScale;
        int32 Mk;
        float Capacity;
        float RadiusCm;
        float Speed;
    } Cases[] = {
        {0, 1.f, 1, 40.f, 1500.f, 170.f},    {1, 1.f, 2, 64.f, 2100.f, 212.5f}, {2, 1.f, 3, 88.f, 2700.f, 255.f},
        {3, 1.f, 4, 140.f, 3100.f, 297.5f},  {6, 1.f, 5, 200.f, 3500.f, 340.f}, {-2, 1.f, 1, 40.f, 1500.f, 170.f},
        {0, 0.75f, 1, 40.f, 1125.f, 170.f},  {0, 0.1f, 1, 40.f, 375.f, 170.f},  {4, 2.f, 5, 200.f, 3500.f, 340.f},
    };
    for (const auto& C : Cases)
    {
        SCOPED_TRACE(C.Upgrades);
        const int32 Mk = LevelFromUpgrades(C.Upgrades);
        const FBotLevel Row = LevelRow(Mk);
        EXPECT_EQ(Mk, C.Mk);
        EXPECT_FLOAT_EQ(Row.CapacityLitres, C.Capacity);
        EXPECT_FLOAT_EQ(WorkRadiusCm(C.RadiusScale, Row.WorkRadiusM), C.RadiusCm);
        EXPECT_FLOAT_EQ(Row.SpeedFactor * BaseSpeedCmPerSec, C.Speed);
    }
}

TEST(ZorvBotRules, AHopperAtTenMetresBeatsABinAtNineAndAHalf)
{
    // 0.8 x 100 m² against 90.25 m²; without the weighting the bin would win.
    EXPECT_DOUBLE_EQ(UnloadScore(1000.0 * 1000.0, true), 800000.0);
    // Scores start from the squared distance in cm², so a caller passes 950 x 950 and not 950.
    EXPECT_DOUBLE_EQ(UnloadScore(950.0 * 950.0, false), 902500.0);
    // The lower score wins.
    EXPECT_LT(UnloadScore(1000.0 * 1000.0, true), UnloadScore(950.0 * 950.0, false));
    // With neither marked as a hopper the nearer one wins, which shows that the flag alone turns
    // the choice round.
    EXPECT_GT(UnloadScore(1000.0 * 1000.0, false), UnloadScore(950.0 * 950.0, false));
}

TEST(ZorvBotRules, TheFilterPagesRoundItsListBothWays)
{
    // An index of -1 gets no special care when paging back: (-1 - 1 + 4) % 4 is 2, not the last
    // entry 3. Paging forward from -1 starts at 0. An empty list has to answer 0, as there is
    // nothing to wrap round.
    const struct
    {
        int32 Current, Count;
        bool bNext;
        int32 Expected;
    } Cases[] = {{-1, 4, true, 0}, {0, 4, true, 1}, {3, 4, true, 0}, {0, 4, false, 3}, {2, 4, false, 1}, {-1, 4, false, 2}, {0, 0, true, 0}};
    for (const auto& C : Cases)
    {
        EXPECT_EQ(StepFilterIndex(C.Current, C.Count, C.bNext), C.Expected) << C.Current << " of " << C.Count;
    }
}

namespace
{
// Ground heights along +X from the origin: Height(x), or no ground where it gives NaN. Counts
// the probes and checks each reaches from 120 cm above to 400 cm below the last height.
struct FTestGround
{
    TFunction<double(double)> Height;
    // Counts on this object, so a case can tell how far along the route the check went.
    int32 Probes = 0;
    FGroundProbe Probe()
    {
        // The probe holds a pointer to this ground, so the ground must outlive it and must not be
        // moved while the probe is in use.
        return [this](double X, double, double TopZ, double BottomZ) -> TOptional<double> {
            ++Probes;
            EXPECT_DOUBLE_EQ(TopZ - BottomZ, 520.0);
            const double H = Height(X);
            // NaN needs its own test, since both comparisons are false for it and it would pass as
            // a height.
            if (std::isnan(H) || H > TopZ || H < BottomZ)
            {
                return {};
            }
            return H;
        };
    }
};
} // namespace

// The route is cut into equal steps of at most 50 cm with one probe at the end of each. The ledge
// case probes at 50, 100 and 150 cm and is refused at the third. A 60 cm route has two steps of 30
// cm, so the slope that fails with 50 cm steps passes there.
TEST(ZorvBotRules, AGroundRouteIsRefusedForItsFirstBadStep)
{
    const double NaN = std::nan("");
    const struct
    {
        const char* Name;
        double LengthCm;
        TFunction<double(double)> Height;
        const char* Reason; // null: accepted
        // Pins the early stop: a refused route is not probed beyond its bad step. A route of no
        // length still costs one probe.
        int32 Probes;
    } Cases[] = {
        {"flat 2 m", 200.0, [](double) { return 0.0; }, nullptr, 4},
        {"ledge 50 cm up", 200.0, [](double X) { return X > 100.0 ? 50.0 : 0.0; }, "step too high", 3},
        {"pit 1.5 m deep", 200.0, [](double X) { return X > 100.0 ? -150.0 : 0.0; }, "drop too steep", 3},
        {"ramp 40 per 50", 200.0, [](double X) { return X * 0.8; }, nullptr, 4},
        {"ramp 50 per 50", 200.0, [](double X) { return X; }, "step too high", 1},
        {"short ramp 50 per 50", 60.0, [](double X) { return X; }, nullptr, 2},
        {"gap", 200.0, [NaN](double X) { return X > 75.0 && X < 125.0 ? NaN : 0.0; }, "no ground (drop-off)", 2},
        {"target within reach", 0.0, [](double) { return 0.0; }, nullptr, 1},
    };
    for (const auto& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        FTestGround Ground{C.Height};
        // A marker text, to show that an accepted route leaves the caller's reason as it was.
        FString Reason = "unchanged";
        // The target takes its height from the same ground function, so start, steps and target
        // agree.
        const bool bOk = CheckGroundRoute(FVector(0, 0, 0), FVector(C.LengthCm, 0, C.Height(C.LengthCm)), Ground.Probe(), &Reason);
        EXPECT_EQ(bOk, C.Reason == nullptr);
        EXPECT_EQ(Reason, C.Reason ? FString(C.Reason) : FString("unchanged"));
        EXPECT_EQ(Ground.Probes, C.Probes);
    }
}

TEST(ZorvBotRules, TheGroundStepStopsAtWallsAndArrivesWithinItsRadius)
{
    const auto Flat = [](double, double, double, double) -> TOptional<double> { return 0.0; };
    const auto Wall = [](double, double, double, double) -> TOptional<double> { return 60.0; };
    // 170 cm/s at 60 frames a second: 2.83 cm a frame, turning towards the target.
    FGroundStep Step = GroundStep(FVector(0, 0, 0), 90.f, FVector(1000, 0, 0), 170.f, 1.f / 60.f, 110.f, Flat);
    EXPECT_TRUE(Step.bMoved);
    EXPECT_NEAR(Step.Location.X, 170.0 / 60.0, 1e-5);
    // The turn is limited to 220 degrees a second, 3.67 in this frame. The step already goes
    // straight along X while the yaw is still about 86, so movement does not wait for the turn.
    EXPECT_NEAR(Step.YawDegrees, 90.f - 220.f / 60.f, 1e-4);
    Step = GroundStep(FVector(0, 0, 0), 0.f, FVector(1000, 0, 0), 170.f, 1.f / 60.f, 110.f, Wall);
    EXPECT_TRUE(Step.bBlocked);
    EXPECT_EQ(Step.Location, FVector(0, 0, 0));
    // The target is hypot(100, 30) = 104.4 cm away, inside the 110 cm radius. Arrival is decided
    // before the ground ahead counts, or the wall would block this step.
    Step = GroundStep(FVector(0, 0, 0), 0.f, FVector(100, 30, 0), 170.f, 1.f / 60.f, 110.f, Wall);
    EXPECT_TRUE(Step.bArrived);
}

TEST(ZorvBotRules, TheDroneCarriesSixtyLitresFliesAt520AndReaches45m)
{
    FDroneValues V = DroneValues(1.f, 1.f, 1.f, 1.f, 1.f);
    EXPECT_FLOAT_EQ(V.CapacityLitres, 60.f);
    EXPECT_FLOAT_EQ(V.SpeedCmPerSec, 520.f);
    EXPECT_FLOAT_EQ(V.UnloadReachCm, 4500.f);
    EXPECT_FLOAT_EQ(V.WorkRadiusCm, 2500.f);
    EXPECT_FLOAT_EQ(DroneValues(0.25f, 1.f, 1.f, 1.f, 1.f).WorkRadiusCm, 625.f);
    EXPECT_FLOAT_EQ(DroneValues(0.75f, 1.f, 1.f, 1.f, 1.f).WorkRadiusCm, 1875.f);
    // Four different factors show which argument drives which value: 60 x 1.5 litres, 520 x 1.2
    // cm/s, 4500 x 2 cm of reach and 2500 x 1.1 cm of work radius. Two swapped arguments would
    // fail here, though not with the ones above.
    V = DroneValues(1.f, 1.5f, 1.2f, 2.f, 1.1f);
    EXPECT_FLOAT_EQ(V.CapacityLitres, 90.f);
    EXPECT_FLOAT_EQ(V.SpeedCmPerSec, 624.f);
    EXPECT_FLOAT_EQ(V.UnloadReachCm, 9000.f);
    EXPECT_FLOAT_EQ(V.WorkRadiusCm, 2750.f);

    // From a start at 100 the legs rise to 160 and then 550, which is 60 and 450 above it. They
    // cross at that height and end at -120, 80 above the target.
    const TArray<FVector> Legs = FlightLegs(FVector(0, 0, 100), FVector(1000, 0, -200), 450.f);
    ASSERT_EQ(Legs.size(), 4u);
    EXPECT_EQ(Legs[0], FVector(0, 0, 160));
    EXPECT_EQ(Legs[1], FVector(0, 0, 550));
    EXPECT_EQ(Legs[2], FVector(1000, 0, 550));
    EXPECT_EQ(Legs[3], FVector(1000, 0, -120));
}

TEST(ZorvBotRules, TheDroneClimbsFliesLevelAndSinksOntoATargetTenMetresAway)
{
    const float Dt = 1.f / 60.f;
    FVector At(0, 0, 0);
    float Yaw = 0.f;
    int32 ClimbFrames = 0, LevelFrames = 0, SinkFrames = 0;
    double MaxZ = 0.0;
    bool bArrived = false;
    // The cap of 1200 frames, 20 seconds of flight, ends the loop if the drone never arrives.
    for (int32 Frame = 0; Frame < 60 * 20 && !bArrived; ++Frame)
    {
        // Position and yaw are fed back in each frame; the step gets no other state from here, so
        // it must tell climbing, level flight and sinking apart from where the drone is.
        const FFlightStep Step = FlightStep(At, Yaw, FVector(1000, 0, 0), 0.0, 450.f, 520.f, Dt, 110.f);
        bArrived = Step.bArrived;
        const FVector Moved = Step.Location - At;
        ClimbFrames += Moved.Z > 0.0;
        SinkFrames += Moved.Z < 0.0;
        LevelFrames += Moved.X > 0.0;
        // Compared with exact zero, so a level frame may not drift in height at all, nor a
        // climbing one sideways.
        EXPECT_FALSE(Moved.Z != 0.0 && Moved.X != 0.0) << "climbs, flies and sinks one at a time";
        At = Step.Location;
        Yaw = Step.YawDegrees;
        MaxZ = std::max(MaxZ, At.Z);
    }
    ASSERT_TRUE(bArrived);
    // 416 cm/s up to within 30 cm of 450 cm: 61 frames, about a second.
    EXPECT_EQ(ClimbFrames, int32(std::ceil(420.0 / (416.0 / 60.0))));
    EXPECT_GE(MaxZ, 420.0);
    EXPECT_LT(MaxZ, 450.0 + 1e-9);
    EXPECT_GT(LevelFrames, 0);
    EXPECT_GT(SinkFrames, 0);
    EXPECT_LE(std::hypot(At.X - 1000.0, At.Y), 110.0);
    EXPECT_GE(At.Z, 90.0);
    // Arrival needs height as well as distance: the drone has to sink to within 100 cm of the
    // target, not just hover over it.
    EXPECT_LE(At.Z, 100.0);
    // Close to the target it flies level at once.
    const FFlightStep Near = FlightStep(FVector(0, 0, 0), 0.f, FVector(300, 0, 0), 0.0, 450.f, 520.f, Dt, 110.f);
    EXPECT_EQ(Near.Location.Z, 0.0);
    EXPECT_GT(Near.Location.X, 0.0);
}

TEST(ZorvBotRules, TheDrillRigsBoxHolds486CellsTopLayerFirst)
{
    // Each axis starts at one edge and steps 45 cm while still inside the box: 9 values in X (120
    // to 480), 9 in Y (-200 to 160) and 6 in Z (40 down to -185), so 9 x 9 x 6 = 486.
    const TArray<FVector> Cells = MiningCells(FVector(120, -200, -220), FVector(520, 200, 40), 45.f);
    ASSERT_EQ(Cells.size(), 486u);
    EXPECT_EQ(Cells.front(), FVector(120, -200, 40));
    EXPECT_EQ(Cells[1], FVector(120, -155, 40));
    // Y runs fastest, then X, then Z, so index 9 is the next X and index 81 the next layer down.
    EXPECT_EQ(Cells[9], FVector(165, -200, 40));
    EXPECT_EQ(Cells[81], FVector(120, -200, -5));
    EXPECT_EQ(Cells.back(), FVector(480, 160, -185));
    // Rounded up, because a last step that is only partly filled still counts as a step.
    EXPECT_EQ(int32(std::ceil(486.0 / AZorvMiningBot::CellsPerStep)), 13);
}

TEST(ZorvBotRules, TheClearedLineCountsClodsAndNamesHardRock)
{
    // A small amount still shows as one clod, as 5 litres do, while 25 litres show 2, so the count
    // is not simply rounded up. The hard rock count adds a phrase and its number is not shown.
    const struct
    {
        float Litres;
        int32 TooHard;
        const char* Text;
    } Cases[] = {
        {0.f, 0, "Work area cleared (0 clods mined)"},
        {5.f, 0, "Work area cleared (1 clods mined)"},
        {25.f, 0, "Work area cleared (2 clods mined)"},
        {0.f, 3, "Work area cleared (0 clods mined, some rock too hard)"},
    };
    for (const auto& C : Cases)
    {
        EXPECT_EQ(AZorvMiningBot::ClearedText(C.Litres, C.TooHard), C.Text);
    }
}
