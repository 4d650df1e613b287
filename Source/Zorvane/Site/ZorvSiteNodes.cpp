// The site terrain's finds and resource nodes: placed chunk by chunk from the site seed and the
// generated ground, drawn with one instanced mesh per resource, taken out when digging opens
// their voxel (the server throws each out as a loose item), and the queries the worker's
// prompts, prying and scanner run on them.

#include "Zorvane/Site/ZorvSiteTerrain.h"

#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/RandomStream.h"
#include "Engine/Core/SeedMix.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Core/Tasks/ParallelFor.h"
#include "Engine/Core/Tasks/Task.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Physics/PhysicsTriangleMesh.h"
#include "Engine/Physics/PrimitiveComponent.h"
#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvGeoMaterial.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Site/ZorvFinds.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvGroundQueries.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr const char* ConeMeshPath = "/Engine/BasicShapes/Cone.Cone";
constexpr const char* SphereMeshPath = "/Engine/BasicShapes/Sphere.Sphere";
// A node is placed only in generated ground this solid.
constexpr int32 NodeMinDensity = 40;
constexpr float PryRadiusCm = 60.f;

int32 FloorDiv(int32 Value, int32 By) { return Value >= 0 ? Value / By : -((-Value + By - 1) / By); }

FIntVector VoxelOf(const FVector& LocalCm)
{
    // Halves round upwards.
    return FIntVector(static_cast<int32>(std::floor(LocalCm.X / 25.0 + 0.5)), static_cast<int32>(std::floor(LocalCm.Y / 25.0 + 0.5)),
                      static_cast<int32>(std::floor(LocalCm.Z / 25.0 + 0.5)));
}

float LargestSide(const UStaticMesh* Mesh)
{
    if (!Mesh || !Mesh->GetRenderMesh())
    {
        return 100.f;
    }
    // Asked for every find near every dug chunk: the node meshes' bounds are kept per revision.
    FRenderVec3 Min, Max;
    Mesh->GetRenderMesh()->GetRevisionBounds(Min, Max);
    return std::max({Max.X - Min.X, Max.Y - Min.Y, Max.Z - Min.Z});
}

FTransform NodeTransform(const FZorvResourceNode& Node, float UniformScale)
{
    return FTransform(Node.Rotation, Node.Position, FVector(UniformScale, UniformScale, UniformScale));
}
} // namespace

UZorvContentRegistry* AZorvSiteTerrain::GetRegistry() const
{
    return ContentRegistry ? ContentRegistry.Get() : UZorvContentRegistry::Get(this);
}

FVector AZorvSiteTerrain::ToLocal(const FVector& WorldPosition) const
{
    return GetRootComponent() ? GetActorTransform().InverseTransformPosition(WorldPosition) : WorldPosition;
}

FVector AZorvSiteTerrain::ToWorld(const FVector& LocalPosition) const
{
    return GetRootComponent() ? GetActorTransform().TransformPosition(LocalPosition) : LocalPosition;
}

UZorvGeoMaterial* AZorvSiteTerrain::GeoMaterialAt(const UObject* WorldContext, uint8 MaterialByte)
{
    const UZorvContentRegistry* Registry = UZorvContentRegistry::Get(WorldContext);
    return Registry ? Registry->GeoMaterialAt(MaterialByte) : nullptr;
}

