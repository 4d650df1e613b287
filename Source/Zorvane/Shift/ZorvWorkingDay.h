#pragma once
// IZorvWorkingDay: the site's working day as the actors of the site see it: the day and its
// shift clock, the office-door gate, the crew's clock-in count, the company's money and flags,
// and the site's messages, radio and calls. The site game state implements it; actors find it
// through Find, so the world's actors never depend on the game state's own class.
// Operations that change anything act only on the server. Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Zorvane/FX/ZorvAttractScene.h"
#include "Zorvane/FX/ZorvSfx.h"

class UWorld;

class IZorvWorkingDay : public IZorvAttractScene
{
public:
    virtual ~IZorvWorkingDay() = default;

    /// The game state of World when it keeps a working day (the menu's attract scene too);
    /// null without a world or game state.
    static IZorvWorkingDay* Find(const UWorld* World);
    /// Find, but null for the menu's attract scene: only a real site has a working day to run.
    static IZorvWorkingDay* FindSite(const UWorld* World);

    /// The current day, from 1.
    virtual int32 GetDay() const = 0;
    /// The shift's full length and the seconds left of it.
    virtual float GetShiftLength() const = 0;
    virtual float GetShiftSecondsLeft() const = 0;
    /// The world time at which the last end-of-shift summary arrived on this machine; -1000
    /// before any.
    virtual double GetShiftSummaryAt() const { return -1000.0; }
    /// The end-of-shift report is showing.
    virtual bool IsShiftReportOpen() const = 0;
    /// Shuts or opens the office-door gate of the day (server).
    virtual void SetShiftGateShut(bool bShut) = 0;
    /// Every counted worker has clocked in; the counts of workers and of those clocked in.
    virtual bool IsCrewClockedIn() const = 0;
    virtual void CountClockedIn(int32& OutCounted, int32& OutClockedIn) const = 0;

    /// The company's money in cents.
    virtual int64 GetBalance() const = 0;
    /// Credits (or, negative, debits) the company with a logged reason (server).
    virtual void AddMoney(int64 Cents, const FString& Reason) = 0;
    /// Sets a flag of the site (server).
    virtual void GrantUnlock(FName Key) = 0;
    /// The installed upgrade cards' product for EffectKey on a kit family; 1 without cards.
    virtual float UpgradeModifier(FName Family, FName EffectKey) const = 0;

    /// A company message to the whole crew (server).
    virtual void PostEvent(const FString& Message) = 0;
    /// One of Count lines, picked by the site's line stream (server).
    virtual int32 PickLine(int32 Count) = 0;
    /// A site-wide call such as the shift whistle, to everyone (server).
    virtual void CallSite(EZorvSfx Sfx, float Volume) = 0;
    /// A radio line to everyone (server).
    virtual void RadioCrew(const FString& Speaker, const FString& Message, bool bUnknown) = 0;
};
