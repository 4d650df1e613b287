#pragma once
// Safe handles to engine objects. TWeakObjectPtr<T> holds an object's table index and serial
// number: it reads null once the object is marked for destruction or freed, and never keeps
// an object alive. TObjectPtr<T> (ObjectPtr.h) behaves the same and is the type of choice for
// members that refer to other engine objects. Game thread only.

#include "Engine/Object/ObjectTable.h"

#include <type_traits>

class UObject;

namespace ObjectPrivate
{
int32 GetIndex(const UObject* Object);
}

/// Untyped weak handle.
class FWeakObjectPtr
{
public:
    FWeakObjectPtr() = default;
    FWeakObjectPtr(const UObject* Object) { Set(Object); }

    void Set(const UObject* Object)
    {
        if (Object)
        {
            Index = ObjectPrivate::GetIndex(Object);
            Serial = FObjectTable::Get().GetSerial(Index);
        }
        else
        {
            Reset();
        }
    }
    UObject* Get() const { return Serial ? FObjectTable::Get().Resolve(Index, Serial) : nullptr; }
    /// The object even while it is marked for destruction (not yet freed).
    UObject* GetEvenIfGarbage() const { return Serial ? FObjectTable::Get().ResolveEvenIfGarbage(Index, Serial) : nullptr; }
    bool IsValid() const { return Get() != nullptr; }
    /// True when it was set to an object that is gone (or going).
    bool IsStale() const { return Serial != 0 && Get() == nullptr; }
    /// True when it was never set (or reset).
    bool IsExplicitlyNull() const { return Serial == 0; }
    void Reset()
    {
        Index = INDEX_NONE;
        Serial = 0;
    }
    bool operator==(const FWeakObjectPtr& Other) const { return Index == Other.Index && Serial == Other.Serial; }
    bool operator!=(const FWeakObjectPtr& Other) const { return !(*this == Other); }
    int32 GetObjectIndex() const { return Index; }
    uint32 GetObjectSerial() const { return Serial; }

private:
    int32 Index = INDEX_NONE;
    uint32 Serial = 0;
};

template <typename T> class TWeakObjectPtr
{
public:
    TWeakObjectPtr() = default;
    TWeakObjectPtr(std::nullptr_t) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    TWeakObjectPtr(U* Object) : Weak(static_cast<const UObject*>(static_cast<const T*>(Object)))
    {
    }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    TWeakObjectPtr(const TWeakObjectPtr<U>& Other) : Weak(Other.GetUntyped())
    {
    }

    T* Get() const { return static_cast<T*>(Weak.Get()); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return IsValid(); }
    bool IsValid() const { return Weak.IsValid(); }
    bool IsStale() const { return Weak.IsStale(); }
    bool IsExplicitlyNull() const { return Weak.IsExplicitlyNull(); }
    void Reset() { Weak.Reset(); }

    bool operator==(const TWeakObjectPtr& Other) const { return Weak == Other.Weak; }
    bool operator!=(const TWeakObjectPtr& Other) const { return Weak != Other.Weak; }
    bool operator==(const T* Object) const { return Get() == Object; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

    const FWeakObjectPtr& GetUntyped() const { return Weak; }

private:
    FWeakObjectPtr Weak;
};

template <typename T> struct std::hash<TWeakObjectPtr<T>>
{
    size_t operator()(const TWeakObjectPtr<T>& P) const
    {
        return (static_cast<size_t>(P.GetUntyped().GetObjectIndex()) << 32) ^ P.GetUntyped().GetObjectSerial();
    }
};
