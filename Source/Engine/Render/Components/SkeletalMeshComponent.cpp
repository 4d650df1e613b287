/*
 * Turns animation, physics or another component's pose into bone transforms, and those into
 * vertices. TickComponent picks one pose source, EvaluatePose or CopyLeaderPose fills
 * ComponentPose, and the cloth steps last because its targets come from that pose. AnimatedPose
 * keeps the pose from before physics is blended in. Skinning is only flagged by Skin and done in
 * SkinPending when GetRenderMesh runs, so code that changes ComponentPose or the cloth must call
 * Skin afterwards. The pose loops run once from first bone to last and rely on parents coming
 * before children.
 */
#include "Engine/Render/Components/SkeletalMeshComponent.h"

#include "Engine/Object/Class.h"
#include "Engine/Render/Components/AnimMontage.h"
#include "Engine/Render/Components/AnimSequence.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(USkeletalMeshComponent)

USkeletalMeshComponent::USkeletalMeshComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
}

bool USkeletalMeshComponent::SetSkeletalMesh(USkeletalMesh* NewMesh)
{
    if (NewMesh == SkeletalMesh.Get())
    {
        return false;
    }
    SkeletalMesh = NewMesh;
    Montage = nullptr;
    BaseAnimation = nullptr;
    // The pose must be in place before RecreateClothingActors below, which starts the cloth from
    // vertices skinned with it.
    ComponentPose = NewMesh ? NewMesh->ComputeRefPose() : TArray<FTransform>();
    Skinned.reset();
    if (NewMesh)
    {
        Skinned = std::make_shared<FRenderMesh>();
        for (const FSkeletalSection& Section : NewMesh->Sections)
        {
            // Copying the whole section gives SkinPending arrays of the right size to overwrite,
            // and leaves the shared asset untouched.
            Skinned->Sections.push_back(Section.Mesh);
        }
        Skin();
        // Every slot gets its own instance, so colouring one worker never colours another.
        for (int32 Slot = 0; Slot < int32(NewMesh->MaterialSlotNames.size()); ++Slot)
        {
            UMaterialInstanceDynamic* Instance = UMaterialInstanceDynamic::Create(nullptr, this);
            const FLinearColor Color = Slot < int32(NewMesh->SlotColors.size()) ? NewMesh->SlotColors[size_t(Slot)] : FLinearColor(1, 1, 1, 1);
            Instance->SetVectorParameterValue(FName("Color"), Color);
            SetMaterial(Slot, Instance);
        }
    }
    RecreateClothingActors();
    return true;
}

int32 USkeletalMeshComponent::GetMaterialIndex(FName SlotName) const
{
    const USkeletalMesh* Mesh = SkeletalMesh.Get();
    if (!Mesh)
    {
        return -1;
    }
    for (int32 Index = 0; Index < int32(Mesh->MaterialSlotNames.size()); ++Index)
    {
        if (Mesh->MaterialSlotNames[size_t(Index)] == SlotName)
        {
            return Index;
        }
    }
    return -1;
}

TArray<FName> USkeletalMeshComponent::GetMaterialSlotNames() const
{
    const USkeletalMesh* Mesh = SkeletalMesh.Get();
    return Mesh ? Mesh->MaterialSlotNames : TArray<FName>();
}

void USkeletalMeshComponent::SetBaseAnimation(UAnimSequence* Sequence, float PlayRate)
{
    if (Sequence != BaseAnimation.Get())
    {
        BaseAnimation = Sequence;
        BaseTime = 0.f;
    }
    BasePlayRate = PlayRate;
}

float USkeletalMeshComponent::PlayMontage(UAnimMontage* NewMontage, float PlayRate)
{
    // A montage without a sequence is refused here and leaves the current one playing;
    // EvaluatePose relies on this and reads the sequence without a check.
    if (!NewMontage || !NewMontage->Sequence.Get())
    {
        return 0.f;
    }
    Montage = NewMontage;
    // A zero or negative rate becomes 1, which also keeps the division below valid. The result is
    // real playing time: a 3 s montage at rate 1.5 returns 2.
    MontagePlayRate = PlayRate > 0.f ? PlayRate : 1.f;
    MontagePosition = 0.f;
    bMontagePaused = false;
    return NewMontage->GetPlayLength() / MontagePlayRate;
}

