#pragma once
// Property lists: each reflected class or struct lists its properties once, in a static
// DeclareProperties function, and that one list drives the save archive (TaggedArchive.h),
// JSON (maps and data files, PropertyJson.h), config values (UObject::LoadConfig) and
// replication (the net layer reads the replicated properties in their list order).
//
//     static void DeclareProperties(TPropertyBuilder<AZorvCharacter>& P)
//     {
//         ZPROP(P, SpoilLitres).Replicated();                 // replicated, no notification
//         ZPROP(P, Held).Replicated().RepNotify(&AZorvCharacter::OnRep_Held);
//         ZPROP(P, WalkSpeedCmPerSec).Config();               // read from the config section
//         ZPROP(P, CachedPath).Transient();                   // never saved
//     }
//
// Supported value types: bool, int8..int64, uint8..uint64, float, double, enums (by name with
// ZENUM), FString, FName, FText, the math types (FVector, FVector3f, FVector2D, FIntVector,
// FIntPoint, FRotator, FQuat, FTransform, FBox, FColor, FLinearColor), structs that declare
// ZSTRUCT, TArray, TMap, TSortedMap, TSet of those, TObjectPtr / TWeakObjectPtr / raw object
// pointers (saved as paths), TSubclassOf (class path), FSoftObjectPath, FSoftClassPath,
// TSoftObjectPtr and TSoftClassPtr (path text). A type outside that list does not compile.
//
// Property lists are built once, on first use, and never change; any thread may read them.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/MathFwd.h"
#include "Engine/Core/Name.h"
#include "Engine/Object/EnumInfo.h"
#include "Engine/Object/Object.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Object/SubclassOf.h"

#include <nlohmann/json_fwd.hpp>

#include <type_traits>

class FArchiveReader;
class FArchiveWriter;
class FText;
class UClass;
class UObject;
class UScriptStruct;

/// Property flags.
enum EPropertyFlags : uint64
{
    CPF_None = 0,
    CPF_Edit = 1ull << 0,        ///< editable in data files and maps (informational)
    CPF_Config = 1ull << 1,      ///< read from and written to the class's config section
    CPF_Transient = 1ull << 2,   ///< never saved or loaded by the tagged archive or JSON
    CPF_Net = 1ull << 3,         ///< replicated to clients
    CPF_RepNotify = 1ull << 4,   ///< has an OnRep_ notification
    CPF_SaveGame = 1ull << 5,    ///< marked for save games (informational: all non-transient are saved)
};

/// When a replicated property is sent.
enum ELifetimeCondition : uint8
{
    COND_None = 0,        ///< always, when changed
    COND_InitialOnly,     ///< only with the actor's first update
    COND_OwnerOnly,       ///< only to the owning connection
    COND_SkipOwner,       ///< to everyone but the owner
    COND_SimulatedOnly,   ///< only to simulated proxies
    COND_AutonomousOnly,  ///< only to the autonomous proxy
};

enum class EPropertyKind : uint8
{
    Bool,
    Int8,
    Int16,
    Int32,
    Int64,
    UInt8,
    UInt16,
    UInt32,
    UInt64,
    Float,
    Double,
    Enum,
    String,
    Name,
    Text,
    Struct, ///< a ZSTRUCT or one of the math types
    Array,
    Map,
    Set,
    Object,     ///< a reference to a live object, saved as its path
    Class,      ///< TSubclassOf / UClass*
    SoftObject, ///< a soft object or class path
};

