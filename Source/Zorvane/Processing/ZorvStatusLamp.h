#pragma once
// FZorvStatusLamp: the lamp on a site machine that tells a passing worker how it is doing
// without reading its panel. Green steady while it works, amber steady while it stands ready
// with nothing to do, amber flashing while it wants fuel, red flashing while it is jammed (its
// chute or tray full, or another product still waiting there), dark without power; a generator
// with an empty firebox shows steady red, everything it fed having stopped. The lens
// ("SM_MachineLamp") stands on the socket the machine's own mesh has for it; a machine that
// shows the placeholder cube has no lamp.
//
// Game thread only; every machine but a dedicated server draws it from replicated state.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Zorvane/Processing/ZorvMachineState.h"

class AActor;
class UMaterialInstanceDynamic;
class USceneComponent;
class UStaticMeshComponent;

/// What a status lamp shows.
enum class EZorvLampSignal : uint8
{
    Off = 0,
    Ready = 1,
    Working = 2,
    Warning = 3,
    Jammed = 4,
    Stopped = 5,
};

struct FZorvStatusLamp
{
    /// Flashing signals are lit for the first half of every period of world time, seconds.
    static constexpr double FlashPeriodSeconds = 0.8;

    /// A processing machine's signal: NoPower off, Idle ready, Running working, NoFuel warning,
    /// OutputFull jammed.
    static EZorvLampSignal ForMachine(EZorvMachineState State);
    /// A generator's: an empty firebox is stopped (nothing runs until coal comes), fuel with a
    /// load is working, fuel without one ready.
    static EZorvLampSignal ForGenerator(float FuelKWh, float LoadKW);
    /// The lens colour of a signal (a dark grey lens when off).
    static FLinearColor Colour(EZorvLampSignal Signal);
    /// Whether the signal is lit at world time Seconds: steady ones always, flashing ones
    /// (warning, jammed) for the first half of each period, off never.
    static bool IsLit(EZorvLampSignal Signal, double Seconds);

    /// The lens; made by the owner's constructor with Create.
    TObjectPtr<UStaticMeshComponent> Lens;
    /// What the lens shows now.
    EZorvLampSignal Shown = EZorvLampSignal::Off;
    bool bShownLit = false;

    /// Owner's constructor: the lens component under Parent, hidden, without collision.
    void Create(AActor& Owner, USceneComponent* Parent);
    /// After the owner's look changed: the lens at At (in Parent's frame) when the machine shows
    /// its real mesh and the lamp mesh exists, hidden otherwise. Draws the signal anew.
    void Fit(AActor& Owner, bool bRealArt, const FVector& At);
    /// Shows Signal at world time Seconds; the material changes only when what shows changes.
    void Show(EZorvLampSignal Signal, double Seconds);
    /// The glow on the lens now (black when dark or without a lens), for the look tests.
    FLinearColor GetGlow() const;

private:
    TWeakObjectPtr<UMaterialInstanceDynamic> Mid;
    bool bDrawn = false;
    void Paint();
};
