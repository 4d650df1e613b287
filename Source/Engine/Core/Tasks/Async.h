#pragma once
// Async: run a function in the background and collect its result through a future.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Tasks/Task.h"

#include <type_traits>

/// Where Async runs its function.
enum class EAsyncExecution : uint8
{
    TaskGraph,           ///< the worker pool
    ThreadPool,          ///< the worker pool
    TaskGraphMainThread, ///< the game thread, at its next RunPendingGameThreadTasks()
};

/// The result of an Async call; copies share it. Get waits for the result. Any thread.
template <typename ResultType> class TFuture
{
    struct FResult
    {
        TOptional<std::conditional_t<std::is_void_v<ResultType>, bool, ResultType>> Value;
    };

public:
    TFuture() = default;

    bool IsValid() const { return Task.IsValid(); }
    /// True when the result is there.
    bool IsReady() const { return Task.IsValid() && Task.IsCompleted(); }
    /// Blocks until the result is there.
    void Wait() const { Task.Wait(); }
    /// Blocks at most TimeoutSeconds; true when the result is there.
    bool WaitFor(double TimeoutSeconds) const { return Task.Wait(TimeoutSeconds); }

    /// Waits, then gives the result. Only for a valid future.
    template <typename R = ResultType>
        requires(!std::is_void_v<R>)
    R& Get() const
    {
        Task.Wait();
        return *Result->Value;
    }

private:
    template <typename F> friend auto Async(EAsyncExecution Execution, F&& Function)
        -> TFuture<std::invoke_result_t<std::decay_t<F>>>;

    TSharedPtr<FResult> Result;
    FTask Task;
};

/// Runs Function where Execution says and returns a future of its result. Any thread. The
/// function is moved into the task and must own everything it touches.
template <typename F> auto Async(EAsyncExecution Execution, F&& Function)
    -> TFuture<std::invoke_result_t<std::decay_t<F>>>
{
    using R = std::invoke_result_t<std::decay_t<F>>;
    TFuture<R> Future;
    Future.Result = std::make_shared<typename TFuture<R>::FResult>();
    auto Body = [Result = Future.Result, Fn = std::forward<F>(Function)]() mutable {
        if constexpr (std::is_void_v<R>)
        {
            Fn();
            Result->Value.emplace(true);
        }
        else
        {
            Result->Value.emplace(Fn());
        }
    };
    // TFunction needs a copyable callable; a shared holder keeps move-only captures working.
    auto Holder = std::make_shared<decltype(Body)>(std::move(Body));
    TFunction<void()> Run = [Holder] { (*Holder)(); };
    if (Execution == EAsyncExecution::TaskGraphMainThread)
    {
        Future.Task = AsyncTask(ENamedThreads::GameThread, std::move(Run));
    }
    else
    {
        Future.Task = LaunchTask("Async", std::move(Run));
    }
    return Future;
}
