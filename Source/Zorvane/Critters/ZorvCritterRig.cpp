/*
 * Poses a critter's skeleton from a pose request and a gait. Bind must succeed first: it looks up
 * the bones, stores the reference pose in component space and derives the turning axes from the
 * model itself. Pose then clears the per-bone deltas, adds up walking, sitting and gesture turns,
 * settles the tail and writes the result to the mesh. The deltas last for one call, while the
 * clock, gait phase and leg phases carry over between frames.
 */
#include "Zorvane/Critters/ZorvCritterRig.h"

#include "Engine/Core/Math/Math.h"
#include "Engine/Render/Components/PoseableMeshComponent.h"
#include "Engine/Render/Components/SkeletalMesh.h"

#include <algorithm>
#include <cmath>

namespace
{
using B = EZorvCritterRigBone;
constexpr float Pi = 3.14159265358979f;

float Clamp01(float V)
{
    return std::clamp(V, 0.f, 1.f);
}

float Smooth(float X)
{
    X = Clamp01(X);
    return X * X * (3.f - 2.f * X);
}

float Frac(float X)
{
    return X - std::floor(X);
}

// Axis must have unit length; the constant turns degrees into half an angle in radians, as a
// quaternion needs.
FQuat AboutAxis(const FVector& Axis, float Degrees)
{
    const double Half = 0.008726646 * double(Degrees);
    return FQuat(Axis.X * std::sin(Half), Axis.Y * std::sin(Half), Axis.Z * std::sin(Half), std::cos(Half));
}

// One leg's three bones and its place in the stride. Offsets are fractions of a gait cycle, and
// bFront picks between the arm and the thigh formulas in Pose.
struct FLeg
{
    B Upper, Middle, Lower;
    float WalkOffset, RunOffset;
    bool bFront;
};

// The footfall order: hind left, front left, hind right, front right at a walk; the run pairs
// the front legs and the hind legs.
constexpr FLeg Legs[4] = {
    {B::UpperArmL, B::ForearmL, B::HandL, 0.25f, 0.0f, true},
    {B::UpperArmR, B::ForearmR, B::HandR, 0.75f, 0.1f, true},
    {B::ThighL, B::ShinL, B::FootL, 0.0f, 0.5f, false},
    {B::ThighR, B::ShinR, B::FootR, 0.5f, 0.6f, false},
};
} // namespace

const char* FZorvCritterRig::BoneName(EZorvCritterRigBone Slot)
{
    // The names are indexed by the enum's value, so their order must match the enum. Bind looks
    // bones up by these names, and one missing from the skeleton makes it fail.
    static const char* const Names[NumSlots] = {"root", "pelvis", "spine", "chest", "neck", "head", "jaw", "mouth",
                                                "tail1", "tail2", "tail3", "upperarm_l", "forearm_l", "hand_l",
                                                "thigh_l", "shin_l", "foot_l", "upperarm_r", "forearm_r", "hand_r",
                                                "thigh_r", "shin_r", "foot_r"};
    const int32 I = int32(Slot);
    return I >= 0 && I < NumSlots ? Names[I] : "";
}

FVector FZorvCritterRig::PickAxisSign(const FVector& Axis, const FVector& V, const FVector& Reference)
{
    // Tries a small turn and keeps the axis direction that moves V towards Reference. This works
    // because Bind passes vectors at right angles, so the dot product starts at zero.
    const FVector Turned = FQuat(Axis, 0.1).RotateVector(V);
    return (Turned | Reference) > 0.0 ? Axis : -Axis;
}

bool FZorvCritterRig::IsLive() const
{
    return bBound && Mesh.Get() && Mesh.Get()->GetSkeletalMesh();
}

