#pragma once
// AZorvPlayerState: an employee's record on the site: badge number, clearance and badge colour,
// whether the employee has clocked in for this shift, lifetime and per-shift work statistics,
// the shift's earnings curve and the employee's look. The server writes it; every machine sees
// it through replication. Game thread only.

#include "Engine/Core/Text.h"
#include "Engine/World/PlayerState.h"
#include "Zorvane/Player/ZorvLook.h"
#include "Zorvane/Player/ZorvWorkerBadge.h"
#include "Zorvane/Save/ZorvCrewStats.h"
#include "Zorvane/Shift/ZorvTimecard.h"

class AZorvPlayerState : public APlayerState, public IZorvTimecard, public IZorvCrewStats, public IZorvWorkerBadge
{
    ZCLASS(AZorvPlayerState, APlayerState, Zorvane)
public:
    AZorvPlayerState();

    static void DeclareProperties(TPropertyBuilder<AZorvPlayerState>& P);

    // --- Replicated ---
    /// Badge number, 1000 to 9999 once issued.
    int32 EmployeeNumber = 0;
    int32 Clearance = 1;
    /// Index of the badge colour.
    int32 BadgeColor = 0;
    bool bClockedIn = false;
    /// Litres dug, lifetime.
    float LitresExcavated = 0.f;
    /// Value delivered, lifetime, cents.
    int64 ValueDeliveredCents = 0;
    int32 Deliveries = 0;
    /// Deepest depth reached, metres below site zero.
    float DeepestM = 0.f;
    int32 Discoveries = 0;
    float ShiftLitres = 0.f;
    int64 ShiftValueCents = 0;
    int32 ShiftBuilt = 0;
    int32 TimesRagdolled = 0;
    /// Co-workers knocked down by this employee, lifetime.
    int32 CrewLaunched = 0;
    int32 ShiftRagdolled = 0;
    int32 ShiftLaunched = 0;
    /// Delivered value of this shift in whole dollars, one sample per twelfth of the shift.
    TArray<int32> ShiftCurve;
    FZorvLook Look;

    // --- Not replicated ---
    int64 PrevShiftValueCents = 0;
    /// The player chose this look since joining; a saved look then no longer replaces it.
    bool bLookChosen = false;

    /// The badge number of a save key (a player's net id, or the name of a player without one):
    /// the same for every letter case, 1000 .. 9999.
    static int32 BadgeNumberFor(const FString& PlayerName);
    /// BadgeNumberFor(Key), or when a worker on site wears that number already, the next one up
    /// that nobody wears (9999 is followed by 1000): two workers never share a badge.
    static int32 FreeBadgeNumberFor(const FString& Key, const TArray<int32>& Worn);
    /// "EMP-%04d" with EmployeeNumber.
    FString GetBadgeText() const override;

    /// Clocks the employee in for the shift and tells the crew. False on a client or when
    /// already clocked in. Server only.
    bool ClockIn() override;
    /// Clears bClockedIn (no message). Server only.
    void ClockOut() override;
    bool IsClockedIn() const override { return bClockedIn; }
    /// The rank title from cubic metres dug plus hundreds of dollars delivered.
    FText GetRankTitle() const;
    /// Stores a look (sanitised, without its display name); Chosen marks a player's own pick.
    /// Server only.
    void SetLook(const FZorvLook& NewLook, bool bChosen);

    void OnRep_Look();
    /// What the worker's body shows (IZorvWorkerBadge).
    int32 GetBadgeNumber() const override { return EmployeeNumber; }
    const FZorvLook& GetWorkerLook() const override { return Look; }
    void SetWorkerLook(const FZorvLook& NewLook) override { SetLook(NewLook, true); }
    /// Re-applies the worker's appearance so the name tag follows a change of name.
    void OnRep_PlayerName() override;
    /// What survives a reconnect: badge, clearance, colour, lifetime counts and look. The clock-in
    /// flag and the shift statistics start afresh.
    void CopyProperties(APlayerState* Target) override;

    /// What a crew record keeps: badge, clearance and the lifetime figures (server).
    void WriteCrewStats(FZorvSavedPlayer& Out) const override;
    void ReadCrewStats(const FZorvSavedPlayer& Record) override;
};
