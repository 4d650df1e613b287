/*
 * Runs his visit as a state machine on a clock handed in by the caller. Each Step looks at the
 * time in the mode and at the senses, returns cues for the caller to carry out, and switches mode
 * at most once. SetMode restarts the clock and clears the marks of fired events, so event numbers
 * mean something only within one mode. Greet goes through it too, remembering in AfterGreet what
 * comes next.
 */
#include "Zorvane/Critters/ZorvFrankieModeScript.h"

namespace
{
using EMode = EZorvFrankieMode;
using ECue = EZorvFrankieCue;

// The pose curves in ZorvFrankieBody are timed to these lengths; a shorter Gnaw, for one, would
// cut off before he has straightened up at 3.2 s.
constexpr float GreetSeconds = 2.2f;
constexpr float GiftSeconds = 1.4f;
constexpr float GnawSeconds = 3.2f;
constexpr float StandoffSeconds = 4.2f;
constexpr float UnseenToVanish = 1.2f;
// The greet's sorry, which an apology or thanks marks as done.
constexpr int32 GreetSorryEvent = 1;
} // namespace

float FZorvFrankieModeScript::WalkSpeed() const
{
    switch (Mode)
    {
    case EMode::Arrive:
    case EMode::ToDumpster:
    case EMode::Leave: return 120.f;
    case EMode::Deliver: return 175.f;
    default: return 0.f;
    }
}

bool FZorvFrankieModeScript::IsWalking() const
{
    // Keep this list in step with WalkSpeed: a mode that walks at speed 0 would never arrive.
    return Mode == EMode::Arrive || Mode == EMode::Leave || Mode == EMode::ToDumpster || Mode == EMode::Deliver;
}

void FZorvFrankieModeScript::SetMode(EZorvFrankieMode NewMode, double Now, float Duration)
{
    // Counts up even when the same mode is set again, so a restart can be told from no change.
    ++ModeSeq;
    Mode = NewMode;
    ModeStart = Now;
    ModeEnd = Now + Duration;
    Fired = 0;
    UnseenTime = 0.f;
}

void FZorvFrankieModeScript::Greet(double Now, EZorvFrankieMode Follow)
{
    AfterGreet = Follow;
    SetMode(EMode::Greet, Now, GreetSeconds);
}

bool FZorvFrankieModeScript::Interrupt(double Now)
{
    if (!IsWalking())
    {
        return false;
    }
    // The current mode is passed as the one to follow, so he walks on after the greeting, with
    // that mode's clock back at 0.
    Greet(Now, Mode);
    // Has to come after Greet, whose SetMode clears Fired. With the bit set, this greeting gives
    // no Sorry cue and leaves GreetingCount alone.
    Fired |= 1u << GreetSorryEvent;
    return true;
}

bool FZorvFrankieModeScript::Once(int32 Event, double T, double After)
{
    const uint32 Bit = 1u << Event;
    // Fires on the first step past After, however late, so a slow frame delays an event but
    // doesn't lose it.
    if (T <= After || (Fired & Bit))
    {
        return false;
    }
    Fired |= Bit;
    return true;
}

