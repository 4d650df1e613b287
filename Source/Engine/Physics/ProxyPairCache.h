#pragma once
// FProxyPairCache: the broadphase's cache of overlapping pairs, knowing each proxy's own pairs.
//
// When a body leaves the world (and a body is taken out and put back whenever it starts or stops
// simulating, as a pile does when it comes to rest or is woken), the library's cache walks every
// pair it holds twice to find that body's few: once to drop their contact algorithms and once to
// take the pairs out. A busy site has well over a thousand pairs. This cache keeps each proxy's
// partners as pairs come and go, and does both on the body's own pairs alone, in the very order
// the library's walks would: the algorithms are dropped in the order of their pairs' places, and
// each pair taken out leaves the last pair in its place, as in the library, so the pairs' order,
// and with it the order in which the step's manifolds are made and solved, stays the same.
//
// Scene internals (PhysicsScene.cpp gives each scene's broadphase one).

#include "Engine/Core/CoreTypes.h"

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include <unordered_map>

class FProxyPairCache : public btHashedOverlappingPairCache
{
public:
    FProxyPairCache();
    ~FProxyPairCache() override;
    FProxyPairCache(const FProxyPairCache&) = delete;
    FProxyPairCache& operator=(const FProxyPairCache&) = delete;

    /// A pair already held is handed back without asking the filter: the filter only decides
    /// whether a new pair goes in, and the library keeps a held pair whatever it answers. A
    /// moved body's bounds meet mostly the pairs it has, and the filter looks up both bodies.
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* Proxy0, btBroadphaseProxy* Proxy1) override;
    void cleanProxyFromPairs(btBroadphaseProxy* Proxy, btDispatcher* Dispatcher) override;
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* Proxy, btDispatcher* Dispatcher) override;
    /// The callback is told of the pairs after the partners are (the cache has room for one).
    void setInternalGhostPairCallback(btOverlappingPairCallback* Callback) override;

    /// The pairs Proxy is in, as their places in the pair array, lowest first.
    void GetPairPlaces(const btBroadphaseProxy* Proxy, TArray<int>& OutPlaces);

private:
    /// Told of every pair the cache adds and takes out.
    class FPartners : public btOverlappingPairCallback
    {
    public:
        btBroadphasePair* addOverlappingPair(btBroadphaseProxy* Proxy0, btBroadphaseProxy* Proxy1) override;
        void* removeOverlappingPair(btBroadphaseProxy* Proxy0, btBroadphaseProxy* Proxy1, btDispatcher* Dispatcher) override;
        void removeOverlappingPairsContainingProxy(btBroadphaseProxy* Proxy, btDispatcher* Dispatcher) override;

        btOverlappingPairCallback* Next = nullptr;
        std::unordered_map<const btBroadphaseProxy*, TArray<btBroadphaseProxy*>> Of;
    };

    FPartners Partners;
    TArray<int> Places;
};
