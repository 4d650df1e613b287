/*
 * Keeps instances as parallel arrays of world transforms, custom floats and hidden flags, and
 * turns them into drawable form by three routes: merged meshes per ground square, one list for an
 * instanced draw, or a material per instance. An edit to the arrays raises a dirty flag, and the
 * const getters for the meshes and the list rebuild their mutable caches when next asked.
 * CanDrawInstanced tells whether the list can carry what the slot-0 material asks for. The floats
 * serve two ends: the first three are a colour, and a material scalar may name any float by its
 * index as its factor.
 */
#include "Engine/Render/Components/InstancedStaticMeshComponent.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/Math/Math.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Core/Tasks/ParallelFor.h"
#include "Engine/Render/RenderConversions.h"

ZCLASS_IMPL(UInstancedStaticMeshComponent)

UInstancedStaticMeshComponent::UInstancedStaticMeshComponent() = default;

void UInstancedStaticMeshComponent::SetCullDistances(float StartCm, float EndCm)
{
    // Bad distances fade nothing rather than hide everything.
    const bool bValid = std::isfinite(StartCm) && std::isfinite(EndCm) && EndCm > 0.f;
    InstanceEndCullDistance = bValid ? EndCm : 0.f;
    // The start is held between 0 and the end: 5000 with an end of 3000 becomes 3000, and -10
    // becomes 0.
    InstanceStartCullDistance = bValid ? std::clamp(StartCm, 0.f, EndCm) : 0.f;
}

FRenderDistanceFade UInstancedStaticMeshComponent::GetDistanceFade() const
{
    FRenderDistanceFade Fade;
    if (InstanceEndCullDistance > 0.f)
    {
        Fade.StartCm = InstanceStartCullDistance;
        Fade.EndCm = InstanceEndCullDistance;
    }
    return Fade;
}

void UInstancedStaticMeshComponent::SetNumCustomDataFloats(int32 Count)
{
    bMergedDirty = true;
    bRenderInstancesDirty = true;
    NumCustomDataFloats = FMath::Clamp(Count, 0, 4);
    // The count is the stride of CustomData, so old values would land on the wrong instances;
    // every float restarts at 0 instead, and callers set the count before the values. Ten
    // instances with a count of 6 get 4 floats each, 40 in all.
    CustomData.assign(Instances.size() * size_t(NumCustomDataFloats), 0.0f);
}

void UInstancedStaticMeshComponent::ClearInstances()
{
    bMergedDirty = true;
    bRenderInstancesDirty = true;
    Instances.clear();
    CustomData.clear();
    Hidden.clear();
    // NumHidden counts the set flags in Hidden, so the two are reset together. The float count
    // stays, and instances added later use the same stride.
    NumHidden = 0;
}

int32 UInstancedStaticMeshComponent::AddInstances(const TArray<FTransform>& Transforms, bool bWorldSpace)
{
    bMergedDirty = true;
    bRenderInstancesDirty = true;
    const int32 First = int32(Instances.size());
    const FTransform& ToWorld = GetComponentTransform();
    // A layer filled in one go (scenery, decor) keeps exactly its instances, no growth slack;
    // later additions grow as usual.
    if (Instances.empty())
    {
        Instances.reserve(Transforms.size());
    }
    for (const FTransform& Transform : Transforms)
    {
        // The component's transform is baked in here, so a later change to it does not by itself
        // alter the stored instance.
        Instances.push_back(bWorldSpace ? Transform : Transform * ToWorld);
    }
    // Both resizes keep what earlier instances hold and fill only the new tail. New floats are 0,
    // so with three or more of them a new instance is tinted black until its colour is set.
    CustomData.resize(Instances.size() * size_t(NumCustomDataFloats), 0.0f);
    Hidden.resize(Instances.size(), 0);
    // With 5 instances present, adding 3 returns 5 and they take indices 5 to 7. An empty input
    // returns the current count, which is not yet a valid index.
    return First;
}

bool UInstancedStaticMeshComponent::UpdateInstanceTransform(int32 Index, const FTransform& Transform, bool bWorldSpace, bool bMarkRenderStateDirty)
{
    (void)bMarkRenderStateDirty;
    if (Index < 0 || Index >= int32(Instances.size()))
    {
        return false;
    }
    Instances[size_t(Index)] = bWorldSpace ? Transform : Transform * GetComponentTransform();
    bRenderInstancesDirty = true;
    return true;
}

FTransform UInstancedStaticMeshComponent::GetInstanceWorldTransform(int32 Index) const
{
    return Index >= 0 && Index < int32(Instances.size()) ? Instances[size_t(Index)] : FTransform::Identity;
}

