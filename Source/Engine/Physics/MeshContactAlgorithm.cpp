#include "Engine/Physics/MeshContactAlgorithm.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/CollisionDispatch/SphereTriangleDetector.h>
#include <BulletCollision/CollisionDispatch/btCollisionConfiguration.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btOptimizedBvh.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/CollisionShapes/btStridingMeshInterface.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <LinearMath/btAabbUtil2.h>
#include <LinearMath/btPoolAllocator.h>

#include <new>

namespace
{
/// Squared distance from P to the closest point of triangle ABC; zero for a sliver of no area,
/// so that a sliver is always handed on.
btScalar SquaredDistanceToTriangle(const btVector3& P, const btVector3* Corners)
{
    const btVector3& A = Corners[0];
    const btVector3& B = Corners[1];
    const btVector3& C = Corners[2];
    if ((B - A).cross(C - A).length2() < SIMD_EPSILON * SIMD_EPSILON)
    {
        return btScalar(0);
    }
    // Bullet's own closest point on a triangle (by its corner, edge and face regions).
    btVoronoiSimplexSolver Simplex;
    btSubSimplexClosestResult Closest;
    Simplex.closestPtPointTriangle(P, A, B, C, Closest);
    return (P - Closest.m_closestPointOnSimplex).length2();
}
/// Walks a quantized tree as the library's query does, calling Visit(leaf) for every leaf whose
/// box meets the quantized box [Min, Max], in the walk's order, until Visit returns false.
/// False when the walk was stopped.
template <typename FVisit>
bool WalkLeavesMeeting(const QuantizedNodeArray& Nodes, const unsigned short* Min, const unsigned short* Max, FVisit&& Visit)
{
    // The root's escape index is the number of nodes the tree uses (a lone leaf is the tree).
    const int End = Nodes[0].isLeafNode() ? 1 : Nodes[0].getEscapeIndex();
    int Node = 0;
    while (Node < End)
    {
        const btQuantizedBvhNode& N = Nodes[Node];
        const bool bMeets = testQuantizedAabbAgainstQuantizedAabb(Min, Max, N.m_quantizedAabbMin, N.m_quantizedAabbMax);
        if (N.isLeafNode())
        {
            if (bMeets && !Visit(N))
            {
                return false;
            }
            ++Node;
        }
        else
        {
            Node += bMeets ? 1 : N.getEscapeIndex();
        }
    }
    return true;
}
} // namespace

bool FMeshContactAlgorithm::IsWithin(const btVector3& Centre, const FKeptTriangle& Triangle, btScalar Reach)
{
    // Every point of the triangle lies within Spread of Middle, so a centre farther than Reach
    // plus Spread from Middle is farther than Reach from the whole triangle. The slack keeps
    // the rounding of this test from ever passing over one the exact test would keep.
    const btScalar Within = Reach + Triangle.Spread + ReachSlackM;
    return (Centre - Triangle.Middle).length2() <= Within * Within;
}

bool FMeshContactAlgorithm::IsBoxBeyond(const btTransform& Box, const btVector3& Half, const btVector3* Corners, btScalar Reach)
{
    const btVector3& Centre = Box.getOrigin();
    const btMatrix3x3& Basis = Box.getBasis();
    for (int K = 0; K < 3; ++K)
    {
        const btVector3 Axis = Basis.getColumn(K);
        const btScalar At = Axis.dot(Centre);
        const btScalar P0 = Axis.dot(Corners[0]) - At, P1 = Axis.dot(Corners[1]) - At, P2 = Axis.dot(Corners[2]) - At;
        if (btMin(P0, btMin(P1, P2)) - Half[K] > Reach || -Half[K] - btMax(P0, btMax(P1, P2)) > Reach)
        {
            return true;
        }
    }
    btVector3 Normal = (Corners[1] - Corners[0]).cross(Corners[2] - Corners[0]);
    const btScalar Length = Normal.length();
    if (Length < SIMD_EPSILON)
    {
        return false;
    }
    Normal /= Length;
    const btScalar Extent = Half[0] * btFabs(Normal.dot(Basis.getColumn(0))) + Half[1] * btFabs(Normal.dot(Basis.getColumn(1))) +
                            Half[2] * btFabs(Normal.dot(Basis.getColumn(2)));
    return btFabs(Normal.dot(Centre - Corners[0])) - Extent > Reach;
}

