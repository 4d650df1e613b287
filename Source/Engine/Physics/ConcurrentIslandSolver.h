#pragma once
// FConcurrentIslandSolver: the step's islands of touching bodies solved side by side on the
// engine's worker threads.
//
// Bullet solves a step's islands (bodies touching each other, directly or through others) in
// batches, one after another, on the stepping thread. No moving body is in two islands, and the
// solver's passes over one island touch only that island's bodies, contacts and joints; the
// passes a joint asks for beyond the contacts' own solve only joints' rows, each for as many as
// its joint asks. So an island comes out the same whichever islands share its solver's call.
// The library's islands are also wider than they need be (it joins bodies whose bounds merely
// overlap): each is split into the parts joined by contacts or joints, which share no row. The
// parts are shared out, the costliest first, over as many lanes as there are threads, each lane
// solving its parts in one call of its own solver.
//
// What islands do share is a kinematic body that several of them touch (a resting pile, a
// machine placed by code): the solver takes each body it meets up in its own list and marks the
// body with its place there, and two lanes would mark one body at once. A kinematic body that is
// still (no speed, and it has no mass) gives the solver the same numbers as a static one, so for
// a shared-out solve it loses its kinematic mark and is handed over as a fixed body, which the
// solver takes up in no list (should one have a speed, the step is not shared out). Such a body is
// then neither static nor kinematic, and without mass (IsHandedOver). Every motion is then the
// same whichever lanes solve it, shared out or not, as with the library's own pass. Whether a
// step shares its islands out at all is chosen by what each way has been costing
// (FContactShareChooser), as for the contacts.
//
// The islands are found as the library's island pass finds them, step for step, but its sort of
// the step's manifolds compares keys read once from each, where the library reads them again
// through both bodies at every comparison; the sort itself is the library's, so the manifolds of
// one pair of bodies come out in its order.
//
// Scene internals (PhysicsScene.cpp makes one for each scene's world).

#include "Engine/Core/CoreTypes.h"
#include "Engine/Physics/ContactShareChooser.h"

#include <LinearMath/btAlignedObjectArray.h>

#include <memory>

class btCollisionObject;
class btCollisionWorld;
class btConstraintSolver;
class btDispatcher;
class btIDebugDraw;
class btPersistentManifold;
class btSimulationIslandManager;
class btTypedConstraint;
struct btContactSolverInfo;

class FConcurrentIslandSolver
{
public:
    /// Makes a lane's solver: one like the world's own.
    using FMakeSolver = TFunction<std::unique_ptr<btConstraintSolver>()>;

    explicit FConcurrentIslandSolver(FMakeSolver InMakeSolver);
    ~FConcurrentIslandSolver();
    FConcurrentIslandSolver(const FConcurrentIslandSolver&) = delete;
    FConcurrentIslandSolver& operator=(const FConcurrentIslandSolver&) = delete;

    /// False leaves the step's constraints to the library's own pass (for comparison). bInAlways
    /// shares the islands out on every step with enough contacts, whatever each way has been
    /// costing.
    void SetConcurrent(bool bInConcurrent, bool bInAlways = false)
    {
        bConcurrent = bInConcurrent;
        bAlways = bInAlways;
    }
    bool IsConcurrent() const { return bConcurrent; }

    /// Islands (their parts joined by contacts or joints) shared out to be solved side by side,
    /// summed over the steps.
    int64 GetNumConcurrentIslands() const { return ConcurrentIslands; }
    /// The lanes' solvers made so far (each made by the function given).
    int32 GetNumLaneSolvers() const { return int32(Lanes.size()); }
    btConstraintSolver& GetLaneSolver(int32 Lane) const;

    /// Fewest contact points worth sharing out: below this the step is solved in one call on the
    /// calling thread.
    static constexpr int32 MinConcurrentContacts = 64;
    /// Most lanes a step is spread over.
    static constexpr int32 MaxLanes = 8;

    /// Solves the world's constraints and contacts for the step as btDiscreteDynamicsWorld's
    /// solveConstraints does (its islands split), and returns false without doing anything when
    /// the islands are not split (the caller then leaves it to the library).
    bool Solve(btCollisionWorld& World, btSimulationIslandManager& Islands, const btAlignedObjectArray<btTypedConstraint*>& Constraints,
               const btContactSolverInfo& Info, btIDebugDraw* Draw);

    /// Whether the solver is given Object as a fixed body only for this solve, having been
    /// kinematic before it: neither static nor kinematic, and without mass.
    static bool IsHandedOver(const btCollisionObject& Object);

private:
    struct FIsland;
    struct FLane;
    struct FKeyedManifold;
    class FGather;

    /// The library's island pass (buildAndProcessIslands), step for step, handing Gather the
    /// islands that are awake.
    void FindIslands(btCollisionWorld& World, btSimulationIslandManager& Islands, FGather& Gather);

    void PlanLanes(int32 NumLanes);
    void RunLane(int32 Lane, const btContactSolverInfo& Info, btIDebugDraw* Draw, btDispatcher* Dispatcher);
    /// Calls Visit with every body the step's islands' manifolds and joints touch, until it
    /// returns false; false when it did.
    bool VisitTouchedBodies(const TFunction<bool(const btCollisionObject*)>& Visit) const;
    /// Whether a kinematic body the islands touch has a speed (or a mass).
    bool AnyKinematicMoves() const;
    /// Hands the kinematic bodies the islands touch over as fixed for the solve.
    void HandOverKinematicBodies();
    void RestoreKinematicBodies();

    FMakeSolver MakeSolver;
    bool bConcurrent = true;
    bool bAlways = false;
    int64 ConcurrentIslands = 0;
    FContactShareChooser Chooser;

    btAlignedObjectArray<btTypedConstraint*> Sorted;
    btAlignedObjectArray<FKeyedManifold> Keyed;
    TArray<btPersistentManifold*> KeyedManifolds;
    TArray<btCollisionObject*> FoundBodies;
    TArray<FIsland> IslandsFound;
    TArray<btCollisionObject*> IslandBodies;
    TArray<btPersistentManifold*> IslandManifolds;
    TArray<btTypedConstraint*> IslandJoints;
    /// Contact points in the step's islands.
    int64 Contacts = 0;
    TArray<int32> Order;
    TArray<std::unique_ptr<FLane>> Lanes;
    TArray<btCollisionObject*> HandedOver;
};
