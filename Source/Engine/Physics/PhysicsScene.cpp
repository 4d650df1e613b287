#include "Engine/Physics/PhysicsScene.h"

#include "Engine/Core/Math/Math.h"
#include "Engine/Physics/CollisionProfile.h"
#include "Engine/Physics/ConcurrentContactDispatcher.h"
#include "Engine/Physics/ConcurrentIslandSolver.h"
#include "Engine/Physics/MeshContactAlgorithm.h"
#include "Engine/Physics/ProxyPairCache.h"
#include "Engine/Physics/PhysicsSceneSweep.h"
#include "Engine/Physics/PhysicsTriangleMesh.h"
#include "Engine/Physics/PhysicsTriangleMeshData.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>

using PhysicsUnits::CmToM;
using PhysicsUnits::MToCm;

// --- Conversions ---

namespace
{
btVector3 ToBtPos(const FVector& V)
{
    return btVector3(btScalar(V.X * CmToM), btScalar(V.Y * CmToM), btScalar(V.Z * CmToM));
}
FVector FromBtPos(const btVector3& V)
{
    return FVector(double(V.x()) * MToCm, double(V.y()) * MToCm, double(V.z()) * MToCm);
}
btVector3 ToBtDir(const FVector& V)
{
    return btVector3(btScalar(V.X), btScalar(V.Y), btScalar(V.Z));
}
FVector FromBtDir(const btVector3& V)
{
    return FVector(V.x(), V.y(), V.z());
}
btQuaternion ToBt(const FQuat& Q)
{
    return btQuaternion(btScalar(Q.X), btScalar(Q.Y), btScalar(Q.Z), btScalar(Q.W));
}
FQuat FromBt(const btQuaternion& Q)
{
    return FQuat(Q.x(), Q.y(), Q.z(), Q.w());
}
btTransform ToBt(const FTransform& T)
{
    FQuat Q = T.Rotation;
    Q.Normalize();
    return btTransform(ToBt(Q), ToBtPos(T.Translation));
}
FTransform FromBt(const btTransform& T)
{
    return FTransform(FromBt(T.getRotation()), FromBtPos(T.getOrigin()));
}

/// The game's damping numbers are the usual law: a step of dt keeps 1 / (1 + c dt) of the speed.
/// Bullet keeps (1 - b)^dt of it instead, so at our fixed step b = 1 - (1 + c dt)^(-1 / dt).
btScalar ToBtDamping(double Damping, double StepSeconds)
{
    const double D = FMath::Max(0.0, Damping);
    return btScalar(1.0 - std::pow(1.0 + D * StepSeconds, -1.0 / StepSeconds));
}

/// The rolling resistance of a contact. Rolling and spinning resistance (every body's 0.002) lets
/// a ball on the ground or on a resting heap come to rest, but between two moving balls it adds
/// three solver rows to a contact of one point and does little there, each ball's own damping and
/// its other contacts stopping it as well; loose piles tumbling together are mostly such pairs.
/// The library adds a contact's spinning row only with its rolling rows, so none of the three.
btScalar CombinedRollingFriction(const btCollisionObject* A, const btCollisionObject* B)
{
    const bool bMovingBalls = !A->isStaticOrKinematicObject() && !B->isStaticOrKinematicObject() &&
                              A->getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE &&
                              B->getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
    return bMovingBalls ? btScalar(0) : btManifoldResult::calculateCombinedRollingFriction(A, B);
}

/// Sleeping after two seconds (the physics library's own wait) below these speeds (m/s and rad/s)
/// lets tumbling items settle.
constexpr btScalar SleepLinear = btScalar(0.05);
constexpr btScalar SleepAngular = btScalar(0.08);
/// A query shape counts as overlapping only this deep inside, cm: resting contact is not.
constexpr double OverlapToleranceCm = 0.05;
} // namespace

// --- Shape helpers ---

FPhysicsShapeDesc FPhysicsShapeDesc::MakeBox(const FVector& HalfExtent)
{
    FPhysicsShapeDesc D;
    D.Kind = EKind::Box;
    D.HalfExtentCm = HalfExtent;
    return D;
}
FPhysicsShapeDesc FPhysicsShapeDesc::MakeSphere(double Radius)
{
    FPhysicsShapeDesc D;
    D.Kind = EKind::Sphere;
    D.RadiusCm = Radius;
    return D;
}
FPhysicsShapeDesc FPhysicsShapeDesc::MakeCapsule(double Radius, double HalfHeight)
{
    FPhysicsShapeDesc D;
    D.Kind = EKind::Capsule;
    D.RadiusCm = Radius;
    D.HalfHeightCm = FMath::Max(Radius, HalfHeight);
    return D;
}
FPhysicsShapeDesc FPhysicsShapeDesc::MakeConvex(TArray<FVector> Points)
{
    FPhysicsShapeDesc D;
    D.Kind = EKind::Convex;
    D.ConvexPointsCm = std::move(Points);
    return D;
}
FPhysicsShapeDesc FPhysicsShapeDesc::MakeTriangleMesh(TSharedPtr<FPhysicsTriangleMesh> Mesh)
{
    FPhysicsShapeDesc D;
    D.Kind = EKind::TriangleMesh;
    D.Mesh = std::move(Mesh);
    return D;
}

namespace
{
TUniquePtr<btCollisionShape> MakeConvexShape(FCollisionShape::EKind Kind, const FVector& HalfExtent, double Radius, double HalfHeight)
{
    switch (Kind)
    {
    case FCollisionShape::EKind::Sphere:
        return std::make_unique<btSphereShape>(btScalar(FMath::Max(Radius, 0.01) * CmToM));
    case FCollisionShape::EKind::Box:
    {
        const FVector H(FMath::Max(HalfExtent.X, 0.01), FMath::Max(HalfExtent.Y, 0.01), FMath::Max(HalfExtent.Z, 0.01));
        auto Box = std::make_unique<btBoxShape>(ToBtPos(H));
        // The default 4 cm margin would round a small box's corners away.
        const double Margin = FMath::Min(0.2 * FMath::Min3(H.X, H.Y, H.Z), 1.0);
        Box->setMargin(btScalar(Margin * CmToM));
        return Box;
    }
    case FCollisionShape::EKind::Capsule:
    {
        const double R = FMath::Max(Radius, 0.01);
        const double Cylinder = FMath::Max(0.0, 2.0 * (HalfHeight - R));
        if (Cylinder <= 0.0)
        {
            return std::make_unique<btSphereShape>(btScalar(R * CmToM));
        }
        return std::make_unique<btCapsuleShapeZ>(btScalar(R * CmToM), btScalar(Cylinder * CmToM));
    }
    case FCollisionShape::EKind::Line:
        break;
    }
    return nullptr;
}

double ShapeVolumeCm3(const FPhysicsShapeDesc& S)
{
    switch (S.Kind)
    {
    case FPhysicsShapeDesc::EKind::Box:
        return 8.0 * S.HalfExtentCm.X * S.HalfExtentCm.Y * S.HalfExtentCm.Z;
    case FPhysicsShapeDesc::EKind::Sphere:
        return 4.0 / 3.0 * UE_PI * S.RadiusCm * S.RadiusCm * S.RadiusCm;
    case FPhysicsShapeDesc::EKind::Capsule:
        return UE_PI * S.RadiusCm * S.RadiusCm * (2.0 * (S.HalfHeightCm - S.RadiusCm)) +
               4.0 / 3.0 * UE_PI * S.RadiusCm * S.RadiusCm * S.RadiusCm;
    case FPhysicsShapeDesc::EKind::Convex:
    {
        // Half the bounding box: close enough for rocks and props, which is what hulls are.
        const FBox B(S.ConvexPointsCm);
        const FVector E = B.IsValid ? B.Max - B.Min : FVector::ZeroVector;
        return 0.5 * E.X * E.Y * E.Z;
    }
    case FPhysicsShapeDesc::EKind::TriangleMesh:
        break;
    }
    return 0.0;
}
} // namespace

// --- The scene's private state ---

struct FBodySlot
{
    uint32 Generation = 1;
    bool bUsed = false;
    TUniquePtr<btRigidBody> Rigid;
    TUniquePtr<btDefaultMotionState> Motion;
    TUniquePtr<btCollisionShape> Primitive;
    TUniquePtr<btCompoundShape> Compound;
    TSharedPtr<FPhysicsTriangleMesh> Mesh;
    FPhysicsShapeDesc::EKind Kind = FPhysicsShapeDesc::EKind::Box;
    double VolumeCm3 = 0.0;
    FBodyCollisionSettings Collision;
    FPhysicsBodyOwner Owner;
    bool bStatic = false;
    bool bSimulate = false;
    bool bNotify = false;
    bool bGravity = true;
    bool bCCD = false;
    /// See FPhysicsBodyDesc::bSolidBehindFaces.
    bool bSolidBehind = false;
    double MassOverrideKg = 0.0;
    double DensityKgPerCm3 = 0.001;
    FVector ComOffsetCm = FVector::ZeroVector;
    double LinearDamping = 0.0;
    double AngularDamping = 0.0;
    /// Fastest it is pushed out of another body, cm/s (0: no cap).
    double MaxDepenetrationCm = 0.0;
    /// Bodies this one never touches (indices of slots), undone when either goes.
    TArray<uint32> NoCollidePartners;
    /// Radius of the shape for continuous collision, m.
    btScalar CcdRadius = 0;

    btCollisionShape* CurrentShape() const
    {
        if (Compound)
        {
            return Compound.get();
        }
        if (Mesh)
        {
            return Mesh->GetData().GetShape();
        }
        return Primitive.get();
    }
    btTransform ComTransform() const { return btTransform(btQuaternion::getIdentity(), ToBtPos(ComOffsetCm)); }
    /// Flags with the contact hook's flag as this body needs it: the hook sees the contacts of
    /// notifying bodies and of solid-behind meshes, and only those are collected after a step.
    int WithHookFlag(int Flags) const
    {
        constexpr int Hooked = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        return bNotify || bSolidBehind ? Flags | Hooked : Flags & ~Hooked;
    }
};

struct FConstraintSlot
{
    uint32 Generation = 1;
    bool bUsed = false;
    TUniquePtr<btTypedConstraint> Constraint;
    EConstraintKind Kind = EConstraintKind::Ball;
    uint32 BodyA = 0xFFFFFFFFu;
    uint32 BodyB = 0xFFFFFFFFu;
};

struct FHandleState
{
    FPhysicsBodyHandle Body;
    /// The grabbed point relative to the body's user transform, m.
    btVector3 LocalGrab;
    btVector3 Target;
    btQuaternion TargetRotation;
    /// The body's rotation relative to the target rotation when grabbed.
    btQuaternion GrabOffset;
    FPhysicsHandleDesc Desc;
};

namespace
{
/// Marks (in the collision object's second user index) a triangle mesh with solid behind its faces.
constexpr int SolidBehindMark = 1;

/// Bullet's contact between a convex body and one triangle takes the least way apart, which for
/// a body already across the triangle can be out through its back. Behind the ground's skin is
/// solid rock with no collider inside, so a body pushed that way falls on through the rock: such
/// a contact is turned to push along the face's front normal instead, as deep as the body's
/// point deepest behind the face's plane. Contacts that already push to the front are left as
/// they are.
bool KeepOutOfSolidBehindFaces(btManifoldPoint& Point, const btCollisionObjectWrapper* Wrap0, int, int, const btCollisionObjectWrapper* Wrap1, int,
                               int)
{
    const bool bFaceIs1 = Wrap1->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE;
    if (bFaceIs1 == (Wrap0->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE))
    {
        return false;
    }
    const btCollisionObjectWrapper* FaceWrap = bFaceIs1 ? Wrap1 : Wrap0;
    const btCollisionObjectWrapper* BodyWrap = bFaceIs1 ? Wrap0 : Wrap1;
    if (FaceWrap->getCollisionObject()->getUserIndex2() != SolidBehindMark || !BodyWrap->getCollisionShape()->isConvex())
    {
        return false;
    }
    const btTriangleShape& Face = *static_cast<const btTriangleShape*>(FaceWrap->getCollisionShape());
    btVector3 LocalNormal;
    Face.calcNormal(LocalNormal);
    // A front face's corners run clockwise seen from the front in the world's left-handed
    // frame, as the renderer draws them: the plain cross product of its edges points behind it.
    const btVector3 Normal = FaceWrap->getWorldTransform().getBasis() * -LocalNormal;
    // The point's normal is on body 1, pointing towards body 0.
    const btVector3 Out = bFaceIs1 ? Normal : -Normal;
    if (Point.m_normalWorldOnB.dot(Out) >= 0)
    {
        return false;
    }
    const btConvexShape& Convex = *static_cast<const btConvexShape*>(BodyWrap->getCollisionShape());
    const btTransform& BodyTransform = BodyWrap->getWorldTransform();
    const btVector3 Deepest = BodyTransform * Convex.localGetSupportingVertex(BodyTransform.getBasis().transpose() * -Normal);
    const btScalar Depth = (Deepest - FaceWrap->getWorldTransform() * Face.m_vertices1[0]).dot(Normal);
    const btVector3 OnFace = Deepest - Normal * Depth;
    Point.m_normalWorldOnB = Out;
    Point.m_distance1 = Depth;
    Point.m_positionWorldOnA = bFaceIs1 ? Deepest : OnFace;
    Point.m_positionWorldOnB = bFaceIs1 ? OnFace : Deepest;
    Point.m_localPointA = Wrap0->getCollisionObject()->getWorldTransform().invXform(Point.m_positionWorldOnA);
    Point.m_localPointB = Wrap1->getCollisionObject()->getWorldTransform().invXform(Point.m_positionWorldOnB);
    return false;
}
} // namespace

