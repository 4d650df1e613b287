// AZorvGameState: the story and the radio.

#include "Zorvane/Core/ZorvGameState.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvActDef.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvStoryBeatDef.h"
#include "Zorvane/Data/ZorvWorkOrderDef.h"
#include "Zorvane/FX/ZorvFXSubsystem.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>
#include <cmath>

namespace
{
// Upper bound on RadioLog; MulticastRadioLine_Implementation drops the oldest entries beyond it.
constexpr int32 MaxRadioLog = 40;
} // namespace

// --- Story and radio ---

FName AZorvGameState::StoryFlagFor(FName BeatId)
{
    // A beat with id Intro gets the flag Story.Intro. These flags sit among the ordinary unlocks,
    // so changing the format would make beats already heard count as unplayed.
    return FName(Str::Printf("Story.%s", BeatId.ToString().c_str()));
}

FString AZorvGameState::SpeakerLabel(EZorvRadioSpeaker Kind)
{
    switch (Kind)
    {
    case EZorvRadioSpeaker::Duruda: return "DURUDA - SITE DISPATCH";
    case EZorvRadioSpeaker::Band3: return "BAND 3 - ???";
    case EZorvRadioSpeaker::Vale: return "PRENTICE VALE - LEADERSHIP MOMENT (cassette)";
    case EZorvRadioSpeaker::Compliance: return "DAVOZEZU COMPLIANCE - memo, read by Duruda";
    case EZorvRadioSpeaker::Harold: return "HAROLD DAVOZEZU - band 3, live";
    default: return "DAVOZEZU DISPATCH";
    }
}

FLinearColor AZorvGameState::SpeakerColor(EZorvRadioSpeaker Kind)
{
    switch (Kind)
    {
    case EZorvRadioSpeaker::Duruda: return FLinearColor(0.35f, 0.95f, 0.72f, 1.f);
    case EZorvRadioSpeaker::Band3: return FLinearColor(0.78f, 0.38f, 1.0f, 1.f);
    case EZorvRadioSpeaker::Vale: return FLinearColor(0.38f, 0.62f, 1.0f, 1.f);
    case EZorvRadioSpeaker::Compliance: return FLinearColor(0.88f, 0.86f, 0.78f, 1.f);
    case EZorvRadioSpeaker::Harold: return FLinearColor(1.0f, 0.6f, 0.18f, 1.f);
    default: return FLinearColor(0.3f, 0.9f, 0.5f, 1.f);
    }
}

// A null beat counts as played, so a caller simply passes over it. A flag held under one of the
// beat's LegacyIds counts as well, which keeps a beat from being read again to a site that heard
// it under that id.
bool AZorvGameState::HasStoryBeatPlayed(const UZorvStoryBeatDef* Beat) const
{
    if (!Beat)
    {
        return true;
    }
    if (IsUnlocked(StoryFlagFor(Beat->BeatId)))
    {
        return true;
    }
    return std::any_of(Beat->LegacyIds.begin(), Beat->LegacyIds.end(), [this](FName Id) { return !Id.IsNone() && IsUnlocked(StoryFlagFor(Id)); });
}

// Message tokens are expanded here, so the line carries the values of the moment it was queued
// even if it waits a while. Queueing does not mark the beat as played; TickRadio does that when
// the line goes out.
void AZorvGameState::QueueStoryBeat(const UZorvStoryBeatDef* Beat)
{
    if (!HasAuthority() || !Beat)
    {
        return;
    }
    FZorvRadioLine Line;
    Line.Beat = const_cast<UZorvStoryBeatDef*>(Beat);
    Line.Text = ExpandMessageTokens(Beat->Message.ToString());
    RadioQueue.push_back(std::move(Line));
}

