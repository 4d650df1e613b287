/*
 * Holds a mesh built at run time as numbered sections, and serves the colliding ones to the
 * physics layer. Both ways of adding a section check the data first and then meet in
 * InstallSection, which stores the section and its collision flag and broadcasts OnMeshChanged.
 * CookedCollision must match the colliding sections as they stand, so each change to a section's
 * geometry or collision flag replaces or drops it before that broadcast.
 */
#include "Engine/Render/Components/ProceduralMeshComponent.h"
#include "Engine/Render/MeshSectionBuilder.h"
#include "Engine/Render/Renderer.h"

ZCLASS_IMPL(UProceduralMeshComponent)

namespace
{
// Runs during static initialisation. The cast goes through the concrete class because UObject and
// ICollisionMeshSource are separate bases, and the pointer may need adjusting between them.
const bool GCollisionSourceRegistered = ICollisionMeshSource::RegisterSourceClass(
    UProceduralMeshComponent::StaticClass(), [](UObject* Object) -> ICollisionMeshSource* { return static_cast<UProceduralMeshComponent*>(Object); });
} // namespace

UProceduralMeshComponent::UProceduralMeshComponent()
    : Mesh(std::make_shared<FRenderMesh>())
{
}

void UProceduralMeshComponent::OnRegister()
{
    UMeshComponent::OnRegister();
    // Announced after the base class has registered, so the component has been through that step
    // when physics hears of it.
    ICollisionMeshSource::Announce(this);
}

void UProceduralMeshComponent::CreateMeshSection(int32 SectionIndex, const TArray<FVector>& Vertices, const TArray<int32>& Triangles,
                                                 const TArray<FVector>& Normals, const TArray<FVector2D>& UV0,
                                                 const TArray<FVector2D>& UV1, const TArray<FVector2D>& UV2,
                                                 const TArray<FVector2D>& UV3, const TArray<FColor>& VertexColors,
                                                 const TArray<FProcMeshTangent>&, bool bCreateCollision)
{
    // The upper bound keeps a stray index from growing the section list without limit; valid
    // indices are 0 to 1023.
    if (SectionIndex < 0 || SectionIndex >= 1024)
    {
        return;
    }
    FMeshSectionInput Input;
    Input.Positions = &Vertices;
    Input.Triangles = &Triangles;
    Input.Normals = &Normals;
    Input.UV[0] = &UV0;
    Input.UV[1] = &UV1;
    Input.UV[2] = &UV2;
    Input.UV[3] = &UV3;
    Input.Colors = &VertexColors;
    FRenderMeshSection Section;
    // Build fills a local section, so a refusal leaves the old section, its flag and the cooked
    // collider untouched.
    if (!FMeshSectionBuilder::Build(Input, Section, GetName()))
    {
        return;
    }
    // The old collider described the old geometry. It goes before InstallSection broadcasts, so a
    // listener asking for it then gets null and cooks from the triangles.
    CookedCollision.reset();
    InstallSection(SectionIndex, std::move(Section), bCreateCollision);
}

bool UProceduralMeshComponent::SetMeshSection(int32 SectionIndex, FRenderMeshSection Section, bool bCreateCollision,
                                              TSharedPtr<FPhysicsTriangleMesh> InCookedCollision)
{
    if (SectionIndex < 0 || SectionIndex >= 1024)
    {
        return false;
    }
    if (!Section.IsConsistent())
    {
        UE_LOG(LogRender, Warning, "%s: a built mesh section has a stream of the wrong length or an index out of range; refused.",
               GetName().c_str());
        return false;
    }
    // The cooked collider covers this section alone. If section 0 already collides and section 1
    // arrives with a collider, that one is discarded and physics has to cook both together. A
    // section set without collision also drops any earlier collider.
    CookedCollision = bCreateCollision && IsOnlyCollidingSection(SectionIndex) ? std::move(InCookedCollision) : nullptr;
    InstallSection(SectionIndex, std::move(Section), bCreateCollision);
    return true;
}

bool UProceduralMeshComponent::IsOnlyCollidingSection(int32 SectionIndex) const
{
    // A collider cooked from one section alone stands for the component's collision only when
    // no other section collides.
    for (size_t I = 0; I < SectionCollision.size(); ++I)
    {
        // The section's own flag is skipped, so a colliding section can be replaced along with a
        // new collider.
        if (int32(I) != SectionIndex && SectionCollision[I])
        {
            return false;
        }
    }
    return true;
}

bool UProceduralMeshComponent::EnableSectionCollision(int32 SectionIndex, TSharedPtr<FPhysicsTriangleMesh> InCookedCollision)
{
    if (SectionIndex < 0 || size_t(SectionIndex) >= Mesh->Sections.size())
    {
        return false;
    }
    if (size_t(SectionIndex) >= SectionCollision.size())
    {
        SectionCollision.resize(size_t(SectionIndex) + 1, false);
    }
    // Judged by the other sections' flags, and stored with the new flag before the broadcast, so
    // listeners see both in step. The mesh is not marked changed, as the render data stays the
    // same.
    CookedCollision = IsOnlyCollidingSection(SectionIndex) ? std::move(InCookedCollision) : nullptr;
    SectionCollision[size_t(SectionIndex)] = true;
    OnMeshChanged.Broadcast(this);
    return true;
}

