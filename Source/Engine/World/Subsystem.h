#pragma once
// Subsystems: engine-made singletons that live as long as their owner (a world or the game
// instance). The owner creates one of every registered, non-abstract subclass of its
// subsystem base whose ShouldCreateSubsystem agrees, in class-path order, calls Initialize,
// and Deinitialize before it goes. Game thread only.

#include "Engine/Object/Class.h"

class FSubsystemCollectionBase;

class USubsystem : public UObject
{
    ZCLASS_ABSTRACT(USubsystem, UObject, Engine)
public:
    /// Asked on the class default object with the would-be owner; false skips this class.
    virtual bool ShouldCreateSubsystem(UObject* Outer) const { (void)Outer; return true; }
    virtual void Initialize(FSubsystemCollectionBase& Collection) { (void)Collection; }
    virtual void Deinitialize() {}
};

/// The subsystems of one owner.
class FSubsystemCollectionBase
{
public:
    /// From Initialize: makes sure the subsystem of Class is created and initialised first.
    USubsystem* InitializeDependency(UClass* Class);
    template <typename T> T* InitializeDependency() { return Cast<T>(InitializeDependency(T::StaticClass())); }

    /// The subsystem of Class (exact or derived), or null.
    USubsystem* GetSubsystem(const UClass* Class) const;
    const TArray<TObjectPtr<USubsystem>>& GetAll() const { return Subsystems; }

    // Owner use.
    void Initialize(UObject* InOuter, UClass* InBaseClass);
    void Deinitialize();

private:
    USubsystem* Create(UClass* Class);
    UObject* Outer = nullptr;
    UClass* BaseClass = nullptr;
    TArray<TObjectPtr<USubsystem>> Subsystems;
    TArray<UClass*> Initializing;
};