FMeshContactAlgorithm::FMeshContactAlgorithm(const btCollisionAlgorithmConstructionInfo& Info, const btCollisionObjectWrapper* Body0,
                                             const btCollisionObjectWrapper* Body1, bool bInSwapped, std::atomic<int64>* InTreeWalks)
    : btActivatingCollisionAlgorithm(Info, Body0, Body1), Callback(Info.m_dispatcher1, Body0, Body1, bInSwapped), bSwapped(bInSwapped),
      TreeWalks(InTreeWalks)
{
}

FMeshContactAlgorithm::~FMeshContactAlgorithm() = default;

void FMeshContactAlgorithm::getAllContactManifolds(btManifoldArray& Manifolds)
{
    if (Callback.m_manifoldPtr)
    {
        Manifolds.push_back(Callback.m_manifoldPtr);
    }
}

btScalar FMeshContactAlgorithm::calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&, btManifoldResult*)
{
    return btScalar(1);
}

void FMeshContactAlgorithm::processCollision(const btCollisionObjectWrapper* Body0, const btCollisionObjectWrapper* Body1,
                                             const btDispatcherInfo& DispatchInfo, btManifoldResult* ResultOut)
{
    const btCollisionObjectWrapper* ConvexWrap = bSwapped ? Body1 : Body0;
    const btCollisionObjectWrapper* MeshWrap = bSwapped ? Body0 : Body1;
    if (!MeshWrap->getCollisionShape()->isConcave() || !ConvexWrap->getCollisionShape()->isConvex())
    {
        return;
    }
    const btConcaveShape& Concave = *static_cast<const btConcaveShape*>(MeshWrap->getCollisionShape());
    // The same calls, in the same order, as Bullet's convex-against-concave algorithm: only the
    // source of the triangles differs.
    ResultOut->setPersistentManifold(Callback.m_manifoldPtr);
    Callback.setTimeStepAndCounters(Concave.getMargin(), DispatchInfo, ConvexWrap, MeshWrap, ResultOut);
    Callback.m_manifoldPtr->setBodies(ConvexWrap->getCollisionObject(), MeshWrap->getCollisionObject());

    const btVector3& BoxMin = Callback.getAabbMin();
    const btVector3& BoxMax = Callback.getAabbMax();
    btOptimizedBvh* Tree = Concave.getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE
                               ? const_cast<btBvhTriangleMeshShape&>(static_cast<const btBvhTriangleMeshShape&>(Concave)).getOptimizedBvh()
                               : nullptr;
    unsigned short QueryMin[3], QueryMax[3];
    bool bKept = false;
    if (Tree && Tree->isQuantized())
    {
        const auto& Mesh = static_cast<const btBvhTriangleMeshShape&>(Concave);
        Tree->quantizeWithClamp(QueryMin, BoxMin, 0);
        Tree->quantizeWithClamp(QueryMax, BoxMax, 1);
        const bool bInside = KeptMesh == &Mesh && KeptTree == Tree && QueryMin[0] >= KeptMin[0] && QueryMin[1] >= KeptMin[1] &&
                             QueryMin[2] >= KeptMin[2] && QueryMax[0] <= KeptMax[0] && QueryMax[1] <= KeptMax[1] && QueryMax[2] <= KeptMax[2];
        bKept = bInside || KeepTrianglesAround(Mesh, BoxMin, BoxMax);
    }
    if (bKept)
    {
        // A sphere touches a triangle only within its radius and the manifold's breaking
        // distance of it: a triangle farther off gives no contact, and the library's triangle
        // contact leaves nothing behind for one that gives none, so it need not be asked. The
        // slack keeps rounding in this test from ever dropping a triangle the library would
        // still have touched.
        const btCollisionShape* Shape = ConvexWrap->getCollisionShape();
        const bool bSphere = Shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
        const bool bBox = Shape->getShapeType() == BOX_SHAPE_PROXYTYPE;
        const btTransform InMesh = MeshWrap->getWorldTransform().inverseTimes(ConvexWrap->getWorldTransform());
        const btVector3& Centre = InMesh.getOrigin();
        const btScalar Apart = Callback.m_manifoldPtr->getContactBreakingThreshold() + ResultOut->m_closestPointDistanceThreshold + ReachSlackM;
        const btScalar Reach = bSphere ? static_cast<const btSphereShape*>(Shape)->getRadius() + Apart : btScalar(0);
        // So does a box farther than the breaking distance from a triangle (grown by the mesh's
        // margin, as the library's triangle is): the library's contact of two shapes that far
        // apart adds no point, and the algorithm it makes for the triangle is freed unused.
        // The box's half extents with its margin hold its rounded shape.
        const btVector3 BoxHalf = bBox ? static_cast<const btBoxShape*>(Shape)->getHalfExtentsWithMargin() : btVector3(0, 0, 0);
        const btScalar BoxReach = Apart + Concave.getMargin();
        // A leaf lies inside every node above it, so the walk reaches exactly the leaves whose
        // boxes meet the query: these, in the order the walk would meet them.
        for (int I = 0; I < Kept.size(); ++I)
        {
            const FKeptTriangle& T = Kept[I];
            if (testQuantizedAabbAgainstQuantizedAabb(QueryMin, QueryMax, T.QuantizedMin, T.QuantizedMax) &&
                (!bSphere || (IsWithin(Centre, T, Reach) && SquaredDistanceToTriangle(Centre, T.Corners) <= Reach * Reach)) &&
                (!bBox || !IsBoxBeyond(InMesh, BoxHalf, T.Corners, BoxReach)))
            {
                btVector3 Corners[3] = {T.Corners[0], T.Corners[1], T.Corners[2]};
                if (bSphere && ResultOut->m_closestPointDistanceThreshold <= btScalar(0))
                {
                    TouchSphereTriangle(ConvexWrap, MeshWrap, Corners, T.Part, T.Index, Concave.getMargin(), DispatchInfo, ResultOut);
                }
                else
                {
                    Callback.processTriangle(Corners, T.Part, T.Index);
                }
            }
        }
    }
    else
    {
        KeptMesh = nullptr;
        KeptTree = nullptr;
        Kept.resize(0);
        if (TreeWalks)
        {
            TreeWalks->fetch_add(1, std::memory_order_relaxed);
        }
        Concave.processAllTriangles(&Callback, BoxMin, BoxMax);
    }
    ResultOut->refreshContactPoints();
    Callback.clearWrapperData();
}