namespace
{
/// A node as its chunk's roll makes it, with the size factor its mesh instance is scaled by.
struct FRolledNode
{
    FZorvResourceNode Node;
    float Size = 1.f;
    /// The node's resource, given to the node on the game thread: a resource reference reads the
    /// game thread's object table.
    UZorvResourceDef* Resource = nullptr;
};

/// What the site's rolls read: the same on every machine for the same seed and content.
struct FNodeRollInputs
{
    const FZorvVoxelWorld* World = nullptr;
    const UZorvContentRegistry* Registry = nullptr;
    /// Each geological material's drops (by its byte less one), looked up on the game thread:
    /// none for a material without drops or without a definition.
    TArray<TArray<FZorvResolvedDrop>> Drops;
    uint32 Seed = 0;
    int32 Candidates = 0;
    float FindsFactor = 1.f;
    float DisplayScale = 1.f;
    /// No material gives a candidate a better chance than this: a roll above it needs no look
    /// at the ground.
    float BestChance = 0.f;
};

/// The nodes a chunk's candidates give, from the seed and the generated ground alone; reads
/// nothing an edit changes, so it may run on any thread while the ground is not being edited.
void RollChunkNodes(const FNodeRollInputs& In, const FIntVector& ChunkCoord, TArray<FRolledNode>& Out)
{
    FRandomStream Stream(SeedMixStreamSeed(ZorvChunkKey::Hash(ChunkCoord), In.Seed * 0x9E3779B1u));
    for (int32 Candidate = 0; Candidate < In.Candidates; ++Candidate)
    {
        // Twelve draws a candidate, whether or not it becomes a node.
        const int32 X = ChunkCoord.X * 32 + static_cast<int32>(32.f * Stream.GetFraction());
        const int32 Y = ChunkCoord.Y * 32 + static_cast<int32>(32.f * Stream.GetFraction());
        const int32 Z = ChunkCoord.Z * 32 + static_cast<int32>(32.f * Stream.GetFraction());
        const float ChanceRoll = Stream.GetFraction();
        const float PickRoll = Stream.GetFraction();
        const float JitterZ = -0.4f + 0.8f * Stream.GetFraction();
        const float JitterY = -0.4f + 0.8f * Stream.GetFraction();
        const float JitterX = -0.4f + 0.8f * Stream.GetFraction();
        const float Roll = -180.f + 360.f * Stream.GetFraction();
        const float Yaw = -180.f + 360.f * Stream.GetFraction();
        const float Pitch = -180.f + 360.f * Stream.GetFraction();
        const float Size = 0.8f + 0.45f * Stream.GetFraction();

        if (!In.Registry || ChanceRoll > In.BestChance || !ZorvGroundQueries::IsInsideClaim(*In.World, X, Y, Z))
        {
            continue;
        }
        int8 Density = 0;
        uint8 Material = 0;
        ZorvGroundQueries::SampleGeneratedVoxel(*In.World, X, Y, Z, Density, Material);
        const TArray<FZorvResolvedDrop>* Drops =
            Density >= NodeMinDensity && Material >= 1 && Material <= In.Drops.size() ? &In.Drops[size_t(Material - 1)] : nullptr;
        if (!Drops || Drops->empty())
        {
            continue;
        }
        const float Total = ZorvFinds::TotalPerCubicMetre(*Drops);
        if (!(Total > 0.f) || ChanceRoll > ZorvFinds::NodeChance(Total, In.FindsFactor))
        {
            continue;
        }
        const int32 Pick = ZorvFinds::PickResolvedDrop(*Drops, Total, PickRoll);
        UZorvResourceDef* Resource = Pick >= 0 ? (*Drops)[size_t(Pick)].Resource : nullptr;
        if (!Resource)
        {
            continue;
        }
        FRolledNode Rolled;
        Rolled.Node.Position = FVector((X + JitterX) * 25.0, (Y + JitterY) * 25.0, (Z + JitterZ) * 25.0);
        Rolled.Node.Rotation = FRotator(Pitch, Yaw, Roll);
        Rolled.Node.Scale = Size * In.DisplayScale;
        Rolled.Resource = Resource;
        Rolled.Node.bInGround = true;
        Rolled.Size = Size;
        Out.push_back(Rolled);
    }
}
} // namespace

namespace
{
FNodeRollInputs RollInputsOf(const FZorvVoxelWorld* World, const UZorvContentRegistry* Registry, uint32 Seed, int32 Candidates, float FindsFactor,
                             float DisplayScale)
{
    FNodeRollInputs In;
    In.World = World;
    In.Registry = Registry;
    In.Seed = Seed;
    In.Candidates = Candidates;
    In.FindsFactor = FindsFactor;
    In.DisplayScale = DisplayScale;
    if (In.Registry)
    {
        for (const UZorvGeoMaterial* Geo : In.Registry->GeoMaterials)
        {
            // A voxel's material is a byte: the first 255 definitions are the ones it can name.
            if (In.Drops.size() < 255)
            {
                In.Drops.push_back(Geo ? ZorvFinds::Resolve(Geo->Drops) : TArray<FZorvResolvedDrop>());
            }
            In.BestChance = Geo ? std::max(In.BestChance, ZorvFinds::NodeChance(ZorvFinds::TotalPerCubicMetre(Geo->Drops), FindsFactor)) : In.BestChance;
        }
    }
    return In;
}

bool SameRollInputs(const FNodeRollInputs& A, const FNodeRollInputs& B)
{
    return A.Registry == B.Registry && A.Seed == B.Seed && A.Candidates == B.Candidates && A.FindsFactor == B.FindsFactor &&
           A.DisplayScale == B.DisplayScale && A.BestChance == B.BestChance;
}
} // namespace

/// Every site chunk's finds, rolled on the workers on a voxel world of their own (the same
/// layout as the terrain's), in the order the terrain places them.
struct FZorvEarlyFindsRoll
{
    TUniquePtr<FZorvVoxelWorld> World;
    FNodeRollInputs In;
    TArray<FIntVector> Chunks;
    TArray<TArray<FRolledNode>> Rolled;
    FTask Task;
};

void AZorvSiteTerrain::WaitForEarlyFindsRoll()
{
    // The rolls read the content registry, which may go with the terrain's world.
    if (EarlyFindsRoll)
    {
        EarlyFindsRoll->Task.Wait();
    }
}

void AZorvSiteTerrain::StartEarlyFindsRoll()
{
    if (EarlyFindsRoll)
    {
        EarlyFindsRoll->Task.Wait();
    }
    auto Roll = std::make_shared<FZorvEarlyFindsRoll>();
    Roll->World = std::make_unique<FZorvVoxelWorld>(Config, Palette);
    Roll->In = RollInputsOf(Roll->World.get(), GetRegistry(), static_cast<uint32>(Config.Seed), NodeCandidatesPerChunk, FindsFactor, NodeDisplayScale);
    FZorvEarlyFindsRoll* Raw = Roll.get();
    Roll->Task = LaunchTask("EarlyFindsRoll", [Raw] {
        FIntVector Lo;
        FIntVector Hi;
        ZorvGroundQueries::GetSiteChunkRange(*Raw->World, Lo, Hi);
        for (int32 Z = Lo.Z; Z <= Hi.Z; ++Z)
        {
            for (int32 Y = Lo.Y; Y <= Hi.Y; ++Y)
            {
                for (int32 X = Lo.X; X <= Hi.X; ++X)
                {
                    Raw->Chunks.push_back(FIntVector(X, Y, Z));
                }
            }
        }
        Raw->Rolled.resize(Raw->Chunks.size());
        ParallelFor(int32(Raw->Chunks.size()), [Raw](int32 I) { RollChunkNodes(Raw->In, Raw->Chunks[size_t(I)], Raw->Rolled[size_t(I)]); });
    });
    EarlyFindsRoll = std::move(Roll);
}

