#pragma once
// FZorvFrankieModeScript: the timing of Frankie's visit, mode by mode. It keeps the mode clock,
// the one-shot events of each mode and the follow-up after a greeting, and tells its actor what
// to do this frame as cues (sounds, lines, the gift, the lid, vanishing). What he sees and where
// his feet got to come in as senses, so the script runs the same with a real or a made-up
// world. Server, game thread.

#include "Engine/Core/CoreTypes.h"
#include "Zorvane/Critters/ZorvFrankieVisitPlan.h"

/// What Frankie's walking and sight found this frame.
struct FZorvFrankieSenses
{
    /// He reached his walk target (or finished the dive or climb of Exit and Emerge).
    bool bArrived = false;
    /// Seconds his walking has made no progress.
    float StuckSeconds = 0.f;
    /// Somebody of the crew sees him.
    bool bSeen = true;
    /// He has something in his mouth (an item or his stick).
    bool bCarrying = false;
    /// Horizontal cm from his feet to the drop spot (Deliver keeps trying while it is near).
    float DropSpotDistance = 0.f;
};

enum class EZorvFrankieCue : uint8
{
    TailSlap,
    /// The sorry sound; with a greeting line when the greeting was counted.
    Sorry,
    Greeting,
    Gnaw,
    DeliverGift,
    /// At the stand point: see whether Kevin is about for a standoff.
    StandoffCheck,
    StandoffLine,
    ClunkLid,
    TakeLoot,
    /// Nobody sees him and he cannot get on: hide and come out nearer the goal.
    Shortcut,
    BoxedIn,
    GoAway,
};

class FZorvFrankieModeScript
{
public:
    EZorvFrankieMode GetMode() const { return Mode; }
    uint8 GetModeSeq() const { return ModeSeq; }
    /// World seconds at which the current mode's time is up.
    double GetModeEnd() const { return ModeEnd; }
    EZorvFrankieMode GetAfterGreet() const { return AfterGreet; }
    int32 GetGreetingCount() const { return GreetingCount; }
    /// The walking speed of the mode in cm/s, 0 when he does not walk.
    float WalkSpeed() const;

    void SetMode(EZorvFrankieMode NewMode, double Now, float Duration);
    /// The greeting after arriving, with Follow as the mode that comes after it.
    void Greet(double Now, EZorvFrankieMode Follow);
    /// A worker's apology or thanks: while walking he turns for a short greet without its sorry
    /// and then carries on. True when he turned.
    bool Interrupt(double Now);
    /// The mode that follows a climb out of a hiding spot.
    void SetAfterEmerge(EZorvFrankieMode Follow) { AfterEmerge = Follow; }
    /// The thank-you count moves on only when he turned.
    void CountThanks() { ++GreetingCount; }
    /// One frame of the current mode.
    TArray<EZorvFrankieCue> Step(double Now, float DeltaSeconds, const FZorvFrankieSenses& Senses);

private:
    bool Once(int32 Event, double T, double After);
    bool IsWalking() const;

    EZorvFrankieMode Mode = EZorvFrankieMode::Away;
    uint8 ModeSeq = 0;
    double ModeStart = 0.0;
    double ModeEnd = 0.0;
    uint32 Fired = 0;
    EZorvFrankieMode AfterGreet = EZorvFrankieMode::Leave;
    EZorvFrankieMode AfterEmerge = EZorvFrankieMode::Arrive;
    float UnseenTime = 0.f;
    int32 GreetingCount = 0;
};
