// "scaffold": the Scaffold Kit end to end in a freshly dug shaft. The worker sees the green
// base-jack preview on the shaft floor and places it with the primary action; the tower's grid
// snaps to the half-metre grid; a two-level tower goes up as free holograms and is hammered
// tight and billed; a third unanchored level is amber until a wall tie reaches the rock; the
// tie cannot be loosened while the level relies on it; a loosened pole turns back into a
// hologram and comes down with [E] for its full price; the ground under a base jack cannot be
// dug; and the worker climbs the ladders onto the top deck.

#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Scaffold/ZorvBuilderComponent.h"
#include "Zorvane/Scaffold/ZorvScaffold.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Scaffold/ZorvScaffoldPiece.h"
#include "Zorvane/Scaffold/ZorvScaffoldSubsystem.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestProbes.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "ZorvTerrain/Public/ZorvOp.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <algorithm>
#include <cmath>

namespace
{
using K = EZorvScafPiece;

const FVector SitePoint(-1200.0, -980.0, 0.0);
const FVector2D TowerOrigin(-1300.0, -1050.0);
/// The top deck's walking height above the tower's grid origin, cm.
constexpr double DeckTopAboveOrigin = 409.0;

struct FScaffoldRun
{
    double GroundZ = 0.0;
    double FloorZ = 0.0;
    double OriginZ = 0.0;
    // Balance in cents that later checks measure against. Step 0 takes it before building; step 4
    // takes it again after loosening the pole, so that only the refund is counted there.
    int64 Baseline = 0;
    ZorvAutoTest::FZorvScaffoldTower Tower;
    // Held weakly because step 4 takes this piece down, and later reads must then see null instead
    // of a dead actor.
    TWeakObjectPtr<AZorvScaffoldPiece> ThirdLevelPole;
    TWeakObjectPtr<AZorvScaffoldPiece> WallTie;
    // Zero stands for "not measured yet"; step 5 resets it and fills it in once the worker has had
    // time to land.
    double StartFeet = 0.0;
    FVector SavedLocation = FVector::ZeroVector;
    bool bHitAccepted = false;
    bool bShaftDug = false;
    float DugAtStepTime = 0.f;
};

// The static local keeps its values between calls, which lets one step leave the tower and heights
// for the next.
FScaffoldRun& Run()
{
    static FScaffoldRun State;
    return State;
}

// One piece to place. Cells count half-metre steps from the first jack, so X 4 lies 200 cm along
// from it.
struct FLayoutRow
{
    K Kind;
    FIntVector Cell;
    uint8 Rot;
};

/// The tower after the first jack: four more jacks, then each level's poles, beams, decks and
/// ladder.
TArray<FLayoutRow> TowerLayout()
{
    TArray<FLayoutRow> Rows = {{K::BaseJack, {2, 0, 0}, 0}, {K::BaseJack, {4, 0, 0}, 0}, {K::BaseJack, {0, 4, 0}, 0}, {K::BaseJack, {4, 4, 0}, 0}};
    // L is the foot of a level in cells: poles and ladders stand at 0 and 4, beams and decks lie
    // at 4 and 8. Each pass adds 12 rows, so the first jack, these four jacks and 2 x 12 rows make
    // the 29 pieces step 1 expects.
    for (const int32 L : {0, 4})
    {
        for (const FIntVector XY : {FIntVector(0, 0, 0), FIntVector(2, 0, 0), FIntVector(4, 0, 0), FIntVector(0, 4, 0), FIntVector(4, 4, 0)})
        {
            Rows.push_back({K::Pole, {XY.X, XY.Y, L}, 0});
        }
        Rows.push_back({K::Beam, {0, 0, L + 4}, 1});
        Rows.push_back({K::Beam, {4, 0, L + 4}, 1});
        Rows.push_back({K::Beam, {0, 4, L + 4}, 0});
        // The ladder side gets only a short beam, from cell 2 to cell 4. That leaves cells 0 to 2
        // open, where the ladder stands and where step 5 walks in at X -1250, one cell from the
        // origin.
        Rows.push_back({K::BeamShort, {2, 0, L + 4}, 0});
        Rows.push_back({K::Deck, {0, 4, L + 4}, 0});
        Rows.push_back({K::Deck, {4, 0, L + 4}, 2});
        Rows.push_back({K::Ladder, {0, 0, L}, 0});
    }
    return Rows;
}

void Teleport(AZorvCharacter* Character, const FVector& Location) { ZorvAutoTest::PlacePawn(Character, Location); }

FString PieceName(const AZorvScaffoldPiece* Piece) { return Piece ? ZorvScaffold::GetPieceDef(Piece->Type).GetDisplayName().ToString() : FString("?"); }

// Null gives false, so a check on a piece that has gone fails instead of crashing.
bool BoltsOut(const AZorvScaffoldPiece* Piece) { return Piece && Piece->CountStartedBolts() == 0; }

/// Digs the shaft in one-metre slices from 120 cm above the ground down to the floor.
void DigShaft(AZorvTerrainActor* Terrain, double GroundZ, double FloorZ)
{
    // Relative to the ground, with the floor at -500, the slices run 120 to 20, 20 to -80 and so
    // on. The last starts at -480 and is cut short at -500 by the max, so it is only 20 cm thick.
    for (double Z = GroundZ + 120.0; Z > FloorZ; Z -= 100.0)
    {
        const double Bottom = std::max(Z - 100.0, FloorZ);
        // The extra 2 cm of half-height makes neighbouring slices overlap, so no thin sheet of
        // ground is left between them.
        FZorvOp Op = ZorvAutoTest::MakePreparationOp(*Terrain, FVector(SitePoint.X, SitePoint.Y, (Bottom + Z) / 2.0), EZorvOpShape::Box,
                                                     FVector(150.0, 150.0, (Z - Bottom) / 2.0 + 2.0), 0.f, 0, 999.f, 999.f, 9, 5);
        Terrain->ApplyOpAuthority(Op);
    }
}
} // namespace

