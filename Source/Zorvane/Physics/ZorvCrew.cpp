#include "Zorvane/Physics/ZorvCrew.h"

#include "Engine/World/Pawn.h"
#include "Engine/World/PlayerState.h"

FString ZorvCrew::GetDisplayName(const AActor* Actor)
{
    const APawn* Pawn = dynamic_cast<const APawn*>(Actor);
    if (!Pawn && Actor)
    {
        Pawn = dynamic_cast<const APawn*>(Actor->GetOwner());
    }
    const APlayerState* State = Pawn ? Pawn->GetPlayerState() : nullptr;
    const FString Name = State ? State->GetPlayerName() : FString();
    return Name.empty() ? FString("Dave") : Name.substr(0, 20);
}
