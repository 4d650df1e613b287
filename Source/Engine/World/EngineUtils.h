#pragma once
// Actor iteration: TActorIterator<T>(World) visits every actor of class T (or derived) in
// spawn order, skipping actors being destroyed. Actors spawned while iterating are visited
// too; destroying actors while iterating is safe (they are freed only at the end of frame).
//
//     for (TActorIterator<AZorvTerrainActor> It(World); It; ++It) { AZorvTerrainActor* T = *It; }
//     for (AZorvPileActor* Pile : TActorRange<AZorvPileActor>(World)) { ... }

#include "Engine/World/World.h"

template <typename T> class TActorIterator
{
public:
    explicit TActorIterator(const UWorld* InWorld, UClass* InClass = nullptr) : World(InWorld), Class(InClass ? InClass : T::StaticClass())
    {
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
        while (Index < Actors.size() && (!Actors[Index] || Actors[Index]->IsActorBeingDestroyed() || !Actors[Index]->IsA(Class)))
        {
            ++Index;
        }
    }
    const UWorld* World = nullptr;
    UClass* Class = nullptr;
    size_t Index = 0;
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
