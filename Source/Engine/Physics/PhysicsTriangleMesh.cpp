/*
 * Turns centimetre positions and corner indices into Bullet triangle-mesh shapes in metres, and
 * places scaled copies of one finished mesh in a compound shape. A plain build welds identical
 * corners, drops unusable triangles and picks an index width, and only then calls Finish, which
 * hands Bullet pointers into those arrays. Placed copies share the part's tree instead of
 * repeating its triangles, so the result holds on to the part. The counting queries branch on
 * whether a part is held.
 */
#include "Engine/Physics/PhysicsTriangleMesh.h"

#include "Engine/Physics/CollisionProfile.h"
#include "Engine/Physics/PhysicsTriangleMeshData.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// A corner's position in metres, compared by its bits: two corners share a vertex only when the
// library would read exactly the same three floats for both.
struct FMetreVertex
{
    // SameBits and Hash read all three floats starting at X, so these must stay adjacent and in
    // this order.
    float X, Y, Z;

    // Comparing bits keeps 0.0 and -0.0 as two vertices, though they compare equal as floats.
    bool SameBits(const float* Other) const { return std::memcmp(&X, Other, 3 * sizeof(float)) == 0; }
    uint64 Hash() const
    {
        uint32 Bits[3];
        std::memcpy(Bits, &X, sizeof(Bits));
        uint64 H = (uint64(Bits[0]) * 0x9E3779B97F4A7C15ull) ^ (uint64(Bits[1]) * 0xC2B2AE3D27D4EB4Full) ^ (uint64(Bits[2]) * 0x165667B19E3779F9ull);
        // The slot mask uses only the low bits. A round float such as 1.0 (0x3F800000) has 23 zero
        // low bits, and so does its product, so higher bits are folded down to keep such corners
        // from crowding together.
        return H ^ (H >> 29);
    }
};

