// "critters": Kevin at the camp, end to end. A pick is left lying in the camp with nobody near;
// Kevin goes for it, carries it in his mouth to his dumpster and files it; the worker rummages it
// back out of the dumpster (last in, first out), and shoos Kevin, who runs.

#include "Engine/Core/StringUtil.h"
#include "Engine/World/World.h"
#include "Zorvane/Comedy/ZorvComedyDirector.h"
#include "Zorvane/Comedy/ZorvComedyProps.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Critters/ZorvCritters.h"
#include "Zorvane/Critters/ZorvKevin.h"
#include "Zorvane/Critters/ZorvKevinDumpster.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/ZorvLog.h"

namespace
{
// Where the pick is left: in the camp, 14 m from its centre, well inside the theft area.
const FVector GPickSpot(-5000, 450, 0);
}

bool AZorvAutoTest::StepCritters(AZorvCharacter* Character, AZorvPlayerController* Controller)
{
    (void)Controller;
    UWorld* World = GetWorld();
    AZorvGameState* GS = World ? Cast<AZorvGameState>(World->GetGameState()) : nullptr;
    AZorvKevin* Kevin = AZorvKevin::Find(this);
    AZorvKevinDumpster* Dumpster = AZorvKevinDumpster::Find(this);
    if (!Character || !GS)
    {
        return true;
    }
    if (Step == 0)
    {
        if (!After(4.f))
        {
            return true;
        }
        Check(AZorvComedyDirector::Get(this) != nullptr, "the comedy director is on the site");
        Check(Kevin != nullptr, "the director spawned Kevin");
        Check(Dumpster != nullptr, "the director spawned Kevin's dumpster");
        const UZorvToolDef* Pick = ZorvAutoTest::FindToolDef(UZorvContentRegistry::Get(this), FName("Pickaxe"));
        if (!Kevin || !Dumpster || !Pick)
        {
            Check(Pick != nullptr, "the catalogue has a pickaxe");
            Finish();
            return true;
        }
        // The site's first theft has been and gone; a tool left for two seconds is fair game.
        FZorvKevinTunables::Get().UnattendedTime = 2.f;
        GS->GrantUnlock(FName("Kevin.Stole"));
        Kevin->NextTheftAt = 0.0;
        const FVector Spot = ZorvComedy::GroundPoint(this, GPickSpot + FVector(0, 0, 300), 300.f, 900.f, nullptr);
        AZorvItemActor::SpawnItem(World, FZorvItemInstance::MakeTool(const_cast<UZorvToolDef*>(Pick)), Spot + FVector(0, 0, 20), FVector::ZeroVector);
        // The worker watches from the edge of the camp, out of the item's way.
        ZorvAutoTest::PlacePawn(Character, FVector(-3600, -900, Spot.Z + 100.0));
        LookAt(Character, Spot);
        NextStep();
        return true;
    }
    if (!Kevin || !Dumpster)
    {
        Finish();
        return true;
    }
    if (Step == 1)
    {
        // Kevin goes for it and takes it.
        if (!Kevin->Carried.IsEmpty())
        {
            Check(Kevin->Carried.Tool.Get() && Kevin->Carried.Tool->ToolId == FName("Pickaxe"), "Kevin took the pickaxe left lying in camp");
            Check(AZorvKevin::IsInTheftArea(Kevin->GetActorLocation()), "he took it inside the camp's 23 m");
            LookAt(Character, Kevin->GetActorLocation());
            Shot("kevin_carries");
            NextStep();
        }
        else if (After(60.f))
        {
            Check(false, Str::Printf("Kevin took the pickaxe within 60 s (mode %d)", int32(Kevin->Mode)));
            Finish();
        }
        return true;
    }
    if (Step == 2)
    {
        // He files it in his dumpster.
        if (!Dumpster->Stash.empty())
        {
            Check(Dumpster->Stash.back().Tool.Get() && Dumpster->Stash.back().Tool->ToolId == FName("Pickaxe"), "the pickaxe is on top of Kevin's stash");
            Check(Dumpster->GetPromptText(nullptr).ToString() == "[E] Rummage in Kevin's dumpster (1 thing, on top: Pickaxe)",
                  Str::Printf("the dumpster's prompt: %s", Dumpster->GetPromptText(nullptr).ToString().c_str()));
            ZorvAutoTest::PlacePawn(Character, ZorvCritters::PointInFrontOf(Dumpster) + FVector(160, 60, 100));
            LookAt(Character, Dumpster->GetActorLocation() + FVector(0, 0, 60));
            NextStep();
        }
        else if (After(60.f))
        {
            Check(false, Str::Printf("Kevin filed the pickaxe within 60 s (mode %d)", int32(Kevin->Mode)));
            Finish();
        }
        return true;
    }
    if (Step == 3)
    {
        if (AtTime(1.f))
        {
            Shot("kevin_dumpster");
            // A free hand for what comes out.
            if (UZorvInventoryComponent* Hands = Character->Inventory.Get(); Hands && Hands->Slots.size() > 1)
            {
                Hands->Slots[1] = FZorvItemInstance();
            }
            Dumpster->Interact(Character);
            const UZorvInventoryComponent* Hotbar = Character->Inventory.Get();
            bool bBack = false;
            for (const FZorvItemInstance& Item : Hotbar ? Hotbar->Slots : TArray<FZorvItemInstance>())
            {
                bBack = bBack || (Item.Tool.Get() && Item.Tool->ToolId == FName("Pickaxe"));
            }
            Check(bBack, "rummaging gave the worker the pickaxe back");
            Check(Dumpster->Stash.empty() && GS->IsUnlocked(FName("Kevin.Returned")), "the dumpster is empty and the return is noted");
        }
        if (AtTime(2.f))
        {
            const double Before = Kevin->NextTheftAt;
            Kevin->Interact(Character);
            Check(Kevin->Mode == EZorvKevinMode::Flee || !Kevin->bShown, Str::Printf("shooed, Kevin runs (mode %d)", int32(Kevin->Mode)));
            Check(Kevin->NextTheftAt >= World->GetTimeSeconds() + 89.0 || Before > World->GetTimeSeconds() + 90.0, "no theft for 90 s after the scare");
        }
        if (AtTime(3.f))
        {
            Shot("kevin_runs");
            Finish();
        }
    }
    return true;
}
