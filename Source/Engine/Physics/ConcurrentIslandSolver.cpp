#include "Engine/Physics/ConcurrentIslandSolver.h"

#include "Engine/Core/Tasks/ParallelFor.h"
#include "Engine/Core/Tasks/TaskPool.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletCollision/CollisionDispatch/btUnionFind.h>
#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/BroadphaseCollision/btDispatcher.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletDynamics/ConstraintSolver/btConstraintSolver.h>
#include <BulletDynamics/ConstraintSolver/btContactSolverInfo.h>
#include <BulletDynamics/ConstraintSolver/btTypedConstraint.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <numeric>

namespace
{
// The island a joint is solved with, as the library finds it: its first body's, or its
// second's when the first is in none.
int IslandOf(const btTypedConstraint* Joint)
{
    const int A = Joint->getRigidBodyA().getIslandTag();
    return A >= 0 ? A : Joint->getRigidBodyB().getIslandTag();
}

// The library's order of the step's joints (its own sort, so equal islands keep the order it
// leaves them in).
struct FByIsland
{
    bool operator()(const btTypedConstraint* A, const btTypedConstraint* B) const { return IslandOf(A) < IslandOf(B); }
};

// Joints are solved for up to forty passes where contacts get ten: weighted so in a lane's load.
constexpr int64 JointCost = 24;
} // namespace

struct FConcurrentIslandSolver::FIsland
{
    int32 FirstBody = 0;
    int32 NumBodies = 0;
    int32 FirstManifold = 0;
    int32 NumManifolds = 0;
    int32 FirstJoint = 0;
    int32 NumJoints = 0;
    int64 Cost = 0;
};

// A manifold that goes to an island, with what the island pass sorts it by read once: its
// island, then its two bodies' ids. The library reads them through the bodies again at each of
// the sort's comparisons.
struct FConcurrentIslandSolver::FKeyedManifold
{
    int Island = 0;
    int First = 0;
    int Second = 0;
    btPersistentManifold* Manifold = nullptr;
};

namespace
{
// The island a manifold goes to: its first body's, or its second's when the first is in none.
int IslandOf(const btPersistentManifold* Manifold)
{
    const int A = Manifold->getBody0()->getIslandTag();
    return A >= 0 ? A : Manifold->getBody1()->getIslandTag();
}
} // namespace

struct FConcurrentIslandSolver::FLane
{
    std::unique_ptr<btConstraintSolver> Solver;
    TArray<int32> Islands;
    int64 Load = 0;
    TArray<btCollisionObject*> Bodies;
    TArray<btPersistentManifold*> Manifolds;
    TArray<btTypedConstraint*> Joints;
};

// Keeps each island the library hands over, with its joints as the library finds them, split
// into the parts whose bodies touch: the library's islands join bodies whose bounds merely
// overlap, and bodies joined by no contact and no joint share no row of the solver.
class FConcurrentIslandSolver::FGather : public btSimulationIslandManager::IslandCallback
{
public:
    explicit FGather(FConcurrentIslandSolver& InOwner) : Owner(InOwner) {}

