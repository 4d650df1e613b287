// The builder on a worker holding the Scaffold Kit: the host's refusals, its rate and reach
// limits, the wheel and the rotate key, the snap search over a built structure and the yaw of
// a kit put down.

#include "../Core/ZorvTestSite.h"
#include "../../ZorvTerrain/ZorvGroundFixtures.h"

#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Scaffold/ZorvBuilderComponent.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Scaffold/ZorvScaffoldPiece.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
using K = EZorvScafPiece;

// Puts a piece straight into the world, past the builder's own checks of kit, reach, ground and
// rate. The spawn is deferred so that the frame, type, cell and bolts are set before
// FinishSpawning. StructureId is fixed at 1, so pieces spawned with different origins still carry
// the same structure number.
AZorvScaffoldPiece* Spawn(UWorld* World, K Type, FIntVector Cell, uint8 BoltState, const FVector& Origin = FVector(0, 0, 0))
{
    FZorvScafFrame Frame;
    Frame.Origin = Origin;
    const FTransform At(ZorvScaffold::CellToWorld(Frame, Cell));
    AZorvScaffoldPiece* P = World->SpawnActorDeferred<AZorvScaffoldPiece>(AZorvScaffoldPiece::StaticClass(), At);
    P->StructureId = 1;
    P->Frame = Frame;
    P->Type = Type;
    P->Cell = Cell;
    // The bolt array takes its length from the piece definition, with each bolt at the same state:
    // 0 is untouched, 3 is tight.
    P->Bolts.assign(size_t(ZorvScaffold::GetPieceDef(Type).BoltCount), BoltState);
    P->FinishSpawning(At);
    return P;
}

// A worker with the kit in slot 0, which is made active. Tests select slot 1 to take the kit out
// of his hand. There is no terrain here, so this site suits refusals that come before a look at
// the ground.
struct FBuilderSite : FZorvTestSite
{
    AZorvCharacter* Worker = nullptr;
    UZorvBuilderComponent* Builder = nullptr;
    FBuilderSite()
    {
        World->BeginPlay();
        Worker = World->SpawnActor<AZorvCharacter>(FVector(-200, 0, 100), FRotator());
        Builder = UZorvBuilderComponent::Of(Worker);
        Worker->Inventory->AddItem(FZorvItemInstance::MakeTool(AddTool(FName("ScaffoldKit"))));
        Worker->Inventory->SetActiveSlot(0);
    }
    // Asks for a piece at the worker's own x and y, so distance is not what refuses it. Expects no
    // piece back and returns the reason that TryPlacePiece wrote into Why.
    FString Refusal(uint8 Type, int32 Structure)
    {
        FText Why;
        EXPECT_EQ(Builder->TryPlacePiece(Type, Structure, FIntVector(0, 0, 0), 0, FVector(-200, 0, 0), 0.f, Why), nullptr);
        return Why.ToString();
    }
};
/// The builder's worker on flat site ground (surface at height 0), where a base jack can stand.
struct FBuilderGroundSite : FBuilderSite
{
    AZorvTerrainActor* Terrain = nullptr;
    FBuilderGroundSite()
    {
        // Config and palette go in between the deferred spawn and FinishSpawning, so the terrain
        // has both when its spawn completes.
        Terrain = World->SpawnActorDeferred<AZorvTerrainActor>(nullptr, FTransform::Identity);
        Terrain->Config = ZorvGroundFixtures::MakeFlatTestConfig();
        Terrain->Palette = ZorvGroundFixtures::MakeTestPalette();
        Terrain->FinishSpawning(FTransform::Identity);
        Run(0.5f);
    }
    void Run(float Seconds)
    {
        // Runs whole ticks of 0.05 s. The 1e-4 margin absorbs float rounding in Done: 0.15 s takes
        // three ticks, where a sum just short of 0.15 would otherwise add a fourth. A time between
        // steps rounds up, so 0.12 s also takes three.
        for (float Done = 0.f; Done < Seconds - 1e-4f; Done += 0.05f)
        {
            World->Tick(LEVELTICK_All, 0.05f);
        }
    }
    int32 Pieces() const
    {
        int32 N = 0;
        for (TActorIterator<AZorvScaffoldPiece> It(World); It; ++It)
        {
            // A piece already being destroyed is left out, so a removal shows in the count at
            // once, without a tick.
            N += IsValid(*It) && !It->IsActorBeingDestroyed() ? 1 : 0;
        }
        return N;
    }
    // ServerPlacePiece returns nothing to the tests, so a refusal is read from the worker's newest
    // message. A call that adds no message leaves the earlier one here.
    FString LastMessage() const { return Worker->Messages.empty() ? FString() : Worker->Messages.back().Text.ToString(); }
    /// The frame origin whose new base jack has its centre Distance cm from the worker's eye,
    /// straight ahead of him and 20 cm above the ground.
    FVector OriginAt(double Distance) const
    {
        const FVector Eye = Worker->GetServerCameraLocation();
        FZorvScafFrame Probe;
        Probe.Origin = FVector(0, 0, 20);
        FZorvScafEntry Jack;
        Jack.Type = K::BaseJack;
        // The centre's offset from its origin is measured once on a probe frame with no yaw. It
        // carries over to another origin because the placements that use it also pass yaw 0.
        const FVector Offset = ZorvScaffold::GetEntryCentre(Probe, Jack) - Probe.Origin;
        // Solve |(x, 0, 20) + Offset - Eye| = Distance for x ahead of the eye.
        const double Dy = Offset.Y - Eye.Y;
        const double Dz = 20.0 + Offset.Z - Eye.Z;
        // The positive root picks the point ahead on +X. With Dy = 0 and Dz = -150, a distance of
        // 745 leaves about 729.7 cm along x. Distance must be at least the length of (Dy, Dz), or
        // the square root gives NaN.
        return FVector(Eye.X - Offset.X + std::sqrt(Distance * Distance - Dy * Dy - Dz * Dz), 0, 20);
    }
};
} // namespace