// Callers have already checked the index and the data. The broadcast comes last because listeners
// may read the section and its flag straight away.
void UProceduralMeshComponent::InstallSection(int32 SectionIndex, FRenderMeshSection&& Section, bool bCreateCollision)
{
    Mesh->SetSection(SectionIndex, std::move(Section));
    if (size_t(SectionIndex) >= SectionCollision.size())
    {
        // Skipped indices get false: a first section at index 3 leaves 0 to 2 without collision.
        SectionCollision.resize(size_t(SectionIndex) + 1, false);
    }
    SectionCollision[size_t(SectionIndex)] = bCreateCollision;
    OnMeshChanged.Broadcast(this);
}

void UProceduralMeshComponent::CreateMeshSection(int32 SectionIndex, const TArray<FVector>& Vertices, const TArray<int32>& Triangles,
                                                 const TArray<FVector>& Normals, const TArray<FVector2D>& UV0,
                                                 const TArray<FColor>& VertexColors, const TArray<FProcMeshTangent>& Tangents,
                                                 bool bCreateCollision)
{
    // An empty stream counts as absent, so the three unused UV channels can share one static
    // array.
    static const TArray<FVector2D> NoUV;
    CreateMeshSection(SectionIndex, Vertices, Triangles, Normals, UV0, NoUV, NoUV, NoUV, VertexColors, Tangents, bCreateCollision);
}

void UProceduralMeshComponent::ClearMeshSection(int32 SectionIndex)
{
    if (SectionIndex >= 0 && size_t(SectionIndex) < Mesh->Sections.size())
    {
        // Overwritten with an empty section instead of erased, so the sections after it keep their
        // indices.
        Mesh->SetSection(SectionIndex, FRenderMeshSection{});
        SectionCollision[size_t(SectionIndex)] = false;
        // Dropped even when the cleared section did not collide; physics then cooks the remaining
        // colliding sections itself.
        CookedCollision.reset();
        OnMeshChanged.Broadcast(this);
    }
}

void UProceduralMeshComponent::ClearAllMeshSections()
{
    Mesh->ClearSections();
    SectionCollision.clear();
    CookedCollision.reset();
    OnMeshChanged.Broadcast(this);
}

void UProceduralMeshComponent::SetMeshSectionVisible(int32 SectionIndex, bool bNewVisibility)
{
    if (SectionIndex >= 0 && size_t(SectionIndex) < Mesh->Sections.size())
    {
        Mesh->Sections[size_t(SectionIndex)].bVisible = bNewVisibility;
        // The flag is written straight into the section, so the mesh has to be told. OnMeshChanged
        // is not raised because collision ignores visibility: a hidden section still collides.
        Mesh->MarkChanged();
    }
}

const FRenderMeshSection* UProceduralMeshComponent::GetProcMeshSection(int32 SectionIndex) const
{
    // The pointer leads into the mesh's own section list, so do not keep it across calls that add,
    // replace or clear sections.
    return (SectionIndex >= 0 && size_t(SectionIndex) < Mesh->Sections.size()) ? &Mesh->Sections[size_t(SectionIndex)] : nullptr;
}

bool UProceduralMeshComponent::IsSectionCollisionEnabled(int32 SectionIndex) const
{
    return SectionIndex >= 0 && size_t(SectionIndex) < SectionCollision.size() && SectionCollision[size_t(SectionIndex)];
}

void UProceduralMeshComponent::GetCollisionTriangles(TArray<FVector>& OutPositions, TArray<int32>& OutIndices) const
{
    for (int32 i = 0; i < GetNumSections(); ++i)
    {
        const FRenderMeshSection* Section = GetProcMeshSection(i);
        if (!Section || !IsSectionCollisionEnabled(i))
        {
            continue;
        }
        // Indices are local to each section, so they are shifted by the positions already written.
        // If section 0 gave 4 vertices, index 2 of section 1 becomes 6. Anything the caller had in
        // the arrays is kept and counted too.
        const int32 Base = int32(OutPositions.size());
        for (const FRenderVec3& P : Section->Positions)
        {
            OutPositions.emplace_back(P.X, P.Y, P.Z);
        }
        for (uint32 Index : Section->Triangles)
        {
            OutIndices.push_back(Base + int32(Index));
        }
    }
}

FDelegateHandle UProceduralMeshComponent::AddCollisionChangedListener(TFunction<void()> Listener)
{
    // Wraps the listener to drop the component argument; the returned handle is what
    // RemoveCollisionChangedListener takes.
    return OnMeshChanged.AddLambda([Listener = std::move(Listener)](UProceduralMeshComponent*) { Listener(); });
}
