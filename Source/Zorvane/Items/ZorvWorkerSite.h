#pragma once
// IZorvWorkerSite: the site as the worker sees it: the company's unlocks and upgrades, the
// site's rules (relaxed, the shift report, the slapstick mode), the catalogue, upgraded tool
// figures, the medical fee of a blackout and spilling a bucket's spoil. The site's game state
// implements it, so the worker never depends on the game state's own class. Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Name.h"

class APawn;
class APlayerState;
class AZorvCharacter;
class UWorld;
class UObject;
class UZorvContentRegistry;
class UZorvResourceDef;
class UZorvToolDef;

class IZorvWorkerSite
{
public:
    virtual ~IZorvWorkerSite() = default;

    /// The game state of World when it is a site's; null otherwise (no unlocks, no upgrades).
    static IZorvWorkerSite* Find(const UWorld* World);

    /// Unlock flags that begin with Prefix, ignoring case ("Upgrade.Air", "Hotbar.").
    virtual int32 CountUnlocksWithPrefix(FStringView Prefix) const = 0;
    /// The product of Key's factor over the bought upgrades of Family; 1 when none.
    virtual float GetUpgradeModifier(FName Family, FName Key) const = 0;
    /// Relaxed rules: no air drain from depth.
    virtual bool IsRelaxedSite() const = 0;
    /// The end-of-shift report is on everyone's screen.
    virtual bool IsShiftReportShowing() const = 0;
    /// The site's slapstick mode: Full 0, Friendly 1, Off 2.
    virtual uint8 GetSlapstickModeIndex() const = 0;
    /// The catalogue shows Tool and the company may buy it now.
    virtual bool CanBuyFromCatalog(const UZorvToolDef* Tool) const = 0;
    /// The tool's seconds between uses and reach in cm after the company's upgrades.
    virtual float GetToolUseIntervalSeconds(const UZorvToolDef* Tool) const = 0;
    virtual float GetToolRangeCm(const UZorvToolDef* Tool) const = 0;
    /// Server: a worker named WorkerName (empty: unknown) blacked out: the medical fee, the
    /// count and the company message.
    virtual void NoteBlackout(const FString& WorkerName) = 0;
    /// Server: litres of a resource poured out on the ground at Point as spoil.
    virtual void SpillSpoil(UZorvResourceDef* Resource, float Litres, const FVector& Point) = 0;

    // --- Digging and the host's cheats (plain answers until the site gives its own) ---
    /// The definition whose cut shape to use: an upgraded copy when the company's cards change
    /// the tool's figures; the tool itself otherwise.
    virtual const UZorvToolDef* GetUpgradedToolDef(const UZorvToolDef* Tool) { return Tool; }
    /// Server: Litres dug by Digger (may be null), for the company, the worker and the orders.
    virtual void NoteDugLitres(float Litres, APlayerState* Digger) { (void)Litres, (void)Digger; }
    /// Server: drops Litres of Resource at Point as spoil piles, Count of them (0: the pile
    /// code chooses), thrown towards Direction when it is not zero.
    virtual void DropSpoil(UZorvResourceDef* Resource, float Litres, const FVector& Point, int32 Count, const FVector& Direction)
    {
        (void)Count, (void)Direction;
        SpillSpoil(Resource, Litres, Point);
    }
    /// Server: the ground within Radius of Point changed; resting piles there fall again.
    virtual void WakePilesNear(const FVector& Point, float Radius) { (void)Point, (void)Radius; }
    /// Server, the host's cheats: money in cents with the reason "Cheat"; the shift ends now.
    virtual void AddCheatMoney(int64 Cents) { (void)Cents; }
    /// The content the site plays with; null to use the game's own registry.
    virtual UZorvContentRegistry* GetContentRegistry() const { return nullptr; }
    virtual void EndShiftNow() {}

    // --- What the site has earned (the looks' unlocks; plain answers: nothing) ---
    /// Flag is in the company's unlock set (case ignored).
    virtual bool HasSiteUnlock(FStringView Flag) const { (void)Flag; return false; }
    /// The work order OrderId has been completed (case ignored).
    virtual bool HasCompletedOrder(FStringView OrderId) const { (void)OrderId; return false; }

    /// Server, the host's depth cheat: a shaft to DepthM below site zero with Worker put on its
    /// floor; the depth dug to (0: nothing done).
    virtual float SinkShaftToDepth(float DepthM, AZorvCharacter* Worker)
    {
        (void)DepthM, (void)Worker;
        return 0.f;
    }
    /// Server: closes an open end-of-shift report, so the shift clock runs again.
    virtual void ConfirmShiftReport() {}
    /// Server: the depth Worker stands at goes into the site's and the worker's records.
    virtual void NoteWorkerDepth(const APawn* Worker) { (void)Worker; }
    /// Server: the host took the name Name; the site shows it as the one who hosts.
    virtual void SetHostName(const FString& Name) { (void)Name; }
};

namespace ZorvWorkerSite
{
/// A tool's use interval and reach from the site, or the definition's own figures without one
/// (0.6 s and nothing without a tool).
float ToolUseIntervalSeconds(const UWorld* World, const UZorvToolDef* Tool);
float ToolRangeCm(const UWorld* World, const UZorvToolDef* Tool);
/// The site's content registry, else the game's (null without either).
UZorvContentRegistry* Content(const UObject* WorldContext);
} // namespace ZorvWorkerSite
