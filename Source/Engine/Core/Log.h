#pragma once
// The log: categories with verbosity, written to attached output devices (the console, the
// log file, and whatever a subsystem attaches, such as the automation runner or field notes).
// Thread-safe: any thread may log.

#include "Engine/Core/CoreTypes.h"

#include <atomic>

enum class ELogVerbosity : uint8
{
    NoLogging = 0,
    Fatal,
    Error,
    Warning,
    Display,
    Log,
    Verbose,
    VeryVerbose,
    All = VeryVerbose,
};

/// "Error", "Warning", "Display", "Log", "Verbose", ...
const char* ToString(ELogVerbosity Verbosity);

/// A named log category. Lines more verbose than the category's verbosity are dropped.
class FLogCategory
{
public:
    FLogCategory(const char* InName, ELogVerbosity InDefaultVerbosity);

    const char* GetName() const { return Name; }
    ELogVerbosity GetVerbosity() const { return Verbosity; }
    void SetVerbosity(ELogVerbosity InVerbosity) { Verbosity = InVerbosity; }
    bool IsActive(ELogVerbosity LineVerbosity) const { return LineVerbosity <= Verbosity; }

    /// Finds a category by name (case-insensitive), or null.
    static FLogCategory* Find(FStringView Name);

private:
    const char* Name;
    ELogVerbosity Verbosity;
};

/// One line as devices receive it.
struct FLogLine
{
    const FLogCategory* Category = nullptr;
    ELogVerbosity Verbosity = ELogVerbosity::Log;
    FString Message;  ///< the message without prefix
    FString Prefixed; ///< "[YYYY.MM.DD-HH.MM.SS:mmm][frame]Category: Verbosity: message"
};

/// Receives every line that passes its category's verbosity.
class FOutputDevice
{
public:
    virtual ~FOutputDevice() = default;
    /// Called under the log's lock, from the thread that logged: keep it short.
    virtual void Serialize(const FLogLine& Line) = 0;
    virtual void Flush() {}
};

/// The process-wide log.
namespace FLog
{
/// Formats and writes a line. Prefer the UE_LOG macro, which skips formatting of inactive lines.
void Write(const FLogCategory& Category, ELogVerbosity Verbosity, const char* Format, ...) ZORV_PRINTF_FORMAT(3, 4);
/// Writes an already formatted message.
void WriteText(const FLogCategory& Category, ELogVerbosity Verbosity, FStringView Message);

/// Devices are not owned; remove a device before destroying it.
void AddOutputDevice(FOutputDevice* Device);
void RemoveOutputDevice(FOutputDevice* Device);

/// Opens (appending) the log file; lines logged before are written to it too. Returns false on failure.
bool OpenLogFile(const FString& Path);
void CloseLogFile();
void Flush();

/// Console output on or off (tests may silence it). On by default.
void SetConsoleEnabled(bool bEnabled);

/// Builds the prefixed text of a line, given the wall-clock time in milliseconds since the epoch.
FString FormatLine(const FLogCategory& Category, ELogVerbosity Verbosity, FStringView Message, int64 UnixMillis, uint64 Frame);
} // namespace FLog

/// The frame counter the engine loop advances; shown in log prefixes.
extern std::atomic<uint64> GFrameCounter;

#define DECLARE_LOG_CATEGORY_EXTERN(CategoryName, DefaultVerbosity, CompileTimeVerbosity)                 \
    struct FLogCategory##CategoryName : public FLogCategory                                               \
    {                                                                                                     \
        FLogCategory##CategoryName() : FLogCategory(#CategoryName, ELogVerbosity::DefaultVerbosity) {}    \
    };                                                                                                    \
    extern FLogCategory##CategoryName CategoryName;

#define DEFINE_LOG_CATEGORY(CategoryName) FLogCategory##CategoryName CategoryName;

#define DEFINE_LOG_CATEGORY_STATIC(CategoryName, DefaultVerbosity, CompileTimeVerbosity)                  \
    static FLogCategory CategoryName(#CategoryName, ELogVerbosity::DefaultVerbosity);

#define UE_LOG(Category, Verbosity, Format, ...)                                                          \
    do                                                                                                    \
    {                                                                                                     \
        if ((Category).IsActive(ELogVerbosity::Verbosity))                                                \
        {                                                                                                 \
            ::FLog::Write((Category), ELogVerbosity::Verbosity, Format __VA_OPT__(, ) __VA_ARGS__);       \
        }                                                                                                 \
    } while (0)

DECLARE_LOG_CATEGORY_EXTERN(LogCore, Log, All)
DECLARE_LOG_CATEGORY_EXTERN(LogInit, Log, All)
DECLARE_LOG_CATEGORY_EXTERN(LogTemp, Log, All)