void UInstancedStaticMeshComponent::SetInstanceHidden(int32 Index, bool bHidden)
{
    // Leaving when the state is unchanged keeps NumHidden right: hiding the same instance twice
    // would otherwise count it twice and make GetShownInstanceCount too low.
    if (Index < 0 || Index >= int32(Instances.size()) || IsInstanceHidden(Index) == bHidden)
    {
        return;
    }
    Hidden[size_t(Index)] = bHidden ? 1 : 0;
    NumHidden += bHidden ? 1 : -1;
    bMergedDirty = true;
    bRenderInstancesDirty = true;
}

bool UInstancedStaticMeshComponent::IsInstanceHidden(int32 Index) const
{
    return Index >= 0 && Index < int32(Hidden.size()) && Hidden[size_t(Index)] != 0;
}

void UInstancedStaticMeshComponent::SetCustomDataValue(int32 InstanceIndex, int32 DataIndex, float Value, bool bMarkRenderStateDirty)
{
    (void)bMarkRenderStateDirty;
    // DataIndex needs its own check: one past the stride would still fall inside the array, but on
    // the next instance's floats.
    if (InstanceIndex < 0 || InstanceIndex >= int32(Instances.size()) || DataIndex < 0 || DataIndex >= NumCustomDataFloats)
    {
        return;
    }
    // Floats lie instance by instance: with a stride of 3, float 1 of instance 2 is at 2 * 3 + 1 =
    // 7.
    CustomData[size_t(InstanceIndex) * size_t(NumCustomDataFloats) + size_t(DataIndex)] = Value;
    bMergedDirty = true;
    bRenderInstancesDirty = true;
}

float UInstancedStaticMeshComponent::GetCustomDataValue(int32 InstanceIndex, int32 DataIndex) const
{
    if (InstanceIndex < 0 || InstanceIndex >= int32(Instances.size()) || DataIndex < 0 || DataIndex >= NumCustomDataFloats)
    {
        return 0.0f;
    }
    return CustomData[size_t(InstanceIndex) * size_t(NumCustomDataFloats) + size_t(DataIndex)];
}

TSharedPtr<FRenderMaterial> UInstancedStaticMeshComponent::GetInstanceMaterial(int32 Index) const
{
    const UMaterialInterface* Slot0 = GetMaterial(0);
    const TSharedPtr<FRenderMaterial>& Base = Slot0 ? Slot0->GetRenderMaterial() : FRenderMaterial::Default();
    if (!HasInstanceMaterials())
    {
        return Base;
    }
    if (InstanceMaterials.size() <= size_t(Index))
    {
        InstanceMaterials.resize(size_t(Index) + 1);
    }
    TSharedPtr<FRenderMaterial>& Material = InstanceMaterials[size_t(Index)];
    // A kept material is reused while its shader matches the slot's; after a change of shader a
    // fresh instance of Base takes its place.
    if (!Material || Material->Shader != Base->Shader)
    {
        Material = Base->CreateInstance();
    }
    if (NumCustomDataFloats >= 3)
    {
        // The colour is read from Base, not from the kept material, so repeated calls do not
        // compound: a base red of 0.5 and a float of 0.4 give 0.2 every time. Alpha stays the
        // base's.
        const FRenderColor Tint = Base->GetVector("Color", FRenderColor{1, 1, 1, 1});
        Material->SetVectorParameterValue("Color", FRenderColor{Tint.R * GetCustomDataValue(Index, 0), Tint.G * GetCustomDataValue(Index, 1),
                                                                Tint.B * GetCustomDataValue(Index, 2), Tint.A});
    }
    for (const FRenderMaterial::FInstanceDataScalar& Scalar : Base->InstanceDataScalars)
    {
        // A scalar whose index lies outside the instance's floats is left alone; reading it would
        // give 0 and wipe the parameter out.
        if (Scalar.DataIndex >= 0 && Scalar.DataIndex < NumCustomDataFloats)
        {
            Material->SetScalarParameterValue(Scalar.Parameter, Base->GetScalar(Scalar.Parameter, 1.0f) * GetCustomDataValue(Index, Scalar.DataIndex));
        }
    }
    return Material;
}

bool UInstancedStaticMeshComponent::HasInstanceMaterials() const
{
    if (NumCustomDataFloats >= 3)
    {
        return true;
    }
    const UMaterialInterface* Slot0 = GetMaterial(0);
    const TSharedPtr<FRenderMaterial> Base = Slot0 ? Slot0->GetRenderMaterial() : nullptr;
    if (!Base)
    {
        return false;
    }
    // Fewer than three floats can still call for own materials: with two, a scalar reading index 1
    // counts and one reading index 2 does not.
    return std::any_of(Base->InstanceDataScalars.begin(), Base->InstanceDataScalars.end(),
                       [this](const FRenderMaterial::FInstanceDataScalar& S) { return S.DataIndex >= 0 && S.DataIndex < NumCustomDataFloats; });
}

