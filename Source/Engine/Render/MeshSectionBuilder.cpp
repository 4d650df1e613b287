/*
 * Copies caller-owned vertex streams and triangle indices into a render mesh section. Both Build
 * overloads empty the section, pass the stream lengths and indices to CheckCounts, and start
 * copying once that succeeds, so a refused mesh leaves an empty section rather than a half-filled
 * one. Optional streams that are absent stay empty in the result; no defaults are filled in here.
 */
#include "Engine/Render/MeshSectionBuilder.h"
#include "Engine/Render/Renderer.h"

namespace
{
// Makes a null stream look like an empty one, so callers can test both cases at once.
template <typename TArrayType> size_t CountOf(const TArrayType* A)
{
    return A ? A->size() : 0;
}

// Stops at the first fault and logs it, so a mesh with several faults gets one warning. With zero
// positions, a filled stream or a single index is enough to refuse the mesh, while a wholly empty
// mesh passes.
bool CheckCounts(size_t NumPositions, const TArray<size_t>& Streams, const TArray<int32>& Triangles, FStringView Context)
{
    for (size_t Count : Streams)
    {
        // An empty stream counts as not supplied; a filled one must match the positions exactly,
        // as entries are paired by index.
        if (Count != 0 && Count != NumPositions)
        {
            UE_LOG(LogRender, Warning, "Mesh section of %.*s refused: a vertex stream holds %zu entries for %zu positions.",
                   int(Context.size()), Context.data(), Count, NumPositions);
            return false;
        }
    }
    if (Triangles.size() % 3 != 0)
    {
        UE_LOG(LogRender, Warning, "Mesh section of %.*s refused: %zu triangle indices is not a multiple of three.",
               int(Context.size()), Context.data(), Triangles.size());
        return false;
    }
    for (int32 Index : Triangles)
    {
        if (Index < 0 || size_t(Index) >= NumPositions)
        {
            UE_LOG(LogRender, Warning, "Mesh section of %.*s refused: index %d outside %zu positions.", int(Context.size()),
                   Context.data(), Index, NumPositions);
            return false;
        }
    }
    return true;
}

// Plain scaling with no gamma curve: byte 128 becomes about 0.502, and alpha is treated the same
// way.
FRenderColor FromBytes(const FColor& C)
{
    return {float(C.R) / 255.0f, float(C.G) / 255.0f, float(C.B) / 255.0f, float(C.A) / 255.0f};
}
} // namespace

bool FMeshSectionBuilder::Build(const FMeshSectionInput& Input, FRenderMeshSection& OutSection, FStringView Context)
{
    OutSection = {};
    // Missing required arrays fail without a warning, unlike the faults CheckCounts finds.
    if (!Input.Positions || !Input.Triangles)
    {
        return false;
    }
    const size_t N = Input.Positions->size();
    // An empty byte array is treated as null, which lets LinearColors take over. When both are
    // filled the bytes win, and LinearColors is neither length-checked nor copied.
    const TArray<FColor>* Colors = (Input.Colors && !Input.Colors->empty()) ? Input.Colors : nullptr;
    if (!CheckCounts(N,
                     {CountOf(Input.Normals), CountOf(Input.UV[0]), CountOf(Input.UV[1]), CountOf(Input.UV[2]), CountOf(Input.UV[3]),
                      Colors ? Colors->size() : CountOf(Input.LinearColors)},
                     *Input.Triangles, Context))
    {
        return false;
    }
    OutSection.Positions.reserve(N);
    for (const FVector& P : *Input.Positions)
    {
        OutSection.Positions.push_back({float(P.X), float(P.Y), float(P.Z)});
    }
    OutSection.Triangles.assign(Input.Triangles->begin(), Input.Triangles->end());
    if (CountOf(Input.Normals))
    {
        OutSection.Normals.reserve(N);
        for (const FVector& V : *Input.Normals)
        {
            OutSection.Normals.push_back({float(V.X), float(V.Y), float(V.Z)});
        }
    }
    for (int32 Ch = 0; Ch < 4; ++Ch)
    {
        if (CountOf(Input.UV[Ch]))
        {
            OutSection.UV[Ch].reserve(N);
            for (const FVector2D& UV : *Input.UV[Ch])
            {
                OutSection.UV[Ch].push_back({float(UV.X), float(UV.Y)});
            }
        }
    }
    if (Colors)
    {
        OutSection.Colors.reserve(N);
        for (const FColor& C : *Colors)
        {
            OutSection.Colors.push_back(FromBytes(C));
        }
    }
    else if (CountOf(Input.LinearColors))
    {
        OutSection.Colors.reserve(N);
        for (const FLinearColor& C : *Input.LinearColors)
        {
            // Linear colours go through unscaled and unclamped, so values above 1 survive.
            OutSection.Colors.push_back({C.R, C.G, C.B, C.A});
        }
    }
    return true;
}

// UV itself must point to four entries, since each is read unconditionally; the entries may be
// null.
bool FMeshSectionBuilder::Build(const TArray<FVector3f>& Positions, const TArray<int32>& Triangles, const TArray<FVector3f>& Normals,
                                const TArray<FVector2f>* UV[4], const TArray<FColor>& Colors, FRenderMeshSection& OutSection,
                                FStringView Context)
{
    OutSection = {};
    const size_t N = Positions.size();
    if (!CheckCounts(N, {Normals.size(), CountOf(UV[0]), CountOf(UV[1]), CountOf(UV[2]), CountOf(UV[3]), Colors.size()}, Triangles,
                     Context))
    {
        return false;
    }
    OutSection.Positions.reserve(N);
    for (const FVector3f& P : Positions)
    {
        OutSection.Positions.push_back({P.X, P.Y, P.Z});
    }
    OutSection.Triangles.assign(Triangles.begin(), Triangles.end());
    // Normals and colours are references here, so an empty array needs no guard: it reserves
    // nothing and the loop does not run.
    OutSection.Normals.reserve(Normals.size());
    for (const FVector3f& V : Normals)
    {
        OutSection.Normals.push_back({V.X, V.Y, V.Z});
    }
    for (int32 Ch = 0; Ch < 4; ++Ch)
    {
        if (CountOf(UV[Ch]))
        {
            OutSection.UV[Ch].reserve(N);
            for (const FVector2f& T : *UV[Ch])
            {
                OutSection.UV[Ch].push_back({T.X, T.Y});
            }
        }
    }
    OutSection.Colors.reserve(Colors.size());
    for (const FColor& C : Colors)
    {
        OutSection.Colors.push_back(FromBytes(C));
    }
    return true;
}
