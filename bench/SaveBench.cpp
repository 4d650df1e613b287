// Site save costs on the game thread: serialising a gathered record of a busy site (a terrain
// blob the size of 300 dug chunks, 500 piles, 100 loose items, 40 placeables, 4 workers) and
// handing it to the background writer; and, for reference, the writer's own file replace.
#include "Engine/Core/FileManager.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Paths.h"
#include "Engine/World/GameplayStatics.h"
#include "Zorvane/Save/ZorvSaveGame.h"
#include "Zorvane/Save/ZorvSaveWriter.h"
#include "Zorvane/Save/ZorvSiteList.h"
#include "Zorvane/Save/ZorvSiteSave.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>

namespace
{
// Keeps the benchmark's files out of the player's own saved folder.
struct FBenchSavedFolder
{
    FBenchSavedFolder()
    {
        FString Template = "/tmp/zorv_save_bench_XXXXXX";
        if (::mkdtemp(Template.data()))
        {
            Path = Template;
            Previous = FPaths::ProjectSavedDir();
            FLog::SetConsoleEnabled(false); // one line per queued write would drown the table
            FPaths::SetProjectSavedDir(Path + "/Saved");
        }
    }
    ~FBenchSavedFolder()
    {
        ZorvSaveWriter::WaitForPendingWrite();
        if (!Path.empty())
        {
            FPaths::SetProjectSavedDir(Previous);
            std::error_code Error;
            std::filesystem::remove_all(Path, Error);
        }
    }
    FString Path;
    FString Previous;
};

UZorvSaveGame* MakeBusySite()
{
    std::mt19937 Random(7);
    UZorvSaveGame* Record = NewObject<UZorvSaveGame>();
    Record->SiteName = "SITE 31 \xC2\xB7 TALLOW MOOR";
    Record->TerrainBytes.resize(300 * 6 * 1024);
    for (uint8& Byte : Record->TerrainBytes)
    {
        Byte = uint8(Random());
    }
    for (int32 I = 0; I < 500; ++I)
    {
        Record->Piles.push_back({FName("Clay"), 40.f + float(I), FVector(double(I) * 30.0, 50.0, 10.0)});
    }
    for (int32 I = 0; I < 100; ++I)
    {
        FZorvSavedWorldItem Item;
        Item.Item.ResourceId = FName("Quartz");
        Item.Item.Amount = 1.f;
        Item.Transform.Translation = FVector(double(I), 2.0, 3.0);
        Record->Items.push_back(Item);
    }
    for (int32 I = 0; I < 40; ++I)
    {
        FZorvSavedPlaceable Placeable;
        Placeable.Class = FSoftClassPath("/Script/Zorvane.ZorvScaffoldPiece");
        Placeable.ToolId = FName("ScaffoldKit");
        Placeable.Settings = "ssid=12;stype=1;scell=1,2,3;srot=0;sext=1.00;sbolts=;sorg=0.00,0.00,0.00;syaw=0.000;spaid=4000";
        Record->Placeables.push_back(Placeable);
    }
    Record->Players.resize(4);
    for (FZorvSavedPlayer& Player : Record->Players)
    {
        Player.DisplayName = "Worker";
        Player.Slots.resize(8);
    }
    return Record;
}
} // namespace

static void BM_SiteSaveSerialise(benchmark::State& State)
{
    UZorvSaveGame* Record = MakeBusySite();
    for (auto _ : State)
    {
        TArray<uint8> Bytes;
        UGameplayStatics::SaveGameToMemory(Record, Bytes);
        benchmark::DoNotOptimize(Bytes.data());
    }
    Record->MarkAsGarbage();
}
BENCHMARK(BM_SiteSaveSerialise)->Unit(benchmark::kMillisecond);

// What a queued save costs the game thread: serialise and queue (the write runs on the pipe).
static void BM_SiteSaveQueuedGameThread(benchmark::State& State)
{
    FBenchSavedFolder Folder;
    UZorvSaveGame* Record = MakeBusySite();
    for (auto _ : State)
    {
        ZorvSiteSave::WriteRecord(nullptr, *FZorvSaveSlot::Make("Bench"), *Record, true, false);
        State.PauseTiming();
        ZorvSaveWriter::WaitForPendingWrite();
        State.ResumeTiming();
    }
    Record->MarkAsGarbage();
}
BENCHMARK(BM_SiteSaveQueuedGameThread)->Unit(benchmark::kMillisecond);

// The background writer's replace of one such file (temporary file, flush, .bak, rename).
static void BM_SiteSaveReplaceFile(benchmark::State& State)
{
    FBenchSavedFolder Folder;
    UZorvSaveGame* Record = MakeBusySite();
    TArray<uint8> Bytes;
    UGameplayStatics::SaveGameToMemory(Record, Bytes);
    Record->MarkAsGarbage();
    const FString Path = ZorvSaveSlot::SaveFilePath("Bench");
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(ZorvSaveWriter::ReplaceFile(Path, Bytes));
    }
    State.SetBytesProcessed(State.iterations() * int64(Bytes.size()));
}
BENCHMARK(BM_SiteSaveReplaceFile)->Unit(benchmark::kMillisecond);
