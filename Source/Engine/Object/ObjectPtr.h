#pragma once
// TObjectPtr<T>: the member type for references between engine objects. It converts to and
// from T* like a pointer, but reads null as soon as the object it points to is marked for
// destruction or freed, so a member never dangles. Game thread only.

#include "Engine/Object/WeakObjectPtr.h"

template <typename T> class TObjectPtr
{
public:
    TObjectPtr() = default;
    TObjectPtr(std::nullptr_t) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>> TObjectPtr(U* Object) { Set(Object); }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    TObjectPtr(const TObjectPtr<U>& Other)
    {
        Set(Other.Get());
    }

    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>> TObjectPtr& operator=(U* Object)
    {
        Set(Object);
        return *this;
    }
    TObjectPtr& operator=(std::nullptr_t)
    {
        Ptr = nullptr;
        Index = INDEX_NONE;
        Serial = 0;
        return *this;
    }

    T* Get() const { return (Ptr && FObjectTable::Get().Resolve(Index, Serial)) ? Ptr : nullptr; }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsNull() const { return Get() == nullptr; }

    template <typename U> bool operator==(const TObjectPtr<U>& Other) const { return Get() == Other.Get(); }
    bool operator==(const T* Object) const { return Get() == Object; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

private:
    void Set(T* Object)
    {
        Ptr = Object;
        if (Object)
        {
            Index = ObjectPrivate::GetIndex(static_cast<const UObject*>(Object));
            Serial = FObjectTable::Get().GetSerial(Index);
        }
        else
        {
            Index = INDEX_NONE;
            Serial = 0;
        }
    }

    T* Ptr = nullptr;
    int32 Index = INDEX_NONE;
    uint32 Serial = 0;
};

template <typename T> struct std::hash<TObjectPtr<T>>
{
    size_t operator()(const TObjectPtr<T>& P) const { return std::hash<const void*>()(P.Get()); }
};