bool FZorvCritterRig::Bind(UPoseableMeshComponent* InMesh)
{
    // Cleared first, so a bind that fails halfway leaves the rig not live and Pose does nothing.
    bBound = false;
    Mesh = InMesh;
    const USkeletalMesh* Asset = InMesh ? InMesh->GetSkeletalMesh() : nullptr;
    if (!Asset)
    {
        return false;
    }
    const size_t Count = Asset->Bones.size();
    Parents.assign(Count, -1);
    RefPose.assign(Count, FTransform::Identity);
    for (size_t I = 0; I < Count; ++I)
    {
        const FSkeletalBone& Bone = Asset->Bones[I];
        Parents[I] = Bone.Parent;
        // Needs parents stored before their children, because the parent's component-space
        // transform is read while the list is still being filled.
        RefPose[I] = Bone.Parent >= 0 ? Bone.RefLocal * RefPose[size_t(Bone.Parent)] : Bone.RefLocal;
    }
    for (int32 Slot = 0; Slot < NumSlots; ++Slot)
    {
        BoneIndex[size_t(Slot)] = Asset->FindBone(FName(BoneName(EZorvCritterRigBone(Slot))));
        if (BoneIndex[size_t(Slot)] < 0)
        {
            return false;
        }
    }
    RotDelta.assign(Count, FQuat::Identity);
    MoveDelta.assign(Count, FVector::ZeroVector);

    auto RefPos = [this](B Slot) { return RefPose[size_t(Index(Slot))].GetTranslation(); };
    Up = FVector(0, 0, 1);
    const FVector Span = RefPos(B::Head) - RefPos(B::Pelvis);
    // Forward is the flat direction from pelvis to head. If the head sits right above the pelvis
    // there is none, and +X stands in.
    Forward = (std::fabs(Span.X) <= 0.0001 && std::fabs(Span.Y) <= 0.0001) ? FVector(1, 0, 0) : FVector(Span.X, Span.Y, 0).GetSafeNormal();
    Right = (Up ^ Forward).GetSafeNormal();
    // The yaw that turns the model's forward onto +X: a model built facing +Y gets -90.
    YawOffset = -float(std::atan2(Forward.Y, Forward.X) * 57.29577951308232);
    SideSign = ((RefPos(B::ThighL) - RefPos(B::Pelvis)) | Right) >= 0.0 ? 1.f : -1.f;
    // Positive pitch raises what points forward, which also swings a hanging leg forward and
    // lowers a tail that points backward.
    PitchAxis = (FQuat(Right, 0.1).RotateVector(Forward) | Up) > 0.0 ? Right : -Right;
    YawAxis = PickAxisSign(Up, Forward, Right);
    // Positive roll lowers the Right side, whichever way the model was built.
    RollAxis = (FQuat(Forward, 0.1).RotateVector(Right) | Up) >= 0.0 ? -Forward : Forward;
    Tail2Ref = RefPos(B::Tail2);
    Tail3Ref = RefPos(B::Tail3);
    // The last tail bone has no child to mark its end, so the tip is placed 0.6 of the previous
    // segment's length beyond it.
    TailTip = Tail3Ref + (Tail3Ref - Tail2Ref) * 0.6;
    // Rest heights come from the reference pose but are capped at 8: an end at 12 rests at 8, one
    // at 5 stays at 5.
    TailRest = {float(std::min(Tail2Ref.Z, 8.0)), float(std::min(Tail3Ref.Z, 8.0)), float(std::min(TailTip.Z, 8.0))};
    bBound = true;
    return true;
}

void FZorvCritterRig::AddBoneRotation(EZorvCritterRigBone Slot, float PitchDeg, float YawDeg, float RollDeg)
{
    const int32 Bone = Index(Slot);
    if (Bone < 0 || Bone >= int32(RotDelta.size()))
    {
        return;
    }
    // Within one call roll acts first, then pitch, then yaw, around the model's axes rather than
    // the bone's own. The result goes on top of earlier turns of the same bone, so the order of
    // calls matters when their axes differ.
    FQuat R = FQuat::Identity;
    if (RollDeg != 0.f)
    {
        R = AboutAxis(RollAxis, RollDeg) * R;
    }
    if (PitchDeg != 0.f)
    {
        R = AboutAxis(PitchAxis, PitchDeg) * R;
    }
    if (YawDeg != 0.f)
    {
        R = AboutAxis(YawAxis, YawDeg) * R;
    }
    RotDelta[size_t(Bone)] = R * RotDelta[size_t(Bone)];
}

void FZorvCritterRig::AddBoneTranslation(EZorvCritterRigBone Slot, const FVector& ForwardRightUp)
{
    const int32 Bone = Index(Slot);
    if (Bone >= 0 && Bone < int32(MoveDelta.size()))
    {
        MoveDelta[size_t(Bone)] += Forward * ForwardRightUp.X + Right * ForwardRightUp.Y + Up * ForwardRightUp.Z;
    }
}

