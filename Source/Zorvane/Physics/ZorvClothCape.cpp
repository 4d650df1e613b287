/*
 * Simulates a cape as a hanging grid of particles and shows it in place of a rigid cape mesh.
 * AttachToBody ties a component to the rigid piece and its body; TickCloth then builds the rest
 * shape and body spheres, chooses cloth or rigid, runs fixed steps of StepCloth followed by
 * CollideCloth, and has RebuildMesh draw the result. Particles are kept in world space, posed for
 * the shoulders at SimAnchor, which may lag behind the real anchor by the time left in TimeBank.
 * Whatever carries the whole cloth along must therefore change Positions, PrevPositions and
 * SimAnchor together.
 */
#include "Zorvane/Physics/ZorvClothCape.h"

#include "Engine/Core/ConsoleManager.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/SkeletalMesh.h"
#include "Engine/Render/Components/SkeletalMeshComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/Pawn.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(UZorvClothCape)

namespace
{
// DecideCloth reads this on each cloth tick, so a change takes effect on the next one without
// rebuilding the cape.
TAutoConsoleVariable<int32> CVarClothCapes("zorv.ClothCapes", 1, "Capes hang as cloth where they are seen (0 = the rigid cape).");

// Much of the code below writes the grid as plain numbers (7 and 9 for the last column and row, 8
// for one row down), so it holds only for 8 columns by 10 rows. Changing Columns or Rows means
// changing those numbers too.
constexpr int32 Cols = UZorvClothCape::Columns;
// Lengths below this count as zero wherever a division or a direction would otherwise break down.
constexpr double Tiny = 0.0001;
/// Gravity and the breeze's drag (cm/s^2, 1/s); the velocity kept per step.
constexpr double Gravity = 980.0;
constexpr double AirDrag = 0.9;
// Applied once per step, so its effect depends on the step rate: at 90 steps a second, 0.99 to the
// 90th leaves about 40% of the speed after one second, before air drag.
constexpr double Keep = 0.99;
/// The most one step's integration moves a particle, cm.
constexpr double MaxStepMove = 45.0;

// Particles are numbered row by row from the top, so the first row is the one fixed to the
// shoulders. The solver and collision loops start at Cols for the same reason.
bool IsPinned(int32 I) { return I < Cols; }

bool StartsWithNoCase(const FString& Text, const char* Prefix)
{
    const size_t N = std::char_traits<char>::length(Prefix);
    if (Text.size() < N)
    {
        return false;
    }
    for (size_t I = 0; I < N; ++I)
    {
        // The casts matter: std::tolower is undefined for negative values, which a plain char may
        // hold for non-ASCII letters.
        if (std::tolower(static_cast<unsigned char>(Text[I])) != std::tolower(static_cast<unsigned char>(Prefix[I])))
        {
            return false;
        }
    }
    return true;
}

// Carries P rigidly from one pose of the shoulders to another: its place relative to From becomes
// its place relative to To.
FVector Apply(const FTransform& To, const FTransform& From, const FVector& P) { return To.TransformPosition(From.InverseTransformPosition(P)); }
} // namespace

UZorvClothCape::UZorvClothCape()
{
    PrimaryComponentTick.bCanEverTick = true;
    PrimaryComponentTick.bStartWithTickEnabled = true;
    PrimaryComponentTick.bTickEvenWhenPaused = true;
    // Runs after the physics group, so a body posed earlier in the frame is read in its new pose.
    PrimaryComponentTick.TickGroup = TG_PostPhysics;
    bUseAsyncCooking = false;
    // Starts hidden, leaving the rigid cape on show until SetClothActive turns the cloth on.
    bHiddenInGame = true;
}

// RebuildMesh makes Lining again from the rigid piece's material, so nothing is lost by not saving
// it.
void UZorvClothCape::DeclareProperties(TPropertyBuilder<UZorvClothCape>& P) { ZPROP(P, Lining).Transient(); }

// --- Finding and attaching ---

bool UZorvClothCape::IsCapeMesh(const UStaticMeshComponent* Piece)
{
    // Recognises a cape by its mesh name alone, ignoring case: "sm_look_cape_02" passes. A null
    // piece or a piece without a mesh gives false.
    const UStaticMesh* Mesh = Piece ? Piece->GetStaticMesh() : nullptr;
    return Mesh && StartsWithNoCase(Mesh->GetName(), "SM_Look_Cape");
}

// Matches on the rigid piece, not just the class, so one actor can wear several cloth capes, each
// found through its own piece. Null when the piece is null, has no owner or has no cape yet.
UZorvClothCape* UZorvClothCape::FindCape(const UStaticMeshComponent* Piece)
{
    const AActor* Owner = Piece ? Piece->GetOwner() : nullptr;
    if (!Owner)
    {
        return nullptr;
    }
    for (UActorComponent* Component : Owner->GetComponents())
    {
        UZorvClothCape* Cape = Cast<UZorvClothCape>(Component);
        if (Cape && Cape->RigidPiece.Get() == Piece)
        {
            return Cape;
        }
    }
    return nullptr;
}

// Can be called again for the same piece: it returns the existing cape instead of adding a second.
// Returns null without a body or a world, and on a dedicated server, where nothing is drawn. The
// mesh name is not checked here; DecideCloth does that each tick and keeps the cape rigid if it
// fails.
UZorvClothCape* UZorvClothCape::AttachToBody(UStaticMeshComponent* Piece, USkeletalMeshComponent* InBody)
{
    AActor* Owner = Piece ? Piece->GetOwner() : nullptr;
    const UWorld* World = Owner ? Owner->GetWorld() : nullptr;
    if (!InBody || !World || World->IsNetMode(NM_DedicatedServer))
    {
        return nullptr;
    }
    if (UZorvClothCape* Cape = FindCape(Piece))
    {
        // Spheres and rest shape are stored relative to the old body's bones, so a new body clears
        // bBuilt and the next tick builds them again.
        if (Cape->Body.Get() != InBody || !Cape->bBuilt)
        {
            Cape->Body = InBody;
            Cape->bBuilt = false;
        }
        return Cape;
    }
    UZorvClothCape* Cape = NewObject<UZorvClothCape>(Owner);
    Cape->RigidPiece = Piece;
    Cape->Body = InBody;
    // Attachment is set up before registration, as SetupAttachment is meant for components that
    // are not yet registered.
    Cape->SetupAttachment(InBody);
    Cape->RegisterComponent();
    return Cape;
}

