#pragma once
// FConcurrentContactDispatcher: Bullet's collision dispatcher with the step's contacts shared
// out over the engine's worker threads.
//
// Each step the dispatcher asks every overlapping pair's algorithm for its contacts, one pair
// after another. Most of a site's pairs are loose piles against each other and against the
// ground's chunk colliders, and the algorithms for those (once made) touch nothing but their own
// pair's algorithm and contact manifold: those pairs are run side by side. The rest (a pair
// whose algorithm is still to be made, a compound, any algorithm that may make or drop a
// manifold as it runs) run one after another, in the pairs' order, as one item beside them. A
// manifold is only ever made or dropped by that item, in the order the library's own pass
// would, so the manifolds' order, the contacts and every motion are exactly what the library's
// pass gives. The algorithms' and manifolds' memory pools, the one thing they share, are locked.
// Whether a step shares its pairs out at all is chosen by what each way has been costing
// (FContactShareChooser): on a machine busy with other programs a worker put aside in the
// middle of a step holds the step up.
//
// Scene internals (PhysicsScene.cpp makes one for each scene).

#include "Engine/Core/CoreTypes.h"
#include "Engine/Physics/ContactShareChooser.h"

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>

#include <mutex>

class FConcurrentContactDispatcher : public btCollisionDispatcher
{
public:
    explicit FConcurrentContactDispatcher(btCollisionConfiguration* Config);

    /// False runs every pair on the calling thread (for comparison); the order of the pairs
    /// run is the same either way. bInAlways shares them out on every step with enough pairs,
    /// whatever each way has been costing (see FContactShareChooser).
    void SetConcurrent(bool bInConcurrent, bool bInAlways = false)
    {
        bConcurrent = bInConcurrent;
        bAlways = bInAlways;
    }

    /// Pairs whose contacts were shared out to run side by side, summed over the steps.
    int64 GetNumConcurrentPairs() const { return ConcurrentPairs; }

    /// Fewest pairs worth sharing out: below this they all run on the calling thread.
    static constexpr int32 MinConcurrentPairs = 48;

    void dispatchAllCollisionPairs(btOverlappingPairCache* PairCache, const btDispatcherInfo& Info, btDispatcher* Dispatcher) override;
    void* allocateCollisionAlgorithm(int Size) override;
    void freeCollisionAlgorithm(void* Memory) override;
    btPersistentManifold* getNewManifold(const btCollisionObject* Body0, const btCollisionObject* Body1) override;
    void releaseManifold(btPersistentManifold* Manifold) override;

private:
    /// Marks the algorithm made for bodies of these two shape types (both orders) as one whose
    /// contact pass, once it is made, touches only its own pair's algorithm and manifold (and
    /// allocates only through the dispatcher).
    void AllowConcurrentPair(int TypeA, int TypeB);
    static void RunPair(btBroadphasePair& Pair, const btDispatcherInfo& Info);

    bool bConcurrent = true;
    bool bAlways = false;
    int64 ConcurrentPairs = 0;
    FContactShareChooser Chooser;
    bool bConcurrentTypes[MAX_BROADPHASE_COLLISION_TYPES][MAX_BROADPHASE_COLLISION_TYPES] = {};
    std::mutex PoolMutex;
    TArray<btBroadphasePair*> Serial;
    TArray<btBroadphasePair*> Deferred;
};