namespace ZorvScenarios
{
// Within a step, actions are laid out on the step's own clock. The gaps between the times give the
// game frames in which to react, so a check placed after an action must keep its later time.
void Scaffold(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvCharacter* Pawn = C.Character;
    FScaffoldRun& S = Run();
    UZorvScaffoldSubsystem* Sub = UZorvScaffoldSubsystem::Get(C.World);
    UZorvBuilderComponent* Builder = UZorvBuilderComponent::Of(Pawn);
    // Copied before the switch, so on the tick that digs the shaft it still holds the old value.
    // Step 0 therefore reads S.FloorZ directly.
    const double F = S.FloorZ;
    switch (Runner.Step)
    {
    case 0:
        // The flag limits the dig to one visit; without it the shaft would be dug again on each
        // tick spent waiting for the colliders.
        if (!S.bShaftDug && Runner.After(4.0f) && C.IsTerrainReady() && C.Registry && C.GameState && Builder && Sub)
        {
            S.GroundZ = ZorvAutoTest::SurfacePoint(C.World, SitePoint.X, SitePoint.Y).Z;
            S.FloorZ = S.GroundZ - 500.0;
            DigShaft(C.Terrain, S.GroundZ, S.FloorZ);
            S.bShaftDug = true;
            S.DugAtStepTime = Runner.StepTime;
            break;
        }
        // The shaft's colliders cook on workers: the worker goes down and aims at its floor only
        // once they are in (or after a generous wait, so the checks below name what is missing).
        if (S.bShaftDug && C.GameState && C.Registry && Builder && (ZorvAutoTest::IsTerrainCollisionCurrent(C.World, C.Terrain) || Runner.After(S.DugAtStepTime + 30.0f)))
        {
            // Lifts a low balance to 50000 cents ($500) but leaves a higher one alone. Baseline is
            // read after this so that the top-up does not count as a change.
            C.GameState->BalanceCents = std::max<int64>(C.GameState->BalanceCents, 50000);
            S.Baseline = C.GameState->BalanceCents;
            ZorvAutoTest::GiveTool(C.Registry, Pawn, FName("ScaffoldKit"), 1);
            // Y comes to -980 - 112 = -1092, which is between the shaft wall at -1130 and the
            // tower's front row at -1050.
            Teleport(Pawn, FVector(SitePoint.X, SitePoint.Y - 112.0, S.FloorZ + 100.0));
            Runner.Check(Builder->IsHoldingBuildTool(), "the Scaffold Kit is in hand and drives the builder");
            Runner.NextStep();
        }
        break;
    case 1:
        Builder->SelectedPiece = K::BaseJack;
        // Keeps the aim on the tower origin until the click at 1.2 s has been handled; after 1.6 s
        // the view is free for the screenshot.
        if (!Runner.PastTime(1.6f) || Runner.AtTime(1.6f))
        {
            AZorvAutoTest::LookAt(Pawn, FVector(TowerOrigin.X, TowerOrigin.Y, F));
        }
        if (Runner.AtTime(1.2f))
        {
            const FZorvScafCandidate& Cand = Builder->Candidate;
            const bool bGreen = Cand.bValid && Cand.Entry.Type == K::BaseJack && Cand.Check.State == EZorvScafCheckState::Ready;
            Runner.Check(bGreen, Str::Printf("aiming at the shaft floor previews a green base jack for a new tower (%s)", Cand.Check.Reason.ToString().c_str()));
            Runner.Shot("00_jack_preview");
            Builder->OnPrimary();
        }
        if (Runner.AtTime(1.6f))
        {
            const TArray<AZorvScaffoldPiece*> Pieces = Sub->GetPieces();
            // The last piece in the list is taken to be the one the click has just placed.
            AZorvScaffoldPiece* First = Pieces.empty() ? nullptr : Pieces.back();
            if (!First)
            {
                Runner.Check(false, "LMB placed a hologram base jack");
                Runner.Finish();
                break;
            }
            // The rest of the layout must join the structure the click started, so its id is
            // stored before any PlaceScaffoldPiece call.
            S.Tower.StructureId = First->StructureId;
            // Taken from the placed jack and not from the floor height, because step 5 measures
            // the deck from the tower's own origin.
            S.OriginZ = First->Frame.Origin.Z;
            S.Tower.Pieces.push_back(First);
            for (const FLayoutRow& Row : TowerLayout())
            {
                ZorvAutoTest::PlaceScaffoldPiece(Pawn, S.Tower, Row.Kind, Row.Cell, Row.Rot);
            }
            AZorvAutoTest::LookAt(Pawn, FVector(-1200.0, -950.0, F + 250.0));
            Runner.Check(First->Type == K::BaseJack && !First->AreAllBoltsTight(), "LMB placed a hologram base jack");
            const FVector O = First->Frame.Origin;
            // The aimed point (-1300, -1050) already lies on half-metre lines, so a snapped origin
            // should be less than 1 cm away from it.
            const double Off = FVector2D(O.X - TowerOrigin.X, O.Y - TowerOrigin.Y).Size();
            Runner.Check(Off < 1.0, Str::Printf("the tower's grid origin snapped to the 0.5 m grid (%.0f, %.0f)", O.X, O.Y));
            Runner.Check(S.Tower.Pieces.size() == 29, Str::Printf("placed a two-level tower as holograms: %d/29 pieces", int32(S.Tower.Pieces.size())));
            Runner.Check(C.GameState->BalanceCents == S.Baseline, "holograms are free until a bolt goes in");
        }
        if (Runner.AtTime(2.2f))
        {
            Runner.Shot("01_holograms");
        }
        if (Runner.After(2.5f))
        {
            Runner.NextStep();
        }
        break;
    case 2:
    {
        if (Runner.AtTime(6.0f))
        {
            Runner.Shot("02_bolting");
        }
        // Called on each tick of the step, and returns true once the tower's list has been worked
        // through. The checks inside therefore run once, just before the step changes.
        if (ZorvAutoTest::TightenNextBolt(Pawn, S.Tower))
        {
            int32 Tight = 0;
            int32 BoltTotal = 0;
            for (const TWeakObjectPtr<AZorvScaffoldPiece>& P : S.Tower.Pieces)
            {
                // A piece that has been destroyed resolves to null and is not counted, so it shows
                // up as Tight falling short of Listed.
                if (const AZorvScaffoldPiece* Piece = P.Get(); Piece && Piece->AreAllBoltsTight())
                {
                    ++Tight;
                    BoltTotal += int32(Piece->Bolts.size());
                }
            }
            const int32 Listed = int32(S.Tower.Pieces.size());
            Runner.Check(Tight == Listed, Str::Printf("hammered all %d bolts: %d/%d pieces built, in %.0f s", BoltTotal, Tight, Listed, Runner.StepTime));
            Runner.Check(C.GameState->BalanceCents < S.Baseline,
                         Str::Printf("parts billed when bolted: $%.0f for the tower", double(S.Baseline - C.GameState->BalanceCents) / 100.0));
            Runner.NextStep();
        }
        else if (Runner.After(60.0f))
        {
            // The cursor names the piece the hammering got stuck on. It can equal the list size,
            // hence the range test before indexing.
            const int32 At = S.Tower.Cursor;
            const AZorvScaffoldPiece* Piece = At >= 0 && At < int32(S.Tower.Pieces.size()) ? S.Tower.Pieces[At].Get() : nullptr;
            Runner.Check(false, Str::Printf("bolting stalled at piece %d (%s)", At, PieceName(Piece).c_str()));
            Runner.Finish();
        }
        break;
    }
    case 3:
    {
        if (C.bFirstTickOfStep)
        {
            // Cell Z 8 is the top of the second level, so this pole starts a third one with
            // nothing tying it to the rock.
            S.ThirdLevelPole = ZorvAutoTest::PlaceScaffoldPiece(Pawn, S.Tower, K::Pole, {0, 0, 8}, 0);
            AZorvAutoTest::LookAt(Pawn, FVector(TowerOrigin.X, TowerOrigin.Y, F + 450.0));
        }
        AZorvScaffoldPiece* Pole = S.ThirdLevelPole.Get();
        if (Runner.AtTime(0.6f) && Pole)
        {
            TArray<FZorvScafEntry> Others;
            Sub->GatherStructure(S.Tower.StructureId, Others, Pole);
            // The pole is judged against the other pieces of its structure. Hold is the state
            // wanted here, as opposed to the Ready that the first jack had.
            const FZorvScafCheck Check = Sub->ValidatePiece(Pole->Frame, Others, Pole->MakeEntry(), false);
            Runner.Check(Check.State == EZorvScafCheckState::Hold, Str::Printf("a third unanchored level is amber: \"%s\"", Check.Reason.ToString().c_str()));
            // Tries to tighten the pole while it is still on hold. The result is read at 2.1 s,
            // where no bolt may have been started.
            Builder->HitBolt(Pole, 0, false);
        }
        if (Runner.AtTime(0.7f))
        {
            S.SavedLocation = Pawn->GetActorLocation();
            // With gravity off the worker hangs above the rim for the screenshot. Both the gravity
            // and the saved position are restored at 1.95 s, before the tie is placed.
            ZorvAutoTest::SetGravityScale(Pawn, 0.f);
            Teleport(Pawn, FVector(-870.0, -1310.0, S.GroundZ + 230.0));
            AZorvAutoTest::LookAt(Pawn, FVector(TowerOrigin.X, TowerOrigin.Y, S.OriginZ + 470.0));
        }
        if (Runner.AtTime(1.8f))
        {
            Runner.Shot("03_third_level_amber");
        }
        if (Runner.AtTime(1.95f))
        {
            ZorvAutoTest::SetGravityScale(Pawn, 1.f);
            Teleport(Pawn, S.SavedLocation);
        }
        if (Runner.AtTime(2.1f))
        {
            Runner.Check(BoltsOut(Pole), "the hammer refuses to bolt the third level");
            S.WallTie = ZorvAutoTest::PlaceScaffoldPiece(Pawn, S.Tower, K::WallTie, {0, 0, 7}, 2);
            const AZorvScaffoldPiece* Tie = S.WallTie.Get();
            // A tie that could not be placed counts as 0 cm, which fails the lower limit below.
            const float Extent = Tie ? Tie->ExtentCm : 0.f;
            Runner.Check(Extent > 20.f && Extent < 120.f, Str::Printf("wall tie reaches the rock (%.0f cm)", Extent));
            // Bolt the tie before the pole that leans on it.
            auto& Pieces = S.Tower.Pieces;
            // The pole was placed before the tie, so the list ends in pole, tie; moving the pole
            // to the back turns that into tie, pole. If the pole is gone the lambda matches
            // nothing and the list stays as it is.
            const auto PoleAt = std::find_if(Pieces.begin(), Pieces.end(), [Pole](const TWeakObjectPtr<AZorvScaffoldPiece>& P) { return Pole && P.Get() == Pole; });
            if (PoleAt != Pieces.end())
            {
                Pieces.erase(PoleAt);
                Pieces.push_back(Pole);
            }
            // Keeps the cursor within the list; a value equal to the size means no piece is left
            // to bolt.
            S.Tower.Cursor = std::min<int32>(S.Tower.Cursor, int32(Pieces.size()));
        }
        // Hammering resumes only after 2.1 s, when the tie is in the list ahead of the pole.
        // Earlier it would meet the pole first, which is still refused.
        if (Runner.After(2.2f))
        {
            if (ZorvAutoTest::TightenNextBolt(Pawn, S.Tower))
            {
                const AZorvScaffoldPiece* Tie = S.WallTie.Get();
                Runner.Check(Pole && Tie && Pole->AreAllBoltsTight() && Tie->AreAllBoltsTight(), "after the wall tie, the third level bolts up");
                Runner.NextStep();
            }
            else if (Runner.After(14.0f))
            {
                Runner.Check(false, "third level never bolted after the tie");
                Runner.NextStep();
            }
        }
        break;
    }
    case 4:
    {
        AZorvScaffoldPiece* Pole = S.ThirdLevelPole.Get();
        AZorvScaffoldPiece* Tie = S.WallTie.Get();
        if (C.bFirstTickOfStep)
        {
            AZorvAutoTest::LookAt(Pawn, FVector(TowerOrigin.X, TowerOrigin.Y, F + 380.0));
        }
        if (Runner.AtTime(0.3f) && Tie)
        {
            S.bHitAccepted = Builder->HitBolt(Tie, 0, true);
            Runner.Check(S.bHitAccepted && Tie->AreAllBoltsTight(), "loosening the wall tie is refused while the third level relies on it");
        }
        if (Runner.AtTime(0.6f) && Pole)
        {
            // One hit on bolt 0 has to leave no bolt started, since BoltsOut looks at the whole
            // piece.
            S.bHitAccepted = Builder->HitBolt(Pole, 0, true);
            Runner.Check(S.bHitAccepted && BoltsOut(Pole), "RMB loosens a bolt; the piece turns back into a hologram");
            // Read after the loosening and before the interaction at 1.0 s, so the difference is
            // what taking the piece down pays back.
            S.Baseline = C.GameState->BalanceCents;
        }
        if (Runner.AtTime(1.0f) && Pole)
        {
            Pole->Interact(Pawn);
        }
        if (Runner.AtTime(1.4f))
        {
            const AZorvScaffoldPiece* Left = S.ThirdLevelPole.Get();
            // A weak pointer may still resolve while its actor is on the way out, so both cases
            // count as taken down.
            Runner.Check(!Left || Left->IsActorBeingDestroyed(), "a loosened piece comes down with E");
            const int64 Refund = C.GameState->BalanceCents - S.Baseline;
            Runner.Check(Refund == ZorvScaffold::GetPieceDef(K::Pole).PriceCents, Str::Printf("full refund ($%.2f)", double(Refund) / 100.0));

            ZorvAutoTest::GiveTool(C.Registry, Pawn, FName("Shovel"), 2);
            Teleport(Pawn, FVector(-1200.0, -1112.0, F + 100.0));
            // Emptied first so that the newest message can only come from the dig below.
            Pawn->Messages.clear();
            // The aim is on the floor 10 cm to the side of the jack and 50 cm in front of it,
            // close enough for the jack to matter.
            const FVector Target(-1290.0, -1100.0, F);
            AZorvAutoTest::LookAt(Pawn, Target);
            const FVector Eye = Pawn->Camera ? Pawn->Camera->GetComponentLocation() : Pawn->GetActorLocation();
            // Clears the wait between primary actions, so the dig is not dropped for coming too
            // soon after an earlier one.
            Pawn->NextPrimaryTime = 0.0;
            Pawn->ServerPrimary(Eye, (Target - Eye).GetSafeNormal());

            const FString Newest = Pawn->Messages.empty() ? FString() : Pawn->Messages.back().Text.ToString();
            Runner.Check(Str::Contains(Newest, "base jack", ESearchCase::IgnoreCase), Str::Printf("digging under a base jack is refused: \"%s\"", Newest.c_str()));
            // Probes 15 cm below the floor at the jack itself, so the refusal is tested on the
            // ground as well as by its message.
            Runner.Check(C.Terrain->IsSolidAt(FVector(TowerOrigin.X, TowerOrigin.Y, F - 15.0)), "the ground under the jack is still there");
            Pawn->Inventory->SetActiveSlot(1);
        }
        if (Runner.After(1.7f))
        {
            Runner.NextStep();
        }
        break;
    }
    case 5:
    {
        if (C.bFirstTickOfStep)
        {
            Teleport(Pawn, FVector(-1250.0, -1095.0, F + 100.0));
            S.StartFeet = 0.0;
        }
        // Aims relative to the worker on each tick, 300 cm ahead and 40 cm up, so the view keeps
        // facing the ladder while the height changes.
        AZorvAutoTest::LookAt(Pawn, Pawn->GetActorLocation() + FVector(0.0, 300.0, 40.0));
        if (Runner.After(0.3f))
        {
            // Measured once, 0.3 s after the teleport from 100 cm above the floor, so that the
            // drop is not part of the climb.
            if (S.StartFeet == 0.0)
            {
                S.StartFeet = ZorvAutoTest::PawnFeetZ(Pawn);
            }
            Pawn->AddMovementInput(FVector(0.0, 1.0, 0.0), 1.0f);
        }
        if (Runner.AtTime(0.9f))
        {
            Runner.Shot("04_climbing");
        }
        if (Runner.After(2.0f))
        {
            const double Feet = ZorvAutoTest::PawnFeetZ(Pawn);
            const double Deck = S.OriginZ + DeckTopAboveOrigin;
            const UCharacterMovementComponent* Move = Pawn->GetCharacterMovement();
            const bool bWalking = Move && Move->IsMovingOnGround();
            // Waits until the feet are near deck height and the worker stands on something; being
            // level with the deck while still on the ladder is not enough. At 395 cm above the
            // origin and walking, the wait ends (limit 394) and the 20 cm check passes, as 409 -
            // 395 = 14. After 12 s the checks run anyway and report the failure.
            if ((Feet > Deck - 15.0 && bWalking) || Runner.After(12.0f))
            {
                Runner.Check(Feet - S.StartFeet > 380.0, Str::Printf("climbed the scaffold ladders %.1f m", (Feet - S.StartFeet) / 100.0));
                Runner.Check(std::fabs(Feet - Deck) < 20.0 && bWalking, Str::Printf("stepped off onto the top deck (feet %.0f cm vs deck %.0f, walking=%d)", Feet - S.OriginZ,
                                                                                   DeckTopAboveOrigin, int32(bWalking)));
                Runner.NextStep();
            }
        }
        break;
    }
    case 6:
        if (C.bFirstTickOfStep)
        {
            AZorvAutoTest::LookAt(Pawn, FVector(TowerOrigin.X, -880.0, F + 100.0));
        }
        if (Runner.AtTime(1.0f))
        {
            Runner.Shot("05_on_top");
        }
        if (Runner.AtTime(1.2f))
        {
            Teleport(Pawn, FVector(-1550.0, -1330.0, S.GroundZ + 200.0));
            // Gravity goes off so that the worker stays at the rim for the second until the
            // screenshot.
            ZorvAutoTest::SetGravityScale(Pawn, 0.f);
            AZorvAutoTest::LookAt(Pawn, FVector(SitePoint.X, SitePoint.Y, F + 200.0));
        }
        if (Runner.AtTime(2.2f))
        {
            Runner.Shot("06_tower_from_rim");
        }
        if (Runner.After(2.5f))
        {
            Runner.Finish();
        }
        break;
    default:
        break;
    }
}
} // namespace ZorvScenarios
