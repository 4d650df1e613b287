#pragma once
// IObjectReferenceMap: how object references are written and read where paths will not do. The
// net layer names the objects in a remote call's arguments by their net ids, so the host finds
// each with one lookup among the objects that connection was sent, and a client can neither name
// an object it was never sent nor make the host search every object or load an asset.
//
// While an FScopedObjectReferenceMap lives on a thread, object properties written or read on
// that thread go through its map instead of their paths. Game thread use; scopes nest.

#include "Engine/Core/CoreTypes.h"

class FArchiveReader;
class FArchiveWriter;
class UObject;

class IObjectReferenceMap
{
public:
    virtual ~IObjectReferenceMap() = default;
    virtual void WriteReference(FArchiveWriter& Ar, const UObject* Object) const = 0;
    /// False when the bytes name nothing this map gives out (the read then fails).
    virtual bool ReadReference(FArchiveReader& Ar, UObject*& OutObject) const = 0;
};

class FScopedObjectReferenceMap
{
public:
    explicit FScopedObjectReferenceMap(const IObjectReferenceMap* Map);
    ~FScopedObjectReferenceMap();
    FScopedObjectReferenceMap(const FScopedObjectReferenceMap&) = delete;
    FScopedObjectReferenceMap& operator=(const FScopedObjectReferenceMap&) = delete;

    /// The innermost map of this thread, or null (references travel as paths).
    static const IObjectReferenceMap* Current();

private:
    const IObjectReferenceMap* Previous;
};