/// How one value type is saved, loaded, compared and copied. One instance per type.
class FPropertyType
{
public:
    virtual ~FPropertyType() = default;
    virtual EPropertyKind GetKind() const = 0;
    /// The type tag written to the archive ("IntProperty", "ArrayProperty(StrProperty)").
    virtual FString GetTypeName() const = 0;
    virtual void Write(FArchiveWriter& Ar, const void* Value) const = 0;
    /// Reads a value written by Write. Returns false on malformed input (the value may then be
    /// partly changed; the tagged archive restores the default for that property).
    virtual bool Read(FArchiveReader& Ar, void* Value) const = 0;
    virtual bool Identical(const void* A, const void* B) const = 0;
    virtual void Copy(void* Dest, const void* Src) const = 0;
    virtual void ToJson(const void* Value, nlohmann::json& Out) const = 0;
    /// Reads a JSON value; on a mismatch returns false with a reason, the value unchanged.
    virtual bool FromJson(const nlohmann::json& In, void* Value, FString& OutError) const = 0;
    /// For arrays and sets: the element type; for maps: the key type.
    virtual const FPropertyType* GetInnerType() const { return nullptr; }
    /// For maps: the value type.
    virtual const FPropertyType* GetValueType() const { return nullptr; }
    /// For structs: their layout.
    virtual const UScriptStruct* GetStruct() const { return nullptr; }
};

/// One property of a class or struct.
class FProperty
{
public:
    virtual ~FProperty() = default;

    FName GetFName() const { return Name; }
    const FString& GetName() const { return Name.ToString(); }
    const FPropertyType* GetType() const { return Type; }
    EPropertyKind GetKind() const { return Type->GetKind(); }
    uint64 GetPropertyFlags() const { return Flags; }
    bool HasAnyPropertyFlags(uint64 Mask) const { return (Flags & Mask) != 0; }
    bool IsReplicated() const { return HasAnyPropertyFlags(CPF_Net); }
    ELifetimeCondition GetRepCondition() const { return RepCondition; }
    /// Position in its class's (or struct's) full list, base class properties first.
    int32 GetIndex() const { return Index; }
    /// Position among the replicated properties of its class, base class first; INDEX_NONE
    /// when not replicated.
    int32 GetRepIndex() const { return RepIndex; }

    /// The value's address inside Container: for a class property Container is the object
    /// (as UObject*), for a struct property the struct itself.
    virtual void* ContainerPtrToValuePtr(void* Container) const = 0;
    const void* ContainerPtrToValuePtr(const void* Container) const { return ContainerPtrToValuePtr(const_cast<void*>(Container)); }

    /// Calls the OnRep notification (net layer, on clients, after new values were applied);
    /// OldValue points to a value of the property's type holding what it was before.
    void CallRepNotify(UObject* Object, const void* OldValue) const
    {
        if (RepNotify)
        {
            RepNotify(Object, OldValue);
        }
    }
    bool HasRepNotify() const { return static_cast<bool>(RepNotify); }

    /// A default-constructed value of the property's type on the heap, and its release. The net
    /// layer keeps the value a property had before an update in one, for OnRep notifications.
    virtual void* NewValue() const { return nullptr; }
    virtual void DeleteValue(void* Value) const { (void)Value; }

    /// The value as text (config files): numbers, names and strings plainly, bools as
    /// "True"/"False", enums by name, everything else as JSON text.
    FString ExportText(const void* Container) const;
    /// Reads a value written by ExportText; false (value unchanged) when the text does not fit.
    bool ImportText(FStringView Text, void* Container) const;

    // Set up by TPropertyBuilder.
    FName Name;
    const FPropertyType* Type = nullptr;
    uint64 Flags = CPF_None;
    ELifetimeCondition RepCondition = COND_None;
    int32 Index = INDEX_NONE;
    int32 RepIndex = INDEX_NONE;
    TFunction<void(UObject*, const void*)> RepNotify;
};

/// The ordered properties of a class or struct.
class FPropertyList
{
public:
    /// Every property, base class first, in declaration order.
    const TArray<const FProperty*>& GetProperties() const { return All; }
    /// The replicated ones, in the same order.
    const TArray<const FProperty*>& GetReplicatedProperties() const { return Replicated; }
    const FProperty* FindProperty(FName Name) const;

    // Building (engine use).
    void AddOwned(TUniquePtr<FProperty> Property) { Owned.push_back(std::move(Property)); }
    void Finish(const FPropertyList* Base);

private:
    TArray<TUniquePtr<FProperty>> Owned;
    TArray<const FProperty*> All;
    TArray<const FProperty*> Replicated;
};

// ---------------------------------------------------------------------------------------------
// Value types
// ---------------------------------------------------------------------------------------------

