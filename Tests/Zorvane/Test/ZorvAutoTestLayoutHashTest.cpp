#include "Zorvane/Test/ZorvAutoTestLayoutHash.h"

#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvTestSite.h"
#include "Engine/Core/Crc.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Processing/ZorvConveyor.h"
#include "Zorvane/Rails/ZorvRail.h"

#include <gtest/gtest.h>

using namespace ZorvAutoTestLayoutHash;

namespace
{
// A straight 10 m rail at (100, 200, 300): its knots in its own frame, as the planner leaves them.
AZorvRail* StraightRail(FZorvTestSite& Site, double YawDeg)
{
    AZorvRail* Rail = Site.World->SpawnActor<AZorvRail>(AZorvRail::StaticClass(), FTransform(FRotator(0.0, YawDeg, 0.0), FVector(100, 200, 300)));
    Rail->Knots = {FZorvSplineKnot{FVector(0, 0, 0), FVector(1000, 0, 0)}, FZorvSplineKnot{FVector(1000, 0, 0), FVector(1000, 0, 0)}};
    return Rail;
}
} // namespace

// Values worked out from the hash's own definition (CRC-32/BZIP2 over little-endian words,
// lookup2 with a = A + the golden ratio) outside the game.
TEST(ZorvAutoTestLayoutHash, PrimitivesGiveTheirDefinedValues)
{
    EXPECT_EQ(HashBlock(1, 2, 3), 0x26A14322u);
    EXPECT_EQ(Hash64(100), 100u);
    EXPECT_EQ(Hash64(int64(1) << 32), 23u);
    EXPECT_EQ(Hash64(-1), 0xFFFFFFE8u);
    EXPECT_EQ(Combine(0, 0), 0xBD49D10Du);
    EXPECT_EQ(Combine(1, 2), 0x763E8277u);
    EXPECT_EQ(Round(2.5), 3);
    EXPECT_EQ(Round(-2.5), -2);
    EXPECT_EQ(HashLine("TRACKHASH", 0x4723b67e, 3), "TRACKHASH 4723b67e 3");
}

TEST(ZorvAutoTestLayoutHash, TrackFingerprintRoundsYawToTenthsAndCancelsTwins)
{
    FZorvTestSite Site;
    int32 Segments = -1, Pieces = -1;
    EXPECT_EQ(ZorvAutoTest::HashTrackLayout(Site.World, Segments, Pieces), 0u);
    EXPECT_EQ(Segments, 0);

    AZorvRail* Rail = StraightRail(Site, 0.0);
    EXPECT_EQ(HashSegment(*Rail, false), 0x4723B67Eu);
    EXPECT_EQ(ZorvAutoTest::HashTrackLayout(Site.World, Segments, Pieces), 0x4723B67Eu);
    EXPECT_EQ(Segments, 1);

    Rail->SetActorRotation(FRotator(0.0, 10.0, 0.0));
    const uint32 At10 = HashSegment(*Rail, false);
    EXPECT_EQ(At10, 0xA9C40F66u);
    Rail->SetActorRotation(FRotator(0.0, 10.04, 0.0));
    EXPECT_EQ(HashSegment(*Rail, false), At10);
    Rail->SetActorRotation(FRotator(0.0, 10.06, 0.0));
    EXPECT_NE(HashSegment(*Rail, false), At10);

    // A twin cancels the first; both still count.
    Rail->SetActorRotation(FRotator(0.0, 0.0, 0.0));
    StraightRail(Site, 0.0);
    EXPECT_EQ(ZorvAutoTest::HashTrackLayout(Site.World, Segments, Pieces), 0u);
    EXPECT_EQ(Segments, 2);
    // A knot 1 mm off changes the fingerprint.
    Rail->Knots[1].P.X += 0.1;
    EXPECT_NE(ZorvAutoTest::HashTrackLayout(Site.World, Segments, Pieces), 0u);
}

