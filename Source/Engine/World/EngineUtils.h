#pragma once
// Actor iteration: TActorIterator<T>(World) visits every actor of class T (or derived) in
// spawn order, skipping actors being destroyed. Actors spawned while iterating are visited
// too; destroying actors while iterating is safe (they are freed only at the end of frame).
// The world keeps the places of each class's actors until the actors change, so a walk for
// one class looks only at that class's actors.
//
//     for (TActorIterator<AZorvTerrainActor> It(World); It; ++It) { AZorvTerrainActor* T = *It; }
//     for (AZorvPileActor* Pile : TActorRange<AZorvPileActor>(World)) { ... }

#include "Engine/World/World.h"

template <typename T> class TActorIterator
{
public:
    explicit TActorIterator(const UWorld* InWorld, UClass* InClass = nullptr) : World(InWorld), Class(InClass ? InClass : T::StaticClass())
    {
        if (World)
        {
            Places = &World->GetActorPlacesOf(Class);
            PlacesVersion = World->GetActorListVersion();
        }
        Advance(0);
    }
    explicit operator bool() const { return World && Index < World->GetActors().size(); }
    T* operator*() const { return static_cast<T*>(World->GetActors()[Index]); }
    T* operator->() const { return **this; }
    TActorIterator& operator++()
    {
        Advance(Index + 1);
        return *this;
    }
    bool operator!=(const TActorIterator& Other) const { return static_cast<bool>(*this) != static_cast<bool>(Other); }

private:
    friend class TActorRangeEnd;
    void Advance(size_t From)
    {
        Index = From;
        if (!World)
        {
            return;
        }
        const TArray<AActor*>& Actors = World->GetActors();
        if (Places && PlacesVersion == World->GetActorListVersion())
        {
            // The actors are those the class's places were taken from: only those are looked at.
            while (Next < Places->size() && (*Places)[Next] < From)
            {
                ++Next;
            }
            for (; Next < Places->size(); ++Next)
            {
                const AActor* Actor = Actors[(*Places)[Next]];
                if (Actor && !Actor->IsActorBeingDestroyed())
                {
                    Index = (*Places)[Next];
                    return;
                }
            }
            Index = Actors.size();
            return;
        }
        // Actors came or went while iterating: every one from here on is looked at.
        while (Index < Actors.size() && (!Actors[Index] || Actors[Index]->IsActorBeingDestroyed() || !Actors[Index]->IsA(Class)))
        {
            ++Index;
        }
    }
    const UWorld* World = nullptr;
    UClass* Class = nullptr;
    size_t Index = 0;
    const TArray<uint32>* Places = nullptr;
    uint64 PlacesVersion = 0;
    size_t Next = 0;
};

template <typename T> class TActorRange
{
public:
    explicit TActorRange(const UWorld* InWorld) : World(InWorld) {}
    TActorIterator<T> begin() const { return TActorIterator<T>(World); }
    TActorIterator<T> end() const { return TActorIterator<T>(nullptr); }

private:
    const UWorld* World;
};
