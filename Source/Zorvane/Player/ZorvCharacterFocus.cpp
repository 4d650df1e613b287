#include "Zorvane/Player/ZorvCharacter.h"

void AZorvCharacter::UpdateFocus()
{
    FocusActor.Reset();
    FocusPrompt = FText();
    FocusMaterialName = FText();
    FocusDistance = 0.f;
}
