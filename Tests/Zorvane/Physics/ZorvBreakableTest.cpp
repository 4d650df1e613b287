// Breakables: the hits a crate, a barrel or a boulder takes from each tool, from movers and from
// a blast, and the knocks that are too light to count.

#include "Engine/Physics/BoxComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvTestGroundSlab.h"
#include "Zorvane/Core/ZorvTestSite.h"
#include "Zorvane/Items/ZorvWorker.h"
#include "Zorvane/Physics/ZorvBreakable.h"
#include "Zorvane/Physics/ZorvPhysics.h"
#include "Zorvane/Physics/ZorvSlapstickMover.h"

#include <gtest/gtest.h>

namespace
{
/// Somebody holding a tool who hears the messages.
class AZorvTestDigger : public AActor, public IZorvWorker
{
    ZCLASS(AZorvTestDigger, AActor, Zorvane)
public:
    UZorvInventoryComponent* GetHotbar() const override { return nullptr; }
    bool GiveOrSwapItem(const FZorvItemInstance&, const FVector&) override { return false; }
    FText GetPickupPrompt(const FText& ItemName, const FZorvItemInstance&) const override { return ItemName; }
    // Messages are kept in order, so a test can tell silence from a refusal and check the exact
    // words.
    void ClientMessage(const FText& Message) override { Heard.push_back(Message.ToString()); }
    TArray<FString> Heard;
};

/// A box going at a set velocity along rails (bCart) or on wheels.
class AZorvTestRammer : public AActor, public IZorvSlapstickMover
{
    ZCLASS(AZorvTestRammer, AActor, Zorvane)
public:
    AZorvTestRammer()
    {
        Box = CreateDefaultSubobject<UBoxComponent>("Box");
        RootComponent = Box.Get();
        // The extent is half the size, so the box reaches 70 cm ahead of its centre. Spawned 120
        // cm behind a crate, its front face ends 50 cm short of the crate's centre.
        Box->SetBoxExtent(FVector(70, 50, 50));
        Box->SetCollisionProfileName(FName("OverlapAllDynamic"));
    }
    bool IsSlapstickCart() const override { return bCart; }
    bool IsSlapstickMoving() const override { return true; }
    // Nothing in this class moves the box. The speed is only what it reports, so a test can set
    // 139 or 140 exactly.
    FVector GetSlapstickVelocity() const override { return Velocity; }
    AActor* GetSlapstickInstigator() const override { return nullptr; }
    FString GetSlapstickName() const override { return "rammer"; }
    TObjectPtr<UBoxComponent> Box;
    FVector Velocity = FVector::ZeroVector;
    bool bCart = false;
};
} // namespace
ZCLASS_IMPL(AZorvTestDigger)
ZCLASS_IMPL(AZorvTestRammer)

namespace
{
struct FBreakSite
{
    FZorvTestSite Site{NM_Standalone};
    FBreakSite()
    {
        Site.World->SpawnActor<AZorvTestGroundSlab>(nullptr, FVector(0, 0, -50), FRotator());
        Site.World->BeginPlay();
    }
    AZorvBreakable* Spawn(EZorvBreakableKind Kind, const FVector& At = FVector(0, 0, 60))
    {
        return AZorvBreakable::SpawnBreakable(Site.World, Kind, FTransform(At));
    }
    void Run(float Seconds)
    {
        // The 1e-4 margin absorbs the rounding of adding 1/60 over and over, which could otherwise
        // let one extra tick in. 0.2 s gives 12 ticks and 0.3 s gives 18, so the gaps tested
        // around a quarter of a second stay on their own side of it.
        for (float Done = 0.f; Done < Seconds - 1e-4f; Done += 1.f / 60.f)
        {
            Site.World->Tick(LEVELTICK_All, 1.f / 60.f);
        }
    }
};
} // namespace