// Picks one beat for the trigger by day, in registry order rather than by SortOrder, and returns
// whether one was queued. Played flags are not consulted, so the candidates come round again as
// days pass.
bool AZorvGameState::QueueShiftBeat(EZorvBeatTrigger Trigger)
{
    const UZorvContentRegistry* Registry = GetRegistry();
    if (!HasAuthority() || !Registry)
    {
        return false;
    }
    TArray<const UZorvStoryBeatDef*> Candidates;
    for (const TObjectPtr<UZorvStoryBeatDef>& Ptr : Registry->StoryBeats)
    {
        const UZorvStoryBeatDef* Beat = Ptr.Get();
        // Both act bounds are inclusive, and a bound below 1 means there is no limit on that side.
        if (!Beat || Beat->Trigger != Trigger || (Beat->MinAct >= 1 && CurrentAct < Beat->MinAct) || (Beat->MaxAct >= 1 && Beat->MaxAct < CurrentAct))
        {
            continue;
        }
        Candidates.push_back(Beat);
    }
    if (Candidates.empty())
    {
        return false;
    }
    const int32 Count = static_cast<int32>(Candidates.size());
    // With three candidates, day 1 takes index 0, day 3 index 2 and day 4 index 0 again. The abs
    // keeps the index from going negative when Day is below 1.
    QueueStoryBeat(Candidates[std::abs(Day - 1) % Count]);
    return true;
}

void AZorvGameState::QueueRadioLine(EZorvRadioSpeaker Speaker, const FString& Text, FName LineId)
{
    if (!HasAuthority() || Text.empty())
    {
        return;
    }
    FZorvRadioLine Line;
    Line.Text = Text;
    Line.Speaker = Speaker;
    Line.LineId = LineId;
    // Without a beat, this mark is what lets TickRadio tell the line from one whose beat has gone;
    // an unmarked line would be dropped unread.
    Line.bAdHoc = true;
    RadioQueue.push_back(std::move(Line));
}

const UZorvActDef* AZorvGameState::GetActDef(int32 Act) const
{
    const UZorvContentRegistry* Registry = GetRegistry();
    if (!Registry)
    {
        return nullptr;
    }
    for (const TObjectPtr<UZorvActDef>& Ptr : Registry->Acts)
    {
        if (const UZorvActDef* Def = Ptr.Get(); Def && Def->Act == Act)
        {
            return Def;
        }
    }
    return nullptr;
}

// Searches the milestones of all acts, whatever the current act, for the shallowest one still
// ahead. The text is empty when none is left.
FString AZorvGameState::NextMilestoneText() const
{
    const UZorvContentRegistry* Registry = GetRegistry();
    if (!Registry)
    {
        return FString();
    }
    const FZorvMilestone* Best = nullptr;
    for (const TObjectPtr<UZorvActDef>& Ptr : Registry->Acts)
    {
        const UZorvActDef* Def = Ptr.Get();
        if (!Def)
        {
            continue;
        }
        for (const FZorvMilestone& Milestone : Def->Milestones)
        {
            // The half metre margin retires a milestone slightly early: at a deepest 49.6 m, one
            // at 50 m is no longer ahead, since 50 is not above 50.1.
            if (Milestone.DepthM > DeepestM + 0.5f && (!Best || Milestone.DepthM < Best->DepthM))
            {
                Best = &Milestone;
            }
        }
    }
    return Best ? Str::Printf("Next: %.0f m - %s", Best->DepthM, Best->Name.ToString().c_str()) : FString();
}