// Returns null when no triangle survives. Vertices are numbered by first use among the kept
// triangles.
template <typename VectorType>
TSharedPtr<FPhysicsTriangleMesh> BuildFrom(const TArray<VectorType>& Positions, const TArray<int32>& Indices,
                                           TUniquePtr<FPhysicsTriangleMeshData> (*Make)())
{
    auto Data = Make();
    const int32 NumVerts = static_cast<int32>(Positions.size());
    for (const VectorType& P : Positions)
    {
        // Bounds stay in centimetres and take in each position given, including those that no kept
        // triangle uses.
        Data->Bounds += FVector(P.X, P.Y, P.Z);
    }
    // The collider keeps each distinct corner once and only the corners its triangles use: the
    // meshes handed in are often a vertex a triangle corner (flat faces, gathered instances) or
    // carry vertices no face of theirs reaches. The triangles, their order and their corners'
    // floats stay exactly what the caller gave, so the tree and every query come out the same.
    TArray<int32> NewIndexOf(Positions.size(), -1);
    Data->Vertices.reserve(Positions.size() * 3);
    TArray<int32> Slots;
    uint64 SlotMask = 0;
    if (NumVerts > 0)
    {
        // The size is a power of two so that a mask can wrap the slot, and at least twice the
        // positions, so an empty slot remains to end each probe. For 100 positions it doubles from
        // 16 to 256, with mask 255.
        size_t NumSlots = 16;
        while (NumSlots < Positions.size() * 2)
        {
            NumSlots *= 2;
        }
        Slots.assign(NumSlots, -1);
        SlotMask = NumSlots - 1;
    }
    // Old must already be range checked. NewIndexOf remembers the answer, so each old index is
    // hashed at most once.
    auto CornerIndex = [&](int32 Old) {
        int32& Known = NewIndexOf[size_t(Old)];
        if (Known >= 0)
        {
            return Known;
        }
        const VectorType& P = Positions[size_t(Old)];
        const FMetreVertex V{static_cast<float>(P.X * PhysicsUnits::CmToM), static_cast<float>(P.Y * PhysicsUnits::CmToM),
                             static_cast<float>(P.Z * PhysicsUnits::CmToM)};
        for (uint64 Slot = V.Hash() & SlotMask;; Slot = (Slot + 1) & SlotMask)
        {
            int32& Entry = Slots[size_t(Slot)];
            if (Entry < 0)
            {
                // The new index is the vertex count before the append: with 12 floats stored, the
                // next corner becomes 4.
                Entry = int32(Data->Vertices.size() / 3);
                Data->Vertices.insert(Data->Vertices.end(), {V.X, V.Y, V.Z});
            }
            else if (!V.SameBits(&Data->Vertices[size_t(Entry) * 3]))
            {
                // Another corner holds this slot, so the probe moves on to the next, wrapping at
                // the end.
                continue;
            }
            Known = Entry;
            return Known;
        }
    };
    int32 Dropped = 0;
    TArray<int32> Kept;
    Kept.reserve(Indices.size());
    // One or two leftover indices at the end are ignored: 8 indices give 6 corners.
    const size_t NumCorners = Indices.size() - Indices.size() % 3;
    for (size_t i = 0; i < NumCorners; i += 3)
    {
        const int32 A = Indices[i], B = Indices[i + 1], C = Indices[i + 2];
        if (A < 0 || B < 0 || C < 0 || A >= NumVerts || B >= NumVerts || C >= NumVerts)
        {
            ++Dropped;
            continue;
        }
        const FVector PA(Positions[A].X, Positions[A].Y, Positions[A].Z);
        const FVector PB(Positions[B].X, Positions[B].Y, Positions[B].Z);
        const FVector PC(Positions[C].X, Positions[C].Y, Positions[C].Z);
        // Slivers of no area give the solver no normal to push along; skipping them is safe.
        if (((PB - PA) ^ (PC - PA)).SizeSquared() < 1e-8)
        {
            // The cross product's length is twice the area, in square centimetres. Legs of 0.005
            // cm at a right angle give 2.5e-5, squared 6.25e-10, so that triangle goes. It isn't
            // counted in Dropped.
            continue;
        }
        Kept.insert(Kept.end(), {CornerIndex(A), CornerIndex(B), CornerIndex(C)});
    }
    if (Dropped > 0)
    {
        UE_LOG(LogPhysics, Warning, "Triangle mesh collider: dropped %d triangles with a corner index out of range (%d vertices).",
               Dropped, NumVerts);
    }
    if (Kept.empty())
    {
        return nullptr;
    }
    // Shrinking may move the storage, so it has to come before Finish takes the pointers.
    Data->Vertices.shrink_to_fit();
    // Two bytes a corner whenever the vertex count allows it, as it does for nearly every mesh.
    if (Data->Vertices.size() / 3 <= size_t(std::numeric_limits<uint16>::max()) + 1)
    {
        // Indices start at zero, so 65536 vertices still fit, the last being 65535. Only one of
        // the two index arrays is filled, and Finish chooses by that.
        Data->ShortIndices.reserve(Kept.size());
        for (const int32 Index : Kept)
        {
            Data->ShortIndices.push_back(uint16(Index));
        }
    }
    else
    {
        Kept.shrink_to_fit();
        Data->Indices = std::move(Kept);
    }
    Data->Finish();
    return std::make_shared<FPhysicsTriangleMesh>(std::move(Data));
}

TUniquePtr<FPhysicsTriangleMeshData> MakeData()
{
    return std::make_unique<FPhysicsTriangleMeshData>();
}
} // namespace

