#pragma once
// Process-wide notifications of the engine's life cycle.

#include "Engine/Core/Delegate.h"

/// Game thread only. Handlers may be added from static initialisers.
class FCoreDelegates
{
public:
    /// Broadcast once when the engine has started (its game instance made and running), before
    /// the first map loads: the place for a hook that needs the engine but no world yet.
    static FSimpleMulticastDelegate OnPostEngineInit;
    /// Broadcast once by the engine on an orderly exit, before anything is torn down: the place
    /// for work that must finish first (a queued save reaching the disk).
    static FSimpleMulticastDelegate OnPreExit;
    /// Broadcast once after OnPreExit, while the engine's services still exist.
    static FSimpleMulticastDelegate OnExit;
};
