/*
 * Keeps one worker's record on the site: badge, clock state, lifetime and shift counts, and look.
 * The host changes the clock state and look and pushes them out, while clients receive the
 * replicated fields and dress the matching character from the notify methods. Lifetime counts also
 * drive the rank title. Two separate routes carry a record onward, CopyProperties to another
 * player state and the crew stats pair to and from a save, and each takes its own subset of
 * fields.
 */
#include "Zorvane/Core/ZorvPlayerState.h"

#include "Engine/Core/Crc.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvProgression.h"
#include "Zorvane/Player/ZorvCharacter.h"

#include <algorithm>

ZCLASS_IMPL(AZorvPlayerState)

namespace
{
// A crewmate's controller lives only on the host, so on a client the record finds its worker
// by the worker's own replicated link to it.
AZorvCharacter* WorkerOf(const AZorvPlayerState* State)
{
    // The direct pawn link is tried first; the search through the world's characters is the
    // fallback. A null result means no worker is linked yet, and callers must allow for it.
    if (AZorvCharacter* Own = State->GetPawn<AZorvCharacter>())
    {
        return Own;
    }
    UWorld* World = State->GetWorld();
    if (!World)
    {
        return nullptr;
    }
    for (AZorvCharacter* Character : TActorRange<AZorvCharacter>(World))
    {
        if (Character->GetPlayerState() == State)
        {
            return Character;
        }
    }
    return nullptr;
}
} // namespace

AZorvPlayerState::AZorvPlayerState() = default;

// A field left out of this list stays local to the machine that sets it, as bLookChosen does. Look
// has a notify because a new value must also be put on the character.
void AZorvPlayerState::DeclareProperties(TPropertyBuilder<AZorvPlayerState>& P)
{
    ZPROP(P, EmployeeNumber).Replicated();
    ZPROP(P, Clearance).Replicated();
    ZPROP(P, BadgeColor).Replicated();
    ZPROP(P, bClockedIn).Replicated();
    ZPROP(P, LitresExcavated).Replicated();
    ZPROP(P, ValueDeliveredCents).Replicated();
    ZPROP(P, Deliveries).Replicated();
    ZPROP(P, DeepestM).Replicated();
    ZPROP(P, Discoveries).Replicated();
    ZPROP(P, ShiftLitres).Replicated();
    ZPROP(P, ShiftValueCents).Replicated();
    ZPROP(P, ShiftBuilt).Replicated();
    ZPROP(P, TimesRagdolled).Replicated();
    ZPROP(P, CrewLaunched).Replicated();
    ZPROP(P, ShiftRagdolled).Replicated();
    ZPROP(P, ShiftLaunched).Replicated();
    ZPROP(P, ShiftCurve).Replicated();
    ZPROP(P, Look).RepNotify(&AZorvPlayerState::OnRep_Look);
}

int32 AZorvPlayerState::BadgeNumberFor(const FString& PlayerName)
{
    // The remainder is 0 to 8999, so badges run from 1000 to 9999: a hash of 12345 leaves 3345 and
    // gives badge 4345. Different names can share a number, which FreeBadgeNumberFor sorts out.
    return static_cast<int32>(FCrc::Strihash_DEPRECATED(PlayerName) % 9000u) + 1000;
}

int32 AZorvPlayerState::FreeBadgeNumberFor(const FString& Key, const TArray<int32>& Worn)
{
    int32 Badge = BadgeNumberFor(Key);
    // Steps upward from the name's own badge and wraps: with 9998 and 9999 worn, a name hashing to
    // 9998 gets 1000. The limit of 9000 steps covers the whole range once, so if every badge is
    // worn the loop still ends, back on the starting number.
    for (int32 Step = 0; Step < 9000 && std::find(Worn.begin(), Worn.end(), Badge) != Worn.end(); ++Step)
    {
        Badge = Badge == 9999 ? 1000 : Badge + 1;
    }
    return Badge;
}

FString AZorvPlayerState::GetBadgeText() const
{
    return Str::Printf("EMP-%04d", EmployeeNumber);
}

bool AZorvPlayerState::ClockIn()
{
    if (!HasAuthority())
    {
        return false;
    }
    // The host punching the first card of a new day is done with the last day's report: it
    // closes, so the clock, the depth tracking and the door cycle run again.
    const APlayerController* Controller = GetPlayerController();
    // This comes before the bClockedIn test on purpose of order: a host who is already clocked in
    // still closes the report, even though the call then returns false.
    if (Controller && Controller->IsLocalController())
    {
        if (AZorvGameState* GameState = GetWorld() ? GetWorld()->GetGameState<AZorvGameState>() : nullptr)
        {
            GameState->ConfirmShiftReport();
        }
    }
    if (bClockedIn)
    {
        return false;
    }
    bClockedIn = true;
    ForceNetUpdate();
    if (UWorld* World = GetWorld())
    {
        if (AZorvGameState* GameState = World->GetGameState<AZorvGameState>())
        {
            GameState->PostEvent(Str::Printf("%s (badge %s) clocked in.", GetPlayerName().c_str(), GetBadgeText().c_str()));
        }
    }
    return true;
}

