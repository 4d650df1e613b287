#pragma once
// Soft references: a path naming an asset ("/Game/Zorvane/Data/Tools/DA_Shovel.DA_Shovel") or a
// class ("/Script/Zorvane.ZorvLadder") that is resolved when needed, not when the referrer is
// loaded. Saved and replicated as their path text.

#include "Engine/Core/CoreTypes.h"

class UClass;
class UObject;

/// The path of an object or asset; empty for none.
class FSoftObjectPath
{
public:
    FSoftObjectPath() = default;
    FSoftObjectPath(FString InPath) : Path(std::move(InPath)) {}
    FSoftObjectPath(const char* InPath) : Path(InPath ? InPath : "") {}
    explicit FSoftObjectPath(const UObject* Object);

    const FString& ToString() const { return Path; }
    bool IsNull() const { return Path.empty(); }
    bool IsValid() const { return !Path.empty(); }
    void Reset() { Path.clear(); }
    /// The object if it is loaded (or can be loaded through the asset resolver); else null.
    UObject* TryLoad() const;
    UObject* ResolveObject() const { return TryLoad(); }

    bool operator==(const FSoftObjectPath& Other) const;
    bool operator!=(const FSoftObjectPath& Other) const { return !(*this == Other); }

private:
    FString Path;
};

/// The path of a class ("/Script/Zorvane.ZorvLadder").
class FSoftClassPath : public FSoftObjectPath
{
public:
    FSoftClassPath() = default;
    FSoftClassPath(FString InPath) : FSoftObjectPath(std::move(InPath)) {}
    FSoftClassPath(const char* InPath) : FSoftObjectPath(InPath) {}
    explicit FSoftClassPath(const UClass* Class);
    /// The class registered under the path, or null.
    UClass* ResolveClass() const;
    UClass* TryLoadClass() const { return ResolveClass(); }
};

/// How the engine turns an asset path into an object. The asset registry installs its own;
/// the default finds live objects and registered classes by path.
using FSoftObjectResolver = TFunction<UObject*(const FString& Path)>;
void SetSoftObjectResolver(FSoftObjectResolver Resolver);

/// A soft reference to an object of class T.
template <typename T> class TSoftObjectPtr
{
public:
    TSoftObjectPtr() = default;
    TSoftObjectPtr(const FSoftObjectPath& InPath) : Path(InPath) {}
    TSoftObjectPtr(const T* Object) : Path(static_cast<const UObject*>(Object)) {}

    /// The object when it can be found or loaded and is a T; else null.
    T* Get() const;
    T* LoadSynchronous() const { return Get(); }
    bool IsNull() const { return Path.IsNull(); }
    bool IsValid() const { return Get() != nullptr; }
    const FSoftObjectPath& ToSoftObjectPath() const { return Path; }
    FSoftObjectPath& GetPathRef() { return Path; }
    FString ToString() const { return Path.ToString(); }
    bool operator==(const TSoftObjectPtr& Other) const { return Path == Other.Path; }

private:
    FSoftObjectPath Path;
};

/// A soft reference to a class derived from T.
template <typename T> class TSoftClassPtr
{
public:
    TSoftClassPtr() = default;
    TSoftClassPtr(const FSoftClassPath& InPath) : Path(InPath) {}
    TSoftClassPtr(const UClass* Class) : Path(Class) {}

    /// The class when it is registered and derives from T; else null.
    UClass* Get() const;
    UClass* LoadSynchronous() const { return Get(); }
    bool IsNull() const { return Path.IsNull(); }
    bool IsValid() const { return Get() != nullptr; }
    const FSoftClassPath& ToSoftObjectPath() const { return Path; }
    FSoftClassPath& GetPathRef() { return Path; }
    FString ToString() const { return Path.ToString(); }
    bool operator==(const TSoftClassPtr& Other) const { return Path == Other.Path; }

private:
    FSoftClassPath Path;
};