// Structure 0 asks for a new tower, another number for an existing one. The order of checks shows
// too: kind 255 on structure 1, which doesn't exist, is refused for its kind.
TEST(ZorvBuilder, TheHostRefusesWithItsOwnReasons)
{
    FBuilderSite Site;
    ASSERT_TRUE(Site.Builder->IsHoldingBuildTool());
    EXPECT_EQ(Site.Refusal(11, 0), "That isn't a scaffold piece.");
    EXPECT_EQ(Site.Refusal(255, 1), "That isn't a scaffold piece.");
    EXPECT_EQ(Site.Refusal(uint8(K::Pole), 0), "Start a tower with a base jack.");
    EXPECT_EQ(Site.Refusal(uint8(K::Pole), 7), "That structure is gone.");
    Site.Worker->Inventory->SetActiveSlot(1);
    EXPECT_FALSE(Site.Builder->IsHoldingBuildTool());
    // The same empty site has no ground for a jack, yet the answer is about the kit, so the kit is
    // checked first.
    EXPECT_EQ(Site.Refusal(uint8(K::BaseJack), 0), "Hold the Scaffold Kit.");
}

TEST(ZorvBuilder, BoltHitsKeepToTheRateAndReach)
{
    FBuilderSite Site;
    Spawn(Site.World, K::BaseJack, {0, 0, 0}, 3);
    AZorvScaffoldPiece* Pole = Spawn(Site.World, K::Pole, {0, 0, 0}, 0);
    AZorvScaffoldPiece* Far = Spawn(Site.World, K::BaseJack, {40, 0, 0}, 0);
    Site.GS->BalanceCents = 1000;
    EXPECT_FALSE(Site.Builder->HitBolt(Far, 0, false));
    // A stroke out of reach is spent all the same: the next waits its 0.2 s.
    EXPECT_FALSE(Site.Builder->HitBolt(Pole, 0, false));
    EXPECT_EQ(Pole->Bolts[0], 0);
    // 0.25 s carries the clock past the 0.2 s wait that the out-of-reach stroke started.
    Site.World->Tick(LEVELTICK_All, 0.25f);
    EXPECT_TRUE(Site.Builder->HitBolt(Pole, 0, false));
    // The same moment again: dropped, and the bolt keeps its state.
    EXPECT_FALSE(Site.Builder->HitBolt(Pole, 0, false));
    EXPECT_EQ(Pole->Bolts[0], 1);
    EXPECT_EQ(Far->Bolts[0], 0);
    // One accepted first turn bills the pole once: 1000 - 200 = 800. The dropped strokes cost
    // nothing.
    EXPECT_EQ(Site.GS->BalanceCents, 800);
}

