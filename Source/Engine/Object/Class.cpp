/*
 * Keeps the registry of classes and builds each class's default object and property list on first
 * request. RegisterClass fills an array and a lower-case key map, which the lookups then read. A
 * property list combines the class's own declarations with its super's list and is published
 * through an atomic pointer, so later reads take no lock.
 */
#include "Engine/Object/Class.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/StringUtil.h"

#include <algorithm>
#include <cstring>
#include <mutex>

DEFINE_LOG_CATEGORY_STATIC(LogClass, Log, All)

namespace
{
struct FClassRegistry
{
    TArray<UClass*> Classes;
    TMap<FString, UClass*> ByKey; // lower-case path, short name and C++ name
};

FClassRegistry& Registry()
{
    // A local static is constructed on first use, which matters because classes register before
    // main, when a global in this file might not exist yet.
    static FClassRegistry Instance;
    return Instance;
}

std::recursive_mutex& PropertyMutex()
{
    // Recursive because GetPropertyList asks the super class for its list while already holding
    // this lock.
    static std::recursive_mutex Mutex;
    return Mutex;
}

// "AZorvGameMode" becomes "ZorvGameMode", while "Actor" stays whole because its second letter is
// lower-case.
FString StripPrefix(const char* CppName)
{
    FString Name(CppName);
    // A, U, F, E, I, S prefixes followed by an upper-case letter name the kind, not the thing.
    if (Name.size() > 1 && std::strchr("AUFEIS", Name[0]) && Name[1] >= 'A' && Name[1] <= 'Z')
    {
        return Name.substr(1);
    }
    return Name;
}
} // namespace

UClass::UClass(const char* InCppName, const char* InPackage, UClass* InSuper, uint32 InFlags, FFactory InFactory, FDeclareFn InDeclare)
    : Name(StripPrefix(InCppName)), CppName(InCppName), Package(InPackage), Super(InSuper), Flags(InFlags), Factory(InFactory), Declare(InDeclare)
{
    PathName = Package + "." + Name.ToString();
}

bool UClass::IsChildOf(const UClass* Base) const
{
    if (!Base)
    {
        return false;
    }
    for (const UClass* Current = this; Current; Current = Current->Super)
    {
        if (Current == Base)
        {
            return true;
        }
    }
    return false;
}

UObject* UClass::GetDefaultObject() const
{
    if (!DefaultObject && Factory)
    {
        DefaultObject = NewObjectOfClass(nullptr, const_cast<UClass*>(this), FName("Default__" + Name.ToString()), RF_ClassDefaultObject);
    }
    return DefaultObject;
}

const FPropertyList& UClass::GetPropertyList() const
{
    // The acquire load pairs with the release store below: a thread that sees the pointer also
    // sees the finished list and bHasConfigProperties.
    if (const FPropertyList* Ready = PropertiesReady.load(std::memory_order_acquire))
    {
        return *Ready;
    }
    std::lock_guard Lock(PropertyMutex());
    // Checked again under the lock, since another thread may have built the list while this one
    // waited.
    if (!Properties)
    {
        auto List = std::make_unique<FPropertyList>();
        if (Declare)
        {
            Declare(*List);
        }
        List->Finish(Super ? &Super->GetPropertyList() : nullptr);
        for (const FProperty* Property : List->GetProperties())
        {
            bHasConfigProperties = bHasConfigProperties || Property->HasAnyPropertyFlags(CPF_Config);
        }
        Properties = std::move(List);
        PropertiesReady.store(Properties.get(), std::memory_order_release);
    }
    return *Properties;
}

void UClass::RegisterClass(UClass* Class)
{
    FClassRegistry& Reg = Registry();
    if (std::find(Reg.Classes.begin(), Reg.Classes.end(), Class) != Reg.Classes.end())
    {
        return;
    }
    Reg.Classes.push_back(Class);
    for (const FString& Key : {Class->GetPathName(), Class->GetName(), Class->GetCppName()})
    {
        const FString Lower = Str::ToLower(Key);
        // The first class to take a key keeps it. If two packages each have a "Door", the short
        // name finds the one registered first and both paths still work; only a clash of full
        // paths is logged.
        auto [It, bInserted] = Reg.ByKey.emplace(Lower, Class);
        if (!bInserted && It->second != Class && Key == Class->GetPathName())
        {
            UE_LOG(LogClass, Error, "Two classes registered under %s.", Key.c_str());
        }
    }
}

UClass* UClass::FindClass(FStringView PathOrName)
{
    FClassRegistry& Reg = Registry();
    FString Key = Str::ToLower(Str::Trim(PathOrName));
    // "/Script/Zorvane.ZorvGameMode_C" and "Class'/Script/...'" forms are not used; a plain
    // path or name is looked up as given.
    auto It = Reg.ByKey.find(Key);
    return It == Reg.ByKey.end() ? nullptr : It->second;
}

TArray<UClass*> UClass::GetAllClasses()
{
    // A copy is sorted, so the registry keeps its registration order.
    TArray<UClass*> Result = Registry().Classes;
    std::sort(Result.begin(), Result.end(), [](const UClass* A, const UClass* B) { return A->GetPathName() < B->GetPathName(); });
    return Result;
}

TArray<UClass*> UClass::GetDerivedClasses(const UClass* Base, bool bIncludeBase)
{
    TArray<UClass*> Result;
    for (UClass* Class : GetAllClasses())
    {
        // A null Base gives an empty result, because IsChildOf returns false for it.
        if (Class->IsChildOf(Base) && (bIncludeBase || Class != Base))
        {
            Result.push_back(Class);
        }
    }
    return Result;
}
