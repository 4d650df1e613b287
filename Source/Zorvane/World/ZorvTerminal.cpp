/*
 * Places deliveries relative to the terminal and declines every purchase with a message for the
 * buyer.
 */
#include "Zorvane/World/ZorvTerminal.h"

#include "Engine/Object/Class.h"

ZCLASS_IMPL(AZorvTerminal)

AZorvTerminal::AZorvTerminal() = default;

void AZorvTerminal::DeclareProperties(TPropertyBuilder<AZorvTerminal>& P)
{
    ZPROP(P, Kind).Replicated();
    ZPROP(P, DeliveryOffset).Edit();
}

FVector AZorvTerminal::GetDeliveryLocation() const
{
    // The offset is in the terminal's own space, so the delivery point turns and moves with it.
    return GetActorTransform().TransformPosition(DeliveryOffset);
}

bool AZorvTerminal::Purchase(UZorvToolDef* Tool, AActor* Character, FText& OutText)
{
    (void)Tool;
    (void)Character;
    OutText = NSLOCTEXT("ZorvCharacter", "TillClosed", "The catalog till is closed. Nothing was charged.");
    return false;
}
