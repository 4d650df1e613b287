// The scaffold's rules on plain values: the placement check against a fake ground, support
// levels, removal dependencies, the looks' transforms, the settings text and the dig guard.

#include "Zorvane/Items/ZorvBuild.h"
#include "Zorvane/Scaffold/ZorvScaffold.h"
#include "ZorvTerrain/Public/ZorvOp.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using K = EZorvScafPiece;
using S = EZorvScafCheckState;

/// A flat ground at GroundZ with a given normal, optionally not the terrain, and solidity by
/// a callback.
struct FFakeWorld : IZorvScafWorld
{
    // Turning this off also makes every point hollow, because IsSolidAt checks it before it calls
    // Solid.
    bool bTerrain = true;
    bool bHasGround = true;
    bool bGroundIsTerrain = true;
    // The default ground lies 25 cm under cell height 0, inside the 4 to 56 cm a base jack
    // accepts, so a test that isn't about the ground needn't set it.
    double GroundZ = -25.0;
    double NormalZ = 1.0;
    // By default nothing is solid, so a wall tie finds no rock unless a test replaces this
    // callback.
    std::function<bool(const FVector&)> Solid = [](const FVector&) { return false; };

    bool HasTerrain() const override { return bTerrain; }
    bool IsSolidAt(const FVector& P) const override { return bTerrain && Solid(P); }
    bool TraceGround(const FVector& Start, const FVector& End, FVector& OutImpact, FVector& OutNormal, bool& bOnTerrain) const override
    {
        // Only the heights of Start and End matter, and Start has to be the upper one. Ground
        // exactly at either end still counts as a hit.
        if (!bHasGround || GroundZ > Start.Z || GroundZ < End.Z)
        {
            // On a miss the out parameters stay untouched, so they may be read only after a true
            // return.
            return false;
        }
        OutImpact = FVector(Start.X, Start.Y, GroundZ);
        // Builds a unit normal leaning towards +X: a NormalZ of 0.59 gives an X of about 0.81. The
        // max keeps the root's argument from going negative if NormalZ is a hair over 1.
        OutNormal = FVector(std::sqrt(std::max(0.0, 1.0 - NormalZ * NormalZ)), 0.0, NormalZ);
        // A hit on something other than terrain still returns true, and only this flag tells the
        // two apart.
        bOnTerrain = bGroundIsTerrain;
        return true;
    }
};

// Entries are fully bolted unless bTight is false, which makes them holograms. A cell step is 50
// cm, so a 2 m pole at height 0 ends at height 4. Rot 0 runs a piece along +X and Rot 1 along +Y.
FZorvScafEntry E(K Type, FIntVector Cell, uint8 Rot = 0, bool bTight = true, float Extent = 0.f)
{
    FZorvScafEntry Entry;
    Entry.Type = Type;
    Entry.Cell = Cell;
    Entry.Rot = Rot;
    Entry.bAllTight = bTight;
    Entry.ExtentCm = Extent;
    return Entry;
}

FString Why(const FZorvScafCheck& C) { return C.Reason.ToString(); }

// With the default frame, cell height 0 is world height 0, so a jack's expected extent is simply
// the ground's depth.
const FZorvScafFrame Frame0{};
} // namespace