// INT32_MIN has no positive counterpart in 32 bits, so taking its absolute value or negating it as
// an int32 overflows. The extremes must be refused for reach before such arithmetic can bring them
// back into range.
TEST(ZorvBuilder, CellsAtTheEndsOfTheIntRangeAreOutOfReach)
{
    FBuilderSite Site;
    for (const FIntVector Cell : {FIntVector(INT32_MIN, 0, 0), FIntVector(0, INT32_MIN, 0), FIntVector(0, 0, INT32_MIN), FIntVector(INT32_MAX, 0, 0),
                                  FIntVector(100001, 0, 0)})
    {
        FText Why;
        EXPECT_EQ(Site.Builder->TryPlacePiece(uint8(K::BaseJack), 0, Cell, 0, FVector(-200, 0, 0), 0.f, Why), nullptr);
        EXPECT_EQ(Why.ToString(), "Out of reach.") << Cell.X << " " << Cell.Y << " " << Cell.Z;
    }
}

TEST(ZorvBuilder, WheelAndRotateKey)
{
    FBuilderSite Site;
    UZorvBuilderComponent& B = *Site.Builder;
    // One step back from the first piece wraps to the last, and one step forward wraps again.
    EXPECT_TRUE(B.CyclePiece(-1));
    EXPECT_EQ(B.SelectedPiece, K::WallTie);
    EXPECT_TRUE(B.CyclePiece(+1));
    EXPECT_EQ(B.SelectedPiece, K::BaseJack);
    EXPECT_TRUE(B.OnRotate());
    EXPECT_EQ(B.PieceRot, 1);
    // While a new tower's first jack is shown, R turns the tower in 15 degree steps.
    B.Candidate.bValid = 1;
    // Structure 0 in a valid candidate marks a new tower, which moves the key from PieceRot to
    // TowerTurn.
    B.Candidate.StructureId = 0;
    TArray<int32> Turns;
    for (int32 I = 0; I < 7; ++I)
    {
        B.OnRotate();
        Turns.push_back(B.TowerTurn * 15);
    }
    // TowerTurn wraps after six steps: 75 degrees is followed by 0, not 90.
    EXPECT_EQ(Turns, (TArray<int32>{15, 30, 45, 60, 75, 0, 15}));
    B.Candidate.StructureId = 1;
    B.OnRotate();
    // PieceRot goes from 1 to 2, so the seven tower turns before it left it alone.
    EXPECT_EQ(B.PieceRot, 2);
    Site.Worker->Inventory->SetActiveSlot(1);
    EXPECT_FALSE(B.CyclePiece(1));
    EXPECT_FALSE(B.OnRotate());
}

TEST(ZorvBuilder, SnapSearchFindsTheTopOfThePole)
{
    FBuilderSite Site;
    Spawn(Site.World, K::BaseJack, {0, 0, 0}, 3);
    Spawn(Site.World, K::Pole, {0, 0, 0}, 3);
    UZorvBuilderComponent& B = *Site.Builder;
    B.SelectedPiece = K::Pole;
    const FVector Start(-300, 0, 150);
    // At 50 cm a cell the standing pole ends at 200 cm, and a second one on top would span 200 to
    // 400. The ray aims at its middle, 300. The search leaves its result in Candidate, which the
    // next search overwrites.
    B.FindSnapCandidates(Start, (FVector(0, 0, 300) - Start).GetSafeNormal(), nullptr);
    ASSERT_TRUE(B.Candidate.bValid);
    EXPECT_EQ(B.Candidate.StructureId, 1);
    EXPECT_EQ(B.Candidate.Entry.Cell, FIntVector(0, 0, 4));
    EXPECT_EQ(B.Candidate.Check.State, EZorvScafCheckState::Ready);
    // Aimed at the pole's own place, the blocked spot still shows, red, when nothing is better.
    B.SelectedPiece = K::PoleShort;
    B.FindSnapCandidates(Start, (FVector(0, 0, 50) - Start).GetSafeNormal(), nullptr);
    ASSERT_TRUE(B.Candidate.bValid);
    EXPECT_EQ(B.Candidate.Entry.Cell, FIntVector(0, 0, 0));
    EXPECT_EQ(B.Candidate.Check.State, EZorvScafCheckState::Blocked);
    EXPECT_EQ(B.Candidate.Check.Reason.ToString(), "Something's in the way");
}

