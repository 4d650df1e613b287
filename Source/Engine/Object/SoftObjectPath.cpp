/*
 * Turns stored path text into live objects and classes on demand. Object lookups ask one
 * process-wide, replaceable resolver first and then search by path, while class lookups go
 * straight to UClass::FindClass.
 */
#include "Engine/Object/SoftObjectPath.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"

namespace
{
FSoftObjectResolver& Resolver()
{
    static FSoftObjectResolver Instance;
    return Instance;
}
} // namespace

void SetSoftObjectResolver(FSoftObjectResolver InResolver)
{
    Resolver() = std::move(InResolver);
}

FSoftObjectPath::FSoftObjectPath(const UObject* Object)
{
    if (Object)
    {
        // Assets the registry loaded are named by their asset path; everything else by its
        // object path.
        Path = Object->GetPathName();
    }
}

UObject* FSoftObjectPath::TryLoad() const
{
    if (Path.empty())
    {
        return nullptr;
    }
    // An unset resolver, or one that returns null, does not end the search.
    if (Resolver())
    {
        if (UObject* Object = Resolver()(Path))
        {
            return Object;
        }
    }
    return FindObjectByPath(Path);
}

// Paths differing only in letter case are equal, so a hash over them must ignore case too.
bool FSoftObjectPath::operator==(const FSoftObjectPath& Other) const
{
    return Str::EqualsIgnoreCase(Path, Other.Path);
}

FSoftClassPath::FSoftClassPath(const UClass* Class) : FSoftObjectPath(Class ? Class->GetPathName() : FString())
{
}

UClass* FSoftClassPath::ResolveClass() const
{
    return IsNull() ? nullptr : UClass::FindClass(ToString());
}