class FSceneFilter : public btOverlapFilterCallback
{
public:
    explicit FSceneFilter(FPhysicsSceneImpl& InScene) : Scene(InScene) {}
    bool needBroadphaseCollision(btBroadphaseProxy* P0, btBroadphaseProxy* P1) const override;

private:
    FPhysicsSceneImpl& Scene;
};

struct FPhysicsSceneImpl;
/// The body's cap on the speed it is pushed out of another at, m/s (0: none).
namespace
{
// Wakes a joint's body. A static one is left asleep: nothing puts a static body back to sleep
// once woken, and the library would then refresh its bounds every step for as long as it lives
// (the scene's own pass over the bounds looks only at bodies that are not static).
void WakeUnlessStatic(btRigidBody& Body)
{
    if (!Body.isStaticObject())
    {
        Body.activate(true);
    }
}
} // namespace

double PushCapOf(const FPhysicsSceneImpl& Scene, const btCollisionObject& Body);

/// The impulse solver with two additions. The push that moves interpenetrating bodies apart (the
/// split impulse: it moves a body without giving it speed) is held to each body's own cap, so a
/// body found deep inside another comes out over several steps instead of jumping out at once.
/// And two bodies touching at several points meet one rolling and spinning resistance, not one
/// for every point (see KeepOneResistancePerPair).
class FCappedPushSolver : public btSequentialImpulseConstraintSolver
{
public:
    explicit FCappedPushSolver(const FPhysicsSceneImpl& InScene) : Scene(InScene) {}

    btScalar solveGroupCacheFriendlySetup(btCollisionObject** InBodies, int NumBodies, btPersistentManifold** Manifolds, int NumManifolds,
                                          btTypedConstraint** Joints, int NumJoints, const btContactSolverInfo& Info, btIDebugDraw* Draw) override
    {
        const btScalar Result = btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySetup(InBodies, NumBodies, Manifolds, NumManifolds,
                                                                                                   Joints, NumJoints, Info, Draw);
        KeepOneResistancePerPair(Manifolds, NumManifolds);
        ResistanceRows += m_tmpSolverContactRollingFrictionConstraintPool.size();
        for (int I = 0; I < NumManifolds; ++I)
        {
            EmptyManifolds += Manifolds[I]->getNumContacts() == 0 ? 1 : 0;
        }
        return Result;
    }

    /// Rolling and spinning resistance rows handed to the solver's passes, summed over its setups.
    int64 ResistanceRows = 0;
    /// Manifolds without a contact point handed to the solver, summed over its setups.
    int64 EmptyManifolds = 0;

    btScalar solveGroupCacheFriendlyFinish(btCollisionObject** InBodies, int NumBodies, const btContactSolverInfo& Info) override
    {
        for (int I = 0; I < m_tmpSolverBodyPool.size(); ++I)
        {
            btSolverBody& Body = m_tmpSolverBodyPool[I];
            const double Cap = Body.m_originalBody ? PushCapOf(Scene, *Body.m_originalBody) : 0.0;
            const btScalar Push = Body.m_pushVelocity.length();
            if (Cap > 0.0 && Push > btScalar(Cap))
            {
                Body.m_pushVelocity *= btScalar(Cap) / Push;
            }
        }
        return btSequentialImpulseConstraintSolver::solveGroupCacheFriendlyFinish(InBodies, NumBodies, Info);
    }

private:
    /// The library gives every contact point its own three resistance rows (spinning about the
    /// normal, rolling about two axes across it), each able to hold back as much as the pair's
    /// whole resistance. A ball lying where several of a mesh's triangles meet touches, or all
    /// but touches, each of them: it was held back once for every point that bore on it, and
    /// every point's rows were solved on every pass. Of the points two bodies touch at, only the
    /// deepest (the one bearing on the other most) keeps its rows: one resistance for one pair,
    /// as for a ball on a single face.
    void KeepOneResistancePerPair(btPersistentManifold* const* Manifolds, int NumManifolds)
    {
        btConstraintArray& Rows = m_tmpSolverContactRollingFrictionConstraintPool;
        const auto ContactOf = [this](const btSolverConstraint& Row) -> const btSolverConstraint& {
            return m_tmpSolverContactConstraintPool[Row.m_frictionIndex];
        };
        const auto DepthOf = [&](const btSolverConstraint& Row) {
            return static_cast<const btManifoldPoint*>(ContactOf(Row).m_originalContactPoint)->getDistance();
        };
        const int Count = Rows.size();
        // The pair each row's point belongs to: its two bodies' places in the solver. Every static
        // body has the fixed body's place; so, for one solve, has a kinematic body handed over as
        // fixed (FConcurrentIslandSolver), which is still a body of its own: it is named by itself.
        // The rows follow their manifolds' order.
        RowPairs.resize(size_t(Count));
        int Cursor = 0;
        for (int I = 0; I < Count; ++I)
        {
            const btSolverConstraint& Contact = ContactOf(Rows[I]);
            const auto Point = reinterpret_cast<uintptr_t>(Contact.m_originalContactPoint);
            const auto Holds = [Point](const btPersistentManifold& M) {
                const auto First = M.getNumContacts() > 0 ? reinterpret_cast<uintptr_t>(&M.getContactPoint(0)) : 0;
                return First != 0 && Point >= First && Point < First + sizeof(btManifoldPoint) * size_t(M.getNumContacts());
            };
            while (Cursor < NumManifolds && !Holds(*Manifolds[Cursor]))
            {
                ++Cursor;
            }
            FRowPair& Pair = RowPairs[size_t(I)];
            Pair = {Contact.m_solverBodyIdA, Contact.m_solverBodyIdB, nullptr, nullptr};
            if (Cursor < NumManifolds)
            {
                const btPersistentManifold& M = *Manifolds[Cursor];
                Pair.HandedOverA = Pair.A == m_fixedBodyId && FConcurrentIslandSolver::IsHandedOver(*M.getBody0()) ? M.getBody0() : nullptr;
                Pair.HandedOverB = Pair.B == m_fixedBodyId && FConcurrentIslandSolver::IsHandedOver(*M.getBody1()) ? M.getBody1() : nullptr;
            }
        }
        int Kept = 0;
        for (int First = 0; First < Count;)
        {
            // The rows of one pair follow each other, those of each of its points together.
            int End = First;
            int Deepest = First;
            while (End < Count && RowPairs[size_t(End)] == RowPairs[size_t(First)])
            {
                if (Rows[End].m_frictionIndex != Rows[Deepest].m_frictionIndex && DepthOf(Rows[End]) < DepthOf(Rows[Deepest]))
                {
                    Deepest = End;
                }
                ++End;
            }
            for (int I = Deepest; I < End && Rows[I].m_frictionIndex == Rows[Deepest].m_frictionIndex; ++I)
            {
                if (Kept != I)
                {
                    Rows[Kept] = Rows[I];
                }
                ++Kept;
            }
            First = End;
        }
        Rows.resize(Kept);
    }

    struct FRowPair
    {
        int A = 0;
        int B = 0;
        const btCollisionObject* HandedOverA = nullptr;
        const btCollisionObject* HandedOverB = nullptr;
        bool operator==(const FRowPair& O) const { return A == O.A && B == O.B && HandedOverA == O.HandedOverA && HandedOverB == O.HandedOverB; }
    };

    const FPhysicsSceneImpl& Scene;
    TArray<FRowPair> RowPairs;
};

// Bullet's default pools hold 4096 contact manifolds and 4096 collision algorithms, every
// slot written up front (about 4 MiB a scene). A quiet site has a few hundred pairs, a site
// whose bots are spilling piles about fifteen hundred; past the pool Bullet takes what it needs
// from the heap, so a smaller pool changes nothing of what is simulated (and the whole default
// pool made that busy site's frame no faster that could be measured).
namespace
{
btDefaultCollisionConstructionInfo SmallCollisionPools()
{
    btDefaultCollisionConstructionInfo Info;
    Info.m_defaultMaxPersistentManifoldPoolSize = 512;
    Info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    Info.m_customCollisionAlgorithmMaxElementSize = FMeshContactAlgorithm::GetElementSize();
    return Info;
}
} // namespace

// Bullet works out a kinematic body's speed each step from how far it moved since the last,
// walking every collision object to find them (the site's many hundreds of static chunk
// colliders too). The scene places a kinematic body by setting both of those transforms at
// once and zeroing its speed (SetBodyTransform), so there is no motion to save: the save would
// only turn the rounding of a turned body's basis into a spin the solver hands on to what
// rests on it. A kinematic body here is still.
//
// Its islands are solved side by side on the workers when the scene has an island solver that
// shares them out (FConcurrentIslandSolver), and by the library's own pass otherwise. With that
// solver the islands are also found without the library's walks of every collision object: it
// numbers the moving bodies and marks every other object as in no island, twice a step, and a
// site has hundreds of static chunk colliders whose marks never change while they are in the
// world. Those are marked once when they go in, and the step walks only the bodies that are not
// static, as it does to refresh the bounds of those awake. It walks them in the world's own
// order, as the library does: the islands' numbers decide the order of the joints of one island
// and of its bodies (each sorted by island, with a sort that does not keep the order of equals),
// and the order of the bounds' refreshes decides the broadphase's tree and the order of its
// pairs, so anything else would round the motion another way.
class FSceneDynamicsWorld : public btDiscreteDynamicsWorld
{
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    FConcurrentIslandSolver* IslandSolver = nullptr;

    void addCollisionObject(btCollisionObject* Object, int Group, int Mask) override
    {
        btDiscreteDynamicsWorld::addCollisionObject(Object, Group, Mask);
        if (Object->isStaticObject())
        {
            // The library's island pass leaves a static object in no island and unsolved.
            Object->setIslandTag(-1);
            Object->setCompanionId(-2);
            Object->setHitFraction(btScalar(1));
        }
        else
        {
            NotStatic.push_back(Object);
        }
    }
    void removeCollisionObject(btCollisionObject* Object) override
    {
        if (btRigidBody* Body = btRigidBody::upcast(Object))
        {
            removeRigidBody(Body);
            return;
        }
        Forget(Object);
        btCollisionWorld::removeCollisionObject(Object);
    }
    void removeRigidBody(btRigidBody* Body) override
    {
        Forget(Body);
        btDiscreteDynamicsWorld::removeRigidBody(Body);
    }

    void updateAabbs() override
    {
        if (getForceUpdateAllAabbs() || !IslandSolver || !IslandSolver->IsConcurrent())
        {
            btDiscreteDynamicsWorld::updateAabbs();
            return;
        }
        // The library's pass looks at every object for the few awake, and a busy site's
        // objects are mostly static chunk colliders, which never wake (placing a static body
        // refreshes its bounds there and then, and a joint's static body is left asleep: see
        // WakeUnlessStatic). The others that are awake are refreshed in the
        // world's order, as the library takes them: the broadphase's tree and its pairs come out
        // the same.
        for (btCollisionObject* Object : NotStatic)
        {
            if (Object->isActive())
            {
                updateSingleAabb(Object);
            }
        }
    }

protected:
    void saveKinematicState(btScalar) override {}

    void calculateSimulationIslands() override
    {
        if (!IslandSolver || !IslandSolver->IsConcurrent())
        {
            btDiscreteDynamicsWorld::calculateSimulationIslands();
            return;
        }
        // The library's pass (its island manager's activation state and the joints' and
        // predictive contacts' unions) over the bodies that are not static.
        btSimulationIslandManager& Islands = *m_islandManager;
        int Index = 0;
        for (btCollisionObject* Object : NotStatic)
        {
            if (!Object->isStaticOrKinematicObject())
            {
                Object->setIslandTag(Index++);
            }
            Object->setCompanionId(-1);
            Object->setHitFraction(btScalar(1));
        }
        Islands.initUnionFind(Index);
        Islands.findUnions(getDispatcher(), this);
        const auto Unite = [&Islands](const btCollisionObject* A, const btCollisionObject* B) {
            if (A && !A->isStaticOrKinematicObject() && B && !B->isStaticOrKinematicObject())
            {
                Islands.getUnionFind().unite(A->getIslandTag(), B->getIslandTag());
            }
        };
        for (int I = 0; I < m_predictiveManifolds.size(); ++I)
        {
            Unite(m_predictiveManifolds[I]->getBody0(), m_predictiveManifolds[I]->getBody1());
        }
        for (int I = 0; I < m_constraints.size(); ++I)
        {
            if (m_constraints[I]->isEnabled())
            {
                Unite(&m_constraints[I]->getRigidBodyA(), &m_constraints[I]->getRigidBodyB());
            }
        }
        Index = 0;
        for (btCollisionObject* Object : NotStatic)
        {
            if (!Object->isStaticOrKinematicObject())
            {
                Object->setIslandTag(Islands.getUnionFind().find(Index));
                Islands.getUnionFind().getElement(Index).m_sz = Object->getWorldArrayIndex();
                Object->setCompanionId(-1);
                ++Index;
            }
            else
            {
                Object->setIslandTag(-1);
                Object->setCompanionId(-2);
            }
        }
    }

