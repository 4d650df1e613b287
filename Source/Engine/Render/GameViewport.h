#pragma once
// The game's view of the world each frame: gathers the world into the scene, lets every HUD
// draw onto the frame's canvas, renders and presents; and routes the mouse to the HUDs' hit
// boxes. The engine loop owns one. Game thread only.

#include "Engine/Input/InputDeviceState.h"
#include "Engine/Input/SdlInputBridge.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/Render/Renderer.h"

class AHUD;
class FRendererStart;
class UWorld;

class FGameViewport
{
public:
    explicit FGameViewport(TUniquePtr<IRenderer> InRenderer);
    /// A viewport over a renderer still being made beside the start: the game may tick through
    /// it before the renderer is there, and the renderer is taken the first time anything
    /// needs it (GetRenderer) or by TakeRenderer, whichever comes first.
    explicit FGameViewport(TUniquePtr<FRendererStart> InStart);
    ~FGameViewport();
    FGameViewport(const FGameViewport&) = delete;
    FGameViewport& operator=(const FGameViewport&) = delete;
    /// A viewport over the renderer the settings ask for, falling back as
    /// IRenderer::CreateWithFallback does.
    static TUniquePtr<FGameViewport> Create(const FRenderSettings& Settings);

    /// The viewport the engine loop shows the game through; null in headless runs. Game code
    /// that needs the frame (thumbnails, screenshots) reaches it here. Game thread only.
    static FGameViewport* GetActive() { return ActiveViewport; }
    static void SetActive(FGameViewport* Viewport) { ActiveViewport = Viewport; }

    /// The outdoor light and air a viewport starts with: sun at mid height, bright sky, and
    /// haze in the sky's colour that hides the ground's far end, and an unbound post volume of
    /// the level (LevelPostVolumeName) with nothing overridden.
    static void SetSiteAtmosphere(FRenderScene& Out);
    static constexpr const char* LevelPostVolumeName = "LevelPostVolume";

    /// The renderer; one still being made is waited for and taken first.
    IRenderer& GetRenderer()
    {
        if (!Renderer)
        {
            TakeRenderer();
        }
        return *Renderer;
    }
    /// Whether the renderer is in hand (always, but for a viewport over a start not yet taken).
    bool HasRenderer() const { return Renderer != nullptr; }
    /// Takes the renderer from its start, waiting for it, and runs what waited for it
    /// (WhenRendererReady) in the order it was asked. Nothing once it is in hand.
    void TakeRenderer();
    /// Runs Action now when the renderer is in hand, else right after it is taken: what needs
    /// the renderer but not before the next frame (the player's video settings) lets the game
    /// tick on meanwhile.
    void WhenRendererReady(TFunction<void()> Action);
    /// Answered without waiting for a renderer still being made (only for a window still being
    /// opened beside the start): whether the frames go to a window, the frame's size in pixels
    /// and the desktop's ((0, 0) when unknown).
    bool IsWindow() const;
    FIntPoint GetFrameSize() const;
    FIntPoint GetDesktopSize() const;
    /// Persistent frame settings (sun, sky, fog, exposure, camera field of view); the
    /// primitives, lights and camera are refilled from the world on every Draw.
    FRenderScene& GetScene() { return Scene; }
    UCanvas& GetCanvas() { return Canvas; }
    float FieldOfViewDeg = 90.0f;
    /// HUDs draw unless this is off (the thumbnail frame hides the interface).
    bool bDrawHUD = true;
    /// When set, the world is drawn from this camera instead of the local player's view (the
    /// "ViewFrom" console command: screenshots from chosen places).
    TOptional<FRenderCamera> ViewOverride;

    /// Offscreen runs (self-tests) may render only every Nth frame to save time; a frame with
    /// a pending screenshot or capture is always rendered. HUDs still run every frame, so hit
    /// boxes and whatever the HUD computes stay current. 1 renders every frame; windows always do.
    int32 OffscreenFrameInterval = 1;

    /// One frame: gather, HUDs (PostRender with the canvas set), render, present. Returns
    /// whether a frame was rendered.
    bool Draw(UWorld* World);

    /// Reads the window's pending events (keyboard, mouse, gamepads, close and resize) into
    /// Device; nothing happens offscreen or without rendering. Call once per frame first.
    FPlatformEvents PumpEvents(FInputDeviceState& Device);
    /// First-person looking: hides the cursor and reports unbounded mouse movement (window only).
    void SetRelativeMouseMode(bool bEnabled);

    /// Hover enter and leave every call; a click when the left button went down this tick, a
    /// release when it came up. Call before the input system's Tick (which ends the device's
    /// tick). Clicks go to the hit boxes of every HUD in the world.
    void RouteMouse(UWorld* World, const FInputDeviceState& Device);

private:
    static inline FGameViewport* ActiveViewport = nullptr;
    TUniquePtr<IRenderer> Renderer;
    /// The renderer's start until the renderer is taken, and what waits for that.
    TUniquePtr<FRendererStart> Start;
    TArray<TFunction<void()>> WaitingForRenderer;
    TUniquePtr<FSdlInputBridge> Bridge; ///< made on first use, window mode only
    FRenderScene Scene;
    UCanvas Canvas;
    bool bLeftWasDown = false;
    uint64 FrameNumber = 0;
    uint64 FramesDrawn = 0; ///< frames rendered, for r.LogFrameStats
    TArray<TPair<TWeakObjectPtr<AHUD>, FString>> PressedBoxes;
};