void AZorvSiteTerrain::PlaceChunkNodes(const FIntVector& ChunkCoord) { PlaceNodesOfChunks({ChunkCoord}); }

void AZorvSiteTerrain::PlaceNodesOfChunks(const TArray<FIntVector>& Chunks)
{
    if (!VoxelWorld)
    {
        return;
    }
    TArray<FIntVector> Fresh;
    for (const FIntVector& Chunk : Chunks)
    {
        if (!NodeChunks.count(Chunk))
        {
            Fresh.push_back(Chunk);
        }
    }
    // Every remeshed chunk asks; one whose finds are already placed needs no roll's inputs.
    if (Fresh.empty())
    {
        return;
    }
    const FNodeRollInputs In =
        RollInputsOf(VoxelWorld.get(), GetRegistry(), static_cast<uint32>(Config.Seed), NodeCandidatesPerChunk, FindsFactor, NodeDisplayScale);
    // The rolls only read; the mesh instances are made here, chunk by chunk in the given order,
    // and only for chunks that have a mesh: rock that was never opened hides its finds, and
    // drawing the tens of thousands buried at start would cost gigabytes on the software renderer.
    TArray<TArray<FRolledNode>> Rolled;
    if (EarlyFindsRoll && Fresh.size() > 1)
    {
        // The whole site placed at once takes the rolls started with its layout; any other
        // placement drops them.
        EarlyFindsRoll->Task.Wait();
        const TSharedPtr<FZorvEarlyFindsRoll> Early = std::move(EarlyFindsRoll);
        const FZorvTerrainConfig& Layout = Early->World->Config;
        if (SameRollInputs(Early->In, In) && Early->Chunks == Fresh && Layout.Seed == Config.Seed && Layout.SiteMinVoxel == Config.SiteMinVoxel &&
            Layout.SiteMaxVoxel == Config.SiteMaxVoxel && Layout.GeneratorVersion == Config.GeneratorVersion)
        {
            Rolled = std::move(Early->Rolled);
            bFindsRolledEarly = true;
        }
    }
    if (Rolled.size() != Fresh.size())
    {
        Rolled.assign(Fresh.size(), {});
        ParallelFor(int32(Fresh.size()), [&](int32 I) { RollChunkNodes(In, Fresh[size_t(I)], Rolled[size_t(I)]); }, Fresh.size() < 8);
    }
    for (size_t I = 0; I < Fresh.size(); ++I)
    {
        TArray<FZorvResourceNode>& Nodes = NodeChunks[Fresh[I]];
        Nodes.reserve(Rolled[I].size());
        for (FRolledNode& R : Rolled[I])
        {
            R.Node.Size = R.Size;
            R.Node.Resource = R.Resource;
            Nodes.push_back(R.Node);
        }
        if (FindChunkComponent(Fresh[I]))
        {
            ShowChunkNodes(Fresh[I]);
        }
    }
}

void AZorvSiteTerrain::ShowChunkNodes(const FIntVector& ChunkCoord)
{
    auto Found = NodeChunks.find(ChunkCoord);
    if (Found == NodeChunks.end())
    {
        return;
    }
    for (FZorvResourceNode& Node : Found->second)
    {
        UZorvResourceDef* Resource = Node.Resource.Get();
        if (Node.InstanceIndex >= 0 || !Node.bInGround)
        {
            continue;
        }
        if (UInstancedStaticMeshComponent* Mesh = GetNodeMeshComponent(Resource))
        {
            const float Scale = ZorvFinds::InstanceScale(Resource->Rarity >= EZorvRarity::Rare, Node.Size, LargestSide(Mesh->GetStaticMesh()));
            Node.InstanceIndex = Mesh->AddInstances({NodeTransform(Node, Scale)}, false);
            DirtyNodeColliders[Resource].insert(ChunkCoord);
            UpdateNodeSeal(Node);
        }
    }
    // A seal follows the voxels alone, and those change only through an edit or a loaded
    // snapshot, each of which re-seals the finds round what it changed: a re-mesh of the chunk
    // leaves the seals of the finds already shown as they are.
}