/// TPropertyTypeOf<V>::Get() gives the FPropertyType of V. Leaf types are defined in
/// PropertyTypes.cpp; containers, structs, enums and object references below.
template <typename V, typename Enable = void> struct TPropertyTypeOf;

#define ZORV_DECLARE_LEAF_PROPERTY_TYPE(Type)                                                               \
    template <> struct TPropertyTypeOf<Type>                                                                \
    {                                                                                                       \
        static const FPropertyType* Get();                                                                  \
    };
ZORV_DECLARE_LEAF_PROPERTY_TYPE(bool)
ZORV_DECLARE_LEAF_PROPERTY_TYPE(int8)
ZORV_DECLARE_LEAF_PROPERTY_TYPE(int16)
ZORV_DECLARE_LEAF_PROPERTY_TYPE(int32)
ZORV_DECLARE_LEAF_PROPERTY_TYPE(int64)
ZORV_DECLARE_LEAF_PROPERTY_TYPE(uint8)
ZORV_DECLARE_LEAF_PROPERTY_TYPE(uint16)
ZORV_DECLARE_LEAF_PROPERTY_TYPE(uint32)
ZORV_DECLARE_LEAF_PROPERTY_TYPE(uint64)
ZORV_DECLARE_LEAF_PROPERTY_TYPE(float)
ZORV_DECLARE_LEAF_PROPERTY_TYPE(double)
ZORV_DECLARE_LEAF_PROPERTY_TYPE(FString)
ZORV_DECLARE_LEAF_PROPERTY_TYPE(FName)
ZORV_DECLARE_LEAF_PROPERTY_TYPE(FText)
ZORV_DECLARE_LEAF_PROPERTY_TYPE(FVector)
ZORV_DECLARE_LEAF_PROPERTY_TYPE(FVector3f)
ZORV_DECLARE_LEAF_PROPERTY_TYPE(FVector2D)
ZORV_DECLARE_LEAF_PROPERTY_TYPE(FIntVector)
ZORV_DECLARE_LEAF_PROPERTY_TYPE(FIntPoint)
ZORV_DECLARE_LEAF_PROPERTY_TYPE(FRotator)
ZORV_DECLARE_LEAF_PROPERTY_TYPE(FQuat)
ZORV_DECLARE_LEAF_PROPERTY_TYPE(FTransform)
ZORV_DECLARE_LEAF_PROPERTY_TYPE(FBox)
ZORV_DECLARE_LEAF_PROPERTY_TYPE(FColor)
ZORV_DECLARE_LEAF_PROPERTY_TYPE(FLinearColor)
ZORV_DECLARE_LEAF_PROPERTY_TYPE(FSoftObjectPath)
ZORV_DECLARE_LEAF_PROPERTY_TYPE(FSoftClassPath)
#undef ZORV_DECLARE_LEAF_PROPERTY_TYPE

/// Enums: stored as their underlying integer, named in JSON when ZENUM gave names.
class FEnumPropertyType final : public FPropertyType
{
public:
    using FGetFn = int64 (*)(const void*);
    using FSetFn = void (*)(void*, int64);
    FEnumPropertyType(const char* InCppName, const FEnumInfo* InInfo, FGetFn InGet, FSetFn InSet)
        : CppName(InCppName), Info(InInfo), GetValue(InGet), SetValue(InSet)
    {
    }
    EPropertyKind GetKind() const override { return EPropertyKind::Enum; }
    FString GetTypeName() const override;
    void Write(FArchiveWriter& Ar, const void* Value) const override;
    bool Read(FArchiveReader& Ar, void* Value) const override;
    bool Identical(const void* A, const void* B) const override { return GetValue(A) == GetValue(B); }
    void Copy(void* Dest, const void* Src) const override { SetValue(Dest, GetValue(Src)); }
    void ToJson(const void* Value, nlohmann::json& Out) const override;
    bool FromJson(const nlohmann::json& In, void* Value, FString& OutError) const override;
    const FEnumInfo* GetEnumInfo() const { return Info; }
    int64 GetNumericValue(const void* Value) const { return GetValue(Value); }
    void SetNumericValue(void* Value, int64 Number) const { SetValue(Value, Number); }

private:
    const char* CppName;
    const FEnumInfo* Info;
    FGetFn GetValue;
    FSetFn SetValue;
};

