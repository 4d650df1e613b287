// AZorvGameState: the company's books as the camp's terminal and hopper see them
// (IZorvCompanyDesk).

#include "Zorvane/Core/ZorvGameState.h"

#include "Zorvane/Core/ZorvPlayerState.h"

void AZorvGameState::NoteSale(const UZorvResourceDef* Resource, float Litres, int64 Cents, APlayerState* Seller)
{
    NoteDelivery(Resource, Litres, Cents, Cast<AZorvPlayerState>(Seller));
}

void AZorvGameState::NoteFind(const UZorvResourceDef* Resource, APlayerState* Seller)
{
    NoteDiscovery(Resource, Cast<AZorvPlayerState>(Seller));
}

void AZorvGameState::NoteHandedIn(APlayerState* Seller)
{
    if (AZorvPlayerState* Player = Cast<AZorvPlayerState>(Seller); Player && HasAuthority())
    {
        Player->Deliveries += 1;
    }
}
