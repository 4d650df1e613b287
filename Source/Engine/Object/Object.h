#pragma once
// UObject: the base of every engine object (actors, components, subsystems, save games, data
// definitions). Every object has a class (UClass), a name, an outer (the object it lives in)
// and a slot in the global object table, through which safe handles find it.
//
// Engine objects are created only through NewObject<T>() (or World->SpawnActor<T>() for
// actors) and freed only by the engine: MarkAsGarbage() (Destroy() for actors) marks an object,
// handles read null from then on, and the object is freed at the end of the frame together
// with every object whose outer it is. Game code never calls new or delete on them.
//
// Game thread only, unless a function says otherwise.
//
// Declaring a class:
//
//     class AZorvLamp : public AActor
//     {
//         ZCLASS(AZorvLamp, AActor, Zorvane)   // class path "/Script/Zorvane.ZorvLamp"
//     public:
//         AZorvLamp();                         // defaults and default subobjects
//         float BrightnessLumens = 800.f;
//         static void DeclareProperties(TPropertyBuilder<AZorvLamp>& P)
//         {
//             ZPROP(P, BrightnessLumens).Config();
//         }
//     };

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Name.h"

#include <type_traits>

class UClass;
class UObject;
class UWorld;
template <typename T> class TPropertyBuilder;

/// Object flags. Combined with |.
enum EObjectFlags : uint32
{
    RF_NoFlags = 0,
    RF_ClassDefaultObject = 1u << 0, ///< the class default object: holds the class's default values
    RF_Garbage = 1u << 1,            ///< marked for destruction; freed at the end of the frame
    RF_Transient = 1u << 2,          ///< never saved
    RF_DefaultSubobject = 1u << 3,   ///< made by its outer's constructor with CreateDefaultSubobject
    RF_RootSet = 1u << 4,            ///< kept alive by the engine itself
    RF_BeginDestroyed = 1u << 5,     ///< BeginDestroy has run; the object is being freed
};
inline EObjectFlags operator|(EObjectFlags A, EObjectFlags B) { return EObjectFlags(uint32(A) | uint32(B)); }

/// What NewObject hands to the object being constructed. Engine use only.
struct FObjectConstructContext
{
    UClass* Class = nullptr;
    UObject* Outer = nullptr;
    FName Name;
    int32 NameNumber = INDEX_NONE;
    EObjectFlags Flags = RF_NoFlags;
};

namespace ObjectPrivate
{
/// Pushed by NewObject around the constructor call; consumed by UObject's constructor.
void PushConstructContext(const FObjectConstructContext& Context);
void PopConstructContext();
bool IsChildOf(const UClass* Class, const UClass* Base);
void RefuseClass(const UClass* Class, const UClass* Wanted);
} // namespace ObjectPrivate

/// The registration block a ZCLASS declares; defined in Class.h.
template <typename T> struct TClassRegistrar;

