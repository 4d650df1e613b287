#pragma once
// AZorvJoinWaitHUD: what a game started with a host's address shows while it waits for the
// host in a world of nothing (no menu is built for such a start): the menu's join telegraph,
// whom it is calling, on black. The sessions put it in that world; the host's map replaces it.

#include "Zorvane/FrontEnd/ZorvMenuHUD.h"

class AZorvJoinWaitHUD : public AZorvMenuHUD
{
    ZCLASS(AZorvJoinWaitHUD, AZorvMenuHUD, Zorvane)
public:
    void DrawHUD() override;
};
