#include "Engine/Physics/PhysicsSceneSweep.h"

#include "Engine/Core/CoreTypes.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <LinearMath/btTransformUtil.h>

#include <algorithm>
#include <cmath>

namespace PhysicsSweep
{
namespace
{
/// A triangle the swept shape comes nearer to than this, m, always gets the exact test. The exact
/// test reports contact within a millimetre and its float sums at site distances err by
/// hundredths of that, so a millimetre more is room enough; the gap of about two centimetres a
/// walker keeps above its floor is far wider, so the floor it walks along is set aside.
constexpr btScalar NearSlack = btScalar(0.002);

// --- Distances between a segment and a triangle ---

btVector3 ClosestOnTriangle(const btVector3& P, const btVector3& A, const btVector3& B, const btVector3& C)
{
    // By the region of the triangle's corners, edges or face that P lies over.
    const btVector3 AB = B - A, AC = C - A, AP = P - A;
    const btScalar D1 = AB.dot(AP), D2 = AC.dot(AP);
    if (D1 <= 0 && D2 <= 0)
    {
        return A;
    }
    const btVector3 BP = P - B;
    const btScalar D3 = AB.dot(BP), D4 = AC.dot(BP);
    if (D3 >= 0 && D4 <= D3)
    {
        return B;
    }
    const btScalar VC = D1 * D4 - D3 * D2;
    if (VC <= 0 && D1 >= 0 && D3 <= 0)
    {
        return A + AB * (D1 / (D1 - D3));
    }
    const btVector3 CP = P - C;
    const btScalar D5 = AB.dot(CP), D6 = AC.dot(CP);
    if (D6 >= 0 && D5 <= D6)
    {
        return C;
    }
    const btScalar VB = D5 * D2 - D1 * D6;
    if (VB <= 0 && D2 >= 0 && D6 <= 0)
    {
        return A + AC * (D2 / (D2 - D6));
    }
    const btScalar VA = D3 * D6 - D5 * D4;
    if (VA <= 0 && (D4 - D3) >= 0 && (D5 - D6) >= 0)
    {
        return B + (C - B) * ((D4 - D3) / ((D4 - D3) + (D5 - D6)));
    }
    const btScalar Denom = btScalar(1) / (VA + VB + VC);
    return A + AB * (VB * Denom) + AC * (VC * Denom);
}

btScalar SegmentSegmentDistanceSquared(const btVector3& P1, const btVector3& Q1, const btVector3& P2, const btVector3& Q2)
{
    const btVector3 D1 = Q1 - P1, D2 = Q2 - P2, R = P1 - P2;
    const btScalar A = D1.length2(), E = D2.length2(), F = D2.dot(R);
    constexpr btScalar Tiny = btScalar(1e-12);
    btScalar S = 0, T = 0;
    if (A <= Tiny && E <= Tiny)
    {
        return R.length2();
    }
    if (A <= Tiny)
    {
        T = btClamped(F / E, btScalar(0), btScalar(1));
    }
    else
    {
        const btScalar C = D1.dot(R);
        if (E <= Tiny)
        {
            S = btClamped(-C / A, btScalar(0), btScalar(1));
        }
        else
        {
            const btScalar B = D1.dot(D2);
            const btScalar Denom = A * E - B * B;
            S = Denom > Tiny ? btClamped((B * F - C * E) / Denom, btScalar(0), btScalar(1)) : btScalar(0);
            T = (B * S + F) / E;
            if (T < 0)
            {
                T = 0;
                S = btClamped(-C / A, btScalar(0), btScalar(1));
            }
            else if (T > 1)
            {
                T = 1;
                S = btClamped((B - C) / A, btScalar(0), btScalar(1));
            }
        }
    }
    return ((P1 + D1 * S) - (P2 + D2 * T)).length2();
}

bool SegmentCrossesTriangle(const btVector3& P, const btVector3& Q, const btVector3* Tri)
{
    const btVector3 AB = Tri[1] - Tri[0], AC = Tri[2] - Tri[0];
    const btVector3 N = AB.cross(AC);
    const btScalar DP = N.dot(P - Tri[0]), DQ = N.dot(Q - Tri[0]);
    if ((DP > 0 && DQ > 0) || (DP < 0 && DQ < 0) || DP == DQ)
    {
        return false;
    }
    const btVector3 X = P + (Q - P) * (DP / (DP - DQ));
    const btVector3 C = ClosestOnTriangle(X, Tri[0], Tri[1], Tri[2]);
    return (C - X).length2() <= btScalar(1e-10);
}

btScalar SegmentTriangleDistanceSquared(const btVector3& P, const btVector3& Q, const btVector3* Tri)
{
    if (SegmentCrossesTriangle(P, Q, Tri))
    {
        return 0;
    }
    btScalar Best = std::min((ClosestOnTriangle(P, Tri[0], Tri[1], Tri[2]) - P).length2(),
                             (ClosestOnTriangle(Q, Tri[0], Tri[1], Tri[2]) - Q).length2());
    for (int i = 0; i < 3; ++i)
    {
        Best = std::min(Best, SegmentSegmentDistanceSquared(P, Q, Tri[i], Tri[(i + 1) % 3]));
    }
    return Best;
}

/// The first fraction of the path (0..Reach) at which the point P + Path t comes within Gap of
/// the triangle, or a value beyond Reach when it never does: the first of its entries into the
/// triangle's face grown by Gap and into the capsules of radius Gap about its edges.
btScalar PointEntryTime(const btVector3& P, const btVector3& Path, const btVector3* Tri, btScalar Gap, btScalar Reach)
{
    const btScalar Never = Reach + 1;
    if ((ClosestOnTriangle(P, Tri[0], Tri[1], Tri[2]) - P).length2() <= Gap * Gap)
    {
        return 0;
    }
    btScalar First = Never;
    // The point meets a sphere of radius Gap about C at the first root of |P + Path t - C| = Gap.
    auto SphereEntry = [&](const btVector3& Offset, const btVector3& Speed) {
        const btScalar A = Speed.length2(), B = Offset.dot(Speed), C = Offset.length2() - Gap * Gap;
        const btScalar Disc = B * B - A * C;
        if (A <= btScalar(1e-12) || Disc < 0 || B >= 0)
        {
            return Never;
        }
        return (-B - btSqrt(Disc)) / A;
    };
    btVector3 N = (Tri[1] - Tri[0]).cross(Tri[2] - Tri[0]);
    const btScalar NLen = N.length();
    if (NLen > btScalar(1e-12))
    {
        N /= NLen;
        const btScalar Height = N.dot(P - Tri[0]), Speed = N.dot(Path);
        if (btFabs(Height) > Gap && Height * Speed < 0)
        {
            const btScalar T = (btFabs(Height) - Gap) / btFabs(Speed);
            const btVector3 X = P + Path * T;
            const btVector3 OnPlane = X - N * N.dot(X - Tri[0]);
            if (T <= Reach && (ClosestOnTriangle(OnPlane, Tri[0], Tri[1], Tri[2]) - OnPlane).length2() <= btScalar(1e-10))
            {
                First = std::min(First, T);
            }
        }
    }
    for (int i = 0; i < 3; ++i)
    {
        const btVector3& E0 = Tri[i];
        const btVector3 Edge = Tri[(i + 1) % 3] - E0;
        const btScalar EdgeLen2 = Edge.length2();
        First = std::min(First, SphereEntry(P - E0, Path));
        if (EdgeLen2 <= btScalar(1e-12))
        {
            continue;
        }
        // Across the edge's line: the same sphere test with the along-edge parts taken out.
        const btVector3 Along = Edge / btSqrt(EdgeLen2);
        const btVector3 M = P - E0, Offset = M - Along * Along.dot(M), Speed = Path - Along * Along.dot(Path);
        const btScalar T = SphereEntry(Offset, Speed);
        if (T <= Reach)
        {
            const btScalar U = Edge.dot(P + Path * T - E0);
            if (U >= 0 && U <= EdgeLen2)
            {
                First = std::min(First, T);
            }
        }
    }
    return First < 0 ? btScalar(0) : First;
}

/// The swept shape as a segment (its core) grown by a radius, moving along a straight path.
/// Kept in the mesh's own space, where its triangles arrive.
struct FSweptCore
{
    btVector3 CoreA{0, 0, 0};
    btVector3 CoreB{0, 0, 0};
    btVector3 Path{0, 0, 0};
    btScalar Radius = 0;
    /// Unit directions of the core segment and the path; zero when it has no length.
    btVector3 CoreDir{0, 0, 0};
    btVector3 PathDir{0, 0, 0};