// --- The model ---

double UZorvClothCape::EdgeDepthAt(double V) const { return 0.25 * Depth + (EdgeDepth - 0.25 * Depth) * std::min(3.0 * V, 1.0); }

// The middle of the cape stands out from 0.79 of Depth at the top to the full Depth at the hem,
// growing evenly. The edges instead go from a quarter of Depth to EdgeDepth within the top third
// and then stay there.
double UZorvClothCape::CentreDepthAt(double V) const { return 0.79 * Depth + (Depth - 0.79 * Depth) * V; }

// Gives a particle's rest place in the body's component space: width along X, depth along Y on the
// cape's side, height along Z. U runs from -1 to 1 across and V from 0 to 1 down. Depth follows a
// parabola across the width, EdgeDepthAt at the edges and nearly CentreDepthAt in the middle. With
// 8 columns none sits at U = 0: columns 3 and 4 are at -1/7 and 1/7, where the curve reaches 48/49
// of its rise.
FVector UZorvClothCape::RestPoint(int32 C, int32 R) const
{
    const double U = C * 2.0 / 7.0 - 1.0;
    const double V = R / 9.0;
    const double De = EdgeDepthAt(V);
    const double Dc = CentreDepthAt(V);
    return FVector((TopHalfWidth + (HalfWidth - TopHalfWidth) * V) * U, Side * (De + (1.0 - U * U) * (Dc - De) + 2.0),
                   TopZ + (BottomZ - TopZ) * V);
}

// Takes the rest length from RestLocal, which must be filled first. Stiffness is the share of the
// length error that one solver pass removes.
void UZorvClothCape::AddLink(int32 A, int32 B, float Stiffness)
{
    Links.push_back({A, B, float(FVector::Dist(RestLocal[size_t(A)], RestLocal[size_t(B)])), Stiffness});
}

void UZorvClothCape::BuildRestShape(const FBox& MeshBounds, const FTransform& AnchorRefPose)
{
    const FVector& Min = MeshBounds.Min;
    const FVector& Max = MeshBounds.Max;
    // The cape hangs on the side of its larger depth.
    Side = std::fabs(Min.Y) > std::fabs(Max.Y) ? -1.0 : 1.0;
    // For a mesh from Y = -30 to 5, Side is -1 and D is -30, giving a Depth of 30 and an EdgeDepth
    // of 16.2. The floor of 10 cm on Depth keeps a nearly flat mesh from giving a shape without
    // any curve.
    const double D = Side < 0.0 ? Min.Y : Max.Y;
    HalfWidth = std::max(-Min.X, Max.X);
    TopHalfWidth = 0.68 * HalfWidth;
    Depth = std::max(std::fabs(D), 10.0);
    EdgeDepth = 0.54 * Depth;
    TopZ = Max.Z - 4.0;
    BottomZ = Min.Z + 2.0;
    AnchorRef = AnchorRefPose;

    RestLocal.assign(NumParticles, FVector::ZeroVector);
    for (int32 I = 0; I < NumParticles; ++I)
    {
        // Rest points are stored in the anchor bone's own space, so placing them in the world
        // later takes just the bone's current transform.
        RestLocal[size_t(I)] = AnchorRefPose.InverseTransformPosition(RestPoint(I % Cols, I / Cols));
    }
    // Five kinds of link are made: full stiffness to the right and down, half along both diagonals
    // against shear, and weak ones two particles apart that resist folding, stronger down the cape
    // (0.35) than across it (0.2). The bounds on C and R stop a link from wrapping round to the
    // next row or running off the hem.
    Links.clear();
    for (int32 I = 0; I < NumParticles; ++I)
    {
        const int32 C = I % Cols;
        const int32 R = I / Cols;
        if (C < 7)
        {
            AddLink(I, I + 1, 1.f);
        }
        if (R < 9)
        {
            AddLink(I, I + 8, 1.f);
        }
        if (C < 7 && R < 9)
        {
            AddLink(I, I + 9, 0.5f);
            AddLink(I + 1, I + 8, 0.5f);
        }
        if (C < 6)
        {
            AddLink(I, I + 2, 0.2f);
        }
        if (R < 8)
        {
            AddLink(I, I + 16, 0.35f);
        }
    }
    LeashLengths.assign(NumParticles, 0.5f);
    for (int32 I = Cols; I < NumParticles; ++I)
    {
        // The leash is the straight rest distance to the pinned particle at the top of the same
        // column, plus 6% and half a centimetre: 100 cm at rest may stretch to 106.5 cm.
        LeashLengths[size_t(I)] = float(FVector::Dist(RestLocal[size_t(I)], RestLocal[size_t(I % Cols)]) * 1.06 + 0.5);
    }
    Positions.assign(NumParticles, FVector::ZeroVector);
    PrevPositions.assign(NumParticles, FVector::ZeroVector);
    // The zeroed positions are mere placeholders; clearing this makes the next cloth tick call
    // ResetToRest before it simulates.
    bHasHistory = false;
    bSectionsCreated = false;
}

