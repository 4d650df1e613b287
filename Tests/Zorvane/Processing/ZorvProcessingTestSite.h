#pragma once
// A listen host's site for the processing tests: the game state and its content, play begun,
// and a way to place a powered machine, a generator and the resources a chain needs.

#include "../Core/ZorvTestSite.h"

#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvRecipe.h"
#include "Zorvane/Processing/ZorvGenerator.h"
#include "Zorvane/Processing/ZorvPowerSubsystem.h"

struct FZorvProcessingTestSite
{
    FZorvTestSite Site{NM_ListenServer};

    FZorvProcessingTestSite() { Site.World->BeginPlay(); }

    UWorld* World() const { return Site.World; }

    template <typename T> T* Spawn(const FVector& At)
    {
        return Site.World->SpawnActor<T>(nullptr, At, FRotator());
    }

    AZorvGenerator* FuelledGenerator(const FVector& At, float FuelKWh = 240.f)
    {
        AZorvGenerator* Generator = Spawn<AZorvGenerator>(At);
        Generator->FuelKWh = FuelKWh;
        return Generator;
    }

    UZorvResourceDef* Resource(FName Id, const char* Name, EZorvResourceCategory Category, EZorvResourceForm Form)
    {
        UZorvResourceDef* R = Site.AddResource(Id, Category);
        R->DisplayName = FText::FromString(Name);
        R->Form = Form;
        R->StackSize = 20;
        return R;
    }

    static void AddRecipe(UZorvResourceDef* From, FName Machine, UZorvResourceDef* Into, float Ratio, float RateMul = 1.f)
    {
        FZorvRecipe Recipe;
        Recipe.Machine = Machine;
        Recipe.Outputs.push_back(FZorvProcessOutput{Into, Ratio});
        Recipe.RateMul = RateMul;
        From->Recipes.push_back(Recipe);
    }

    void Run(float Seconds, float Step = 0.05f)
    {
        for (float Done = 0.f; Done < Seconds - 1e-4f; Done += Step)
        {
            Site.World->Tick(LEVELTICK_All, Step);
        }
    }
};
