#pragma once
// AZorvUIDemoHUD: a screen that shows every widget of the UI kit at once, dark HUD panels on
// the left, paper forms in the middle and pinned paperwork on the right, so the kit can be
// looked at on any screen size. The console command "ZorvUIDemo" gives the local player this
// HUD (for example -offscreen -ExecCmds="ZorvUIDemo;Screenshot UIDemo"). Game thread only.

#include "Zorvane/FrontEnd/ZorvMenuHUD.h"

class AZorvUIDemoHUD : public AZorvMenuHUD
{
    ZCLASS(AZorvUIDemoHUD, AZorvMenuHUD, Zorvane)
public:
    AZorvUIDemoHUD();

protected:
    void DrawMenu() override;

private:
    void DrawHudColumn(float X, float Y);
    void DrawFormColumn(float X, float Y);
    void DrawPinnedColumn(float X, float Y);
};
