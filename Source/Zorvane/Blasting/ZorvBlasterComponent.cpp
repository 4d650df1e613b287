#include "Zorvane/Blasting/ZorvBlasterComponent.h"

#include "Engine/Object/Class.h"
#include "Zorvane/Data/ZorvToolDef.h"

ZCLASS_IMPL(UZorvBlasterComponent)

UZorvBlasterComponent::UZorvBlasterComponent() = default;

bool UZorvBlasterComponent::UsePrimary(const FVector&, const FVector&) { return false; }

bool UZorvBlasterComponent::PlaceCharge(UZorvToolDef*, const FVector&, const FVector&, bool, FText& OutText)
{
    OutText = NSLOCTEXT("ZorvCharacter", "NoCharge", "No charge held.");
    return false;
}

bool UZorvBlasterComponent::GrabLit(AZorvExplosive*) { return false; }

bool UZorvBlasterComponent::DropLit(const FVector&) { return false; }

bool UZorvBlasterComponent::ReturnToSender(float) { return false; }

bool UZorvBlasterComponent::GetHudText(FString&, FLinearColor&) const { return false; }
