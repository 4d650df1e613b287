/*
 * Runs a note from its placing to its reading. BeginPlay fits it to its setting, and Tick runs
 * only while a camp note waits for its ground. Interact passes the reader to Read, which does its
 * work on the server: it sends the card to the reader's client, then handles the notes with a
 * special id, then grants the unlocks. The poster's stamp takes its time from the shift clock
 * through SiteClockMinutes and StampText.
 */
#include "Zorvane/Building/ZorvLoreNote.h"
#include "Zorvane/Building/ZorvSetPieceTags.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/ComedyLink/ZorvComedyLink.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Shift/ZorvTimecard.h"
#include "Zorvane/Shift/ZorvWorkingDay.h"

#include <algorithm>

ZCLASS_IMPL(AZorvLoreNote)

AZorvLoreNote::AZorvLoreNote()
{
    PrimaryActorTick.bCanEverTick = true;
    BoxSizeCm = FVector(30.0, 22.0, 3.0);
    OwnMeshName = "SM_LoreNote";
    Mesh->SetCollisionProfileName(FName("BlockAllDynamic"));
    Body->SetCollisionProfileName(FName("BlockAllDynamic"));
    Body->SetCollisionResponseToChannel(ECC_Pawn, ECR_Ignore);
}

void AZorvLoreNote::DeclareProperties(TPropertyBuilder<AZorvLoreNote>& P)
{
    ZPROP(P, NoteId).Edit();
    ZPROP(P, NoteTitle).Replicated();
    ZPROP(P, NoteText).Replicated();
    ZPROP(P, bSettleOnGround).Edit();
    ZPROP(P, SettleLiftCm).Edit();
    ZPROP(P, SetPiece).Edit();
    ZPROP(P, NoteMesh).Edit();
}

void AZorvLoreNote::BeginPlay()
{
    ZorvSetPieceTags::Apply(*this, SetPiece);
    if (!NoteMesh.IsNone())
    {
        // A note written on a board, a post or a machine stands in a worker's way like one.
        OwnMeshName = NoteMesh.ToString();
        Body->SetCollisionResponseToChannel(ECC_Pawn, ECR_Block);
    }
    if (!SetPiece.IsNone())
    {
        // Underground the search starts just above the note, below the room's roof.
        Settle.ReachAboveCm = 60.0;
    }
    AZorvPlaceable::BeginPlay();
    SetActorTickEnabled(bSettleOnGround);
}

void AZorvLoreNote::Tick(float DeltaSeconds)
{
    AZorvPlaceable::Tick(DeltaSeconds);
    // The flag is tested first, so a note that is not to settle never has its placed height
    // changed here.
    if (!bSettleOnGround || Settle.Update(*this, SettleLiftCm))
    {
        SetActorTickEnabled(false);
    }
}

FText AZorvLoreNote::GetPromptText(IZorvWorker* Viewer) const
{
    (void)Viewer;
    if (NoteId == FName("SafetyPoster"))
    {
        return NSLOCTEXT("ZorvPlaceable", "ClockIn", "[E] Clock in (read the safety poster)");
    }
    return FText::Format(NSLOCTEXT("ZorvPlaceable", "Read", "[E] Read: {0}"), FText::FromString(NoteTitle));
}

void AZorvLoreNote::Interact(IZorvWorker* Worker)
{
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
    const float Length = GameState->GetShiftLength();
    const double Elapsed = double(Length) - double(GameState->GetShiftSecondsLeft());
    // The shift is spread over 720 minutes from minute 420. With a length of 1200 s and 300 s
    // left, 900 s have passed, which gives 420 + 720 x 0.75 = 960, or 16:00. The floor of 1 avoids
    // dividing by a zero length, and the clamp below keeps the result within one day.
    const double Minutes = 420.0 + 720.0 * Elapsed / std::max(double(Length), 1.0);
    return std::clamp(int32(Minutes), 0, 1439);
}

FString AZorvLoreNote::StampText(int32 Minutes, const FString& Badge)
{
    // The escaped bytes are a middle dot in UTF-8. 427 minutes print as 07:07.
    return Str::Printf("CLOCKED IN %02d:%02d  \xC2\xB7  %s", Minutes / 60, Minutes % 60, Badge.c_str());
}

void AZorvLoreNote::Read(AZorvCharacter* Character)
{
    UWorld* World = GetWorld();
    if (!HasAuthority() || !Character || !World)
    {
        return;
    }
    Character->ClientShowNote(NoteTitle, NoteText);
    if (NoteId == FName("TimeCapsule"))
    {
        if (IZorvComedyLink* Director = IZorvComedyLink::Find(this))
        {
            Director->TryKevinCameo(Character, "TimeCapsule");
        }
    }
    if (NoteId == FName("SafetyPoster"))
    {
        Character->MulticastSfx(EZorvSfx::ClockStamp, GetActorLocation());
        IZorvTimecard* Player = IZorvTimecard::Of(Character->GetPlayerState());
        // A reader without a timecard still gets a stamp, with the badge TEMP, but is not clocked
        // in.
        Character->ClientStampNote(StampText(SiteClockMinutes(this), Player ? Player->GetBadgeText() : FString("TEMP")));
        if (Player)
        {
            Player->ClockIn();
        }
    }
    if (IZorvWorkingDay* GameState = IZorvWorkingDay::Find(World))
    {
        GameState->GrantUnlock(FName(Str::Printf("Read.%s", NoteId.ToString().c_str())));
        GameState->GrantUnlock("Read.AnyNote");
    }
}