void FMeshContactAlgorithm::TouchSphereTriangle(const btCollisionObjectWrapper* SphereWrap, const btCollisionObjectWrapper* MeshWrap, btVector3* Corners,
                                                int Part, int Index, btScalar Margin, const btDispatcherInfo& DispatchInfo,
                                                btManifoldResult* ResultOut)
{
    // Step for step what the library's triangle callback does for a sphere: the same box test,
    // the same triangle shape and wrapper, the same identifiers on the result, and the sphere's
    // triangle contact its dispatcher would make for the pair, asked directly instead of being
    // made and freed for every triangle.
    if (!TestTriangleAgainstAabb2(Corners, Callback.getAabbMin(), Callback.getAabbMax()))
    {
        return;
    }
    btTriangleShape Triangle(Corners[0], Corners[1], Corners[2]);
    Triangle.setMargin(Margin);
    btCollisionObjectWrapper TriangleWrap(MeshWrap, &Triangle, MeshWrap->getCollisionObject(), MeshWrap->getWorldTransform(), Part, Index);
    const bool bMeshIs0 = ResultOut->getBody0Internal() == MeshWrap->getCollisionObject();
    const btCollisionObjectWrapper* Kept = bMeshIs0 ? ResultOut->getBody0Wrap() : ResultOut->getBody1Wrap();
    if (bMeshIs0)
    {
        ResultOut->setBody0Wrap(&TriangleWrap);
        ResultOut->setShapeIdentifiersA(Part, Index);
    }
    else
    {
        ResultOut->setBody1Wrap(&TriangleWrap);
        ResultOut->setShapeIdentifiersB(Part, Index);
    }
    btPersistentManifold* Manifold = Callback.m_manifoldPtr;
    ResultOut->setPersistentManifold(Manifold);
    SphereTriangleDetector Detector(const_cast<btSphereShape*>(static_cast<const btSphereShape*>(SphereWrap->getCollisionShape())), &Triangle,
                                    Manifold->getContactBreakingThreshold() + ResultOut->m_closestPointDistanceThreshold);
    btDiscreteCollisionDetectorInterface::ClosestPointInput Input;
    Input.m_maximumDistanceSquared = btScalar(BT_LARGE_FLOAT);
    Input.m_transformA = SphereWrap->getWorldTransform();
    Input.m_transformB = TriangleWrap.getWorldTransform();
    Detector.getClosestPoints(Input, *ResultOut, DispatchInfo.m_debugDraw, false);
    if (bMeshIs0)
    {
        ResultOut->setBody0Wrap(Kept);
    }
    else
    {
        ResultOut->setBody1Wrap(Kept);
    }
}

