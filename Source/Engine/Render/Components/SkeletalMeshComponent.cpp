#include "Engine/Render/Components/SkeletalMeshComponent.h"

#include "Engine/Object/Class.h"
#include "Engine/Render/Components/AnimMontage.h"
#include "Engine/Render/Components/AnimSequence.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"

#include <algorithm>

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
    ComponentPose = NewMesh ? NewMesh->ComputeRefPose() : TArray<FTransform>();
    Skinned.reset();
    if (NewMesh)
    {
        Skinned = std::make_shared<FRenderMesh>();
        for (const FSkeletalSection& Section : NewMesh->Sections)
        {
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
    if (!NewMontage || !NewMontage->Sequence.Get())
    {
        return 0.f;
    }
    Montage = NewMontage;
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
    if (HasPhysicsPose())
    {
        // Whoever drives the physics pose re-poses the mesh with it every frame: only the
        // animation's clock moves here, so the mesh is skinned once a frame, not twice.
        BaseTime += DeltaTime * BasePlayRate;
        return;
    }
    if (BaseAnimation.Get() || Montage.Get())
    {
        TickAnimation(DeltaTime);
    }
}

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
                const FTransform Local = AnimatedPose[Index].GetRelativeTransform(AnimatedPose[size_t(Parent)]);
                ComponentPose[Index] = Local * ComponentPose[size_t(Parent)];
            }
            continue;
        }
        const FTransform& A = AnimatedPose[Index];
        const FTransform& P = PhysicsPose[Index];
        FTransform Out = A;
        Out.Translation = A.Translation + (P.Translation - A.Translation) * double(W);
        Out.Rotation = FQuat::Slerp(A.Rotation, P.Rotation, double(W));
        ComponentPose[Index] = Out;
    }
}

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
        Weight = std::clamp(Weight, 0.f, 1.f);
        const float Time = Sequence->LengthSeconds > 0.f ? std::fmod(MontagePosition, Sequence->LengthSeconds) : 0.f;
        for (const FAnimBoneTrack& Track : Sequence->Tracks)
        {
            if (const int32 Bone = Mesh->FindBone(Track.Bone); Bone >= 0)
            {
                Extra[size_t(Bone)] = FQuat::Slerp(Extra[size_t(Bone)], Sequence->SampleTrack(Track, Time), Weight);
            }
        }
    }
    ComponentPose.resize(NumBones);
    for (size_t Index = 0; Index < NumBones; ++Index)
    {
        const FSkeletalBone& Bone = Mesh->Bones[Index];
        FTransform Local = Bone.RefLocal;
        Local.Rotation = Bone.RefLocal.Rotation * Extra[Index];
        ComponentPose[Index] = Bone.Parent >= 0 ? Local * ComponentPose[size_t(Bone.Parent)] : Local;
    }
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
    const TArray<FTransform> Ref = Mesh->ComputeRefPose();
    // One matrix per bone takes a reference-pose vertex to where the bone has moved it.
    TArray<FTransform> Delta(Ref.size());
    for (size_t Bone = 0; Bone < Ref.size(); ++Bone)
    {
        Delta[Bone] = Ref[Bone].Inverse() * ComponentPose[Bone];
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
            Out.Positions[V] = FRenderVec3{float(Moved.X), float(Moved.Y), float(Moved.Z)};
            if (V < Source.Mesh.Normals.size())
            {
                const FRenderVec3& N = Source.Mesh.Normals[V];
                const FVector Turned = M.GetRotation().RotateVector(FVector(N.X, N.Y, N.Z));
                Out.Normals[V] = FRenderVec3{float(Turned.X), float(Turned.Y), float(Turned.Z)};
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

TSharedPtr<FRenderMesh> USkeletalMeshComponent::GetRenderMesh() const
{
    SkinPending();
    return Skinned;
}