void USkeletalMeshComponent::StopMontage()
{
    Montage = nullptr;
    MontagePosition = 0.f;
    bMontagePaused = false;
}

bool USkeletalMeshComponent::IsMontagePlaying(const UAnimMontage* Which) const
{
    const UAnimMontage* Current = Montage.Get();
    return Current && (!Which || Which == Current);
}

void USkeletalMeshComponent::SetMontagePosition(float Seconds)
{
    if (const UAnimMontage* Current = Montage.Get())
    {
        MontagePosition = std::clamp(Seconds, 0.f, Current->GetPlayLength());
    }
}

// A montage that reaches its end is removed before the pose is built, so this same frame already
// shows the base animation alone. A paused montage still shapes the pose.
void USkeletalMeshComponent::TickAnimation(float DeltaSeconds)
{
    BaseTime += DeltaSeconds * BasePlayRate;
    if (const UAnimMontage* Current = Montage.Get(); Current && !bMontagePaused)
    {
        MontagePosition += DeltaSeconds * MontagePlayRate;
        if (MontagePosition >= Current->GetPlayLength())
        {
            StopMontage();
        }
    }
    EvaluatePose();
    ApplyPose();
}

void USkeletalMeshComponent::ApplyPose()
{
    Skin();
    RefreshChildren();
}

void USkeletalMeshComponent::RefreshChildren()
{
    // What hangs on a bone (the hard hat, the tool in hand) follows the new pose.
    TArray<USceneComponent*> Children;
    GetChildrenComponents(false, Children);
    for (USceneComponent* Child : Children)
    {
        Child->UpdateComponentToWorld();
    }
}

void USkeletalMeshComponent::TickComponent(float DeltaTime, ELevelTick, FActorComponentTickFunction*)
{
    if (!SkeletalMesh.Get())
    {
        return;
    }
    // A follower takes its leader's pose; otherwise the physics pose or the animation.
    if (LeaderPose.IsValid())
    {
        CopyLeaderPose();
    }
    else if (HasPhysicsPose())
    {
        // Whoever drives the physics pose re-poses the mesh with it every frame: only the
        // animation's clock moves here, so the mesh is skinned once a frame, not twice.
        BaseTime += DeltaTime * BasePlayRate;
    }
    else if (BaseAnimation.Get() || Montage.Get())
    {
        TickAnimation(DeltaTime);
    }
    // Comes after the pose branches so the cloth chases this frame's skin; it also runs when the
    // pose stood still, since the component may have moved.
    TickClothing(DeltaTime);
}

void USkeletalMeshComponent::SetLeaderPoseComponent(USkeletalMeshComponent* Leader)
{
    LeaderPose = Leader == this ? nullptr : Leader;
    CopyLeaderPose();
}

bool USkeletalMeshComponent::CopyLeaderPose()
{
    const USkeletalMeshComponent* Leader = LeaderPose.Get();
    const USkeletalMesh* Mesh = SkeletalMesh.Get();
    if (!Leader || !Mesh)
    {
        return false;
    }
    ComponentPose.resize(Mesh->Bones.size());
    for (size_t Index = 0; Index < Mesh->Bones.size(); ++Index)
    {
        const FSkeletalBone& Bone = Mesh->Bones[Index];
        // Bones are matched by name because the two meshes may number them differently. The
        // leader's transform includes any physics blend.
        if (const int32 From = Leader->GetBoneIndex(Bone.Name); From >= 0)
        {
            ComponentPose[Index] = Leader->GetBoneTransformComponentSpace(From);
        }
        else
        {
            // The parent is already final here, whether copied or derived, so an unmatched bone
            // hangs from it at its reference offset.
            ComponentPose[Index] = Bone.Parent >= 0 ? Bone.RefLocal * ComponentPose[size_t(Bone.Parent)] : Bone.RefLocal;
        }
    }
    AnimatedPose = ComponentPose;
    ApplyPose();
    return true;
}