const TArray<TSharedPtr<FRenderMesh>>& UInstancedStaticMeshComponent::GetMergedRenderMeshes() const
{
    if (!bMergedDirty)
    {
        return MergedMeshes;
    }
    MergedMeshes.clear();
    bMergedDirty = false;
    const UStaticMesh* Source = GetStaticMesh();
    const TSharedPtr<FRenderMesh> SourceMesh = Source ? Source->GetRenderMesh() : nullptr;
    if (!SourceMesh || Instances.empty())
    {
        return MergedMeshes;
    }
    // Instances by the square they stand in, in a fixed order.
    TSortedMap<std::pair<int64, int64>, TArray<int32>> Clusters;
    for (int32 I = 0; I < int32(Instances.size()); ++I)
    {
        if (IsInstanceHidden(I))
        {
            continue;
        }
        const FVector L = Instances[size_t(I)].GetTranslation();
        // Floor, not a plain cast, keeps squares equal across the axes: X = -100 gives -0.25 and
        // so square -1, where a cast would give 0 and join it to the square on the other side. X =
        // 950 falls in square 2.
        Clusters[{int64(std::floor(L.X / MergeClusterCm)), int64(std::floor(L.Y / MergeClusterCm))}].push_back(I);
    }
    const bool bTinted = NumCustomDataFloats >= 3;
    // The squares merge side by side on the workers (a field of grass is tens of thousands of
    // instances, merged on the frame that first draws it); the meshes are made here, in order.
    TArray<const TArray<int32>*> Squares;
    for (const auto& [Key, Members] : Clusters)
    {
        (void)Key;
        // These pointers lead into Clusters, which must stay unchanged until the merge is done.
        Squares.push_back(&Members);
        MergedMeshes.push_back(std::make_shared<FRenderMesh>());
    }
    // Each call reads the shared arrays but writes only its own square's mesh, so no lock is
    // needed. MergedMeshes already has its full size and does not move underneath the workers.
    ParallelFor(int32(Squares.size()), [&](int32 Square) {
        const TArray<int32>& Members = *Squares[size_t(Square)];
        FRenderMesh* Mesh = MergedMeshes[size_t(Square)].get();
        for (size_t SectionIndex = 0; SectionIndex < SourceMesh->Sections.size(); ++SectionIndex)
        {
            const FRenderMeshSection& From = SourceMesh->Sections[SectionIndex];
            FRenderMeshSection To;
            To.bVisible = From.bVisible;
            if (From.IsConsistent())
            {
                const size_t N = From.Positions.size();
                To.Positions.reserve(N * Members.size());
                To.Normals.reserve(N * Members.size());
                To.Colors.reserve(N * Members.size());
                To.Triangles.reserve(From.Triangles.size() * Members.size());
                for (const int32 I : Members)
                {
                    const FTransform& T = Instances[size_t(I)];
                    // Source indices count from the instance's own first vertex, so they are
                    // shifted by the vertices already merged: with 24 per copy, index 5 of the
                    // second instance becomes 29.
                    const uint32 Base = uint32(To.Positions.size());
                    const FRenderColor Tint =
                        bTinted ? FRenderColor{GetCustomDataValue(I, 0), GetCustomDataValue(I, 1), GetCustomDataValue(I, 2), 1.f} : FRenderColor{1.f, 1.f, 1.f, 1.f};
                    for (size_t V = 0; V < N; ++V)
                    {
                        const FRenderVec3& P = From.Positions[V];
                        const FVector W = T.TransformPosition(FVector(P.X, P.Y, P.Z));
                        To.Positions.push_back({float(W.X), float(W.Y), float(W.Z)});
                        // Normals and colours are optional in the source. Filling in up and white
                        // keeps the merged arrays as long as the positions, which one lookup by
                        // index relies on.
                        const FRenderVec3 Normal = From.Normals.size() == N ? From.Normals[V] : FRenderVec3{0, 0, 1};
                        const FVector WN = T.GetRotation().RotateVector(FVector(Normal.X, Normal.Y, Normal.Z));
                        To.Normals.push_back({float(WN.X), float(WN.Y), float(WN.Z)});
                        const FRenderColor C = From.Colors.size() == N ? From.Colors[V] : FRenderColor{1.f, 1.f, 1.f, 1.f};
                        To.Colors.push_back({C.R * Tint.R, C.G * Tint.G, C.B * Tint.B, C.A});
                    }
                    for (const uint32 Index : From.Triangles)
                    {
                        To.Triangles.push_back(Base + Index);
                    }
                }
            }
            // An inconsistent source section is still set, empty, so that section numbers match
            // the source mesh's.
            Mesh->SetSection(int32(SectionIndex), std::move(To));
        }
    }, Squares.size() < 2);
    return MergedMeshes;
}