FVector FZorvCritterRig::PosedPoint(int32 Bone, const FVector& Point) const
{
    FVector P = Point;
    // Carries a point given in the reference pose up through its ancestors, turning it about each
    // bone's reference position. It gives the posed place without writing to the mesh, which lets
    // SettleTail try out angles.
    for (int32 B = Bone; B >= 0 && B < int32(RefPose.size()); B = Parents[size_t(B)])
    {
        const FVector RefPos = RefPose[size_t(B)].GetTranslation();
        P = RefPos + RotDelta[size_t(B)].RotateVector(P - RefPos) + MoveDelta[size_t(B)];
    }
    return P;
}

void FZorvCritterRig::SettleTail(float Weight)
{
    const B Segments[3] = {B::Tail1, B::Tail2, B::Tail3};
    const FVector Ends[3] = {Tail2Ref, Tail3Ref, TailTip};
    // Runs from the base of the tail outward, because each segment's end height depends on the
    // turns already settled before it.
    for (int32 S = 0; S < 3; ++S)
    {
        const int32 Bone = Index(Segments[S]);
        const float Rest = TailRest[size_t(S)];
        FQuat& Delta = RotDelta[size_t(Bone)];
        const FQuat Kept = Delta;
        // The trial angle stays in Delta after the call, so the last call in a branch is what sets
        // the segment's turn. Trials start from Kept and therefore don't pile up.
        auto EndHeightAt = [&](float PitchDeg) {
            Delta = AboutAxis(PitchAxis, PitchDeg) * Kept;
            return float(PosedPoint(Bone, Ends[S]).Z);
        };
        const float H = float(PosedPoint(Bone, Ends[S]).Z);
        if (H < Rest)
        {
            // Sunk below its rest: lift it (negative pitch raises what points backward).
            if (EndHeightAt(-100.f) < Rest)
            {
                continue;
            }
            // Lo is an angle known to reach the rest and Hi one that falls short. Fourteen
            // halvings narrow 100 degrees to under 0.01, and ending on Lo keeps the segment from
            // staying below its rest.
            float Lo = -100.f, Hi = 0.f;
            for (int32 Step = 0; Step < 14; ++Step)
            {
                const float Mid = 0.5f * (Lo + Hi);
                (EndHeightAt(Mid) < Rest ? Hi : Lo) = Mid;
            }
            EndHeightAt(Lo);
        }
        else if (Weight > 0.01f && H > Rest + 0.5f)
        {
            // Sitting up: lay the tail down onto its rest, as far as the weight says. The
            // first 10 degree step that reaches the rest brackets the turn: a long segment
            // swung the whole 100 degrees passes straight down and comes back up above it.
            float Hi = 10.f;
            while (Hi <= 100.f && EndHeightAt(Hi) > Rest)
            {
                Hi += 10.f;
            }
            if (Hi > 100.f)
            {
                // No step reached the rest, so the turn from before the trials is put back.
                Delta = Kept;
                continue;
            }
            float Lo = Hi - 10.f;
            for (int32 Step = 0; Step < 14; ++Step)
            {
                const float Mid = 0.5f * (Lo + Hi);
                (EndHeightAt(Mid) > Rest ? Lo : Hi) = Mid;
            }
            // Lo is the last angle still above the rest. With a weight of 0.5 and Lo at 40, the
            // segment turns 20 degrees.
            EndHeightAt(Clamp01(Weight) * Lo);
        }
    }
}

