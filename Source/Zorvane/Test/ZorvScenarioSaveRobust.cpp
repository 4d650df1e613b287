// "savehitch", "saveguard" and "loadbad": the site save under load, without ground and after a
// damaged file. "savehitch" times three autosaves of a busy site against the same run's frames
// without one; "saveguard" saves with the terrain gone and expects the slot's dug ground kept;
// "loadbad" starts on a damaged save and expects it left alone while the site plays on.
// The frames "savehitch" holds to its bound are the game thread's own: the real time between two
// ticks less the drawing of the frame in between, which this engine does on the game thread.

#include "Engine/Core/ConsoleManager.h"
#include "Engine/Core/FileManager.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/World/GameplayStatics.h"
#include "Engine/World/MovementComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameMode.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Save/ZorvSaveGame.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Save/ZorvSaveWriter.h"
#include "Zorvane/Save/ZorvSiteList.h"
#include "Zorvane/Save/ZorvSiteThumbnail.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestSave.h"
#include "Zorvane/Test/ZorvFrameStats.h"
#include "Zorvane/Test/ZorvGameThreadClock.h"
#include "Zorvane/Test/ZorvRealClockPace.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <algorithm>

namespace
{
struct FSaveRobustRun
{
    FZorvGameThreadClock Clock;
    /// The game thread's own frames of the window being measured, and the same frames by the
    /// real clock (drawing included) with the drawing alone beside them, for the log.
    FZorvFrameStats Frames;
    FZorvFrameStats RealFrames;
    double DrawSum = 0.0;
    double BaselineAverage = 0.0;
    double BaselineWorst = 0.0;
    double BaselineRealWorst = 0.0;
    double SaveStart = -1.0;
    int32 AutosaveIndex = 0;
    /// Whether the autosave being measured is a second look after a slow window.
    bool bRemeasure = false;
    /// How often the viewport drew before the run drew every frame, put back once it is measured.
    int32 UsualFrameInterval = 1;
    /// The quality level the frames were drawn at before the run, put back with the interval.
    FString UsualQuality;
    FDateTime ThumbnailStamp;
    /// The game time the measured window after a save closed at, or below zero while it is open.
    double WindowClosedAt = -1.0;
    /// Holds the run to the real clock while the thumbnail is on its way.
    FZorvRealClockPace ThumbnailWait;
    TArray<uint8> SavedBlob;
    int32 SavedSeed = 0;
};

FSaveRobustRun& Run()
{
    static FSaveRobustRun State;
    return State;
}

void ResetWindow(FSaveRobustRun& S)
{
    S.Frames.Clear();
    S.RealFrames.Clear();
    S.DrawSum = 0.0;
}

void Record(FSaveRobustRun& S, const FZorvTickFrame& Frame)
{
    S.Frames.Add(Frame.GameThreadSeconds);
    S.RealFrames.Add(Frame.RealSeconds);
    S.DrawSum += Frame.DrawSeconds;
}

double DrawnSeconds()
{
    FGameViewport* Viewport = FGameViewport::GetActive();
    return Viewport ? Viewport->GetRenderer().GetDrawSeconds() : 0.0;
}

// The real clock's side of a window, for the log line that closes it.
FString RealClockNote(const FSaveRobustRun& S)
{
    return Str::Printf("between ticks (drawing in): avg %.2f ms, worst %.1f ms; drawing avg %.2f ms a frame", S.RealFrames.AverageSeconds() * 1000.0,
                       S.RealFrames.WorstSeconds * 1000.0, S.DrawSum / std::max(S.RealFrames.Frames, 1) * 1000.0);
}

bool IsReady(const ZorvAutoTestSave::FSaveTick& T) { return T.Terrain && T.Terrain->VoxelWorld && T.GameMode && T.GameState; }

FString CurrentSlot(const ZorvAutoTestSave::FSaveTick& T) { return T.GameMode->SlotName.Name(); }

bool SaveCurrentSlotNow(const ZorvAutoTestSave::FSaveTick& T) { return T.GameMode->SaveWorld(T.GameMode->SlotName, true, false); }
} // namespace

