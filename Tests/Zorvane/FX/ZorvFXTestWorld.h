#pragma once
// A world with a plain game state and a begun FX subsystem for the effect tests; its clock moves
// only when the test ticks it. Sound-log lines are collected while it lives.

#include "Engine/Core/Log.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/World/World.h"
#include "Engine/World/GameStateBase.h"
#include "Zorvane/FX/ZorvFXSubsystem.h"

#include <mutex>

struct FZorvFXTestWorld : public FOutputDevice
{
    UWorld* World = nullptr;
    UZorvFXSubsystem* FX = nullptr;
    TArray<FString> Lines;
    std::mutex Mutex;

    /// GameStateClass: the world's game state (a plain engine one when null); the menu's attract
    /// game state makes the menu world.
    explicit FZorvFXTestWorld(const char* MapName = "L_Site", ENetMode NetMode = NM_ListenServer, UClass* GameStateClass = nullptr)
    {
        FLog::AddOutputDevice(this);
        World = UWorld::CreateWorld(nullptr, FName(MapName), NetMode);
        World->SetGameState(World->SpawnActor<AGameStateBase>(GameStateClass));
        World->BeginPlay();
        FX = UZorvFXSubsystem::Get(World);
        if (FX)
        {
            FX->Random.Initialize(1234);
        }
    }
    ~FZorvFXTestWorld() override
    {
        FLog::RemoveOutputDevice(this);
        World->EndWorld(EEndPlayReason::Quit, true);
        FObjectTable::Get().PurgeGarbage();
    }
    FZorvFXTestWorld(const FZorvFXTestWorld&) = delete;
    FZorvFXTestWorld& operator=(const FZorvFXTestWorld&) = delete;

    void Serialize(const FLogLine& Line) override
    {
        std::lock_guard<std::mutex> Lock(Mutex);
        Lines.push_back(Line.Message);
    }
    TArray<FString> SoundLines()
    {
        std::lock_guard<std::mutex> Lock(Mutex);
        TArray<FString> Found;
        for (const FString& Line : Lines)
        {
            if (Str::StartsWith(Line, "[Sound]"))
            {
                Found.push_back(Line);
            }
        }
        return Found;
    }
    /// Advances the world (and so the subsystem) by Seconds in Steps frames.
    void Run(float Seconds, int32 Steps = 1)
    {
        for (int32 I = 0; I < Steps; ++I)
        {
            World->Tick(LEVELTICK_All, Seconds / float(Steps));
        }
    }
    int32 CountRecords(const FString& Source) const
    {
        int32 N = 0;
        for (const FZorvSoundRecord& Record : FX->SoundHistory)
        {
            N += Record.Source == Source ? 1 : 0;
        }
        return N;
    }
};