// Pins both ends of the jack's range: 4.0 and 56.0 cm pass, 3.9 and 56.1 cm are blocked. Ground at
// 95 cm gives the same answer as no ground at all.
TEST(ZorvScaffold, BaseJackGroundTable)
{
    struct FCase
    {
        double GroundZ;
        double NormalZ;
        bool bHas;
        bool bTerrain;
        S State;
        const char* Reason;
        // Ground that is found but refused still reports its depth, as with 3.9, 56.1 and the
        // steep 25 cm row. The rows without usable terrain report 0.
        float Extent;
    } Cases[] = {
        {-3.9, 1.0, true, true, S::Blocked, "The ground is too high here - dig it level", 3.9f},
        {-4.0, 1.0, true, true, S::Ready, "Ready to bolt", 4.f},
        {-56.0, 1.0, true, true, S::Ready, "Ready to bolt", 56.f},
        {-56.1, 1.0, true, true, S::Blocked, "No ground under the base jack", 56.1f},
        {-95.0, 1.0, true, true, S::Blocked, "No ground under the base jack", 0.f},
        {-25.0, 0.59, true, true, S::Blocked, "Too steep for a base jack", 25.f},
        {-25.0, 1.0, true, false, S::Blocked, "No ground under the base jack", 0.f},
        {-25.0, 1.0, false, true, S::Blocked, "No ground under the base jack", 0.f},
    };
    for (const FCase& C : Cases)
    {
        FFakeWorld W;
        W.GroundZ = C.GroundZ;
        W.NormalZ = C.NormalZ;
        W.bHasGround = C.bHas;
        W.bGroundIsTerrain = C.bTerrain;
        // The entry list is empty because a jack needs only the ground and no neighbour.
        const FZorvScafCheck Check = ZorvScaffold::Validate(W, Frame0, {}, E(K::BaseJack, {0, 0, 0}), false);
        EXPECT_EQ(Check.State, C.State) << C.GroundZ;
        EXPECT_EQ(Why(Check), C.Reason) << C.GroundZ;
        // The extent is a float, and 3.9 has no exact float value, hence the tolerance.
        EXPECT_NEAR(Check.ExtentCm, C.Extent, 1e-3) << C.GroundZ;
        // A jack that can be placed has the full support level, 3, and a blocked one has 0.
        EXPECT_EQ(Check.Level, C.State == S::Ready ? 3 : 0);
    }
}

// Support drops by one for each pole stacked on a jack: 3 for the jack, then 2, then 1. A third
// pole would get 0 and is held until a tie lends support higher up.
TEST(ZorvScaffold, TowerRisesTwoLevelsAboveAJackOrATie)
{
    FFakeWorld W;
    const TArray<FZorvScafEntry> Tower = {E(K::BaseJack, {0, 0, 0}), E(K::Pole, {0, 0, 0}), E(K::Pole, {0, 0, 4})};
    TArray<int32> Levels;
    // Levels come out in the order of the entries. The last argument chooses whether only bolted
    // pieces count, which makes no difference here as all three are bolted.
    ZorvScaffold::ComputeSupportLevels(Tower, Levels, false);
    EXPECT_EQ(Levels, (TArray<int32>{3, 2, 1}));

    // The second pole spans heights 4 to 8, so this one stands right on its top. The fault is
    // support and not position, which is why the state is Hold and not Blocked.
    const FZorvScafCheck Third = ZorvScaffold::Validate(W, Frame0, Tower, E(K::Pole, {0, 0, 8}, 0, false), false);
    EXPECT_EQ(Third.State, S::Hold);
    EXPECT_EQ(Third.Level, 0);
    // Finding the text at position 0 makes this a prefix check, so the advice after the first
    // sentence can be reworded freely.
    EXPECT_EQ(Why(Third).rfind("Won't bolt yet: too high.", 0), 0u);

    // A hologram tie on the second pole counts for placing, not yet for bolting.
    TArray<FZorvScafEntry> Tied = Tower;
    // Height 6 is the middle of the second pole, which spans 4 to 8.
    Tied.push_back(E(K::WallTie, {0, 0, 6}, 0, false, 30.f));
    EXPECT_EQ(ZorvScaffold::Validate(W, Frame0, Tied, E(K::Pole, {0, 0, 8}, 0, false), false).State, S::Ready);
    // The list and candidate are the same as in the check before. Only the last argument differs:
    // true asks whether the piece may be bolted now, so the hologram tie no longer counts.
    EXPECT_EQ(ZorvScaffold::Validate(W, Frame0, Tied, E(K::Pole, {0, 0, 8}, 0, false), true).State, S::Hold);
    Tied.back().bAllTight = true;
    const FZorvScafCheck Bolted = ZorvScaffold::Validate(W, Frame0, Tied, E(K::Pole, {0, 0, 8}, 0, false), true);
    EXPECT_EQ(Bolted.State, S::Ready);
    // The bolted tie starts the count afresh: the pole above it gets 2, just as a pole straight on
    // a jack does.
    EXPECT_EQ(Bolted.Level, 2);
}