    void processIsland(btCollisionObject** Bodies, int NumBodies, btPersistentManifold** Manifolds, int NumManifolds, int IslandId) override
    {
        const btAlignedObjectArray<btTypedConstraint*>& Sorted = Owner.Sorted;
        int FirstJoint = 0;
        while (FirstJoint < Sorted.size() && IslandOf(Sorted[FirstJoint]) != IslandId)
        {
            ++FirstJoint;
        }
        // Sorted by island, so the island's joints follow each other.
        Joints.clear();
        for (int I = FirstJoint; I < Sorted.size() && IslandOf(Sorted[I]) == IslandId; ++I)
        {
            Joints.push_back(Sorted[I]);
        }

        // The island's bodies are numbered through their solver marks, which the solver clears
        // before it uses them; static and kinematic bodies are marked below zero.
        Parent.resize(size_t(NumBodies));
        for (int B = 0; B < NumBodies; ++B)
        {
            Bodies[B]->setCompanionId(B);
            Parent[size_t(B)] = B;
        }
        const auto Find = [this](int X) {
            while (Parent[size_t(X)] != X)
            {
                X = Parent[size_t(X)] = Parent[size_t(Parent[size_t(X)])];
            }
            return X;
        };
        const auto Join = [&](const btCollisionObject* A, const btCollisionObject* B) {
            const int IA = A->getCompanionId();
            const int IB = B->getCompanionId();
            if (IA >= 0 && IB >= 0)
            {
                Parent[size_t(Find(IA))] = Find(IB);
            }
        };
        for (int M = 0; M < NumManifolds; ++M)
        {
            Join(Manifolds[M]->getBody0(), Manifolds[M]->getBody1());
        }
        for (const btTypedConstraint* Joint : Joints)
        {
            Join(&Joint->getRigidBodyA(), &Joint->getRigidBodyB());
        }
        // Each part numbered in the order of its first body; its bodies, manifolds and joints
        // keep the island's order.
        Part.resize(size_t(NumBodies));
        const int32 First = int32(Owner.IslandsFound.size());
        for (int B = 0; B < NumBodies; ++B)
        {
            const int Root = Find(B);
            if (Root == B)
            {
                Part[size_t(B)] = int32(Owner.IslandsFound.size()) - First;
                Owner.IslandsFound.emplace_back();
            }
        }
        for (int B = 0; B < NumBodies; ++B)
        {
            Part[size_t(B)] = Part[size_t(Find(B))];
        }
        const auto PartOf = [&](const btCollisionObject* A, const btCollisionObject* B) {
            return Part[size_t(A->getCompanionId() >= 0 ? A->getCompanionId() : B->getCompanionId())];
        };
        const int32 NumParts = int32(Owner.IslandsFound.size()) - First;
        Bucket(Owner.IslandBodies, First, NumParts, NumBodies, [&](int B) { return Bodies[B]; },
               [&](int B) { return Part[size_t(B)]; }, &FIsland::FirstBody, &FIsland::NumBodies);
        Bucket(Owner.IslandManifolds, First, NumParts, NumManifolds, [&](int M) { return Manifolds[M]; },
               [&](int M) { return PartOf(Manifolds[M]->getBody0(), Manifolds[M]->getBody1()); }, &FIsland::FirstManifold,
               &FIsland::NumManifolds);
        Bucket(Owner.IslandJoints, First, NumParts, int(Joints.size()), [&](int J) { return Joints[size_t(J)]; },
               [&](int J) { return PartOf(&Joints[size_t(J)]->getRigidBodyA(), &Joints[size_t(J)]->getRigidBodyB()); },
               &FIsland::FirstJoint, &FIsland::NumJoints);
        for (int B = 0; B < NumBodies; ++B)
        {
            Bodies[B]->setCompanionId(-1);
        }
        for (int32 P = First; P < First + NumParts; ++P)
        {
            FIsland& Island = Owner.IslandsFound[size_t(P)];
            int64 Points = 0;
            for (int32 M = 0; M < Island.NumManifolds; ++M)
            {
                Points += Owner.IslandManifolds[size_t(Island.FirstManifold + M)]->getNumContacts();
            }
            Island.Cost = Points + Island.NumBodies + JointCost * Island.NumJoints;
            Owner.Contacts += Points;
        }
    }

private:
    // Appends Count items to Out grouped by part, each part's in their order, and gives each
    // part its run.
    template <typename T, typename FItem, typename FPart>
    void Bucket(TArray<T>& Out, int32 First, int32 NumParts, int Count, FItem&& Item, FPart&& PartOfItem, int32 FIsland::*Start,
                int32 FIsland::*Size)
    {
        for (int32 P = 0; P < NumParts; ++P)
        {
            Owner.IslandsFound[size_t(First + P)].*Size = 0;
        }
        for (int I = 0; I < Count; ++I)
        {
            ++(Owner.IslandsFound[size_t(First + PartOfItem(I))].*Size);
        }
        int32 At = int32(Out.size());
        for (int32 P = 0; P < NumParts; ++P)
        {
            FIsland& Island = Owner.IslandsFound[size_t(First + P)];
            Island.*Start = At;
            At += Island.*Size;
        }
        Out.resize(size_t(At));
        Fill.assign(size_t(NumParts), 0);
        for (int I = 0; I < Count; ++I)
        {
            const int32 P = PartOfItem(I);
            const FIsland& Island = Owner.IslandsFound[size_t(First + P)];
            Out[size_t(Island.*Start + Fill[size_t(P)]++)] = Item(I);
        }
    }

    FConcurrentIslandSolver& Owner;
    TArray<btTypedConstraint*> Joints;
    TArray<int> Parent;
    TArray<int32> Part;
    TArray<int32> Fill;
};