namespace
{
/// The voxel box whose samples decide whether a find is sealed: the corners of every cell the
/// find's bounding sphere touches, widened by one voxel.
struct FNodeVoxelBox
{
    FIntVector Lo, Hi;
};

FNodeVoxelBox NodeVoxelBox(const FVector& Position, double RadiusCm)
{
    constexpr double Voxel = 25.0;
    auto Low = [&](double C) { return static_cast<int32>(std::floor((C - RadiusCm) / Voxel)) - 1; };
    auto High = [&](double C) { return static_cast<int32>(std::ceil((C + RadiusCm) / Voxel)) + 1; };
    return {FIntVector(Low(Position.X), Low(Position.Y), Low(Position.Z)), FIntVector(High(Position.X), High(Position.Y), High(Position.Z))};
}

/// The find's bounding radius as drawn: its mesh's half diagonal at its instance's scale.
double NodeRadiusCm(const FZorvResourceNode& Node, const UStaticMesh* Mesh)
{
    const UZorvResourceDef* Resource = Node.Resource.Get();
    const float Side = LargestSide(Mesh);
    const float Scale = ZorvFinds::InstanceScale(Resource && Resource->Rarity >= EZorvRarity::Rare, Node.Size, Side);
    return 0.5 * std::sqrt(3.0) * double(Side) * double(Scale);
}

/// The box of a find drawn by its resource's node mesh among Meshes.
template <typename FMeshMap> FNodeVoxelBox NodeVoxelBox(const FZorvResourceNode& Node, const FMeshMap& Meshes)
{
    const auto Mesh = Meshes.find(Node.Resource.Get());
    return NodeVoxelBox(Node.Position, NodeRadiusCm(Node, Mesh != Meshes.end() && Mesh->second ? Mesh->second->GetStaticMesh() : nullptr));
}
} // namespace

bool AZorvSiteTerrain::IsNodeSealed(const FZorvResourceNode& Node) const
{
    if (!VoxelWorld)
    {
        return false;
    }
    const FNodeVoxelBox Box = NodeVoxelBox(Node, NodeISMs);
    return VoxelWorld->IsSolidThroughout(Box.Lo, Box.Hi);
}

void AZorvSiteTerrain::UpdateNodeSeal(const FZorvResourceNode& Node)
{
    UInstancedStaticMeshComponent* Mesh = Node.InstanceIndex >= 0 ? GetNodeMeshComponent(Node.Resource.Get()) : nullptr;
    if (Mesh)
    {
        // A find out of the ground is gone from view whatever the rock round it does.
        Mesh->SetInstanceHidden(Node.InstanceIndex, !Node.bInGround || IsNodeSealed(Node));
    }
}

void AZorvSiteTerrain::UpdateNodeSealsNear(const TArray<FIntVector>& Chunks)
{
    constexpr int32 ChunkVoxels = 32;
    TSet<FIntVector, FZorvChunkCoordHash> Changed(Chunks.begin(), Chunks.end());
    TSet<FIntVector, FZorvChunkCoordHash> Around;
    for (const FIntVector& C : Chunks)
    {
        for (int32 DZ = -1; DZ <= 1; ++DZ)
        {
            for (int32 DY = -1; DY <= 1; ++DY)
            {
                for (int32 DX = -1; DX <= 1; ++DX)
                {
                    Around.insert(FIntVector(C.X + DX, C.Y + DY, C.Z + DZ));
                }
            }
        }
    }
    for (const FIntVector& Chunk : Around)
    {
        const auto Found = NodeChunks.find(Chunk);
        if (Found == NodeChunks.end())
        {
            continue;
        }
        for (const FZorvResourceNode& Node : Found->second)
        {
            if (Node.InstanceIndex < 0)
            {
                continue;
            }
            bool bReaches = Changed.count(Chunk) > 0;
            if (!bReaches)
            {
                // A neighbour's find counts when its box crosses into a changed chunk.
                const FNodeVoxelBox Box = NodeVoxelBox(Node, NodeISMs);
                for (int32 X = FloorDiv(Box.Lo.X, ChunkVoxels); X <= FloorDiv(Box.Hi.X, ChunkVoxels) && !bReaches; ++X)
                {
                    for (int32 Y = FloorDiv(Box.Lo.Y, ChunkVoxels); Y <= FloorDiv(Box.Hi.Y, ChunkVoxels) && !bReaches; ++Y)
                    {
                        for (int32 Z = FloorDiv(Box.Lo.Z, ChunkVoxels); Z <= FloorDiv(Box.Hi.Z, ChunkVoxels) && !bReaches; ++Z)
                        {
                            bReaches = Changed.count(FIntVector(X, Y, Z)) > 0;
                        }
                    }
                }
            }
            if (bReaches)
            {
                UpdateNodeSeal(Node);
            }
        }
    }
}

int32 AZorvSiteTerrain::UpdateNodeSealsTouching(const FIntVector& Lo, const FIntVector& Hi)
{
    // A find is kept by a chunk its box reaches out of by less than a chunk: the chunks of the
    // box and one more round them hold every find that can meet it.
    constexpr int32 ChunkVoxels = 32;
    int32 Looked = 0;
    for (int32 Z = FloorDiv(Lo.Z, ChunkVoxels) - 1; Z <= FloorDiv(Hi.Z, ChunkVoxels) + 1; ++Z)
    {
        for (int32 Y = FloorDiv(Lo.Y, ChunkVoxels) - 1; Y <= FloorDiv(Hi.Y, ChunkVoxels) + 1; ++Y)
        {
            for (int32 X = FloorDiv(Lo.X, ChunkVoxels) - 1; X <= FloorDiv(Hi.X, ChunkVoxels) + 1; ++X)
            {
                const auto Found = NodeChunks.find(FIntVector(X, Y, Z));
                if (Found == NodeChunks.end())
                {
                    continue;
                }
                for (const FZorvResourceNode& Node : Found->second)
                {
                    if (Node.InstanceIndex < 0)
                    {
                        continue;
                    }
                    const FNodeVoxelBox Box = NodeVoxelBox(Node, NodeISMs);
                    if (Box.Lo.X <= Hi.X && Box.Hi.X >= Lo.X && Box.Lo.Y <= Hi.Y && Box.Hi.Y >= Lo.Y && Box.Lo.Z <= Hi.Z && Box.Hi.Z >= Lo.Z)
                    {
                        UpdateNodeSeal(Node);
                        ++Looked;
                    }
                }
            }
        }
    }
    return Looked;
}