// Each row puts one candidate into a ready-made list and expects both the state and the exact
// words the player reads. A change to a message in the scaffold has to be made here too.
TEST(ZorvScaffold, PlacementRulesTable)
{
    FFakeWorld W;
    // Four 2 m poles on jacks, 2 m apart along x and 1 m apart along y.
    const TArray<FZorvScafEntry> Bay = {E(K::BaseJack, {0, 0, 0}), E(K::Pole, {0, 0, 0}), E(K::BaseJack, {4, 0, 0}), E(K::Pole, {4, 0, 0}),
                                        E(K::BaseJack, {0, 2, 0}), E(K::Pole, {0, 2, 0}), E(K::BaseJack, {4, 2, 0}), E(K::Pole, {4, 2, 0})};
    // Adds a 2 m beam along each long side of the bay, at y 0 and y 2.
    TArray<FZorvScafEntry> Beams = Bay;
    Beams.push_back(E(K::Beam, {0, 0, 2}, 0));
    Beams.push_back(E(K::Beam, {0, 2, 2}, 0));
    // Adds 1 m beams across the two ends instead, at x 0 and x 4. A deck with Rot 0 needs these,
    // since it rests on beams under its two ends.
    TArray<FZorvScafEntry> Cross = Bay;
    Cross.push_back(E(K::BeamShort, {0, 0, 2}, 1));
    Cross.push_back(E(K::BeamShort, {4, 0, 2}, 1));
    struct FCase
    {
        const char* Name;
        // Points at one of the three lists above and copies nothing, so those lists must outlive
        // the table.
        const TArray<FZorvScafEntry>* Entries;
        FZorvScafEntry Candidate;
        S State;
        const char* Reason;
    } Cases[] = {
        {"pole on a jack", &Bay, E(K::PoleShort, {0, 0, 4}), S::Ready, "Ready to bolt"},
        {"pole beside a pole's middle", &Bay, E(K::PoleShort, {0, 0, 2}), S::Blocked, "Something's in the way"},
        {"pole in the air", &Bay, E(K::Pole, {8, 0, 0}), S::Blocked, "Stand it on a base jack or on top of another pole"},
        {"beam between poles 2 m apart", &Bay, E(K::Beam, {0, 0, 2}, 0), S::Ready, "Ready to bolt"},
        {"beam without its far pole", &Bay, E(K::Beam, {4, 0, 2}, 0), S::Blocked, "Line it up between two poles 2 m apart"},
        {"short beam 1 m out", &Bay, E(K::BeamShort, {0, 0, 2}, 0), S::Blocked, "Line it up between two poles 1 m apart"},
        {"short beam across the bay", &Beams, E(K::BeamShort, {0, 0, 2}, 1), S::Ready, "Ready to bolt"},
        {"beam overlapping a beam", &Beams, E(K::Beam, {0, 0, 2}, 0), S::Blocked, "Something's in the way"},
        {"rail beside a beam", &Beams, E(K::Rail, {0, 0, 2}, 0), S::Ready, "Ready to bolt"},
        {"deck across two beams", &Cross, E(K::Deck, {0, 2, 2}, 0), S::Ready, "Ready to bolt"},
        {"small deck without beams", &Bay, E(K::DeckSmall, {0, 2, 2}, 0), S::Blocked, "Lay it across two beams 1 m apart"},
        {"deck with no beams", &Bay, E(K::Deck, {0, 2, 2}, 0), S::Blocked, "Lay it across two beams 2 m apart"},
        {"ladder between poles 1 m apart", &Bay, E(K::Ladder, {0, 0, 0}, 1), S::Ready, "Ready to bolt"},
        {"ladder across a beamed bay", &Beams, E(K::Ladder, {0, 0, 0}, 0), S::Blocked, "A ladder fits between two poles 1 m apart, from one level to the next"},
        {"tie on a jack", &Bay, E(K::WallTie, {0, 0, 0}), S::Blocked, "Clamp a wall tie to a pole collar"},
        {"tie with no rock", &Bay, E(K::WallTie, {0, 0, 2}), S::Blocked, "No rock or earth within 1 m to tie into"},
    };
    // Some rows turn on where the far end falls. The beam from {4, 0, 2} would end at x 8, where
    // no pole stands, and the short beam with Rot 0 ends at x 2, halfway along the bay. The short
    // pole at height 2 collides because the pole there already fills heights 0 to 4. A rail may
    // share a beam's cells, but a second beam may not.
    for (const FCase& C : Cases)
    {
        const FZorvScafCheck Check = ZorvScaffold::Validate(W, Frame0, *C.Entries, C.Candidate, false);
        // Prints the row's name and the reason received, as the states alone would not show which
        // rule answered.
        EXPECT_EQ(Check.State, C.State) << C.Name << ": " << Why(Check);
        EXPECT_EQ(Why(Check), C.Reason) << C.Name;
    }
}