void AZorvGameState::TickStory()
{
    if (!HasAuthority())
    {
        return;
    }
    // Comes before the act and beat checks because both ask about finished orders, and before the
    // registry test so it runs without content too.
    UpdateMeasuredOrders();
    const UZorvContentRegistry* Registry = GetRegistry();
    if (!Registry)
    {
        return;
    }
    // Acts: the site moves to the highest act whose own start holds, skipping any between.
    TArray<const UZorvActDef*> Acts;
    // The pointers are copied so that sorting leaves the registry's own order alone; GetActDef
    // returns the first match in that order.
    for (const TObjectPtr<UZorvActDef>& Ptr : Registry->Acts)
    {
        if (Ptr.Get())
        {
            Acts.push_back(Ptr.Get());
        }
    }
    std::stable_sort(Acts.begin(), Acts.end(), [](const UZorvActDef* A, const UZorvActDef* B) { return A->Act < B->Act; });
    int32 Act = CurrentAct;
    for (const UZorvActDef* Def : Acts)
    {
        // A start depth of zero or less switches the depth route off, leaving only the order
        // route. Either route is enough by itself.
        const bool bStarts = (Def->StartDepthM > 0.f && Def->StartDepthM <= DeepestM) || (!Def->StartAfterOrder.IsNone() && IsOrderDone(Def->StartAfterOrder));
        // The act can only rise here. From act 1, if act 3's depth is reached while act 2's order
        // is still open, the site goes straight to 3, and beats with a MaxAct of 2 are then passed
        // over.
        if (Def->Act > Act && bStarts)
        {
            Act = Def->Act;
        }
    }
    if (Act != CurrentAct)
    {
        CurrentAct = Act;
        const UWorld* World = GetWorld();
        ActChangedAt = World ? World->GetTimeSeconds() : 0.0;
        const UZorvActDef* Def = GetActDef(Act);
        PostEvent(Str::Printf("ACT %d: %s", Act, Def ? Def->Title.ToString().c_str() : ""));
        ForceNetUpdate();
    }
    // Beats, in their authored order.
    TArray<const UZorvStoryBeatDef*> Beats;
    for (const TObjectPtr<UZorvStoryBeatDef>& Ptr : Registry->StoryBeats)
    {
        if (Ptr.Get())
        {
            Beats.push_back(Ptr.Get());
        }
    }
    // The stable sort keeps registry order between beats that share a SortOrder, so the order in
    // which they are read stays predictable.
    std::stable_sort(Beats.begin(), Beats.end(), [](const UZorvStoryBeatDef* A, const UZorvStoryBeatDef* B) { return A->SortOrder < B->SortOrder; });
    for (const UZorvStoryBeatDef* Beat : Beats)
    {
        // Shift beats are left to QueueShiftBeat. The act tests use the act as just updated above,
        // so a beat of a new act can be queued in the same call.
        if (Beat->Trigger == EZorvBeatTrigger::ShiftStart || Beat->Trigger == EZorvBeatTrigger::ShiftEnd || HasStoryBeatPlayed(Beat) ||
            (Beat->MinAct > 0 && CurrentAct < Beat->MinAct) || (Beat->MaxAct > 0 && Beat->MaxAct < CurrentAct))
        {
            continue;
        }
        // The played flag is set only when a line is sent, so without this look through the queue
        // a waiting beat would be queued again on the next call.
        const bool bQueued = std::any_of(RadioQueue.begin(), RadioQueue.end(), [Beat](const FZorvRadioLine& Line) { return Line.Beat.Get() == Beat; });
        if (bQueued)
        {
            continue;
        }
        bool bFires = false;
        switch (Beat->Trigger)
        {
        case EZorvBeatTrigger::Depth: bFires = Beat->DepthM <= DeepestM; break;
        case EZorvBeatTrigger::OrderComplete:
            bFires = std::find(CompletedOrders.begin(), CompletedOrders.end(), Beat->TriggerId) != CompletedOrders.end();
            break;
        case EZorvBeatTrigger::Flag: bFires = !Beat->TriggerId.IsNone() && IsUnlocked(Beat->TriggerId); break;
        case EZorvBeatTrigger::Stat: bFires = GetStat(Beat->TriggerId) >= Beat->Threshold; break;
        case EZorvBeatTrigger::Always: bFires = true; break;
        default: break;
        }
        if (!bFires)
        {
            continue;
        }
        // A site already far below a depth line has passed it: mark it, never read it out.
        if (Beat->Trigger == EZorvBeatTrigger::Depth && DeepestM > Beat->DepthM + 30.f)
        {
            // For a beat at 20 m, a deepest point from 20 to 50 m queues the line; beyond 50 m
            // only the flag is set.
            GrantUnlock(StoryFlagFor(Beat->BeatId));
            continue;
        }
        QueueStoryBeat(Beat);
    }
}

