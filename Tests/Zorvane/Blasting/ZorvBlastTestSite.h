#pragma once
// A listen host's site for the blasting tests: level ground at height 0 (the terrain actor
// standing at TerrainOrigin, so terrain space and world space differ), the game state with its
// company messages, and every terrain edit that was applied.

#include "../../ZorvTerrain/ZorvGroundFixtures.h"
#include "Zorvane/Core/ZorvTestSite.h"

#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

struct FZorvBlastTestSite
{
    FZorvTestSite Site{NM_ListenServer};
    AZorvTerrainActor* Terrain = nullptr;
    TArray<FZorvOp> AppliedOps;

    /// The workers, each with his own (remote) player controller.
    TArray<AZorvCharacter*> Workers;

    /// TerrainClass: a ground of the test's own (a terrain actor's subclass); plain ground without.
    explicit FZorvBlastTestSite(const FVector& TerrainOrigin = FVector::ZeroVector, int32 WorkerCount = 0, UClass* TerrainClass = nullptr)
    {
        const FTransform Frame(TerrainOrigin);
        Terrain = Site.World->SpawnActorDeferred<AZorvTerrainActor>(TerrainClass, Frame);
        Terrain->Config = ZorvGroundFixtures::MakeFlatTestConfig(false);
        Terrain->Palette = ZorvGroundFixtures::MakeTestPalette();
        Terrain->FinishSpawning(Frame);
        Terrain->OnOpAppliedDelegate.AddLambda([this](const FZorvOp& Op, const FZorvOpResult&) { AppliedOps.push_back(Op); });
        // Ann, then Bob, on the ground 400 cm apart along +Y, looking along +X.
        for (int32 I = 0; I < WorkerCount; ++I)
        {
            AZorvPlayerState* State = Site.AddPlayer(I == 0 ? "Ann" : "Bob");
            AZorvPlayerController* PC = Site.World->SpawnActor<AZorvPlayerController>();
            State->SetOwner(PC);
            PC->SetPlayerState(State);
            AZorvCharacter* Worker = Site.World->SpawnActor<AZorvCharacter>(nullptr, FVector(0, 400.0 * I, 93), FRotator());
            PC->Possess(Worker);
            Workers.push_back(Worker);
        }
        Site.World->BeginPlay();
        Run(0.5f);
    }
    void Run(float Seconds, float Step = 0.05f)
    {
        for (float Done = 0.f; Done < Seconds - 1e-4f; Done += Step)
        {
            Site.World->Tick(LEVELTICK_All, Step);
        }
    }
    /// Puts a stack of Charges of Tool into the worker's active slot.
    static void Hold(AZorvCharacter* Worker, UZorvToolDef* Tool, int32 Charges = 1)
    {
        FZorvItemInstance Item = FZorvItemInstance::MakeTool(Tool);
        Item.Durability = Charges;
        Worker->Inventory->SetSlot(Worker->Inventory->ActiveSlot, Item);
    }
    static FString LastMessage(const AZorvCharacter* Worker)
    {
        return Worker->Messages.empty() ? FString() : Worker->Messages.back().Text.ToString();
    }
    /// An explosive of a kind ("Dynamite", "Shaped", "Round") with the figures a test names.
    static UZorvToolDef* MakeCharge(const char* UseEffect, float BrushRadiusCm = 60.f, float BiteWidthCm = 0.f, float BiteDepthCm = 0.f)
    {
        UZorvToolDef* Tool = NewObject<UZorvToolDef>();
        Tool->ToolId = FName(UseEffect);
        Tool->DisplayName = FText::FromString(UseEffect);
        Tool->ToolClass = EZorvToolClass::Explosive;
        Tool->UseEffect = FName(UseEffect);
        Tool->BrushRadiusCm = BrushRadiusCm;
        Tool->BiteWidthCm = BiteWidthCm;
        Tool->BiteDepthCm = BiteDepthCm;
        Tool->Power = 150.f;
        Tool->Tier = 3;
        return Tool;
    }
};