void UZorvClothCape::AddBodySphere(const TArray<FTransform>& RefPose, int32 BoneIndex, FName Bone, const FVector& PointCs, float Radius)
{
    if (BoneIndex < 0 || BoneIndex >= int32(RefPose.size()))
    {
        return;
    }
    // PointCs is in component space in the reference pose. Stored relative to the bone, it follows
    // the bone through any animation.
    BodySpheres.push_back({Bone, RefPose[size_t(BoneIndex)].InverseTransformPosition(PointCs), Radius});
}

// Needs the rigid mesh's render data and the anchor bone. On failure bBuilt stays false, so
// TickCloth tries again next tick and the rigid cape stays on show meanwhile.
bool UZorvClothCape::BuildFromBody()
{
    USkeletalMeshComponent* BodyMesh = Body.Get();
    const UStaticMeshComponent* Piece = RigidPiece.Get();
    const USkeletalMesh* Skeleton = BodyMesh ? BodyMesh->GetSkeletalMesh() : nullptr;
    const UStaticMesh* CapeMesh = Piece ? Piece->GetStaticMesh() : nullptr;
    const int32 Anchor = Skeleton ? Skeleton->FindBone(AnchorBone) : -1;
    if (!CapeMesh || !CapeMesh->GetRenderMesh() || Anchor < 0)
    {
        return false;
    }
    FRenderVec3 Lo;
    FRenderVec3 Hi;
    CapeMesh->GetRenderMesh()->GetLocalBounds(Lo, Hi);
    const TArray<FTransform> RefPose = Skeleton->ComputeRefPose();
    // The mesh bounds are used directly beside the reference pose, so the cape mesh has to be
    // modelled in the body's component space.
    BuildRestShape(FBox(FVector(Lo.X, Lo.Y, Lo.Z), FVector(Hi.X, Hi.Y, Hi.Z)), RefPose[size_t(Anchor)]);

    BodySpheres.clear();
    for (const char* Torso : {"spine_05", "spine_03", "pelvis"})
    {
        const int32 Bone = Skeleton->FindBone(FName(Torso));
        if (Bone < 0)
        {
            continue;
        }
        const FVector B = RefPose[size_t(Bone)].GetLocation();
        // How far down the cape the bone lies, from 0 at the top to 1 at the hem. The inner max
        // keeps a very short or inverted height from dividing by zero.
        const double Vb = std::clamp((TopZ - B.Z) / std::max(TopZ - BottomZ, 1.0), 0.0, 1.0);
        const double Wb = TopHalfWidth + (HalfWidth - TopHalfWidth) * Vb;
        // Rounded to the nearest row, so the depth is read where particles really are.
        const double Vr = std::round(9.0 * Vb) / 9.0;
        for (const double A : {0.0, -0.5, 0.5})
        {
            // Snaps the sphere's place across the width to a column: A of -0.5, 0 and 0.5 gives
            // columns 2, 4 and 5, or U of -3/7, 1/7 and 3/7.
            const double U = std::floor((A + 1.0) * 3.5 + 0.5) * 2.0 / 7.0 - 1.0;
            const double De = EdgeDepthAt(Vr);
            const double Ds = De + (1.0 - U * U) * (CentreDepthAt(Vr) - De) + 2.0;
            // The sphere reaches from the bone to 1.5 cm short of the resting cloth, the same
            // margin CollideCloth adds to each radius, so cloth at rest just touches it. With Side
            // -1, Ds 20 and the bone at Y = -2, the radius is 16.5. The clamp keeps odd
            // proportions between 8 and 32 cm.
            const float Radius = float(std::clamp(std::fabs(Side * (Ds - 1.5) - B.Y), 8.0, 32.0));
            AddBodySphere(RefPose, Bone, FName(Torso), FVector(Wb * A, B.Y, B.Z), Radius);
        }
    }
    const struct
    {
        const char* Bone;
        const char* Child;
        float Radius;
    } Limbs[] = {{"thigh_l", "calf_l", 10.f},     {"thigh_r", "calf_r", 10.f},    {"upperarm_l", "lowerarm_l", 7.f},
                 {"upperarm_r", "lowerarm_r", 7.f}, {"lowerarm_l", "hand_l", 6.f}, {"lowerarm_r", "hand_r", 6.f}};
    for (const auto& Limb : Limbs)
    {
        const int32 Bone = Skeleton->FindBone(FName(Limb.Bone));
        const int32 Child = Skeleton->FindBone(FName(Limb.Child));
        if (Bone < 0)
        {
            continue;
        }
        const FVector From = RefPose[size_t(Bone)].GetLocation();
        const FVector To = Child >= 0 ? RefPose[size_t(Child)].GetLocation() : FVector::ZeroVector;
        // Each limb gets one sphere halfway to its child joint, stored relative to the upper bone
        // so that it swings with it.
        AddBodySphere(RefPose, Bone, FName(Limb.Bone), (From + To) * 0.5, Limb.Radius);
    }
    bBuilt = true;
    return true;
}

// Puts the cloth in its rest shape under Anchor, without motion: velocity is the difference
// between the two position arrays, so making them equal stops it. Both anchors move here too and
// the owed time is dropped, as nothing lags any more.
void UZorvClothCape::ResetToRest(const FTransform& Anchor)
{
    Positions.resize(NumParticles);
    PrevPositions.resize(NumParticles);
    for (size_t I = 0; I < RestLocal.size() && I < Positions.size(); ++I)
    {
        Positions[I] = Anchor.TransformPosition(RestLocal[I]);
        PrevPositions[I] = Positions[I];
    }
    LastAnchor = Anchor;
    SimAnchor = Anchor;
    // An empty list makes TickCloth start the body spheres at their current places instead of
    // sweeping them from old ones.
    PrevSphereCentres.clear();
    RestartCount += 1;
    TimeBank = 0.f;
    bHasHistory = true;
}

