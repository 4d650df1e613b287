// The camp props a worker uses with [E] are met by his view, and by nothing else: a view trace
// at the prop from where he stands hits it, while a worker-sized capsule walks through its aim box
// and a world-static trace (what the critters stand on) passes it by.

#include "../Core/ZorvTestSite.h"

#include "Engine/Physics/CollisionTypes.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/World/World.h"
#include "Zorvane/Comedy/ZorvSuggestionBox.h"
#include "Zorvane/Critters/ZorvKevinDumpster.h"

#include <gtest/gtest.h>

TEST(ZorvComedyProps, AWorkerLookingAtTheSuggestionBoxOrKevinsDumpsterFocusesItAndNothingElseMeetsItsAimBox)
{
    struct FCase
    {
        UClass* Class;
        double StandCm; ///< where the worker's eye is, in front of the prop along +x
        double LookZ;   ///< the height he looks at
    };
    const FCase Cases[] = {{AZorvSuggestionBox::StaticClass(), 170.0, 120.0}, {AZorvKevinDumpster::StaticClass(), 190.0, 100.0}};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Class->GetName());
        FZorvTestSite Site;
        Site.World->BeginPlay();
        AActor* Prop = Site.World->SpawnActor<AActor>(Case.Class, FVector::ZeroVector, FRotator::ZeroRotator);
        ASSERT_NE(Prop, nullptr);
        Site.World->Tick(LEVELTICK_All, 1.f / 60.f);
        const FVector Eye(Case.StandCm, 0, 160);
        const FVector Look(0, 0, Case.LookZ);
        FHitResult Hit;
        ASSERT_TRUE(Site.World->LineTraceSingleByChannel(Hit, Eye, Eye + (Look - Eye).GetSafeNormal() * 300.0, ECC_Visibility, FCollisionQueryParams()));
        EXPECT_EQ(Hit.GetActor(), Prop) << "the view meets the prop";
        FHitResult Walk;
        const bool bBlocked = Site.World->SweepSingleByChannel(Walk, FVector(300, 0, 90), FVector(-300, 0, 90), FQuat::Identity, ECC_Pawn,
                                                               FCollisionShape::MakeCapsule(34.0, 80.0), FCollisionQueryParams());
        EXPECT_FALSE(bBlocked && Walk.GetActor() == Prop) << "nobody walks into the aim box";
        FHitResult Stand;
        const bool bStands = Site.World->LineTraceSingleByChannel(Stand, FVector(0, 0, 400), FVector(0, 0, -100), ECC_WorldStatic, FCollisionQueryParams());
        EXPECT_FALSE(bStands && Stand.GetActor() == Prop) << "nothing stands on it";
    }
}