bool FMeshContactAlgorithm::KeepTrianglesAround(const btBvhTriangleMeshShape& Mesh, const btVector3& BoxMin, const btVector3& BoxMax)
{
    KeptMesh = nullptr;
    KeptTree = nullptr;
    Kept.resize(0);
    const btStridingMeshInterface* Interface = Mesh.getMeshInterface();
    btOptimizedBvh* Tree = const_cast<btBvhTriangleMeshShape&>(Mesh).getOptimizedBvh();
    if (!Interface || !Tree)
    {
        return false;
    }
    if (TreeWalks)
    {
        TreeWalks->fetch_add(1, std::memory_order_relaxed);
    }
    const btVector3 Margin(KeptMarginM, KeptMarginM, KeptMarginM);
    Tree->quantizeWithClamp(KeptMin, BoxMin - Margin, 0);
    Tree->quantizeWithClamp(KeptMax, BoxMax + Margin, 1);
    const btVector3& Scaling = Interface->getScaling();
    const QuantizedNodeArray& Nodes = Tree->getQuantizedNodeArray();
    if (Nodes.size() == 0)
    {
        KeptMesh = &Mesh;
        KeptTree = Tree;
        return true;
    }
    const bool bRead = WalkLeavesMeeting(Nodes, KeptMin, KeptMax, [&](const btQuantizedBvhNode& N)
    {
        const int Part = N.getPartId();
        const int Index = N.getTriangleIndex();
        const unsigned char* VertexBase = nullptr;
        const unsigned char* IndexBase = nullptr;
        int NumVerts = 0, VertexStride = 0, IndexStride = 0, NumFaces = 0;
        PHY_ScalarType VertexType = PHY_FLOAT, IndexType = PHY_INTEGER;
        Interface->getLockedReadOnlyVertexIndexBase(&VertexBase, NumVerts, VertexType, VertexStride, &IndexBase, IndexStride, NumFaces,
                                                    IndexType, Part);
        const bool bReadable = VertexType == PHY_FLOAT && (IndexType == PHY_SHORT || IndexType == PHY_INTEGER);
        if (bReadable)
        {
            FKeptTriangle& T = Kept.expandNonInitializing();
            const unsigned char* Face = IndexBase + Index * IndexStride;
            for (int J = 2; J >= 0; --J)
            {
                const int Corner = IndexType == PHY_SHORT ? int(reinterpret_cast<const unsigned short*>(Face)[J])
                                                          : int(reinterpret_cast<const unsigned int*>(Face)[J]);
                const float* P = reinterpret_cast<const float*>(VertexBase + Corner * VertexStride);
                T.Corners[J] = btVector3(P[0] * Scaling.getX(), P[1] * Scaling.getY(), P[2] * Scaling.getZ());
            }
            btVector3 Low = T.Corners[0], High = T.Corners[0];
            Low.setMin(T.Corners[1]);
            Low.setMin(T.Corners[2]);
            High.setMax(T.Corners[1]);
            High.setMax(T.Corners[2]);
            T.Middle = (Low + High) * btScalar(0.5);
            T.Spread = btSqrt(btMax(btMax((T.Corners[0] - T.Middle).length2(), (T.Corners[1] - T.Middle).length2()),
                                    (T.Corners[2] - T.Middle).length2()));
            for (int A = 0; A < 3; ++A)
            {
                T.QuantizedMin[A] = N.m_quantizedAabbMin[A];
                T.QuantizedMax[A] = N.m_quantizedAabbMax[A];
            }
            T.Part = Part;
            T.Index = Index;
        }
        Interface->unLockReadOnlyVertexBase(Part);
        return bReadable;
    });
    if (!bRead)
    {
        Kept.resize(0);
        return false;
    }
    KeptMesh = &Mesh;
    KeptTree = Tree;
    if (Kept.size() == 0)
    {
        // Nothing meets the kept box. When nothing meets a far wider one either (a body over a
        // big collider's empty middle, as a pile flying over a site is inside the land ring's
        // box), that wider box is kept, empty: the body walks the tree again only once it has
        // gone that far.
        const btVector3 Wide(EmptyKeptMarginM, EmptyKeptMarginM, EmptyKeptMarginM);
        unsigned short WideMin[3], WideMax[3];
        Tree->quantizeWithClamp(WideMin, BoxMin - Wide, 0);
        Tree->quantizeWithClamp(WideMax, BoxMax + Wide, 1);
        if (TreeWalks)
        {
            TreeWalks->fetch_add(1, std::memory_order_relaxed);
        }
        if (!MeetsAnyLeaf(Nodes, WideMin, WideMax))
        {
            for (int A = 0; A < 3; ++A)
            {
                KeptMin[A] = WideMin[A];
                KeptMax[A] = WideMax[A];
            }
        }
    }
    return true;
}

