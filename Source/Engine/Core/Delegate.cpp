/*
 * Issues handle ids from one atomic counter that starts at 1, since 0 means no binding.
 */
#include "Engine/Core/Delegate.h"

#include <atomic>

FDelegateHandle FDelegateHandle::Generate()
{
    static std::atomic<uint64> NextId{1};
    return FDelegateHandle(NextId.fetch_add(1, std::memory_order_relaxed));
}