// Mixes two poses, Alpha 0 giving A and 1 giving B. Rotation is a normalised linear mix, close to
// a true arc for the small turns between frames.
FTransform UZorvClothCape::Blend(const FTransform& A, const FTransform& B, double Alpha)
{
    FQuat QB = B.GetRotation();
    const FQuat& QA = A.GetRotation();
    if ((QA.X * QB.X + QA.Y * QB.Y + QA.Z * QB.Z + QA.W * QB.W) < 0.0)
    {
        // A quaternion and its negative are the same rotation; flipping the sign makes the mix
        // take the shorter way round.
        QB = QB * -1.0;
    }
    FQuat Q(QA.X + (QB.X - QA.X) * Alpha, QA.Y + (QB.Y - QA.Y) * Alpha, QA.Z + (QB.Z - QA.Z) * Alpha, QA.W + (QB.W - QA.W) * Alpha);
    Q.Normalize();
    return FTransform(Q, A.GetLocation() + (B.GetLocation() - A.GetLocation()) * Alpha,
                      A.GetScale3D() + (B.GetScale3D() - A.GetScale3D()) * Alpha);
}

// Gives the unit direction square to Dir on the side Off leans to. StepCloth combines it with Dir
// to put a particle on the cone's surface.
FVector UZorvClothCape::ConeSide(const FVector& Off, const FVector& Dir)
{
    const FVector Across = Off - Dir * (Dir | Off);
    if (Across.SizeSquared() > Tiny * Tiny)
    {
        return Across.GetSafeNormal();
    }
    // Off lies on Dir's line (straight behind its rest direction): any side will do, so take
    // the one square to both Dir and up, or to Dir and x when Dir itself is vertical.
    FVector Square = Dir ^ FVector::UpVector;
    if (Square.SizeSquared() < 1e-6)
    {
        Square = Dir ^ FVector(1, 0, 0);
    }
    return Square.GetSafeNormal(UE_SMALL_NUMBER, FVector(1, 0, 0));
}

// Reading clears the peak, so each call reports the highest speed since the previous call.
float UZorvClothCape::TakePeakParticleSpeed()
{
    const float Peak = PeakParticleSpeed;
    PeakParticleSpeed = 0.f;
    return Peak;
}

// Advances the cloth by one step with the shoulders at Alpha between Start and End. The pinned row
// is placed first, then the free particles move by Verlet integration, then four rounds pull
// links, leash and cone back into their limits. Does nothing until BuildRestShape has sized the
// arrays.
void UZorvClothCape::StepCloth(float Dt, const FTransform& Start, const FTransform& End, float Alpha)
{
    if (Positions.size() != size_t(NumParticles) || RestLocal.size() != size_t(NumParticles))
    {
        return;
    }
    const FTransform A = Blend(Start, End, Alpha);
    for (int32 I = 0; I < Cols; ++I)
    {
        PrevPositions[size_t(I)] = Positions[size_t(I)];
        Positions[size_t(I)] = A.TransformPosition(RestLocal[size_t(I)]);
    }
    const double T = SimClock;
    // The breeze drifts slowly between 10 and 130 cm/s along world X and up to 55 cm/s either way
    // along Y. The two sines have unrelated rates, so the pattern does not visibly repeat.
    const FVector Wind(70.0 + 60.0 * std::sin(0.53 * T), 55.0 * std::sin(0.31 * T + 1.7), 0.0);
    const double H = Dt;
    for (int32 I = Cols; I < NumParticles; ++I)
    {
        FVector& P = Positions[size_t(I)];
        // Velocity is the last move divided by this step's length, so successive calls must use
        // the same Dt; a changed one would scale the speed.
        const FVector V = (P - PrevPositions[size_t(I)]) / H;
        PeakParticleSpeed = std::max(PeakParticleSpeed, float(V.Size()));
        // Drag works on the difference from the wind, so a particle at rest is pushed and a fast
        // one is slowed. At 1/90 s, gravity adds about 0.12 cm to each step's move.
        FVector D = V * (Keep * H) + ((Wind - V) * AirDrag - FVector(0, 0, Gravity)) * (H * H);
        if (D.Size() > MaxStepMove)
        {
            D = D.GetSafeNormal() * MaxStepMove;
        }
        StepStats[0] = std::max(StepStats[0], float(D.Size()));
        PrevPositions[size_t(I)] = P;
        P += D;
    }
    for (int32 Iteration = 0; Iteration < 4; ++Iteration)
    {
        for (const FZorvClothLink& Link : Links)
        {
            FVector& PA = Positions[size_t(Link.A)];
            FVector& PB = Positions[size_t(Link.B)];
            const FVector Delta = PB - PA;
            const double L = Delta.Size();
            if (L < Tiny)
            {
                continue;
            }
            // K is the share of Delta to correct. For a link 12 cm long with a rest length of 10
            // and full stiffness, K is 1/6 and each free end moves 1 cm; if one end is pinned, the
            // other moves the whole 2 cm. A link shorter than its rest length gives a negative K
            // and pushes the ends apart.
            const double K = (L - Link.RestLength) / L * Link.Stiffness;
            const bool bFreeA = !IsPinned(Link.A);
            const bool bFreeB = !IsPinned(Link.B);
            double Moved = 0.0;
            if (bFreeA && bFreeB)
            {
                PA += Delta * (0.5 * K);
                PB -= Delta * (0.5 * K);
                Moved = 0.5 * std::fabs(K) * L;
            }
            else if (bFreeB)
            {
                PB -= Delta * K;
                Moved = std::fabs(K) * L;
            }
            else if (bFreeA)
            {
                PA += Delta * K;
                Moved = std::fabs(K) * L;
            }
            StepStats[1] = std::max(StepStats[1], float(Moved));
        }
        // Runs after the links in each round, so the step ends with the free particles inside
        // leash and cone even where the links have not settled.
        for (int32 J = Cols; J < NumParticles; ++J)
        {
            const int32 Top = J % Cols;
            FVector Off = Positions[size_t(J)] - Positions[size_t(Top)];
            const double Length = Off.Size();
            if (Length > LeashLengths[size_t(J)])
            {
                const FVector Leashed = Off * (LeashLengths[size_t(J)] / Length);
                StepStats[2] = std::max(StepStats[2], float((Leashed - Off).Size()));
                Off = Leashed;
            }
            const FVector Rest = RestLocal[size_t(J)] - RestLocal[size_t(Top)];
            const FVector Dir = Rest.Size() < Tiny ? FVector::ZeroVector : A.GetRotation().RotateVector(Rest.GetSafeNormal());
            const double Size = Off.Size();
            // The dot product falls below Size times ConeCos when the particle has swung further
            // from its rest direction than the cone allows. It is then put on the cone's surface
            // at the same distance, so the leash limit still holds.
            if (Size > Tiny && !Dir.IsNearlyZero() && (Dir | Off) < Size * ConeCos)
            {
                const FVector Coned = (ConeSide(Off, Dir) * ConeSin + Dir * ConeCos) * Size;
                StepStats[3] = std::max(StepStats[3], float((Coned - Off).Size()));
                Off = Coned;
            }
            Positions[size_t(J)] = Positions[size_t(Top)] + Off;
        }
    }
}