// Keeps only vertices with a max distance above zero; the rest stay with ordinary skinning. Needs
// ComponentPose and the component's world transform to be current, as both place the particles.
void USkeletalMeshComponent::RecreateClothingActors()
{
    Cloth.clear();
    ClothBank = 0.f;
    const USkeletalMesh* Mesh = SkeletalMesh.Get();
    if (Mesh && !bDisableClothSimulation)
    {
        const TArray<FTransform> Deltas = SkinDeltas();
        const FTransform& ToWorld = GetComponentTransform();
        for (const FSkeletalClothingAsset& Asset : Mesh->ClothingAssets)
        {
            if (Asset.Section < 0 || Asset.Section >= int32(Mesh->Sections.size()))
            {
                continue;
            }
            FClothingActor Actor;
            Actor.Section = Asset.Section;
            const size_t NumVertices = std::min(Mesh->Sections[size_t(Asset.Section)].Mesh.Positions.size(), Asset.MaxDistances.size());
            for (size_t V = 0; V < NumVertices; ++V)
            {
                if (Asset.MaxDistances[V] > 0.f)
                {
                    const FVector At = ToWorld.TransformPosition(SkinnedPosition(Deltas, Asset.Section, int32(V)));
                    Actor.Vertices.push_back(int32(V));
                    Actor.MaxDistances.push_back(Asset.MaxDistances[V]);
                    Actor.Positions.push_back(At);
                    // Speed is the gap between Positions and Previous, so equal values mean at
                    // rest. World space lets the cloth lag when the component moves.
                    Actor.Previous.push_back(At);
                }
            }
            if (!Actor.Vertices.empty())
            {
                Cloth.push_back(std::move(Actor));
            }
        }
    }
    // Also needed when no cloth was built, so the next skinning replaces positions the old cloth
    // had written.
    Skin();
}

void USkeletalMeshComponent::TickClothing(float DeltaSeconds)
{
    // Written as a negated comparison so a NaN delta is turned away along with zero and negative
    // ones.
    if (Cloth.empty() || bDisableClothSimulation || !(DeltaSeconds > 0.f))
    {
        return;
    }
    // Fixed steps out of a bank; a long frame runs the most steps and drops the rest.
    ClothBank = std::min(ClothBank + DeltaSeconds, MaxClothStepsPerFrame * ClothStepSeconds);
    // At 60 frames a second each frame adds 1.5 steps: the first runs 1 and banks 0.5, the next
    // runs 2. The small term forgives a bank just short of a whole step through rounding.
    const int32 Steps = int32(std::floor(ClothBank / ClothStepSeconds + 1e-4f));
    if (Steps < 1)
    {
        return;
    }
    ClothBank = std::max(ClothBank - Steps * ClothStepSeconds, 0.f);
    // Each cloth vertex is a particle under gravity, sprung to where the skin puts it and never
    // farther from there than its max distance: it hangs a little below its place, lags behind
    // when the body moves and swings back.
    constexpr double Spring = 650.0;  // 1/s^2: sags 1.5 cm under gravity
    // Applied per fixed step, not per frame, so damping doesn't depend on the frame rate: 90 steps
    // keep about 6% of a speed, spring and gravity aside.
    constexpr double Damping = 0.97;  // of the speed kept per step
    const double Dt2 = double(ClothStepSeconds) * double(ClothStepSeconds);
    const FVector Gravity(0, 0, -980.0);
    const TArray<FTransform> Deltas = SkinDeltas();
    const FTransform& ToWorld = GetComponentTransform();
    for (FClothingActor& Actor : Cloth)
    {
        for (size_t I = 0; I < Actor.Vertices.size(); ++I)
        {
            const FVector Target = ToWorld.TransformPosition(SkinnedPosition(Deltas, Actor.Section, Actor.Vertices[I]));
            const double MaxDistance = Actor.MaxDistances[I];
            FVector& P = Actor.Positions[I];
            FVector& Prev = Actor.Previous[I];
            // Far from its place (a teleport, the first frame in the world): start there at rest.
            if ((P - Target).Size() > 2.0 * MaxDistance + 100.0)
            {
                // For a max distance of 10 the limit is 120 cm. Setting Prev too removes the jump
                // from the speed, which would otherwise fling the particle.
                P = Target;
                Prev = Target;
            }
            for (int32 Step = 0; Step < Steps; ++Step)
            {
                // Verlet integration: the speed is a displacement per step, so only the
                // acceleration is multiplied by Dt2. The spring closes about 8% of the offset per
                // step.
                const FVector Velocity = (P - Prev) * Damping;
                Prev = P;
                P = P + Velocity + (Gravity + (Target - P) * Spring) * Dt2;
                const FVector Off = P - Target;
                if (const double Distance = Off.Size(); Distance > MaxDistance)
                {
                    // Shortens the offset without turning it: at 20 cm with a limit of 10 it is
                    // halved. Prev stays, so the next speed comes from the corrected move.
                    P = Target + Off * (MaxDistance / Distance);
                }
            }
            // NaN fails both distance comparisons above, so neither would catch it and it would
            // feed into every later step.
            if (P.ContainsNaN() || Prev.ContainsNaN())
            {
                P = Target;
                Prev = Target;
            }
        }
    }
    Skin();
}

