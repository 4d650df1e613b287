#pragma once
// The tools the save scenarios share: their ground probe, the test hole they dig, a parser for
// the vectors they write to their expectation files and the pawn placement. Game thread only
// (ParseVector: any thread).

#include "Engine/Core/Math/Vector.h"

class AZorvAutoTest;
class AZorvCharacter;
class AZorvGameMode;
class AZorvGameState;
class AZorvPlayerController;
class AZorvTerrainActor;
class UWorld;
class UZorvContentRegistry;
class UZorvSaveGame;

namespace ZorvAutoTestSave
{
/// "SaveTestGround": (x, y, 3000) down to (x, y, -3000) on the world-static channel, looking
/// through every other actor (at most 8 traces); the terrain's hit point, else (x, y, h) with h
/// the generated ground height there (0 without a terrain actor).
FVector SaveGroundZ(const UWorld* World, const AZorvTerrainActor* Terrain, double X, double Y);
/// A 120 x 120 x 140 cm box dug (by the server's edit path) with its centre 60 cm below Ground:
/// the hole's test point.
void DigHole(AZorvTerrainActor* Terrain, const FVector& Ground);
/// The test point of a hole dug at Ground: 60 cm lower.
FVector HoleTestPoint(const FVector& Ground);
/// "x,y,z" (empty pieces between commas dropped): exactly three decimal numbers.
bool ParseVector(const FString& Text, FVector& Out);
/// Puts the pawn 100 cm above Ground, standing still; its view is left alone.
void PlacePawn(AZorvCharacter* Pawn, const FVector& Ground);
/// The save record in Slot's file, read back; null when it cannot be read.
UZorvSaveGame* LoadSaveObject(FStringView Slot);

/// What one tick of a save scenario works with; the terrain may be missing ("saveguard"
/// destroys it), the rest is there.
struct FSaveTick
{
    AZorvAutoTest& Runner;
    AZorvCharacter* Pawn = nullptr;
    AZorvPlayerController* Controller = nullptr;
    AZorvGameMode* GameMode = nullptr;
    AZorvGameState* GameState = nullptr;
    AZorvTerrainActor* Terrain = nullptr;
    UZorvContentRegistry* Registry = nullptr;
    bool bFirstTickOfStep = false;
};
/// The save robustness scenarios, one tick each.
void StepSaveHitch(FSaveTick& T);
void StepSaveGuard(FSaveTick& T);
void StepLoadBad(FSaveTick& T);
} // namespace ZorvAutoTestSave
