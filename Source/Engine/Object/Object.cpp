/*
 * Creates engine objects and answers questions about their identity, such as names, paths and
 * class. NewObjectOfClass pushes a construct context, the class's CreateInstance runs the
 * constructors, and UObject's constructor reads its class, outer, name and flags from the top of
 * that stack. The constructor and destructor tie an object's lifetime to its slot in FObjectTable,
 * which FindObjectByPath walks.
 */
#include "Engine/Object/Object.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Object/ObjectTable.h"

#include <cstdlib>

DEFINE_LOG_CATEGORY_STATIC(LogObject, Log, All)

namespace
{
// A stack, because a constructor that calls CreateDefaultSubobject enters NewObject again before
// its own context is popped. The innermost construction reads the top entry.
thread_local TArray<FObjectConstructContext> GConstructStack;

TMap<FName, int32>& UniqueNameCounters()
{
    static TMap<FName, int32> Counters;
    return Counters;
}
} // namespace

void ObjectPrivate::PushConstructContext(const FObjectConstructContext& Context)
{
    GConstructStack.push_back(Context);
}

void ObjectPrivate::PopConstructContext()
{
    GConstructStack.pop_back();
}

int32 ObjectPrivate::GetIndex(const UObject* Object)
{
    return Object ? Object->GetUniqueID() : INDEX_NONE;
}

bool ObjectPrivate::IsChildOf(const UClass* Class, const UClass* Base)
{
    return Class && Class->IsChildOf(Base);
}

void ObjectPrivate::RefuseClass(const UClass* Class, const UClass* Wanted)
{
    UE_LOG(LogObject, Error, "NewObject: %s is not a %s.", Class ? Class->GetPathName().c_str() : "null", Wanted ? Wanted->GetName().c_str() : "?");
}

void ObjectPrivate::FailedCast(const UObject* Object, const UClass* Wanted)
{
    UE_LOG(LogObject, Fatal, "CastChecked: %s is not a %s.", Object ? Object->GetPathName().c_str() : "null",
           Wanted ? Wanted->GetName().c_str() : "?");
    // Flushed first, because abort ends the process without running destructors or exit handlers.
    FLog::Flush();
    std::abort();
}

ZCLASS_IMPL(UObject)

UObject::UObject()
{
    if (GConstructStack.empty())
    {
        // Only NewObject may construct objects: anything else would live outside the table.
        UE_LOG(LogObject, Fatal, "An engine object was constructed outside NewObject.");
        FLog::Flush();
        std::abort();
    }
    const FObjectConstructContext& Context = GConstructStack.back();
    Class = Context.Class;
    Outer = Context.Outer;
    Name = Context.Name;
    NameNumber = Context.NameNumber;
    Flags = Context.Flags;
    InternalIndex = FObjectTable::Get().Register(this);
    if (Outer)
    {
        // The index is taken before the push, so it is this object's own position;
        // FObjectTable::FreeTree uses it to unlink the object without searching Inners.
        SlotInOuter = static_cast<int32>(Outer->Inners.size());
        Outer->Inners.push_back(this);
    }
}

UObject::~UObject()
{
    // Frees the slot and changes its serial, so handles to this object stop resolving. The outer's
    // Inners is not touched here; FreeTree unlinks the root of the tree before deleting.
    FObjectTable::Get().Unregister(InternalIndex);
}

FName UObject::GetFName() const
{
    return NameNumber == INDEX_NONE ? Name : FName(GetName());
}

FString UObject::GetName() const
{
    if (NameNumber == INDEX_NONE)
    {
        return Name.ToString();
    }
    return Name.ToString() + "_" + std::to_string(NameNumber);
}

FString UObject::GetPathName() const
{
    if (!Outer)
    {
        return GetName();
    }
    return Outer->GetPathName() + "." + GetName();
}

UWorld* UObject::GetWorld() const
{
    return Outer ? Outer->GetWorld() : nullptr;
}

bool UObject::IsA(const UClass* SomeBase) const
{
    return Class && Class->IsChildOf(SomeBase);
}

void UObject::MarkAsGarbage()
{
    FObjectTable::Get().MarkGarbage(this);
}

FString UObject::GetConfigSection() const
{
    return Class ? Class->GetPathName() : FString();
}

UObject* NewObjectOfClass(UObject* Outer, UClass* Class, FName Name, EObjectFlags Flags)
{
    if (!Class)
    {
        UE_LOG(LogObject, Error, "NewObject: no class given.");
        return nullptr;
    }
    // The class default object is exempt, so a class that cannot be instantiated can still have
    // one.
    if (!Class->CanInstantiate() && !(Flags & RF_ClassDefaultObject))
    {
        UE_LOG(LogObject, Error, "NewObject: class %s cannot be instantiated.", Class->GetPathName().c_str());
        return nullptr;
    }
    // FreeTree lists the whole tree before it calls BeginDestroy, so an inner added from then on
    // would be missed and left with a dangling Outer.
    if (Outer && Outer->HasAnyFlags(RF_BeginDestroyed))
    {
        UE_LOG(LogObject, Error, "NewObject: the outer of a new %s is being destroyed.", Class->GetName().c_str());
        return nullptr;
    }
    int32 NameNumber = INDEX_NONE;
    if (Name.IsNone())
    {
        Name = Class->GetFName();
        // Counts per class name, whatever the outer: the first unnamed ZorvLamp becomes
        // ZorvLamp_0, the next ZorvLamp_1. Numbers are not handed back when objects are freed.
        NameNumber = UniqueNameCounters()[Name]++;
    }
    ObjectPrivate::PushConstructContext(FObjectConstructContext{Class, Outer, Name, NameNumber, Flags});
    UObject* Object = Class->CreateInstance();
    ObjectPrivate::PopConstructContext();
    if (!Object)
    {
        return nullptr;
    }
    // Config values are applied after every constructor has run, so they override constructor
    // defaults, and before PostInitProperties, which can rely on them.
    if (!(Flags & RF_ClassDefaultObject) && Class->HasConfigProperties())
    {
        Object->LoadConfig();
    }
    Object->PostInitProperties();
    return Object;
}

UObject* FindObjectByPath(FStringView PathName)
{
    // A path ends with its object's own name, after a dot unless it is the whole path: that
    // cheap test passes over nearly every object before its whole path is spelled out (a
    // lookup that finds nothing looks at every object in the world).
    const auto MayBeNamed = [PathName](const FString& Name) {
        // For "L_Site.ZorvLamp_3.Root" (22 characters) and the name "Root", the tail from 18
        // matches and character 17 is the dot. The name "oot" fails, as 'R' precedes it.
        return Name.size() <= PathName.size() && Str::EqualsIgnoreCase(PathName.substr(PathName.size() - Name.size()), Name) &&
               (Name.size() == PathName.size() || PathName[PathName.size() - Name.size() - 1] == '.');
    };
    UObject* Found = nullptr;
    FObjectTable::Get().ForEachObject([&](UObject* Object) {
        // The visitor cannot stop the walk, so once Found is set the remaining objects are skipped
        // cheaply.
        if (!Found && !Object->IsGarbage() && MayBeNamed(Object->GetName()) && Str::EqualsIgnoreCase(Object->GetPathName(), PathName))
        {
            Found = Object;
        }
    });
    return Found;
}
