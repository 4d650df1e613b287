#pragma once
// AHUD: the local player's interface. The renderer sets Canvas for the frame and calls
// PostRender, which calls DrawHUD when the HUD is shown. Headless runs never draw.

#include "Engine/Core/Delegate.h"
#include "Engine/Core/Math/Vector2D.h"
#include "Engine/World/Actor.h"
#include "Engine/World/HitBoxList.h"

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
    /// Broadcast after each HUD's PostRender while its Canvas is still set: what draws over
    /// whatever HUD the player has (the field-note forms). Game thread only.
    static inline TMulticastDelegate<void(AHUD*)> OnPostRender;
    void ShowHUD() { bShowHUD = !bShowHUD; }

    APlayerController* GetOwningPlayerController() const;
    APawn* GetOwningPawn() const;

    bool bShowHUD = true;
    /// The frame's canvas; null outside PostRender.
    UCanvas* Canvas = nullptr;

    // --- Hit boxes: named rectangles (canvas pixels) registered while drawing, cleared
    // before each PostRender; the viewport routes clicks and cursor hover to them. ---
    void AddHitBox(FVector2D Position, FVector2D Size, FName Name, bool bConsumesInput, int32 Priority = 0);
    /// A click landed on the box (mouse button pressed over it).
    virtual void NotifyHitBoxClick(FName BoxName) { (void)BoxName; }
    /// The mouse button was let go after a click on the box.
    virtual void NotifyHitBoxRelease(FName BoxName) { (void)BoxName; }
    virtual void NotifyHitBoxBeginCursorOver(FName BoxName) { (void)BoxName; }
    virtual void NotifyHitBoxEndCursorOver(FName BoxName) { (void)BoxName; }
    const FHitBoxList& GetHitBoxes() const { return HitBoxes; }
    FHitBoxList& GetHitBoxes() { return HitBoxes; }

private:
    FHitBoxList HitBoxes;
};
