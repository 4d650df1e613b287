#pragma once
// FMeshContactAlgorithm: the contact of a convex body with a triangle mesh collider, as Bullet's
// own convex-against-concave algorithm makes it, with the mesh's tree walked less often.
//
// Each step Bullet asks the mesh's tree for the triangles whose boxes meet the body's box, and
// for a small body on a big chunk collider that walk costs more than the few triangles it
// finds. This algorithm keeps, for its pair, the triangles that meet a box somewhat larger than
// the body's; while the body's box stays inside that larger box (a pile at rest, a ball rolling
// slowly), the triangles meeting the body's own box are picked from that list by the very test
// the walk makes, in the tree's order. For a sphere, a triangle farther from its centre than its
// radius and the contact breaking distance is passed over (it could give no contact). Every
// other triangle goes through Bullet's own triangle contact (a sphere's asked of Bullet's
// sphere-triangle detector directly, as its algorithm would, without one made and freed per
// triangle), so the contacts, their order and the bodies' motion are exactly what Bullet's
// algorithm gives. Meshes whose tree is not quantized are walked every step as Bullet does.
//
// Scene internals: created by the collision dispatcher (PhysicsScene.cpp registers it). A pair's
// algorithm runs on the stepping thread or on one of the workers its dispatcher shares the
// step's contacts out to, one thread at a time.

#include "Engine/Core/CoreTypes.h"

#include <BulletCollision/BroadphaseCollision/btCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>
#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#include <BulletCollision/BroadphaseCollision/btQuantizedBvh.h>

#include <atomic>

class btBvhTriangleMeshShape;
class btCollisionDispatcher;

ATTRIBUTE_ALIGNED16(class) FMeshContactAlgorithm : public btActivatingCollisionAlgorithm
{
public:
    BT_DECLARE_ALIGNED_ALLOCATOR();

    FMeshContactAlgorithm(const btCollisionAlgorithmConstructionInfo& Info, const btCollisionObjectWrapper* Body0,
                          const btCollisionObjectWrapper* Body1, bool bSwapped, std::atomic<int64>* TreeWalks);
    ~FMeshContactAlgorithm() override;

    void processCollision(const btCollisionObjectWrapper* Body0, const btCollisionObjectWrapper* Body1, const btDispatcherInfo& DispatchInfo,
                          btManifoldResult* ResultOut) override;
    /// The discrete world never asks a pair for a time of impact (its continuous collision
    /// sweeps the body instead); a pair that is asked reports none.
    btScalar calculateTimeOfImpact(btCollisionObject* Body0, btCollisionObject* Body1, const btDispatcherInfo& DispatchInfo,
                                   btManifoldResult* ResultOut) override;
    void getAllContactManifolds(btManifoldArray& Manifolds) override;

    /// Makes the algorithm for one pair; the scene keeps one for each order of the pair's bodies.
    struct FCreateFunc : public btCollisionAlgorithmCreateFunc
    {
        /// Counts every walk of a mesh's tree made by the algorithms created (may be null).
        std::atomic<int64>* TreeWalks = nullptr;
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& Info, const btCollisionObjectWrapper* Body0,
                                                       const btCollisionObjectWrapper* Body1) override;
    };

    /// Puts this algorithm in place of Bullet's for every convex shape against a triangle mesh
    /// collider, in both orders, in the dispatcher's contact table (queries keep Bullet's own).
    /// The create functions must outlive the dispatcher's use of them.
    static void Register(btCollisionDispatcher& Dispatcher, FCreateFunc& ConvexFirst, FCreateFunc& MeshFirst);
    /// The size the dispatcher's pool of algorithms must give each one to hold this one.
    static int GetElementSize();

    /// How far the kept box reaches beyond the body's box on every side, m.
    static constexpr btScalar KeptMarginM = btScalar(0.1);
    /// How far it reaches when no triangle meets it and none lies within this either, m.
    static constexpr btScalar EmptyKeptMarginM = btScalar(2.0);
    /// Added to a sphere's or a box's reach before a triangle beyond it is passed over, m: far more than
    /// the rounding of single floats at a site's distances from the origin.
    static constexpr btScalar ReachSlackM = btScalar(0.005);

private:
    struct FKeptTriangle
    {
        btVector3 Corners[3];
        /// The middle of the corners' box and the farthest corner from it, m: a sphere whose
        /// centre lies farther than its reach plus this from the middle cannot touch it.
        btVector3 Middle;
        btScalar Spread;
        uint16 QuantizedMin[3];
        uint16 QuantizedMax[3];
        int32 Part;
        int32 Index;
    };

    /// Whether a sphere centred at Centre (mesh frame, m) may come within Reach of Triangle: a
    /// cheap bound passed before the exact distance is worked out.
    static bool IsWithin(const btVector3& Centre, const FKeptTriangle& Triangle, btScalar Reach);
    /// Whether a box placed by Box (mesh frame, m) with half extents Half lies farther than
    /// Reach from the triangle with these corners along the triangle's normal or one of the
    /// box's own axes. Each is a lower bound on the distance between the two, so a box beyond
    /// reach on one of them is beyond it.
    static bool IsBoxBeyond(const btTransform& Box, const btVector3& Half, const btVector3* Corners, btScalar Reach);
    /// A sphere's contact with one triangle, made as the library's triangle callback makes it
    /// (its box test, its wrapper and identifiers, its sphere-triangle contact) without making
    /// and freeing a collision algorithm for the triangle. Only for a contact step (no
    /// closest-point distance asked).
    void TouchSphereTriangle(const btCollisionObjectWrapper* SphereWrap, const btCollisionObjectWrapper* MeshWrap, btVector3* Corners, int Part,
                             int Index, btScalar Margin, const btDispatcherInfo& DispatchInfo, btManifoldResult* ResultOut);
    /// Walks the mesh's quantized tree for the kept box round the body's box, keeping the
    /// triangles it meets in the tree's order. False (nothing kept) for a mesh whose corners
    /// are not floats with 16- or 32-bit indices.
    bool KeepTrianglesAround(const btBvhTriangleMeshShape& Mesh, const btVector3& BoxMin, const btVector3& BoxMax);
    /// Whether any leaf of the quantized tree meets the quantized box (the walk's own test).
    static bool MeetsAnyLeaf(const QuantizedNodeArray& Nodes, const uint16* Min, const uint16* Max);

    btConvexTriangleCallback Callback;
    bool bSwapped;
    std::atomic<int64>* TreeWalks;
    const btBvhTriangleMeshShape* KeptMesh = nullptr;
    const void* KeptTree = nullptr;
    uint16 KeptMin[3] = {0, 0, 0};
    uint16 KeptMax[3] = {0, 0, 0};
    btAlignedObjectArray<FKeptTriangle> Kept;
};