void AZorvPlayerState::ClockOut()
{
    if (!HasAuthority() || !bClockedIn)
    {
        return;
    }
    bClockedIn = false;
    ForceNetUpdate();
}

FText AZorvPlayerState::GetRankTitle() const
{
    // The rank is worked out from lifetime totals on each call, so no stored title can fall out of
    // step. An index outside 2 to 6 gets the lowest title.
    switch (ZorvProgression::RankIndexForScore(ZorvProgression::RankScore(LitresExcavated, ValueDeliveredCents)))
    {
    case 6: return NSLOCTEXT("ZorvPlayerState", "R6", "Site Superintendent");
    case 5: return NSLOCTEXT("ZorvPlayerState", "R5", "Shift Foreman");
    case 4: return NSLOCTEXT("ZorvPlayerState", "R4", "Senior Excavator");
    case 3: return NSLOCTEXT("ZorvPlayerState", "R3", "Excavator");
    case 2: return NSLOCTEXT("ZorvPlayerState", "R2", "Labourer");
    default: return NSLOCTEXT("ZorvPlayerState", "R1", "Probationary Labourer");
    }
}

void AZorvPlayerState::SetLook(const FZorvLook& NewLook, bool bChosen)
{
    if (!HasAuthority())
    {
        return;
    }
    Look = NewLook;
    FZorvLook::Sanitize(Look);
    // The display name is blanked after sanitizing, so the look that is stored, replicated and
    // saved carries none.
    Look.DisplayName.clear();
    // Once true, this stays true: a later call with bChosen false cannot undo the owner's choice.
    bLookChosen = bLookChosen || bChosen;
    ForceNetUpdate();
    if (AZorvCharacter* Character = GetPawn<AZorvCharacter>())
    {
        // The host dresses its pawn directly here; clients do the same through OnRep_Look. With no
        // pawn yet, the look is still kept in the record.
        AZorvCharacter::ApplyLook(Character, Look);
    }
}

void AZorvPlayerState::OnRep_Look()
{
    if (AZorvCharacter* Character = WorkerOf(this))
    {
        AZorvCharacter::ApplyLook(Character, Look);
    }
}

void AZorvPlayerState::OnRep_PlayerName()
{
    if (AZorvCharacter* Character = WorkerOf(this))
    {
        Character->bAppearanceApplied = false;
        AZorvCharacter::ApplyWorkerAppearance(Character);
    }
}

// Carries badge, lifetime counts and look. The clock state and the Shift fields are not copied
// here, so the target keeps its own. A target of another class gets only what the base copies.
void AZorvPlayerState::CopyProperties(APlayerState* Target)
{
    Super::CopyProperties(Target);
    AZorvPlayerState* Record = Cast<AZorvPlayerState>(Target);
    if (!Record)
    {
        return;
    }
    Record->EmployeeNumber = EmployeeNumber;
    Record->Clearance = Clearance;
    Record->BadgeColor = BadgeColor;
    Record->LitresExcavated = LitresExcavated;
    Record->ValueDeliveredCents = ValueDeliveredCents;
    Record->Deliveries = Deliveries;
    Record->DeepestM = DeepestM;
    Record->Discoveries = Discoveries;
    Record->TimesRagdolled = TimesRagdolled;
    Record->CrewLaunched = CrewLaunched;
    Record->Look = Look;
    Record->bLookChosen = bLookChosen;
}

void AZorvPlayerState::WriteCrewStats(FZorvSavedPlayer& Out) const
{
    Out.EmployeeNumber = EmployeeNumber;
    Out.Clearance = Clearance;
    Out.LitresExcavated = LitresExcavated;
    Out.ValueDeliveredCents = ValueDeliveredCents;
    Out.Deliveries = Deliveries;
    Out.DeepestM = DeepestM;
    Out.Discoveries = Discoveries;
    // Pieces by their catalogue ids, so rows added later do not shift a saved look.
    Out.Look = Look.ToString(false);
}

// Mirrors WriteCrewStats, so a field added to one needs adding to the other.
void AZorvPlayerState::ReadCrewStats(const FZorvSavedPlayer& Record)
{
    EmployeeNumber = Record.EmployeeNumber;
    Clearance = Record.Clearance;
    LitresExcavated = Record.LitresExcavated;
    ValueDeliveredCents = Record.ValueDeliveredCents;
    Deliveries = Record.Deliveries;
    DeepestM = Record.DeepestM;
    Discoveries = Record.Discoveries;
    // The saved look dresses a worker whose owner has not chosen one; the owner's own file wins.
    if (!Record.Look.empty() && !bLookChosen)
    {
        // Passing false leaves bLookChosen unset, so a look the owner picks later still takes
        // precedence over further saved ones.
        SetLook(ZorvLook::ParseSaved(Record.Look), false);
    }
    ForceNetUpdate();
}
