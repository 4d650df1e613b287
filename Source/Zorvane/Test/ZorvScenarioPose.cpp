// "pt1pose": posed shots of the held bucket for tuning its pose. Candidate pose texts from the
// command line first ("-ZorvPoseList=a;b", "-ZorvPoseWhich=0|1|2", "-ZorvPoseOnly"), then nine
// first-person poses, a crewmate's arm frozen at points of four strokes, and the crewmate
// holding the bucket out, tipping it and carrying it. Each picture is judged by where the bucket
// or the crewmate shows in it.

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Render/Components/AnimMontage.h"
#include "Engine/Render/Components/SkeletalMeshComponent.h"
#include "Engine/World/MovementComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Player/ZorvBucketPose.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestFeel.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvScenarioFeelSteps.h"
#include "Zorvane/Test/ZorvShotRegion.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <cmath>

namespace
{
// These four outlive a single tick: step 1 fills PoseList and PoseWhich from the command line,
// SpawnCrewmate sets PoseCrewmate, and ArmPose keeps the montage it froze in PoseMontage.
TArray<FString> PoseList;
int32 PoseWhich = 0;
TWeakObjectPtr<AZorvCharacter> PoseCrewmate;
TWeakObjectPtr<UAnimMontage> PoseMontage;

enum class EFill : uint8
{
    Empty,
    Half,
    Full,
};

// One row of the table below. FirstPerson applies it on the step's first tick and picks the sight
// to judge from it: a Reach above 0 means held out, otherwise a PourPhase of 0 or more means
// tipped, otherwise carried.
struct FFirstPersonPose
{
    const char* Name;
    float Reach;
    // Negative means no tipping, so 0 is already a valid point of the tip.
    float PourPhase;
    EFill Fill;
    // Degrees below the horizon, written positive; FirstPerson negates it for the control
    // rotation, so 40 becomes a pitch of -40.
    float PitchDown;
};

const FFirstPersonPose FirstPersonPoses[] = {
    {"fp_carry_empty", 0.f, -1.f, EFill::Empty, 8.f},     {"fp_carry_full", 0.f, -1.f, EFill::Full, 8.f},
    {"fp_carry_full_down", 0.f, -1.f, EFill::Full, 45.f}, {"fp_reach", 1.f, -1.f, EFill::Empty, 40.f},
    {"fp_reach_half", 1.f, -1.f, EFill::Half, 40.f},      {"fp_tip_a", 0.f, 0.15f, EFill::Full, 18.f},
    {"fp_tip_b", 0.f, 0.40f, EFill::Full, 18.f},          {"fp_tip_c", 0.f, 0.58f, EFill::Full, 18.f},
    {"fp_tip_d", 0.f, 0.82f, EFill::Full, 18.f},
};
// Must equal the number of rows above: StepPt1Pose uses it both as the bound for indexing the
// table and as the offset at which the crewmate's steps begin.
constexpr int32 FirstPersonCount = 9;

const char* const ArmAnims[] = {"MM_Attack_01", "MM_Attack_02", "MM_Attack_03", "MM_ChargedAttack"};
// Seconds into the stroke. Four animations at six positions make the 24 arm steps; the 6 in
// ArmPose and the 24 and 25 in StepPt1Pose and CrewmateBucket are written out, so they have to
// change with these arrays.
const float ArmPositions[] = {0.1f, 0.18f, 0.26f, 0.34f, 0.45f, 0.6f};
// The positions shot by default: the stroke's start, its swing and its end. The hand's place is
// logged at every position; -ZorvFeelEveryShot shoots them all for a look by eye.
const bool ArmPositionShot[] = {true, false, false, false, true, true};

// Where a pose puts what the picture is of. The bucket's tin shows grey against the meadow:
// carried and tipped at the lower right, held out in the middle; a crewmate's hard hat and
// shirt show gold in the middle of the picture.
enum class EPoseSight : uint8
{
    CarriedBucket,
    HeldOutBucket,
    TippedBucket,
    Crewmate,
};

// All three regions are measured and logged whichever one is judged, so a failed pose still tells
// where the tin or the gold did show. The bounds are fractions of the picture.
void JudgePose(AZorvAutoTest& R, const FString& Name, EPoseSight Sight, const FImage& Shot)
{
    const FZorvShotRegion LowerRight = FZorvShotRegion::Measure(Shot, 0.55f, 0.5f, 0.74f, 0.74f);
    const FZorvShotRegion Middle = FZorvShotRegion::Measure(Shot, 0.3f, 0.3f, 0.7f, 0.74f);
    const FZorvShotRegion Column = FZorvShotRegion::Measure(Shot, 0.44f, 0.05f, 0.62f, 0.65f);
    UE_LOG(LogZorvane, Display, "AUTOTEST pose %s: lower right %s; middle %s; middle column %s", Name.c_str(), LowerRight.Describe().c_str(),
           Middle.Describe().c_str(), Column.Describe().c_str());
    switch (Sight)
    {
    case EPoseSight::CarriedBucket:
        // The share is compared unrounded but printed to two places, so 0.076 reads as 0.08 in the
        // message and still fails.
        R.Check(LowerRight.MetalShare >= 0.08f, Str::Printf("%s: the bucket carried at the lower right (%.2f of it tin)", Name.c_str(), LowerRight.MetalShare));
        break;
    case EPoseSight::HeldOutBucket:
        R.Check(Middle.MetalShare >= 0.09f, Str::Printf("%s: the bucket held out in the middle (%.2f of it tin)", Name.c_str(), Middle.MetalShare));
        break;
    case EPoseSight::TippedBucket:
        // Same region as the carried bucket but a higher bar: a tin share of 0.12 passes as
        // carried and fails as tipped.
        R.Check(LowerRight.MetalShare >= 0.2f, Str::Printf("%s: the bucket turned over at the lower right (%.2f of it tin)", Name.c_str(), LowerRight.MetalShare));
        break;
    case EPoseSight::Crewmate:
        R.Check(Column.GoldShare >= 0.03f, Str::Printf("%s: the crewmate stands in the middle (%.2f of it hard hat and shirt)", Name.c_str(), Column.GoldShare));
        break;
    }
}

void JudgedPose(AZorvAutoTest& R, const FString& Name, EPoseSight Sight)
{
    // Name and Sight are captured by value, so the callback does not depend on the caller's
    // string, which is often a temporary.
    R.JudgeShot(Name, [Name, Sight](AZorvAutoTest& Runner, const FImage& Shot) { JudgePose(Runner, Name, Sight, Shot); });
}

void SetTipPourState(AZorvCharacter* Character)
{
    Character->PourClods = 10;
    Character->PourFraction = 1.f;
    Character->PourColor = FLinearColor(0.25f, 0.15f, 0.075f, 1.f);
}

// Works on whatever item is in the active slot and does nothing when there is none. A tool that is
// not a container counts as capacity 0 and so ends up emptied, even for Full. Half of a 12 litre
// bucket would be 6 litres.
void FillBucket(const FZorvScenarioContext& C, EFill Fill)
{
    FZorvItemInstance* Item = C.Character->Inventory->GetActiveItemPtr();
    if (!Item)
    {
        return;
    }
    const UZorvToolDef* Tool = Item->Tool.Get();
    const float Capacity = Tool && Tool->ToolClass == EZorvToolClass::Container ? Tool->CapacityLitres : 0.f;
    const float Amount = Fill == EFill::Full ? Capacity : (Fill == EFill::Half ? Capacity * 0.5f : 0.f);
    if (Amount > 0.f)
    {
        Item->Resource = C.Registry ? C.Registry->FindResource(FName("Soil")) : nullptr;
        Item->Amount = Amount;
    }
    else
    {
        Item->Resource = nullptr;
        Item->Amount = 0.f;
    }
    // The item was edited through its pointer, so the inventory has to be told of the change.
    C.Character->Inventory->MarkChanged();
}

void Turn(const FZorvScenarioContext& C, double Pitch)
{
    if (C.Controller)
    {
        // The yaw is fixed at 30 degrees so that the first-person shots differ in pitch but not in
        // the direction they face.
        C.Controller->SetControlRotation(FRotator(Pitch, 30.0, 0.0));
    }
}

void Candidate(FZorvScenarioContext& C, int32 K)
{
    AZorvAutoTest& R = C.Runner;
    AZorvCharacter* Pawn = C.Character;
    if (C.bFirstTickOfStep)
    {
        FZorvBucketPose& Pose = FZorvBucketPose::Get();
        FZorvBucketPoseEntry& Entry = PoseWhich == 0 ? Pose.Carry : (PoseWhich == 1 ? Pose.Reach : Pose.Tip);
        // Entry refers into the shared pose, so the parsed values take effect there and nothing
        // here puts the old ones back: the first-person poses that follow are shot with the last
        // candidate in place.
        FZorvBucketPose::ParseOverride(PoseList[size_t(K)], Entry.Location, Entry.Rotation, Entry.Extra);
        FillBucket(C, EFill::Full);
        Pawn->ReachBlendOverride = PoseWhich == 1 ? 1.f : 0.f;
        Pawn->PourPhaseOverride = PoseWhich == 2 ? 0.45f : -1.f;
        if (PoseWhich == 2)
        {
            SetTipPourState(Pawn);
        }
        Turn(C, PoseWhich == 1 ? -40.0 : -8.0);
        FeelLog(Str::Printf("AUTOTEST pose: candidate %d = %s", K, PoseList[size_t(K)].c_str()));
    }
    // The pose is set on the first tick, shot at 0.5 s and left at 0.65 s, so that it has time to
    // settle before the picture and is not changed right at the shot.
    if (R.AtTime(0.5f))
    {
        JudgedPose(R, Str::Printf("cand_%02d", K), PoseWhich == 1 ? EPoseSight::HeldOutBucket : (PoseWhich == 2 ? EPoseSight::TippedBucket : EPoseSight::CarriedBucket));
    }
    if (R.After(0.65f))
    {
        R.NextStep();
    }
}

void FirstPerson(FZorvScenarioContext& C, const FFirstPersonPose& Row)
{
    AZorvAutoTest& R = C.Runner;
    if (C.bFirstTickOfStep)
    {
        FillBucket(C, Row.Fill);
        C.Character->ReachBlendOverride = Row.Reach;
        C.Character->PourPhaseOverride = Row.PourPhase;
        if (Row.PourPhase >= 0.f)
        {
            SetTipPourState(C.Character);
        }
        Turn(C, -Row.PitchDown);
    }
    if (R.AtTime(0.5f))
    {
        JudgedPose(R, Row.Name, Row.Reach > 0.f ? EPoseSight::HeldOutBucket : (Row.PourPhase >= 0.f ? EPoseSight::TippedBucket : EPoseSight::CarriedBucket));
    }
    if (R.After(0.65f))
    {
        R.NextStep();
    }
}

void SpawnCrewmate(FZorvScenarioContext& C)
{
    AZorvCharacter* Pawn = C.Character;
    // Ends the frozen reach and tip of the first-person poses on the player before the crewmate
    // becomes the subject.
    Pawn->ReachBlendOverride = -1.f;
    Pawn->PourPhaseOverride = -1.f;
    const FVector At = Pawn->GetActorLocation();
    AZorvCharacter* Mate = ZorvAutoTest::SpawnCrewWorker(C.World, At + FVector(230.0, 120.0, 0.0), 120.f);
    if (Mate)
    {
        UZorvToolDef* Bucket = C.Registry ? C.Registry->FindTool(FName("Bucket")) : nullptr;
        FZorvItemInstance Item = FZorvItemInstance::MakeTool(Bucket);
        Item.Resource = C.Registry ? C.Registry->FindResource(FName("Soil")) : nullptr;
        Item.Amount = Bucket ? Bucket->CapacityLitres : 0.f;
        Mate->Inventory->SetSlot(0, Item);
        Mate->Inventory->SetActiveSlot(0);
    }
    // Stays null when the spawn failed, which makes StepPt1Pose finish the run.
    PoseCrewmate = Mate;
    AZorvAutoTest::LookAt(Pawn, At + FVector(230.0, 120.0, -30.0));
}

void ArmPose(FZorvScenarioContext& C, AZorvCharacter* Mate, int32 M)
{
    AZorvAutoTest& R = C.Runner;
    // M counts through all positions of one animation before the next: M = 14 gives animation 2
    // and position 2, MM_Attack_03 at 0.26 s.
    const char* Anim = ArmAnims[M / 6];
    const float Position = ArmPositions[M % 6];
    USkeletalMeshComponent* Body = Mate->Body.Get();
    if (C.bFirstTickOfStep && Body && Body->GetSkeletalMesh())
    {
        Body->StopMontage();
        // Cleared first so that a failed load leaves it invalid and the seek and pause below are
        // skipped.
        PoseMontage.Reset();
        if (UAnimSequence* Sequence = AZorvCharacter::LoadAttackAnimation(Anim))
        {
            UAnimMontage* Montage = UAnimMontage::CreateSlotAnimationAsDynamicMontage(Sequence, FName("DefaultSlot"), 0.f, 0.f, 1);
            if (Montage)
            {
                Body->PlayMontage(Montage, 1.f);
                PoseMontage = Montage;
            }
        }
        if (PoseMontage.IsValid())
        {
            // The montage has to be playing before it can be moved to the position, and is paused
            // there to hold the arm still for the shot.
            Body->SetMontagePosition(Position);
            Body->PauseMontage();
        }
    }
    if (R.AtTime(0.3f))
    {
        FVector Local = FVector::ZeroVector;
        if (Body)
        {
            // Taken from world space into the crewmate's own frame, so the logged offsets do not
            // depend on where it stands or faces.
            Local = Mate->GetActorTransform().InverseTransformPosition(Body->GetSocketLocation(FName("hand_r")));
        }
        FeelLog(Str::Printf("AUTOTEST pose: %s at %.2f s: hand_r forward %.0f, right %.0f, up %.0f cm (from the capsule centre)", Anim, Position, Local.X,
                            Local.Y, Local.Z));
        if (ArmPositionShot[M % 6] || FParse::Param(FCommandLine::Get(), "ZorvFeelEveryShot"))
        {
            // Rounded because a product such as 0.34 times 100 may fall just below the whole
            // number in floating point, and a plain cast would then name the shot 33.
            JudgedPose(R, Str::Printf("tp_arm_%s_%02d", Anim, int32(std::lround(Position * 100.f))), EPoseSight::Crewmate);
        }
    }
    if (R.After(0.45f))
    {
        R.NextStep();
    }
}

void CrewmateBucket(FZorvScenarioContext& C, AZorvCharacter* Mate, int32 M)
{
    AZorvAutoTest& R = C.Runner;
    if (M == 24)
    {
        if (C.bFirstTickOfStep)
        {
            if (USkeletalMeshComponent* Body = Mate->Body.Get())
            {
                // The last arm step leaves its montage paused; without this the frozen stroke
                // would stay on while the bucket is held out.
                Body->StopMontage();
            }
            Mate->ReachBlendOverride = 1.f;
        }
        if (R.AtTime(0.8f))
        {
            JudgedPose(R, "tp_vac", EPoseSight::Crewmate);
        }
        if (R.After(1.f))
        {
            // The tip is set up here, on leaving the reach, so step 25 has no first-tick set-up of
            // its own and relies on this one having run.
            Mate->ReachBlendOverride = -1.f;
            Mate->PourPhaseOverride = 0.45f;
            Mate->PourClods = 10;
            Mate->PourFraction = 1.f;
            R.NextStep();
        }
    }
    else if (M == 25)
    {
        if (R.AtTime(0.8f))
        {
            JudgedPose(R, "tp_tip", EPoseSight::Crewmate);
        }
        if (R.After(1.f))
        {
            // With both overrides released, the remaining step shows the plain carry.
            Mate->PourPhaseOverride = -1.f;
            R.NextStep();
        }
    }
    else
    {
        if (R.AtTime(1.2f))
        {
            JudgedPose(R, "tp_carry", EPoseSight::Crewmate);
        }
        if (R.After(1.4f))
        {
            Mate->Destroy();
            R.Finish();
        }
    }
}
} // namespace

