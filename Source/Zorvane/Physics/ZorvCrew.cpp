#include "Zorvane/Physics/ZorvCrew.h"

#include "Engine/World/Pawn.h"
#include "Engine/World/PlayerState.h"
#include "Zorvane/Physics/ZorvSlapstickMover.h"

FString ZorvCrew::GetDisplayName(const AActor* Actor)
{
    const APawn* Pawn = dynamic_cast<const APawn*>(Actor);
    if (!Pawn && Actor)
    {
        Pawn = dynamic_cast<const APawn*>(Actor->GetOwner());
    }
    const APlayerState* State = Pawn ? Pawn->GetPlayerState() : nullptr;
    // At the wheel a worker hands his controller, and with it his player, to the vehicle he
    // rides on; the vehicle knows him as its driver (a rider on a step keeps his own).
    const AActor* Carrier = Pawn && !State ? Pawn->GetAttachParentActor() : nullptr;
    const IZorvSlapstickMover* Vehicle = dynamic_cast<const IZorvSlapstickMover*>(Carrier);
    if (Vehicle && Vehicle->GetSlapstickInstigator() == Pawn)
    {
        const APawn* Driven = dynamic_cast<const APawn*>(Carrier);
        State = Driven ? Driven->GetPlayerState() : nullptr;
    }
    const FString Name = State ? State->GetPlayerName() : FString();
    return Name.empty() ? FString("Dave") : Name.substr(0, 20);
}