TEST(ZorvAutoTestLayoutHash, BeltsHashTheirKitWithoutRegardToCase)
{
    // The kit's text hash, worked out outside the game from its definition (the most significant
    // bit first table, both bytes of each UTF-16 unit, a to z upper-cased, no final XOR).
    EXPECT_EQ(FCrc::Strihash_DEPRECATED("Conveyor"), 0xB79D1040u);
    EXPECT_EQ(FCrc::Strihash_DEPRECATED("cONVEYOR"), 0xB79D1040u);
    EXPECT_EQ(FCrc::Strihash_DEPRECATED(""), 0u);

    FZorvTestSite Site;
    AZorvConveyor* Belt = Site.World->SpawnActor<AZorvConveyor>(AZorvConveyor::StaticClass(), FTransform(FVector(100, 200, 300)));
    Belt->Knots = {FZorvSplineKnot{FVector(0, 0, 0), FVector(1000, 0, 0)}, FZorvSplineKnot{FVector(1000, 0, 0), FVector(1000, 0, 0)}};
    // Without a kit a belt hashes as the rail at the same place, its kit's empty text mixed in.
    const FVector At = Belt->GetActorLocation();
    uint32 Expected = Combine(HashBlock(Round(At.X), Round(At.Y), Round(At.Z)), Hash64(0));
    Expected = Combine(Expected, 0u);
    for (const FZorvSplineKnot& K : Belt->Knots)
    {
        Expected = Combine(Combine(Expected, HashBlock(Round(K.P.X * 10), Round(K.P.Y * 10), Round(K.P.Z * 10))),
                           HashBlock(Round(K.T.X * 10), Round(K.T.Y * 10), Round(K.T.Z * 10)));
    }
    int32 Segments = 0, Pieces = 0;
    EXPECT_EQ(ZorvAutoTest::HashBeltLayout(Site.World, Segments, Pieces), Expected);
    EXPECT_EQ(Segments, 1);
    // Belts are no track.
    EXPECT_EQ(ZorvAutoTest::HashTrackLayout(Site.World, Segments, Pieces), 0u);
    EXPECT_EQ(Segments, 0);
    // A kit changes the fingerprint.
    Belt->SourceTool = Site.AddTool("Conveyor");
    EXPECT_NE(ZorvAutoTest::HashBeltLayout(Site.World, Segments, Pieces), Expected);
}

TEST(ZorvAutoTestLayoutHash, TheHostsLineIsFoundInAnyCaseAndComparedWithTheClientsOwn)
{
    FZorvTestSite Site;
    StraightRail(Site, 0.0);
    EXPECT_EQ(ZorvAutoTest::TrackLayoutLine(Site.World), "TRACKHASH 4723b67e 1");
    EXPECT_EQ(ZorvAutoTest::BeltLayoutLine(Site.World), "BELTHASH 00000000 0");
    EXPECT_EQ(ZorvAutoTest::LayoutLineTail("TRACKHASH 4723b67e 1"), "4723b67e 1");

    EXPECT_EQ(ZorvAutoTest::FindLayoutMessage(Site.GS, "TRACKHASH"), "") << "none has come";
    EXPECT_EQ(ZorvAutoTest::FindLayoutMessage(nullptr, "TRACKHASH"), "");
    Site.GS->PostEvent("TRACKHASHES are posted by the host");
    Site.GS->PostEvent("BELTHASH 0000abcd 2");
    Site.GS->PostEvent("trackhash 4723B67E 1");
    Site.GS->PostEvent("TRACKHASH 00000001 1");
    EXPECT_EQ(ZorvAutoTest::FindLayoutMessage(Site.GS, "TRACKHASH"), "trackhash 4723B67E 1") << "the first with the word, in any case";
    EXPECT_EQ(ZorvAutoTest::FindLayoutMessage(Site.GS, "BELTHASH"), "BELTHASH 0000abcd 2");
}