template <typename E> struct TPropertyTypeOf<E, std::enable_if_t<std::is_enum_v<E>>>
{
    static const FPropertyType* Get()
    {
        static const FEnumPropertyType Type(
            "Enum", TEnumInfo<E>::Get(), [](const void* V) { return static_cast<int64>(*static_cast<const E*>(V)); },
            [](void* V, int64 N) { *static_cast<E*>(V) = static_cast<E>(N); });
        return &Type;
    }
};

/// Structs that declare ZSTRUCT: a nested tagged property list.
class FStructPropertyType final : public FPropertyType
{
public:
    explicit FStructPropertyType(const UScriptStruct* InStruct) : Struct(InStruct) {}
    EPropertyKind GetKind() const override { return EPropertyKind::Struct; }
    FString GetTypeName() const override;
    void Write(FArchiveWriter& Ar, const void* Value) const override;
    bool Read(FArchiveReader& Ar, void* Value) const override;
    bool Identical(const void* A, const void* B) const override;
    void Copy(void* Dest, const void* Src) const override;
    void ToJson(const void* Value, nlohmann::json& Out) const override;
    bool FromJson(const nlohmann::json& In, void* Value, FString& OutError) const override;
    const UScriptStruct* GetStruct() const override { return Struct; }

private:
    const UScriptStruct* Struct;
};

template <typename S> struct TPropertyTypeOf<S, std::enable_if_t<std::is_class_v<S> && requires { S::StaticStruct(); }>>
{
    static const FPropertyType* Get()
    {
        static const FStructPropertyType Type(S::StaticStruct());
        return &Type;
    }
};

/// TArray<V>.
class FArrayPropertyType final : public FPropertyType
{
public:
    struct FOps
    {
        int32 (*Num)(const void* Array);
        void (*Resize)(void* Array, int32 Count);
        void* (*At)(void* Array, int32 Index);
        void (*Assign)(void* Dest, const void* Src);
        void* (*New)();
        void (*Delete)(void* Array);
    };
    FArrayPropertyType(const FPropertyType* InInner, FOps InOps) : Inner(InInner), Ops(InOps) {}
    EPropertyKind GetKind() const override { return EPropertyKind::Array; }
    FString GetTypeName() const override;
    void Write(FArchiveWriter& Ar, const void* Value) const override;
    bool Read(FArchiveReader& Ar, void* Value) const override;
    bool Identical(const void* A, const void* B) const override;
    void Copy(void* Dest, const void* Src) const override { Ops.Assign(Dest, Src); }
    void ToJson(const void* Value, nlohmann::json& Out) const override;
    bool FromJson(const nlohmann::json& In, void* Value, FString& OutError) const override;
    const FPropertyType* GetInnerType() const override { return Inner; }
    const FOps& GetOps() const { return Ops; }

private:
    const FPropertyType* Inner;
    FOps Ops;
};

template <typename V> struct TPropertyTypeOf<TArray<V>>
{
    static_assert(!std::is_same_v<V, bool>, "TArray<bool> cannot be a property (no element addresses); use TArray<uint8>.");
    static const FPropertyType* Get()
    {
        static const FArrayPropertyType Type(
            TPropertyTypeOf<V>::Get(),
            FArrayPropertyType::FOps{
                [](const void* A) { return static_cast<int32>(static_cast<const TArray<V>*>(A)->size()); },
                [](void* A, int32 N) { static_cast<TArray<V>*>(A)->resize(static_cast<size_t>(N)); },
                [](void* A, int32 I) -> void* { return &(*static_cast<TArray<V>*>(A))[static_cast<size_t>(I)]; },
                [](void* D, const void* S) { *static_cast<TArray<V>*>(D) = *static_cast<const TArray<V>*>(S); },
                []() -> void* { return new TArray<V>(); },
                [](void* A) { delete static_cast<TArray<V>*>(A); },
            });
        return &Type;
    }
};

