// Saves killed at random instants: 200 slots, each with a finished save, are saved over and over
// by a child process that is SIGKILLed after a random 0 to 40 ms; then a start of play loads the
// slot. The counters say how many slots had their ".sav" at the instant of the kill and how
// many loaded. Too slow for the unit tests' time limits (about half a minute); run it alone:
//   build/bin/zorv_bench --benchmark_filter=SiteSaveSurvivesKills
#include "Engine/Core/FileManager.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Paths.h"
#include "Engine/World/GameplayStatics.h"
#include "Zorvane/Save/ZorvSaveCheck.h"
#include "Zorvane/Save/ZorvSaveGame.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Save/ZorvSaveWriter.h"
#include "Zorvane/Save/ZorvSiteList.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// The sealed bytes of a site on Day with about a megabyte of dug ground, so a save takes long
// enough for kills to land inside every step.
TArray<uint8> SealedSite(int32 Day)
{
    UZorvSaveGame* Record = NewObject<UZorvSaveGame>();
    Record->SiteName = "KILL TEST";
    Record->Day = Day;
    Record->SealMark = ZorvSaveCheck::RecordSealMark;
    Record->TerrainBytes.assign(1 << 20, uint8(Day));
    TArray<uint8> Bytes;
    UGameplayStatics::SaveGameToMemory(Record, Bytes);
    Record->MarkAsGarbage();
    ZorvSaveCheck::Seal(Bytes);
    return Bytes;
}
} // namespace

static void BM_SiteSaveSurvivesKills(benchmark::State& State)
{
    FString Folder = "/tmp/zorv_kill_bench_XXXXXX";
    if (!::mkdtemp(Folder.data()))
    {
        State.SkipWithError("no temporary folder");
        return;
    }
    const FString PreviousSaved = FPaths::ProjectSavedDir();
    FPaths::SetProjectSavedDir(Folder + "/Saved");
    FLog::SetConsoleEnabled(false);
    const int32 Slots = int32(State.range(0));
    const TArray<uint8> First = SealedSite(1);
    const TArray<TArray<uint8>> Later = {SealedSite(2), SealedSite(3)};
    std::mt19937 Random(71);
    int32 SavePresent = 0;
    int32 Loaded = 0;
    int32 KilledMidSave = 0;
    for (auto _ : State)
    {
        for (int32 Index = 0; Index < Slots; ++Index)
        {
            const FZorvSaveSlot Slot = *FZorvSaveSlot::Make("Kill" + std::to_string(Index));
            const FString Path = Slot.SaveFilePath();
            ZorvSaveWriter::ReplaceFile(Path, First);
            const pid_t Child = ::fork();
            if (Child == 0)
            {
                // Only the replace itself runs here: the writer's thread does not exist in a fork.
                for (size_t Round = 0;; ++Round)
                {
                    ZorvSaveWriter::ReplaceFile(Path, Later[Round % Later.size()]);
                }
            }
            ::usleep(useconds_t(std::uniform_int_distribution<int32>(0, 40000)(Random)));
            ::kill(Child, SIGKILL);
            int Status = 0;
            ::waitpid(Child, &Status, 0);
            SavePresent += FFileManager::Get().FileExists(Path) ? 1 : 0;
            KilledMidSave += FFileManager::Get().FileExists(Path + ".tmp") ? 1 : 0;
            if (UZorvSaveGame* Record = ZorvSiteList::LoadWorldRecord(Slot))
            {
                Loaded += Record->Day >= 1 && Record->Day <= 3 ? 1 : 0;
                Record->MarkAsGarbage();
            }
        }
    }
    State.counters["slots"] = double(Slots);
    State.counters["save_present_at_kill"] = double(SavePresent);
    State.counters["loaded"] = double(Loaded);
    State.counters["killed_with_a_tmp"] = double(KilledMidSave);
    FPaths::SetProjectSavedDir(PreviousSaved);
    FLog::SetConsoleEnabled(true);
    std::error_code Error;
    std::filesystem::remove_all(Folder, Error);
}
BENCHMARK(BM_SiteSaveSurvivesKills)->Arg(200)->Iterations(1)->Unit(benchmark::kSecond);