TArray<EZorvFrankieCue> FZorvFrankieModeScript::Step(double Now, float DeltaSeconds, const FZorvFrankieSenses& Senses)
{
    TArray<ECue> Cues;
    const double T = Now - ModeStart;
    const bool bEnded = Now > ModeEnd;
    // A walking mode that cannot get on: out of sight he takes a shortcut; seen and stuck for
    // long he says he is boxed in (his actor keeps those lines apart). Otherwise he keeps trying.
    auto Fallback = [&] {
        // The mode stays as it is, so the cue comes again on each step while the trouble lasts.
        // Seen and stuck for 4 s, he gets no cue at all.
        if (!Senses.bSeen)
        {
            Cues.push_back(ECue::Shortcut);
        }
        else if (Senses.StuckSeconds > 6.f)
        {
            Cues.push_back(ECue::BoxedIn);
        }
    };
    switch (Mode)
    {
    case EMode::Arrive:
        if (Senses.bArrived)
        {
            Greet(Now, EMode::Gift);
        }
        else if (Senses.StuckSeconds > 3.f || T > 45.0)
        {
            Fallback();
        }
        break;
    case EMode::Greet:
        if (Once(0, T, 0.4))
        {
            Cues.push_back(ECue::TailSlap);
        }
        if (Once(GreetSorryEvent, T, 1.0))
        {
            ++GreetingCount;
            Cues.push_back(ECue::Sorry);
            if (AfterGreet == EMode::Gift)
            {
                Cues.push_back(ECue::Greeting);
            }
        }
        if (bEnded)
        {
            // Read before the reset to Leave. A walking mode gets length 0, which does no harm
            // because walking modes don't look at bEnded.
            const EMode Follow = AfterGreet;
            AfterGreet = EMode::Leave;
            SetMode(Follow, Now, Follow == EMode::Gift ? GiftSeconds : (Follow == EMode::Gnaw ? GnawSeconds : 0.f));
        }
        break;
    case EMode::Gift:
        if (Once(0, T, 0.7))
        {
            Cues.push_back(ECue::DeliverGift);
        }
        if (bEnded)
        {
            SetMode(EMode::Gnaw, Now, GnawSeconds);
        }
        break;
    case EMode::Gnaw:
        // The second call is skipped when the first fires, so one step gives at most one gnaw.
        if (Once(0, T, 0.2) || Once(1, T, 1.6))
        {
            Cues.push_back(ECue::Gnaw);
        }
        if (bEnded)
        {
            SetMode(EMode::Leave, Now, 0.f);
        }
        break;
    case EMode::Leave:
        // One glimpse sets the count back to 0: he must stay unseen for more than 1.2 s on end.
        UnseenTime = Senses.bSeen ? 0.f : UnseenTime + DeltaSeconds;
        if (UnseenTime > UnseenToVanish)
        {
            Cues.push_back(ECue::GoAway);
        }
        else if (Senses.bArrived)
        {
            SetMode(EMode::Exit, Now, 0.f);
        }
        break;
    case EMode::ToDumpster:
        if (Senses.bArrived)
        {
            Cues.push_back(ECue::StandoffCheck);
            SetMode(EMode::Standoff, Now, StandoffSeconds);
        }
        else if (Senses.StuckSeconds > 3.f || T > 25.0)
        {
            Fallback();
        }
        break;
    case EMode::Standoff:
        if (Once(0, T, 0.4))
        {
            Cues.push_back(ECue::TailSlap);
        }
        if (Once(1, T, 1.0))
        {
            Cues.push_back(ECue::Sorry);
            Cues.push_back(ECue::StandoffLine);
        }
        if (Once(2, T, 2.9))
        {
            Cues.push_back(ECue::ClunkLid);
        }
        if (Once(3, T, 3.3))
        {
            Cues.push_back(ECue::TakeLoot);
        }
        if (bEnded)
        {
            // The loot cue comes 0.9 s before this, time for the senses to show it in his mouth.
            // With nothing carried he leaves without a greeting or gift.
            SetMode(Senses.bCarrying ? EMode::Deliver : EMode::Leave, Now, 0.f);
        }
        break;
    case EMode::Deliver:
        if (Senses.bArrived)
        {
            Greet(Now, EMode::Gift);
        }
        else
        {
            // Carrying Kevin's loot he tries harder: the first 10 s whatever happens, then while
            // the spot is near and the walk not too long.
            const bool bKeepWalking =
                Senses.StuckSeconds <= 3.f && (T <= 10.0 || (Senses.DropSpotDistance <= 700.f && T <= 40.0));
            // At 20 s he walks on with the spot 500 cm away but falls back at 800 cm. Being stuck
            // for over 3 s ends the walk at any time.
            if (!bKeepWalking)
            {
                Fallback();
            }
        }
        break;
    case EMode::Exit:
        // While watched he waits at the exit, until 8 s into the mode; before he has arrived, no
        // amount of time makes him vanish.
        if (Senses.bArrived && (!Senses.bSeen || T > 8.0))
        {
            Cues.push_back(ECue::GoAway);
        }
        break;
    case EMode::Emerge:
        if (Senses.bArrived)
        {
            SetMode(AfterEmerge, Now, 0.f);
        }
        break;
    // No clock or sense ends these two; he stays put until a mode is set from outside Step.
    case EMode::Away:
    case EMode::Hidden: break;
    }
    return Cues;
}
