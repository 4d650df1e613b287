/*
 * Keeps one player's record and marks which of its fields replicate. The owner links it to the
 * rest: the controller and, through it, the pawn are looked up on each call, not stored.
 * CopyProperties and OverrideWith are one copy seen from either side.
 */
#include "Engine/World/PlayerState.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/World/Controller.h"
#include "Engine/World/PlayerController.h"

ZCLASS_IMPL(APlayerState)

APlayerState::APlayerState()
{
    RootComponent = CreateDefaultSubobject<USceneComponent>("Root");
    bReplicates = true;
    bAlwaysRelevant = true;
    NetUpdateFrequency = 1.f;
}

void APlayerState::DeclareProperties(TPropertyBuilder<APlayerState>& P)
{
    ZPROP(P, PlayerName).Replicated().RepNotify(&APlayerState::OnRep_PlayerName);
    ZPROP(P, PlayerId).Replicated();
    ZPROP(P, CompressedPing).Replicated();
    ZPROP(P, bIsABot).Replicated();
    ZPROP(P, bOnlySpectator).Replicated();
}

void APlayerState::SetPlayerName(const FString& S)
{
    FString Clean = Str::StripControlChars(Str::Trim(S));
    // The cap counts bytes, not characters, and is applied to the text already cleaned.
    Str::CutUtf8(Clean, MaxPlayerNameBytes);
    PlayerName = Clean;
    // With an update frequency of 1, a new name could otherwise wait for the next regular update.
    ForceNetUpdate();
}

void APlayerState::CopyProperties(APlayerState* Target)
{
    if (!Target)
    {
        return;
    }
    Target->PlayerName = PlayerName;
    Target->PlayerId = PlayerId;
    Target->UniqueId = UniqueId;
    Target->bIsABot = bIsABot;
    Target->bOnlySpectator = bOnlySpectator;
}

void APlayerState::OverrideWith(APlayerState* Other)
{
    if (Other)
    {
        Other->CopyProperties(this);
    }
}

APawn* APlayerState::GetPawn() const
{
    AController* Controller = Cast<AController>(GetOwner());
    return Controller ? Controller->GetPawn() : nullptr;
}

APlayerController* APlayerState::GetPlayerController() const
{
    return Cast<APlayerController>(GetOwner());
}
