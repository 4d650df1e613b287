#include "Engine/Core/CoreDelegates.h"

// Constant-initialised, so static initialisers of other files may add handlers in any order.
constinit FSimpleMulticastDelegate FCoreDelegates::OnPostEngineInit;
constinit FSimpleMulticastDelegate FCoreDelegates::OnPreExit;
constinit FSimpleMulticastDelegate FCoreDelegates::OnExit;