    void solveConstraints(btContactSolverInfo& Info) override
    {
        if (!IslandSolver || !IslandSolver->IsConcurrent() || !IslandSolver->Solve(*this, *m_islandManager, m_constraints, Info, getDebugDrawer()))
        {
            btDiscreteDynamicsWorld::solveConstraints(Info);
        }
    }

private:
    // Takes Object out of NotStatic just before the world takes it out of its own list, where
    // the world's last object moves into its place: NotStatic follows, so it stays in the
    // world's order.
    void Forget(btCollisionObject* Object)
    {
        const int Index = Object->getWorldArrayIndex();
        const int Count = m_collisionObjects.size();
        if (Index < 0 || Index >= Count || m_collisionObjects[Index] != Object)
        {
            NotStatic.erase(std::remove(NotStatic.begin(), NotStatic.end(), Object), NotStatic.end());
            return;
        }
        const auto Before = [](const btCollisionObject* A, int At) { return A->getWorldArrayIndex() < At; };
        const auto It = std::lower_bound(NotStatic.begin(), NotStatic.end(), Index, Before);
        if (It != NotStatic.end() && *It == Object)
        {
            NotStatic.erase(It);
        }
        btCollisionObject* Last = m_collisionObjects[Count - 1];
        if (Last != Object && !NotStatic.empty() && NotStatic.back() == Last)
        {
            NotStatic.pop_back();
            NotStatic.insert(std::lower_bound(NotStatic.begin(), NotStatic.end(), Index, Before), Last);
        }
    }

    /// The objects in the world that are not static, in the world's order (the library's passes
    /// number and take them in that order).
    TArray<btCollisionObject*> NotStatic;
};

struct FPhysicsSceneImpl
{
    FPhysicsSceneSettings Settings;
    /// Walks of a mesh's tree by the bodies' contacts with triangle meshes (counted from the
    /// threads the contacts run on).
    std::atomic<int64> MeshTreeWalks{0};
    /// Bodies' shapes set anew (SetBodyShape).
    int64 ShapeChanges = 0;
    FMeshContactAlgorithm::FCreateFunc MeshContactConvexFirst;
    FMeshContactAlgorithm::FCreateFunc MeshContactMeshFirst;
    btDefaultCollisionConfiguration Config{SmallCollisionPools()};
    FConcurrentContactDispatcher Dispatcher{&Config};
    FProxyPairCache PairCache;
    btDbvtBroadphase Broadphase{&PairCache};
    FCappedPushSolver Solver{*this};
    FConcurrentIslandSolver IslandSolver{[this] { return std::make_unique<FCappedPushSolver>(*this); }};
    FSceneDynamicsWorld World{&Dispatcher, &Broadphase, &Solver, &Config};
    FSceneFilter Filter{*this};
    TArray<FBodySlot> Bodies;
    TArray<uint32> FreeBodies;
    int32 NumBodies = 0;
    TArray<FConstraintSlot> Constraints;
    TArray<uint32> FreeConstraints;
    std::map<uint64, FHandleState> Handles;
    TArray<FPhysicsContactEvent> Events;
    std::map<std::pair<uint32, uint32>, FPhysicsContactEvent> PendingEvents;

    FPhysicsSceneImpl(const FPhysicsSceneSettings& InSettings) : Settings(InSettings)
    {
        if (Settings.bKeepMeshTriangles)
        {
            MeshContactConvexFirst.TreeWalks = &MeshTreeWalks;
            MeshContactMeshFirst.TreeWalks = &MeshTreeWalks;
            FMeshContactAlgorithm::Register(Dispatcher, MeshContactConvexFirst, MeshContactMeshFirst);
        }
        Dispatcher.SetConcurrent(Settings.bConcurrentContacts, Settings.bAlwaysShareContacts);
        IslandSolver.SetConcurrent(Settings.bConcurrentIslands, Settings.bAlwaysShareIslands);
        World.IslandSolver = &IslandSolver;
        World.setGravity(btVector3(0, 0, btScalar(Settings.GravityZ * CmToM)));
        World.getPairCache()->setOverlapFilterCallback(&Filter);
        World.setInternalTickCallback(&FPhysicsSceneImpl::PreTick, this, true);
        World.setInternalTickCallback(&FPhysicsSceneImpl::PostTick, this, false);
        World.setWorldUserInfo(this);
        // One hook for the process (Bullet keeps it in a global); it touches only the contacts
        // of meshes marked solid behind, and keeps nothing of its own.
        gContactAddedCallback = &KeepOutOfSolidBehindFaces;
        // So is the rolling resistance's combination, the same for every scene.
        gCalculateCombinedRollingFrictionCallback = &CombinedRollingFriction;
        // Static bodies (hundreds of chunk colliders) keep their bounds; only moved ones refresh.
        World.setForceUpdateAllAabbs(false);
        // Most of a busy site's pairs are loose piles whose bounds overlap without touching: two
        // of every three manifolds are empty. With this the solver is handed only the manifolds
        // that have contacts, sorted by island and then by their bodies rather than left in the
        // pair cache's hashed order, so its passes sweep the bodies in order. The contact pass
        // still walks the pair cache in its own order (the dispatcher sees to it, whichever pass
        // runs), so the pairs are never sorted.
        World.getDispatchInfo().m_deterministicOverlappingPairs = true;
    }

    ~FPhysicsSceneImpl()
    {
        for (FConstraintSlot& C : Constraints)
        {
            if (C.bUsed)
            {
                World.removeConstraint(C.Constraint.get());
            }
        }
        for (FBodySlot& B : Bodies)
        {
            if (B.bUsed)
            {
                World.removeRigidBody(B.Rigid.get());
            }
        }
    }

    FBodySlot* Find(FPhysicsBodyHandle H)
    {
        if (H.Index >= Bodies.size() || !Bodies[H.Index].bUsed || Bodies[H.Index].Generation != H.Generation)
        {
            return nullptr;
        }
        return &Bodies[H.Index];
    }
    const FBodySlot* Find(FPhysicsBodyHandle H) const { return const_cast<FPhysicsSceneImpl*>(this)->Find(H); }
    const FBodySlot* SlotOf(const btCollisionObject* Obj) const
    {
        const int Index = Obj ? Obj->getUserIndex() : -1;
        return Index >= 0 && Index < int(Bodies.size()) && Bodies[Index].bUsed ? &Bodies[Index] : nullptr;
    }
    FPhysicsBodyHandle HandleOf(const btCollisionObject* Obj) const
    {
        const FBodySlot* S = SlotOf(Obj);
        return S ? FPhysicsBodyHandle{uint32(Obj->getUserIndex()), S->Generation} : FPhysicsBodyHandle{};
    }

    bool ShouldCollide(const btCollisionObject* A, const btCollisionObject* B) const
    {
        const FBodySlot* SA = SlotOf(A);
        const FBodySlot* SB = SlotOf(B);
        if (!SA || !SB)
        {
            return false;
        }
        if (!SA->bSimulate && !SB->bSimulate)
        {
            return false;
        }
        if (!ECollisionEnabled::HasPhysics(SA->Collision.CollisionEnabled) || !ECollisionEnabled::HasPhysics(SB->Collision.CollisionEnabled))
        {
            return false;
        }
        return SA->Collision.Responses.GetResponse(SB->Collision.ObjectType) == ECR_Block &&
               SB->Collision.Responses.GetResponse(SA->Collision.ObjectType) == ECR_Block;
    }