FConcurrentIslandSolver::FConcurrentIslandSolver(FMakeSolver InMakeSolver) : MakeSolver(std::move(InMakeSolver)) {}

FConcurrentIslandSolver::~FConcurrentIslandSolver() = default;

btConstraintSolver& FConcurrentIslandSolver::GetLaneSolver(int32 Lane) const
{
    return *Lanes[size_t(Lane)]->Solver;
}

bool FConcurrentIslandSolver::IsHandedOver(const btCollisionObject& Object)
{
    const btRigidBody* Rigid = btRigidBody::upcast(&Object);
    return Rigid && !Object.isStaticOrKinematicObject() && Rigid->getInvMass() == btScalar(0);
}

bool FConcurrentIslandSolver::Solve(btCollisionWorld& World, btSimulationIslandManager& Islands,
                                    const btAlignedObjectArray<btTypedConstraint*>& Constraints, const btContactSolverInfo& Info,
                                    btIDebugDraw* Draw)
{
    if (!Islands.getSplitIslands())
    {
        return false;
    }
    Sorted.copyFromArray(Constraints);
    Sorted.quickSort(FByIsland());

    IslandsFound.clear();
    IslandBodies.clear();
    IslandManifolds.clear();
    IslandJoints.clear();
    Contacts = 0;
    FGather Gather(*this);
    FindIslands(World, Islands, Gather);
    if (IslandsFound.empty())
    {
        return true;
    }

    // No lane can take less than the costliest island: more lanes than it takes to bring the
    // others down to that (and one to spare for the uneven split) only wake more workers, and a
    // wake costs the stepping thread a few microseconds a worker.
    int64 Total = 0;
    int64 Costliest = 1;
    for (const FIsland& Island : IslandsFound)
    {
        Total += Island.Cost;
        Costliest = std::max(Costliest, Island.Cost);
    }
    const int32 Useful = int32(std::min<int64>((Total + Costliest - 1) / Costliest + 1, MaxLanes));
    const int32 MostLanes = AnyKinematicMoves() ? 1 : std::min({int32(IslandsFound.size()), FTaskPool::Get().GetNumWorkers() + 1, Useful});
    const bool bWorthSharing = MostLanes > 1 && Contacts >= MinConcurrentContacts;
    const bool bShare = bWorthSharing && (bAlways || Chooser.ShouldShare());
    // The islands a call holds change nothing of their motion: a step not shared out solves
    // them all in one, where the kinematic bodies can keep their marks.
    const int32 NumLanes = bShare ? MostLanes : 1;
    if (bShare)
    {
        HandOverKinematicBodies();
    }
    PlanLanes(NumLanes);
    ConcurrentIslands += bShare ? int64(IslandsFound.size()) : 0;
    btDispatcher* Dispatcher = World.getDispatcher();
    const auto Start = std::chrono::steady_clock::now();
    ParallelFor(NumLanes, [this, &Info, Draw, Dispatcher](int32 Lane) { RunLane(Lane, Info, Draw, Dispatcher); }, !bShare);
    if (bWorthSharing)
    {
        const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
        Chooser.Report(bShare, Seconds, int32(std::min<int64>(Contacts, std::numeric_limits<int32>::max())));
    }
    RestoreKinematicBodies();
    return true;
}