// The yaw is the view plus 180, rounded to the nearest 15 degrees with halves going up. A view of
// 10 gives 190, which rounds to 195; 7.4 gives 187.4 and falls to 180, while 7.5 gives 187.5 and
// rises to 195.
TEST(ZorvBuilder, PlacedKitsFaceTheWorker)
{
    struct FCase
    {
        double View;
        double Placed;
    } Cases[] = {{0.0, 180.0}, {10.0, 195.0}, {7.4, 180.0}, {7.5, 195.0}, {-90.0, 90.0}};
    for (const FCase& C : Cases)
    {
        EXPECT_DOUBLE_EQ(UZorvBuilderComponent::PlacedYaw(C.View), C.Placed) << C.View;
    }
}

TEST(ZorvBuilder, HostilePlacementsAreRefusedAndBuildNothing)
{
    // Comparisons with NaN are false, so a plain "farther than the limit" test would let this
    // origin through.
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* What;
        uint8 Type;
        int32 Structure;
        bool bFarOrigin;
        FVector Origin;
        const char* Reason;
    } Cases[] = {
        {"a jack hanging 2 m above the ground", uint8(K::BaseJack), 0, false, FVector(150, 0, 200), "No ground under the base jack"},
        {"a jack sunk into the ground", uint8(K::BaseJack), 0, false, FVector(150, 0, 2), "The ground is too high here - dig it level"},
        {"a jack 755 cm from the eye", uint8(K::BaseJack), 0, true, FVector(), "Out of reach."},
        {"a jack at a NaN origin", uint8(K::BaseJack), 0, false, FVector(NaN, 0, 20), "Out of reach."},
        {"a jack on another structure that is gone", uint8(K::BaseJack), 99, false, FVector(150, 0, 20), "That structure is gone."},
        {"a pole starting a tower", uint8(K::Pole), 0, false, FVector(150, 0, 20), "Start a tower with a base jack."},
        {"a kind beyond the list", 200, 0, false, FVector(150, 0, 20), "That isn't a scaffold piece."},
    };
    FBuilderGroundSite Site;
    for (const auto& Case : Cases)
    {
        // Waits out the 0.1 s placement limit, so each call is judged on its own fault and not
        // dropped for coming too soon.
        Site.Run(0.15f);
        // The far origin is worked out from the worker's eye at this moment; the vector in that
        // row is unused.
        const FVector Origin = Case.bFarOrigin ? Site.OriginAt(755.0) : Case.Origin;
        Site.Builder->ServerPlacePiece(Case.Type, Case.Structure, FIntVector(0, 0, 0), 0, Origin, 0.f);
        EXPECT_EQ(Site.Pieces(), 0) << Case.What;
        EXPECT_EQ(Site.LastMessage(), Case.Reason) << Case.What;
    }
    // The same calls made fair are built: a jack 745 cm away and one close by.
    for (const FVector Origin : {Site.OriginAt(745.0), FVector(150, 0, 20)})
    {
        Site.Run(0.15f);
        Site.Builder->ServerPlacePiece(uint8(K::BaseJack), 0, FIntVector(0, 0, 0), 0, Origin, 0.f);
    }
    EXPECT_EQ(Site.Pieces(), 2);
}