// Bullet reads the vertex and index arrays in place, so they must be final before this call and
// must not be resized while Shape is in use.
void FPhysicsTriangleMeshData::Finish()
{
    const bool bShort = !ShortIndices.empty();
    IndexedMesh.m_numTriangles = GetNumTriangles();
    IndexedMesh.m_triangleIndexBase =
        bShort ? reinterpret_cast<const unsigned char*>(ShortIndices.data()) : reinterpret_cast<const unsigned char*>(Indices.data());
    // The stride is per triangle, not per index: 6 bytes for short indices, 12 for int32.
    IndexedMesh.m_triangleIndexStride = bShort ? int(3 * sizeof(uint16)) : int(3 * sizeof(int32));
    IndexedMesh.m_numVertices = static_cast<int>(Vertices.size() / 3);
    IndexedMesh.m_vertexBase = reinterpret_cast<const unsigned char*>(Vertices.data());
    IndexedMesh.m_vertexStride = 3 * sizeof(float);
    IndexedMesh.m_indexType = bShort ? PHY_SHORT : PHY_INTEGER;
    IndexedMesh.m_vertexType = PHY_FLOAT;
    MeshInterface = std::make_unique<btTriangleIndexVertexArray>();
    // The index type is passed again because addIndexedMesh overwrites the mesh's own value with
    // this argument, which defaults to 32-bit integers.
    MeshInterface->addIndexedMesh(IndexedMesh, IndexedMesh.m_indexType);
    // The tree is built in this constructor, with quantized bounds. The shape keeps a plain
    // pointer to MeshInterface.
    Shape = std::make_unique<btBvhTriangleMeshShape>(MeshInterface.get(), true, true);
}

FPhysicsTriangleMeshData::~FPhysicsTriangleMeshData() = default;

TSharedPtr<FPhysicsTriangleMesh> FPhysicsTriangleMesh::Build(const TArray<FVector>& PositionsCm, const TArray<int32>& Indices)
{
    return BuildFrom(PositionsCm, Indices, &MakeData);
}

TSharedPtr<FPhysicsTriangleMesh> FPhysicsTriangleMesh::Build(const TArray<FVector3f>& PositionsCm, const TArray<int32>& Indices)
{
    return BuildFrom(PositionsCm, Indices, &MakeData);
}

