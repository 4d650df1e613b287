/*
 * Builds and tears down the subsystems belonging to one owner. Initialize records the owner and
 * base class and passes each instantiable derived class to Create, while InitializeDependency lets
 * a subsystem request another from within its own Initialize. Both routes meet in Create, which
 * hands back an existing instance instead of making a second. Deinitialize walks the stored list
 * backwards and empties it.
 */
#include "Engine/World/Subsystem.h"

#include "Engine/Core/Log.h"

#include <algorithm>

DEFINE_LOG_CATEGORY_STATIC(LogSubsystem, Log, All)

ZCLASS_IMPL(USubsystem)

USubsystem* FSubsystemCollectionBase::GetSubsystem(const UClass* Class) const
{
    // An exact match wins over a derived instance stored earlier, hence two passes.
    for (const TObjectPtr<USubsystem>& Subsystem : Subsystems)
    {
        if (USubsystem* S = Subsystem.Get(); S && S->GetClass() == Class)
        {
            return S;
        }
    }
    for (const TObjectPtr<USubsystem>& Subsystem : Subsystems)
    {
        if (USubsystem* S = Subsystem.Get(); S && S->IsA(Class))
        {
            return S;
        }
    }
    return nullptr;
}

USubsystem* FSubsystemCollectionBase::Create(UClass* Class)
{
    // GetSubsystem may answer with a derived instance; only the exact class counts here, so a base
    // class still gets its own object.
    if (USubsystem* Existing = GetSubsystem(Class); Existing && Existing->GetClass() == Class)
    {
        return Existing;
    }
    if (std::find(Initializing.begin(), Initializing.end(), Class) != Initializing.end())
    {
        UE_LOG(LogSubsystem, Error, "Subsystem %s depends on itself.", Class->GetName().c_str());
        return nullptr;
    }
    const USubsystem* Default = Cast<USubsystem>(Class->GetDefaultObject());
    if (!Default || !Default->ShouldCreateSubsystem(Outer))
    {
        return nullptr;
    }
    USubsystem* Subsystem = NewObject<USubsystem>(Outer, Class, Class->GetFName());
    if (!Subsystem)
    {
        return nullptr;
    }
    Initializing.push_back(Class);
    Subsystems.push_back(Subsystem);
    Subsystem->Initialize(*this);
    Initializing.pop_back();
    return Subsystem;
}

USubsystem* FSubsystemCollectionBase::InitializeDependency(UClass* Class)
{
    if (!Class || !Class->IsChildOf(BaseClass))
    {
        return nullptr;
    }
    return Create(Class);
}

void FSubsystemCollectionBase::Initialize(UObject* InOuter, UClass* InBaseClass)
{
    Outer = InOuter;
    BaseClass = InBaseClass;
    // A class already made as a dependency comes round again here, and Create returns it
    // unchanged.
    for (UClass* Class : UClass::GetDerivedClasses(BaseClass))
    {
        if (Class->CanInstantiate())
        {
            Create(Class);
        }
    }
}

void FSubsystemCollectionBase::Deinitialize()
{
    // Reverse order of creation: dependencies outlive what depends on them.
    for (auto It = Subsystems.rbegin(); It != Subsystems.rend(); ++It)
    {
        if (USubsystem* Subsystem = It->Get())
        {
            Subsystem->Deinitialize();
            Subsystem->MarkAsGarbage();
        }
    }
    Subsystems.clear();
}