    /// Rebuilds the body's shape pointer, mass and flags from its slot, taking it out of the
    /// world and back in so that pairs and caches start fresh.
    void Rebuild(FBodySlot& S, const btTransform& UserTransform)
    {
        btRigidBody& R = *S.Rigid;
        const bool bWasInWorld = R.isInWorld();
        if (bWasInWorld)
        {
            World.removeRigidBody(&R);
        }
        btCollisionShape* Base = S.Mesh ? S.Mesh->GetData().GetShape() : S.Primitive.get();
        const bool bCanSimulate = S.bSimulate && S.Kind != FPhysicsShapeDesc::EKind::TriangleMesh && Base;
        S.Compound.reset();
        if (bCanSimulate && !S.ComOffsetCm.IsNearlyZero())
        {
            S.Compound = std::make_unique<btCompoundShape>(false, 1);
            S.Compound->addChildShape(S.ComTransform().inverse(), Base);
        }
        R.setCollisionShape(S.CurrentShape());

        int Flags = R.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
        btScalar Mass = 0;
        btVector3 Inertia(0, 0, 0);
        if (bCanSimulate)
        {
            double MassKg = S.MassOverrideKg > 0.0 ? S.MassOverrideKg : S.VolumeCm3 * S.DensityKgPerCm3;
            Mass = btScalar(FMath::Max(MassKg, 0.001));
            S.CurrentShape()->calculateLocalInertia(Mass, Inertia);
            R.forceActivationState(ACTIVE_TAG);
            R.setDeactivationTime(0);
        }
        else if (S.bStatic)
        {
            Flags |= btCollisionObject::CF_STATIC_OBJECT;
        }
        else
        {
            // A kinematic body only moves when it is placed (SetBodyTransform wakes it and
            // refreshes its bounds), so it may fall asleep when left alone: a sleeping one is
            // skipped by the per-step bounds, kinematic-state and island passes, and it stops
            // waking every body that touches it. Hundreds of resting piles are kinematic.
            Flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            R.forceActivationState(ACTIVE_TAG);
            R.setDeactivationTime(0);
        }
        R.setCollisionFlags(S.WithHookFlag(Flags));
        R.setUserIndex2(S.bSolidBehind && S.Kind == FPhysicsShapeDesc::EKind::TriangleMesh ? SolidBehindMark : 0);
        R.setMassProps(Mass, Inertia);
        const bool bKinematic = !bCanSimulate && !S.bStatic;
        if (bKinematic)
        {
            // Bullet marks every massless body static, and the world never puts a static body
            // back to sleep once something woke it: a kinematic body placed once would then stay
            // awake for good, and keep everything touching it awake. Unmarked, it is one of the
            // world's moving bodies and falls asleep when left alone.
            R.setCollisionFlags(R.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
        }
        R.updateInertiaTensor();
        if (!bCanSimulate)
        {
            R.setLinearVelocity(btVector3(0, 0, 0));
            R.setAngularVelocity(btVector3(0, 0, 0));
        }
        R.setDamping(ToBtDamping(S.LinearDamping, Settings.FixedStepSeconds), ToBtDamping(S.AngularDamping, Settings.FixedStepSeconds));
        R.setSleepingThresholds(SleepLinear, SleepAngular);
        R.setFlags(S.bGravity ? (R.getFlags() & ~BT_DISABLE_WORLD_GRAVITY) : (R.getFlags() | BT_DISABLE_WORLD_GRAVITY));
        if (bCanSimulate && S.bCCD && S.CcdRadius > 0)
        {
            R.setCcdMotionThreshold(S.CcdRadius * btScalar(0.5));
            R.setCcdSweptSphereRadius(S.CcdRadius * btScalar(0.8));
        }
        else
        {
            R.setCcdMotionThreshold(0);
        }
        SetUserTransform(S, UserTransform);
        World.addRigidBody(&R);
        if (bKinematic)
        {
            // It goes in asleep until it is moved, as a static body does.
            R.setActivationState(ISLAND_SLEEPING);
        }
        if (!S.bGravity)
        {
            R.setGravity(btVector3(0, 0, 0));
        }
        if (!ECollisionEnabled::HasQuery(S.Collision.CollisionEnabled) && !ECollisionEnabled::HasPhysics(S.Collision.CollisionEnabled))
        {
            // No collision at all: out of the broadphase's way entirely.
            World.removeRigidBody(&R);
        }
    }

    btTransform GetUserTransform(const FBodySlot& S) const
    {
        const btTransform& T = S.Rigid->getWorldTransform();
        return S.Compound ? T * S.ComTransform().inverse() : T;
    }
    void SetUserTransform(FBodySlot& S, const btTransform& User)
    {
        const btTransform T = S.Compound ? User * S.ComTransform() : User;
        S.Rigid->setWorldTransform(T);
        S.Rigid->setInterpolationWorldTransform(T);
        if (S.Motion)
        {
            S.Motion->setWorldTransform(T);
        }
    }

    void WakeBodiesIn(const btVector3& Min, const btVector3& Max)
    {
        struct FWake : btBroadphaseAabbCallback
        {
            bool process(const btBroadphaseProxy* Proxy) override
            {
                auto* Obj = static_cast<btCollisionObject*>(Proxy->m_clientObject);
                if (auto* R = btRigidBody::upcast(Obj); R && R->getInvMass() > 0)
                {
                    R->activate(true);
                }
                return true;
            }
        } Wake;
        const btVector3 Pad(0.05f, 0.05f, 0.05f);
        Broadphase.aabbTest(Min - Pad, Max + Pad, Wake);
    }

    static void PreTick(btDynamicsWorld* W, btScalar TimeStep)
    {
        static_cast<FPhysicsSceneImpl*>(W->getWorldUserInfo())->ApplyHandles(double(TimeStep));
    }
    static void PostTick(btDynamicsWorld* W, btScalar)
    {
        static_cast<FPhysicsSceneImpl*>(W->getWorldUserInfo())->CollectContacts();
    }

    void ApplyHandles(double Dt);
    void CollectContacts();

    /// A solver's count summed over the world's solver and the island lanes' own.
    int64 SumOverSolvers(int64 FCappedPushSolver::*Count) const
    {
        int64 Sum = Solver.*Count;
        for (int32 Lane = 0; Lane < IslandSolver.GetNumLaneSolvers(); ++Lane)
        {
            Sum += static_cast<const FCappedPushSolver&>(IslandSolver.GetLaneSolver(Lane)).*Count;
        }
        return Sum;
    }
};

double PushCapOf(const FPhysicsSceneImpl& Scene, const btCollisionObject& Body)
{
    const int Index = Body.getUserIndex();
    if (Index < 0 || size_t(Index) >= Scene.Bodies.size() || !Scene.Bodies[size_t(Index)].bUsed)
    {
        return 0.0;
    }
    return Scene.Bodies[size_t(Index)].MaxDepenetrationCm * CmToM;
}

bool FSceneFilter::needBroadphaseCollision(btBroadphaseProxy* P0, btBroadphaseProxy* P1) const
{
    return Scene.ShouldCollide(static_cast<btCollisionObject*>(P0->m_clientObject), static_cast<btCollisionObject*>(P1->m_clientObject));
}

void FPhysicsSceneImpl::ApplyHandles(double Dt)
{
    for (auto It = Handles.begin(); It != Handles.end();)
    {
        FHandleState& H = It->second;
        FBodySlot* S = Find(H.Body);
        if (!S || !S->bSimulate)
        {
            It = Handles.erase(It);
            continue;
        }
        btRigidBody& R = *S->Rigid;
        R.activate(true);
        const btTransform User = GetUserTransform(*S);
        const btVector3 Grab = User * H.LocalGrab;
        const btVector3 Rel = Grab - R.getCenterOfMassPosition();
        const btVector3 V = R.getVelocityInLocalPoint(Rel);
        // Implicit spring-damper: stable for any stiffness at the fixed step.
        const double K = H.Desc.LinearStiffness, C = H.Desc.LinearDamping;
        const btVector3 Err = H.Target - Grab;
        btVector3 NewV = (V + Err * btScalar(Dt * K)) / btScalar(1.0 + Dt * C + Dt * Dt * K);
        btVector3 Dv = NewV - V;
        // The handle carries the body's weight, so a held prop sits at the target, not below it.
        if (!(R.getFlags() & BT_DISABLE_WORLD_GRAVITY))
        {
            Dv -= R.getGravity() * btScalar(Dt);
        }
        if (H.Desc.MaxAccelerationCm > 0.0)
        {
            const btScalar MaxDv = btScalar(H.Desc.MaxAccelerationCm * CmToM * Dt);
            if (Dv.length() > MaxDv)
            {
                Dv = Dv.normalized() * MaxDv;
            }
        }
        const btScalar DvLen = Dv.length();
        if (DvLen > SIMD_EPSILON)
        {
            const btVector3 Dir = Dv / DvLen;
            // A rotation-locked body is pulled at its centre; a free one swings from the grab point.
            const btVector3 At = H.Desc.bRotationConstrained ? btVector3(0, 0, 0) : Rel;
            const btScalar Denom = R.computeImpulseDenominator(R.getCenterOfMassPosition() + At, Dir);
            if (Denom > SIMD_EPSILON)
            {
                R.applyImpulse(Dir * (DvLen / Denom), At);
            }
        }
        if (H.Desc.bRotationConstrained)
        {
            const btQuaternion Want = H.TargetRotation * H.GrabOffset;
            btQuaternion Delta = Want * User.getRotation().inverse();
            if (Delta.w() < 0)
            {
                Delta = -Delta;
            }
            btVector3 Axis = Delta.getAxis();
            const btScalar Angle = Delta.getAngle();
            const btVector3 W = R.getAngularVelocity();
            const double KA = H.Desc.AngularStiffness, CA = H.Desc.AngularDamping;
            const btVector3 NewW = (W + Axis * btScalar(Angle * Dt * KA)) / btScalar(1.0 + Dt * CA + Dt * Dt * KA);
            const btMatrix3x3 Inertia = R.getInvInertiaTensorWorld().inverse();
            R.applyTorqueImpulse(Inertia * (NewW - W));
        }
        ++It;
    }
}

void FPhysicsSceneImpl::CollectContacts()
{
    const int NumManifolds = Dispatcher.getNumManifolds();
    for (int i = 0; i < NumManifolds; ++i)
    {
        btPersistentManifold* M = Dispatcher.getManifoldByIndexInternal(i);
        // Only a notifying body carries the contact hook's flag (Rebuild): the hundreds of
        // touching piles that nobody listens to are passed over without a look at their slots.
        constexpr int Hooked = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        if (!(M->getBody0()->getCollisionFlags() & Hooked) && !(M->getBody1()->getCollisionFlags() & Hooked))
        {
            continue;
        }
        const FBodySlot* SA = SlotOf(M->getBody0());
        const FBodySlot* SB = SlotOf(M->getBody1());
        if (!SA || !SB || (!SA->bNotify && !SB->bNotify))
        {
            continue;
        }
        // The pair's impulse in a step is the sum over its contact points (a box lands on four).
        double Impulse = 0.0;
        int Deepest = -1;
        for (int p = 0; p < M->getNumContacts(); ++p)
        {
            const btManifoldPoint& Pt = M->getContactPoint(p);
            if (Pt.getAppliedImpulse() <= 0 || Pt.getDistance() > btScalar(0.001))
            {
                continue;
            }
            // Bullet's impulse is in kg m/s.
            Impulse += double(Pt.getAppliedImpulse()) * MToCm;
            if (Deepest < 0 || Pt.getDistance() < M->getContactPoint(Deepest).getDistance())
            {
                Deepest = p;
            }
        }
        if (Deepest < 0)
        {
            continue;
        }
        const uint32 IA = uint32(M->getBody0()->getUserIndex());
        const uint32 IB = uint32(M->getBody1()->getUserIndex());
        FPhysicsContactEvent& E = PendingEvents[{IA, IB}];
        if (Impulse > E.NormalImpulse)
        {
            const btManifoldPoint& Pt = M->getContactPoint(Deepest);
            E.BodyA = HandleOf(M->getBody0());
            E.BodyB = HandleOf(M->getBody1());
            E.OwnerA = SA->Owner;
            E.OwnerB = SB->Owner;
            E.Location = FromBtPos(Pt.getPositionWorldOnB());
            E.Normal = FromBtDir(Pt.m_normalWorldOnB);
            E.NormalImpulse = Impulse;
        }
    }
}

// --- Lifetime ---

FPhysicsScene::FPhysicsScene(const FPhysicsSceneSettings& Settings) : Impl(std::make_unique<FPhysicsSceneImpl>(Settings)) {}

FPhysicsScene::~FPhysicsScene() = default;

FPhysicsBodyHandle FPhysicsScene::CreateBody(const FPhysicsBodyDesc& Desc)
{
    uint32 Index;
    if (!Impl->FreeBodies.empty())
    {
        Index = Impl->FreeBodies.back();
        Impl->FreeBodies.pop_back();
    }
    else
    {
        Index = uint32(Impl->Bodies.size());
        Impl->Bodies.emplace_back();
    }
    FBodySlot& S = Impl->Bodies[Index];
    S.bUsed = true;
    S.Collision = Desc.Collision;
    S.Owner = Desc.Owner;
    S.bStatic = Desc.bStatic && !Desc.bSimulatePhysics;
    S.bSimulate = Desc.bSimulatePhysics;
    S.bNotify = Desc.bNotifyRigidBodyCollision;
    S.bGravity = Desc.bEnableGravity;
    S.bCCD = Desc.bUseCCD;
    S.bSolidBehind = Desc.bSolidBehindFaces;
    S.MassOverrideKg = Desc.MassKg;
    S.DensityKgPerCm3 = Desc.DensityKgPerCm3;
    S.ComOffsetCm = Desc.CenterOfMassOffsetCm;
    S.LinearDamping = Desc.LinearDamping;
    S.AngularDamping = Desc.AngularDamping;
    S.MaxDepenetrationCm = 0.0;

    btRigidBody::btRigidBodyConstructionInfo Info(0, nullptr, nullptr);
    Info.m_friction = btScalar(Desc.Friction);
    Info.m_restitution = btScalar(Desc.Restitution);
    Info.m_rollingFriction = btScalar(0.002);
    Info.m_spinningFriction = btScalar(0.002);
    S.Rigid = std::make_unique<btRigidBody>(Info);
    S.Rigid->setUserIndex(int(Index));
    if (!S.bStatic)
    {
        S.Motion = std::make_unique<btDefaultMotionState>();
    }
    ++Impl->NumBodies;
    const FPhysicsBodyHandle Handle{Index, S.Generation};
    // Shape first (it sets kind, volume and radius), then the full rebuild with the transform.
    SetBodyShape(Handle, Desc.Shape);
    FTransform Start = Desc.Transform;
    if (Start.Translation.ContainsNaN() || !std::isfinite(Start.Rotation.X + Start.Rotation.Y + Start.Rotation.Z + Start.Rotation.W) ||
        Start.Rotation.SizeSquared() < 1e-12)
    {
        // A non-finite body would poison the solver for every body near it.
        UE_LOG(LogPhysics, Warning, "Body created with a non-finite transform; placed at the origin instead.");
        Start = FTransform::Identity;
    }
    Impl->Rebuild(S, ToBt(Start));
    if (S.bSimulate && !Desc.bStartAwake)
    {
        S.Rigid->forceActivationState(ISLAND_SLEEPING);
    }
    return Handle;
}

void FPhysicsScene::DestroyBody(FPhysicsBodyHandle Body)
{
    FBodySlot* S = Impl->Find(Body);
    if (!S)
    {
        return;
    }
    for (uint32 i = 0; i < Impl->Constraints.size(); ++i)
    {
        const FConstraintSlot& C = Impl->Constraints[i];
        if (C.bUsed && (C.BodyA == Body.Index || C.BodyB == Body.Index))
        {
            DestroyConstraint({i, C.Generation});
        }
    }
    for (auto It = Impl->Handles.begin(); It != Impl->Handles.end();)
    {
        It = It->second.Body == Body ? Impl->Handles.erase(It) : std::next(It);
    }
    // The library keeps a raw pointer per ignored partner: a later body at the same address
    // must not inherit the exception.
    for (const uint32 Partner : S->NoCollidePartners)
    {
        if (Partner < Impl->Bodies.size() && Impl->Bodies[Partner].bUsed)
        {
            FBodySlot& P = Impl->Bodies[Partner];
            P.Rigid->setIgnoreCollisionCheck(S->Rigid.get(), false);
            P.NoCollidePartners.erase(std::remove(P.NoCollidePartners.begin(), P.NoCollidePartners.end(), Body.Index), P.NoCollidePartners.end());
        }
    }
    S->NoCollidePartners.clear();
    const btVector3 Min = S->Rigid->getBroadphaseHandle() ? S->Rigid->getBroadphaseHandle()->m_aabbMin : btVector3(0, 0, 0);
    const btVector3 Max = S->Rigid->getBroadphaseHandle() ? S->Rigid->getBroadphaseHandle()->m_aabbMax : btVector3(0, 0, 0);
    const bool bHadProxy = S->Rigid->getBroadphaseHandle() != nullptr;
    if (S->Rigid->isInWorld())
    {
        Impl->World.removeRigidBody(S->Rigid.get());
    }
    if (bHadProxy)
    {
        Impl->WakeBodiesIn(Min, Max);
    }
    const uint32 NextGeneration = S->Generation + 1;
    *S = FBodySlot();
    S->Generation = NextGeneration;
    Impl->FreeBodies.push_back(Body.Index);
    --Impl->NumBodies;
}

bool FPhysicsScene::IsValid(FPhysicsBodyHandle Body) const
{
    return Impl->Find(Body) != nullptr;
}

int32 FPhysicsScene::GetNumBodies() const
{
    return Impl->NumBodies;
}

// --- Body settings ---

void FPhysicsScene::SetBodyShape(FPhysicsBodyHandle Body, const FPhysicsShapeDesc& Shape)
{
    FBodySlot* S = Impl->Find(Body);
    if (!S)
    {
        return;
    }
    ++Impl->ShapeChanges;
    btVector3 OldMin(0, 0, 0), OldMax(0, 0, 0);
    const bool bHadProxy = S->Rigid->getBroadphaseHandle() != nullptr;
    if (bHadProxy)
    {
        OldMin = S->Rigid->getBroadphaseHandle()->m_aabbMin;
        OldMax = S->Rigid->getBroadphaseHandle()->m_aabbMax;
    }
    TUniquePtr<btCollisionShape> OldPrimitive = std::move(S->Primitive);
    TSharedPtr<FPhysicsTriangleMesh> OldMesh = std::move(S->Mesh);
    S->Kind = Shape.Kind;
    S->VolumeCm3 = ShapeVolumeCm3(Shape);
    switch (Shape.Kind)
    {
    case FPhysicsShapeDesc::EKind::Box:
        S->Primitive = MakeConvexShape(FCollisionShape::EKind::Box, Shape.HalfExtentCm, 0, 0);
        S->CcdRadius = btScalar(FMath::Min3(Shape.HalfExtentCm.X, Shape.HalfExtentCm.Y, Shape.HalfExtentCm.Z) * CmToM);
        break;
    case FPhysicsShapeDesc::EKind::Sphere:
        S->Primitive = MakeConvexShape(FCollisionShape::EKind::Sphere, FVector::ZeroVector, Shape.RadiusCm, Shape.RadiusCm);
        S->CcdRadius = btScalar(Shape.RadiusCm * CmToM);
        break;
    case FPhysicsShapeDesc::EKind::Capsule:
        S->Primitive = MakeConvexShape(FCollisionShape::EKind::Capsule, FVector::ZeroVector, Shape.RadiusCm, Shape.HalfHeightCm);
        S->CcdRadius = btScalar(Shape.RadiusCm * CmToM);
        break;
    case FPhysicsShapeDesc::EKind::Convex:
    {
        auto Hull = std::make_unique<btConvexHullShape>();
        FBox Bounds;
        for (const FVector& P : Shape.ConvexPointsCm)
        {
            Hull->addPoint(ToBtPos(P), false);
            Bounds += P;
        }
        if (Shape.ConvexPointsCm.size() < 4)
        {
            UE_LOG(LogPhysics, Warning, "Convex collider with %d points; using a 1 cm sphere.", int32(Shape.ConvexPointsCm.size()));
            S->Primitive = std::make_unique<btSphereShape>(btScalar(0.01));
            S->CcdRadius = btScalar(0.01);
            S->VolumeCm3 = 4.0;
            break;
        }
        Hull->recalcLocalAabb();
        Hull->setMargin(btScalar(0.005));
        const FVector E = Bounds.Max - Bounds.Min;
        S->CcdRadius = btScalar(0.5 * FMath::Min3(E.X, E.Y, E.Z) * CmToM);
        S->Primitive = std::move(Hull);
        break;
    }
    case FPhysicsShapeDesc::EKind::TriangleMesh:
        S->Mesh = Shape.Mesh;
        S->CcdRadius = 0;
        if (!S->Mesh)
        {
            // An empty mesh: the body stays but nothing can touch it.
            S->Primitive = std::make_unique<btEmptyShape>();
        }
        if (S->bSimulate)
        {
            UE_LOG(LogPhysics, Warning, "A triangle-mesh body cannot be simulated; it stays kinematic.");
        }
        break;
    }
    if (S->Rigid->getCollisionShape() != nullptr || S->Rigid->isInWorld())
    {
        Impl->Rebuild(*S, Impl->GetUserTransform(*S));
    }
    if (bHadProxy)
    {
        Impl->WakeBodiesIn(OldMin, OldMax);
    }
    if (S->Rigid->getBroadphaseHandle())
    {
        Impl->WakeBodiesIn(S->Rigid->getBroadphaseHandle()->m_aabbMin, S->Rigid->getBroadphaseHandle()->m_aabbMax);
    }
}

FPhysicsShapeDesc::EKind FPhysicsScene::GetBodyShapeKind(FPhysicsBodyHandle Body) const
{
    const FBodySlot* S = Impl->Find(Body);
    return S ? S->Kind : FPhysicsShapeDesc::EKind::Box;
}

void FPhysicsScene::SetCollisionSettings(FPhysicsBodyHandle Body, const FBodyCollisionSettings& Settings)
{
    if (FBodySlot* S = Impl->Find(Body))
    {
        S->Collision = Settings;
        Impl->Rebuild(*S, Impl->GetUserTransform(*S));
    }
}

FBodyCollisionSettings FPhysicsScene::GetCollisionSettings(FPhysicsBodyHandle Body) const
{
    const FBodySlot* S = Impl->Find(Body);
    return S ? S->Collision : FBodyCollisionSettings{};
}

void FPhysicsScene::SetOwner(FPhysicsBodyHandle Body, const FPhysicsBodyOwner& Owner)
{
    if (FBodySlot* S = Impl->Find(Body))
    {
        S->Owner = Owner;
    }
}

void FPhysicsScene::SetPairCollisionEnabled(FPhysicsBodyHandle A, FPhysicsBodyHandle B, bool bEnabled)
{
    FBodySlot* SA = Impl->Find(A);
    FBodySlot* SB = Impl->Find(B);
    if (!SA || !SB || SA == SB)
    {
        return;
    }
    SA->Rigid->setIgnoreCollisionCheck(SB->Rigid.get(), !bEnabled);
    SB->Rigid->setIgnoreCollisionCheck(SA->Rigid.get(), !bEnabled);
    auto Note = [bEnabled](FBodySlot& Slot, uint32 Other) {
        Slot.NoCollidePartners.erase(std::remove(Slot.NoCollidePartners.begin(), Slot.NoCollidePartners.end(), Other), Slot.NoCollidePartners.end());
        if (!bEnabled)
        {
            Slot.NoCollidePartners.push_back(Other);
        }
    };
    Note(*SA, B.Index);
    Note(*SB, A.Index);
    // A contact already cached between the two would live on until they part.
    if (SA->Rigid->getBroadphaseHandle() && SB->Rigid->getBroadphaseHandle() && !bEnabled)
    {
        Impl->World.getBroadphase()->getOverlappingPairCache()->removeOverlappingPair(SA->Rigid->getBroadphaseHandle(),
                                                                                      SB->Rigid->getBroadphaseHandle(), &Impl->Dispatcher);
    }
}

FPhysicsBodyOwner FPhysicsScene::GetOwner(FPhysicsBodyHandle Body) const
{
    const FBodySlot* S = Impl->Find(Body);
    return S ? S->Owner : FPhysicsBodyOwner{};
}

void FPhysicsScene::SetSimulatePhysics(FPhysicsBodyHandle Body, bool bSimulate)
{
    FBodySlot* S = Impl->Find(Body);
    if (!S || S->bSimulate == bSimulate)
    {
        return;
    }
    S->bSimulate = bSimulate;
    if (bSimulate)
    {
        S->bStatic = false;
        if (!S->Motion)
        {
            S->Motion = std::make_unique<btDefaultMotionState>();
        }
    }
    Impl->Rebuild(*S, Impl->GetUserTransform(*S));
}

bool FPhysicsScene::IsSimulatingPhysics(FPhysicsBodyHandle Body) const
{
    const FBodySlot* S = Impl->Find(Body);
    return S && S->bSimulate && S->Rigid->getInvMass() > 0;
}

void FPhysicsScene::SetMassOverrideKg(FPhysicsBodyHandle Body, double MassKg)
{
    FBodySlot* S = Impl->Find(Body);
    if (!S || !(MassKg >= 0.0))
    {
        return;
    }
    S->MassOverrideKg = MassKg;
    if (S->bSimulate && S->Rigid->getInvMass() > 0)
    {
        btVector3 Inertia;
        const btScalar Mass = btScalar(FMath::Max(MassKg > 0.0 ? MassKg : S->VolumeCm3 * S->DensityKgPerCm3, 0.001));
        S->CurrentShape()->calculateLocalInertia(Mass, Inertia);
        S->Rigid->setMassProps(Mass, Inertia);
        S->Rigid->updateInertiaTensor();
    }
}

double FPhysicsScene::GetMassKg(FPhysicsBodyHandle Body) const
{
    const FBodySlot* S = Impl->Find(Body);
    if (!S)
    {
        return 0.0;
    }
    if (S->Rigid->getInvMass() > 0)
    {
        return 1.0 / double(S->Rigid->getInvMass());
    }
    return S->MassOverrideKg > 0.0 ? S->MassOverrideKg : S->VolumeCm3 * S->DensityKgPerCm3;
}

void FPhysicsScene::SetCenterOfMassOffset(FPhysicsBodyHandle Body, const FVector& OffsetCm)
{
    if (FBodySlot* S = Impl->Find(Body))
    {
        const btTransform User = Impl->GetUserTransform(*S);
        const btVector3 V = S->Rigid->getLinearVelocity(), W = S->Rigid->getAngularVelocity();
        S->ComOffsetCm = OffsetCm;
        Impl->Rebuild(*S, User);
        S->Rigid->setLinearVelocity(V);
        S->Rigid->setAngularVelocity(W);
    }
}

FVector FPhysicsScene::GetCenterOfMass(FPhysicsBodyHandle Body) const
{
    const FBodySlot* S = Impl->Find(Body);
    return S ? FromBtPos((Impl->GetUserTransform(*S) * S->ComTransform()).getOrigin()) : FVector::ZeroVector;
}

void FPhysicsScene::SetDamping(FPhysicsBodyHandle Body, double Linear, double Angular)
{
    if (FBodySlot* S = Impl->Find(Body))
    {
        S->LinearDamping = Linear;
        S->AngularDamping = Angular;
        S->Rigid->setDamping(ToBtDamping(Linear, Impl->Settings.FixedStepSeconds), ToBtDamping(Angular, Impl->Settings.FixedStepSeconds));
    }
}

void FPhysicsScene::SetEnableGravity(FPhysicsBodyHandle Body, bool bEnable)
{
    if (FBodySlot* S = Impl->Find(Body))
    {
        S->bGravity = bEnable;
        btRigidBody& R = *S->Rigid;
        R.setFlags(bEnable ? (R.getFlags() & ~BT_DISABLE_WORLD_GRAVITY) : (R.getFlags() | BT_DISABLE_WORLD_GRAVITY));
        R.setGravity(bEnable ? Impl->World.getGravity() : btVector3(0, 0, 0));
        R.activate(true);
    }
}

void FPhysicsScene::SetUseCCD(FPhysicsBodyHandle Body, bool bEnable)
{
    if (FBodySlot* S = Impl->Find(Body))
    {
        S->bCCD = bEnable;
        Impl->Rebuild(*S, Impl->GetUserTransform(*S));
    }
}

void FPhysicsScene::SetSolidBehindFaces(FPhysicsBodyHandle Body, bool bSolid)
{
    if (FBodySlot* S = Impl->Find(Body); S && S->bSolidBehind != bSolid)
    {
        S->bSolidBehind = bSolid;
        Impl->Rebuild(*S, Impl->GetUserTransform(*S));
    }
}

void FPhysicsScene::SetMaxDepenetrationVelocity(FPhysicsBodyHandle Body, double CmPerSecond)
{
    if (FBodySlot* S = Impl->Find(Body))
    {
        S->MaxDepenetrationCm = std::isfinite(CmPerSecond) ? std::max(CmPerSecond, 0.0) : 0.0;
    }
}

void FPhysicsScene::SetNotifyRigidBodyCollision(FPhysicsBodyHandle Body, bool bNotify)
{
    if (FBodySlot* S = Impl->Find(Body))
    {
        S->bNotify = bNotify;
        // The hook's flag follows: the contacts collected are those of flagged bodies.
        S->Rigid->setCollisionFlags(S->WithHookFlag(S->Rigid->getCollisionFlags()));
    }
}

FTransform FPhysicsScene::GetBodyTransform(FPhysicsBodyHandle Body) const
{
    const FBodySlot* S = Impl->Find(Body);
    return S ? FromBt(Impl->GetUserTransform(*S)) : FTransform::Identity;
}

void FPhysicsScene::SetBodyTransform(FPhysicsBodyHandle Body, const FTransform& Transform, bool bResetVelocity)
{
    FBodySlot* S = Impl->Find(Body);
    if (!S || Transform.Translation.ContainsNaN() ||
        !std::isfinite(Transform.Rotation.X + Transform.Rotation.Y + Transform.Rotation.Z + Transform.Rotation.W) ||
        Transform.Rotation.SizeSquared() < 1e-12)
    {
        return;
    }
    Impl->SetUserTransform(*S, ToBt(Transform));
    if (bResetVelocity || !S->bSimulate)
    {
        S->Rigid->setLinearVelocity(btVector3(0, 0, 0));
        S->Rigid->setAngularVelocity(btVector3(0, 0, 0));
    }
    if (S->Rigid->isInWorld())
    {
        Impl->World.updateSingleAabb(S->Rigid.get());
    }
    if (S->bSimulate || S->Rigid->isKinematicObject())
    {
        S->Rigid->activate(true);
    }
}

FBox FPhysicsScene::GetBodyBounds(FPhysicsBodyHandle Body) const
{
    const FBodySlot* S = Impl->Find(Body);
    if (!S || !S->CurrentShape())
    {
        return FBox();
    }
    btVector3 Min, Max;
    S->CurrentShape()->getAabb(S->Rigid->getWorldTransform(), Min, Max);
    return FBox(FromBtPos(Min), FromBtPos(Max));
}

// --- Motion ---

FVector FPhysicsScene::GetLinearVelocity(FPhysicsBodyHandle Body) const
{
    const FBodySlot* S = Impl->Find(Body);
    return S ? FromBtPos(S->Rigid->getLinearVelocity()) : FVector::ZeroVector;
}

FVector FPhysicsScene::GetVelocityAtPoint(FPhysicsBodyHandle Body, const FVector& LocationCm) const
{
    const FBodySlot* S = Impl->Find(Body);
    if (!S || LocationCm.ContainsNaN())
    {
        return FVector::ZeroVector;
    }
    return FromBtPos(S->Rigid->getVelocityInLocalPoint(ToBtPos(LocationCm) - S->Rigid->getCenterOfMassPosition()));
}

void FPhysicsScene::SetLinearVelocity(FPhysicsBodyHandle Body, const FVector& V)
{
    FBodySlot* S = Impl->Find(Body);
    if (S && S->bSimulate && !V.ContainsNaN())
    {
        S->Rigid->setLinearVelocity(ToBtPos(V));
        S->Rigid->activate(true);
    }
}

FVector FPhysicsScene::GetAngularVelocityInDegrees(FPhysicsBodyHandle Body) const
{
    const FBodySlot* S = Impl->Find(Body);
    return S ? FromBtDir(S->Rigid->getAngularVelocity()) * (180.0 / UE_PI) : FVector::ZeroVector;
}

void FPhysicsScene::SetAngularVelocityInDegrees(FPhysicsBodyHandle Body, const FVector& W)
{
    FBodySlot* S = Impl->Find(Body);
    if (S && S->bSimulate && !W.ContainsNaN())
    {
        S->Rigid->setAngularVelocity(ToBtDir(W * (UE_PI / 180.0)));
        S->Rigid->activate(true);
    }
}

void FPhysicsScene::AddImpulse(FPhysicsBodyHandle Body, const FVector& Impulse, bool bVelChange)
{
    FBodySlot* S = Impl->Find(Body);
    if (!S || !S->bSimulate || S->Rigid->getInvMass() <= 0 || Impulse.ContainsNaN())
    {
        return;
    }
    S->Rigid->activate(true);
    if (bVelChange)
    {
        S->Rigid->setLinearVelocity(S->Rigid->getLinearVelocity() + ToBtPos(Impulse));
    }
    else
    {
        S->Rigid->applyCentralImpulse(ToBtPos(Impulse));
    }
}

void FPhysicsScene::AddImpulseAtLocation(FPhysicsBodyHandle Body, const FVector& Impulse, const FVector& Location)
{
    FBodySlot* S = Impl->Find(Body);
    if (!S || !S->bSimulate || S->Rigid->getInvMass() <= 0 || Impulse.ContainsNaN() || Location.ContainsNaN())
    {
        return;
    }
    S->Rigid->activate(true);
    S->Rigid->applyImpulse(ToBtPos(Impulse), ToBtPos(Location) - S->Rigid->getCenterOfMassPosition());
}

void FPhysicsScene::AddForce(FPhysicsBodyHandle Body, const FVector& Force, bool bAccelChange)
{
    FBodySlot* S = Impl->Find(Body);
    if (!S || !S->bSimulate || S->Rigid->getInvMass() <= 0 || Force.ContainsNaN())
    {
        return;
    }
    S->Rigid->activate(true);
    const btVector3 F = ToBtPos(Force);
    S->Rigid->applyCentralForce(bAccelChange ? F / S->Rigid->getInvMass() : F);
}

void FPhysicsScene::AddForceAtLocation(FPhysicsBodyHandle Body, const FVector& Force, const FVector& Location)
{
    FBodySlot* S = Impl->Find(Body);
    if (!S || !S->bSimulate || S->Rigid->getInvMass() <= 0 || Force.ContainsNaN() || Location.ContainsNaN())
    {
        return;
    }
    S->Rigid->activate(true);
    S->Rigid->applyForce(ToBtPos(Force), ToBtPos(Location) - S->Rigid->getCenterOfMassPosition());
}

void FPhysicsScene::AddTorqueInRadians(FPhysicsBodyHandle Body, const FVector& Torque, bool bAccelChange)
{
    FBodySlot* S = Impl->Find(Body);
    if (!S || !S->bSimulate || S->Rigid->getInvMass() <= 0 || Torque.ContainsNaN())
    {
        return;
    }
    S->Rigid->activate(true);
    if (bAccelChange)
    {
        S->Rigid->applyTorque(S->Rigid->getInvInertiaTensorWorld().inverse() * ToBtDir(Torque));
    }
    else
    {
        // kg cm^2 / s^2 -> kg m^2 / s^2.
        S->Rigid->applyTorque(ToBtDir(Torque * (CmToM * CmToM)));
    }
}

void FPhysicsScene::AddAngularImpulseInRadians(FPhysicsBodyHandle Body, const FVector& Impulse, bool bVelChange)
{
    FBodySlot* S = Impl->Find(Body);
    if (!S || !S->bSimulate || S->Rigid->getInvMass() <= 0 || Impulse.ContainsNaN())
    {
        return;
    }
    S->Rigid->activate(true);
    if (bVelChange)
    {
        S->Rigid->setAngularVelocity(S->Rigid->getAngularVelocity() + ToBtDir(Impulse));
    }
    else
    {
        S->Rigid->applyTorqueImpulse(ToBtDir(Impulse * (CmToM * CmToM)));
    }
}

void FPhysicsScene::WakeBody(FPhysicsBodyHandle Body)
{
    if (FBodySlot* S = Impl->Find(Body); S && S->bSimulate)
    {
        S->Rigid->activate(true);
    }
}

void FPhysicsScene::PutBodyToSleep(FPhysicsBodyHandle Body)
{
    if (FBodySlot* S = Impl->Find(Body); S && S->bSimulate)
    {
        S->Rigid->setLinearVelocity(btVector3(0, 0, 0));
        S->Rigid->setAngularVelocity(btVector3(0, 0, 0));
        S->Rigid->forceActivationState(ISLAND_SLEEPING);
    }
}

bool FPhysicsScene::IsBodyAwake(FPhysicsBodyHandle Body) const
{
    const FBodySlot* S = Impl->Find(Body);
    return S && S->bSimulate && S->Rigid->isActive();
}

// --- Queries ---

namespace
{
struct FQueryFilter
{
    const FPhysicsSceneImpl& Scene;
    const FCollisionQueryParams& Params;
    bool bByObjectType = false;
    ECollisionChannel Channel = ECC_Visibility;
    const FCollisionResponseParams* Responses = nullptr;
    FCollisionObjectQueryParams Objects;

