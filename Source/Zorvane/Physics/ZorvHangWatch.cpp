#include "Zorvane/Physics/ZorvHangWatch.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/StringUtil.h"
#include "Zorvane/ZorvLog.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <mutex>
#include <thread>

namespace
{
constexpr int32 MaxFrames = 64;
// How long the watch waits for the stuck thread to answer: a busy machine may take a while to
// run it at all, and the watch has nothing else to do meanwhile.
constexpr int32 AnswerWaitMs = 10000;

enum EStackSlot : int32
{
    Idle,
    Asked,
    Filling,
    Filled
};

// The one stack being taken. The handler writes only here; the watch asks for one stack at a
// time (WalkMutex) and lets an answer that comes too late fall on an idle slot.
struct FStackSlot
{
    std::atomic<int32> State{Idle};
    void* Frames[MaxFrames] = {};
    int32 Count = 0;
};
FStackSlot GSlot;
std::mutex GWalkMutex;

int32 StackSignal()
{
    return SIGRTMIN + 7;
}

void OnStackSignal(int, siginfo_t*, void*)
{
    int32 Expected = Asked;
    if (!GSlot.State.compare_exchange_strong(Expected, Filling))
    {
        return;
    }
    const int SavedErrno = errno;
    GSlot.Count = backtrace(GSlot.Frames, MaxFrames);
    GSlot.State.store(Filled, std::memory_order_release);
    errno = SavedErrno;
}

void InstallHandlerOnce()
{
    static const bool bInstalled = [] {
        // The first backtrace loads the unwinder (a dlopen, which a signal handler must not do).
        void* Warm[2];
        backtrace(Warm, 2);
        struct sigaction Action;
        std::memset(&Action, 0, sizeof(Action));
        Action.sa_sigaction = &OnStackSignal;
        Action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&Action.sa_mask);
        return sigaction(StackSignal(), &Action, nullptr) == 0;
    }();
    (void)bInstalled;
}

FString NameFrame(int32 Index, void* Address)
{
    Dl_info Info;
    if (dladdr(Address, &Info) == 0)
    {
        return Str::Printf("#%d %p\n", Index, Address);
    }
    const char* Module = Info.dli_fname ? std::strrchr(Info.dli_fname, '/') : nullptr;
    Module = Module ? Module + 1 : (Info.dli_fname ? Info.dli_fname : "?");
    if (!Info.dli_sname)
    {
        return Str::Printf("#%d %p (%s)\n", Index, Address, Module);
    }
    int Status = 0;
    char* Demangled = abi::__cxa_demangle(Info.dli_sname, nullptr, nullptr, &Status);
    FString Line = Str::Printf("#%d %s+0x%lx (%s)\n", Index, Status == 0 && Demangled ? Demangled : Info.dli_sname,
                          (unsigned long)((const char*)Address - (const char*)Info.dli_saddr), Module);
    std::free(Demangled);
    return Line;
}
} // namespace

FString FZorvHangWatch::WalkStack(pthread_t Thread)
{
    InstallHandlerOnce();
    std::lock_guard<std::mutex> Lock(GWalkMutex);
    GSlot.State.store(Asked, std::memory_order_release);
    if (pthread_kill(Thread, StackSignal()) != 0)
    {
        GSlot.State.store(Idle);
        return "(no stack: the thread could not be signalled)\n";
    }
    for (int32 Waited = 0; Waited < AnswerWaitMs && GSlot.State.load(std::memory_order_acquire) != Filled; Waited += 5)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    int32 Expected = Asked;
    if (GSlot.State.compare_exchange_strong(Expected, Idle))
    {
        return "(no stack: the thread did not answer)\n";
    }
    while (GSlot.State.load(std::memory_order_acquire) != Filled)
    {
        std::this_thread::yield(); // the handler is inside backtrace(): it ends
    }
    // The handler's own frame and the kernel's signal return come first: the stack of the
    // thread begins where the signal found it.
    constexpr int32 HandlerFrames = 2;
    FString Text;
    for (int32 I = HandlerFrames; I < GSlot.Count; ++I)
    {
        Text += NameFrame(I - HandlerFrames, GSlot.Frames[I]);
    }
    GSlot.State.store(Idle, std::memory_order_release);
    return Text;
}

bool FZorvHangWatch::Look(uint64 Frame, double NowSeconds)
{
    if (Frame != LastFrame)
    {
        LastFrame = Frame;
        FrameSince = NowSeconds;
        return false;
    }
    const double Stuck = NowSeconds - FrameSince;
    const double Threshold = Dumps == 0 ? 20.0 : 40.0;
    if (Dumps >= 2 || Stuck <= Threshold)
    {
        return false;
    }
    ++Dumps;
    const FString Stack = WalkStack(Watched);
    UE_LOG(LogZorvane, Error, "[HangWatch] the game thread has been stuck in frame %llu for %.0f s:\n%s", (unsigned long long)Frame, Stuck,
           Stack.c_str());
    FLog::Flush();
    return true;
}

bool FZorvHangWatch::StartOnce()
{
    static std::atomic<bool> bStarted{false};
    if (bStarted.exchange(true))
    {
        return false;
    }
    InstallHandlerOnce();
    std::thread([GameThread = pthread_self()] {
        FZorvHangWatch Watch(GameThread);
        const auto Start = std::chrono::steady_clock::now();
        for (;;)
        {
            const double Now = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
            Watch.Look(GFrameCounter.load(std::memory_order_relaxed), Now);
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    }).detach();
    return true;
}