void AZorvGameState::TickRadio(float DeltaSeconds)
{
    // The cooldown keeps falling while the queue is empty, so after a quiet spell the next line
    // goes out on the first call that finds it.
    RadioCooldown -= DeltaSeconds;
    if (RadioCooldown > 0.f || RadioQueue.empty())
    {
        return;
    }
    // Taken as a copy because the erase below destroys the queue's own element.
    const FZorvRadioLine Line = RadioQueue.front();
    RadioQueue.erase(RadioQueue.begin());
    if (const UZorvStoryBeatDef* Beat = Line.Beat.Get())
    {
        if (Beat->Trigger != EZorvBeatTrigger::ShiftStart && Beat->Trigger != EZorvBeatTrigger::ShiftEnd)
        {
            // Set at sending time, so a line still waiting in the queue does not count as heard.
            // Shift beats get no flag and stay free to repeat.
            GrantUnlock(StoryFlagFor(Beat->BeatId));
        }
        const FString Label = Beat->Speaker.IsEmpty() ? SpeakerLabel(Beat->SpeakerKind) : Beat->Speaker.ToString();
        MulticastRadioLine(Beat->SpeakerKind, Beat->BeatId, Label, Line.Text, Beat->bUnknownVoice);
    }
    else if (Line.bAdHoc)
    {
        MulticastRadioLine(Line.Speaker, Line.LineId, SpeakerLabel(Line.Speaker), Line.Text, Line.Speaker == EZorvRadioSpeaker::Band3);
    }
    else
    {
        // The beat left the content while its line waited.
        return;
    }
    // A caption stays long enough to read (about 22 characters a second plus 3 s, 5 to 11 s);
    // a backlog is worked off faster.
    const float Gap = RadioQueue.size() > 3 ? 2.5f : std::clamp(3.f + static_cast<float>(Line.Text.size()) / 22.f, 5.f, 11.f);
    // A text of 110 characters gives 3 + 5 = 8 s; one of 22 gives 4, raised to 5. The queue is
    // counted after this line left it, so the short gap needs four more waiting. RadioGapScale is
    // applied after the clamp and can take the result outside those limits.
    RadioCooldown = Gap * RadioGapScale;
}

void AZorvGameState::MulticastRadio_Implementation(const FString& Speaker, const FString& Message, bool bUnknown)
{
    // This shorter form has no beat id, so its log entry carries an empty name, and the speaker
    // kind is derived from bUnknown alone.
    MulticastRadioLine_Implementation(bUnknown ? EZorvRadioSpeaker::Band3 : EZorvRadioSpeaker::Dispatch, FName(), Speaker, Message, bUnknown);
}

void AZorvGameState::MulticastRadioLine_Implementation(EZorvRadioSpeaker Kind, FName BeatId, const FString& Speaker, const FString& Message,
                                                       bool bUnknown)
{
    UWorld* World = GetWorld();
    RadioLog.push_back({World ? World->GetTimeSeconds() : 0.0, Speaker, Message, bUnknown, Kind, BeatId});
    // New entries go on the back, so trimming from the front keeps the latest lines in the order
    // they were heard.
    while (static_cast<int32>(RadioLog.size()) > MaxRadioLog)
    {
        RadioLog.erase(RadioLog.begin());
    }
    UE_LOG(LogZorvane, Log, "[Radio] %s (%s): %s", Speaker.c_str(), BeatId.ToString().c_str(), Message.c_str());
    PlayLocalCue(bUnknown ? EZorvSfx::Radio : EZorvSfx::RadioBeep, 0.8f);
}