/// TMap, TSortedMap (key/value pairs) and TSet, TSortedSet (keys only: ValueType null).
class FMapPropertyType final : public FPropertyType
{
public:
    struct FOps
    {
        int32 (*Num)(const void* Map);
        void (*Clear)(void* Map);
        /// Visits the pairs in the container's order; Value is null for sets.
        void (*ForEach)(const void* Map, const TFunction<void(const void* Key, const void* Value)>& Visitor);
        /// Inserts Key (or finds it) and returns the value's address (sets: null).
        void* (*Add)(void* Map, const void* Key);
        /// The value of Key (sets: Key's entry), or null.
        const void* (*Find)(const void* Map, const void* Key);
        void (*Assign)(void* Dest, const void* Src);
        /// A default key to read into, made and destroyed around each read.
        void* (*NewKey)();
        void (*DeleteKey)(void* Key);
        void* (*New)();
        void (*Delete)(void* Map);
    };
    FMapPropertyType(bool bInIsSet, const FPropertyType* InKey, const FPropertyType* InValue, FOps InOps)
        : bIsSet(bInIsSet), KeyType(InKey), ValueType(InValue), Ops(InOps)
    {
    }
    EPropertyKind GetKind() const override { return bIsSet ? EPropertyKind::Set : EPropertyKind::Map; }
    FString GetTypeName() const override;
    void Write(FArchiveWriter& Ar, const void* Value) const override;
    bool Read(FArchiveReader& Ar, void* Value) const override;
    bool Identical(const void* A, const void* B) const override;
    void Copy(void* Dest, const void* Src) const override { Ops.Assign(Dest, Src); }
    void ToJson(const void* Value, nlohmann::json& Out) const override;
    bool FromJson(const nlohmann::json& In, void* Value, FString& OutError) const override;
    const FPropertyType* GetInnerType() const override { return KeyType; }
    const FPropertyType* GetValueType() const override { return ValueType; }
    const FOps& GetOps() const { return Ops; }

private:
    bool bIsSet;
    const FPropertyType* KeyType;
    const FPropertyType* ValueType;
    FOps Ops;
};

namespace PropertyPrivate
{
template <typename M> const FPropertyType* MakeMapType()
{
    using K = typename M::key_type;
    using V = typename M::mapped_type;
    static const FMapPropertyType Type(
        false, TPropertyTypeOf<K>::Get(), TPropertyTypeOf<V>::Get(),
        FMapPropertyType::FOps{
            [](const void* Map) { return static_cast<int32>(static_cast<const M*>(Map)->size()); },
            [](void* Map) { static_cast<M*>(Map)->clear(); },
            [](const void* Map, const TFunction<void(const void*, const void*)>& Visitor) {
                for (const auto& Pair : *static_cast<const M*>(Map))
                {
                    Visitor(&Pair.first, &Pair.second);
                }
            },
            [](void* Map, const void* Key) -> void* { return &(*static_cast<M*>(Map))[*static_cast<const K*>(Key)]; },
            [](const void* Map, const void* Key) -> const void* {
                const M& Typed = *static_cast<const M*>(Map);
                auto It = Typed.find(*static_cast<const K*>(Key));
                return It == Typed.end() ? nullptr : &It->second;
            },
            [](void* D, const void* S) { *static_cast<M*>(D) = *static_cast<const M*>(S); },
            []() -> void* { return new K(); },
            [](void* Key) { delete static_cast<K*>(Key); },
            []() -> void* { return new M(); },
            [](void* Map) { delete static_cast<M*>(Map); },
        });
    return &Type;
}
template <typename S> const FPropertyType* MakeSetType()
{
    using K = typename S::key_type;
    static const FMapPropertyType Type(
        true, TPropertyTypeOf<K>::Get(), nullptr,
        FMapPropertyType::FOps{
            [](const void* Set) { return static_cast<int32>(static_cast<const S*>(Set)->size()); },
            [](void* Set) { static_cast<S*>(Set)->clear(); },
            [](const void* Set, const TFunction<void(const void*, const void*)>& Visitor) {
                for (const K& Key : *static_cast<const S*>(Set))
                {
                    Visitor(&Key, nullptr);
                }
            },
            [](void* Set, const void* Key) -> void* {
                static_cast<S*>(Set)->insert(*static_cast<const K*>(Key));
                return nullptr;
            },
            [](const void* Set, const void* Key) -> const void* {
                const S& Typed = *static_cast<const S*>(Set);
                auto It = Typed.find(*static_cast<const K*>(Key));
                return It == Typed.end() ? nullptr : &*It;
            },
            [](void* D, const void* Src) { *static_cast<S*>(D) = *static_cast<const S*>(Src); },
            []() -> void* { return new K(); },
            [](void* Key) { delete static_cast<K*>(Key); },
            []() -> void* { return new S(); },
            [](void* Set) { delete static_cast<S*>(Set); },
        });
    return &Type;
}
} // namespace PropertyPrivate