// Pushes free particles out of the body spheres and then above the floor; with the floor last, it
// wins where both apply. Centres and Radii go in pairs. The pinned row is left alone, as its place
// is set by the shoulders.
void UZorvClothCape::CollideCloth(const TArray<FVector>& Centres, const TArray<float>& Radii, double FloorZ)
{
    for (int32 I = Cols; I < int32(Positions.size()); ++I)
    {
        FVector& P = Positions[size_t(I)];
        FVector& Prev = PrevPositions[size_t(I)];
        for (size_t S = 0; S < Centres.size() && S < Radii.size(); ++S)
        {
            const double R = double(Radii[S]) + 1.5;
            const FVector Out = P - Centres[S];
            const double D = Out.Size();
            if (D >= R)
            {
                continue;
            }
            // A particle exactly at a sphere's centre has no outward direction, so it is sent
            // straight up.
            const FVector Onto = Centres[S] + (D < Tiny ? FVector::UpVector : Out / D) * R;
            const FVector Push = Onto - P;
            P = Onto;
            // Moving the previous position by three quarters of the push leaves one quarter as
            // speed: a 4 cm push adds 1 cm to the next move. Leaving Prev alone would fling the
            // cloth off the body.
            Prev += Push * 0.75;
            StepStats[4] = std::max(StepStats[4], float(Push.Size() * 0.25));
        }
        if (P.Z < FloorZ)
        {
            StepStats[5] = std::max(StepStats[5], float(FloorZ - P.Z));
            P.Z = FloorZ;
            // Halves the sideways motion, as friction where the hem drags on the ground.
            Prev.X += (P.X - Prev.X) * 0.5;
            Prev.Y += (P.Y - Prev.Y) * 0.5;
        }
    }
}

// --- Cloth or rigid ---

bool UZorvClothCape::DecideCloth(FString& OutReason) const
{
    const UStaticMeshComponent* Piece = RigidPiece.Get();
    const USkeletalMeshComponent* BodyMesh = Body.Get();
    if (!Piece || !BodyMesh)
    {
        OutReason = "no rigid cape or body";
        return false;
    }
    if (!IsCapeMesh(Piece))
    {
        OutReason = "not a cape mesh";
        return false;
    }
    // Tests the piece's visible flag and not whether it is drawn, since SetClothActive itself
    // hides the piece through SetHiddenInGame while the cloth is on.
    if (!Piece->GetVisibleFlag())
    {
        OutReason = "the rigid piece is not wanted";
        return false;
    }
    if (!BodyMesh->IsVisible())
    {
        OutReason = "the body is invisible";
        return false;
    }
    if (CVarClothCapes.GetValueOnGameThread() == 0)
    {
        OutReason = "zorv.ClothCapes 0";
        return false;
    }
    const UWorld* World = GetWorld();
    if (const APlayerController* PC = World ? World->GetFirstPlayerController() : nullptr)
    {
        FVector Eye;
        FRotator Facing;
        PC->GetPlayerViewPoint(Eye, Facing);
        // Compares squared distances, which saves a square root. Without a player controller the
        // test is skipped and the cape counts as near.
        if (FVector::DistSquared(BodyMesh->GetComponentLocation(), Eye) > CameraReachSquared)
        {
            OutReason = "far from the camera";
            return false;
        }
    }
    OutReason = "near";
    return true;
}

void UZorvClothCape::SetClothActive(bool bOn, const FString& Reason)
{
    // TickCloth calls this each tick; work and logging happen only when the state changes.
    if (bOn == bClothOn)
    {
        return;
    }
    LogCount += 1;
    // The log limit is shared with the restart and bad-step messages, as all of them count in
    // LogCount.
    if (LogCount <= 30)
    {
        const AActor* Owner = GetOwner();
        UE_LOG(LogZorvane, Log, "[Cloth] %s cape %s (%s)", Owner ? Owner->GetName().c_str() : "None", bOn ? "on" : "off", Reason.c_str());
    }
    bClothOn = bOn;
    if (UStaticMeshComponent* Piece = RigidPiece.Get())
    {
        Piece->SetHiddenInGame(bOn);
        // Remembers that this cape did the hiding, so OnUnregister shows the piece again only in
        // that case.
        bHidRigid = bOn;
    }
    SetHiddenInGame(!bOn);
    // Cloth that comes back starts from rest under the current shoulders rather than from where it
    // was when it was switched off.
    bHasHistory = false;
}