void FConcurrentIslandSolver::FindIslands(btCollisionWorld& World, btSimulationIslandManager& Islands, FGather& Gather)
{
    btUnionFind& Union = Islands.getUnionFind();
    const btCollisionObjectArray& Objects = World.getCollisionObjectArray();
    Union.sortIslands();
    const int NumElements = Union.getNumElements();
    const auto ObjectAt = [&](int Element) { return Objects[Union.getElement(Element).m_sz]; };

    // An island whose bodies all wait to sleep falls asleep; in one that stays awake, a sleeping
    // body wakes to wait again.
    for (int Start = 0, End = 0; Start < NumElements; Start = End)
    {
        const int Id = Union.getElement(Start).m_id;
        for (End = Start + 1; End < NumElements && Union.getElement(End).m_id == Id; ++End)
        {
        }
        bool bAllSleeping = true;
        for (int E = Start; E < End && bAllSleeping; ++E)
        {
            const btCollisionObject* Object = ObjectAt(E);
            bAllSleeping = Object->getIslandTag() != Id ||
                           (Object->getActivationState() != ACTIVE_TAG && Object->getActivationState() != DISABLE_DEACTIVATION);
        }
        for (int E = Start; E < End; ++E)
        {
            btCollisionObject* Object = ObjectAt(E);
            if (Object->getIslandTag() != Id)
            {
                continue;
            }
            if (bAllSleeping)
            {
                Object->setActivationState(ISLAND_SLEEPING);
            }
            else if (Object->getActivationState() == ISLAND_SLEEPING)
            {
                Object->setActivationState(WANTS_DEACTIVATION);
                Object->setDeactivationTime(0.f);
            }
        }
    }

    // The manifolds of bodies not all asleep that answer, in the library's sort: a kinematic body
    // awake wakes what it touches, and merges no islands.
    btDispatcher& Dispatcher = *World.getDispatcher();
    const bool bByBodies = World.getDispatchInfo().m_deterministicOverlappingPairs;
    Keyed.resize(0);
    for (int I = 0; I < Dispatcher.getNumManifolds(); ++I)
    {
        btPersistentManifold* Manifold = Dispatcher.getManifoldByIndexInternal(I);
        if (bByBodies && Manifold->getNumContacts() == 0)
        {
            continue;
        }
        const btCollisionObject* A = Manifold->getBody0();
        const btCollisionObject* B = Manifold->getBody1();
        if (A->getActivationState() == ISLAND_SLEEPING && B->getActivationState() == ISLAND_SLEEPING)
        {
            continue;
        }
        if (A->isKinematicObject() && A->getActivationState() != ISLAND_SLEEPING && A->hasContactResponse())
        {
            B->activate();
        }
        if (B->isKinematicObject() && B->getActivationState() != ISLAND_SLEEPING && B->hasContactResponse())
        {
            A->activate();
        }
        if (Dispatcher.needsResponse(A, B))
        {
            FKeyedManifold Key;
            Key.Island = IslandOf(Manifold);
            Key.First = bByBodies ? A->getBroadphaseHandle()->m_uniqueId : 0;
            Key.Second = bByBodies ? B->getBroadphaseHandle()->m_uniqueId : 0;
            Key.Manifold = Manifold;
            Keyed.push_back(Key);
        }
    }
    // The library's own sort, with the same comparisons' outcomes: manifolds of one pair of
    // bodies (a compound's children) come out in the same order as from its pass.
    Keyed.quickSort([](const FKeyedManifold& L, const FKeyedManifold& R) {
        return L.Island < R.Island || (L.Island == R.Island && (L.First < R.First || (L.First == R.First && L.Second < R.Second)));
    });
    KeyedManifolds.resize(size_t(Keyed.size()));
    for (int I = 0; I < Keyed.size(); ++I)
    {
        KeyedManifolds[size_t(I)] = Keyed[I].Manifold;
    }

    // Each island awake, in the order of its id, with its bodies and its run of manifolds.
    int NextManifold = 0;
    for (int Start = 0, End = 0; Start < NumElements; Start = End)
    {
        const int Id = Union.getElement(Start).m_id;
        bool bSleeping = true;
        FoundBodies.clear();
        for (End = Start; End < NumElements && Union.getElement(End).m_id == Id; ++End)
        {
            btCollisionObject* Object = ObjectAt(End);
            FoundBodies.push_back(Object);
            bSleeping = bSleeping && !Object->isActive();
        }
        int NumManifolds = 0;
        if (NextManifold < Keyed.size() && Keyed[NextManifold].Island == Id)
        {
            while (NextManifold + NumManifolds < Keyed.size() && Keyed[NextManifold + NumManifolds].Island == Id)
            {
                ++NumManifolds;
            }
        }
        if (!bSleeping)
        {
            Gather.processIsland(FoundBodies.data(), int(FoundBodies.size()), NumManifolds ? KeyedManifolds.data() + NextManifold : nullptr,
                                 NumManifolds, Id);
        }
        NextManifold += NumManifolds;
    }
}

bool FConcurrentIslandSolver::VisitTouchedBodies(const TFunction<bool(const btCollisionObject*)>& Visit) const
{
    for (const FIsland& Island : IslandsFound)
    {
        for (int32 M = 0; M < Island.NumManifolds; ++M)
        {
            const btPersistentManifold* Manifold = IslandManifolds[size_t(Island.FirstManifold + M)];
            if (!Visit(Manifold->getBody0()) || !Visit(Manifold->getBody1()))
            {
                return false;
            }
        }
        for (int32 J = 0; J < Island.NumJoints; ++J)
        {
            const btTypedConstraint* Joint = IslandJoints[size_t(Island.FirstJoint + J)];
            if (!Visit(&Joint->getRigidBodyA()) || !Visit(&Joint->getRigidBodyB()))
            {
                return false;
            }
        }
    }
    return true;
}

