/*
 * Keeps a mesh's sections, its identity and its revision count. Each change made through the
 * methods here raises the revision, which also decides when the cached bounds are worked out
 * again.
 */
#include "Engine/Render/RenderMesh.h"

#include <algorithm>
#include <atomic>

namespace
{
// Atomic, so meshes made on different threads still get different ids; counting starts at 1.
std::atomic<uint64> GNextMeshId{1};
}

bool FRenderMeshSection::IsConsistent() const
{
    const size_t N = Positions.size();
    auto Fits = [N](size_t Count) { return Count == 0 || Count == N; };
    if (!Fits(Normals.size()) || !Fits(Colors.size()) || Triangles.size() % 3 != 0)
    {
        return false;
    }
    for (const TArray<FRenderVec2>& Channel : UV)
    {
        if (!Fits(Channel.size()))
        {
            return false;
        }
    }
    // With no positions N is 0, so any index at all fails.
    return std::all_of(Triangles.begin(), Triangles.end(), [N](uint32 I) { return I < N; });
}

FRenderMesh::FRenderMesh()
    : Id(GNextMeshId.fetch_add(1))
{
}

void FRenderMesh::MarkChanged()
{
    ++Revision;
}

void FRenderMesh::SetSection(int32 Index, FRenderMeshSection Section)
{
    if (Index < 0)
    {
        return;
    }
    if (size_t(Index) >= Sections.size())
    {
        // Setting section 2 of an empty mesh leaves sections 0 and 1 present but empty.
        Sections.resize(size_t(Index) + 1);
    }
    Sections[size_t(Index)] = std::move(Section);
    MarkChanged();
}

void FRenderMesh::ClearSections()
{
    Sections.clear();
    MarkChanged();
}

void FRenderMesh::GetLocalBounds(FRenderVec3& OutMin, FRenderVec3& OutMax) const
{
    // Inverted start values let the first point replace both; without points they stay as they
    // are.
    OutMin = {1e30f, 1e30f, 1e30f};
    OutMax = {-1e30f, -1e30f, -1e30f};
    for (const FRenderMeshSection& S : Sections)
    {
        for (const FRenderVec3& P : S.Positions)
        {
            OutMin = {std::min(OutMin.X, P.X), std::min(OutMin.Y, P.Y), std::min(OutMin.Z, P.Z)};
            OutMax = {std::max(OutMax.X, P.X), std::max(OutMax.Y, P.Y), std::max(OutMax.Z, P.Z)};
        }
    }
}

void FRenderMesh::GetRevisionBounds(FRenderVec3& OutMin, FRenderVec3& OutMax) const
{
    // BoundsRevision starts at 0 and Revision at 1, so the first call computes. Editing Sections
    // directly without MarkChanged leaves the old bounds in use.
    if (BoundsRevision != Revision)
    {
        GetLocalBounds(BoundsMin, BoundsMax);
        BoundsRevision = Revision;
    }
    OutMin = BoundsMin;
    OutMax = BoundsMax;
}

int32 FRenderMesh::NumTriangles() const
{
    int32 N = 0;
    for (const FRenderMeshSection& S : Sections)
    {
        N += S.NumTriangles();
    }
    return N;
}
