#include "Engine/Core/Log.h"

#include "Engine/Core/CrashFolder.h"
#include "Engine/Core/LogRateLimit.h"
#include "Engine/Core/StringUtil.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <ctime>
#include <mutex>
#include <unistd.h>

std::atomic<uint64> GFrameCounter{0};

DEFINE_LOG_CATEGORY(LogCore)
DEFINE_LOG_CATEGORY(LogInit)
DEFINE_LOG_CATEGORY(LogTemp)

namespace
{
struct FLogState
{
    std::recursive_mutex Mutex;
    TArray<FOutputDevice*> Devices;
    TArray<FLogCategory*> Categories;
    FILE* File = nullptr;
    bool bConsole = true;
    // Lines logged before the log file opens are kept so the file holds the whole run.
    TArray<FString> Backlog;
    bool bKeepBacklog = true;
    // The last line written, and how often it came again in a row: a flood of one line reaches
    // the console and the file only a few times, then as a count.
    const FLogCategory* LastCategory = nullptr;
    ELogVerbosity LastVerbosity = ELogVerbosity::Log;
    FString LastMessage;
    int64 Repeats = 0;
};

// A line repeated in a row is written this many times more; the rest are counted.
constexpr int64 RepeatsWritten = 4;
// A repeat count is written at least this often while the flood lasts.
constexpr int64 RepeatsPerNote = 10000;

FLogState& State()
{
    static FLogState* Instance = new FLogState(); // never destroyed: logging may happen during static teardown
    return *Instance;
}

// The log file's descriptor for the crash handler, which may not take the log's lock.
std::atomic<int> GLogFileDescriptor{-1};

constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// A crash writes its signal as the log's last line and then dies of it as it would have.
// Every complete line is already on disk (the file is line buffered), so only calls that are
// safe in a signal handler are made here.
void OnCrashSignal(int Signal)
{
    const int Descriptor = GLogFileDescriptor.load();
    if (Descriptor >= 0)
    {
        // "Fatal signal N; the log ends here.", put together by hand (no formatting calls).
        char Line[64] = "\n";
        size_t Length = 1 + FCrashFolder::FormatSignalMessage(Signal, Line + 1);
        const char Tail[] = "; the log ends here.\n";
        std::memcpy(Line + Length, Tail, sizeof(Tail) - 1);
        Length += sizeof(Tail) - 1;
        const ssize_t Written = ::write(Descriptor, Line, Length);
        (void)Written;
    }
    // The crash folder takes the log with its last line.
    FCrashFolder::Write(Signal);
    std::signal(Signal, SIG_DFL);
    std::raise(Signal);
}

void InstallCrashHandlers()
{
    static const bool bInstalled = [] {
        for (const int Signal : CrashSignals)
        {
            struct sigaction Action{};
            Action.sa_handler = OnCrashSignal;
            sigemptyset(&Action.sa_mask);
            Action.sa_flags = SA_RESETHAND;
            struct sigaction Previous{};
            // A handler someone else installed (a debugger's, a test runner's) stays.
            if (sigaction(Signal, nullptr, &Previous) == 0 && Previous.sa_handler == SIG_DFL)
            {
                sigaction(Signal, &Action, nullptr);
            }
        }
        return true;
    }();
    (void)bInstalled;
}
} // namespace

const char* ToString(ELogVerbosity Verbosity)
{
    switch (Verbosity)
    {
    case ELogVerbosity::NoLogging: return "NoLogging";
    case ELogVerbosity::Fatal: return "Fatal";
    case ELogVerbosity::Error: return "Error";
    case ELogVerbosity::Warning: return "Warning";
    case ELogVerbosity::Display: return "Display";
    case ELogVerbosity::Log: return "Log";
    case ELogVerbosity::Verbose: return "Verbose";
    case ELogVerbosity::VeryVerbose: return "VeryVerbose";
    }
    return "Log";
}

FLogCategory::FLogCategory(const char* InName, ELogVerbosity InDefaultVerbosity)
    : Name(InName), Verbosity(InDefaultVerbosity)
{
    FLogState& S = State();
    std::lock_guard Lock(S.Mutex);
    S.Categories.push_back(this);
}