    ECollisionResponse ResponseOf(const btCollisionObject* Obj) const
    {
        const FBodySlot* S = Scene.SlotOf(Obj);
        if (!S || !ECollisionEnabled::HasQuery(S->Collision.CollisionEnabled))
        {
            return ECR_Ignore;
        }
        const FPhysicsBodyHandle H = Scene.HandleOf(Obj);
        for (const FPhysicsBodyHandle& B : Params.IgnoredBodies)
        {
            if (B == H)
            {
                return ECR_Ignore;
            }
        }
        if (S->Owner.ActorId != 0 && std::find(Params.IgnoredActors.begin(), Params.IgnoredActors.end(), S->Owner.ActorId) != Params.IgnoredActors.end())
        {
            return ECR_Ignore;
        }
        if (S->Owner.ComponentId != 0 &&
            std::find(Params.IgnoredComponents.begin(), Params.IgnoredComponents.end(), S->Owner.ComponentId) != Params.IgnoredComponents.end())
        {
            return ECR_Ignore;
        }
        if (bByObjectType)
        {
            return Objects.Contains(S->Collision.ObjectType) ? ECR_Block : ECR_Ignore;
        }
        const ECollisionResponse Theirs = S->Collision.Responses.GetResponse(Channel);
        const ECollisionResponse Ours = Responses ? Responses->CollisionResponse.GetResponse(S->Collision.ObjectType) : ECR_Block;
        return std::min(Theirs, Ours);
    }
};

/// One candidate per body: the nearest contact with it.
struct FRawHit
{
    const btCollisionObject* Obj = nullptr;
    btScalar Fraction = 1;
    btVector3 Normal{0, 0, 1};
    btVector3 Point{0, 0, 0};
    int Face = -1;
    bool bBlock = false;
};

/// Multi queries by object type report every body; by channel they stop at the first block.
struct FHitCollector
{
    bool bMulti = false;
    bool bStopAtBlock = true;
    TArray<FRawHit> Hits;

