/*
 * Gives fixed answers: no build tool is held, the primary, rotate and wheel inputs are not taken,
 * every tool's kind is -1, and the secondary input and aim update do nothing.
 */
#include "Zorvane/Building/ZorvBuilderComponent.h"

#include "Engine/Object/Class.h"

ZCLASS_IMPL(UZorvBuilderComponent)

UZorvBuilderComponent::UZorvBuilderComponent() = default;

bool UZorvBuilderComponent::IsHoldingBuildTool() const { return false; }
bool UZorvBuilderComponent::OnPrimary() { return false; }
void UZorvBuilderComponent::OnSecondary() {}
bool UZorvBuilderComponent::OnRotate() { return false; }
bool UZorvBuilderComponent::CyclePiece(int32 Step)
{
    (void)Step;
    return false;
}
void UZorvBuilderComponent::UpdateAim(float DeltaSeconds) { (void)DeltaSeconds; }
int32 UZorvBuilderComponent::KindForTool(const UZorvToolDef* Tool)
{
    (void)Tool;
    return -1;
}
