/*
 * Keeps a list of classes whose objects can supply collision triangles, and turns an object into
 * its source by testing it against that list in registration order.
 */
#include "Engine/Physics/CollisionMeshSource.h"

#include "Engine/Object/Object.h"

namespace
{
struct FSourceClass
{
    UClass* (*StaticClass)() = nullptr;
    ICollisionMeshSource* (*AsSource)(UObject*) = nullptr;
    /// Resolved on the first look-up: registration runs before the classes may be asked for.
    UClass* Class = nullptr;
};

// The array is constructed on the first call, so a registration from any static initialiser finds
// it ready, whatever order the source files initialise in.
TArray<FSourceClass>& SourceClasses()
{
    static TArray<FSourceClass> Classes;
    return Classes;
}
} // namespace

bool ICollisionMeshSource::RegisterSourceClass(UClass* (*StaticClass)(), ICollisionMeshSource* (*AsSource)(UObject*))
{
    SourceClasses().push_back(FSourceClass{StaticClass, AsSource, nullptr});
    return true;
}

ICollisionMeshSource* ICollisionMeshSource::Find(UObject* Object)
{
    if (!Object)
    {
        return nullptr;
    }
    for (FSourceClass& Source : SourceClasses())
    {
        if (!Source.Class)
        {
            Source.Class = Source.StaticClass();
        }
        // The first match wins: an entry for a base class hides a later entry for its subclass.
        if (Object->IsA(Source.Class))
        {
            return Source.AsSource(Object);
        }
    }
    return nullptr;
}