namespace
{
// Where an instance-data scalar lands among an instance's four scalars; -1 for one the
// instanced draw cannot scale.
int32 InstanceScalarSlot(const FString& Parameter)
{
    // The position in this array is the index into FRenderInstance's Scalars that
    // GetRenderInstances writes, so reordering the names moves the values.
    const char* Names[3] = {"EmissiveScale", "Opacity", "Roughness"};
    for (int32 I = 0; I < 3; ++I)
    {
        if (Str::EqualsIgnoreCase(Parameter, Names[I]))
        {
            return I;
        }
    }
    return -1;
}
} // namespace

bool UInstancedStaticMeshComponent::CanDrawInstanced() const
{
    if (bMergeInstances)
    {
        return false;
    }
    const UMaterialInterface* Slot0 = GetMaterial(0);
    const TSharedPtr<FRenderMaterial>& Base = Slot0 ? Slot0->GetRenderMaterial() : FRenderMaterial::Default();
    if (!Base || Base->Shader == EMaterialShader::Translucent || Base->Shader == EMaterialShader::Terrain)
    {
        return false;
    }
    // One scalar without a slot rules out the whole component, as its factor would be lost. A
    // material with no such scalars passes.
    return std::all_of(Base->InstanceDataScalars.begin(), Base->InstanceDataScalars.end(),
                       [](const FRenderMaterial::FInstanceDataScalar& S) { return InstanceScalarSlot(S.Parameter) >= 0; });
}

TSharedPtr<const TArray<FRenderInstance>> UInstancedStaticMeshComponent::GetRenderInstances() const
{
    const UMaterialInterface* Slot0 = GetMaterial(0);
    const FRenderMaterial* Base = Slot0 && Slot0->GetRenderMaterial() ? Slot0->GetRenderMaterial().get() : FRenderMaterial::Default().get();
    const UStaticMesh* Source = GetStaticMesh();
    const TSharedPtr<FRenderMesh> Mesh = Source ? Source->GetRenderMesh() : nullptr;
    // The list depends on more than the instances: the material decides which floats become
    // scalars, and the mesh gives the bounds. The revision catches a mesh edited in place, where
    // the pointer stays the same.
    if (RenderInstances && !bRenderInstancesDirty && RenderInstancesFor == Base && RenderInstancesMesh == Mesh.get() &&
        (!Mesh || RenderInstancesRevision == Mesh->GetRevision()))
    {
        return RenderInstances;
    }
    FRenderVec3 Min, Max;
    if (Mesh)
    {
        Mesh->GetRevisionBounds(Min, Max);
    }
    // A new list is built rather than the old one refilled, so whoever still holds the earlier
    // pointer keeps an unchanged list.
    auto List = std::make_shared<TArray<FRenderInstance>>();
    List->reserve(size_t(GetShownInstanceCount()));
    for (int32 I = 0; I < int32(Instances.size()); ++I)
    {
        // Hidden instances leave no gap, so a place in the list is not an instance index: with
        // instance 1 hidden, instance 2 comes second.
        if (IsInstanceHidden(I))
        {
            continue;
        }
        FRenderInstance& Out = List->emplace_back();
        Out.LocalToWorld = RenderConvert::ToRender(Instances[size_t(I)]);
        Out.SetBoundsFromMesh(Min, Max);
        if (NumCustomDataFloats >= 3)
        {
            Out.Tint = FRenderColor{GetCustomDataValue(I, 0), GetCustomDataValue(I, 1), GetCustomDataValue(I, 2), 1.f};
        }
        for (const FRenderMaterial::FInstanceDataScalar& Scalar : Base->InstanceDataScalars)
        {
            const int32 Slot = InstanceScalarSlot(Scalar.Parameter);
            if (Slot >= 0 && Scalar.DataIndex >= 0 && Scalar.DataIndex < NumCustomDataFloats)
            {
                // The float goes in as it is, not multiplied by the material's own value as
                // GetInstanceMaterial does.
                Out.Scalars[Slot] = GetCustomDataValue(I, Scalar.DataIndex);
            }
        }
    }
    RenderInstances = std::move(List);
    RenderInstancesFor = Base;
    RenderInstancesMesh = Mesh.get();
    RenderInstancesRevision = Mesh ? Mesh->GetRevision() : 0;
    bRenderInstancesDirty = false;
    return RenderInstances;
}