FVector USkeletalMeshComponent::GetVertexWorldPosition(int32 Section, int32 Vertex) const
{
    const USkeletalMesh* Mesh = SkeletalMesh.Get();
    if (!Mesh || Section < 0 || Section >= int32(Mesh->Sections.size()) || Vertex < 0 ||
        Vertex >= int32(Mesh->Sections[size_t(Section)].Mesh.Positions.size()))
    {
        return FVector::ZeroVector;
    }
    if (!bDisableClothSimulation)
    {
        for (const FClothingActor& Actor : Cloth)
        {
            const auto Found = std::find(Actor.Vertices.begin(), Actor.Vertices.end(), Vertex);
            if (Actor.Section == Section && Found != Actor.Vertices.end())
            {
                return Actor.Positions[size_t(Found - Actor.Vertices.begin())];
            }
        }
    }
    return GetComponentTransform().TransformPosition(SkinnedPosition(SkinDeltas(), Section, Vertex));
}

TArray<FTransform> USkeletalMeshComponent::SkinDeltas() const
{
    const USkeletalMesh* Mesh = SkeletalMesh.Get();
    if (!Mesh)
    {
        return {};
    }
    const TArray<FTransform> Ref = Mesh->ComputeRefPose();
    // One matrix per bone takes a reference-pose vertex to where the bone has moved it.
    TArray<FTransform> Delta(Ref.size());
    for (size_t Bone = 0; Bone < Ref.size(); ++Bone)
    {
        // The left transform applies first: undo the reference pose, then apply the current one.
        // With a bone raised from height 100 to 120 without rotation, a vertex at 105 becomes 5,
        // then 125. Identity leaves vertices in their reference place.
        Delta[Bone] = Bone < ComponentPose.size() ? Ref[Bone].Inverse() * ComponentPose[Bone] : FTransform::Identity;
    }
    return Delta;
}

// The caller must have checked the mesh, Section and V. A vertex with no bone entry uses bone 0,
// and indices outside the skeleton are clamped: with 20 bones, 25 becomes 19.
FVector USkeletalMeshComponent::SkinnedPosition(const TArray<FTransform>& Deltas, int32 Section, int32 V) const
{
    const FSkeletalSection& Source = SkeletalMesh.Get()->Sections[size_t(Section)];
    const int32 BoneIndex = size_t(V) < Source.VertexBones.size() ? Source.VertexBones[size_t(V)] : 0;
    const FRenderVec3& P = Source.Mesh.Positions[size_t(V)];
    const FVector Rest(P.X, P.Y, P.Z);
    return Deltas.empty() ? Rest : Deltas[size_t(std::clamp(BoneIndex, 0, int32(Deltas.size()) - 1))].TransformPosition(Rest);
}

// Non-empty Weights make HasPhysicsPose true and stop the tick from posing, so the caller must
// keep supplying poses. Evaluating here picks up the BaseTime the tick has advanced.
void USkeletalMeshComponent::SetPhysicsPose(const TArray<FTransform>& PoseCs, const TArray<float>& Weights)
{
    PhysicsPose = PoseCs;
    PhysicsWeights = Weights;
    EvaluatePose();
    Skin();
    RefreshChildren();
}

void USkeletalMeshComponent::ClearPhysicsPose()
{
    PhysicsPose.clear();
    PhysicsWeights.clear();
    EvaluatePose();
    Skin();
    RefreshChildren();
}

FTransform USkeletalMeshComponent::GetAnimatedBoneTransformComponentSpace(int32 BoneIndex) const
{
    return BoneIndex >= 0 && BoneIndex < int32(AnimatedPose.size()) ? AnimatedPose[size_t(BoneIndex)] : GetBoneTransformComponentSpace(BoneIndex);
}