void FZorvCritterRig::WriteBones()
{
    UPoseableMeshComponent* Target = Mesh.Get();
    // The delta arrays are sized for the skeleton that was bound; a mesh with another bone count
    // is left untouched.
    if (!Target || Target->GetNumBoneSpaceTransforms() != int32(RefPose.size()))
    {
        return;
    }
    for (size_t I = 0; I < RefPose.size(); ++I)
    {
        const FVector T = RefPose[I].GetTranslation();
        FTransform P = RefPose[I];
        // A bone turns about its own reference position, so its turn doesn't shift it; MoveDelta
        // does that.
        P.Translation = RotDelta[I].RotateVector(P.Translation - T) + T + MoveDelta[I];
        P.Rotation = RotDelta[I] * P.Rotation;
        // Relative to the parent's reference pose, so a bone's delta and its ancestors' compose
        // down the chain exactly as PosedPoint walks them up.
        FTransform Local = Parents[I] >= 0 ? P.GetRelativeTransform(RefPose[size_t(Parents[I])]) : P;
        // A rotation of almost zero length can't be normalised, so identity replaces it.
        if (Local.Rotation.SizeSquared() < 1e-8)
        {
            Local.Rotation = FQuat::Identity;
        }
        else
        {
            Local.Rotation.Normalize();
        }
        Target->SetBoneLocalTransform(int32(I), Local);
    }
    Target->RefreshBoneTransforms();
}

