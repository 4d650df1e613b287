#include "Engine/Physics/ProxyPairCache.h"

#include <BulletCollision/BroadphaseCollision/btCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <new>
#include <random>
#include <utility>
#include <vector>

namespace
{
using FPairKey = std::pair<int, int>;

/// Stands for a pair's contact algorithm: only what it is for is looked at.
class FTagAlgorithm : public btCollisionAlgorithm
{
public:
    void processCollision(const btCollisionObjectWrapper*, const btCollisionObjectWrapper*, const btDispatcherInfo&, btManifoldResult*) override {}
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&, btManifoldResult*) override { return 1; }
    void getAllContactManifolds(btManifoldArray&) override {}
};

/// Writes down, in order, the pair of each algorithm the cache drops.
class FLoggingDispatcher : public btCollisionDispatcher
{
public:
    explicit FLoggingDispatcher(btCollisionConfiguration* Config) : btCollisionDispatcher(Config) {}
    void freeCollisionAlgorithm(void* Ptr) override
    {
        const auto It = PairOf.find(Ptr);
        Freed.push_back(It != PairOf.end() ? It->second : FPairKey(-1, -1));
    }
    std::map<const void*, FPairKey> PairOf;
    std::vector<FPairKey> Freed;
};

/// Turns away the pairs whose ids add up to Phase, modulo 5.
class FPhaseFilter : public btOverlapFilterCallback
{
public:
    bool needBroadphaseCollision(btBroadphaseProxy* A, btBroadphaseProxy* B) const override
    {
        return (A->m_uniqueId + B->m_uniqueId) % 5 != Phase;
    }
    int Phase = 0;
};

FPairKey KeyOf(const btBroadphasePair& Pair)
{
    return {Pair.m_pProxy0->m_uniqueId, Pair.m_pProxy1->m_uniqueId};
}

std::vector<FPairKey> PairsOf(btOverlappingPairCache& Cache)
{
    std::vector<FPairKey> Out;
    for (int I = 0; I < Cache.getNumOverlappingPairs(); ++I)
    {
        Out.push_back(KeyOf(Cache.getOverlappingPairArray()[I]));
    }
    return Out;
}
} // namespace

