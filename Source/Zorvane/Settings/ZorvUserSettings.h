#pragma once
// FZorvUserSettings: the player's nine preferences, kept in the section
// "/Script/Zorvane.Settings" of the game user settings file. One process-wide record, loaded on
// first use; the settings form changes it, then saves and applies it. Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Delegate.h"

class UObject;
class UWorld;

struct FZorvUserSettings
{
    float MouseSensitivity = 1.0f; ///< 0.25..2.5, multiplies both look axes
    bool InvertY = false;
    float FieldOfView = 95.f;      ///< 75..115 degrees
    int32 Quality = 3;             ///< 0 LOW .. 3 EPIC
    int32 GrassLevel = 2;          ///< 0 OFF, 1 LOW, 2 FULL
    float MasterVolume = 1.0f;     ///< 0..1
    int32 RenderScale = 100;       ///< 50..100 percent, a multiple of 5
    int32 HudWidth = 1;            ///< 0 FULL, 1 21:9, 2 16:9
    bool PauseOnFocusLoss = true;
    bool bLoaded = false;          ///< read from the file in this run (not stored)

    /// The process's record, loaded on the first call.
    static FZorvUserSettings& Get();
    /// Reads the section: missing keys keep their defaults, values are pulled into range, an
    /// unreadable value falls back to its default (one warning for the whole section).
    void Load();
    /// Writes the nine keys and flushes the file, unless this run may not write the player's
    /// files; the flush's result, false when writing is not allowed.
    bool Save() const;
    /// Pushes every value into the running game (the world context may be none): the engine's
    /// quality and render scale, the sound volume, and OnApplyToWorld.
    void Apply(const UObject* WorldContext) const;
    /// Pulls every value into its range.
    void Clamp();

    /// Back to the defaults, not loaded (tests).
    static void ResetForTests();

    /// What the higher floors push into a world when the settings are applied with one (the
    /// site terrain's grass). The field of view and the look sensitivity are read from the
    /// record by the player's controller and worker every frame, so they need no push.
    using FApplyToWorld = TMulticastDelegate<void(UWorld&, const FZorvUserSettings&)>;
    static FApplyToWorld OnApplyToWorld;

    /// The grass density of the site terrain for a grass level: 0, 1.6 or 4.
    static float GrassDensity(int32 Level);
};
