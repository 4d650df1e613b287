#pragma once
// IZorvAttractScene: whether a world is the front-end menu's attract scene, as the effects see
// it. The site game state implements it (through the working day), so the effects never depend
// on the game state's own class. Game thread only.

class UWorld;

class IZorvAttractScene
{
public:
    virtual ~IZorvAttractScene() = default;

    /// The world's game state when it answers this; null without a world or game state.
    static const IZorvAttractScene* Find(const UWorld* World);

    /// True for the menu's attract scene.
    virtual bool IsAttractScene() const = 0;
};
