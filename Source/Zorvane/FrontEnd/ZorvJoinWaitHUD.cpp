#include "Zorvane/FrontEnd/ZorvJoinWaitHUD.h"

#include "Engine/Core/PlatformTime.h"
#include "Engine/Render/Canvas.h"
#include "Zorvane/Data/ZorvHandedClass.h"

ZCLASS_IMPL(AZorvJoinWaitHUD)

// The sessions, a floor below, put this HUD up while a join started with an address waits.
static const bool GJoinWaitHUDHandedIn = [] {
    TZorvHandedClass<FZorvJoinWaitHUDSlot>::Set(&AZorvJoinWaitHUD::StaticClass);
    return true;
}();

void AZorvJoinWaitHUD::DrawHUD()
{
    AHUD::DrawHUD();
    if (!Canvas)
    {
        return;
    }
    Canvas->DrawRect(0.f, 0.f, Canvas->ClipX, Canvas->ClipY, FRenderColor{0.f, 0.f, 0.f, 1.f});
    UIContext.BeginFrame(this, Canvas);
    // Nothing here takes a key: the join is called off by closing the game.
    DrawTelegraph(FPlatformTime::Seconds(), false);
    UIContext.EndFrame();
}