TEST(ZorvScaffold, WallTieLengthReachesTheRock)
{
    const TArray<FZorvScafEntry> Pole = {E(K::BaseJack, {0, 0, 0}), E(K::Pole, {0, 0, 0})};
    for (const double Rock : {20.0, 110.0})
    {
        FFakeWorld W;
        // Everything from X = Rock onwards is solid. The 0.01 cm of slack lets a sample that
        // rounds to just short of the face still count as rock.
        W.Solid = [Rock](const FVector& P) { return P.X >= Rock - 0.01; };
        const FZorvScafCheck Check = ZorvScaffold::Validate(W, Frame0, Pole, E(K::WallTie, {0, 0, 2}), false);
        EXPECT_EQ(Check.State, S::Ready);
        // The tie goes 6 cm past the rock's face: rock at 20 cm gives a 26 cm tie, and at 110 cm a
        // 116 cm one.
        EXPECT_FLOAT_EQ(Check.ExtentCm, float(Rock + 6.0));
    }
}

TEST(ZorvScaffold, DecksSharingAnEdgeFitOverlappingOnesDoNot)
{
    FFakeWorld W;
    TArray<FZorvScafEntry> Entries;
    // Builds three pairs of poles at x 0, 4 and 8, each pair joined by a 1 m beam, which makes two
    // deck bays side by side.
    for (const int32 X : {0, 4, 8})
    {
        for (const int32 Y : {0, 2})
        {
            Entries.push_back(E(K::BaseJack, {X, Y, 0}));
            Entries.push_back(E(K::Pole, {X, Y, 0}));
        }
        Entries.push_back(E(K::BeamShort, {X, 0, 2}, 1));
    }
    Entries.push_back(E(K::Deck, {0, 2, 2}, 0));
    // The first deck covers x 0 to 4 and this one 4 to 8. They share the beam at x 4, and a shared
    // edge is no overlap.
    EXPECT_EQ(ZorvScaffold::Validate(W, Frame0, Entries, E(K::Deck, {4, 2, 2}, 0), false).State, S::Ready);
    // Beams at x 2 and 6 give the third deck support at both ends, so the overlap from x 2 to 4 is
    // what blocks it. Without them the missing beams could be reported instead. The list is filled
    // by hand, so it doesn't matter that no poles stand there.
    Entries.push_back(E(K::BeamShort, {2, 0, 2}, 1));
    Entries.push_back(E(K::BeamShort, {6, 0, 2}, 1));
    EXPECT_EQ(Why(ZorvScaffold::Validate(W, Frame0, Entries, E(K::Deck, {2, 2, 2}, 0), false)), "Something's in the way");
}

