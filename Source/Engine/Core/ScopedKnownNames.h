#pragma once
// FScopedKnownNames: while one lives on a thread, names read from archives on that thread are
// looked up only, never added. The host reads a client's remote calls under one: a name the host
// does not already know names nothing it has (no component, bone, tool or key), and interning it
// would keep a peer's made-up text for the rest of the run. Such a name fails the read, so the
// call is refused. Scopes nest.

#include "Engine/Core/CoreTypes.h"

class FScopedKnownNames
{
public:
    FScopedKnownNames();
    ~FScopedKnownNames();
    FScopedKnownNames(const FScopedKnownNames&) = delete;
    FScopedKnownNames& operator=(const FScopedKnownNames&) = delete;

    /// True while a scope lives on this thread.
    static bool IsActive();

private:
    bool bPrevious;
};