    /// Returns the new culling fraction.
    btScalar Add(const FRawHit& H, btScalar Closest)
    {
        if (!bMulti)
        {
            if (!H.bBlock || H.Fraction > Closest)
            {
                return Closest;
            }
            if (Hits.empty())
            {
                Hits.push_back(H);
            }
            else
            {
                Hits[0] = H;
            }
            return H.Fraction;
        }
        auto It = std::find_if(Hits.begin(), Hits.end(), [&](const FRawHit& E) { return E.Obj == H.Obj; });
        if (It == Hits.end())
        {
            Hits.push_back(H);
        }
        else if (H.Fraction < It->Fraction)
        {
            *It = H;
        }
        return (H.bBlock && bStopAtBlock && H.Fraction < Closest) ? H.Fraction : Closest;
    }
};

struct FRayCallback : btCollisionWorld::RayResultCallback
{
    const FQueryFilter& Filter;
    FHitCollector& Collector;
    FRayCallback(const FQueryFilter& InFilter, FHitCollector& InCollector) : Filter(InFilter), Collector(InCollector) {}

    bool needsCollision(btBroadphaseProxy* Proxy) const override
    {
        return Filter.ResponseOf(static_cast<const btCollisionObject*>(Proxy->m_clientObject)) != ECR_Ignore;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& R, bool bNormalInWorld) override
    {
        FRawHit H;
        H.Obj = R.m_collisionObject;
        H.Fraction = R.m_hitFraction;
        H.Normal = bNormalInWorld ? R.m_hitNormalLocal : H.Obj->getWorldTransform().getBasis() * R.m_hitNormalLocal;
        H.Face = R.m_localShapeInfo ? R.m_localShapeInfo->m_triangleIndex : -1;
        H.bBlock = Filter.ResponseOf(H.Obj) == ECR_Block;
        m_collisionObject = H.Obj;
        m_closestHitFraction = Collector.Add(H, m_closestHitFraction);
        return m_closestHitFraction;
    }
};

struct FSweepCallback : btCollisionWorld::ConvexResultCallback
{
    const FQueryFilter& Filter;
    FHitCollector& Collector;
    FSweepCallback(const FQueryFilter& InFilter, FHitCollector& InCollector) : Filter(InFilter), Collector(InCollector) {}

    bool needsCollision(btBroadphaseProxy* Proxy) const override
    {
        return Filter.ResponseOf(static_cast<const btCollisionObject*>(Proxy->m_clientObject)) != ECR_Ignore;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& R, bool bNormalInWorld) override
    {
        FRawHit H;
        H.Obj = R.m_hitCollisionObject;
        H.Fraction = R.m_hitFraction;
        H.Normal = bNormalInWorld ? R.m_hitNormalLocal : H.Obj->getWorldTransform().getBasis() * R.m_hitNormalLocal;
        H.Point = R.m_hitPointLocal;
        H.Face = R.m_localShapeInfo ? R.m_localShapeInfo->m_triangleIndex : -1;
        H.bBlock = Filter.ResponseOf(H.Obj) == ECR_Block;
        m_closestHitFraction = Collector.Add(H, m_closestHitFraction);
        return m_closestHitFraction;
    }
};

/// Deepest penetration of a query shape with each body it overlaps.
struct FContactCallback : btCollisionWorld::ContactResultCallback
{
    const FQueryFilter& Filter;
    const btCollisionObject* Self;
    struct FContact
    {
        const btCollisionObject* Obj;
        btScalar Depth;
        /// Points from the body towards the query shape.
        btVector3 Normal;
        btVector3 PointOnBody;
        bool bBlock;
    };
    TArray<FContact> Contacts;

    FContactCallback(const FQueryFilter& InFilter, const btCollisionObject* InSelf) : Filter(InFilter), Self(InSelf) {}