template <typename K, typename V, typename H, typename E> struct TPropertyTypeOf<std::unordered_map<K, V, H, E>>
{
    static const FPropertyType* Get() { return PropertyPrivate::MakeMapType<std::unordered_map<K, V, H, E>>(); }
};
template <typename K, typename V, typename C> struct TPropertyTypeOf<std::map<K, V, C>>
{
    static const FPropertyType* Get() { return PropertyPrivate::MakeMapType<std::map<K, V, C>>(); }
};
template <typename K, typename H, typename E> struct TPropertyTypeOf<std::unordered_set<K, H, E>>
{
    static const FPropertyType* Get() { return PropertyPrivate::MakeSetType<std::unordered_set<K, H, E>>(); }
};
template <typename K, typename C> struct TPropertyTypeOf<std::set<K, C>>
{
    static const FPropertyType* Get() { return PropertyPrivate::MakeSetType<std::set<K, C>>(); }
};

/// References to live objects (TObjectPtr, TWeakObjectPtr, T*): saved as the object's path,
/// resolved on load through the soft-object resolver (assets) or the object table.
class FObjectPropertyType final : public FPropertyType
{
public:
    using FGetFn = UObject* (*)(const void*);
    using FSetFn = void (*)(void*, UObject*);
    using FClassFn = UClass* (*)();
    FObjectPropertyType(FClassFn InBaseClass, FGetFn InGet, FSetFn InSet) : BaseClass(InBaseClass), GetObject(InGet), SetObject(InSet) {}
    EPropertyKind GetKind() const override { return EPropertyKind::Object; }
    FString GetTypeName() const override { return "ObjectProperty"; }
    void Write(FArchiveWriter& Ar, const void* Value) const override;
    bool Read(FArchiveReader& Ar, void* Value) const override;
    bool Identical(const void* A, const void* B) const override { return GetObject(A) == GetObject(B); }
    void Copy(void* Dest, const void* Src) const override { SetObject(Dest, GetObject(Src)); }
    void ToJson(const void* Value, nlohmann::json& Out) const override;
    bool FromJson(const nlohmann::json& In, void* Value, FString& OutError) const override;
    UClass* GetBaseClass() const { return BaseClass(); }
    UObject* Get(const void* Value) const { return GetObject(Value); }
    void Set(void* Value, UObject* Object) const { SetObject(Value, Object); }

private:
    bool SetFromPath(const FString& Path, void* Value) const;
    FClassFn BaseClass;
    FGetFn GetObject;
    FSetFn SetObject;
};

/// TSubclassOf<T> and UClass*: saved as the class path.
class FClassPropertyType final : public FPropertyType
{
public:
    using FGetFn = UClass* (*)(const void*);
    using FSetFn = void (*)(void*, UClass*);
    FClassPropertyType(FGetFn InGet, FSetFn InSet) : GetClass(InGet), SetClass(InSet) {}
    EPropertyKind GetKind() const override { return EPropertyKind::Class; }
    FString GetTypeName() const override { return "ClassProperty"; }
    void Write(FArchiveWriter& Ar, const void* Value) const override;
    bool Read(FArchiveReader& Ar, void* Value) const override;
    bool Identical(const void* A, const void* B) const override { return GetClass(A) == GetClass(B); }
    void Copy(void* Dest, const void* Src) const override { SetClass(Dest, GetClass(Src)); }
    void ToJson(const void* Value, nlohmann::json& Out) const override;
    bool FromJson(const nlohmann::json& In, void* Value, FString& OutError) const override;
    UClass* Get(const void* Value) const { return GetClass(Value); }
    void Set(void* Value, UClass* Class) const { SetClass(Value, Class); }

private:
    FGetFn GetClass;
    FSetFn SetClass;
};

