// UZorvFieldNotes: the context snapshot, what the game looked like when a note was opened.
#include "Zorvane/Notes/ZorvFieldNotes.h"

#include "Engine/Core/DateTime.h"
#include "Engine/Core/FileManager.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/World/World.h"
#include "Zorvane/Notes/ZorvLogCapture.h"

#include <sys/utsname.h>
#include <thread>
#include <unistd.h>

namespace
{
// Not owned: nothing here deletes it, so whoever sets it must keep it alive until another reader
// or null is set. While it is null, CaptureContext works from a default FZorvNotesPlay.
const IZorvFieldNotesWorld* GWorldReader = nullptr;

/// The platform clock when this module was loaded: the game's launch, near enough.
const double GLaunchSeconds = FPlatformTime::Seconds();

// Returns the trimmed value of the first line whose key matches, or an empty string when the file
// can't be read or has no such key. Keys are trimmed before comparing because /proc/cpuinfo pads
// them with tabs before the colon.
FString ProcField(const char* Path, const char* Key)
{
    FString Text;
    if (!FFileManager::Get().LoadFileToString(Text, Path, 1 << 20))
    {
        return {};
    }
    for (const FString& Line : Str::Split(Text, "\n"))
    {
        FString Name, Value;
        if (Str::SplitOnce(Line, ":", Name, Value) && Str::Trim(Name) == Key)
        {
            return FString(Str::Trim(Value));
        }
    }
    return {};
}

// Counts cores, not hardware threads: two sockets with core ids 0 to 3 each and 16 threads give 8
// distinct pairs. Falls back to the thread count when the file is unreadable or lists no core ids.
int32 PhysicalCores()
{
    FString Text;
    if (!FFileManager::Get().LoadFileToString(Text, "/proc/cpuinfo", 16 << 20))
    {
        return int32(std::thread::hardware_concurrency());
    }
    // Distinct (physical id, core id) pairs.
    TSet<FString> Cores;
    // Kept outside the loop because the two ids stand on separate lines: the last "physical id"
    // read applies to the "core id" that follows it.
    FString Physical;
    for (const FString& Line : Str::Split(Text, "\n"))
    {
        FString Name, Value;
        if (!Str::SplitOnce(Line, ":", Name, Value))
        {
            continue;
        }
        const FString Key(Str::Trim(Name));
        if (Key == "physical id")
        {
            Physical = FString(Str::Trim(Value));
        }
        else if (Key == "core id")
        {
            Cores.insert(Physical + "/" + FString(Str::Trim(Value)));
        }
    }
    return Cores.empty() ? int32(std::thread::hardware_concurrency()) : int32(Cores.size());
}

FZorvJson MakeMachine(const FZorvNotesPlay& Play)
{
    FZorvJson Machine;
    Machine["cpu"] = ProcField("/proc/cpuinfo", "model name");
    Machine["cores"] = PhysicalCores();
    Machine["threads"] = int32(std::thread::hardware_concurrency());
    Machine["gpu"] = Play.Gpu;
    Machine["gpu_driver"] = Play.GpuDriver;
    Machine["rhi"] = Play.Rhi;
    const double PageBytes = double(sysconf(_SC_PAGESIZE));
    // Rounds to the nearest whole unit of 1024^3 bytes, so 31.6 is reported as 32. The product is
    // taken in double, which keeps a large page count from overflowing.
    Machine["ram_gb"] = int64(std::floor(double(sysconf(_SC_PHYS_PAGES)) * PageBytes / (1024.0 * 1024.0 * 1024.0) + 0.5));
    FString Statm;
    int64 ResidentPages = 0;
    if (FFileManager::Get().LoadFileToString(Statm, "/proc/self/statm", 4096))
    {
        const TArray<FString> Fields = Str::Split(Statm, " ");
        // The second field of statm is the resident set in pages: 512000 pages of 4096 bytes come
        // out as 2000 MB. A missing or unparsable field counts as 0.
        ResidentPages = Fields.size() > 1 ? Str::ToInt64(Fields[1]).value_or(0) : 0;
    }
    Machine["ram_used_mb"] = int64(std::floor(double(ResidentPages) * PageBytes / 1048576.0 + 0.5));
    utsname Name{};
    FString Os = "Linux";
    if (uname(&Name) == 0)
    {
        Os = Str::Printf("%s %s", Name.sysname, Name.release);
    }
    Machine["os"] = FString(Str::Trim(Os));
    return Machine;
}

/// Scrubbed lines of one capture list: joined, scrubbed once, split, empties dropped.
FZorvJson ScrubbedLines(const TArray<FString>& Lines)
{
    // Starts as an explicit array so that a capture without lines is written as [] and not as
    // null.
    FZorvJson Out = FZorvJson::array();
    for (const FString& Piece : Str::Split(UZorvFieldNotes::ScrubText(Str::Join(Lines, "\n")), "\n"))
    {
        if (!Piece.empty())
        {
            Out.push_back(Piece);
        }
    }
    return Out;
}

const char* NetModeName(ENetMode Mode)
{
    switch (Mode)
    {
    case NM_Client:
        return "client";
    case NM_ListenServer:
        return "listen_server";
    case NM_Standalone:
        return "standalone";
    default:
        return "other";
    }
}
} // namespace