void AZorvSiteTerrain::RefreshChunkNodes(const FIntVector& ChunkCoord, bool bAllowDrops)
{
    auto Found = NodeChunks.find(ChunkCoord);
    if (Found == NodeChunks.end() || !VoxelWorld)
    {
        return;
    }
    const bool bServer = HasAuthority() && GetNetMode() != NM_Client;
    for (FZorvResourceNode& Node : Found->second)
    {
        if (!Node.bInGround)
        {
            continue;
        }
        const FIntVector Voxel = VoxelOf(Node.Position);
        int8 Density = 0;
        uint8 Material = 0;
        VoxelWorld->GetVoxel(Voxel.X, Voxel.Y, Voxel.Z, Density, Material);
        if (ZorvFinds::IsHeld(Density))
        {
            continue;
        }
        Node.bInGround = false;
        // The instance stays, shrunk to nothing, so the indices of the others keep.
        UInstancedStaticMeshComponent* Mesh = Node.InstanceIndex >= 0 ? GetNodeMeshComponent(Node.Resource.Get()) : nullptr;
        if (Mesh)
        {
            Mesh->UpdateInstanceTransform(Node.InstanceIndex, NodeTransform(Node, 0.001f), false, true);
            Mesh->SetInstanceHidden(Node.InstanceIndex, true);
            DirtyNodeColliders[Node.Resource.Get()].insert(ChunkCoord);
        }
        if (bAllowDrops && bServer && Node.Resource)
        {
            const FVector Direction = ZorvFinds::RandomDirection();
            HoldLooseFind(Node.Resource.Get(), ToWorld(Node.Position), FVector(120.0 * Direction.X, 120.0 * Direction.Y, 120.0 * Direction.Z + 150.0));
        }
    }
}

void AZorvSiteTerrain::HoldLooseFind(UZorvResourceDef* Resource, const FVector& WorldPosition, const FVector& Velocity)
{
    // The dig's chunks are re-meshed on the workers, and until their new colliders are in the
    // hollow has nothing under it: a find thrown into it then would fall through its floor and
    // on through the rock for ever. It waits, held where it lay, for those colliders.
    if (AZorvItemActor* Item = AZorvItemActor::SpawnItemHeld(GetWorld(), FZorvItemInstance::MakeResource(Resource, 1.f), WorldPosition))
    {
        HeldFinds.push_back(FHeldFind{Item, Velocity, GetGroundVersion(), nullptr, WorldPosition});
    }
}

void AZorvSiteTerrain::ReleaseHeldFinds()
{
    const FVector Reach(HeldFindReachCm, HeldFindReachCm, HeldFindReachCm);
    std::erase_if(HeldFinds, [&](const FHeldFind& Held) {
        AZorvItemActor* Item = Held.Item.Get();
        if (!Item || Item->IsActorBeingDestroyed())
        {
            return true;
        }
        const FVector At = Item->GetActorLocation();
        if (!AreCollidersCurrentBetween(At - Reach, At + Reach, Held.GroundVersion))
        {
            return false;
        }
        if (Held.DugChunks)
        {
            for (const FIntVector& Chunk : *Held.DugChunks)
            {
                if (!IsChunkColliderCurrent(Chunk, Held.GroundVersion))
                {
                    return false;
                }
            }
        }
        // The find's voxel is open, but its box may still reach into the hollow's wall, and a
        // body let go across the ground's surface can be pushed out on the rock's side.
        const FVector Clear = ClearOfGround(At, Item->Box ? Item->Box->GetScaledBoxExtent() : FVector(15.0), Held.DugFrom);
        if (Clear != At)
        {
            Item->SetActorLocation(Clear, false, nullptr, ETeleportType::ResetPhysics);
        }
        Item->LetGo(Held.Velocity);
        return true;
    });
}

FVector AZorvSiteTerrain::ClearOfGround(const FVector& At, const FVector& HalfExtent, const FVector& Towards) const
{
    // Any yaw: the box's corners reach this far out in x and y.
    const double Side = std::sqrt(HalfExtent.X * HalfExtent.X + HalfExtent.Y * HalfExtent.Y);
    const auto IsClear = [&](const FVector& P) {
        for (int32 Corner = 0; Corner < 8; ++Corner)
        {
            if (IsSolidAt(P + FVector(Corner & 1 ? Side : -Side, Corner & 2 ? Side : -Side, Corner & 4 ? HalfExtent.Z : -HalfExtent.Z)))
            {
                return false;
            }
        }
        return !IsSolidAt(P);
    };
    if (IsClear(At))
    {
        return At;
    }
    // The way to the dig's middle first, then up, then every other way round, each a step at a time.
    TArray<FVector> Ways;
    const FVector ToDig = Towards - At;
    if (ToDig.SizeSquared() > 1.0)
    {
        Ways.push_back(ToDig / ToDig.Size());
    }
    Ways.push_back(FVector(0, 0, 1));
    for (int32 Z = -1; Z <= 1; ++Z)
    {
        for (int32 Y = -1; Y <= 1; ++Y)
        {
            for (int32 X = -1; X <= 1; ++X)
            {
                if ((X != 0 || Y != 0 || Z != 0) && !(X == 0 && Y == 0 && Z == 1))
                {
                    Ways.push_back(FVector(X, Y, Z) / std::sqrt(double(X * X + Y * Y + Z * Z)));
                }
            }
        }
    }
    constexpr double StepCm = 5.0;
    constexpr int32 Steps = 20;
    for (int32 Step = 1; Step <= Steps; ++Step)
    {
        for (const FVector& Way : Ways)
        {
            if (const FVector P = At + Way * (StepCm * Step); IsClear(P))
            {
                return P;
            }
        }
    }
    return At;
}

