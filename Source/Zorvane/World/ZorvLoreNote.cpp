/*
 * Lets a worker read a note and rewards the reading with unlocks. Interact passes the worker to
 * Read, which acts only with authority and treats the safety poster as a time clock, using
 * SiteClockMinutes for the stamped time. NoteId and Title replicate, so a client can build the
 * prompt itself.
 */
#include "Zorvane/World/ZorvLoreNote.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/World/World.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/World/ZorvTimecard.h"
#include "Zorvane/World/ZorvWorkingDay.h"

#include <algorithm>

ZCLASS_IMPL(AZorvLoreNote)

AZorvLoreNote::AZorvLoreNote()
{
    SetReplicates(true);
}

void AZorvLoreNote::DeclareProperties(TPropertyBuilder<AZorvLoreNote>& P)
{
    ZPROP(P, NoteId).Replicated();
    ZPROP(P, Title).Replicated();
}

FText AZorvLoreNote::GetPromptText(IZorvWorker* Viewer) const
{
    (void)Viewer;
    return FText::Format(FText::MakeLocalized("ZorvLoreNote", "Read", "[E] Read {0}"), Title);
}

void AZorvLoreNote::Interact(IZorvWorker* Worker)
{
    // A worker that is not an AZorvCharacter casts to null, which Read turns away.
    Read(dynamic_cast<AZorvCharacter*>(Worker));
}

int32 AZorvLoreNote::SiteClockMinutes(const UObject* WorldContext)
{
    const UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
    const IZorvWorkingDay* GameState = IZorvWorkingDay::Find(World);
    if (!GameState)
    {
        return 7 * 60;
    }
    // The floor of one second keeps a zero shift length from dividing by zero below.
    const float Length = std::max(GameState->GetShiftLength(), 1.f);
    const float Fraction = std::clamp(1.f - GameState->GetShiftSecondsLeft() / Length, 0.f, 1.f);
    // The shift spans 600 minutes whatever its real length. With half of it left, 420 + 300 gives
    // 720, shown as 12:00; part minutes are dropped.
    return 7 * 60 + static_cast<int32>(Fraction * 600.f);
}

void AZorvLoreNote::Read(AZorvCharacter* Character)
{
    UWorld* World = GetWorld();
    if (!HasAuthority() || !Character || !World)
    {
        return;
    }
    if (IZorvWorkingDay* GameState = IZorvWorkingDay::Find(World))
    {
        GameState->GrantUnlock(FName(Str::Printf("Read.%s", NoteId.ToString().c_str())));
        GameState->GrantUnlock("Read.AnyNote");
    }
    if (NoteId != FName("SafetyPoster"))
    {
        return;
    }
    Character->MulticastSfx(EZorvSfx::ClockStamp, GetActorLocation());
    IZorvTimecard* Player = IZorvTimecard::Of(Character->GetPlayerState());
    const int32 Minutes = SiteClockMinutes(this);
    const FString Badge = Player ? Player->GetBadgeText() : FString("TEMP");
    Character->ClientMessage(FText::FromString(Str::Printf("CLOCKED IN %02d:%02d  \xC2\xB7  %s", Minutes / 60, Minutes % 60, Badge.c_str())));
    if (Player)
    {
        Player->ClockIn();
    }
}
