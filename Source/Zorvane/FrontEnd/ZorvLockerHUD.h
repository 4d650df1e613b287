#pragma once
// AZorvLockerHUD: the HUD of a player standing at a staff locker on the site: only the employee
// file, at 16:9 behind closed letterbox bars, editing the controller's look editor. The player's
// controller puts it up when the locker opens and the site's HUD back when it closes.

#include "Zorvane/FrontEnd/ZorvMenuHUD.h"

class AZorvLockerHUD : public AZorvMenuHUD
{
    ZCLASS(AZorvLockerHUD, AZorvMenuHUD, Zorvane)
public:
    void DrawHUD() override;
    /// "F_Done" closes the locker; every other file id edits the controller's look.
    void NotifyHitBoxClick(FName BoxName) override;

protected:
    /// Closed bars, the 16:9 content area and the file; no title, footer, toast or focus ring.
    void DrawMenu() override;
};