void UZorvFieldNotes::SetWorldReader(const IZorvFieldNotesWorld* Reader) { GWorldReader = Reader; }
const IZorvFieldNotesWorld* UZorvFieldNotes::WorldReader() { return GWorldReader; }

void UZorvFieldNotes::AddOpenPanel(FZorvJson& List, bool bOpen, const char* Name)
{
    if (bOpen)
    {
        List.push_back(Name);
    }
}

// Each entry pairs a time with a frame's duration in seconds. The average is frames over summed
// time, not a mean of rates: 600 frames in 10 s give 60. A worst frame of 0.05 s gives a minimum
// of 20 and 50 ms. An empty history gives zeros, without dividing by zero.
FZorvJson UZorvFieldNotes::MakePerf(const std::deque<std::pair<double, float>>& History)
{
    double Sum = 0;
    float Worst = 0;
    for (const auto& [Time, Delta] : History)
    {
        Sum += Delta;
        Worst = std::max(Worst, Delta);
    }
    FZorvJson Perf;
    Perf["fps_avg_10s"] = Sum > 0 ? RoundTo(double(History.size()) / Sum, 1) : 0.0;
    Perf["fps_min_10s"] = Worst > 0 ? RoundTo(1.0 / Worst, 1) : 0.0;
    Perf["worst_frame_ms"] = RoundTo(Worst * 1000.0, 1);
    Perf["frames"] = int32(History.size());
    return Perf;
}

// Builds the whole snapshot in one call and copes with a null World, using zero time, an empty map
// name and "standalone".
FZorvJson UZorvFieldNotes::CaptureContext(UWorld* World, APlayerController* Controller) const
{
    const FZorvNotesPlay Play = GWorldReader ? GWorldReader->ReadPlay(World, Controller, true) : FZorvNotesPlay();
    FZorvJson Context;
    Context["version"] = Play.Version;
    Context["build"] = Play.Build;
    Context["utc"] = FDateTime::UtcNow().ToIso8601();
    Context["seconds_since_launch"] = RoundTo(FPlatformTime::Seconds() - GLaunchSeconds, 1);
    Context["seconds_since_site_loaded"] = World ? RoundTo(World->GetRealTimeSeconds(), 1) : 0.0;
    Context["map"] = World ? World->GetMapName() : FString();

    const int32 Crew = std::max(1, Play.Crew);
    FZorvJson Player;
    // A player name can be the login name (the profile's fallback): it is scrubbed like the log.
    Player["name"] = ScrubText(Play.PlayerName);
    Player["steam"] = Play.bSteam;
    // The order of the tests matters: without a game controller the role is "menu" whatever else
    // is set, and a client stays "client" even with a crew of 4. The crew size then separates host
    // from solo.
    Player["role"] = !Play.bGameController ? "menu" : Play.bClient ? "client" : Crew > 1 ? "host" : "solo";
    Player["net_mode"] = World ? NetModeName(World->GetNetMode()) : "standalone";
    Player["crew"] = Crew;
    // A negative ping means there is no value to report, so the key is left out instead of written
    // as 0.
    if (Play.bClient && Play.PingMs >= 0)
    {
        Player["ping_ms"] = int64(std::floor(Play.PingMs + 0.5));
    }
    if (Play.bGameController)
    {
        Player["open_ui"] = Play.OpenUi.is_array() ? Play.OpenUi : FZorvJson::array();
    }
    Context["player"] = std::move(Player);
    if (Play.Site.is_object())
    {
        // Play is const, so the host name is scrubbed in a copy.
        FZorvJson Site = Play.Site;
        if (Site.contains("host") && Site["host"].is_string())
        {
            Site["host"] = ScrubText(Site["host"].get<FString>());
        }
        Context["site"] = std::move(Site);
    }
    if (Play.Extra.is_object())
    {
        for (const auto& [Key, Value] : Play.Extra.items())
        {
            // Extra keys replace entries of the same name written above, while perf, video and
            // machine are assigned afterwards and win over them.
            Context[Key] = Value;
        }
    }
    Context["perf"] = MakePerf(FrameHistory);
    Context["video"] = Play.Video.is_object() ? Play.Video : FZorvJson::object();
    Context["machine"] = MakeMachine(Play);
    if (LogCapture)
    {
        Context["log_tail"] = ScrubbedLines(LogCapture->GetLines(true, 40));
        Context["log_warnings"] = ScrubbedLines(LogCapture->GetLines(false, 15));
    }
    return Context;
}