template <typename T> struct TPropertyTypeOf<TObjectPtr<T>>
{
    static const FPropertyType* Get()
    {
        static const FObjectPropertyType Type(
            &T::StaticClass, [](const void* V) -> UObject* { return static_cast<const TObjectPtr<T>*>(V)->Get(); },
            [](void* V, UObject* O) { *static_cast<TObjectPtr<T>*>(V) = Cast<T>(O); });
        return &Type;
    }
};
template <typename T> struct TPropertyTypeOf<TWeakObjectPtr<T>>
{
    static const FPropertyType* Get()
    {
        static const FObjectPropertyType Type(
            &T::StaticClass, [](const void* V) -> UObject* { return static_cast<const TWeakObjectPtr<T>*>(V)->Get(); },
            [](void* V, UObject* O) { *static_cast<TWeakObjectPtr<T>*>(V) = Cast<T>(O); });
        return &Type;
    }
};
template <typename T> struct TPropertyTypeOf<T*, std::enable_if_t<!std::is_same_v<T, UClass>>>
{
    static const FPropertyType* Get()
    {
        static const FObjectPropertyType Type(
            &T::StaticClass, [](const void* V) -> UObject* { return *static_cast<T* const*>(V); },
            [](void* V, UObject* O) { *static_cast<T**>(V) = Cast<T>(O); });
        return &Type;
    }
};
template <typename T> struct TPropertyTypeOf<TSubclassOf<T>>
{
    static const FPropertyType* Get()
    {
        static const FClassPropertyType Type([](const void* V) -> UClass* { return static_cast<const TSubclassOf<T>*>(V)->Get(); },
                                             [](void* V, UClass* C) { *static_cast<TSubclassOf<T>*>(V) = C; });
        return &Type;
    }
};
template <> struct TPropertyTypeOf<UClass*>
{
    static const FPropertyType* Get();
};

/// Soft pointers: saved as their path text.
class FSoftPathPropertyType final : public FPropertyType
{
public:
    using FPathFn = FSoftObjectPath* (*)(void*);
    explicit FSoftPathPropertyType(FPathFn InPath) : PathOf(InPath) {}
    EPropertyKind GetKind() const override { return EPropertyKind::SoftObject; }
    FString GetTypeName() const override { return "SoftObjectProperty"; }
    void Write(FArchiveWriter& Ar, const void* Value) const override;
    bool Read(FArchiveReader& Ar, void* Value) const override;
    bool Identical(const void* A, const void* B) const override { return *PathOf(const_cast<void*>(A)) == *PathOf(const_cast<void*>(B)); }
    void Copy(void* Dest, const void* Src) const override { *PathOf(Dest) = *PathOf(const_cast<void*>(Src)); }
    void ToJson(const void* Value, nlohmann::json& Out) const override;
    bool FromJson(const nlohmann::json& In, void* Value, FString& OutError) const override;

private:
    FPathFn PathOf;
};

template <typename T> struct TPropertyTypeOf<TSoftObjectPtr<T>>
{
    static const FPropertyType* Get()
    {
        static const FSoftPathPropertyType Type([](void* V) -> FSoftObjectPath* { return &static_cast<TSoftObjectPtr<T>*>(V)->GetPathRef(); });
        return &Type;
    }
};
template <typename T> struct TPropertyTypeOf<TSoftClassPtr<T>>
{
    static const FPropertyType* Get()
    {
        static const FSoftPathPropertyType Type([](void* V) -> FSoftObjectPath* { return &static_cast<TSoftClassPtr<T>*>(V)->GetPathRef(); });
        return &Type;
    }
};