UInstancedStaticMeshComponent* AZorvSiteTerrain::GetNodeMeshComponent(UZorvResourceDef* Resource)
{
    if (!Resource)
    {
        return nullptr;
    }
    if (auto Found = NodeISMs.find(Resource); Found != NodeISMs.end())
    {
        return Found->second.Get();
    }
    UInstancedStaticMeshComponent* Mesh =
        NewObject<UInstancedStaticMeshComponent>(this, nullptr, FName(Str::Printf("Finds_%s", Resource->ResourceId.ToString().c_str())));
    UStaticMesh* Shape = Resource->ItemMesh.IsNull() ? nullptr : Resource->ItemMesh.LoadSynchronous();
    if (!Shape)
    {
        const char* Placeholder = Resource->Category == EZorvResourceCategory::Rare ? ConeMeshPath : SphereMeshPath;
        Shape = Cast<UStaticMesh>(FSoftObjectPath(Placeholder).TryLoad());
    }
    Mesh->SetStaticMesh(Shape);
    Mesh->SetupAttachment(GetRootComponent());
    Mesh->SetMobility(EComponentMobility::Movable);
    Mesh->SetCastShadow(true);
    Mesh->RegisterComponent();
    Resource->ApplyFindMaterial(Mesh);
    NodeISMs[Resource] = Mesh;
    return Mesh;
}

namespace
{
/// A find mesh's collider triangles in the mesh's own frame, cooked once.
TSharedPtr<const FPhysicsTriangleMesh> CookNodePart(const UStaticMesh& Mesh)
{
    TArray<FVector> Positions;
    TArray<int32> Indices;
    if (Mesh.GetRenderMesh())
    {
        for (const FRenderMeshSection& Section : Mesh.GetRenderMesh()->Sections)
        {
            const int32 Base = static_cast<int32>(Positions.size());
            for (const FRenderVec3& P : Section.Positions)
            {
                Positions.emplace_back(P.X, P.Y, P.Z);
            }
            for (const uint32 Index : Section.Triangles)
            {
                Indices.push_back(Base + static_cast<int32>(Index));
            }
        }
    }
    return FPhysicsTriangleMesh::Build(Positions, Indices);
}
} // namespace

/// The new find colliders of one rebuild: each places copies of its find mesh's cooked part at
/// its finds, so that the placing may run on workers while the game thread goes on.
struct FZorvNodeColliderBatch
{
    struct FCollider
    {
        UZorvResourceDef* Resource = nullptr;
        UInstancedStaticMeshComponent* Mesh = nullptr;
        FIntVector Chunk;
        TSharedPtr<const FPhysicsTriangleMesh> Part;
        TArray<FTransform> Instances;
        TSharedPtr<FPhysicsTriangleMesh> Cooked;
    };
    TArray<FCollider> Fresh;
    /// Cooks every collider of the batch (set when the batch is cooked together).
    FTask Cooking;
    bool bCookedTogether = false;

    void CookAll()
    {
        ParallelFor(int32(Fresh.size()), [this](int32 I) {
            FCollider& Job = Fresh[size_t(I)];
            Job.Cooked = FPhysicsTriangleMesh::BuildPlacedCopies(Job.Part, Job.Instances);
        });
    }
};

void AZorvSiteTerrain::BeginPlay()
{
    AZorvTerrainActor::BeginPlay();
    // The start's finds are placed with its meshes: their colliders cook on the workers from
    // here, while the level's other actors begin play and the game thread readies the first
    // frame, whose tick puts them in.
    if (!DirtyNodeColliders.empty())
    {
        EarlyNodeColliders = CollectNodeColliders();
        ChooseStartNodeColliderCooking(*EarlyNodeColliders);
        if (EarlyNodeColliders->bCookedTogether)
        {
            EarlyNodeColliders->Cooking = LaunchTask("FindColliders", [Batch = EarlyNodeColliders] { Batch->CookAll(); });
        }
    }
}