void USkeletalMeshComponent::BlendPhysicsPose()
{
    const USkeletalMesh* Mesh = SkeletalMesh.Get();
    if (!Mesh || PhysicsWeights.size() != Mesh->Bones.size() || PhysicsPose.size() != Mesh->Bones.size())
    {
        return;
    }
    for (size_t Index = 0; Index < Mesh->Bones.size(); ++Index)
    {
        const int32 Parent = Mesh->Bones[Index].Parent;
        const float W = PhysicsWeights[Index];
        if (W < 0.f)
        {
            // A bone without a body rides on its parent as the animation holds it there.
            if (Parent >= 0)
            {
                // Takes the offset the animation gives this bone from its parent and reapplies it
                // to the parent's blended transform. A root with a negative weight simply keeps
                // its animated transform.
                const FTransform Local = AnimatedPose[Index].GetRelativeTransform(AnimatedPose[size_t(Parent)]);
                ComponentPose[Index] = Local * ComponentPose[size_t(Parent)];
            }
            continue;
        }
        const FTransform& A = AnimatedPose[Index];
        const FTransform& P = PhysicsPose[Index];
        // Starting from A keeps the animated scale. Blending is per bone in component space:
        // weight 0.25 between X 10 and X 30 gives 15, whatever the parent did.
        FTransform Out = A;
        Out.Translation = A.Translation + (P.Translation - A.Translation) * double(W);
        Out.Rotation = FQuat::Slerp(A.Rotation, P.Rotation, double(W));
        ComponentPose[Index] = Out;
    }
}

// Builds one extra rotation per bone, base animation first and montage over it, then chains the
// bones from the root down. Tracks supply rotation only; bone offsets and scale come from the
// reference pose.
void USkeletalMeshComponent::EvaluatePose()
{
    const USkeletalMesh* Mesh = SkeletalMesh.Get();
    if (!Mesh)
    {
        return;
    }
    const size_t NumBones = Mesh->Bones.size();
    TArray<FQuat> Extra(NumBones, FQuat::Identity);
    if (const UAnimSequence* Base = BaseAnimation.Get())
    {
        for (const FAnimBoneTrack& Track : Base->Tracks)
        {
            if (const int32 Bone = Mesh->FindBone(Track.Bone); Bone >= 0)
            {
                Extra[size_t(Bone)] = Base->SampleTrack(Track, BaseTime);
            }
        }
    }
    if (const UAnimMontage* Current = Montage.Get())
    {
        const UAnimSequence* Sequence = Current->Sequence.Get();
        const float Length = Current->GetPlayLength();
        // The montage fades in and out over its blend times so the swing does not snap.
        float Weight = 1.f;
        if (Current->BlendInSeconds > 0.f)
        {
            Weight = std::min(Weight, MontagePosition / Current->BlendInSeconds);
        }
        if (Current->BlendOutSeconds > 0.f)
        {
            Weight = std::min(Weight, (Length - MontagePosition) / Current->BlendOutSeconds);
        }
        // The smaller fade wins when they overlap. For a 2 s montage fading in over 0.2 s and out
        // over 0.25 s, position 0.1 gives 0.5 and position 1.9 gives 0.4.
        Weight = std::clamp(Weight, 0.f, 1.f);
        // A montage longer than its sequence repeats it: with a 1 s sequence, position 2.3 samples
        // 0.3. A zero length is singled out because fmod by zero is NaN.
        const float Time = Sequence->LengthSeconds > 0.f ? std::fmod(MontagePosition, Sequence->LengthSeconds) : 0.f;
        for (const FAnimBoneTrack& Track : Sequence->Tracks)
        {
            if (const int32 Bone = Mesh->FindBone(Track.Bone); Bone >= 0)
            {
                // Blends from the base rotation already stored, so bones the montage has no track
                // for keep the base animation.
                Extra[size_t(Bone)] = FQuat::Slerp(Extra[size_t(Bone)], Sequence->SampleTrack(Track, Time), Weight);
            }
        }
    }
    ComponentPose.resize(NumBones);
    for (size_t Index = 0; Index < NumBones; ++Index)
    {
        const FSkeletalBone& Bone = Mesh->Bones[Index];
        FTransform Local = Bone.RefLocal;
        // Multiplied onto the reference rotation, not put in its place, so a bone with no track
        // keeps its reference rotation.
        Local.Rotation = Bone.RefLocal.Rotation * Extra[Index];
        ComponentPose[Index] = Bone.Parent >= 0 ? Local * ComponentPose[size_t(Bone.Parent)] : Local;
    }
    // Must be saved before the blend, which reads AnimatedPose while overwriting ComponentPose.
    AnimatedPose = ComponentPose;
    BlendPhysicsPose();
}

