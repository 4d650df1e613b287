#pragma once
// UClass: the class of an engine object. Classes register by name at start-up (ZCLASS_IMPL),
// so that maps, save games and the net layer can create objects from a class path
// ("/Script/Zorvane.ZorvGameMode"). A class knows its super class, its properties (its own
// and its bases', base first) and its class default object (the defaults its constructor
// sets). Registration happens before main; lookups are for the game thread.

#include "Engine/Object/Object.h"
#include "Engine/Object/Property.h"

#include <atomic>
#include <type_traits>

enum EClassFlags : uint32
{
    CLASS_None = 0,
    CLASS_Abstract = 1u << 0, ///< never instantiated (a base for others)
};

class UClass
{
public:
    using FFactory = UObject* (*)();
    using FDeclareFn = void (*)(FPropertyList&);

    UClass(const char* InCppName, const char* InPackage, UClass* InSuper, uint32 InFlags, FFactory InFactory, FDeclareFn InDeclare);

    /// The name without its prefix letter ("ZorvGameMode" for AZorvGameMode).
    FName GetFName() const { return Name; }
    FString GetName() const { return Name.ToString(); }
    const FString& GetCppName() const { return CppName; }
    /// "/Script/Zorvane".
    const FString& GetPackageName() const { return Package; }
    /// "/Script/Zorvane.ZorvGameMode".
    const FString& GetPathName() const { return PathName; }
    UClass* GetSuperClass() const { return Super; }
    bool IsChildOf(const UClass* Base) const;
    template <typename T> bool IsChildOf() const { return IsChildOf(T::StaticClass()); }
    bool HasAnyClassFlags(uint32 Mask) const { return (Flags & Mask) != 0; }
    /// False for abstract classes and those without a default constructor.
    bool CanInstantiate() const { return Factory != nullptr && !HasAnyClassFlags(CLASS_Abstract); }

    /// The class default object, made on first request (null for abstract classes).
    UObject* GetDefaultObject() const;
    template <typename T> T* GetDefaultObject() const { return Cast<T>(GetDefaultObject()); }

    const FPropertyList& GetPropertyList() const;
    const TArray<const FProperty*>& GetProperties() const { return GetPropertyList().GetProperties(); }
    const FProperty* FindProperty(FName PropertyName) const { return GetPropertyList().FindProperty(PropertyName); }
    /// True when any property (own or inherited) is a config property.
    bool HasConfigProperties() const
    {
        GetPropertyList();
        return bHasConfigProperties;
    }

    /// Finds a class by path ("/Script/Zorvane.ZorvGameMode"), by short name ("ZorvGameMode") or
    /// by C++ name ("AZorvGameMode"), case-insensitive. Null when none is registered.
    static UClass* FindClass(FStringView PathOrName);
    /// Every registered class, in path order.
    static TArray<UClass*> GetAllClasses();
    /// Every registered class that is Base or derives from it, in path order.
    static TArray<UClass*> GetDerivedClasses(const UClass* Base, bool bIncludeBase = false);

    // Engine use.
    UObject* CreateInstance() const { return Factory ? Factory() : nullptr; }
    static void RegisterClass(UClass* Class);

private:
    FName Name;
    FString CppName;
    FString Package;
    FString PathName;
    UClass* Super = nullptr;
    uint32 Flags = 0;
    FFactory Factory = nullptr;
    FDeclareFn Declare = nullptr;
    mutable TUniquePtr<FPropertyList> Properties;
    mutable std::atomic<const FPropertyList*> PropertiesReady{nullptr};
    mutable bool bHasConfigProperties = false;
    mutable UObject* DefaultObject = nullptr;
};

template <typename T> struct TClassRegistrar
{
    static UClass* Get()
    {
        static UClass* Class = Make();
        return Class;
    }
    static bool Register()
    {
        UClass::RegisterClass(Get());
        return true;
    }

private:
    static UClass* Make()
    {
        UClass::FFactory Factory = nullptr;
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        {
            Factory = []() -> UObject* { return new T(); };
        }
        UClass::FDeclareFn Declare = nullptr;
        if constexpr (PropertyPrivate::HasOwnProperties<T>)
        {
            Declare = [](FPropertyList& List) {
                TPropertyBuilder<T> Builder(List);
                T::DeclareProperties(Builder);
            };
        }
        UClass* SuperClass = nullptr;
        if constexpr (!std::is_same_v<T, UObject>)
        {
            SuperClass = T::Super::StaticClass();
        }
        static UClass Class(T::StaticCppName(), T::StaticPackageName(), SuperClass, T::StaticDeclaredClassFlags(), Factory, Declare);
        return &Class;
    }
};

template <typename T> const T* GetDefault()
{
    return static_cast<const T*>(T::StaticClass()->GetDefaultObject());
}

template <typename T> const T* TSubclassOf<T>::GetDefaultObject() const
{
    return Class ? static_cast<const T*>(Class->GetDefaultObject()) : nullptr;
}

template <typename T> T* TSoftObjectPtr<T>::Get() const
{
    return Cast<T>(Path.TryLoad());
}

template <typename T> UClass* TSoftClassPtr<T>::Get() const
{
    UClass* Class = Path.ResolveClass();
    return (Class && Class->IsChildOf(T::StaticClass())) ? Class : nullptr;
}