TEST(ZorvBreakable, EachToolTakesItsNumberOfHits)
{
    struct FCase
    {
        EZorvBreakableKind Kind;
        EZorvToolClass Tool;
        int32 Hits;
    };
    // The counts fit a crate of 2 health and a barrel of 3, with 0.5 off for a shovel blow, 1 for
    // a pickaxe and 2 for a jackhammer: 3 / 0.5 = 6 shovel blows on a barrel. The shovel on a
    // boulder is left out because it does no damage and would run to the cap below.
    const FCase Cases[] = {
        {EZorvBreakableKind::Crate, EZorvToolClass::Shovel, 4},     {EZorvBreakableKind::Crate, EZorvToolClass::Pickaxe, 2},
        {EZorvBreakableKind::Crate, EZorvToolClass::Drill, 2},      {EZorvBreakableKind::Crate, EZorvToolClass::Jackhammer, 1},
        {EZorvBreakableKind::Barrel, EZorvToolClass::Shovel, 6},    {EZorvBreakableKind::Barrel, EZorvToolClass::Pickaxe, 3},
        {EZorvBreakableKind::Barrel, EZorvToolClass::Jackhammer, 2}, {EZorvBreakableKind::Boulder, EZorvToolClass::Pickaxe, 4},
    };
    for (const FCase& C : Cases)
    {
        FBreakSite S;
        UZorvToolDef* Tool = S.Site.AddTool(FName("Tool"));
        Tool->ToolClass = C.Tool;
        AZorvTestDigger* Digger = S.Site.World->SpawnActor<AZorvTestDigger>(nullptr, FVector(-150, 0, 90), FRotator());
        AZorvBreakable* Target = S.Spawn(C.Kind);
        int32 Hits = 0;
        // The world is not ticked between blows, yet each one must count: the quarter-second rule
        // for knocks does not hold back tools. The cap of 20 ends the loop for a prop that never
        // breaks, and the count check then fails.
        while (!Target->bBroken && Hits < 20)
        {
            EXPECT_TRUE(Target->TakeToolHit(Target->GetActorLocation(), Digger, Tool));
            ++Hits;
        }
        EXPECT_EQ(Hits, C.Hits) << int32(C.Kind) << " by tool class " << int32(C.Tool);
        // The target is still read after it breaks, so breaking must leave the actor itself
        // usable.
        EXPECT_FALSE(Target->TakeToolHit(Target->GetActorLocation(), Digger, Tool)) << "a broken one takes no more";
        EXPECT_TRUE(Digger->Heard.empty());
    }
}

TEST(ZorvBreakable, AShovelOnABoulderClangs)
{
    FBreakSite S;
    UZorvToolDef* Shovel = S.Site.AddTool(FName("Shovel"));
    Shovel->ToolClass = EZorvToolClass::Shovel;
    AZorvTestDigger* Digger = S.Site.World->SpawnActor<AZorvTestDigger>(nullptr, FVector(-150, 0, 90), FRotator());
    AZorvBreakable* Boulder = S.Spawn(EZorvBreakableKind::Boulder);
    const float Before = Boulder->Health;
    // The blow returns true although it takes no health. The result says that the prop answered
    // the hit, not that it was damaged.
    EXPECT_TRUE(Boulder->TakeToolHit(Boulder->GetActorLocation(), Digger, Shovel));
    EXPECT_FLOAT_EQ(Boulder->Health, Before);
    ASSERT_EQ(Digger->Heard.size(), 1u);
    EXPECT_EQ(Digger->Heard[0], "Clang. Too hard for that - try a pickaxe.");
}