    /// Narrows [Enter, Exit] (fractions of the path) to the times when, seen along unit Axis,
    /// the shape is within Gap of the triangle. False when that leaves nothing.
    bool NarrowAlong(const btVector3& Axis, const btVector3* Tri, btScalar Gap, btScalar& Enter, btScalar& Exit) const
    {
        const btScalar T0 = Axis.dot(Tri[0]), T1 = Axis.dot(Tri[1]), T2 = Axis.dot(Tri[2]);
        const btScalar Low = std::min(T0, std::min(T1, T2)) - Gap;
        const btScalar High = std::max(T0, std::max(T1, T2)) + Gap;
        const btScalar A = Axis.dot(CoreA), B = Axis.dot(CoreB);
        const btScalar CoreLow = std::min(A, B), CoreHigh = std::max(A, B);
        const btScalar Speed = Axis.dot(Path);
        // Near while CoreLow + Speed t <= High and CoreHigh + Speed t >= Low.
        if (Speed > btScalar(0))
        {
            Exit = std::min(Exit, (High - CoreLow) / Speed);
            Enter = std::max(Enter, (Low - CoreHigh) / Speed);
        }
        else if (Speed < btScalar(0))
        {
            Exit = std::min(Exit, (Low - CoreHigh) / Speed);
            Enter = std::max(Enter, (High - CoreLow) / Speed);
        }
        else if (CoreLow > High || CoreHigh < Low)
        {
            return false;
        }
        return Enter <= Exit;
    }