// ---------------------------------------------------------------------------------------------
// Declaring properties
// ---------------------------------------------------------------------------------------------

template <typename Owner, typename V> class TMemberProperty final : public FProperty
{
public:
    explicit TMemberProperty(V Owner::* InMember) : Member(InMember) {}
    void* ContainerPtrToValuePtr(void* Container) const override
    {
        if constexpr (std::is_base_of_v<UObject, Owner>)
        {
            return &(static_cast<Owner*>(static_cast<UObject*>(Container))->*Member);
        }
        else
        {
            return &(static_cast<Owner*>(Container)->*Member);
        }
    }

    void* NewValue() const override { return new V(); }
    void DeleteValue(void* Value) const override { delete static_cast<V*>(Value); }

private:
    V Owner::* Member;
};

/// What TPropertyBuilder::Add returns: chain the property's flags onto it.
template <typename Owner, typename V> class TPropertyDecl
{
public:
    explicit TPropertyDecl(FProperty& InProperty) : Property(InProperty) {}

    TPropertyDecl& Config()
    {
        Property.Flags |= CPF_Config;
        return *this;
    }
    TPropertyDecl& Transient()
    {
        Property.Flags |= CPF_Transient;
        return *this;
    }
    TPropertyDecl& Edit()
    {
        Property.Flags |= CPF_Edit;
        return *this;
    }
    TPropertyDecl& SaveGame()
    {
        Property.Flags |= CPF_SaveGame;
        return *this;
    }
    /// Replicated to clients, sent under Condition.
    TPropertyDecl& Replicated(ELifetimeCondition Condition = COND_None)
    {
        Property.Flags |= CPF_Net;
        Property.RepCondition = Condition;
        return *this;
    }
    /// Replicated, with OnRep notification; Owner::OnRep_X() or Owner::OnRep_X(const V& Old).
    TPropertyDecl& RepNotify(void (Owner::*Notify)())
    {
        Property.Flags |= CPF_Net | CPF_RepNotify;
        Property.RepNotify = [Notify](UObject* Object, const void*) { (ToOwner(Object)->*Notify)(); };
        return *this;
    }
    TPropertyDecl& RepNotify(void (Owner::*Notify)(const V&))
    {
        Property.Flags |= CPF_Net | CPF_RepNotify;
        Property.RepNotify = [Notify](UObject* Object, const void* Old) { (ToOwner(Object)->*Notify)(*static_cast<const V*>(Old)); };
        return *this;
    }

private:
    static Owner* ToOwner(UObject* Object)
    {
        if constexpr (std::is_base_of_v<UObject, Owner>)
        {
            return static_cast<Owner*>(Object);
        }
        else
        {
            return nullptr;
        }
    }
    FProperty& Property;
};

/// Handed to T::DeclareProperties; adds T's own properties in order.
template <typename T> class TPropertyBuilder
{
public:
    explicit TPropertyBuilder(FPropertyList& InList) : List(InList) {}

    template <typename V, typename C> TPropertyDecl<T, V> Add(const char* Name, V C::* Member)
    {
        static_assert(std::is_base_of_v<C, T>, "the member must belong to the declaring type");
        V T::* Typed = Member;
        auto Property = std::make_unique<TMemberProperty<T, V>>(Typed);
        Property->Name = FName(Name);
        Property->Type = TPropertyTypeOf<V>::Get();
        FProperty& Ref = *Property;
        List.AddOwned(std::move(Property));
        return TPropertyDecl<T, V>(Ref);
    }

private:
    FPropertyList& List;
};

/// ZPROP(P, Member): adds ThisClass::Member under its own name.
#define ZPROP(Builder, Member) (Builder).Add(#Member, &ThisClass::Member)

namespace PropertyPrivate
{
/// True when T declares DeclareProperties for its own builder (not only inherits one).
template <typename T>
concept HasOwnProperties = requires(TPropertyBuilder<T>& Builder) { T::DeclareProperties(Builder); };
} // namespace PropertyPrivate