void USkeletalMeshComponent::SkinPending() const
{
    const USkeletalMesh* Mesh = SkeletalMesh.Get();
    if (!bSkinPending || !Mesh || !Skinned)
    {
        return;
    }
    bSkinPending = false;
    const TArray<FTransform> Delta = SkinDeltas();
    if (Delta.empty())
    {
        return;
    }
    for (size_t S = 0; S < Mesh->Sections.size() && S < Skinned->Sections.size(); ++S)
    {
        const FSkeletalSection& Source = Mesh->Sections[S];
        FRenderMeshSection& Out = Skinned->Sections[S];
        for (size_t V = 0; V < Source.Mesh.Positions.size(); ++V)
        {
            const int32 BoneIndex = V < Source.VertexBones.size() ? Source.VertexBones[V] : 0;
            const FTransform& M = Delta[size_t(std::clamp(BoneIndex, 0, int32(Delta.size()) - 1))];
            const FRenderVec3& P = Source.Mesh.Positions[V];
            const FVector Moved = M.TransformPosition(FVector(P.X, P.Y, P.Z));
            // Computed from the asset's vertex, not the previous result, so errors do not build up
            // over frames.
            Out.Positions[V] = FRenderVec3{float(Moved.X), float(Moved.Y), float(Moved.Z)};
            if (V < Source.Mesh.Normals.size())
            {
                const FRenderVec3& N = Source.Mesh.Normals[V];
                const FVector Turned = M.GetRotation().RotateVector(FVector(N.X, N.Y, N.Z));
                Out.Normals[V] = FRenderVec3{float(Turned.X), float(Turned.Y), float(Turned.Z)};
            }
        }
    }
    // The cloth draws where it hangs, not where the skin would put it.
    if (!bDisableClothSimulation)
    {
        const FTransform& ToWorld = GetComponentTransform();
        for (const FClothingActor& Actor : Cloth)
        {
            if (size_t(Actor.Section) >= Skinned->Sections.size())
            {
                continue;
            }
            FRenderMeshSection& Out = Skinned->Sections[size_t(Actor.Section)];
            for (size_t I = 0; I < Actor.Vertices.size(); ++I)
            {
                // Particles live in world space but the skinned mesh is in component space, so
                // they are converted back. This must follow the skinning loop, which writes these
                // same vertices.
                const FVector Local = ToWorld.InverseTransformPosition(Actor.Positions[I]);
                Out.Positions[size_t(Actor.Vertices[I])] = FRenderVec3{float(Local.X), float(Local.Y), float(Local.Z)};
            }
        }
    }
    Skinned->MarkChanged();
}

FTransform USkeletalMeshComponent::GetBoneTransformComponentSpace(int32 BoneIndex) const
{
    return BoneIndex >= 0 && BoneIndex < int32(ComponentPose.size()) ? ComponentPose[size_t(BoneIndex)] : FTransform::Identity;
}

int32 USkeletalMeshComponent::GetBoneIndex(FName BoneName) const
{
    const USkeletalMesh* Mesh = SkeletalMesh.Get();
    return Mesh ? Mesh->FindBone(BoneName) : -1;
}

bool USkeletalMeshComponent::DoesSocketExist(FName SocketName) const
{
    return GetBoneIndex(SocketName) >= 0 || UMeshComponent::DoesSocketExist(SocketName);
}

FTransform USkeletalMeshComponent::GetSocketTransform(FName SocketName, ERelativeTransformSpace Space) const
{
    const int32 Bone = GetBoneIndex(SocketName);
    if (Bone < 0)
    {
        return UMeshComponent::GetSocketTransform(SocketName, Space);
    }
    const FTransform Local = GetBoneTransformComponentSpace(Bone);
    return Space == RTS_Component ? Local : Local * GetComponentTransform();
}

// The result is the component's own buffer, rewritten in place by later poses; it is null without
// a mesh.
TSharedPtr<FRenderMesh> USkeletalMeshComponent::GetRenderMesh() const
{
    SkinPending();
    return Skinned;
}