    /// True when the capsule, anywhere on the path up to Reach (0..1), stays further than
    /// NearSlack from the triangle: its core is measured at the middle of that stretch and
    /// allowed half the stretch's length either way.
    bool StaysApart(const btVector3* Tri, btScalar Reach, btScalar TriangleMargin) const
    {
        const btScalar Gap = Radius + TriangleMargin + NearSlack;
        const btVector3 Step = Path * Reach;
        const btVector3 Mid = Step * btScalar(0.5);
        return btSqrt(SegmentTriangleDistanceSquared(CoreA + Mid, CoreB + Mid, Tri)) - Mid.length() > Gap;
    }

    /// False when no point of the shape, anywhere on the path up to Reach (0..1), comes within
    /// NearSlack of the triangle; otherwise OutEnter is a fraction of the path before which it
    /// cannot. Any unit axis along which the two stay apart proves the first and bounds the
    /// second; the axes tried are those that usually part a capsule from a triangle.
    bool MayTouch(const btVector3* Tri, btScalar Reach, btScalar TriangleMargin, btScalar& OutEnter) const
    {
        const btScalar Gap = Radius + TriangleMargin + NearSlack;
        btScalar Enter = 0, Exit = Reach;
        const btVector3 E[3] = {Tri[1] - Tri[0], Tri[2] - Tri[1], Tri[0] - Tri[2]};
        const btVector3 N = E[0].cross(E[1]);
        const btScalar NLen = N.length();
        if (NLen > btScalar(1e-12) && !NarrowAlong(N / NLen, Tri, Gap, Enter, Exit))
        {
            return false;
        }
        for (const btVector3* Dir : {&PathDir, &CoreDir})
        {
            if (Dir->isZero())
            {
                continue;
            }
            for (const btVector3& Edge : E)
            {
                const btVector3 Axis = Edge.cross(*Dir);
                const btScalar Len = Axis.length();
                if (Len > btScalar(1e-9) && !NarrowAlong(Axis / Len, Tri, Gap, Enter, Exit))
                {
                    return false;
                }
            }
        }
        if (!CoreDir.isZero() && !PathDir.isZero())
        {
            const btVector3 Axis = CoreDir.cross(PathDir);
            const btScalar Len = Axis.length();
            if (Len > btScalar(1e-6) && !NarrowAlong(Axis / Len, Tri, Gap, Enter, Exit))
            {
                return false;
            }
        }
        if (CoreDir.isZero())
        {
            // A sphere's entry is found exactly.
            Enter = std::max(Enter, PointEntryTime(CoreA, Path, Tri, Gap, Reach));
            if (Enter > Reach)
            {
                return false;
            }
        }
        OutEnter = Enter;
        return true;
    }
};

btVector3 SafeDirection(const btVector3& V)
{
    const btScalar Len = V.length();
    return Len > btScalar(1e-9) ? V / Len : btVector3(0, 0, 0);
}

/// The core and radius of Shape at world transform At, in the space of ToLocal. Spheres and
/// capsules are exactly a point or a segment grown by their radius; anything else is bounded
/// by a sphere about its centre.
void CoreOf(const btConvexShape& Shape, const btTransform& At, const btTransform& ToLocal, FSweptCore& Out)
{
    const btTransform Local = ToLocal * At;
    const int Type = Shape.getShapeType();
    if (Type == CAPSULE_SHAPE_PROXYTYPE)
    {
        const auto& Capsule = static_cast<const btCapsuleShape&>(Shape);
        btVector3 Half(0, 0, 0);
        Half[Capsule.getUpAxis()] = Capsule.getHalfHeight();
        Out.CoreA = Local * -Half;
        Out.CoreB = Local * Half;
        Out.Radius = Capsule.getRadius();
    }
    else if (Type == SPHERE_SHAPE_PROXYTYPE)
    {
        Out.CoreA = Out.CoreB = Local.getOrigin();
        Out.Radius = static_cast<const btSphereShape&>(Shape).getRadius();
    }
    else
    {
        btVector3 Centre;
        btScalar Bound = 0;
        Shape.getBoundingSphere(Centre, Bound);
        Out.CoreA = Out.CoreB = Local * Centre;
        Out.Radius = Bound + Shape.getMargin();
    }
    Out.CoreDir = SafeDirection(Out.CoreB - Out.CoreA);
}

/// A triangle of the mesh the shape may touch, in the order the mesh's tree met it.
struct FCandidate
{
    btVector3 Tri[3];
    int Part = 0;
    int Index = 0;
    /// The shape cannot touch it before this fraction of the path.
    btScalar Enter = 0;
    /// What the library's exact test reports for it, once run.
    bool bHit = false;
    btScalar Fraction = 1;
    btVector3 Normal{0, 0, 0};
    btVector3 Point{0, 0, 0};
};

struct FGatherCallback : btTriangleCallback
{
    const FSweptCore& Core;
    btScalar Reach;
    btScalar Margin;
    TArray<FCandidate>& Out;