TEST(ZorvScaffold, ABeamOnAHologramPoleWaitsForIt)
{
    FFakeWorld W;
    const TArray<FZorvScafEntry> Entries = {E(K::BaseJack, {0, 0, 0}), E(K::Pole, {0, 0, 0}), E(K::BaseJack, {4, 0, 0}),
                                            E(K::Pole, {4, 0, 0}, 0, false)};
    // For placing, a hologram pole is as good as a built one, so a whole frame can be laid out
    // before any of it is bolted.
    EXPECT_EQ(ZorvScaffold::Validate(W, Frame0, Entries, E(K::Beam, {0, 0, 2}, 0, false), false).State, S::Ready);
    const FZorvScafCheck Bolt = ZorvScaffold::Validate(W, Frame0, Entries, E(K::Beam, {0, 0, 2}, 0, false), true);
    // Hold and not Blocked: the position is right, and only the order of bolting is wrong.
    EXPECT_EQ(Bolt.State, S::Hold);
    EXPECT_EQ(Why(Bolt), "Won't bolt yet: bolt what it rests on first");
}

TEST(ZorvScaffold, RemovalKeepsWhatOthersStandOn)
{
    FFakeWorld W;
    const TArray<FZorvScafEntry> Others = {E(K::BaseJack, {0, 0, 0}), E(K::BaseJack, {4, 0, 0}), E(K::Pole, {4, 0, 0}), E(K::Beam, {0, 0, 2})};
    FText Reason;
    // The list holds what would remain, so the piece to be removed must not be in it. The beam
    // needs poles at both x 0 and x 4, and only the one at 4 is left.
    EXPECT_FALSE(ZorvScaffold::CanRemove(W, Frame0, Others, E(K::Pole, {0, 0, 0}), &Reason));
    EXPECT_EQ(Reason.ToString(), "The Beam 2 m relies on it - take that down first.");
    // A beam nothing rests on comes off.
    const TArray<FZorvScafEntry> Frame = {E(K::BaseJack, {0, 0, 0}), E(K::Pole, {0, 0, 0}), E(K::BaseJack, {4, 0, 0}), E(K::Pole, {4, 0, 0})};
    // The reason is optional, and callers that only need the answer pass null.
    EXPECT_TRUE(ZorvScaffold::CanRemove(W, Frame0, Frame, E(K::Beam, {0, 0, 2}), nullptr));

    // A built tie holding up a built pole tower.
    const TArray<FZorvScafEntry> Tower = {E(K::BaseJack, {0, 0, 0}), E(K::Pole, {0, 0, 0}), E(K::Pole, {0, 0, 4}), E(K::Pole, {0, 0, 8})};
    // Without the tie the poles count 2, 1 and 0 from the jack up, so the top one would lose its
    // support.
    EXPECT_FALSE(ZorvScaffold::CanRemove(W, Frame0, Tower, E(K::WallTie, {0, 0, 6}, 0, true, 30.f), &Reason));
    EXPECT_EQ(Reason.ToString(), "The levels above rely on this tie - take them down first.");
}