void StepPt1Pose(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    if (R.Step == 0)
    {
        if (R.After(4.f) && C.Terrain && C.Terrain->VoxelWorld && C.GameState && C.Registry)
        {
            const FVector Claim = ZorvAutoTestFeel::ClaimCentre(C.Terrain);
            const double X = Claim.X + 600.0;
            const double Y = Claim.Y - 500.0;
            double Z = 0.0;
            // Z is passed in to receive the ground height; the character is then placed 100 cm
            // above it.
            ZorvAutoTestFeel::ProbeGround(C.World, C.Terrain, X, Y, Z);
            if (UCharacterMovementComponent* Move = C.Character->GetCharacterMovement())
            {
                // Stops any fall or walk from before the teleport from carrying the character off
                // the spot.
                Move->Velocity = FVector::ZeroVector;
            }
            C.Character->SetActorLocation(FVector(X, Y, Z + 100.0), false, nullptr, ETeleportType::TeleportPhysics);
            // FillBucket fills the active item, so slot 1 has to hold the bucket for the poses to
            // show it.
            C.Character->Inventory->SetActiveSlot(1);
            R.NextStep();
        }
        return;
    }
    if (R.Step == 1 && C.bFirstTickOfStep)
    {
        // Read before N is computed below, because the list's length decides what step 1 itself
        // does. Empty entries are dropped, so "a;;b" gives two candidates.
        PoseList.clear();
        FString Text;
        if (FParse::Value(FCommandLine::Get(), "ZorvPoseList=", Text))
        {
            for (FString& Entry : Str::Split(Text, ";"))
            {
                if (!Entry.empty())
                {
                    PoseList.push_back(std::move(Entry));
                }
            }
        }
        int32 Which = 0;
        if (FParse::Value(FCommandLine::Get(), "ZorvPoseWhich=", Which))
        {
            PoseWhich = Which;
        }
    }
    // Steps map to poses by offset. With two candidates, steps 1 and 2 shoot them, steps 3 to 11
    // the first-person poses, steps 12 to 35 the arm (M 0 to 23), and steps 36 to 38 the
    // crewmate's bucket (M 24 to 26).
    const int32 K = R.Step - 1;
    const int32 N = int32(PoseList.size());
    if (K < N)
    {
        Candidate(C, K);
        return;
    }
    // The flag counts only along with a list; without candidates the full set is shot.
    if (N > 0 && FParse::Param(FCommandLine::Get(), "ZorvPoseOnly"))
    {
        R.Finish();
        return;
    }
    const int32 J = K - N;
    if (J < FirstPersonCount)
    {
        FirstPerson(C, FirstPersonPoses[J]);
        return;
    }
    // Spawning shares its tick with the first arm pose, so ArmPose still sees the first tick of
    // the step and sets up its montage.
    if (J == FirstPersonCount && C.bFirstTickOfStep)
    {
        SpawnCrewmate(C);
    }
    // Looked up afresh each tick through the weak pointer, so a crewmate that is gone ends the
    // run.
    AZorvCharacter* Mate = PoseCrewmate.Get();
    if (!Mate)
    {
        R.Finish();
        return;
    }
    const int32 M = J - FirstPersonCount;
    if (M < 24)
    {
        ArmPose(C, Mate, M);
    }
    else
    {
        CrewmateBucket(C, Mate, M);
    }
}
