/*
 * Keeps two process-wide tables: remote calls by class path and name, and call routers by root
 * object. Registration only queues a call; the next Find files the queue by class path before
 * searching. Generated callers use FindRouter to choose between sending a call and running it
 * here.
 */
#include "Engine/Net/NetFunction.h"

#include "Engine/Net/NetTypes.h"
#include "Engine/Object/Class.h"

#include <map>
#include <mutex>

namespace
{
struct FRegistry
{
    // Class path -> call name -> call.
    TMap<FString, TMap<FName, const FNetFunction*>> ByClass;
    // Raw pointers are kept, so a registered description must outlive its registration;
    // ZNET_FUNCTION passes function-local statics.
    TArray<const FNetFunction*> Pending; // registered before their class could be asked its path
};

FRegistry& GetRegistry()
{
    // Built on first use, so registrars in other source files may run before this file's own
    // statics exist.
    static FRegistry Registry;
    return Registry;
}

void ResolvePending(FRegistry& Registry)
{
    for (const FNetFunction* Function : Registry.Pending)
    {
        // For the same class path and name, the later registration replaces the earlier one.
        Registry.ByClass[Function->GetClass()->GetPathName()][Function->Name] = Function;
    }
    Registry.Pending.clear();
}

TMap<const UObject*, INetCallRouter*>& GetRouters()
{
    static TMap<const UObject*, INetCallRouter*> Routers;
    return Routers;
}
} // namespace

void FNetFunctionRegistry::Register(const FNetFunction* Function)
{
    // Class objects may not be complete while static initialisers run, so paths are looked up
    // on first use.
    GetRegistry().Pending.push_back(Function);
}

const FNetFunction* FNetFunctionRegistry::Find(const UClass* Class, FName Name)
{
    FRegistry& Registry = GetRegistry();
    if (!Registry.Pending.empty())
    {
        ResolvePending(Registry);
    }
    // Walks from the class towards its bases, so a derived class's call hides a base's call of the
    // same name.
    for (const UClass* Current = Class; Current; Current = Current->GetSuperClass())
    {
        auto ClassEntry = Registry.ByClass.find(Current->GetPathName());
        if (ClassEntry == Registry.ByClass.end())
        {
            continue;
        }
        auto Found = ClassEntry->second.find(Name);
        if (Found != ClassEntry->second.end())
        {
            return Found->second;
        }
    }
    return nullptr;
}

namespace NetPrivate
{
INetCallRouter* FindRouter(UObject* Object)
{
    TMap<const UObject*, INetCallRouter*>& Routers = GetRouters();
    if (Routers.empty())
    {
        return nullptr;
    }
    // Starts at Object itself, so a root finds its own router; with nested roots the innermost
    // wins.
    for (const UObject* Current = Object; Current; Current = Current->GetOuter())
    {
        auto Found = Routers.find(Current);
        if (Found != Routers.end())
        {
            return Found->second;
        }
    }
    return nullptr;
}

void SetRouter(const UObject* Root, INetCallRouter* Router)
{
    if (Router)
    {
        GetRouters()[Root] = Router;
    }
    else
    {
        // Keys are raw addresses, so remove the entry before Root or its router is destroyed.
        GetRouters().erase(Root);
    }
}

void LogRefusedLocalCall(const UObject* Object, const FNetFunction& Function)
{
    UE_LOG(LogNet, Warning, "%s on %s failed its validation; the call was dropped", Function.Name.ToString().c_str(),
           Object->GetName().c_str());
}
} // namespace NetPrivate