TEST(ZorvScaffold, MeshTransformsAndBolts)
{
    const FTransform Jack40 = ZorvScaffold::PieceMeshTransform(K::BaseJack, 40.f);
    EXPECT_DOUBLE_EQ(Jack40.GetLocation().Z, -40.0);
    // The scale is the extent over 25 cm: 40 / 25 = 1.6. The comparison allows only a few units in
    // the last place of a double, so a ratio rounded to float on the way would fail.
    EXPECT_DOUBLE_EQ(Jack40.GetScale3D().Z, 1.6);
    const FTransform Jack10 = ZorvScaffold::PieceMeshTransform(K::BaseJack, 10.f);
    // Below 25 cm the jack is no longer shrunk: an extent of 10 keeps the 25 cm offset and a scale
    // of 1.
    EXPECT_DOUBLE_EQ(Jack10.GetLocation().Z, -25.0);
    EXPECT_DOUBLE_EQ(Jack10.GetScale3D().Z, 1.0);
    // The tie is stretched along X by its extent over 100 cm.
    EXPECT_DOUBLE_EQ(ZorvScaffold::PieceMeshTransform(K::WallTie, 26.f).GetScale3D().X, 0.26);
    FVector P, Axis;
    ZorvScaffold::GetBoltPlacement(K::WallTie, 1, 26.f, P, Axis);
    // The tie's second bolt depends on its length and sits 4 cm short of the 26 cm end.
    EXPECT_DOUBLE_EQ(P.X, 22.0);
    ZorvScaffold::GetBoltPlacement(K::Beam, 1, 0.f, P, Axis);
    EXPECT_DOUBLE_EQ(P.X, 187.25);
    EXPECT_EQ(ZorvScaffold::GetPieceDef(EZorvScafPiece(14)).DisplayName, FString("Wall tie"));
    EXPECT_EQ(ZorvScaffold::PieceMeshPath(K::Deck), "/Game/Zorvane/Art/Props/SM_Scaf_Deck_2x1m.SM_Scaf_Deck_2x1m");
}

TEST(ZorvScaffold, EntryCentresAndCells)
{
    FZorvScafFrame F;
    F.Origin = FVector(100, 200, 300);
    F.Yaw = 90.f;
    // The quarter turn sends the cell's 50 cm along +Y, so Y is 200 + 50. Z is 300 plus half of
    // the 2 m pole. The tolerance absorbs the rounding in the turn.
    const FVector Pole = ZorvScaffold::GetEntryCentre(F, E(K::Pole, {1, 0, 0}));
    EXPECT_NEAR(Pole.X, 100.0, 1e-9);
    EXPECT_NEAR(Pole.Y, 250.0, 1e-9);
    EXPECT_NEAR(Pole.Z, 400.0, 1e-9);
    // The stretch from 3 to 4 is common to both. The next two checks show that segments meeting
    // only at an end don't overlap, and that one without length overlaps nothing.
    EXPECT_TRUE(ZorvScaffold::SegmentsOverlap({0, 0, 0}, {4, 0, 0}, {3, 0, 0}, {7, 0, 0}));
    EXPECT_FALSE(ZorvScaffold::SegmentsOverlap({0, 0, 0}, {4, 0, 0}, {4, 0, 0}, {8, 0, 0}));
    EXPECT_FALSE(ZorvScaffold::SegmentsOverlap({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}));
}