TSharedPtr<FPhysicsTriangleMesh> FPhysicsTriangleMesh::BuildPlacedCopies(TSharedPtr<const FPhysicsTriangleMesh> Part,
                                                                         const TArray<FTransform>& Places)
{
    // A part that is itself made of placed copies is refused, since the code below needs the
    // part's own vertices and Shape.
    if (!Part || Part->Data->Part)
    {
        return nullptr;
    }
    auto Data = MakeData();
    const FPhysicsTriangleMeshData& PartData = *Part->Data;
    Data->Placed = std::make_unique<btCompoundShape>(true, int(Places.size()));
    for (const FTransform& Place : Places)
    {
        const FVector Scale = Place.GetScale3D();
        // The absolute value lets mirrored copies, with negative scale, go on to the shared-tree
        // path.
        if (std::abs(Scale.X) < 1e-8 || std::abs(Scale.Y) < 1e-8 || std::abs(Scale.Z) < 1e-8)
        {
            // A copy flattened on an axis cannot be a scaled view of the part's tree (a ray in
            // its frame would be stretched without end): its own triangles are cooked instead.
            TArray<FVector> Flat;
            Flat.reserve(PartData.Vertices.size() / 3);
            for (size_t I = 0; I + 2 < PartData.Vertices.size(); I += 3)
            {
                // Stored vertices are metres while Place works in centimetres, and Build converts
                // back to metres.
                Flat.push_back(Place.TransformPosition(FVector(double(PartData.Vertices[I]) * PhysicsUnits::MToCm,
                                                               double(PartData.Vertices[I + 1]) * PhysicsUnits::MToCm,
                                                               double(PartData.Vertices[I + 2]) * PhysicsUnits::MToCm)));
            }
            // One of the two arrays is empty, so joining them yields the part's indices whichever
            // width it uses.
            TArray<int32> Corners(PartData.Indices.begin(), PartData.Indices.end());
            Corners.insert(Corners.end(), PartData.ShortIndices.begin(), PartData.ShortIndices.end());
            // Build gives null if flattening leaves no triangle with area; that copy then adds
            // neither a shape nor bounds.
            if (TSharedPtr<FPhysicsTriangleMesh> Own = Build(Flat, Corners))
            {
                for (const FVector& P : Flat)
                {
                    Data->Bounds += P;
                }
                // The vertices already carry the whole placement, hence the identity transform.
                // The compound doesn't own its children; FlatCopies keeps this one alive.
                Data->Placed->addChildShape(btTransform::getIdentity(), Own->Data->Shape.get());
                Data->FlatCopies.push_back(std::move(Own));
            }
            continue;
        }
        auto Copy = std::make_unique<btScaledBvhTriangleMeshShape>(PartData.Shape.get(),
                                                                   btVector3(btScalar(Scale.X), btScalar(Scale.Y), btScalar(Scale.Z)));
        const FVector At = Place.GetTranslation();
        const FQuat Turn = Place.GetRotation();
        // Only turn and translation go here, because the scaled shape already applies the scale.
        const btTransform ChildTransform(btQuaternion(btScalar(Turn.X), btScalar(Turn.Y), btScalar(Turn.Z), btScalar(Turn.W)),
                                         btVector3(btScalar(At.X * PhysicsUnits::CmToM), btScalar(At.Y * PhysicsUnits::CmToM),
                                                   btScalar(At.Z * PhysicsUnits::CmToM)));
        Data->Placed->addChildShape(ChildTransform, Copy.get());
        Data->Copies.push_back(std::move(Copy));
        for (size_t I = 0; I + 2 < PartData.Vertices.size(); I += 3)
        {
            const FVector Corner(double(PartData.Vertices[I]) * PhysicsUnits::MToCm, double(PartData.Vertices[I + 1]) * PhysicsUnits::MToCm,
                                 double(PartData.Vertices[I + 2]) * PhysicsUnits::MToCm);
            Data->Bounds += Place.TransformPosition(Corner);
        }
    }
    if (Data->Copies.empty() && Data->FlatCopies.empty())
    {
        return nullptr;
    }
    // Holding the part keeps alive the tree that the scaled copies point to, and marks this mesh
    // as placed for the queries below.
    Data->Part = std::move(Part);
    return std::make_shared<FPhysicsTriangleMesh>(std::move(Data));
}

FPhysicsTriangleMesh::FPhysicsTriangleMesh(TUniquePtr<FPhysicsTriangleMeshData> InData) : Data(std::move(InData)) {}

// Defined where FPhysicsTriangleMeshData is a complete type, which the owning pointer needs to
// delete it.
FPhysicsTriangleMesh::~FPhysicsTriangleMesh() = default;

int32 FPhysicsTriangleMesh::GetNumTriangles() const
{
    return Data->GetNumTriangles();
}

int32 FPhysicsTriangleMesh::GetNumVertices() const
{
    if (Data->Part)
    {
        // Shared vertices count once per copy: a part of 8 placed 3 times gives 24, plus those of
        // the flat copies.
        int32 Vertices = Data->Part->GetNumVertices() * static_cast<int32>(Data->Copies.size());
        for (const TSharedPtr<FPhysicsTriangleMesh>& Flat : Data->FlatCopies)
        {
            Vertices += Flat->GetNumVertices();
        }
        return Vertices;
    }
    return static_cast<int32>(Data->Vertices.size() / 3);
}

int64 FPhysicsTriangleMesh::GetGeometryBytes() const
{
    if (Data->Part)
    {
        // Scaled copies add nothing here, as their arrays belong to the part and are counted
        // there.
        int64 Bytes = 0;
        for (const TSharedPtr<FPhysicsTriangleMesh>& Flat : Data->FlatCopies)
        {
            Bytes += Flat->GetGeometryBytes();
        }
        return Bytes;
    }
    return int64(Data->Vertices.size() * sizeof(float) + Data->Indices.size() * sizeof(int32) + Data->ShortIndices.size() * sizeof(uint16));
}

FBox FPhysicsTriangleMesh::GetLocalBounds() const
{
    return Data->Bounds;
}
