#pragma once
// TZorvHandedClass: a class that a higher floor hands in at start-up for a lower floor, which
// cannot include it, to spawn or recognise. The higher floor's source file sets it once from a
// static initialiser with its class's StaticClass function; the lower floor asks for the class
// when it needs it. Being a function, it does not hang on the order of start-up, and renaming the
// class fails the build where it is handed in, where a class looked up by its name would quietly
// be missing. Each slot is one of the tag types below, so a misspelt slot does not compile.
// Game thread only (set during start-up).

class UClass;

// The slots, each named after the class handed in; the comment says which floor hands it in.
struct FZorvComedyDirectorSlot; // Comedy: the director behind IZorvComedyLink
struct FZorvKevinSlot;          // Critters: the camp's critters the director puts out
struct FZorvKevinDumpsterSlot;
struct FZorvFrankieSlot;
struct FZorvBlastingBoxSlot;    // Building: the box the charges wire to
struct FZorvDigGuardSlot;       // Scaffold: the world subsystem that guards the ground
struct FZorvBuilderSlot;        // Scaffold: the worker's builder component
struct FZorvLockerHUDSlot;      // FrontEnd: the locker's HUD
struct FZorvJoinWaitHUDSlot;    // FrontEnd: the card a join started with an address shows
struct FZorvSiteHUDSlot;        // HUD: the in-game HUD
struct FZorvSiteTerrainSlot;    // Site: the site's terrain actor
struct FZorvConveyorSlot;       // Processing: tip targets of the headframe
struct FZorvGeneratorSlot;
struct FZorvProcessorSlot;
struct FZorvFlyingHatSlot;      // Comedy, Vehicles: things the hands know by their class
struct FZorvStorageBinSlot;
struct FZorvWheelbarrowSlot;

template <typename Slot> class TZorvHandedClass
{
public:
    using FClassOf = UClass* (*)();

    static void Set(FClassOf ClassOf) { Held() = ClassOf; }
    /// The class handed in; none before.
    static UClass* Get()
    {
        const FClassOf ClassOf = Held();
        return ClassOf ? ClassOf() : nullptr;
    }

private:
    static FClassOf& Held()
    {
        static FClassOf ClassOf = nullptr;
        return ClassOf;
    }
};
