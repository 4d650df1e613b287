/*
 * Keeps the current reference map per thread; each scope saves the map it replaces and restores
 * it, so scopes must end in reverse order.
 */
#include "Engine/Object/ObjectReferenceMap.h"

namespace
{
thread_local const IObjectReferenceMap* GCurrentMap = nullptr;
} // namespace

FScopedObjectReferenceMap::FScopedObjectReferenceMap(const IObjectReferenceMap* Map) : Previous(GCurrentMap)
{
    GCurrentMap = Map;
}

FScopedObjectReferenceMap::~FScopedObjectReferenceMap()
{
    GCurrentMap = Previous;
}

const IObjectReferenceMap* FScopedObjectReferenceMap::Current()
{
    return GCurrentMap;
}