TEST(ZorvScaffold, SettingsText)
{
    // Within this test S is the settings record and hides the alias for the check states.
    FZorvScafSettings S;
    S.StructureId = 1;
    S.Type = K::Beam;
    S.Cell = {0, 2, 4};
    S.Rot = 1;
    S.Bolts = {0, 0};
    S.Frame.Origin = FVector(100, 200, 300);
    S.Frame.Yaw = 45.f;
    // This exact text is what saves hold, so key names, order and decimals all matter. The sdone
    // key is left out while the completion mark is unset.
    EXPECT_EQ(ZorvScaffold::CaptureSettings(S), "ssid=1;stype=3;scell=0,2,4;srot=1;sext=0.00;sbolts=0,0;sorg=100.00,200.00,300.00;syaw=45.000;spaid=0");

    FZorvScafSettings R = S;
    // Each key is judged alone. A beam has two bolts, so the third number is dropped, and a cell
    // with only two numbers is ignored and leaves the old one.
    ZorvScaffold::ApplySettings(R, {{"sbolts", "3,3,9"}, {"scell", "1,2"}, {"srot", "7"}});
    EXPECT_EQ(R.Bolts, (TArray<uint8>{3, 3}));
    EXPECT_EQ(R.Cell, FIntVector(0, 2, 4));
    EXPECT_EQ(R.Rot, 3);
    FZorvScafSettings Pole;
    ZorvScaffold::ApplySettings(Pole, {{"sbolts", "7"}});
    // A bolt's count stops at 3. With no type in the text, the default type's single bolt applies.
    EXPECT_EQ(Pole.Bolts, (TArray<uint8>{3}));
    FZorvScafSettings Neg;
    ZorvScaffold::ApplySettings(Neg, {{"stype", "-4"}, {"ssid", "x"}, {"spaid", "2"}});
    EXPECT_EQ(Neg.Type, K::BaseJack);
    EXPECT_EQ(Neg.StructureId, 0);
    EXPECT_TRUE(Neg.bPaid);
    // The bolt list is sized to the piece type even when the text has no sbolts key.
    EXPECT_EQ(Neg.Bolts.size(), 1u);
    EXPECT_FALSE(Neg.bCompletionNoted);

    // A piece whose completion was counted carries the mark, and gets it back.
    FZorvScafSettings Counted = S;
    Counted.bCompletionNoted = true;
    const FString Text = ZorvScaffold::CaptureSettings(Counted);
    EXPECT_EQ(Text, "ssid=1;stype=3;scell=0,2,4;srot=1;sext=0.00;sbolts=0,0;sorg=100.00,200.00,300.00;syaw=45.000;spaid=0;sdone=1");
    FZorvScafSettings Back;
    // The bolts are loose here, so the mark can only come from sdone and not from the bolt counts.
    ZorvScaffold::ApplySettings(Back, {{"stype", "3"}, {"sbolts", "0,0"}, {"sdone", "1"}});
    EXPECT_TRUE(Back.bCompletionNoted);
    // A fully bolted piece from a save without the mark was counted all the same.
    FZorvScafSettings Old;
    ZorvScaffold::ApplySettings(Old, {{"stype", "3"}, {"sbolts", "3,3"}});
    EXPECT_TRUE(Old.bCompletionNoted);
}

TEST(ZorvScaffold, DigGuardMargin)
{
    FZorvOp Op;
    Op.Shape = EZorvOpShape::Sphere;
    Op.Radius = 200.f;
    // Without noise the reach is plainly radius plus margin, 230 cm: a centre 225 cm away is
    // inside and one 231 cm away is not.
    Op.NoiseCm = 0;
    Op.Center = FVector(225, 0, 0);
    EXPECT_TRUE(ZorvDigGuard::AnchorInsideOp(FVector::ZeroVector, Op, 30.0));
    Op.Center = FVector(231, 0, 0);
    EXPECT_FALSE(ZorvDigGuard::AnchorInsideOp(FVector::ZeroVector, Op, 30.0));
    // A box turned a quarter turn (64 steps): its long side now runs along Y.
    FZorvOp Box;
    Box.Shape = EZorvOpShape::Box;
    Box.HalfExtents = FVector(100, 10, 10);
    Box.Yaw = 64;
    // Along Y the box reaches 100 + 30 = 130 cm, so 120 is inside thanks to the margin alone.
    // Along X it reaches 10 + 30 = 40 cm, so the same distance is outside.
    EXPECT_TRUE(ZorvDigGuard::AnchorInsideOp(FVector(0, 120, 0), Box, 30.0));
    EXPECT_FALSE(ZorvDigGuard::AnchorInsideOp(FVector(120, 0, 0), Box, 30.0));
}

TEST(ZorvScaffold, GhostColours)
{
    EXPECT_EQ(ZorvBuild::GhostColor(0), FLinearColor(0.1f, 0.9f, 0.25f, 1.f));
    EXPECT_EQ(ZorvBuild::GhostColor(1), FLinearColor(1.f, 0.55f, 0.02f, 1.f));
    // The large number still gets a colour, the red one.
    EXPECT_EQ(ZorvBuild::GhostColor(7), FLinearColor(1.f, 0.08f, 0.05f, 1.f));
}
