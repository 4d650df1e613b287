/*
 * Holds a per-thread flag that a scope sets and later restores from its saved value, so ending an
 * inner scope leaves the outer one active.
 */
#include "Engine/Core/ScopedKnownNames.h"

namespace
{
thread_local bool GKnownNamesOnly = false;
}

FScopedKnownNames::FScopedKnownNames() : bPrevious(GKnownNamesOnly)
{
    GKnownNamesOnly = true;
}

FScopedKnownNames::~FScopedKnownNames()
{
    GKnownNamesOnly = bPrevious;
}

bool FScopedKnownNames::IsActive()
{
    return GKnownNamesOnly;
}
