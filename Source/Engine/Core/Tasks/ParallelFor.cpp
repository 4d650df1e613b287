#include "Engine/Core/Tasks/ParallelFor.h"

#include "Engine/Core/Tasks/TaskPool.h"

#include <algorithm>
#include <atomic>

namespace
{
struct FParallelForState
{
    const TFunction<void(int32)>* Body = nullptr;
    int32 Num = 0;
    int32 BatchSize = 1;
    std::atomic<int64> NextIndex{0};
    std::atomic<int32> Remaining{0};
};

// Takes batches until none are left. The body is touched only after a batch was taken, and
// the loop cannot finish while a batch is out, so a helper that starts late never sees a
// dangling body.
void RunBatches(FParallelForState& State)
{
    for (;;)
    {
        const int64 First = State.NextIndex.fetch_add(State.BatchSize, std::memory_order_relaxed);
        if (First >= State.Num)
        {
            return;
        }
        const int32 Begin = static_cast<int32>(First);
        const int32 End = static_cast<int32>(std::min<int64>(First + State.BatchSize, State.Num));
        for (int32 Index = Begin; Index < End; ++Index)
        {
            (*State.Body)(Index);
        }
        const int32 Count = End - Begin;
        if (State.Remaining.fetch_sub(Count, std::memory_order_acq_rel) == Count)
        {
            State.Remaining.notify_all();
        }
    }
}
} // namespace

void ParallelFor(int32 Num, const TFunction<void(int32)>& Body, bool bForceSingleThread)
{
    if (Num <= 0)
    {
        return;
    }
    FTaskPool& Pool = FTaskPool::Get();
    if (bForceSingleThread || Num == 1)
    {
        for (int32 Index = 0; Index < Num; ++Index)
        {
            Body(Index);
        }
        return;
    }
    const int32 NumWorkers = Pool.GetNumWorkers();
    auto State = std::make_shared<FParallelForState>();
    State->Body = &Body;
    State->Num = Num;
    // Small batches keep the threads evenly loaded when iterations differ in cost (chunks of
    // air against chunks of rock); a few per thread keep the counter from being contended.
    State->BatchSize = std::max(1, Num / ((NumWorkers + 1) * 8));
    State->Remaining.store(Num, std::memory_order_relaxed);

    const int32 NumBatches = (Num + State->BatchSize - 1) / State->BatchSize;
    const int32 NumHelpers = std::min(NumWorkers, NumBatches - 1);
    Pool.EnqueueCopies([State] { RunBatches(*State); }, NumHelpers);
    RunBatches(*State);
    for (int32 Left = State->Remaining.load(std::memory_order_acquire); Left != 0;
         Left = State->Remaining.load(std::memory_order_acquire))
    {
        State->Remaining.wait(Left, std::memory_order_acquire);
    }
}