TSharedPtr<FZorvNodeColliderBatch> AZorvSiteTerrain::CollectNodeColliders()
{
    // Traces for prompts and prying hit the finds that stick out of the ground: each node mesh
    // gets a collider a chunk from the triangles of its nodes still in the ground there, queries
    // only and blocking nothing but visibility, so the worker still walks and digs through them.
    // The finds' places are taken here; the colliders a chunk gets for the first time (the whole
    // opened site at start) are gathered and cooked on the workers, and a changed one cooks on
    // a worker while its old one serves.
    TSharedPtr<FZorvNodeColliderBatch> Batch = std::make_shared<FZorvNodeColliderBatch>();
    TArray<FTransform> Instances;
    for (const auto& [Resource, Chunks] : DirtyNodeColliders)
    {
        const auto Mesh = NodeISMs.find(Resource);
        if (Mesh == NodeISMs.end() || !Mesh->second)
        {
            continue;
        }
        const UStaticMesh* Shape = Mesh->second->GetStaticMesh();
        TSharedPtr<const FPhysicsTriangleMesh> Part;
        if (Shape)
        {
            TSharedPtr<const FPhysicsTriangleMesh>& Cooked = NodeColliderParts[Shape];
            if (!Cooked)
            {
                Cooked = CookNodePart(*Shape);
            }
            Part = Cooked;
        }
        const FTransform WorldToComponent = Mesh->second->GetComponentTransform().Inverse();
        for (const FIntVector& Chunk : Chunks)
        {
            Instances.clear();
            // Rock that was never opened has no mesh, and nothing can trace to the finds in it;
            // they join the collider when their chunk is first meshed.
            const auto Nodes = NodeChunks.find(Chunk);
            if (Nodes != NodeChunks.end() && FindChunkComponent(Chunk) && Part)
            {
                for (const FZorvResourceNode& Node : Nodes->second)
                {
                    if (!Node.bInGround || Node.InstanceIndex < 0 || Node.Resource.Get() != Resource)
                    {
                        continue;
                    }
                    // The instance in the component's frame: its world transform brought back.
                    Instances.push_back(Mesh->second->GetInstanceWorldTransform(Node.InstanceIndex) * WorldToComponent);
                }
            }
            TObjectPtr<UPrimitiveComponent>& Slot = NodeColliders[Resource][Chunk];
            if (Slot)
            {
                Slot->SetTriangleMeshCollisionCookedBy([Part, Places = Instances] { return FPhysicsTriangleMesh::BuildPlacedCopies(Part, Places); });
            }
            else if (!Instances.empty())
            {
                Batch->Fresh.push_back({Resource, Mesh->second.Get(), Chunk, Part, std::move(Instances), nullptr});
                Instances = TArray<FTransform>();
            }
        }
    }
    DirtyNodeColliders.clear();
    return Batch;
}

void AZorvSiteTerrain::ChooseStartNodeColliderCooking(FZorvNodeColliderBatch& Batch) const
{
    // The start's many new colliders are cooked together across the workers from begin-play, so
    // that the first tick ends with them in. During play every new one (digs opening finds, the
    // whole crew at once, the caves below meshed after the start) gathers and cooks on a worker
    // by itself, so the host's frame never waits on Bullet tree builds. These colliders only
    // answer traces: nothing stands on one while it cooks. A joining player's first frames wait
    // for nothing of these: on a client every new one cooks on a worker by itself while the dug
    // site streams in.
    Batch.bCookedTogether = Batch.Fresh.size() >= 4 && GetNetMode() != NM_Client;
}

void AZorvSiteTerrain::InstallNodeColliders(FZorvNodeColliderBatch& Batch)
{
    for (FZorvNodeColliderBatch::FCollider& Job : Batch.Fresh)
    {
        UPrimitiveComponent* Made = NewObject<UPrimitiveComponent>(
            this, nullptr, FName(Str::Printf("%s_Collision_%d_%d_%d", Job.Mesh->GetName().c_str(), Job.Chunk.X, Job.Chunk.Y, Job.Chunk.Z)));
        Made->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
        Made->SetCollisionObjectType(ECC_WorldStatic);
        Made->SetCollisionResponseToAllChannels(ECR_Ignore);
        Made->SetCollisionResponseToChannel(ECC_Visibility, ECR_Block);
        Made->SetupAttachment(Job.Mesh);
        if (Batch.bCookedTogether)
        {
            Made->SetCookedTriangleMeshCollision(std::move(Job.Cooked));
        }
        else
        {
            Made->SetTriangleMeshCollisionCookedBy([Part = std::move(Job.Part), Places = std::move(Job.Instances)]
                                                   { return FPhysicsTriangleMesh::BuildPlacedCopies(Part, Places); });
        }
        Made->RegisterComponent();
        NodeColliders[Job.Resource][Job.Chunk] = Made;
    }
}

void AZorvSiteTerrain::RebuildNodeColliders()
{
    if (EarlyNodeColliders)
    {
        // The start's batch, cooking since begin-play. The first frame is drawn while it cooks
        // on: these colliders answer only the traces for prompts and prying, which nothing
        // needs before the frame after it, whose tick puts them in (waiting if it must), and
        // always that tick, so a self-test's run is the same on every machine. What changed
        // meanwhile waits with them: a chunk's collider is made once, by the batch.
        if (!bEarlyNodeCollidersDeferred)
        {
            bEarlyNodeCollidersDeferred = true;
            return;
        }
        // What changed since is rebuilt below.
        const TSharedPtr<FZorvNodeColliderBatch> Early = std::move(EarlyNodeColliders);
        const double Start = FPlatformTime::Seconds();
        Early->Cooking.Wait();
        const double Cooked = FPlatformTime::Seconds();
        InstallNodeColliders(*Early);
        UE_LOG(LogZorvane, Log, "Site finds: %d colliders cooked since begin-play (%.1f ms waited for), put in in %.1f ms.",
               int32(Early->Fresh.size()), (Cooked - Start) * 1000.0, (FPlatformTime::Seconds() - Cooked) * 1000.0);
    }
    if (DirtyNodeColliders.empty())
    {
        return;
    }
    InstallNodeColliders(*CollectNodeColliders());
}