namespace ZorvAutoTestSave
{
UZorvSaveGame* LoadSaveObject(FStringView Slot)
{
    ZorvSaveWriter::WaitForPendingWrite();
    TArray<uint8> Bytes;
    if (!FFileManager::Get().LoadFileToArray(Bytes, ZorvSaveSlot::SaveFilePath(Slot)))
    {
        return nullptr;
    }
    return Cast<UZorvSaveGame>(UGameplayStatics::LoadGameFromMemory(Bytes));
}

void StepSaveHitch(FSaveTick& T)
{
    AZorvAutoTest& R = T.Runner;
    FSaveRobustRun& S = Run();
    // The frame just ended, as the game thread lived it: the real time since the last tick less
    // the drawing of the frame in between (the renderer draws on the game thread here, and on
    // the software rasteriser that drawing swings by far more than a save could cost). The
    // save, its thumbnail's capture and the toast are not drawing and stay in the frame.
    const double Now = FPlatformTime::Seconds();
    const FZorvTickFrame Frame = S.Clock.Tick(Now, DrawnSeconds());
    UWorld* World = R.GetWorld();
    switch (R.Step)
    {
    case 0:
    {
        if (!R.After(4.f) || !IsReady(T) || !T.Registry)
        {
            return;
        }
        // Every frame is drawn from here on, as in play: a self-test run otherwise draws only the
        // frames a picture needs, and the save's thumbnail would be the only frame drawn, measured
        // against frames that drew nothing.
        if (FGameViewport* Viewport = FGameViewport::GetActive())
        {
            S.UsualFrameInterval = Viewport->OffscreenFrameInterval;
            Viewport->OffscreenFrameInterval = 1;
        }
        // The drawing is taken out of every frame measured, so how finely it draws changes none
        // of the figures: at the lowest quality (where a machine without a GPU starts anyway) the
        // software rasteriser draws the busy site three to four times faster, and the run with it.
        // The thumbnail still captures the whole frame.
        if (IConsoleVariable* Quality = IConsoleManager::Get().FindConsoleVariable("r.Quality"))
        {
            S.UsualQuality = Quality->GetString();
            Quality->Set("0", ECVF_SetByCode);
        }
        for (int32 I = 0; I <= 5; ++I)
        {
            for (int32 J = 0; J <= 3; ++J)
            {
                DigHole(T.Terrain, SaveGroundZ(World, T.Terrain, I * 260.0 - 2600.0, J * 330.0 - 200.0));
            }
        }
        UZorvResourceDef* Soil = T.Registry->FindResource(FName("Soil"));
        if (!Soil)
        {
            Soil = T.Registry->FindResource(FName("Clay"));
        }
        int32 Piles = 0;
        for (int32 K = 0; Soil && K < 60; ++K)
        {
            const FVector Ground = SaveGroundZ(World, T.Terrain, (K % 10) * 120.0 - 3300.0, (K / 10) * 140.0 - 900.0);
            Piles += AZorvPileActor::SpawnOrTopUp(World, Soil, 25.f, Ground + FVector(0, 0, 20), true) ? 1 : 0;
        }
        if (UCharacterMovementComponent* Move = T.Pawn->GetCharacterMovement())
        {
            Move->GravityScale = 0.f;
        }
        T.Pawn->SetActorLocation(FVector(-4300, -1500, 300), false, nullptr, ETeleportType::TeleportPhysics);
        if (UCharacterMovementComponent* Move = T.Pawn->GetCharacterMovement())
        {
            Move->Velocity = FVector::ZeroVector;
        }
        AZorvAutoTest::LookAt(T.Pawn, FVector(-2600, 300, 0));
        const int32 Modified = T.Terrain->GetModifiedChunkCount();
        R.Check(Modified >= 1 && Piles >= 50, Str::Printf("a dug site: %d bites, %d modified chunks, %d clod piles", 24, Modified, Piles));
        T.GameMode->AutosaveCountdown = 1000.f;
        S.AutosaveIndex = 0;
        R.NextStep();
        break;
    }
    case 1:
        if (T.bFirstTickOfStep)
        {
            ResetWindow(S);
        }
        // Each drawn frame of the busy site costs a few hundred milliseconds of wall time, so the
        // windows are as short as the figures allow: the dug ground and the piles settle for 2.5 s,
        // then 50 frames make the run's ordinary worst.
        if (R.StepTime > 2.5f && Frame.RealSeconds > 0.0)
        {
            Record(S, Frame);
        }
        if (R.After(5.f))
        {
            S.BaselineAverage = S.Frames.AverageSeconds();
            S.BaselineWorst = S.Frames.WorstSeconds;
            S.BaselineRealWorst = S.RealFrames.WorstSeconds;
            UE_LOG(LogZorvane, Display, "AUTOTEST savehitch baseline: avg %.2f ms, worst %.1f ms over %d frames (no save); %s", S.BaselineAverage * 1000.0,
                   S.BaselineWorst * 1000.0, S.Frames.Frames, RealClockNote(S).c_str());
            R.NextStep();
        }
        break;
    case 2:
    {
        if (T.bFirstTickOfStep)
        {
            ResetWindow(S);
            S.SaveStart = -1.0;
            S.WindowClosedAt = -1.0;
        }
        // Destroyed objects are purged at the end of every world tick here, so no collection is
        // left over to fall into the measured window.
        const FString ThumbnailPath = ZorvSaveSlot::ThumbnailPath(CurrentSlot(T));
        if (R.AtTime(0.5f))
        {
            S.ThumbnailStamp = FFileManager::Get().GetTimeStamp(ThumbnailPath);
            S.SaveStart = Now;
            T.GameMode->AutosaveCountdown = 0.f;
        }
        if (S.SaveStart > 0.0 && Frame.RealSeconds > 0.0 && Now > S.SaveStart && S.WindowClosedAt < 0.0)
        {
            Record(S, Frame);
        }
        // The save and the 35 frames after it: its thumbnail's capture, the toast and the file's
        // write on the pipe all land well inside them.
        if (!R.After(2.25f))
        {
            break;
        }
        if (S.WindowClosedAt < 0.0)
        {
            S.WindowClosedAt = World->GetTimeSeconds();
        }
        // The thumbnail is written on the thread pool as fast as the disk lets it, which on a busy
        // disk is seconds: the check waits until it has landed (the far bound only turns a lost one
        // into a failure), and the frames meanwhile are measured by nothing.
        if (ZorvSiteThumbnail::IsThumbnailOnItsWay() && !R.After(600.f))
        {
            S.ThumbnailWait.Keep(World->GetDeltaSeconds());
            break;
        }
        T.GameMode->AutosaveCountdown = 1000.f;
        const double Worst = S.Frames.WorstSeconds;
        // A save that holds the game thread for a frame doubles a frame; a few milliseconds of
        // jitter on a busy machine are no hitch (the frames themselves are figures for the log).
        const double Limit = std::max(2.0 * S.BaselineWorst, 0.020);
        // A hitch the save causes comes back every time it saves; one slow frame does not. A slow
        // window is measured once more before it counts.
        if (Worst >= Limit && !S.bRemeasure)
        {
            UE_LOG(LogZorvane, Display, "AUTOTEST savehitch autosave %d: worst frame %.1f ms over the limit %.1f ms; saving once more to tell a hitch from noise",
                   S.AutosaveIndex + 1, Worst * 1000.0, Limit * 1000.0);
            S.bRemeasure = true;
            R.LastSeenStep = -1;
            R.StepTime = 0.f;
            break;
        }
        S.bRemeasure = false;
        S.AutosaveIndex += 1;
        UE_LOG(LogZorvane, Display,
               "AUTOTEST savehitch autosave %d: worst frame %.1f ms, avg %.2f ms over %d frames (baseline avg %.2f, worst %.1f); %s (baseline worst %.1f ms); "
               "the save %.2f ms",
               S.AutosaveIndex, Worst * 1000.0, S.Frames.AverageSeconds() * 1000.0, S.Frames.Frames, S.BaselineAverage * 1000.0, S.BaselineWorst * 1000.0,
               RealClockNote(S).c_str(), S.BaselineRealWorst * 1000.0, T.GameMode->LastSaveMs);
        R.Check(Worst < Limit, Str::Printf("autosave %d: worst frame %.1f ms (limit %.1f ms: 20 ms, or twice the run's ordinary worst %.1f ms)",
                                           S.AutosaveIndex, Worst * 1000.0, Limit * 1000.0, S.BaselineWorst * 1000.0));
        R.Check(T.GameMode->LastSaveMs < 5.0,
                Str::Printf("autosave %d: the save took %.1f ms on the game thread (under 5 ms)", S.AutosaveIndex, T.GameMode->LastSaveMs));
        const long long ThumbnailBytes = FFileManager::Get().FileSize(ThumbnailPath);
        R.Check(ThumbnailBytes > 1000 && FFileManager::Get().GetTimeStamp(ThumbnailPath) > S.ThumbnailStamp,
                Str::Printf("autosave %d: site thumbnail written (%lld bytes)", S.AutosaveIndex, ThumbnailBytes));
        R.Check(T.Controller && S.WindowClosedAt - T.Controller->SiteSavedAt < 4.0,
                Str::Printf("autosave %d: \"Site saved\" toast", S.AutosaveIndex));
        if (S.AutosaveIndex < 3)
        {
            R.LastSeenStep = -1;
            R.StepTime = 0.f;
        }
        else
        {
            R.Shot("00_after");
            R.NextStep();
        }
        break;
    }
    case 3:
        // The last shot is drawn; the frames left until the game quits are measured by nothing.
        if (T.bFirstTickOfStep)
        {
            if (FGameViewport* Viewport = FGameViewport::GetActive())
            {
                Viewport->OffscreenFrameInterval = S.UsualFrameInterval;
            }
            IConsoleVariable* Quality = IConsoleManager::Get().FindConsoleVariable("r.Quality");
            if (Quality && !S.UsualQuality.empty())
            {
                Quality->Set(S.UsualQuality.c_str(), ECVF_SetByCode);
            }
        }
        if (R.After(1.f))
        {
            R.Finish();
        }
        break;
    default: break;
    }
}

void StepSaveGuard(FSaveTick& T)
{
    AZorvAutoTest& R = T.Runner;
    FSaveRobustRun& S = Run();
    UWorld* World = R.GetWorld();
    switch (R.Step)
    {
    case 0:
    {
        if (!R.After(4.f) || !IsReady(T))
        {
            return;
        }
        R.Check(Str::EqualsIgnoreCase(CurrentSlot(T), "SaveGuard"), Str::Printf("the site saves to slot SaveGuard (%s)", CurrentSlot(T).c_str()));
        ZorvSiteList::DeleteSite("SaveGuard");
        DigHole(T.Terrain, SaveGroundZ(World, T.Terrain, -2400.0, 300.0));
        DigHole(T.Terrain, SaveGroundZ(World, T.Terrain, -2000.0, 300.0));
        const bool bSaved = SaveCurrentSlotNow(T);
        const UZorvSaveGame* Save = LoadSaveObject("SaveGuard");
        S.SavedBlob = Save ? Save->TerrainBytes : TArray<uint8>();
        S.SavedSeed = Save ? Save->TerrainSeed : 0;
        R.Check(bSaved && Save && S.SavedBlob.size() > 200, Str::Printf("saved the site with two holes (terrain %d bytes, %d modified chunks)",
                                                                        int32(S.SavedBlob.size()), T.Terrain->GetModifiedChunkCount()));
        R.NextStep();
        break;
    }
    case 1:
    {
        if (R.AtTime(0.5f) && T.Terrain)
        {
            T.Terrain->Destroy();
        }
        if (!R.After(1.f) || !T.GameMode || !T.GameState)
        {
            return;
        }
        R.Check(!AZorvTerrainActor::FindTerrainActor(World), "the terrain is gone");
        const bool bSaved = SaveCurrentSlotNow(T);
        const UZorvSaveGame* Save = LoadSaveObject("SaveGuard");
        R.Check(Save && Save->TerrainBytes == S.SavedBlob && Save->TerrainSeed == S.SavedSeed,
                Str::Printf("a save with no ground kept the slot's dug ground (save %s, terrain %d bytes, had %d; seed %d, had %d)",
                            bSaved ? "written" : "refused", Save ? int32(Save->TerrainBytes.size()) : -1, int32(S.SavedBlob.size()),
                            Save ? Save->TerrainSeed : -1, S.SavedSeed));
        R.NextStep();
        break;
    }
    case 2: R.Finish(); break;
    default: break;
    }
}

void StepLoadBad(FSaveTick& T)
{
    AZorvAutoTest& R = T.Runner;
    FSaveRobustRun& S = Run();
    const FString DamagedPath = ZorvSaveSlot::SaveFilePath("LoadBad");
    switch (R.Step)
    {
    case 0:
    {
        if (!R.After(4.f) || !IsReady(T))
        {
            return;
        }
        const bool bRead = FFileManager::Get().LoadFileToArray(S.SavedBlob, DamagedPath);
        R.Check(bRead && !S.SavedBlob.empty(), Str::Printf("the damaged save is there (%d bytes)", int32(S.SavedBlob.size())));
        const FString Slot = CurrentSlot(T);
        R.Check(!Slot.empty() && !Str::EqualsIgnoreCase(Slot, "LoadBad"),
                Str::Printf("the load failed and the site plays on in a slot of its own (%s)", Slot.c_str()));
        DigHole(T.Terrain, SaveGroundZ(R.GetWorld(), T.Terrain, -2400.0, 300.0));
        T.GameMode->AutosaveCountdown = 0.f;
        R.NextStep();
        break;
    }
    case 1:
    {
        if (!R.After(2.f) || !T.GameMode)
        {
            return;
        }
        // The autosave is on the save writer until the disk has it.
        ZorvSaveWriter::WaitForPendingWrite();
        TArray<uint8> Now;
        const bool bRead = FFileManager::Get().LoadFileToArray(Now, DamagedPath);
        R.Check(bRead && Now == S.SavedBlob && !FFileManager::Get().FileExists(DamagedPath + ".bak"),
                "the autosave left the damaged save alone (same bytes, no backup rotated)");
        const FString Slot = CurrentSlot(T);
        R.Check(FFileManager::Get().FileSize(ZorvSaveSlot::SaveFilePath(Slot)) > 0, Str::Printf("the autosave went to %s", Slot.c_str()));
        ZorvSiteList::DeleteSite(Slot);
        R.Finish();
        break;
    }
    default: break;
    }
}
} // namespace ZorvAutoTestSave