    bool needsCollision(btBroadphaseProxy* Proxy) const override
    {
        const auto* Obj = static_cast<const btCollisionObject*>(Proxy->m_clientObject);
        return Obj != Self && Filter.ResponseOf(Obj) != ECR_Ignore;
    }
    btScalar addSingleResult(btManifoldPoint& Cp, const btCollisionObjectWrapper* W0, int, int, const btCollisionObjectWrapper* W1, int, int) override
    {
        const btScalar Distance = Cp.getDistance();
        if (Distance > btScalar(-OverlapToleranceCm * CmToM))
        {
            return 0;
        }
        const bool bSelfIsA = W0->getCollisionObject() == Self;
        const btCollisionObject* Other = bSelfIsA ? W1->getCollisionObject() : W0->getCollisionObject();
        // m_normalWorldOnB points from B towards A.
        const btVector3 Normal = bSelfIsA ? Cp.m_normalWorldOnB : -Cp.m_normalWorldOnB;
        const btVector3 OnBody = bSelfIsA ? Cp.getPositionWorldOnB() : Cp.getPositionWorldOnA();
        auto It = std::find_if(Contacts.begin(), Contacts.end(), [&](const FContact& C) { return C.Obj == Other; });
        if (It == Contacts.end())
        {
            Contacts.push_back({Other, -Distance, Normal, OnBody, Filter.ResponseOf(Other) == ECR_Block});
        }
        else if (-Distance > It->Depth)
        {
            It->Depth = -Distance;
            It->Normal = Normal;
            It->PointOnBody = OnBody;
        }
        return 0;
    }
};

FPhysicsHit MakeHit(const FPhysicsSceneImpl& Scene, const FRawHit& Raw, const FVector& Start, const FVector& End, bool bLine)
{
    FPhysicsHit Hit;
    Hit.bBlockingHit = Raw.bBlock;
    Hit.TraceStart = Start;
    Hit.TraceEnd = End;
    Hit.Time = FMath::Clamp(double(Raw.Fraction), 0.0, 1.0);
    Hit.Location = Start + (End - Start) * Hit.Time;
    Hit.Distance = (Hit.Location - Start).Size();
    FVector N = FromBtDir(Raw.Normal).GetSafeNormal();
    // Normals face back along the query.
    const FVector Dir = (End - Start).GetSafeNormal();
    if (!Dir.IsNearlyZero() && (N | Dir) > 0.0)
    {
        N = -N;
    }
    Hit.Normal = N;
    Hit.ImpactNormal = N;
    Hit.ImpactPoint = bLine ? Hit.Location : FromBtPos(Raw.Point);
    Hit.Body = Scene.HandleOf(Raw.Obj);
    if (const FBodySlot* S = Scene.SlotOf(Raw.Obj))
    {
        Hit.Owner = S->Owner;
        Hit.BoneName = S->Owner.BoneName;
    }
    Hit.FaceIndex = Raw.Face;
    return Hit;
}

/// Sorts nearest first and, by channel, drops what lies beyond the first block.
void FinishMulti(TArray<FPhysicsHit>& Hits, bool bStopAtBlock)
{
    std::stable_sort(Hits.begin(), Hits.end(), [](const FPhysicsHit& A, const FPhysicsHit& B) {
        if (A.Time != B.Time)
        {
            return A.Time < B.Time;
        }
        return !A.bBlockingHit && B.bBlockingHit;
    });
    if (bStopAtBlock)
    {
        for (size_t i = 0; i < Hits.size(); ++i)
        {
            if (Hits[i].bBlockingHit)
            {
                Hits.resize(i + 1);
                break;
            }
        }
    }
}

bool IsBadQuery(const FVector& Start, const FVector& End)
{
    if (Start.ContainsNaN() || End.ContainsNaN())
    {
        UE_LOG(LogPhysics, Warning, "Scene query with a non-finite start or end ignored.");
        return true;
    }
    return false;
}

bool RunTrace(const FPhysicsSceneImpl& Scene, const FQueryFilter& Filter, bool bMulti, const FVector& Start, const FVector& End,
              TArray<FPhysicsHit>& Out)
{
    Out.clear();
    if (IsBadQuery(Start, End) || Start.Equals(End, 1e-6))
    {
        return false;
    }
    FHitCollector Collector;
    Collector.bMulti = bMulti;
    Collector.bStopAtBlock = !Filter.bByObjectType;
    FRayCallback Callback(Filter, Collector);
    Scene.World.rayTest(ToBtPos(Start), ToBtPos(End), Callback);
    for (const FRawHit& Raw : Collector.Hits)
    {
        Out.push_back(MakeHit(Scene, Raw, Start, End, true));
    }
    if (bMulti)
    {
        FinishMulti(Out, Collector.bStopAtBlock);
    }
    return !Out.empty();
}

void RunContact(const FPhysicsSceneImpl& Scene, btCollisionShape& Shape, const btTransform& At,
                FContactCallback*& OutCallback, btCollisionObject& Probe)
{
    Probe.setCollisionShape(&Shape);
    Probe.setWorldTransform(At);
    Probe.setUserIndex(-1);
    const_cast<FSceneDynamicsWorld&>(Scene.World).contactTest(&Probe, *OutCallback);
}

bool RunSweep(const FPhysicsSceneImpl& Scene, const FQueryFilter& Filter, bool bMulti, const FVector& Start, const FVector& End,
              const FQuat& Rotation, const FCollisionShape& Shape, TArray<FPhysicsHit>& Out)
{
    if (Shape.IsLine())
    {
        return RunTrace(Scene, Filter, bMulti, Start, End, Out);
    }
    Out.clear();
    if (IsBadQuery(Start, End))
    {
        return false;
    }
    TUniquePtr<btCollisionShape> Query = MakeConvexShape(Shape.Kind, Shape.HalfExtent, Shape.Radius, Shape.HalfHeight);
    auto* Convex = static_cast<btConvexShape*>(Query.get());
    FQuat Q = Rotation;
    Q.Normalize();
    const btQuaternion BtQ = ToBt(Q);
    const bool bStopAtBlock = !Filter.bByObjectType;

    // Bodies the shape starts inside: the sweep cannot see them, so a contact test finds them.
    TArray<FPhysicsHit> Initial;
    if (Filter.Params.bFindInitialOverlaps)
    {
        btCollisionObject Probe;
        FContactCallback Contact(Filter, &Probe);
        FContactCallback* Ptr = &Contact;
        RunContact(Scene, *Query, btTransform(BtQ, ToBtPos(Start)), Ptr, Probe);
        for (const FContactCallback::FContact& C : Contact.Contacts)
        {
            if (!bMulti && !C.bBlock)
            {
                continue;
            }
            FPhysicsHit Hit;
            Hit.bBlockingHit = C.bBlock;
            Hit.bStartPenetrating = true;
            Hit.TraceStart = Start;
            Hit.TraceEnd = End;
            Hit.Time = 0.0;
            Hit.Location = Start;
            Hit.Normal = FromBtDir(C.Normal).GetSafeNormal();
            Hit.ImpactNormal = Hit.Normal;
            Hit.ImpactPoint = FromBtPos(C.PointOnBody);
            Hit.PenetrationDepth = double(C.Depth) * MToCm;
            Hit.Body = Scene.HandleOf(C.Obj);
            Hit.Owner = Scene.SlotOf(C.Obj)->Owner;
            Hit.BoneName = Hit.Owner.BoneName;
            Initial.push_back(Hit);
        }
        if (!bMulti && !Initial.empty())
        {
            auto Deepest = std::max_element(Initial.begin(), Initial.end(),
                                            [](const FPhysicsHit& A, const FPhysicsHit& B) { return A.PenetrationDepth < B.PenetrationDepth; });
            Out.push_back(*Deepest);
            return true;
        }
    }

    if (!Start.Equals(End, 1e-6))
    {
        FHitCollector Collector;
        Collector.bMulti = bMulti;
        Collector.bStopAtBlock = bStopAtBlock;
        FSweepCallback Callback(Filter, Collector);
        PhysicsSweep::ConvexSweep(Scene.World, *Convex, btTransform(BtQ, ToBtPos(Start)), btTransform(BtQ, ToBtPos(End)), Callback);
        for (const FRawHit& Raw : Collector.Hits)
        {
            const bool bAlreadyInitial = std::any_of(Initial.begin(), Initial.end(), [&](const FPhysicsHit& I) { return I.Body == Scene.HandleOf(Raw.Obj); });
            if (!bAlreadyInitial)
            {
                Out.push_back(MakeHit(Scene, Raw, Start, End, false));
            }
        }
    }
    Out.insert(Out.end(), Initial.begin(), Initial.end());
    if (bMulti)
    {
        FinishMulti(Out, bStopAtBlock);
    }
    return !Out.empty();
}

bool RunOverlap(const FPhysicsSceneImpl& Scene, const FQueryFilter& Filter, const FVector& Location, const FQuat& Rotation,
                const FCollisionShape& Shape, TArray<FPhysicsOverlap>& Out)
{
    Out.clear();
    if (IsBadQuery(Location, Location))
    {
        return false;
    }
    FCollisionShape Solid = Shape;
    if (Solid.IsLine())
    {
        Solid = FCollisionShape::MakeSphere(0.1);
    }
    TUniquePtr<btCollisionShape> Query = MakeConvexShape(Solid.Kind, Solid.HalfExtent, Solid.Radius, Solid.HalfHeight);
    FQuat Q = Rotation;
    Q.Normalize();
    btCollisionObject Probe;
    FContactCallback Contact(Filter, &Probe);
    FContactCallback* Ptr = &Contact;
    RunContact(Scene, *Query, btTransform(ToBt(Q), ToBtPos(Location)), Ptr, Probe);
    for (const FContactCallback::FContact& C : Contact.Contacts)
    {
        Out.push_back({Scene.HandleOf(C.Obj), Scene.SlotOf(C.Obj)->Owner, C.bBlock});
    }
    return !Out.empty();
}
} // namespace

bool FPhysicsScene::LineTraceSingleByChannel(FPhysicsHit& OutHit, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
                                             const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParams) const
{
    FQueryFilter Filter{*Impl, Params, false, TraceChannel, &ResponseParams, {}};
    TArray<FPhysicsHit> Hits;
    OutHit = FPhysicsHit();
    OutHit.TraceStart = Start;
    OutHit.TraceEnd = End;
    if (!RunTrace(*Impl, Filter, false, Start, End, Hits))
    {
        return false;
    }
    OutHit = Hits[0];
    return true;
}

bool FPhysicsScene::LineTraceMultiByChannel(TArray<FPhysicsHit>& OutHits, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
                                            const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParams) const
{
    FQueryFilter Filter{*Impl, Params, false, TraceChannel, &ResponseParams, {}};
    RunTrace(*Impl, Filter, true, Start, End, OutHits);
    return !OutHits.empty() && OutHits.back().bBlockingHit;
}

bool FPhysicsScene::LineTraceSingleByObjectType(FPhysicsHit& OutHit, const FVector& Start, const FVector& End,
                                                const FCollisionObjectQueryParams& ObjectParams, const FCollisionQueryParams& Params) const
{
    FQueryFilter Filter{*Impl, Params, true, ECC_WorldStatic, nullptr, ObjectParams};
    TArray<FPhysicsHit> Hits;
    OutHit = FPhysicsHit();
    if (!RunTrace(*Impl, Filter, false, Start, End, Hits))
    {
        return false;
    }
    OutHit = Hits[0];
    return true;
}

bool FPhysicsScene::LineTraceMultiByObjectType(TArray<FPhysicsHit>& OutHits, const FVector& Start, const FVector& End,
                                               const FCollisionObjectQueryParams& ObjectParams, const FCollisionQueryParams& Params) const
{
    FQueryFilter Filter{*Impl, Params, true, ECC_WorldStatic, nullptr, ObjectParams};
    return RunTrace(*Impl, Filter, true, Start, End, OutHits);
}

bool FPhysicsScene::SweepSingleByChannel(FPhysicsHit& OutHit, const FVector& Start, const FVector& End, const FQuat& Rotation,
                                         ECollisionChannel TraceChannel, const FCollisionShape& Shape, const FCollisionQueryParams& Params,
                                         const FCollisionResponseParams& ResponseParams) const
{
    FQueryFilter Filter{*Impl, Params, false, TraceChannel, &ResponseParams, {}};
    TArray<FPhysicsHit> Hits;
    OutHit = FPhysicsHit();
    OutHit.TraceStart = Start;
    OutHit.TraceEnd = End;
    if (!RunSweep(*Impl, Filter, false, Start, End, Rotation, Shape, Hits))
    {
        return false;
    }
    OutHit = Hits[0];
    return true;
}

bool FPhysicsScene::SweepMultiByChannel(TArray<FPhysicsHit>& OutHits, const FVector& Start, const FVector& End, const FQuat& Rotation,
                                        ECollisionChannel TraceChannel, const FCollisionShape& Shape, const FCollisionQueryParams& Params,
                                        const FCollisionResponseParams& ResponseParams) const
{
    FQueryFilter Filter{*Impl, Params, false, TraceChannel, &ResponseParams, {}};
    RunSweep(*Impl, Filter, true, Start, End, Rotation, Shape, OutHits);
    return !OutHits.empty() && OutHits.back().bBlockingHit;
}

bool FPhysicsScene::SweepSingleByObjectType(FPhysicsHit& OutHit, const FVector& Start, const FVector& End, const FQuat& Rotation,
                                            const FCollisionObjectQueryParams& ObjectParams, const FCollisionShape& Shape,
                                            const FCollisionQueryParams& Params) const
{
    FQueryFilter Filter{*Impl, Params, true, ECC_WorldStatic, nullptr, ObjectParams};
    TArray<FPhysicsHit> Hits;
    OutHit = FPhysicsHit();
    if (!RunSweep(*Impl, Filter, false, Start, End, Rotation, Shape, Hits))
    {
        return false;
    }
    OutHit = Hits[0];
    return true;
}

bool FPhysicsScene::SweepMultiByObjectType(TArray<FPhysicsHit>& OutHits, const FVector& Start, const FVector& End, const FQuat& Rotation,
                                           const FCollisionObjectQueryParams& ObjectParams, const FCollisionShape& Shape,
                                           const FCollisionQueryParams& Params) const
{
    FQueryFilter Filter{*Impl, Params, true, ECC_WorldStatic, nullptr, ObjectParams};
    return RunSweep(*Impl, Filter, true, Start, End, Rotation, Shape, OutHits);
}

bool FPhysicsScene::OverlapMultiByChannel(TArray<FPhysicsOverlap>& OutOverlaps, const FVector& Location, const FQuat& Rotation,
                                          ECollisionChannel TraceChannel, const FCollisionShape& Shape, const FCollisionQueryParams& Params,
                                          const FCollisionResponseParams& ResponseParams) const
{
    FQueryFilter Filter{*Impl, Params, false, TraceChannel, &ResponseParams, {}};
    RunOverlap(*Impl, Filter, Location, Rotation, Shape, OutOverlaps);
    return std::any_of(OutOverlaps.begin(), OutOverlaps.end(), [](const FPhysicsOverlap& O) { return O.bBlockingHit; });
}

bool FPhysicsScene::OverlapMultiByObjectType(TArray<FPhysicsOverlap>& OutOverlaps, const FVector& Location, const FQuat& Rotation,
                                             const FCollisionObjectQueryParams& ObjectParams, const FCollisionShape& Shape,
                                             const FCollisionQueryParams& Params) const
{
    FQueryFilter Filter{*Impl, Params, true, ECC_WorldStatic, nullptr, ObjectParams};
    return RunOverlap(*Impl, Filter, Location, Rotation, Shape, OutOverlaps);
}

bool FPhysicsScene::OverlapBlockingTestByChannel(const FVector& Location, const FQuat& Rotation, ECollisionChannel TraceChannel,
                                                 const FCollisionShape& Shape, const FCollisionQueryParams& Params,
                                                 const FCollisionResponseParams& ResponseParams) const
{
    TArray<FPhysicsOverlap> Overlaps;
    return OverlapMultiByChannel(Overlaps, Location, Rotation, TraceChannel, Shape, Params, ResponseParams);
}

bool FPhysicsScene::OverlapAnyTestByChannel(const FVector& Location, const FQuat& Rotation, ECollisionChannel TraceChannel,
                                            const FCollisionShape& Shape, const FCollisionQueryParams& Params,
                                            const FCollisionResponseParams& ResponseParams) const
{
    TArray<FPhysicsOverlap> Overlaps;
    OverlapMultiByChannel(Overlaps, Location, Rotation, TraceChannel, Shape, Params, ResponseParams);
    return !Overlaps.empty();
}

// --- Constraints ---

FPhysicsConstraintHandle FPhysicsScene::CreateConstraint(const FPhysicsConstraintDesc& Desc)
{
    FBodySlot* A = Impl->Find(Desc.BodyA);
    FBodySlot* B = Desc.BodyB.IsSet() ? Impl->Find(Desc.BodyB) : nullptr;
    if (!A || A->bStatic || (Desc.BodyB.IsSet() && !B))
    {
        UE_LOG(LogPhysics, Warning, "Constraint refused: its first body is missing or static, or its second body is gone.");
        return {};
    }
    btRigidBody& RA = *A->Rigid;
    btRigidBody& RB = B ? *B->Rigid : btTypedConstraint::getFixedBody();
    const btTransform Frame = ToBt(FTransform(Desc.FrameWorld.Rotation, Desc.FrameWorld.Translation));
    const btTransform FrameA = RA.getWorldTransform().inverse() * Frame;
    const btTransform FrameB = B ? RB.getWorldTransform().inverse() * Frame : Frame;
    const btScalar Deg = btScalar(UE_PI / 180.0);

    TUniquePtr<btTypedConstraint> C;
    switch (Desc.Kind)
    {
    case EConstraintKind::Ball:
        C = std::make_unique<btPoint2PointConstraint>(RA, RB, FrameA.getOrigin(), FrameB.getOrigin());
        break;
    case EConstraintKind::Hinge:
    {
        // The library turns hinges about the frame's Z; ours turn about X.
        const btTransform ZToX(btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI), btVector3(0, 0, 0));
        auto Hinge = std::make_unique<btHingeConstraint>(RA, RB, FrameA * ZToX, FrameB * ZToX);
        if (Desc.HingeMaxDegrees > Desc.HingeMinDegrees)
        {
            Hinge->setLimit(btScalar(Desc.HingeMinDegrees) * Deg, btScalar(Desc.HingeMaxDegrees) * Deg);
        }
        C = std::move(Hinge);
        break;
    }
    case EConstraintKind::ConeTwist:
    {
        auto Cone = std::make_unique<btConeTwistConstraint>(RA, RB, FrameA, FrameB);
        Cone->setLimit(btScalar(Desc.Swing2LimitDegrees) * Deg, btScalar(Desc.Swing1LimitDegrees) * Deg, btScalar(Desc.TwistLimitDegrees) * Deg);
        C = std::move(Cone);
        break;
    }
    case EConstraintKind::SixDof:
    {
        auto Six = std::make_unique<btGeneric6DofSpring2Constraint>(RA, RB, FrameA, FrameB);
        btVector3 LinLo, LinHi, AngLo, AngHi;
        const btScalar Lin = btScalar(Desc.LinearLimitCm * CmToM);
        const double AngLimits[3] = {Desc.TwistLimitDegrees, Desc.Swing1LimitDegrees, Desc.Swing2LimitDegrees};
        for (int i = 0; i < 3; ++i)
        {
            switch (Desc.LinearMotion[i])
            {
            case EAxisMotion::Free: LinLo[i] = 1; LinHi[i] = -1; break;
            case EAxisMotion::Limited: LinLo[i] = -Lin; LinHi[i] = Lin; break;
            case EAxisMotion::Locked: LinLo[i] = 0; LinHi[i] = 0; break;
            }
            // The middle angular axis cannot pass a quarter turn in this joint.
            const btScalar Cap = i == 1 ? btScalar(SIMD_HALF_PI * 0.99) : SIMD_PI;
            const btScalar Limit = btMin(btScalar(AngLimits[i]) * Deg, Cap);
            switch (Desc.AngularMotion[i])
            {
            case EAxisMotion::Free:
                AngLo[i] = i == 1 ? -Cap : 1;
                AngHi[i] = i == 1 ? Cap : -1;
                break;
            case EAxisMotion::Limited: AngLo[i] = -Limit; AngHi[i] = Limit; break;
            case EAxisMotion::Locked: AngLo[i] = 0; AngHi[i] = 0; break;
            }
        }
        Six->setLinearLowerLimit(LinLo);
        Six->setLinearUpperLimit(LinHi);
        Six->setAngularLowerLimit(AngLo);
        Six->setAngularUpperLimit(AngHi);
        for (int i = 0; i < 3; ++i)
        {
            if (Desc.LinearDriveStiffness > 0.0 && Desc.LinearMotion[i] != EAxisMotion::Locked)
            {
                Six->enableSpring(i, true);
                Six->setStiffness(i, btScalar(Desc.LinearDriveStiffness));
                Six->setDamping(i, btScalar(Desc.LinearDriveDamping));
                Six->setEquilibriumPoint(i, 0);
            }
            if (Desc.AngularDriveStiffness > 0.0 && Desc.AngularMotion[i] != EAxisMotion::Locked)
            {
                Six->enableSpring(3 + i, true);
                Six->setStiffness(3 + i, btScalar(Desc.AngularDriveStiffness * CmToM * CmToM));
                Six->setDamping(3 + i, btScalar(Desc.AngularDriveDamping * CmToM * CmToM));
                Six->setEquilibriumPoint(3 + i, 0);
            }
        }
        C = std::move(Six);
        break;
    }
    }