bool FConcurrentIslandSolver::AnyKinematicMoves() const
{
    // The scene's kinematic bodies never move of themselves (placing one sets no speed), but
    // should one have a speed, every lane would need its own entry for it.
    return !VisitTouchedBodies([](const btCollisionObject* Object) {
        const btRigidBody* Rigid = btRigidBody::upcast(Object);
        return !(Rigid && Object->isKinematicObject() &&
                 (Rigid->getInvMass() != btScalar(0) || !Rigid->getLinearVelocity().isZero() || !Rigid->getAngularVelocity().isZero()));
    });
}

void FConcurrentIslandSolver::HandOverKinematicBodies()
{
    HandedOver.clear();
    VisitTouchedBodies([this](const btCollisionObject* Object) {
        if (Object->isKinematicObject() && btRigidBody::upcast(Object))
        {
            // Unmarked, it is no longer kinematic when met again.
            btCollisionObject* Still = const_cast<btCollisionObject*>(Object);
            HandedOver.push_back(Still);
            Still->setCollisionFlags(Still->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        }
        return true;
    });
}

void FConcurrentIslandSolver::RestoreKinematicBodies()
{
    for (btCollisionObject* Object : HandedOver)
    {
        Object->setCollisionFlags(Object->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    }
    HandedOver.clear();
}

void FConcurrentIslandSolver::PlanLanes(int32 NumLanes)
{
    while (int32(Lanes.size()) < NumLanes)
    {
        auto Lane = std::make_unique<FLane>();
        Lane->Solver = MakeSolver();
        Lanes.push_back(std::move(Lane));
    }
    for (int32 L = 0; L < NumLanes; ++L)
    {
        Lanes[size_t(L)]->Islands.clear();
        Lanes[size_t(L)]->Load = 0;
    }
    // The costliest islands first, each to whichever lane has least so far.
    Order.resize(IslandsFound.size());
    std::iota(Order.begin(), Order.end(), 0);
    std::stable_sort(Order.begin(), Order.end(), [this](int32 A, int32 B) { return IslandsFound[size_t(A)].Cost > IslandsFound[size_t(B)].Cost; });
    for (const int32 I : Order)
    {
        int32 Best = 0;
        for (int32 L = 1; L < NumLanes; ++L)
        {
            Best = Lanes[size_t(L)]->Load < Lanes[size_t(Best)]->Load ? L : Best;
        }
        Lanes[size_t(Best)]->Islands.push_back(I);
        Lanes[size_t(Best)]->Load += IslandsFound[size_t(I)].Cost;
    }
}

void FConcurrentIslandSolver::RunLane(int32 LaneIndex, const btContactSolverInfo& Info, btIDebugDraw* Draw, btDispatcher* Dispatcher)
{
    // The lane's islands in one call: none touches another's bodies, and a joint's passes beyond
    // the contacts' solve only joints' rows, so the islands a call holds change nothing.
    FLane& Lane = *Lanes[size_t(LaneIndex)];
    Lane.Bodies.clear();
    Lane.Manifolds.clear();
    Lane.Joints.clear();
    for (const int32 I : Lane.Islands)
    {
        const FIsland& Island = IslandsFound[size_t(I)];
        const auto Bodies = IslandBodies.begin() + Island.FirstBody;
        const auto Manifolds = IslandManifolds.begin() + Island.FirstManifold;
        Lane.Bodies.insert(Lane.Bodies.end(), Bodies, Bodies + Island.NumBodies);
        Lane.Manifolds.insert(Lane.Manifolds.end(), Manifolds, Manifolds + Island.NumManifolds);
        for (int32 J = 0; J < Island.NumJoints; ++J)
        {
            Lane.Joints.push_back(IslandJoints[size_t(Island.FirstJoint + J)]);
        }
    }
    if (!Lane.Islands.empty())
    {
        Lane.Solver->solveGroup(Lane.Bodies.data(), int(Lane.Bodies.size()), Lane.Manifolds.data(), int(Lane.Manifolds.size()),
                                Lane.Joints.data(), int(Lane.Joints.size()), Info, Draw, Dispatcher);
    }
}
