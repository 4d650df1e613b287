// An incident on the host reaches a joined client: the worker's knock-down, the numbered report
// and the short line in the crew's feed.

#include "Engine/Net/NetTestSite.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvTestGroundSlab.h"
#include "Zorvane/Core/ZorvTestSite.h"
#include "Zorvane/Physics/ZorvSlapstickSubsystem.h"
#include "Zorvane/Player/ZorvCharacter.h"

#include <gtest/gtest.h>

TEST(ZorvSlapstickNet, AnIncidentOnTheHostReachesTheClient)
{
    FZorvTestSite Site;
    Site.World->SpawnActor<AZorvTestGroundSlab>(nullptr, FVector(0, 0, -50), FRotator());
    AZorvCharacter* Dave = Site.World->SpawnActor<AZorvCharacter>(nullptr, FVector(0, 0, 93), FRotator());
    Site.World->BeginPlay();
    FNetTestSite Net{Site.World, FBareDriverOnWorld{}};
    FNetTestClient& Client = Net.Join("Ann");
    Net.Replicate(Site.GS);
    Net.Replicate(Dave);
    Net.Pump(10);
    AZorvGameState* GameCopy = Net.CopyOf<AZorvGameState>(Client, Site.GS);
    AZorvCharacter* DaveCopy = Net.CopyOf<AZorvCharacter>(Client, Dave);
    ASSERT_NE(GameCopy, nullptr);
    ASSERT_NE(DaveCopy, nullptr);

    UZorvSlapstickSubsystem* Slapstick = Site.World->GetSubsystem<UZorvSlapstickSubsystem>();
    ASSERT_TRUE(Slapstick->RecordIncident(Dave, FVector(0, 0, 300), EZorvSlapCause::Fall, nullptr, true, "9"));
    Net.Pump(10);
    EXPECT_TRUE(DaveCopy->Knock.bDown);
    EXPECT_EQ(GameCopy->Incidents, 1);
    EXPECT_EQ(GameCopy->LastIncidentNumber, 1);
    // Incident 1 of the fall group (six lines): its second line.
    EXPECT_EQ(GameCopy->LastIncidentText, "Dave chose the fast way down (9 m). The ladder was right there.");
    ASSERT_FALSE(GameCopy->RecentMessages.empty());
    EXPECT_EQ(GameCopy->RecentMessages.back().Text, "INCIDENT #1: Dave fell 9 m");
}
