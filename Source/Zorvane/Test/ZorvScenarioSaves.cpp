// "saves": the list of saved sites the front end shows and a new game continues from.

#include "Engine/Core/FileManager.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/World/PlayerState.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameMode.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/ZorvLog.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Save/ZorvSiteList.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"

#include <cmath>

namespace
{
// Plays saving, listing and deleting sites through in a running game. Saves is driven by the
// runner's step: step 0 clears the three test slots and saves A, then step 1 saves B, saves the
// legacy slot and calls ReadBack, each 1.5 seconds after the last. The gaps matter because
// ReadBack expects the list sorted by play time, newest first. ReadBack also deletes the slots and
// finishes the run, so it has to come last.
const char* const SlotA = "SaveTest_A";
const char* const SlotB = "SaveTest_B";
const char* const SlotLegacy = "SaveTest_Legacy";

// Gives the index and not just a yes or no, because ReadBack compares positions to test the sort
// order. A slot that is not listed gives -1, and letter case is ignored.
int32 PositionOf(const TArray<FZorvSiteInfo>& Sites, FStringView Slot)
{
    for (size_t I = 0; I < Sites.size(); ++I)
    {
        if (Str::EqualsIgnoreCase(Sites[I].Slot, Slot))
        {
            return int32(I);
        }
    }
    return -1;
}

// The name goes into the session first so that SaveWorld runs with it in place. If Make rejects
// the slot, nothing is saved and the result is false, but the session keeps the new name.
bool SaveAs(AZorvGameMode& GameMode, const char* SiteName, const char* Slot)
{
    GameMode.Session.SiteName = SiteName;
    const TOptional<FZorvSaveSlot> Checked = FZorvSaveSlot::Make(Slot);
    return Checked && GameMode.SaveWorld(*Checked, true, false);
}

void ReadBack(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    const TArray<FZorvSiteInfo> Sites = ZorvSiteList::ListSites();
    const int32 A = PositionOf(Sites, SlotA);
    const int32 B = PositionOf(Sites, SlotB);
    const int32 Legacy = PositionOf(Sites, SlotLegacy);
    UE_LOG(LogZorvane, Display, "AUTOTEST saves: %d sites listed (A=%d B=%d legacy=%d)", int32(Sites.size()), A, B, Legacy);

    const bool bAllListed = A >= 0 && B >= 0 && Legacy >= 0;
    Runner.Check(bAllListed, "all three sites listed");
    // The bAllListed guard is needed because a missing slot is -1: with Legacy=-1, B=0 and A=1 the
    // comparison alone would hold.
    Runner.Check(bAllListed && Legacy < B && B < A, "most recently played first");
    if (B >= 0)
    {
        const FZorvSiteInfo& Info = Sites[B];
        const bool bSummary = Str::EqualsIgnoreCase(Info.DisplayName, "SAVETEST BRAVO") && Info.Day == 5 && std::fabs(Info.DeepestM - 12.5f) <= 0.01f &&
                              !Info.bValid;
        Runner.Check(bSummary, Str::Printf("site B: \"%s\", %s", Info.DisplayName.c_str(), Info.CardLine().c_str()));
        const APlayerState* Host = C.Controller ? C.Controller->GetPlayerState() : nullptr;
        const FString HostName = Host ? Host->GetPlayerName() : FString();
        bool bHostListed = false;
        for (const FString& Name : Info.Crew)
        {
            bHostListed = bHostListed || Name == HostName;
        }
        Runner.Check(bHostListed, Str::Printf("crew lists the host (%s)", Str::Join(Info.Crew, ", ").c_str()));
        const FString Played = Info.RelativeTimeText();
        // Site B was saved at 1.5 s and this runs at 4.5 s of the same step, so about three
        // seconds have passed.
        Runner.Check(Played == "JUST NOW", Str::Printf("last played: %s", Played.c_str()));
    }
    if (Legacy >= 0)
    {
        const FZorvSiteInfo& Info = Sites[Legacy];
        Runner.Check(Info.bValid && Str::EqualsIgnoreCase(Info.DisplayName, "SAVETEST LEGACY"),
                     Str::Printf("save without sidecar read from the save (\"%s\")", Info.DisplayName.c_str()));
    }
    const long long ThumbnailBytes = FFileManager::Get().FileSize(ZorvSaveSlot::ThumbnailPath(SlotB));
    // Asking for more than 1000 bytes, rather than for the file alone, makes an empty image fail
    // too.
    Runner.Check(ThumbnailBytes > 1000, Str::Printf("thumbnail written at save time (%lld bytes)", ThumbnailBytes));
    FZorvSiteInfo Newest;
    // Has to run before the deletes below, since the legacy slot is the newest only while it
    // exists.
    Runner.Check(ZorvSiteList::FindNewestSite(Newest) && Str::EqualsIgnoreCase(Newest.Slot, SlotLegacy), "CONTINUE picks the most recent site");

    ZorvSiteList::DeleteSite(SlotA);
    FZorvSiteInfo Gone;
    Runner.Check(!ZorvSiteList::ReadSiteInfo(SlotA, Gone) && !FFileManager::Get().FileExists(ZorvSaveSlot::SummaryPath(SlotA)),
                 "delete removes the site and its files");
    ZorvSiteList::DeleteSite(SlotB);
    ZorvSiteList::DeleteSite(SlotLegacy);
    Runner.Finish();
}
} // namespace

namespace ZorvScenarios
{
void Saves(FZorvScenarioContext& C)
{
    AZorvGameMode* GameMode = C.World ? C.World->GetAuthGameMode<AZorvGameMode>() : nullptr;
    if (!GameMode || !C.GameState)
    {
        return;
    }
    AZorvAutoTest& Runner = C.Runner;
    switch (Runner.Step)
    {
    case 0:
        if (Runner.PastTime(4.0f) && C.IsTerrainReady())
        {
            // Leftovers of a run that timed out before it could clean up.
            ZorvSiteList::DeleteSite(SlotA);
            ZorvSiteList::DeleteSite(SlotB);
            ZorvSiteList::DeleteSite(SlotLegacy);
            Runner.Check(SaveAs(*GameMode, "SAVETEST ALPHA", SlotA), "saved site A");
            Runner.NextStep();
        }
        break;
    case 1:
        if (Runner.AtTime(1.5f))
        {
            // Both values are set before the save so that ReadBack can look for exactly these in
            // B's summary.
            C.GameState->Day = 5;
            C.GameState->DeepestM = 12.5f;
            Runner.Check(SaveAs(*GameMode, "SAVETEST BRAVO", SlotB), "saved site B");
        }
        if (Runner.AtTime(3.0f))
        {
            SaveAs(*GameMode, "SAVETEST LEGACY", SlotLegacy);
            // Removing the summary straight after the save leaves a slot with its save but no
            // sidecar, the case ReadBack checks for Legacy.
            FFileManager::Get().Delete(ZorvSaveSlot::SummaryPath(SlotLegacy));
        }
        if (Runner.AtTime(4.5f))
        {
            ReadBack(C);
        }
        break;
    default: break;
    }
}
} // namespace ZorvScenarios