    FGatherCallback(const FSweptCore& InCore, btScalar InReach, btScalar InMargin, TArray<FCandidate>& InOut)
        : Core(InCore), Reach(InReach), Margin(InMargin), Out(InOut)
    {
    }

    void processTriangle(btVector3* Triangle, int PartId, int TriangleIndex) override
    {
        btScalar Enter = 0;
        if (!Core.MayTouch(Triangle, Reach, Margin, Enter))
        {
            return;
        }
        FCandidate& C = Out.emplace_back();
        C.Tri[0] = Triangle[0];
        C.Tri[1] = Triangle[1];
        C.Tri[2] = Triangle[2];
        C.Part = PartId;
        C.Index = TriangleIndex;
        C.Enter = Enter;
    }
};

/// The library's exact test of one triangle, keeping what it would report.
struct FExactTriangleCallback : btTriangleConvexcastCallback
{
    FCandidate* Current = nullptr;

    using btTriangleConvexcastCallback::btTriangleConvexcastCallback;

    btScalar reportHit(const btVector3& NormalWorld, const btVector3& PointWorld, btScalar Fraction, int, int) override
    {
        Current->bHit = true;
        Current->Fraction = Fraction;
        Current->Normal = NormalWorld;
        Current->Point = PointWorld;
        return Fraction;
    }
};

/// The library's sweep against one mesh collider, with the same contacts reported in the same
/// order, but its exact test run only where it can matter: first every triangle the shape cannot
/// reach is set aside, then the rest are tested soonest-reachable first, and once one is hit
/// those the shape cannot reach before that hit are set aside too. What the tested ones report
/// is then passed on in the tree's order, as the library would have passed it.
void SweepMesh(const btConvexShape& Shape, const btTransform& From, const btTransform& To, const btCollisionObject* Object,
               btBvhTriangleMeshShape& Mesh, btCollisionWorld::ConvexResultCallback& Result)
{
    const btTransform& MeshToWorld = Object->getWorldTransform();
    const btTransform ToLocal = MeshToWorld.inverse();
    FSweptCore Core;
    CoreOf(Shape, From, ToLocal, Core);
    Core.Path = ToLocal.getBasis() * (To.getOrigin() - From.getOrigin());
    Core.PathDir = SafeDirection(Core.Path);
    // Contacts beyond the nearest one found so far are dropped anyway.
    const btScalar StartFraction = Result.m_closestHitFraction;
    const btScalar Reach = std::min(btScalar(1), StartFraction);

    TArray<FCandidate> Candidates;
    Candidates.reserve(32);
    FGatherCallback Gather(Core, Reach, Mesh.getMargin(), Candidates);
    btVector3 BoxMin, BoxMax;
    Shape.getAabb(btTransform(ToLocal.getBasis() * To.getBasis()), BoxMin, BoxMax);
    Mesh.performConvexcast(&Gather, ToLocal * From.getOrigin(), ToLocal * To.getOrigin(), BoxMin, BoxMax);
    if (Candidates.empty())
    {
        return;
    }

    TArray<int32> Order(Candidates.size());
    for (int32 i = 0; i < int32(Order.size()); ++i)
    {
        Order[i] = i;
    }
    std::stable_sort(Order.begin(), Order.end(), [&](int32 A, int32 B) { return Candidates[A].Enter < Candidates[B].Enter; });
    FExactTriangleCallback Exact(&Shape, From, To, MeshToWorld, Mesh.getMargin());
    Exact.m_hitFraction = StartFraction;
    Exact.m_allowedPenetration = 0;
    btScalar Nearest = Reach;
    for (const int32 i : Order)
    {
        FCandidate& C = Candidates[i];
        // Strictly beyond: a hit at the same fraction as the nearest may still be the one kept.
        if (C.Enter > Nearest || (!Core.CoreDir.isZero() && Core.StaysApart(C.Tri, Nearest, Mesh.getMargin())))
        {
            continue;
        }
        Exact.Current = &C;
        Exact.processTriangle(C.Tri, C.Part, C.Index);
        if (C.bHit)
        {
            Nearest = std::min(Nearest, C.Fraction);
        }
    }

    for (FCandidate& C : Candidates)
    {
        if (!C.bHit || C.Fraction > Result.m_closestHitFraction)
        {
            continue;
        }
        btCollisionWorld::LocalShapeInfo Info;
        Info.m_shapePart = C.Part;
        Info.m_triangleIndex = C.Index;
        btCollisionWorld::LocalConvexResult Hit(Object, &Info, C.Normal, C.Point, C.Fraction);
        Result.addSingleResult(Hit, true);
    }
}

/// Walks the broadphase along the path as the library's sweep does and queries each body met.
struct FBroadphaseSweep : btBroadphaseRayCallback
{
    const btConvexShape& Shape;
    btTransform From;
    btTransform To;
    btCollisionWorld::ConvexResultCallback& Result;

