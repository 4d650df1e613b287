/*
 * Fires a blasting box at charges laid at chosen distances and checks what follows on the charges,
 * in the crew's messages, on the HUD and on the box's LED. PlaceAt lays the charges; the box finds
 * them by distance, so a charge needs no call to wire it. The site's clock moves in S.Run, so
 * checks made between two runs see one and the same moment. The expected texts depend on how many
 * charges lie in reach at that moment.
 */
#include "../Blasting/ZorvBlastTestSite.h"

#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Zorvane/Blasting/ZorvBlast.h"
#include "Zorvane/Blasting/ZorvBlasterComponent.h"
#include "Zorvane/Blasting/ZorvExplosive.h"
#include "Zorvane/Building/ZorvBlastingBox.h"

#include <gtest/gtest.h>

namespace
{
AZorvExplosive* PlaceAt(FZorvBlastTestSite& S, const FVector& At)
{
    // Set in place, facing up and at rest. No worker is passed on, so a handler found on the
    // charge later was put there by Fire.
    return ZorvBlast::SpawnCharge(S.Site.World, FZorvBlastTestSite::MakeCharge("Shaped"), FTransform(At), true, FVector(0, 0, 1),
                                  FVector::ZeroVector, nullptr);
}
} // namespace

TEST(ZorvBlastingBox, FiringArmsTheChargesWithin30MetresAndTellsTheCrew)
{
    // The box stands at the origin, 30 cm up, like the charges, so their distances are 10 m, 29 m
    // and 31 m. With the limit at 30 m, two are wired and the third is left out.
    FZorvBlastTestSite S(FVector::ZeroVector, 1);
    AZorvCharacter* Ann = S.Workers[0];
    AZorvBlastingBox* Box = S.Site.World->SpawnActor<AZorvBlastingBox>(nullptr, FVector(0, 0, 30), FRotator());
    AZorvExplosive* Near = PlaceAt(S, FVector(1000, 0, 30));
    // Held weakly too: once blown, the charge may be freed before it is looked at again.
    const TWeakObjectPtr<AZorvExplosive> NearAfter(Near);
    AZorvExplosive* Edge = PlaceAt(S, FVector(0, 2900, 30));
    AZorvExplosive* Far = PlaceAt(S, FVector(-3100, 0, 30));
    EXPECT_EQ(Box->GetPromptText(nullptr).ToString(), "[E] FIRE 2 wired charge(s): siren, then 5 s");
    EXPECT_EQ(AZorvBlastingBox::FindFor(Near), Box);
    EXPECT_EQ(AZorvBlastingBox::FindFor(Far), nullptr);

    EXPECT_EQ(Box->Fire(Ann), 2);
    // Read after Fire but before the next run: the clock has not moved, so the five seconds can be
    // compared exactly.
    const double Now = ZorvBlast::ServerSeconds(S.Site.World);
    EXPECT_DOUBLE_EQ(Near->FireAt, Now + 5.0);
    EXPECT_DOUBLE_EQ(Edge->FireAt, Now + 5.0);
    EXPECT_EQ(Near->Handler.Get(), Ann);
    EXPECT_DOUBLE_EQ(Far->FireAt, 0.0);
    EXPECT_EQ(FZorvBlastTestSite::LastMessage(Ann), "Ann: FIRE IN THE HOLE! 2 charges, 5 seconds.");
    ASSERT_FALSE(S.Site.Messages.empty());
    EXPECT_EQ(S.Site.Messages.back(), "FIRE IN THE HOLE: Ann fired the blasting box (2 charges).");
    EXPECT_EQ(Box->Fire(Ann), 0); // counting already: never re-armed
    // The HUD shows the countdown before a lit stick lying close by.
    AZorvExplosive* Lit = ZorvBlast::SpawnCharge(S.Site.World, FZorvBlastTestSite::MakeCharge("Dynamite"), FTransform(FVector(100, 0, 30)),
                                                 true, FVector(0, 0, 1), FVector::ZeroVector, nullptr);
    Lit->Light(Now + 30.0, nullptr);
    FString Hud;
    FLinearColor Colour;
    ASSERT_TRUE(Ann->Blaster->GetHudText(Hud, Colour));
    EXPECT_EQ(Hud, "FIRE IN THE HOLE  -  5");
    // Taken away before time runs on, so that the count of one charge further down rests on the
    // new charge alone.
    Lit->Destroy();

    // The countdown is announced once a second from 4 down; the box is idle again after the bang.
    S.Run(1.5f);
    // After 1.5 s there are 3.5 s left: the 4 has been called and the 3 is not yet due. The next 4
    // s bring the total to 5.5 s, just past the bang.
    EXPECT_EQ(FZorvBlastTestSite::LastMessage(Ann), "FIRE IN THE HOLE - 4");
    S.Run(4.0f);
    EXPECT_FALSE(Box->IsCountingDown());
    EXPECT_TRUE(!NearAfter.IsValid() || NearAfter->IsActorBeingDestroyed());

    // One charge, fired by nobody known: the singular and "Somebody".
    PlaceAt(S, FVector(500, 500, 30));
    // The new charge lies about 7 m off. The one at 31 m is still out of reach and the two blown
    // ones no longer count, which leaves one.
    EXPECT_EQ(Box->Fire(nullptr), 1);
    EXPECT_EQ(Box->FiredBy, "Somebody");
    EXPECT_EQ(S.Site.Messages.back(), "FIRE IN THE HOLE: Somebody fired the blasting box (1 charge).");
}