void UZorvClothCape::OnUnregister()
{
    if (UStaticMeshComponent* Piece = RigidPiece.Get(); Piece && bHidRigid)
    {
        Piece->SetHiddenInGame(false);
    }
    bHidRigid = false;
    UProceduralMeshComponent::OnUnregister();
}

// --- The frame ---

void UZorvClothCape::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    UProceduralMeshComponent::TickComponent(DeltaTime, TickType, ThisTickFunction);
    TickCloth(DeltaTime);
}

void UZorvClothCape::TickCloth(float DeltaTime)
{
    LastSteps = 0;
    USkeletalMeshComponent* BodyMesh = Body.Get();
    // Both are weak pointers, so the piece or body may disappear between ticks; the cloth is then
    // switched off.
    if (!RigidPiece.Get() || !BodyMesh)
    {
        SetClothActive(false, "gone");
        return;
    }
    if (!bBuilt && !BuildFromBody())
    {
        SetClothActive(false, "no bones");
        return;
    }
    FString Reason;
    SetClothActive(DecideCloth(Reason), Reason);
    if (!bClothOn)
    {
        return;
    }
    const FTransform Anchor = BodyMesh->GetSocketTransform(AnchorBone);
    const double Jump = FVector::Dist(Anchor.GetLocation(), LastAnchor.GetLocation());
    const FQuat& QA = Anchor.GetRotation();
    const FQuat& QL = LastAnchor.GetRotation();
    const double Dot = QA.X * QL.X + QA.Y * QL.Y + QA.Z * QL.Z + QA.W * QL.W;
    // Twice the squared dot product minus one is the cosine of the angle between the rotations and
    // ignores the quaternions' signs. The clamp keeps rounding from handing acos a value outside
    // its range.
    const double Turn = std::acos(std::clamp(2.0 * Dot * Dot - 1.0, -1.0, 1.0));
    const AActor* Owner = GetOwner();
    const APawn* Wearer = dynamic_cast<const APawn*>(Owner);
    const double OwnerSpeed = Wearer ? Wearer->GetVelocity().Size() : 0.0;
    if (bHasHistory)
    {
        // AnchorSpeed still holds the previous tick's value here. At 600 cm/s and 1/60 s the limit
        // is 600 / 60 * 1.5 + 120 = 135 cm; a larger jump is taken as a teleport, as is a turn
        // above 108 degrees (1.8849558 rad).
        const double Allowed = std::max(double(AnchorSpeed), OwnerSpeed) * std::min(double(DeltaTime), 0.5) * 1.5 + 120.0;
        if (Jump > Allowed || Turn > 1.8849558)
        {
            LogCount += 1;
            if (LogCount <= 30)
            {
                UE_LOG(LogZorvane, Log, "[Cloth] %s cape restarts: the shoulders jumped %.0f cm / turned %.0f deg",
                       Owner ? Owner->GetName().c_str() : "None", Jump, Turn * 57.295776);
            }
            ResetToRest(Anchor);
        }
        else if (DeltaTime > 0.f && ((Jump > 25.0 && Jump / DeltaTime > std::max(3.0 * AnchorSpeed, 400.0)) ||
                                     (Turn > 0.35 && Turn / DeltaTime > std::max(3.0 * AnchorTurnRate, 8.0))))
        {
            // A quick but plausible move: the cloth goes along rigidly rather than whipping.
            for (size_t I = 0; I < Positions.size(); ++I)
            {
                // The previous positions go through the same change of pose, so the particles'
                // velocities turn with the shoulders instead of gaining the jump as speed. It
                // starts from SimAnchor because that is the pose the particles belong to, not
                // LastAnchor.
                Positions[I] = Apply(Anchor, SimAnchor, Positions[I]);
                PrevPositions[I] = Apply(Anchor, SimAnchor, PrevPositions[I]);
            }
            LastAnchor = Anchor;
            SimAnchor = Anchor;
            TimeBank = 0.f;
            PrevSphereCentres.clear();
        }
    }
    else
    {
        ResetToRest(Anchor);
    }
    // Updated after the tests above, which compare this frame with the previous one. A zero
    // DeltaTime keeps the old rates and avoids a division by zero.
    if (DeltaTime > 0.f)
    {
        AnchorSpeed = float(Jump / DeltaTime);
        AnchorTurnRate = float(Turn / DeltaTime);
    }

    TArray<FVector> Centres;
    TArray<float> Radii;
    for (const FZorvClothSphere& Sphere : BodySpheres)
    {
        // A sphere whose bone is missing on the current mesh is left out of both lists, which
        // keeps their indices in step.
        if (BodyMesh->GetBoneIndex(Sphere.Bone) >= 0)
        {
            Centres.push_back(BodyMesh->GetSocketTransform(Sphere.Bone).TransformPosition(Sphere.Offset));
            Radii.push_back(Sphere.Radius);
        }
    }
    // Without a floor hit the height stays at the lowest float, so no particle is ever below it.
    double FloorZ = -3.4028235e38;
    if (const UWorld* World = GetWorld())
    {
        const FVector Pelvis = BodyMesh->GetSocketTransform(FName("pelvis")).GetLocation();
        FHitResult Hit;
        // Adding one keeps an owner with id 0 apart from the 0 that stands for no owner.
        FCollisionQueryParams Params(FName("ZorvClothFloor"), false, Owner ? uint64(Owner->GetUniqueID()) + 1 : 0);
        if (World->LineTraceSingleByChannel(Hit, Pelvis + FVector(0, 0, 60), Pelvis - FVector(0, 0, 400), ECC_WorldStatic, Params))
        {
            FloorZ = Hit.ImpactPoint.Z + 2.0;
        }
    }
    const float Slice = std::min(DeltaTime, 0.25f);
    SimClock += Slice;
    // The counts differ after a restart or a quick move, which empty the old list, or when the set
    // of bones changes. The spheres then start where they are now, without a sweep.
    if (Centres.size() != PrevSphereCentres.size())
    {
        PrevSphereCentres = Centres;
    }
    float Owed = Slice + TimeBank;
    if (Owed > MaxOwedSeconds)
    {
        // A long frame: what cannot be simulated is carried rigidly with the shoulders.
        const double A = 1.0 - double(MaxOwedSeconds) / Owed;
        // A is the share of the owed time that will not be simulated. If twice the limit is owed,
        // A is 0.5: the cloth rides rigidly over the first half of the shoulders' path and the
        // steps cover the second. The sphere centres advance by the same share to stay in line.
        const FTransform B = Blend(SimAnchor, Anchor, A);
        for (size_t I = 0; I < Positions.size(); ++I)
        {
            Positions[I] = Apply(B, SimAnchor, Positions[I]);
            PrevPositions[I] = Apply(B, SimAnchor, PrevPositions[I]);
        }
        SimAnchor = B;
        for (size_t I = 0; I < PrevSphereCentres.size(); ++I)
        {
            PrevSphereCentres[I] += (Centres[I] - PrevSphereCentres[I]) * A;
        }
        Owed = MaxOwedSeconds;
    }
    // At 1/60 s a frame owes 1.5 steps: one is run and half a step stays in TimeBank, so the next
    // frame runs two. The small addition keeps a product such as 1.99999 from losing a step to
    // rounding.
    const int32 Steps = std::min(int32(std::floor(double(Owed) * 90.0 + 0.0001)), 12);
    if (Steps >= 1)
    {
        const FTransform Start = SimAnchor;
        const TArray<FVector> StartCentres = PrevSphereCentres;
        TArray<FVector> StepCentres(Centres.size());
        for (int32 M = 1; M <= Steps; ++M)
        {
            // Spreads the shoulders' path over the owed time, so each step sees its own part of
            // the move. With 0.025 s owed at 90 steps a second, two steps land at about 0.44 and
            // 0.89.
            const float Alpha = std::min(float(M) * StepSeconds / Owed, 1.f);
            StepCloth(StepSeconds, Start, Anchor, Alpha);
            for (size_t I = 0; I < Centres.size(); ++I)
            {
                StepCentres[I] = StartCentres[I] + (Centres[I] - StartCentres[I]) * double(Alpha);
            }
            // The spheres must be at the same Alpha as the shoulders, or a fast-moving body would
            // pass through the cloth or hit it too early.
            CollideCloth(StepCentres, Radii, FloorZ);
            double Fastest = 0.0;
            for (int32 I = Cols; I < NumParticles; ++I)
            {
                Fastest = std::max(Fastest, (Positions[size_t(I)] - PrevPositions[size_t(I)]).Size() * 90.0);
            }
            // Diagnostic only: the cloth is not changed. StepStats holds the largest move each
            // stage made in this step, in cm, and the factor of 90 turns it into cm/s to show
            // which stage added the speed.
            if (Fastest > 4000.0)
            {
                WhipLogCount += 1;
                if (WhipLogCount <= 40)
                {
                    UE_LOG(LogZorvane, Display,
                           "[Cloth] whip %.0f cm/s: step %d/%d (frame %.4f s), shoulders %.0f cm/s turning %.0f deg/s; speed put in per step by "
                           "integration %.0f, links %.0f, leash %.0f, cone %.0f, body %.0f, floor %.0f",
                           Fastest, M, Steps, DeltaTime, Jump / std::max(double(DeltaTime), 0.0001),
                           Turn * 57.295776 / std::max(double(DeltaTime), 0.0001), StepStats[0] * 90.0, StepStats[1] * 90.0,
                           StepStats[2] * 90.0, StepStats[3] * 90.0, StepStats[4] * 90.0, StepStats[5] * 90.0);
                }
            }
            // Cleared after each step, so a report covers just the step it names.
            std::fill(std::begin(StepStats), std::end(StepStats), 0.f);
        }
        // Equals the last step's Alpha, so SimAnchor ends exactly where the pinned row was last
        // placed and the next tick continues from there.
        const double O = std::min(double(Steps) * StepSeconds / Owed, 1.0);
        SimAnchor = Blend(Start, Anchor, O);
        for (size_t I = 0; I < PrevSphereCentres.size(); ++I)
        {
            PrevSphereCentres[I] = StartCentres[I] + (Centres[I] - StartCentres[I]) * O;
        }
    }
    LastAnchor = Anchor;
    TimeBank = std::max(Owed - float(Steps) * StepSeconds, 0.f);
    LastSteps = Steps;
    if (Steps >= 1)
    {
        for (int32 I = 0; I < NumParticles; ++I)
        {
            const FVector& P = Positions[size_t(I)];
            const bool bFinite = std::isfinite(P.X) && std::isfinite(P.Y) && std::isfinite(P.Z);
            // The explicit finite test is needed because a comparison with NaN is false and would
            // let it through. The distance limit is well beyond the leash, since CollideCloth runs
            // after the leash and may push a particle past it.
            if (!bFinite || FVector::Dist(P, Positions[size_t(I % Cols)]) > 2.0 * LeashLengths[size_t(I)] + 20.0)
            {
                LogCount += 1;
                if (LogCount <= 30)
                {
                    UE_LOG(LogZorvane, Warning, "[Cloth] %s: a bad step, back to rest", Owner ? Owner->GetName().c_str() : "None");
                }
                ResetToRest(Anchor);
                // The reset has replaced all particles, so there is nothing left to check.
                break;
            }
        }
    }
    // The mesh is rebuilt even when no step ran, so the cape stays on the shoulders at frame rates
    // above the step rate.
    MeshAnchor = Anchor;
    RebuildMesh();
}

