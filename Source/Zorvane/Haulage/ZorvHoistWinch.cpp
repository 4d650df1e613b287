#include "Zorvane/Haulage/ZorvHoistWinch.h"

#include "Engine/Object/Class.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Zorvane/Haulage/ZorvHeadframe.h"

ZCLASS_IMPL(AZorvHoistWinch)

AZorvHoistWinch::AZorvHoistWinch()
{
    Base = CreateDefaultSubobject<UStaticMeshComponent>("Base");
    SetRootComponent(Base.Get());
}

bool AZorvHoistWinch::IsHandCranked() const
{
    const AZorvHeadframe* Frame = Headframe.Get();
    return Frame && !Frame->bElectric;
}

FText AZorvHoistWinch::GetPromptText(IZorvWorker* Viewer) const
{
    (void)Viewer;
    return FText();
}

void AZorvHoistWinch::Interact(IZorvWorker* Character) { (void)Character; }