void FZorvCritterRig::Pose(const FZorvCritterPose& C, const FZorvCritterGait& G, float Dt)
{
    if (!IsLive() || Dt <= 0.f)
    {
        return;
    }
    // The steps below add to the deltas, so without this reset last frame's pose would be added
    // again.
    std::fill(RotDelta.begin(), RotDelta.end(), FQuat::Identity);
    std::fill(MoveDelta.begin(), MoveDelta.end(), FVector::ZeroVector);
    Clock += Dt;

    // M is the strength of the gait, from 0 to 1. Sitting or rearing fully leaves 0.15 of it.
    // FullGaitSpeed divides here and StrideCm below, so neither may be zero.
    const float M = (1.f - 0.85f * Clamp01(C.Sit + C.Rear)) * Clamp01(C.Speed / G.FullGaitSpeed);
    const float U = Clamp01(C.Run);
    if (C.Speed > 1.f)
    {
        // The phase follows distance, not time, which ties the steps to the ground covered. At a
        // walk with a stride of 20 cm, moving 4 cm advances it by 0.2; a full run stretches the
        // stride to 1.7 times.
        GaitPhase = Frac(GaitPhase + C.Speed * Dt / ((1.f + 0.7f * U) * G.StrideCm));
    }
    const float S1 = std::sin(2.f * Pi * GaitPhase);

    // Share of the cycle a foot spends on the ground: 0.62 at a walk, 0.42 at a full run. It and
    // SwingShare must add up to 1, or the leg would jump when it changes over.
    const float Stance = 0.62f - 0.2f * U;
    const float SwingShare = 0.38f + 0.2f * U;
    const float SwingAmp = M * G.SwingDeg * (1.f + 0.5f * U);
    const float LiftAmp = M * G.LiftDeg * (1.f + 0.3f * U);
    for (int32 L = 0; L < 4; ++L)
    {
        const FLeg& Leg = Legs[L];
        // Blends the footfall pattern from walk to run. Front right at U = 0.5 has the offset
        // 0.425, so a gait phase of 0.7 gives 1.125, wrapped to 0.125.
        const float D = Frac(Leg.WalkOffset + (Leg.RunOffset - Leg.WalkOffset) * U + GaitPhase);
        float E = 0.f, F = 0.f;
        if (D >= Stance)
        {
            // In the air the leg swings from -1 to 1 while E rises and falls. On the ground F runs
            // evenly back from 1 to -1, so the two parts meet at both ends.
            const float Gs = (D - Stance) / SwingShare;
            E = std::sin(Pi * Gs);
            F = 2.f * Smooth(Gs) - 1.f;
        }
        else
        {
            F = 1.f - 2.f * D / Stance;
        }
        // A step counts when the leg passes from swing to ground, such as from 0.9 to 0.05, and
        // the gait is strong enough. LegPhase still has to hold last frame's value here.
        if (LegPhase[size_t(L)] >= Stance && D < Stance && M > 0.3f)
        {
            ++Footfalls;
        }
        LegPhase[size_t(L)] = D;
        E *= LiftAmp;
        if (Leg.bFront)
        {
            const float Upper = 0.25f * E + F * SwingAmp;
            AddBoneRotation(Leg.Upper, Upper);
            AddBoneRotation(Leg.Middle, -E);
            // Takes back the turns of the two bones above, so the three add up to -0.5 E and the
            // hand keeps its angle to the body on the ground. With E = 10 and a swing of 20 they
            // are 22.5, -10 and -17.5.
            AddBoneRotation(Leg.Lower, E - Upper - 0.5f * E);
        }
        else
        {
            const float J = 0.2f * E + F * SwingAmp;
            AddBoneRotation(Leg.Upper, J);
            AddBoneRotation(Leg.Middle, -0.9f * E);
            // The same balance for a hind leg, whose three turns add up to 0.35 E.
            AddBoneRotation(Leg.Lower, 0.35f * E - (J - 0.9f * E));
        }
    }

    // Both terms rise twice per cycle; the walking bob fades out as the running one comes in.
    AddBoneTranslation(B::Root, FVector(0, 0, (0.5f - 0.5f * std::cos(4.f * Pi * GaitPhase)) * G.Bob * (1.f - U) * M + std::fabs(S1) * M * 2.2f * U));

    const float C1 = std::sin(2.f * Pi * GaitPhase + 0.6f);
    AddBoneRotation(B::Pelvis, 7.f * M * U * C1, 0.6f * M * G.SwayDeg * S1, M * G.RollDeg * S1);
    // Spine and chest turn against the pelvis, so the body bends as it sways instead of swinging
    // round as one piece.
    AddBoneRotation(B::Spine, 0.f, -0.4f * M * G.SwayDeg * S1, -0.3f * M * G.RollDeg * S1);
    AddBoneRotation(B::Chest, -5.f * M * U * C1, -0.5f * M * G.SwayDeg * S1, -0.5f * M * G.RollDeg * S1);
    AddBoneRotation(B::Neck, 0.f, 0.4f * M * G.SwayDeg * S1);
    AddBoneRotation(B::Head, -1.2f * M * G.Bob * std::sin(4.f * Pi * GaitPhase), 0.f, 0.4f * M * G.RollDeg * S1);

    // Idle tail sway, 0.4 when standing and 0 at full gait. Its phase falls back by 0.7 from one
    // segment to the next, so the motion travels towards the tip.
    const float Q = 0.4f * (1.f - M);
    const float Tw = 2.f * Pi * GaitPhase;
    AddBoneRotation(B::Tail1, 0.f, (M * std::sin(Tw + 1.2f) + Q * std::sin(1.7f * Clock)) * G.TailSwayDeg);
    AddBoneRotation(B::Tail2, 0.f, (Q * std::sin(1.7f * Clock - 0.7f) + M * std::sin(Tw + 0.4f)) * 0.8f * G.TailSwayDeg);
    AddBoneRotation(B::Tail3, 0.f, (Q * std::sin(1.7f * Clock - 1.4f) + M * std::sin(Tw - 0.4f)) * 0.6f * G.TailSwayDeg);

    const float I = Clamp01(C.Sit), J = Clamp01(C.Rear);
    // Rearing takes over from sitting as J grows. With a sit pitch of 20, a rear pitch of 60, I =
    // 1 and J = 0.5, K is 40.
    const float K = (G.RearPitchDeg - I * G.SitPitchDeg) * J + I * G.SitPitchDeg;
    if (K > 0.01f)
    {
        const float L = (1.f - J) * I;
        AddBoneRotation(B::Pelvis, K);
        AddBoneTranslation(B::Root, FVector(0, 0, 5.f * J + 2.5f * I));
        for (B Thigh : {B::ThighL, B::ThighR})
        {
            // Subtracting K undoes the pelvis pitch, so the hind legs don't tip back with the
            // body.
            AddBoneRotation(Thigh, 6.f * J - (16.f * L + K));
        }
        for (B Shin : {B::ShinL, B::ShinR})
        {
            AddBoneRotation(Shin, 4.f * J + 44.f * L);
        }
        for (B Foot : {B::FootL, B::FootR})
        {
            AddBoneRotation(Foot, -28.f * L - 10.f * J);
        }
        AddBoneRotation(B::Tail1, 6.f - 0.9f * K);
        AddBoneRotation(B::Tail2, -4.f * I);
        for (B Arm : {B::UpperArmL, B::UpperArmR})
        {
            AddBoneRotation(Arm, -0.85f * K);
        }
        for (B Fore : {B::ForearmL, B::ForearmR})
        {
            AddBoneRotation(Fore, -55.f * I - 33.f * J);
        }
        for (B Hand : {B::HandL, B::HandR})
        {
            AddBoneRotation(Hand, 20.f * (J + I));
        }
        // Neck and head together take back 0.87 of the body pitch: at K = 60 about 8 degrees
        // remain, and the critter still faces ahead.
        AddBoneRotation(B::Neck, -0.42f * K);
        AddBoneRotation(B::Head, -0.45f * K);
    }
    if (C.Gnaw > 0.01f)
    {
        const float N = Clamp01(C.Gnaw);
        // The absolute value doubles the sine's 6 cycles a second, so the jaw opens 12 times a
        // second.
        const float Kg = std::fabs(std::sin(37.699112f * Clock));
        AddBoneRotation(B::UpperArmL, 55.f * N);
        AddBoneRotation(B::UpperArmR, 55.f * N);
        AddBoneRotation(B::ForearmL, 35.f * N);
        AddBoneRotation(B::ForearmR, 35.f * N);
        AddBoneRotation(B::Jaw, -9.f * N * Kg);
        AddBoneRotation(B::Head, 3.f * N * Kg - 8.f * N);
    }
    // A negative TailLift counts too and presses the tail down.
    if (std::fabs(C.TailLift) > 0.01f)
    {
        AddBoneRotation(B::Tail1, -48.f * C.TailLift);
        AddBoneRotation(B::Tail2, -22.f * C.TailLift);
        AddBoneRotation(B::Tail3, -12.f * C.TailLift);
    }
    if (C.Bow > 0.01f)
    {
        AddBoneRotation(B::Neck, -16.f * C.Bow);
        AddBoneRotation(B::Head, -24.f * C.Bow, 0.f, 8.f * C.Bow);
    }
    if (C.Dip > 0.01f)
    {
        const float Dd = Clamp01(C.Dip);
        AddBoneRotation(B::Chest, -6.f * Dd);
        AddBoneRotation(B::Neck, -26.f * Dd);
        AddBoneRotation(B::Head, -34.f * Dd);
        AddBoneRotation(B::Jaw, -10.f * Dd);
        AddBoneRotation(B::UpperArmL, 8.f * Dd);
        AddBoneRotation(B::UpperArmR, 8.f * Dd);
        AddBoneRotation(B::ForearmL, -16.f * Dd);
        AddBoneRotation(B::ForearmR, -16.f * Dd);
    }
    if (C.ArmsUp > 0.01f)
    {
        const float A = Clamp01(C.ArmsUp);
        AddBoneRotation(B::UpperArmL, 105.f * A);
        AddBoneRotation(B::UpperArmR, 105.f * A);
        AddBoneRotation(B::ForearmL, 40.f * A);
        AddBoneRotation(B::ForearmR, 40.f * A);
    }
    if (C.Carry > 0.01f)
    {
        AddBoneRotation(B::Neck, 4.f * C.Carry);
        AddBoneRotation(B::Head, 7.f * C.Carry);
    }
    if (C.LookYaw != 0.f || C.LookPitch != 0.f)
    {
        // The shares of neck and head add up to 1: a LookYaw of 30 becomes 13.5 and 16.5.
        AddBoneRotation(B::Neck, 0.4f * C.LookPitch, 0.45f * C.LookYaw);
        AddBoneRotation(B::Head, 0.6f * C.LookPitch, 0.55f * C.LookYaw);
    }
    if (C.Sniff > 0.01f)
    {
        AddBoneRotation(B::Head, 2.5f * C.Sniff * std::sin(20.106194f * Clock));
        AddBoneRotation(B::Jaw, -2.f * C.Sniff * std::fabs(std::sin(43.9823f * Clock)));
    }
    // Runs after the other turns, because it measures the tail as they leave it. A raised tail
    // lowers the weight and isn't laid down, but a segment sunk below its rest is lifted at any
    // weight.
    SettleTail(Clamp01(C.Sit + C.Rear) * (1.f - Clamp01(C.TailLift)));
    WriteBones();
}

FTransform FZorvCritterRig::BoneTransform(EZorvCritterRigBone Slot) const
{
    const UPoseableMeshComponent* Target = Mesh.Get();
    // Reads the mesh, not the deltas, so it gives the pose last written there, in component space.
    if (!bBound || !Target)
    {
        return FTransform::Identity;
    }
    return Target->GetBoneTransformComponentSpace(Index(Slot));
}