TEST(ZorvBlastingBox, TheLedShowsTheWiredCountAndTheCountdown)
{
    EXPECT_EQ(AZorvBlastingBox::IdleLedText(0), "--");
    EXPECT_EQ(AZorvBlastingBox::IdleLedText(3), "03");
    // Two digits hold no more than 99, so larger counts and times stop there.
    EXPECT_EQ(AZorvBlastingBox::IdleLedText(140), "99");
    // Seconds are rounded up, so 3.2 s left reads 4. A countdown is padded with a blank, an idle
    // count with a zero.
    EXPECT_EQ(AZorvBlastingBox::CountdownLedText(3.2f), " 4");
    EXPECT_EQ(AZorvBlastingBox::CountdownLedText(0.f), " 0");
    EXPECT_EQ(AZorvBlastingBox::CountdownLedText(120.f), "99");
    // One bit for each bar: the dash sets bit 6 alone, the middle bar, and an 8 sets all seven.
    EXPECT_EQ(AZorvBlastingBox::SegmentPattern('-'), 0x40);
    EXPECT_EQ(AZorvBlastingBox::SegmentPattern('8'), 0x7F);
    EXPECT_EQ(AZorvBlastingBox::SegmentPattern(' '), 0);
}

TEST(ZorvBlastingBox, BothPlatesShowTheWiredCountOnTheirSegments)
{
    FZorvBlastTestSite S;
    AZorvBlastingBox* Box = S.Site.World->SpawnActor<AZorvBlastingBox>(nullptr, FVector(0, 0, 30), FRotator());
    ASSERT_NE(Box->LedPlateA->GetStaticMesh(), nullptr);
    EXPECT_EQ(Box->LedPlateA->GetStaticMesh(), Box->LedPlateB->GetStaticMesh());
    // Two plates with two digits each and seven bars to a digit: 2 x 2 x 7 = 28.
    ASSERT_EQ(Box->LedSegs.size(), 28u);
    auto Lit = [Box]
    {
        int32 Count = 0;
        for (const auto& Seg : Box->LedSegs)
        {
            Count += Seg->IsVisible() ? 1 : 0;
        }
        return Count;
    };
    EXPECT_EQ(Box->LedText, "--");
    EXPECT_EQ(Lit(), 4); // the middle bar of both digits on both plates
    for (double X : {500.0, 900.0, 1300.0})
    {
        PlaceAt(S, FVector(X, 0, 30));
    }
    // The LED text follows the wired count as time runs, so the new charges show after a run and
    // not at once.
    S.Run(0.6f);
    EXPECT_EQ(Box->LedText, "03");
    EXPECT_EQ(Box->LedMode, 0);
    EXPECT_EQ(Lit(), 22); // "0" lights six bars and "3" five, on each plate
    EXPECT_EQ(Box->LedSegs[0]->GetMaterial(0), Box->LedAmber.Get());
}
