#pragma once
// AHUD: the local player's interface. The renderer sets Canvas for the frame and calls
// PostRender, which calls DrawHUD when the HUD is shown. Headless runs never draw.

#include "Engine/World/Actor.h"

class APawn;
class APlayerController;
class UCanvas;

class AHUD : public AActor
{
    ZCLASS(AHUD, AActor, Engine)
public:
    AHUD();

    /// Draws the interface onto Canvas (valid only during the call).
    virtual void DrawHUD() {}
    /// Called by the renderer once per frame with Canvas set.
    virtual void PostRender();
    void ShowHUD() { bShowHUD = !bShowHUD; }

    APlayerController* GetOwningPlayerController() const;
    APawn* GetOwningPawn() const;

    bool bShowHUD = true;
    /// The frame's canvas; null outside PostRender.
    UCanvas* Canvas = nullptr;
};