TEST(ProxyPairCache, DropsAndTakesOutAProxysPairsInTheOrderOfTheLibrarysWalkOfThemAll)
{
    // The same run of pairs added (new ones, and ones held met again, under a filter whose
    // answers change) and taken out, and proxies leaving (their pairs' algorithms dropped, then
    // the pairs taken out, as when a body leaves the world), on this cache and on the library's
    // own: after every change both hold the same pairs in the same places, and both dropped the
    // same algorithms in the same order.
    btDefaultCollisionConfiguration Config;
    FLoggingDispatcher LibraryDispatcher(&Config);
    FLoggingDispatcher OurDispatcher(&Config);
    FLoggingDispatcher* Dispatchers[2] = {&LibraryDispatcher, &OurDispatcher};
    btHashedOverlappingPairCache Library;
    FProxyPairCache Ours;
    btOverlappingPairCache* Caches[2] = {&Library, &Ours};
    // What the filter turns away changes during the run, with pairs it now turns away held.
    FPhaseFilter Filter;
    Library.setOverlapFilterCallback(&Filter);
    Ours.setOverlapFilterCallback(&Filter);

    constexpr int NumProxies = 48;
    std::deque<btBroadphaseProxy> Proxies;
    int NextId = 1;
    const auto NewProxy = [&] {
        Proxies.emplace_back(btVector3(0, 0, 0), btVector3(1, 1, 1), nullptr, int(btBroadphaseProxy::DefaultFilter),
                             int(btBroadphaseProxy::AllFilter));
        Proxies.back().m_uniqueId = NextId++;
        return &Proxies.back();
    };
    std::vector<btBroadphaseProxy*> Live;
    for (int I = 0; I < NumProxies; ++I)
    {
        Live.push_back(NewProxy());
    }
    // The cache ends an algorithm it drops itself (its destructor, then the dispatcher's free),
    // so each is made in storage of its own that the test only frees.
    struct FAlgorithmStorage
    {
        alignas(FTagAlgorithm) unsigned char Bytes[sizeof(FTagAlgorithm)];
    };
    std::deque<FAlgorithmStorage> Algorithms;

    std::mt19937 Random(20261230);
    int Removed = 0;
    int MovedIntoPlace = 0;
    int HeldTurnedAway = 0;
    for (int Op = 0; Op < 4000; ++Op)
    {
        Filter.Phase = (Op / 100) % 5;
        const int Kind = int(Random() % 10);
        const auto Pick = [&] { return Live[Random() % Live.size()]; };
        if (Kind < 6)
        {
            // A new pair, or now and then one already held met again.
            btBroadphaseProxy* A = Pick();
            btBroadphaseProxy* B = Pick();
            if (Kind == 5 && Library.getNumOverlappingPairs() > 0)
            {
                const btBroadphasePair& Held = Library.getOverlappingPairArray()[int(Random() % uint32(Library.getNumOverlappingPairs()))];
                A = Held.m_pProxy1;
                B = Held.m_pProxy0;
            }
            const bool bAlgorithm = Random() % 3 != 0;
            const bool bTurnedAway = A != B && !Filter.needBroadphaseCollision(A, B);
            const bool bHeldTurnedAway = bTurnedAway && Library.findPair(A, B);
            HeldTurnedAway += bHeldTurnedAway ? 1 : 0;
            for (int C = 0; C < 2; ++C)
            {
                btBroadphasePair* Pair = A != B ? Caches[C]->addOverlappingPair(A, B) : nullptr;
                // The one difference: a held pair the filter now turns away comes back from this
                // cache where the library's answers none (the broadphase asks only to add).
                EXPECT_EQ(Pair == nullptr, A == B || (bTurnedAway && !(C == 1 && bHeldTurnedAway)));
                if (Pair && bAlgorithm && !Pair->m_algorithm && !bHeldTurnedAway)
                {
                    Algorithms.emplace_back();
                    Pair->m_algorithm = new (Algorithms.back().Bytes) FTagAlgorithm();
                    Dispatchers[C]->PairOf[Pair->m_algorithm] = KeyOf(*Pair);
                }
            }
        }
        else if (Kind < 8 && Library.getNumOverlappingPairs() > 0)
        {
            const btBroadphasePair& Pair = Library.getOverlappingPairArray()[int(Random() % uint32(Library.getNumOverlappingPairs()))];
            btBroadphaseProxy* A = Pair.m_pProxy0;
            btBroadphaseProxy* B = Pair.m_pProxy1;
            for (int C = 0; C < 2; ++C)
            {
                Caches[C]->removeOverlappingPair(A, B, Dispatchers[C]);
            }
        }
        else
        {
            // A proxy leaves; another takes its place in the list of those that can pair.
            const size_t At = Random() % Live.size();
            btBroadphaseProxy* Leaving = Live[At];
            const int Before = Library.getNumOverlappingPairs();
            TArray<int> Places;
            Ours.GetPairPlaces(Leaving, Places);
            // Its last pair is the array's last, moved into the place of one of its own.
            MovedIntoPlace += Places.size() > 1 && Places.back() == Before - 1 ? 1 : 0;
            for (int C = 0; C < 2; ++C)
            {
                Caches[C]->cleanProxyFromPairs(Leaving, Dispatchers[C]);
                Caches[C]->removeOverlappingPairsContainingProxy(Leaving, Dispatchers[C]);
            }
            Removed += Before - Library.getNumOverlappingPairs();
            Ours.GetPairPlaces(Leaving, Places);
            EXPECT_TRUE(Places.empty());
            Live[At] = NewProxy();
        }
        ASSERT_EQ(PairsOf(Ours), PairsOf(Library)) << "after change " << Op;
        ASSERT_EQ(OurDispatcher.Freed, LibraryDispatcher.Freed) << "after change " << Op;
    }
    // The run did take out many pairs with their proxies, some of them with the last pair its
    // proxy's own, dropped algorithms, and asked again for pairs held that the filter now turns
    // away.
    EXPECT_GT(Removed, 500);
    EXPECT_GT(MovedIntoPlace, 8);
    EXPECT_GT(LibraryDispatcher.Freed.size(), size_t(500));
    EXPECT_GT(HeldTurnedAway, 30);
}
