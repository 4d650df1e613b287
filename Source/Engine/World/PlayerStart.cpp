/*
 * Gives a player start its root component and makes its tag an editable property.
 */
#include "Engine/World/PlayerStart.h"

ZCLASS_IMPL(APlayerStart)

APlayerStart::APlayerStart()
{
    RootComponent = CreateDefaultSubobject<USceneComponent>("Root");
}

void APlayerStart::DeclareProperties(TPropertyBuilder<APlayerStart>& P)
{
    ZPROP(P, PlayerStartTag).Edit();
}
