#include "Engine/Physics/ProxyPairCache.h"

#include <algorithm>

FProxyPairCache::FProxyPairCache()
{
    m_ghostPairCallback = &Partners;
}

FProxyPairCache::~FProxyPairCache() = default;

void FProxyPairCache::setInternalGhostPairCallback(btOverlappingPairCallback* Callback)
{
    Partners.Next = Callback;
}

void FProxyPairCache::GetPairPlaces(const btBroadphaseProxy* Proxy, TArray<int>& OutPlaces)
{
    OutPlaces.clear();
    const auto It = Partners.Of.find(Proxy);
    if (It == Partners.Of.end() || getNumOverlappingPairs() == 0)
    {
        return;
    }
    const btBroadphasePair* First = &getOverlappingPairArray()[0];
    for (btBroadphaseProxy* Other : It->second)
    {
        if (const btBroadphasePair* Pair = findPair(const_cast<btBroadphaseProxy*>(Proxy), Other))
        {
            OutPlaces.push_back(int(Pair - First));
        }
    }
    std::sort(OutPlaces.begin(), OutPlaces.end());
}

btBroadphasePair* FProxyPairCache::addOverlappingPair(btBroadphaseProxy* Proxy0, btBroadphaseProxy* Proxy1)
{
    if (btBroadphasePair* Held = findPair(Proxy0, Proxy1))
    {
        return Held;
    }
    return btHashedOverlappingPairCache::addOverlappingPair(Proxy0, Proxy1);
}

void FProxyPairCache::cleanProxyFromPairs(btBroadphaseProxy* Proxy, btDispatcher* Dispatcher)
{
    // The library walks the pairs from the first and cleans those with Proxy where they stand.
    GetPairPlaces(Proxy, Places);
    for (const int Place : Places)
    {
        cleanOverlappingPair(getOverlappingPairArray()[Place], Dispatcher);
    }
}

void FProxyPairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* Proxy, btDispatcher* Dispatcher)
{
    // The library walks the pairs from the first and takes out each with Proxy, the last pair
    // moving into its place to be looked at next. So the next pair taken out is always Proxy's
    // in the lowest place, and when the last pair was one of Proxy's too, it is now in the place
    // just emptied.
    GetPairPlaces(Proxy, Places);
    size_t Lowest = 0;
    while (Lowest < Places.size())
    {
        const int Place = Places[Lowest];
        const int Last = getNumOverlappingPairs() - 1;
        const btBroadphasePair& Pair = getOverlappingPairArray()[Place];
        removeOverlappingPair(Pair.m_pProxy0, Pair.m_pProxy1, Dispatcher);
        if (Last != Place && Places.back() == Last)
        {
            Places.pop_back();
            Places[Lowest] = Place;
        }
        else
        {
            ++Lowest;
        }
    }
}

btBroadphasePair* FProxyPairCache::FPartners::addOverlappingPair(btBroadphaseProxy* Proxy0, btBroadphaseProxy* Proxy1)
{
    Of[Proxy0].push_back(Proxy1);
    Of[Proxy1].push_back(Proxy0);
    return Next ? Next->addOverlappingPair(Proxy0, Proxy1) : nullptr;
}

void* FProxyPairCache::FPartners::removeOverlappingPair(btBroadphaseProxy* Proxy0, btBroadphaseProxy* Proxy1, btDispatcher* Dispatcher)
{
    const auto Forget = [this](const btBroadphaseProxy* Proxy, const btBroadphaseProxy* Other) {
        const auto It = Of.find(Proxy);
        if (It == Of.end())
        {
            return;
        }
        TArray<btBroadphaseProxy*>& List = It->second;
        const auto At = std::find(List.begin(), List.end(), Other);
        if (At != List.end())
        {
            *At = List.back();
            List.pop_back();
        }
        if (List.empty())
        {
            Of.erase(It);
        }
    };
    Forget(Proxy0, Proxy1);
    Forget(Proxy1, Proxy0);
    return Next ? Next->removeOverlappingPair(Proxy0, Proxy1, Dispatcher) : nullptr;
}

void FProxyPairCache::FPartners::removeOverlappingPairsContainingProxy(btBroadphaseProxy* Proxy, btDispatcher* Dispatcher)
{
    if (Next)
    {
        Next->removeOverlappingPairsContainingProxy(Proxy, Dispatcher);
    }
}