TEST(ZorvBreakable, ABoulderMeasuresKnocksAgainstItsStatedMass)
{
    FBreakSite S;
    AZorvBreakable* Boulder = S.Spawn(EZorvBreakableKind::Boulder);
    AZorvBreakable* Crate = S.Spawn(EZorvBreakableKind::Crate, FVector(400, 0, 60));
    // The boulder's body is not simulated, so its knock mass is checked against the stated
    // constant, while the crate's is checked as a plain 22 kg.
    EXPECT_FALSE(Boulder->Body->IsSimulatingPhysics());
    EXPECT_DOUBLE_EQ(Boulder->GetKnockMassKg(), AZorvBreakable::BoulderMassKg);
    EXPECT_NEAR(Crate->GetKnockMassKg(), 22.0, 1e-3);
    struct FCase
    {
        const char* Name;
        double Impulse;
        double Mass;
        float Damage;
    };
    // A knock is judged by the change of speed it gives, impulse over mass, against about 1100
    // cm/s. For the 22 kg crate 30000 / 22 is about 1364, which hurts, and 20000 / 22 is about
    // 909, which does not. The same 30000 on the boulder's mass must stay below the limit.
    const FCase Cases[] = {
        {"a worker leaning on a boulder", 30000.0, Boulder->GetKnockMassKg(), 0.f},
        {"a hard knock on a crate", 30000.0, Crate->GetKnockMassKg(), 1.f},
        {"a soft knock on a crate", 20000.0, Crate->GetKnockMassKg(), 0.f},
    };
    for (const FCase& C : Cases)
    {
        EXPECT_FLOAT_EQ(AZorvBreakable::KnockDamage(C.Impulse, C.Mass, false, 0.0, -1.0, 0.f), C.Damage) << C.Name;
    }
    // Items: fast or watched-fast ones hit, a heavy one twice as hard.
    EXPECT_FLOAT_EQ(AZorvBreakable::KnockDamage(0.0, 22.0, true, 801.0, -1.0, 3.f), 1.f);
    // The impulse is zero, so only the item rules can give damage. Here 100 is too slow, but the
    // watched speed of 700 is enough, and the weight of 4 doubles the damage that a weight of 3
    // gave above.
    EXPECT_FLOAT_EQ(AZorvBreakable::KnockDamage(0.0, 22.0, true, 100.0, 700.0, 4.f), 2.f);
    // Both speeds fall short here: 800 itself does not hit although 801 does, and 650 is too slow
    // as a watched speed. Weight alone therefore does no damage.
    EXPECT_FLOAT_EQ(AZorvBreakable::KnockDamage(0.0, 22.0, true, 800.0, 650.0, 4.f), 0.f);
}

TEST(ZorvBreakable, ACartBreaksACrateFrom140AndAVehicleOnlyFrom250)
{
    struct FCase
    {
        bool bCart;
        double Speed;
        bool bBroken;
    };
    // Each limit is tested on both sides and is inclusive: 140 breaks and 139 does not. A vehicle
    // at 249 leaves the crate whole although a cart would have broken it long before.
    const FCase Cases[] = {{true, 140.0, true}, {true, 139.0, false}, {false, 249.0, false}, {false, 250.0, true}};
    for (const FCase& C : Cases)
    {
        FBreakSite S;
        AZorvBreakable* Crate = S.Spawn(EZorvBreakableKind::Crate);
        S.Run(0.2f);
        // The place is taken after the crate has had 12 ticks to settle, so the gap is measured
        // from where it really rests. The kind and speed are set before the next tick, so the
        // rammer is not ticked with its defaults.
        AZorvTestRammer* Rammer = S.Site.World->SpawnActor<AZorvTestRammer>(nullptr, Crate->GetActorLocation() - FVector(120, 0, 0), FRotator());
        Rammer->bCart = C.bCart;
        Rammer->Velocity = FVector(C.Speed, 0, 0);
        S.Run(0.2f);
        EXPECT_EQ(Crate->bBroken, C.bBroken) << (C.bCart ? "cart " : "vehicle ") << C.Speed;
    }
}

