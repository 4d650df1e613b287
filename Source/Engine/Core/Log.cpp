#include "Engine/Core/Log.h"

#include "Engine/Core/StringUtil.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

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
};

FLogState& State()
{
    static FLogState* Instance = [] {
        // Whole lines reach the console at once even when it is a file or a pipe, so a
        // process that watches another's output sees each line as it is logged.
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        return new FLogState(); // never destroyed: logging may happen during static teardown
    }();
    return *Instance;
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

void WriteText(const FLogCategory& Category, ELogVerbosity Verbosity, FStringView Message)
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
        if (S.bConsole)
        {
            FILE* Stream = Verbosity <= ELogVerbosity::Warning ? stderr : stdout;
            std::fwrite(Line.Prefixed.data(), 1, Line.Prefixed.size(), Stream);
            std::fputc('\n', Stream);
            if (Stream == stderr)
            {
                std::fflush(stdout);
            }
        }
        if (S.File)
        {
            std::fwrite(Line.Prefixed.data(), 1, Line.Prefixed.size(), S.File);
            std::fputc('\n', S.File);
            if (Verbosity <= ELogVerbosity::Warning)
            {
                std::fflush(S.File);
            }
        }
        else if (S.bKeepBacklog && S.Backlog.size() < 10000)
        {
            S.Backlog.push_back(Line.Prefixed);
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
        Flush();
        std::abort();
    }
}

void Write(const FLogCategory& Category, ELogVerbosity Verbosity, const char* Format, ...)
{
    va_list Args;
    va_start(Args, Format);
    const FString Message = Str::VPrintf(Format, Args);
    va_end(Args);
    WriteText(Category, Verbosity, Message);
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
        std::fclose(S.File);
        S.File = nullptr;
    }
    S.File = std::fopen(Path.c_str(), "w");
    if (!S.File)
    {
        return false;
    }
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