#define ZORV_OBJECT_BODY(ThisClassName, SuperClassName, PackageName, ClassFlagsValue)                   \
public:                                                                                                 \
    using ThisClass = ThisClassName;                                                                    \
    using Super = SuperClassName;                                                                       \
    static UClass* StaticClass();                                                                       \
    static constexpr const char* StaticPackageName() { return "/Script/" #PackageName; }                \
    static constexpr const char* StaticCppName() { return #ThisClassName; }                             \
    static constexpr uint32 StaticDeclaredClassFlags() { return ClassFlagsValue; }                      \
                                                                                                        \
public:

/// Declares an engine class: its class object, its super class and its package (an identifier:
/// Engine, ZorvTerrain, Zorvane). Put it first in the class body. Pair with ZCLASS_IMPL in
/// one source file (it defines StaticClass).
#define ZCLASS(ThisClassName, SuperClassName, PackageName) ZORV_OBJECT_BODY(ThisClassName, SuperClassName, PackageName, 0u)
/// Same as ZCLASS for a class that is never instantiated itself (a base for others).
#define ZCLASS_ABSTRACT(ThisClassName, SuperClassName, PackageName) ZORV_OBJECT_BODY(ThisClassName, SuperClassName, PackageName, 1u)

/// Defines StaticClass of a class declared with ZCLASS and registers the class by name at
/// start-up; place it in the class's source file (one per class).
#define ZCLASS_IMPL(ThisClassName)                                                                      \
    UClass* ThisClassName::StaticClass() { return TClassRegistrar<ThisClassName>::Get(); }               \
    static const bool ZorvClassRegistered_##ThisClassName = TClassRegistrar<ThisClassName>::Register();

class UObject
{
public:
    using ThisClass = UObject;
    static UClass* StaticClass();
    static constexpr const char* StaticPackageName() { return "/Script/Engine"; }
    static constexpr const char* StaticCppName() { return "UObject"; }
    static constexpr uint32 StaticDeclaredClassFlags() { return 0u; }
    static void DeclareProperties(TPropertyBuilder<UObject>&) {}

    /// Only NewObject constructs objects; the constructor picks up class, outer and name.
    UObject();
    virtual ~UObject();
    UObject(const UObject&) = delete;
    UObject& operator=(const UObject&) = delete;

    UClass* GetClass() const { return Class; }
    /// The name; for a generated one ("ZorvLamp_12") this interns it, so prefer GetName.
    FName GetFName() const;
    FString GetName() const;
    /// The outer chain joined by '.', outermost first ("L_Site.ZorvLamp_3.Root").
    FString GetPathName() const;
    UObject* GetOuter() const { return Outer; }
    /// The first outer (not this) of class T, or null.
    template <typename T> T* GetTypedOuter() const;
    /// The world this object lives in, found through its outers; null when none.
    virtual UWorld* GetWorld() const;

    bool IsA(const UClass* SomeBase) const;
    template <typename T> bool IsA() const { return IsA(T::StaticClass()); }

    EObjectFlags GetFlags() const { return Flags; }
    bool HasAnyFlags(EObjectFlags Mask) const { return (uint32(Flags) & uint32(Mask)) != 0; }
    void SetFlags(EObjectFlags Mask) { Flags = Flags | Mask; }
    void ClearFlags(EObjectFlags Mask) { Flags = EObjectFlags(uint32(Flags) & ~uint32(Mask)); }
    bool IsTemplate() const { return HasAnyFlags(RF_ClassDefaultObject); }

    /// Marks the object (and with it every object inside it) for destruction at the end of the
    /// frame. Handles read null from now on. Engine code and the object's owner may call it.
    void MarkAsGarbage();
    bool IsGarbage() const { return HasAnyFlags(RF_Garbage); }
    /// Keeps an object with no other owner alive until RemoveFromRoot (engine singletons).
    void AddToRoot() { SetFlags(RF_RootSet); }
    void RemoveFromRoot() { ClearFlags(RF_RootSet); }

    /// The object's slot in the object table (stable for its life).
    int32 GetUniqueID() const { return InternalIndex; }

    /// Called once after construction, when the class defaults and config values are in place.
    virtual void PostInitProperties() {}
    /// Called once when the object's properties were loaded from an archive or a map.
    virtual void PostLoad() {}
    /// Called right before the object is freed; release what it holds here.
    virtual void BeginDestroy() {}

    /// Reads the class's config properties from its section ("/Script/Zorvane.ZorvLamp") of
    /// the game's config file; SaveConfig writes them back.
    void LoadConfig();
    void SaveConfig();
    /// The config section of the class: its class path.
    FString GetConfigSection() const;

    /// Makes a subobject owned by this object, in a constructor ("Root", "TerrainSync"). The
    /// subobject is created like NewObject<T>(this, Name) and flagged as a default subobject.
    template <typename T> T* CreateDefaultSubobject(FName SubobjectName);

    /// Objects whose outer is this one (creation order until one of them is freed).
    const TArray<UObject*>& GetInnerObjects() const { return Inners; }

private:
    friend class FObjectTable;
    UClass* Class = nullptr;
    UObject* Outer = nullptr;
    FName Name;
    // Generated names are the class name and this number, kept apart so that spawning many
    // objects does not fill the name table.
    int32 NameNumber = INDEX_NONE;
    EObjectFlags Flags = RF_NoFlags;
    int32 InternalIndex = INDEX_NONE;
    int32 SlotInOuter = INDEX_NONE;
    TArray<UObject*> Inners;
};

/// True for a live object: not null and not marked for destruction.
inline bool IsValid(const UObject* Object) { return Object && !Object->IsGarbage(); }

/// Checked downcast: null when Object is null or not a T.
template <typename T> T* Cast(UObject* Object)
{
    return (Object && Object->IsA(T::StaticClass())) ? static_cast<T*>(Object) : nullptr;
}
template <typename T> const T* Cast(const UObject* Object)
{
    return (Object && Object->IsA(T::StaticClass())) ? static_cast<const T*>(Object) : nullptr;
}
/// Downcast that must succeed; a mismatch is a programming error and aborts with a log line.
template <typename T> T* CastChecked(UObject* Object);

/// Creates an object of Class (which must be T or a child of T; null means T) inside Outer
/// (null: the transient package, where it lives until MarkAsGarbage or the end of the run).
/// An empty name gives a unique "ClassName_N". Returns null (with a log line) when Class is
/// not a child of T or cannot be instantiated.
UObject* NewObjectOfClass(UObject* Outer, UClass* Class, FName Name = FName(), EObjectFlags Flags = RF_NoFlags);

template <typename T> T* NewObject(UObject* Outer = nullptr, UClass* Class = nullptr, FName Name = FName(), EObjectFlags Flags = RF_NoFlags)
{
    UClass* UseClass = Class ? Class : T::StaticClass();
    if (Class && !ObjectPrivate::IsChildOf(Class, T::StaticClass()))
    {
        ObjectPrivate::RefuseClass(Class, T::StaticClass());
        return nullptr;
    }
    UObject* Object = NewObjectOfClass(Outer, UseClass, Name, Flags);
    return Object ? static_cast<T*>(Object) : nullptr;
}
template <typename T> T* NewObject(UObject* Outer, FName Name)
{
    return NewObject<T>(Outer, nullptr, Name);
}

/// The class default object of T (read its defaults; never change it at run time).
template <typename T> const T* GetDefault();

/// Finds a live object by path name (GetPathName), or null.
UObject* FindObjectByPath(FStringView PathName);

template <typename T> T* UObject::GetTypedOuter() const
{
    for (UObject* Current = Outer; Current; Current = Current->GetOuter())
    {
        if (Current->IsA(T::StaticClass()))
        {
            return static_cast<T*>(Current);
        }
    }
    return nullptr;
}

template <typename T> T* UObject::CreateDefaultSubobject(FName SubobjectName)
{
    return NewObject<T>(this, nullptr, SubobjectName, RF_DefaultSubobject);
}

namespace ObjectPrivate
{
[[noreturn]] void FailedCast(const UObject* Object, const UClass* Wanted);
}

template <typename T> T* CastChecked(UObject* Object)
{
    T* Result = Cast<T>(Object);
    if (!Result)
    {
        ObjectPrivate::FailedCast(Object, T::StaticClass());
    }
    return Result;
}