TEST(ZorvBreakable, ABlastBreaksInsideMostOfItsRadiusAndScratchesAtTheRim)
{
    struct FCase
    {
        double Fraction;
        float HealthLeft;
        bool bBroken;
    };
    // Crate hits 2: 0.5 of the radius (m = 0.5) deals 100, 0.9 (m = 0.1) deals 1.
    const FCase Cases[] = {{0.5, 0.f, true}, {0.9, 1.f, false}};
    for (const FCase& C : Cases)
    {
        FBreakSite S;
        AZorvBreakable* Crate = S.Spawn(EZorvBreakableKind::Crate);
        S.Run(0.3f);
        const FVector Centre = Crate->Body->GetComponentLocation();
        // The blast is set off 500 or 900 cm from the body's centre with a radius of 1000. The
        // returned 1 is the crate alone; the ground slab is not counted.
        EXPECT_EQ(ZorvPhysics::ApplyRadialBlast(S.Site.World, Centre - FVector(1000.0 * C.Fraction, 0, 0), 1000.f, 900.f, nullptr), 1);
        EXPECT_EQ(Crate->bBroken, C.bBroken) << C.Fraction;
        // Health stops at zero: 100 damage on 2 health leaves 0, not -98.
        EXPECT_NEAR(Crate->Health, C.HealthLeft, 1e-3) << C.Fraction;
    }
    // The share of a blast by mass: 60 kg and less all of it, 600 kg a tenth, 2000 kg a twentieth.
    EXPECT_DOUBLE_EQ(ZorvPhysics::BlastSpeed(30.0, 900.0, 1.0), 900.0);
    EXPECT_DOUBLE_EQ(ZorvPhysics::BlastSpeed(600.0, 900.0, 1.0), 90.0);
    // The share is 60 over the mass but never under a twentieth: 60 / 2000 would be 0.03, so 0.05
    // applies and 900 becomes 45.
    EXPECT_DOUBLE_EQ(ZorvPhysics::BlastSpeed(2000.0, 900.0, 1.0), 45.0);
    EXPECT_EQ(ZorvPhysics::ApplyRadialBlast(nullptr, FVector::ZeroVector, 100.f, 900.f, nullptr), 0);
}

TEST(ZorvBreakable, KnocksWithinAQuarterSecondOfTheLastDamageCountOnce)
{
    struct FCase
    {
        const char* Name;
        /// A pickaxe blow lands first instead of a knock.
        bool bToolFirst;
        float GapSeconds;
        float HitsTaken;
    };
    const FCase Cases[] = {
        {"two knocks in one frame", false, 0.f, 1.f},
        {"two knocks 0.2 s apart", false, 0.2f, 1.f},
        {"two knocks 0.3 s apart", false, 0.3f, 2.f},
        {"a pickaxe blow, then a knock 0.1 s later", true, 0.1f, 1.f},
        {"a pickaxe blow, then a knock 0.3 s later", true, 0.3f, 2.f},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        FBreakSite S;
        UZorvToolDef* Pickaxe = S.Site.AddTool(FName("Pickaxe"));
        Pickaxe->ToolClass = EZorvToolClass::Pickaxe;
        AZorvTestDigger* Digger = S.Site.World->SpawnActor<AZorvTestDigger>(nullptr, FVector(-150, 0, 90), FRotator());
        AZorvBreakable* Barrel = S.Spawn(EZorvBreakableKind::Barrel);
        // The starting health is read only after this half second, so anything that happens while
        // the barrel settles is left out of the count and lies outside the quarter-second window.
        S.Run(0.5f);
        const float Before = Barrel->Health;
        // Two counted hits take 2 health, so the barrel needs at least 3 to be still whole at the
        // end.
        ASSERT_GE(Before, 3.f);
        // A hard knock: well over 1100 cm/s of change for the barrel's mass.
        const FVector Impulse(2000.0 * Barrel->GetKnockMassKg(), 0, 0);
        FHitResult Hit;
        Hit.ImpactPoint = Barrel->GetActorLocation();
        // Broadcasting the hit event runs the barrel's own handler at a chosen moment, with no
        // real collision needed. The other component is null, so the handler has to do without it.
        const auto Knock = [&] { Barrel->Body->OnComponentHit.Broadcast(Barrel->Body.Get(), Digger, nullptr, Impulse, Hit); };
        if (C.bToolFirst)
        {
            ASSERT_TRUE(Barrel->TakeToolHit(Barrel->GetActorLocation(), Digger, Pickaxe));
        }
        else
        {
            Knock();
        }
        ASSERT_FLOAT_EQ(Barrel->Health, Before - 1.f);
        if (C.GapSeconds > 0.f)
        {
            S.Run(C.GapSeconds);
        }
        // The second hit is a knock in every case. After a pickaxe blow it shows that tool damage
        // opens the same window, though tools are not held back by it.
        Knock();
        EXPECT_FLOAT_EQ(Before - Barrel->Health, C.HitsTaken);
        EXPECT_FALSE(Barrel->bBroken);
    }
}