bool AZorvSiteTerrain::AreNodeCollidersCurrent() const
{
    if (EarlyNodeColliders || !DirtyNodeColliders.empty())
    {
        return false;
    }
    for (const auto& [Resource, Chunks] : NodeColliders)
    {
        (void)Resource;
        for (const auto& [Chunk, Collider] : Chunks)
        {
            (void)Chunk;
            if (Collider && Collider->IsCollisionCookPending())
            {
                return false;
            }
        }
    }
    return true;
}

int32 AZorvSiteTerrain::CountNodesInGround() const
{
    int32 Count = 0;
    for (const auto& [Chunk, Nodes] : NodeChunks)
    {
        (void)Chunk;
        for (const FZorvResourceNode& Node : Nodes)
        {
            Count += Node.bInGround ? 1 : 0;
        }
    }
    return Count;
}

// --- Queries ---

UZorvResourceDef* AZorvSiteTerrain::FindNearestNode(const FVector& Point, float RadiusCm, FVector& OutPosition, bool& bOutExposed) const
{
    const FVector L = ToLocal(Point);
    const FIntVector Centre(FloorDiv(static_cast<int32>(std::floor(L.X / 25.0)), 32), FloorDiv(static_cast<int32>(std::floor(L.Y / 25.0)), 32),
                            FloorDiv(static_cast<int32>(std::floor(L.Z / 25.0)), 32));
    double Best = RadiusCm;
    const FZorvResourceNode* Nearest = nullptr;
    for (int32 DZ = -1; DZ <= 1; ++DZ)
    {
        for (int32 DY = -1; DY <= 1; ++DY)
        {
            for (int32 DX = -1; DX <= 1; ++DX)
            {
                const auto Found = NodeChunks.find(FIntVector(Centre.X + DX, Centre.Y + DY, Centre.Z + DZ));
                if (Found == NodeChunks.end())
                {
                    continue;
                }
                for (const FZorvResourceNode& Node : Found->second)
                {
                    const double Distance = FVector::Dist(Node.Position, L);
                    if (Node.bInGround && Distance < Best)
                    {
                        Best = Distance;
                        Nearest = &Node;
                    }
                }
            }
        }
    }
    if (!Nearest)
    {
        return nullptr;
    }
    OutPosition = ToWorld(Nearest->Position);
    bOutExposed = false;
    if (VoxelWorld)
    {
        const FIntVector V = VoxelOf(Nearest->Position);
        static const FIntVector Axes[6] = {FIntVector(1, 0, 0), FIntVector(-1, 0, 0), FIntVector(0, 1, 0),
                                           FIntVector(0, -1, 0), FIntVector(0, 0, 1), FIntVector(0, 0, -1)};
        for (int32 Axis = 0; Axis < 6 && !bOutExposed; ++Axis)
        {
            for (int32 Step = 1; Step <= 2 && !bOutExposed; ++Step)
            {
                bOutExposed = !VoxelWorld->IsSolid(V.X + Axes[Axis].X * Step, V.Y + Axes[Axis].Y * Step, V.Z + Axes[Axis].Z * Step);
            }
        }
    }
    return Nearest->Resource.Get();
}

void AZorvSiteTerrain::GatherNodesNear(const FVector& Point, float RadiusCm, TArray<TPair<UZorvResourceDef*, FVector>>& OutNodes) const
{
    const FVector L = ToLocal(Point);
    for (const auto& [Chunk, Nodes] : NodeChunks)
    {
        const FVector ChunkCentre(Chunk.X * 800.0 + 400.0, Chunk.Y * 800.0 + 400.0, Chunk.Z * 800.0 + 400.0);
        if (FVector::Dist(ChunkCentre, L) > RadiusCm + 800.0)
        {
            continue;
        }
        for (const FZorvResourceNode& Node : Nodes)
        {
            if (Node.bInGround && FVector::Dist(Node.Position, L) <= RadiusCm)
            {
                OutNodes.emplace_back(Node.Resource.Get(), ToWorld(Node.Position));
            }
        }
    }
}

bool AZorvSiteTerrain::PryNodeOut(const FVector& Point)
{
    FVector At;
    bool bExposed = false;
    if (!FindNearestNode(Point, PryRadiusCm, At, bExposed) || !bExposed || !HasAuthority() || GetNetMode() == NM_Client)
    {
        return false;
    }
    FZorvOp Op = MakeBlastCut(ToLocal(At), 14.f);
    // The after-op hook turns the freed node into a loose find.
    ApplyOpAuthority(Op);
    return true;
}

bool AZorvSiteTerrain::IsNodeMeshComponent(const UObject* Component) const
{
    if (!Component)
    {
        return false;
    }
    for (const auto& [Resource, Mesh] : NodeISMs)
    {
        if (Mesh.Get() == Component)
        {
            return true;
        }
    }
    for (const auto& [Resource, Colliders] : NodeColliders)
    {
        for (const auto& [Chunk, Collider] : Colliders)
        {
            if (Collider.Get() == Component)
            {
                return true;
            }
        }
    }
    return false;
}
