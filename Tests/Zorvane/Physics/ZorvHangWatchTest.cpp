/*
 * Checks that a stalled thread is reported in the log with a readable call stack. A helper thread
 * is parked inside a named function and its handle goes to the watch, which is then fed invented
 * clock times instead of waiting for real ones. The report is caught by a log device and compared
 * as text. The helper may be let go only after the second look, because the stack has to be taken
 * while it is still inside.
 */
#include "Engine/Core/Log.h"
#include "Zorvane/Physics/ZorvHangWatch.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

namespace ZorvHangWatchTest
{
// Stands in for a game thread stuck in one frame: it waits in here until it is let go.
__attribute__((noinline)) void WaitInTheStuckFrame(const std::atomic<bool>& LetGo, std::atomic<bool>& Inside)
{
    Inside.store(true);
    while (!LetGo.load())
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    asm volatile("" ::: "memory"); // keeps the wait from becoming a tail call
}
} // namespace ZorvHangWatchTest

namespace
{
class FStallLines final : public FOutputDevice
{
public:
    FStallLines() { FLog::AddOutputDevice(this); }
    ~FStallLines() override { FLog::RemoveOutputDevice(this); }
    void Serialize(const FLogLine& Line) override
    {
        if (Line.Message.find("[HangWatch]") != FString::npos)
        {
            // Lines may be logged from one thread while another reads them, so both sides take the
            // lock and Get hands out a copy.
            std::lock_guard<std::mutex> Lock(Mutex);
            Lines.push_back(Line.Message);
        }
    }
    TArray<FString> Get() const
    {
        std::lock_guard<std::mutex> Lock(Mutex);
        return Lines;
    }

private:
    mutable std::mutex Mutex;
    TArray<FString> Lines;
};
} // namespace

TEST(ZorvHangWatch, TheStallReportCarriesTheStuckThreadsStackByName)
{
    std::atomic<bool> LetGo{false};
    std::atomic<bool> Inside{false};
    std::thread Stuck([&] { ZorvHangWatchTest::WaitInTheStuckFrame(LetGo, Inside); });
    while (!Inside.load())
    {
        std::this_thread::yield();
    }
    FStallLines Lines;
    FZorvHangWatch Watch(Stuck.native_handle());
    // The first look at frame 7 only starts the clock; the second finds the same frame 21 s later
    // and reports it. These are EXPECTs because an early return would destroy a thread not yet
    // joined, which ends the whole program.
    EXPECT_FALSE(Watch.Look(7, 0.0));
    EXPECT_TRUE(Watch.Look(7, 21.0));
    LetGo.store(true);
    Stuck.join();

    const TArray<FString> Logged = Lines.Get();
    ASSERT_EQ(Logged.size(), 1u);
    const FString& Report = Logged[0];
    // Searching backwards from position 0 can only match at the start, so this is a prefix check.
    EXPECT_EQ(Report.rfind("[HangWatch] the game thread has been stuck in frame 7 for 21 s:\n#0 ", 0), 0u) << Report;
    EXPECT_NE(Report.find("ZorvHangWatchTest::WaitInTheStuckFrame(std::atomic<bool> const&, std::atomic<bool>&)"), FString::npos) << Report;
    EXPECT_EQ(Report.find("no stack"), FString::npos) << Report;
}

TEST(ZorvHangWatch, AStackWalkOfTheCallingThreadNamesItsCaller)
{
    const FString Stack = FZorvHangWatch::WalkStack(pthread_self());
    EXPECT_EQ(Stack.rfind("#0 ", 0), 0u) << Stack;
    // GoogleTest builds this class name from the suite and test names, so renaming the test means
    // changing the string too.
    EXPECT_NE(Stack.find("ZorvHangWatch_AStackWalkOfTheCallingThreadNamesItsCaller_Test::TestBody()"), FString::npos) << Stack;
}
