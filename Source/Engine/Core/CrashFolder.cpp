/*
 * Prepares everything a crash report needs while the game still runs normally, then writes it out
 * when the crash comes. Arm builds the paths in fixed global buffers, and SetErrorMessage may add
 * an escaped message; it must follow Arm, which drops any earlier one. Write touches only those
 * buffers, its stack and system calls, so it needs no heap. Two atomic flags tell it whether the
 * paths and the message are ready.
 */
#include "Engine/Core/CrashFolder.h"

#include "Engine/Core/StringUtil.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr size_t PathCapacity = 1024;
constexpr size_t MessageCapacity = 4096;

// Laid out by Arm on the game thread, read by the crash; the armed flag publishes them.
char GCrashesDir[PathCapacity];
char GFolder[PathCapacity];
char GContextPath[PathCapacity];
char GLogCopyPath[PathCapacity];
char GLogSourcePath[PathCapacity];
// Already escaped and zero-terminated, because Write measures it with strlen.
char GMessage[MessageCapacity];
std::atomic<bool> GArmed{false};
std::atomic<bool> GHasMessage{false};

const char ContextHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CrashContext>\n\t<RuntimeProperties>\n\t\t<ErrorMessage>";
const char ContextTail[] = "</ErrorMessage>\n\t\t<EngineMode>Game</EngineMode>\n\t</RuntimeProperties>\n</CrashContext>\n";

// Refuses a text that doesn't fit instead of cutting it, since a cut path would name another file.
// With the terminator counted, 1023 characters is the longest accepted.
bool CopyInto(char* Out, const FString& Text)
{
    if (Text.size() + 1 > PathCapacity)
    {
        return false;
    }
    std::memcpy(Out, Text.c_str(), Text.size() + 1);
    return true;
}

void WriteAll(int Descriptor, const char* Data, size_t Length)
{
    // write may take fewer bytes than asked, so the rest is offered again. An error ends the
    // attempt quietly and leaves a shorter file.
    while (Length > 0)
    {
        const ssize_t Written = ::write(Descriptor, Data, Length);
        if (Written <= 0)
        {
            return;
        }
        Data += Written;
        Length -= size_t(Written);
    }
}

} // namespace

void FCrashFolder::Arm(const FString& CrashesDir, const FString& LogPath)
{
    // Disarmed before the buffers change, so a crash in between can't use half-written paths. The
    // flag stays off if a path below doesn't fit.
    GArmed.store(false);
    GHasMessage.store(false);
    const auto Now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm Utc{};
    gmtime_r(&Now, &Utc);
    char Stamp[32];
    std::strftime(Stamp, sizeof(Stamp), "%Y.%m.%d-%H.%M.%S", &Utc);
    const FString Folder = CrashesDir + "/Crash-" + Stamp + Str::Printf("-%d", int(::getpid()));
    const size_t Slash = LogPath.find_last_of('/');
    const FString LogName = Slash == FString::npos ? LogPath : LogPath.substr(Slash + 1);
    // A log path ending in a slash has no file name, so the copy is then called run.log.
    if (CopyInto(GCrashesDir, CrashesDir) && CopyInto(GFolder, Folder) && CopyInto(GContextPath, Folder + "/" + ContextFileName) &&
        CopyInto(GLogCopyPath, Folder + "/" + (LogName.empty() ? FString("run.log") : LogName)) && CopyInto(GLogSourcePath, LogPath))
    {
        GArmed.store(true);
    }
}

size_t FCrashFolder::FormatSignalMessage(int Signal, char* Out)
{
    const char Prefix[] = "Fatal signal ";
    size_t Length = sizeof(Prefix) - 1;
    std::memcpy(Out, Prefix, Length);
    char Digits[12];
    size_t NumDigits = 0;
    // Digits come out lowest first and are reversed below: 15 is stored as 5, 1 and gives "Fatal
    // signal 15", length 15. The NumDigits test lets 0 yield one digit. No terminator is written.
    for (unsigned Value = static_cast<unsigned>(Signal); NumDigits == 0 || Value != 0; Value /= 10)
    {
        Digits[NumDigits++] = static_cast<char>('0' + Value % 10);
    }
    while (NumDigits > 0)
    {
        Out[Length++] = Digits[--NumDigits];
    }
    return Length;
}

FString FCrashFolder::ArmedFolder() { return GArmed.load() ? FString(GFolder) : FString(); }

FString FCrashFolder::EscapeXml(FStringView Message)
{
    FString Out;
    for (const char Ch : Message)
    {
        switch (Ch)
        {
        case '&': Out += "&amp;"; break;
        case '<': Out += "&lt;"; break;
        case '>': Out += "&gt;"; break;
        case '"': Out += "&quot;"; break;
        // The unsigned cast keeps UTF-8 bytes of 0x80 and above from counting as control
        // characters where char is signed.
        default: Out += (static_cast<unsigned char>(Ch) < 0x20 && Ch != '\n' && Ch != '\t') ? ' ' : Ch; break;
        }
    }
    return Out;
}

void FCrashFolder::SetErrorMessage(FStringView Message)
{
    FString Escaped = EscapeXml(Message);
    if (Escaped.size() + 1 > MessageCapacity)
    {
        Escaped.resize(MessageCapacity - 1);
        // Never end inside an entity.
        const size_t Amp = Escaped.find_last_of('&');
        // After escaping, each '&' starts an entity, so a last one with no ';' behind it was cut.
        // A tail of "&am" is dropped whole.
        if (Amp != FString::npos && Escaped.find(';', Amp) == FString::npos)
        {
            Escaped.resize(Amp);
        }
    }
    std::memcpy(GMessage, Escaped.c_str(), Escaped.size() + 1);
    GHasMessage.store(true);
}

void FCrashFolder::Write(int Signal)
{
    if (!GArmed.load())
    {
        return;
    }
    ::mkdir(GCrashesDir, 0755);
    ::mkdir(GFolder, 0755);
    // Truncating lets a repeated crash start the file afresh. If it can't be opened, the log is
    // still copied.
    const int Context = ::open(GContextPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (Context >= 0)
    {
        WriteAll(Context, ContextHead, sizeof(ContextHead) - 1);
        if (GHasMessage.load())
        {
            WriteAll(Context, GMessage, std::strlen(GMessage));
        }
        else
        {
            char Line[32];
            WriteAll(Context, Line, FormatSignalMessage(Signal, Line));
        }
        WriteAll(Context, ContextTail, sizeof(ContextTail) - 1);
        ::close(Context);
    }
    const int Source = ::open(GLogSourcePath, O_RDONLY);
    if (Source < 0)
    {
        return;
    }
    const int Copy = ::open(GLogCopyPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (Copy >= 0)
    {
        char Buffer[8192];
        for (ssize_t Read = ::read(Source, Buffer, sizeof(Buffer)); Read > 0; Read = ::read(Source, Buffer, sizeof(Buffer)))
        {
            WriteAll(Copy, Buffer, size_t(Read));
        }
        ::close(Copy);
    }
    ::close(Source);
}