    uint32 Index;
    if (!Impl->FreeConstraints.empty())
    {
        Index = Impl->FreeConstraints.back();
        Impl->FreeConstraints.pop_back();
    }
    else
    {
        Index = uint32(Impl->Constraints.size());
        Impl->Constraints.emplace_back();
    }
    FConstraintSlot& S = Impl->Constraints[Index];
    S.bUsed = true;
    S.Kind = Desc.Kind;
    S.BodyA = Desc.BodyA.Index;
    S.BodyB = B ? Desc.BodyB.Index : 0xFFFFFFFFu;
    // Joints hold loads a few times their bodies' weight; the default ten solver passes let a
    // swinging lamp's cable stretch by a tenth of its length.
    C->setOverrideNumSolverIterations(40);
    if (Desc.Kind == EConstraintKind::Ball || Desc.Kind == EConstraintKind::Hinge)
    {
        C->setParam(BT_CONSTRAINT_ERP, btScalar(0.8), -1);
    }
    S.Constraint = std::move(C);
    Impl->World.addConstraint(S.Constraint.get(), Desc.bDisableCollision);
    WakeUnlessStatic(RA);
    if (B)
    {
        WakeUnlessStatic(RB);
    }
    return {Index, S.Generation};
}

void FPhysicsScene::DestroyConstraint(FPhysicsConstraintHandle Constraint)
{
    if (!IsValid(Constraint))
    {
        return;
    }
    FConstraintSlot& S = Impl->Constraints[Constraint.Index];
    Impl->World.removeConstraint(S.Constraint.get());
    for (uint32 Body : {S.BodyA, S.BodyB})
    {
        if (Body < Impl->Bodies.size() && Impl->Bodies[Body].bUsed)
        {
            WakeUnlessStatic(*Impl->Bodies[Body].Rigid);
        }
    }
    const uint32 NextGeneration = S.Generation + 1;
    S = FConstraintSlot();
    S.Generation = NextGeneration;
    Impl->FreeConstraints.push_back(Constraint.Index);
}

bool FPhysicsScene::IsValid(FPhysicsConstraintHandle Constraint) const
{
    return Constraint.Index < Impl->Constraints.size() && Impl->Constraints[Constraint.Index].bUsed &&
           Impl->Constraints[Constraint.Index].Generation == Constraint.Generation;
}

void FPhysicsScene::SetDriveTarget(FPhysicsConstraintHandle Constraint, const FVector& PositionCm, const FQuat& Orientation)
{
    if (!IsValid(Constraint) || Impl->Constraints[Constraint.Index].Kind != EConstraintKind::SixDof)
    {
        return;
    }
    auto* Six = static_cast<btGeneric6DofSpring2Constraint*>(Impl->Constraints[Constraint.Index].Constraint.get());
    const btVector3 P = ToBtPos(PositionCm);
    FQuat Q = Orientation;
    Q.Normalize();
    btScalar Yaw, Pitch, Roll;
    btMatrix3x3(ToBt(Q)).getEulerZYX(Yaw, Pitch, Roll);
    for (int i = 0; i < 3; ++i)
    {
        Six->setEquilibriumPoint(i, P[i]);
    }
    Six->setEquilibriumPoint(3, Roll);
    Six->setEquilibriumPoint(4, Pitch);
    Six->setEquilibriumPoint(5, Yaw);
    WakeUnlessStatic(Six->getRigidBodyA());
    WakeUnlessStatic(Six->getRigidBodyB());
}

// --- Physics handle ---

bool FPhysicsScene::GrabBody(uint64 GrabberId, FPhysicsBodyHandle Body, const FVector& GrabLocation, const FQuat& TargetRotation,
                             const FPhysicsHandleDesc& Desc)
{
    FBodySlot* S = Impl->Find(Body);
    if (!S || !S->bSimulate || S->Rigid->getInvMass() <= 0 || GrabLocation.ContainsNaN())
    {
        return false;
    }
    const btTransform User = Impl->GetUserTransform(*S);
    FHandleState H;
    H.Body = Body;
    H.LocalGrab = User.inverse() * ToBtPos(GrabLocation);
    H.Target = ToBtPos(GrabLocation);
    FQuat Q = TargetRotation;
    Q.Normalize();
    H.TargetRotation = ToBt(Q);
    H.GrabOffset = H.TargetRotation.inverse() * User.getRotation();
    H.Desc = Desc;
    Impl->Handles[GrabberId] = H;
    S->Rigid->activate(true);
    return true;
}

void FPhysicsScene::SetHandleTarget(uint64 GrabberId, const FVector& TargetLocation, const FQuat& TargetRotation)
{
    auto It = Impl->Handles.find(GrabberId);
    if (It == Impl->Handles.end() || TargetLocation.ContainsNaN())
    {
        return;
    }
    FQuat Q = TargetRotation;
    Q.Normalize();
    It->second.Target = ToBtPos(TargetLocation);
    It->second.TargetRotation = ToBt(Q);
}

void FPhysicsScene::ReleaseHandle(uint64 GrabberId)
{
    Impl->Handles.erase(GrabberId);
}

FPhysicsBodyHandle FPhysicsScene::GetGrabbedBody(uint64 GrabberId) const
{
    auto It = Impl->Handles.find(GrabberId);
    return It != Impl->Handles.end() && IsValid(It->second.Body) ? It->second.Body : FPhysicsBodyHandle{};
}

// --- Simulation ---

void FPhysicsScene::Step(double DeltaSeconds)
{
    Impl->Events.clear();
    Impl->PendingEvents.clear();
    if (!(DeltaSeconds > 0.0) || !std::isfinite(DeltaSeconds))
    {
        return;
    }
    Impl->World.stepSimulation(btScalar(DeltaSeconds), Impl->Settings.MaxSubSteps, btScalar(Impl->Settings.FixedStepSeconds));
    for (auto& [Pair, Event] : Impl->PendingEvents)
    {
        Impl->Events.push_back(Event);
    }
}

const TArray<FPhysicsContactEvent>& FPhysicsScene::GetContactEvents() const
{
    return Impl->Events;
}

double FPhysicsScene::GetGravityZ() const
{
    return Impl->Settings.GravityZ;
}

const FPhysicsSceneSettings& FPhysicsScene::GetSettings() const
{
    return Impl->Settings;
}

int64 FPhysicsScene::GetNumMeshTreeWalks() const
{
    return Impl->MeshTreeWalks.load(std::memory_order_relaxed);
}

int64 FPhysicsScene::GetNumShapeChanges() const
{
    return Impl->ShapeChanges;
}

int64 FPhysicsScene::GetNumConcurrentContactPairs() const
{
    return Impl->Dispatcher.GetNumConcurrentPairs();
}

int64 FPhysicsScene::GetNumConcurrentIslands() const
{
    return Impl->IslandSolver.GetNumConcurrentIslands();
}

int64 FPhysicsScene::GetNumResistanceRows() const
{
    return Impl->SumOverSolvers(&FCappedPushSolver::ResistanceRows);
}

int64 FPhysicsScene::GetNumEmptyManifoldsSolved() const
{
    return Impl->SumOverSolvers(&FCappedPushSolver::EmptyManifolds);
}
