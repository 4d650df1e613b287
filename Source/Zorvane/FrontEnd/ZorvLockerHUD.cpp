#include "Zorvane/FrontEnd/ZorvLockerHUD.h"

#include "Engine/Core/StringUtil.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Data/ZorvHandedClass.h"


ZCLASS_IMPL(AZorvLockerHUD)

// The player controller, floors below, opens the locker with this HUD.
static const bool GZorvLockerHUDHandedIn = (TZorvHandedClass<FZorvLockerHUDSlot>::Set(&AZorvLockerHUD::StaticClass), true);

void AZorvLockerHUD::DrawHUD()
{
    const AZorvPlayerController* Controller = Cast<AZorvPlayerController>(GetOwningPlayerController());
    if (!Controller || !Controller->bLockerOpen)
    {
        AHUD::DrawHUD();
        return;
    }
    // The menu frame keeps to the wall clock, which runs on while a site is paused.
    AZorvMenuHUD::DrawHUD();
}

void AZorvLockerHUD::DrawMenu()
{
    AZorvPlayerController* Controller = Cast<AZorvPlayerController>(GetOwningPlayerController());
    if (!Controller)
    {
        return;
    }
    BarHeight = DrawLetterbox(1.f);
    UIContext.SetContentAspect(16.f / 9.f);
    DrawEmployeeFile(1.f, Controller->LookEditor);
}

void AZorvLockerHUD::NotifyHitBoxClick(FName BoxName)
{
    AHUD::NotifyHitBoxClick(BoxName);
    AZorvPlayerController* Controller = Cast<AZorvPlayerController>(GetOwningPlayerController());
    if (!Controller)
    {
        return;
    }
    const FString Id = BoxName.ToString();
    if (Str::EqualsIgnoreCase(Id, "F_Done"))
    {
        Controller->CloseLocker();
        return;
    }
    HandleFileClick(Id, Controller->LookEditor);
}
