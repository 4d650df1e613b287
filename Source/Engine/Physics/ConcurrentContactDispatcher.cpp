#include "Engine/Physics/ConcurrentContactDispatcher.h"

#include "Engine/Core/Tasks/ParallelFor.h"

#include <BulletCollision/BroadphaseCollision/btCollisionAlgorithm.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>

#include <chrono>

FConcurrentContactDispatcher::FConcurrentContactDispatcher(btCollisionConfiguration* Config) : btCollisionDispatcher(Config)
{
    // Each makes its manifold when it is made (or never, for a pair that needs none) and only
    // fills it as it runs.
    AllowConcurrentPair(SPHERE_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE);
    AllowConcurrentPair(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE);
    AllowConcurrentPair(BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE);
    // So does a convex body's contact with a triangle mesh, the scene's kept-triangle one or the
    // library's: it gives each triangle's contact that manifold to fill.
    for (int Type = 0; Type < CONCAVE_SHAPES_START_HERE; ++Type)
    {
        if (btBroadphaseProxy::isConvex(Type))
        {
            AllowConcurrentPair(Type, TRIANGLE_MESH_SHAPE_PROXYTYPE);
        }
    }
}

void FConcurrentContactDispatcher::AllowConcurrentPair(int TypeA, int TypeB)
{
    if (TypeA >= 0 && TypeB >= 0 && TypeA < MAX_BROADPHASE_COLLISION_TYPES && TypeB < MAX_BROADPHASE_COLLISION_TYPES)
    {
        bConcurrentTypes[TypeA][TypeB] = true;
        bConcurrentTypes[TypeB][TypeA] = true;
    }
}

void FConcurrentContactDispatcher::RunPair(btBroadphasePair& Pair, const btDispatcherInfo& Info)
{
    // The library's near callback for a pair whose algorithm is made, in a discrete step.
    btCollisionObject* A = static_cast<btCollisionObject*>(Pair.m_pProxy0->m_clientObject);
    btCollisionObject* B = static_cast<btCollisionObject*>(Pair.m_pProxy1->m_clientObject);
    btCollisionObjectWrapper WrapA(nullptr, A->getCollisionShape(), A, A->getWorldTransform(), -1, -1);
    btCollisionObjectWrapper WrapB(nullptr, B->getCollisionShape(), B, B->getWorldTransform(), -1, -1);
    btManifoldResult Result(&WrapA, &WrapB);
    Pair.m_algorithm->processCollision(&WrapA, &WrapB, Info, &Result);
}

void FConcurrentContactDispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* PairCache, const btDispatcherInfo& Info, btDispatcher* Dispatcher)
{
    // A continuous pass writes the step's time of impact, and another near callback may do
    // anything: both keep the library's pass.
    if (!bConcurrent || Info.m_dispatchFunc != btDispatcherInfo::DISPATCH_DISCRETE || getNearCallback() != &defaultNearCallback)
    {
        // In the pair array's order, as the pass below, not sorted first: the scene asks the
        // library for its solver's sorted order of manifolds, which would also sort the pairs
        // of its own pass, and manifolds made in another order could trade places where one
        // pair of bodies has several.
        btDispatcherInfo InArrayOrder = Info;
        InArrayOrder.m_deterministicOverlappingPairs = false;
        btCollisionDispatcher::dispatchAllCollisionPairs(PairCache, InArrayOrder, Dispatcher);
        return;
    }
    // The library's near callback never asks for a pair to be dropped, so its pass is a walk
    // of the pair array.
    btBroadphasePairArray& Pairs = PairCache->getOverlappingPairArray();
    Serial.clear();
    Deferred.clear();
    for (int I = 0; I < Pairs.size(); ++I)
    {
        btBroadphasePair& Pair = Pairs[I];
        const auto* A = static_cast<const btCollisionObject*>(Pair.m_pProxy0->m_clientObject);
        const auto* B = static_cast<const btCollisionObject*>(Pair.m_pProxy1->m_clientObject);
        if (Pair.m_algorithm && bConcurrentTypes[A->getCollisionShape()->getShapeType()][B->getCollisionShape()->getShapeType()])
        {
            if (needsCollision(A, B))
            {
                Deferred.push_back(&Pair);
            }
        }
        else
        {
            Serial.push_back(&Pair);
        }
    }
    // The pairs that must keep their order run as the first item, on whichever thread takes
    // it, while the others take the rest; they touch none of the same manifolds, and a
    // manifold made or dropped by one of them changes only the dispatcher's own list.
    const int32 Num = int32(Deferred.size()) + 1;
    const auto Run = [this, &Info](int32 Index) {
        if (Index == 0)
        {
            for (btBroadphasePair* Pair : Serial)
            {
                defaultNearCallback(*Pair, *this, Info);
            }
        }
        else
        {
            RunPair(*Deferred[size_t(Index - 1)], Info);
        }
    };
    const bool bShare = Num > MinConcurrentPairs && (Chooser.ShouldShare() || bAlways);
    ConcurrentPairs += bShare ? Num - 1 : 0;
    const auto Start = std::chrono::steady_clock::now();
    ParallelFor(Num, Run, !bShare);
    if (Num > MinConcurrentPairs)
    {
        Chooser.Report(bShare, std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count(), Num);
    }
}

void* FConcurrentContactDispatcher::allocateCollisionAlgorithm(int Size)
{
    std::lock_guard Lock(PoolMutex);
    return btCollisionDispatcher::allocateCollisionAlgorithm(Size);
}

void FConcurrentContactDispatcher::freeCollisionAlgorithm(void* Memory)
{
    std::lock_guard Lock(PoolMutex);
    btCollisionDispatcher::freeCollisionAlgorithm(Memory);
}

btPersistentManifold* FConcurrentContactDispatcher::getNewManifold(const btCollisionObject* Body0, const btCollisionObject* Body1)
{
    std::lock_guard Lock(PoolMutex);
    return btCollisionDispatcher::getNewManifold(Body0, Body1);
}

void FConcurrentContactDispatcher::releaseManifold(btPersistentManifold* Manifold)
{
    std::lock_guard Lock(PoolMutex);
    btCollisionDispatcher::releaseManifold(Manifold);
}
