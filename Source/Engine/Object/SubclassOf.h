#pragma once
// TSubclassOf<T>: a class that is T or derives from it (a game mode's DefaultPawnClass, a
// placeable's class). Assigning a class that is not a T leaves it null. Saved and replicated
// as the class path.

#include "Engine/Core/CoreTypes.h"

class UClass;

namespace ObjectPrivate
{
bool IsChildOf(const UClass* Class, const UClass* Base);
}

template <typename T> class TSubclassOf
{
public:
    TSubclassOf() = default;
    TSubclassOf(std::nullptr_t) {}
    TSubclassOf(UClass* InClass) { Set(InClass); }
    TSubclassOf& operator=(UClass* InClass)
    {
        Set(InClass);
        return *this;
    }

    UClass* Get() const { return Class; }
    operator UClass*() const { return Class; }
    UClass* operator->() const { return Class; }
    UClass* operator*() const { return Class; }
    explicit operator bool() const { return Class != nullptr; }
    bool operator==(const TSubclassOf& Other) const { return Class == Other.Class; }
    bool operator==(const UClass* Other) const { return Class == Other; }

    /// The default object of the class (its default values); null without a class.
    const T* GetDefaultObject() const;

private:
    void Set(UClass* InClass) { Class = (InClass && ObjectPrivate::IsChildOf(InClass, T::StaticClass())) ? InClass : nullptr; }
    UClass* Class = nullptr;
};