bool FMeshContactAlgorithm::MeetsAnyLeaf(const QuantizedNodeArray& Nodes, const uint16* Min, const uint16* Max)
{
    return !WalkLeavesMeeting(Nodes, Min, Max, [](const btQuantizedBvhNode&) { return false; });
}

btCollisionAlgorithm* FMeshContactAlgorithm::FCreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& Info,
                                                                                    const btCollisionObjectWrapper* Body0,
                                                                                    const btCollisionObjectWrapper* Body1)
{
    void* Memory = Info.m_dispatcher1->allocateCollisionAlgorithm(int(sizeof(FMeshContactAlgorithm)));
    return new (Memory) FMeshContactAlgorithm(Info, Body0, Body1, m_swapped, TreeWalks);
}

void FMeshContactAlgorithm::Register(btCollisionDispatcher& Dispatcher, FCreateFunc& ConvexFirst, FCreateFunc& MeshFirst)
{
    // The pool hands out blocks of its own size whatever is asked for: a pool too small for
    // this algorithm leaves Bullet's in place.
    btPoolAllocator* Pool = Dispatcher.getCollisionConfiguration()->getCollisionAlgorithmPool();
    if (Pool && Pool->getElementSize() < GetElementSize())
    {
        return;
    }
    ConvexFirst.m_swapped = false;
    MeshFirst.m_swapped = true;
    for (int Type = 0; Type < CONCAVE_SHAPES_START_HERE; ++Type)
    {
        if (btBroadphaseProxy::isConvex(Type))
        {
            Dispatcher.registerCollisionCreateFunc(Type, TRIANGLE_MESH_SHAPE_PROXYTYPE, &ConvexFirst);
            Dispatcher.registerCollisionCreateFunc(TRIANGLE_MESH_SHAPE_PROXYTYPE, Type, &MeshFirst);
        }
    }
}

int FMeshContactAlgorithm::GetElementSize()
{
    return int(sizeof(FMeshContactAlgorithm));
}