TEST(ZorvBuilder, PlacementsComeAtMostOnceATenthOfASecond)
{
    FBuilderGroundSite Site;
    // The jacks stand 150 cm apart, so a refusal comes from the timing and not from one blocking
    // another.
    const FVector Origins[] = {FVector(100, 0, 20), FVector(100, 150, 20), FVector(100, -150, 20)};
    const double Start = Site.World->GetTimeSeconds();
    Site.Builder->ServerPlacePiece(uint8(K::BaseJack), 0, FIntVector(0, 0, 0), 0, Origins[0], 0.f);
    // A flood of calls in the same moment and 0.05 s later: none of them builds.
    Site.Builder->ServerPlacePiece(uint8(K::BaseJack), 0, FIntVector(0, 0, 0), 0, Origins[1], 0.f);
    Site.Run(0.05f);
    Site.Builder->ServerPlacePiece(uint8(K::BaseJack), 0, FIntVector(0, 0, 0), 0, Origins[2], 0.f);
    EXPECT_EQ(Site.Pieces(), 1);
    Site.Run(0.05f);
    ASSERT_GE(Site.World->GetTimeSeconds() - Start, 0.1 - 1e-6);
    // This call comes 0.05 s after a dropped one and still builds, so the wait runs from the last
    // placement that went through. Bolt strokes differ: one out of reach starts the wait again.
    Site.Builder->ServerPlacePiece(uint8(K::BaseJack), 0, FIntVector(0, 0, 0), 0, Origins[2], 0.f);
    EXPECT_EQ(Site.Pieces(), 2);
}

TEST(ZorvBuilder, HostileBoltHitsAndRemovalsChangeNothing)
{
    FBuilderGroundSite Site;
    AZorvScaffoldPiece* Near = Spawn(Site.World, K::BaseJack, {0, 0, 0}, 0);
    // 490 cm from the eye: beyond the 480 cm of a bolt hit, within the 520 cm of a removal.
    const FVector Eye = Site.Worker->GetServerCameraLocation();
    // Taking this offset off the origin puts the piece's centre, not its frame origin, at the
    // wanted distance from the eye.
    const FVector Offset = Near->GetCentre() - Near->Frame.Origin;
    AZorvScaffoldPiece* Mid = Spawn(Site.World, K::BaseJack, {0, 0, 0}, 0, Eye + FVector(490, 0, 0) - Offset);
    AZorvScaffoldPiece* Far = Spawn(Site.World, K::BaseJack, {0, 0, 0}, 0, Eye + FVector(530, 0, 0) - Offset);
    ASSERT_NEAR(FVector::Dist(Mid->GetCentre(), Eye), 490.0, 1e-3);
    Site.GS->BalanceCents = 1000;
    const struct
    {
        const char* What;
        AZorvScaffoldPiece* Piece;
        // Index 999 lies far past the jack's bolts, so the hit must be turned down before the
        // array is indexed.
        int32 Bolt;
    } Hits[] = {{"no piece", nullptr, 0}, {"a piece 490 cm away", Mid, 0}, {"a piece 530 cm away", Far, 0}, {"a piece far away by a bolt index", Far, 999}};
    for (const auto& Hit : Hits)
    {
        Site.Run(0.25f);
        Site.Builder->ServerHitBolt(Hit.Piece, Hit.Bolt, false);
        EXPECT_EQ(Mid->Bolts[0] + Far->Bolts[0], 0) << Hit.What;
        // A first turn would bill the piece, so an unchanged balance shows that no hit got as far
        // as paying.
        EXPECT_EQ(Site.GS->BalanceCents, 1000) << Hit.What;
    }
    // Without the kit in hand even the near piece is left alone.
    Site.Worker->Inventory->SetActiveSlot(1);
    // With the stroke wait over and the piece near, the missing kit is what stops this hit.
    Site.Run(0.25f);
    Site.Builder->ServerHitBolt(Near, 0, false);
    EXPECT_EQ(Near->Bolts[0], 0);
    // The kit goes back in hand, so the removals below are decided by the piece and its distance.
    // The bolts are still at 0, as a piece with a started bolt does not come down.
    Site.Worker->Inventory->SetActiveSlot(0);

    Site.Builder->ServerRemovePiece(nullptr);
    Site.Builder->ServerRemovePiece(Far);
    EXPECT_EQ(Site.Pieces(), 3) << "a removal from 530 cm went through";
    Site.Builder->ServerRemovePiece(Mid);
    EXPECT_EQ(Site.Pieces(), 2) << "a removal from 490 cm is in reach";
}
