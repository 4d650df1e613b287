/*
 * Spaces out the accepted calls on a machine by server time; a refused call leaves the gate's
 * closing time as it was.
 */
#include "Zorvane/Processing/ZorvUseGate.h"

#include "Engine/World/Actor.h"
#include "Engine/World/GameStateBase.h"
#include "Engine/World/World.h"
#include "Zorvane/ZorvLog.h"

double FZorvUseGate::ServerNow(const AActor& Machine)
{
    const UWorld* World = Machine.GetWorld();
    if (!World)
    {
        return 0.0;
    }
    const AGameStateBase* GS = World->GetGameState();
    return GS ? GS->GetServerWorldTimeSeconds() : World->GetTimeSeconds();
}

bool FZorvUseGate::TryPass(const AActor& Machine, double IntervalSeconds)
{
    const double Now = ServerNow(Machine);
    if (Now < NextUseTime)
    {
        // Accepted at 10 s with a 2 s interval, NextUseTime is 12; a call at 10.5 logs 10.5 - (12
        // - 2) = 0.50 s.
        UE_LOG(LogZorvane, Log, "%s: a call %.2f s after the last one was refused.", Machine.GetName().c_str(), Now - (NextUseTime - IntervalSeconds));
        return false;
    }
    NextUseTime = Now + IntervalSeconds;
    return true;
}