FLogCategory* FLogCategory::Find(FStringView InName)
{
    FLogState& S = State();
    std::lock_guard Lock(S.Mutex);
    for (FLogCategory* Category : S.Categories)
    {
        const FStringView CategoryName(Category->GetName());
        if (Str::EqualsIgnoreCase(CategoryName, InName))
        {
            return Category;
        }
    }
    return nullptr;
}

namespace FLog
{
FString FormatLine(const FLogCategory& Category, ELogVerbosity Verbosity, FStringView Message, int64 UnixMillis, uint64 Frame)
{
    const std::time_t Seconds = static_cast<std::time_t>(UnixMillis / 1000);
    std::tm Utc{};
    gmtime_r(&Seconds, &Utc);
    char Prefix[96];
    std::snprintf(Prefix, sizeof(Prefix), "[%04d.%02d.%02d-%02d.%02d.%02d:%03d][%3llu]%s: %s: ", Utc.tm_year + 1900,
                  Utc.tm_mon + 1, Utc.tm_mday, Utc.tm_hour, Utc.tm_min, Utc.tm_sec, static_cast<int>(UnixMillis % 1000),
                  static_cast<unsigned long long>(Frame % 1000), Category.GetName(), ToString(Verbosity));
    FString Line(Prefix);
    Line.append(Message);
    return Line;
}

namespace
{
// Lines below Error pass the thread's log budget first (errors are always written whole).
bool PassesBudget(ELogVerbosity Verbosity, FString& OutNote)
{
    OutNote.clear();
    return Verbosity <= ELogVerbosity::Error || FScopedLogBudget::Allow(OutNote);
}

void WriteLine(const FLogCategory& Category, ELogVerbosity Verbosity, FStringView Message);
} // namespace

void WriteText(const FLogCategory& Category, ELogVerbosity Verbosity, FStringView Message)
{
    FString Note;
    if (!PassesBudget(Verbosity, Note))
    {
        return;
    }
    if (Note.empty())
    {
        WriteLine(Category, Verbosity, Message);
    }
    else
    {
        WriteLine(Category, Verbosity, FString(Message) + Note);
    }
}

namespace
{
void WriteLine(const FLogCategory& Category, ELogVerbosity Verbosity, FStringView Message)
{
    const int64 Now = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
    FLogLine Line;
    Line.Category = &Category;
    Line.Verbosity = Verbosity;
    Line.Message = FString(Message);
    Line.Prefixed = FormatLine(Category, Verbosity, Message, Now, GFrameCounter.load(std::memory_order_relaxed));

    FLogState& S = State();
    {
        std::lock_guard Lock(S.Mutex);
        const auto Emit = [&S](const FString& Prefixed, ELogVerbosity LineVerbosity) {
            if (S.bConsole)
            {
                FILE* Stream = LineVerbosity <= ELogVerbosity::Warning ? stderr : stdout;
                std::fwrite(Prefixed.data(), 1, Prefixed.size(), Stream);
                std::fputc('\n', Stream);
                // Each line goes out whole and at once, also when the console is a pipe or a
                // file that another program is watching.
                std::fflush(Stream);
            }
            if (S.File)
            {
                std::fwrite(Prefixed.data(), 1, Prefixed.size(), S.File);
                std::fputc('\n', S.File); // line buffered: on disk with its newline
            }
            else if (S.bKeepBacklog && S.Backlog.size() < 10000)
            {
                S.Backlog.push_back(Prefixed);
            }
        };
        const auto EmitRepeats = [&](int64 Count) {
            const FString Note = Str::Printf("The line before was repeated %lld more times", static_cast<long long>(Count));
            Emit(FormatLine(*S.LastCategory, S.LastVerbosity, Note, Now, GFrameCounter.load(std::memory_order_relaxed)), S.LastVerbosity);
        };
        // Errors are always written whole: they are few, and each may matter.
        const bool bRepeat = Verbosity > ELogVerbosity::Error && S.LastCategory == &Category && S.LastVerbosity == Verbosity &&
                             S.LastMessage == Line.Message;
        if (bRepeat)
        {
            ++S.Repeats;
            if (S.Repeats <= RepeatsWritten)
            {
                Emit(Line.Prefixed, Verbosity);
            }
            else if ((S.Repeats - RepeatsWritten) % RepeatsPerNote == 0)
            {
                EmitRepeats(RepeatsPerNote);
            }
        }
        else
        {
            if (S.Repeats > RepeatsWritten && (S.Repeats - RepeatsWritten) % RepeatsPerNote != 0)
            {
                EmitRepeats((S.Repeats - RepeatsWritten) % RepeatsPerNote);
            }
            S.LastCategory = &Category;
            S.LastVerbosity = Verbosity;
            S.LastMessage = Line.Message;
            S.Repeats = 0;
            Emit(Line.Prefixed, Verbosity);
        }
        // Devices may detach themselves while being called, so walk a copy.
        const TArray<FOutputDevice*> Devices = S.Devices;
        for (FOutputDevice* Device : Devices)
        {
            Device->Serialize(Line);
        }
    }
    if (Verbosity == ELogVerbosity::Fatal)
    {
        FCrashFolder::SetErrorMessage(Message);
        Flush();
        std::abort();
    }
}

} // namespace

void Write(const FLogCategory& Category, ELogVerbosity Verbosity, const char* Format, ...)
{
    // A line the budget holds back is not even formatted.
    FString Note;
    if (!PassesBudget(Verbosity, Note))
    {
        return;
    }
    va_list Args;
    va_start(Args, Format);
    const FString Message = Str::VPrintf(Format, Args);
    va_end(Args);
    WriteLine(Category, Verbosity, Message + Note);
}

void AddOutputDevice(FOutputDevice* Device)
{
    FLogState& S = State();
    std::lock_guard Lock(S.Mutex);
    if (Device && std::find(S.Devices.begin(), S.Devices.end(), Device) == S.Devices.end())
    {
        S.Devices.push_back(Device);
    }
}

void RemoveOutputDevice(FOutputDevice* Device)
{
    FLogState& S = State();
    std::lock_guard Lock(S.Mutex);
    S.Devices.erase(std::remove(S.Devices.begin(), S.Devices.end(), Device), S.Devices.end());
}

bool OpenLogFile(const FString& Path)
{
    FLogState& S = State();
    std::lock_guard Lock(S.Mutex);
    if (S.File)
    {
        GLogFileDescriptor.store(-1);
        std::fclose(S.File);
        S.File = nullptr;
    }
    S.File = std::fopen(Path.c_str(), "w");
    if (!S.File)
    {
        return false;
    }
    // Line buffered: every finished line reaches the file at once, so a game that is killed
    // or crashes keeps its last lines, which are the ones a crash report needs.
    std::setvbuf(S.File, nullptr, _IOLBF, BUFSIZ);
    GLogFileDescriptor.store(fileno(S.File));
    InstallCrashHandlers();
    for (const FString& Old : S.Backlog)
    {
        std::fwrite(Old.data(), 1, Old.size(), S.File);
        std::fputc('\n', S.File);
    }
    S.Backlog.clear();
    S.bKeepBacklog = false;
    std::fflush(S.File);
    return true;
}

void CloseLogFile()
{
    FLogState& S = State();
    std::lock_guard Lock(S.Mutex);
    if (S.File)
    {
        GLogFileDescriptor.store(-1);
        std::fclose(S.File);
        S.File = nullptr;
    }
}

void Flush()
{
    FLogState& S = State();
    std::lock_guard Lock(S.Mutex);
    std::fflush(stdout);
    std::fflush(stderr);
    if (S.File)
    {
        std::fflush(S.File);
    }
    for (FOutputDevice* Device : S.Devices)
    {
        Device->Flush();
    }
}

void SetConsoleEnabled(bool bEnabled)
{
    FLogState& S = State();
    std::lock_guard Lock(S.Mutex);
    S.bConsole = bEnabled;
}
} // namespace FLog
