#pragma once
// FZorvWorkersHeld: keeps every worker of the pool busy while it lives, so that work queued
// meanwhile waits unstarted (a test's way to catch jobs before they read anything).

#include "Engine/Core/Tasks/Task.h"
#include "Engine/Core/Tasks/TaskPool.h"

#include <atomic>
#include <chrono>
#include <thread>

class FZorvWorkersHeld
{
public:
    FZorvWorkersHeld()
    {
        const int32 Workers = FTaskPool::Get().GetNumWorkers();
        for (int32 I = 0; I < Workers; ++I)
        {
            Held.push_back(LaunchTask("HeldWorker", [this] {
                ++Arrived;
                while (!bRelease.load())
                {
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
            }));
        }
        while (Arrived.load() < Workers)
        {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    ~FZorvWorkersHeld()
    {
        bRelease.store(true);
        for (const FTask& Task : Held)
        {
            Task.Wait();
        }
    }
    FZorvWorkersHeld(const FZorvWorkersHeld&) = delete;
    FZorvWorkersHeld& operator=(const FZorvWorkersHeld&) = delete;

private:
    std::atomic<int32> Arrived{0};
    std::atomic<bool> bRelease{false};
    TArray<FTask> Held;
};