// --- The mesh ---

void UZorvClothCape::RebuildMesh()
{
    if (Positions.size() != size_t(NumParticles))
    {
        return;
    }
    TArray<FVector> P(NumParticles);
    for (int32 I = 0; I < NumParticles; ++I)
    {
        // Moves each particle from the simulated pose of the shoulders to the current one for
        // drawing only; Positions is left as it is, so the lag is not counted twice.
        P[size_t(I)] = Apply(MeshAnchor, SimAnchor, Positions[size_t(I)]);
    }
    const USkeletalMeshComponent* BodyMesh = Body.Get();
    const FVector Chest = BodyMesh ? BodyMesh->GetSocketTransform(FName("spine_03")).GetLocation() : MeshAnchor.GetLocation();
    const FVector Fallback = (P[4] - P[44]).GetSafeNormal(UE_SMALL_NUMBER, FVector(0, 1, 0));
    TArray<FVector> N(NumParticles);
    for (int32 R = 0; R < Rows; ++R)
    {
        for (int32 C = 0; C < Cols; ++C)
        {
            const int32 I = R * Cols + C;
            // Uses the neighbours on both sides. At a border the clamped index falls back to the
            // particle itself, which gives a one-sided difference.
            const FVector Across = P[size_t(R * Cols + std::min(C + 1, 7))] - P[size_t(R * Cols + std::max(C - 1, 0))];
            const FVector Down = P[size_t(std::min(R + 1, 9) * Cols + C)] - P[size_t(std::max(R - 1, 0) * Cols + C)];
            FVector Normal = (Across ^ Down).GetSafeNormal();
            // The cross product may point either way, depending on which side the cape hangs, so
            // it is turned to face away from the chest.
            if ((Normal | (P[size_t(I)] - Chest)) < 0.0)
            {
                Normal = -Normal;
            }
            // Covers neighbours that coincide or lie in one line, where the cross product is zero
            // and has no direction.
            if (Normal.GetAbsMax() <= Tiny)
            {
                Normal = Fallback;
            }
            N[size_t(I)] = Normal;
        }
    }
    const FTransform& ToWorld = GetComponentTransform();
    TArray<int32> Triangles;
    for (int32 R = 0; R < Rows - 1; ++R)
    {
        for (int32 C = 0; C < Cols - 1; ++C)
        {
            const int32 I = R * Cols + C;
            Triangles.insert(Triangles.end(), {I, I + 1, I + 8, I + 1, I + 9, I + 8});
        }
    }
    // The same cells again over a second copy of the vertices, wound the other way, so each
    // section can be seen from both sides even if its material draws front faces only.
    for (int32 R = 0; R < Rows - 1; ++R)
    {
        for (int32 C = 0; C < Cols - 1; ++C)
        {
            const int32 I = NumParticles + R * Cols + C;
            Triangles.insert(Triangles.end(), {I, I + 8, I + 1, I + 1, I + 8, I + 9});
        }
    }
    for (int32 Section = 0; Section < 2; ++Section)
    {
        // Section 0 lies 0.6 cm outside the simulated surface and section 1, the lining, 0.3 cm
        // inside it. The 0.9 cm between them keeps the two from flickering through each other.
        const double Lift = Section == 0 ? 0.6 : -0.3;
        const double Facing = Section == 0 ? 1.0 : -1.0;
        TArray<FVector> Vertices(2 * NumParticles);
        TArray<FVector> Normals(2 * NumParticles);
        TArray<FVector2D> UV(2 * NumParticles);
        for (int32 I = 0; I < NumParticles; ++I)
        {
            const FVector Local = ToWorld.InverseTransformPosition(P[size_t(I)] + N[size_t(I)] * Lift);
            // The component is attached to the body while the particles are in world space, so
            // points and normals are brought back into its own space; normals take the rotation
            // alone.
            const FVector Normal = ToWorld.GetRotation().Inverse().RotateVector(N[size_t(I)] * Facing);
            const FVector2D Tex((I % Cols) / 7.0, (I / Cols) / 9.0);
            Vertices[size_t(I)] = Local;
            Vertices[size_t(I + NumParticles)] = Local;
            Normals[size_t(I)] = Normal;
            Normals[size_t(I + NumParticles)] = -Normal;
            UV[size_t(I)] = Tex;
            UV[size_t(I + NumParticles)] = Tex;
        }
        CreateMeshSection(Section, Vertices, Triangles, Normals, UV, TArray<FColor>(), TArray<FProcMeshTangent>(), false);
    }
    bSectionsCreated = true;
    if (const UStaticMeshComponent* Piece = RigidPiece.Get())
    {
        UMaterialInterface* Tint = Piece->GetMaterial(0);
        // The lining is made again only when the piece's material has changed, as its parent
        // shows, not on each rebuild.
        if (Tint && (!Lining || Lining->GetParent() != Tint))
        {
            Lining = UMaterialInstanceDynamic::Create(Tint, this);
            if (Lining)
            {
                // The colour is set under both names, so a parent material that reads either one
                // gets it.
                Lining->SetVectorParameterValue(FName("BaseColor"), FLinearColor(0.2f, 0.13f, 0.07f, 1.f));
                Lining->SetVectorParameterValue(FName("Color"), FLinearColor(0.2f, 0.13f, 0.07f, 1.f));
            }
        }
        if (GetMaterial(0) != Tint)
        {
            SetMaterial(0, Tint);
        }
        UMaterialInterface* Inside = Lining ? static_cast<UMaterialInterface*>(Lining.Get()) : Tint;
        // Materials are set only when they differ, as this runs on each tick while the cloth is
        // shown.
        if (GetMaterial(1) != Inside)
        {
            SetMaterial(1, Inside);
        }
    }
}