    FBroadphaseSweep(const btConvexShape& InShape, const btTransform& InFrom, const btTransform& InTo, btCollisionWorld::ConvexResultCallback& InResult)
        : Shape(InShape), From(InFrom), To(InTo), Result(InResult)
    {
        const btVector3 Path = To.getOrigin() - From.getOrigin();
        const btVector3 Dir = Path.normalized();
        for (int i = 0; i < 3; ++i)
        {
            m_rayDirectionInverse[i] = Dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / Dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < btScalar(0);
        }
        m_lambda_max = Dir.dot(Path);
    }

    bool process(const btBroadphaseProxy* Proxy) override
    {
        if (Result.m_closestHitFraction == btScalar(0))
        {
            return false;
        }
        auto* Object = static_cast<btCollisionObject*>(Proxy->m_clientObject);
        if (!Result.needsCollision(Object->getBroadphaseHandle()))
        {
            return true;
        }
        btCollisionShape* Collision = Object->getCollisionShape();
        if (Collision->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE)
        {
            SweepMesh(Shape, From, To, Object, *static_cast<btBvhTriangleMeshShape*>(Collision), Result);
        }
        else
        {
            btCollisionWorld::objectQuerySingle(&Shape, From, To, Object, Collision, Object->getWorldTransform(), Result, 0);
        }
        return true;
    }
};
} // namespace

void ConvexSweep(const btCollisionWorld& World, const btConvexShape& Shape, const btTransform& From, const btTransform& To,
                 btCollisionWorld::ConvexResultCallback& Callback)
{
    if (!(From.getBasis() == To.getBasis()))
    {
        // The swept core below assumes the shape does not turn on the way.
        World.convexSweepTest(&Shape, From, To, Callback, 0);
        return;
    }
    // The shape's bounds, grown by any turn between the ends, widen the broadphase's ray.
    btVector3 LinVel, AngVel;
    btTransformUtil::calculateVelocity(From, To, btScalar(1), LinVel, AngVel);
    btTransform Turn;
    Turn.setIdentity();
    Turn.setRotation(From.getRotation());
    btVector3 BoundsMin, BoundsMax;
    Shape.calculateTemporalAabb(Turn, btVector3(0, 0, 0), AngVel, btScalar(1), BoundsMin, BoundsMax);
    FBroadphaseSweep Walk(Shape, From, To, Callback);
    const_cast<btCollisionWorld&>(World).getBroadphase()->rayTest(From.getOrigin(), To.getOrigin(), Walk, BoundsMin, BoundsMax);
}

} // namespace PhysicsSweep
