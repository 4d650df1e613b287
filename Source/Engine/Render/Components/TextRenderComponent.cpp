/*
 * Only class boilerplate; text settings are plain fields in the header.
 */
#include "Engine/Render/Components/TextRenderComponent.h"

#include "Engine/Object/Class.h"

ZCLASS_IMPL(UTextRenderComponent)

UTextRenderComponent::UTextRenderComponent() = default;
