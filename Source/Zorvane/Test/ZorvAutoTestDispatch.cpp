/*
 * Maps a scenario name to the code that plays it, and runs that code for one tick. Static tables
 * hold the family step functions and the built-in bodies. TickScenario walks them in a fixed order
 * and stops at the first taker, while PhaseFor, FindBuiltIn and IsPlayable answer questions about
 * a name without running anything. Because the tick and these queries read the tables separately,
 * a change of order or names in one has to be matched in the other. The only state written here
 * between ticks is LastSeenStep on the runner, from which the first tick of a step is worked out.
 */
#include "Zorvane/Test/ZorvAutoTestDispatch.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <algorithm>

namespace
{
using FFamilyStep = bool (AZorvAutoTest::*)(AZorvCharacter*, AZorvPlayerController*);

// A family chosen by whole-name comparison alone. Its Step result is ignored, so a matching name
// can never fall through to a later phase.
struct FNamedFamily
{
    TArray<const char*> Names;
    FFamilyStep Step;
};

// (a): called by name; the first match takes the tick whatever the family answers.
const TArray<FNamedFamily>& NamedFamilies()
{
    static const TArray<FNamedFamily> Families = {
        {{"comedy", "comedycheck"}, &AZorvAutoTest::StepComedy},
        {{"frankie", "frankiecheck"}, &AZorvAutoTest::StepFrankie},
        {{"critters"}, &AZorvAutoTest::StepCritters},
        {{"fieldnote", "fieldnotecheck", "fnhost", "fnclient"}, &AZorvAutoTest::StepFieldNote},
        {{"signs"}, &AZorvAutoTest::StepSigns},
        {{"setpieces"}, &AZorvAutoTest::StepSetPieces},
    };
    return Families;
}

// A family whose Step decides for itself whether the tick is its own and returns true if so. Names
// and Prefixes are read only by PhaseFor; the tick calls Step for whatever name is running. A name
// added here therefore changes the reported phase but not what is played, and the list has to
// agree with what Step accepts.
struct FSelfSelectingFamily
{
    TArray<const char*> Names;
    /// Names beginning with one of these (any case) belong to the family as well.
    TArray<const char*> Prefixes;
    FFamilyStep Step;
};

// (b): each family recognises its own names; the first that takes the tick ends it.
const TArray<FSelfSelectingFamily>& SelfSelectingFamilies()
{
    static const TArray<FSelfSelectingFamily> Families = {
        {{"depth", "depthcheck", "depthmigrate"}, {}, &AZorvAutoTest::StepDepth},
        {{}, {"processing", "procmp"}, &AZorvAutoTest::StepProcessing},
        {{"campsave", "campsavecheck", "campv2"}, {}, &AZorvAutoTest::StepCamp},
        {{"gate", "gatehost", "gateclient", "gate4host", "gate4client"}, {}, &AZorvAutoTest::StepGate},
        {{"hudhost", "hudclient"}, {}, &AZorvAutoTest::StepHudPair},
        {{"storeshots"}, {}, &AZorvAutoTest::StepStoreShots},
        {{"video", "videocheck", "aspect"}, {}, &AZorvAutoTest::StepVideo},
        {{"pt1ui", "clicks"}, {}, &AZorvAutoTest::StepPt1Ui},
        {{"polishtour"}, {}, &AZorvAutoTest::StepPolishTour},
        {{"pt1card", "pt1river", "pt1props"}, {}, &AZorvAutoTest::StepPt1Props},
        {{"critters3"}, {}, &AZorvAutoTest::StepCritters3},
        {{"polish"}, {}, &AZorvAutoTest::StepPolish},
        {{"quitsave", "quitsavecheck", "savehitch", "saveguard", "loadbad"}, {}, &AZorvAutoTest::StepSave},
        {{"pt1feel", "pt1pose"}, {}, &AZorvAutoTest::StepFeel},
        {{}, {"haul"}, &AZorvAutoTest::StepHaul},
    };
    return Families;
}

// Shared by PhaseFor and IsPhysicsScenario, so the reported phase and the tick use the same list.
const TArray<const char*>& PhysicsNames()
{
    // "ragdoll" and "grab" are built-in scenarios of their own.
    static const TArray<const char*> Names = {"physprops", "cloth"};
    return Names;
}

// Whole-name match ignoring case: "critters3" does not match "critters", nor "polishtour"
// "polish". An empty list matches nothing, which lets a family be described by prefixes alone.
bool NameIn(FStringView Name, const TArray<const char*>& Names)
{
    return std::any_of(Names.begin(), Names.end(), [Name](const char* Candidate) { return Str::EqualsIgnoreCase(Name, Candidate); });
}

// True when Name begins with at least one prefix, ignoring case: "haulcart" matches "haul". An
// empty list matches nothing, so families without prefixes are decided by NameIn alone.
bool PrefixIn(FStringView Name, const TArray<const char*>& Prefixes)
{
    return std::any_of(Prefixes.begin(), Prefixes.end(),
                       [Name](const char* Prefix) { return Str::StartsWith(Name, Prefix, ESearchCase::IgnoreCase); });
}
} // namespace

// Terrain is tested first because MakeContext may leave it null; the voxel world is checked
// separately because the actor can be found before it has one.
bool FZorvScenarioContext::IsTerrainReady() const { return Terrain && Terrain->VoxelWorld; }

namespace ZorvAutoTestDispatch
{
// The table is built on the first call and lives until the program ends, so pointers to its rows
// may be kept. Several rows may share a body: "perf" and "load" both run FrameRate. A body
// receives only the context, which does not say which row matched. A name repeated in a later row
// would never be reached, since lookup stops at the first match.
const TArray<FZorvScenarioEntry>& BuiltInScenarios()
{
    // Every name has a body; the crew pair stays last (the dispatch test counts on it).
    static const TArray<FZorvScenarioEntry> Table = {
        {{"core", "tour"}, &ZorvScenarios::Core},
        {{"bot"}, &ZorvScenarios::Bot},
        {{"showcase"}, &ZorvScenarios::Showcase},
        {{"systems"}, &ZorvScenarios::Systems},
        {{"industry"}, &ZorvScenarios::Industry},
        {{"vehicle"}, &ZorvScenarios::Vehicle},
        {{"menu"}, &ZorvScenarios::Menu},
        {{"lanjoin"}, &ZorvScenarios::LanJoin},
        {{"saves"}, &ZorvScenarios::Saves},
        {{"supplies"}, &ZorvScenarios::Supplies},
        {{"sun"}, &ZorvScenarios::Sun},
        {{"excavator"}, &ZorvScenarios::Excavator},
        {{"vehiclehud"}, &ZorvScenarios::VehicleHud},
        {{"perf"}, &ZorvScenarios::FrameRate},
        {{"deep"}, &ZorvScenarios::Deep},
        {{"worldgen", "worldgencheck"}, &ZorvScenarios::Worldgen},
        {{"gas"}, &ZorvScenarios::Gas},
        {{"ragdoll"}, &ZorvScenarios::Ragdoll},
        {{"grab"}, &ZorvScenarios::Grab},
        {{"backfill"}, &ZorvScenarios::Backfill},
        {{"groundwork"}, &ZorvScenarios::Groundwork},
        {{"load"}, &ZorvScenarios::FrameRate},
        {{"rail"}, &ZorvScenarios::Rail},
        {{"railslope", "railslopecheck"}, &ZorvScenarios::RailSlope},
        {{"railplan", "railplancheck"}, &ZorvScenarios::RailPlan},
        {{"railmphost", "railmpclient"}, &ZorvScenarios::RailPair},
        {{"blastmphost", "blastmpclient"}, &ZorvScenarios::BlastPair},
        {{"botcfg"}, &ZorvScenarios::BotCfg},
        {{"drone"}, &ZorvScenarios::Drone},
        {{"machines"}, &ZorvScenarios::Machines},
        {{"digdown"}, &ZorvScenarios::DigDown},
        {{"lookbook"}, &ZorvScenarios::Lookbook},
        {{"belts"}, &ZorvScenarios::BeltScenarios},
        {{"beltplan", "beltplancheck"}, &ZorvScenarios::BeltScenarios},
        {{"beltsmphost", "beltsmpclient"}, &ZorvScenarios::BeltScenarios},
        {{"beltscheck"}, &ZorvScenarios::BeltScenarios},
        {{"scaffold"}, &ZorvScenarios::Scaffold},
        {{"hoist"}, &ZorvScenarios::Hoist},
        {{"hoistmphost", "hoistmpclient"}, &ZorvScenarios::HoistPair},
        {{"stage"}, &ZorvScenarios::Stage},
        {{"vpersist", "vpersistcheck"}, &ZorvScenarios::VertPersist},
        {{"story", "storycheck"}, &ZorvScenarios::Story},
        {{"balance"}, &ZorvScenarios::Balance},
        {{"balancecheck"}, &ZorvScenarios::BalanceCheck},
        {{"progression", "progressioncheck"}, &ZorvScenarios::Progression},
        {{"anim"}, &ZorvScenarios::Anim},
        {{"tools"}, &ZorvScenarios::Tools},
        {{"ground"}, &ZorvScenarios::Ground},
        {{"daynight"}, &ZorvScenarios::DayNight},
        {{"crew"}, &ZorvScenarios::Crew},
        {{"persist", "persistcheck"}, &ZorvScenarios::Persist},
        {{"loadcheck"}, &ZorvScenarios::LoadCheck},
        {{"tnt"}, &ZorvScenarios::Tnt},
        {{"blastflash"}, &ZorvScenarios::BlastFlash},
        {{"slapstick"}, &ZorvScenarios::Slapstick},
        {{"ui"}, &ZorvScenarios::Ui},
        {{"charedit"}, &ZorvScenarios::CharEdit},
        {{"shiftmphost", "shiftmpclient"}, &ZorvScenarios::ShiftPair},
        {{"soakhost", "soakclient"}, &ZorvScenarios::CoopSoak},
        {{"mphost", "mpclient"}, &ZorvScenarios::CoopPair},
    };
    return Table;
}

// Called at the start of every tick, before any family is tried, so its effect on the terrain
// applies to family scenarios too. The returned context refers to Runner and holds plain pointers
// found just now; it is meant for this tick and should not be stored.
FZorvScenarioContext MakeContext(AZorvAutoTest& Runner, AZorvCharacter* Character, AZorvPlayerController* Controller)
{
    UWorld* World = Runner.GetWorld();
    // Runner is a reference and has to be bound here; the other members start from their defaults,
    // so bFirstTickOfStep stays false until TickScenario sets it.
    FZorvScenarioContext Context{Runner};
    Context.Character = Character;
    Context.Controller = Controller;
    Context.World = World;
    Context.GameState = World ? World->GetGameState<AZorvGameState>() : nullptr;
    Context.Terrain = AZorvTerrainActor::FindTerrainActor(World);
    // A self-test plays on the whole ground from its first step: the rooms below the surface and
    // a joined site's dug chunks are built at once instead of coming in at the speed of the
    // machine, so no step's outcome hangs on how busy the machine is.
    if (Context.Terrain && Context.Terrain->GetNumStreamingChunks() > 0)
    {
        // The check runs on every tick, so chunks that start streaming later in the run are
        // finished on the next tick as well.
        Context.Terrain->FinishStreaming();
    }
    Context.Registry = UZorvContentRegistry::Get(&Runner);
    return Context;
}

// Linear search in table order. The result points into the static table, so it stays valid and
// must not be freed.
const FZorvScenarioEntry* FindBuiltIn(FStringView Name)
{
    for (const FZorvScenarioEntry& Entry : BuiltInScenarios())
    {
        if (NameIn(Name, Entry.Names))
        {
            return &Entry;
        }
    }
    return nullptr;
}

// Follows the order of TickScenario using names only, without calling a step function. A name
// listed in two phases is reported for the earlier one: a built-in scenario whose name began with
// "haul" would come back as SelfSelecting.
EZorvScenarioPhase PhaseFor(FStringView Name)
{
    for (const FNamedFamily& Family : NamedFamilies())
    {
        if (NameIn(Name, Family.Names))
        {
            return EZorvScenarioPhase::NamedFamily;
        }
    }
    for (const FSelfSelectingFamily& Family : SelfSelectingFamilies())
    {
        // Either test is enough: "processingcheck" is in no Names list but begins with
        // "processing", so it lands here.
        if (NameIn(Name, Family.Names) || PrefixIn(Name, Family.Prefixes))
        {
            return EZorvScenarioPhase::SelfSelecting;
        }
    }
    // Here the online family is recognised by this one name, whereas the tick asks StepOnline and
    // goes by its answer.
    if (Str::EqualsIgnoreCase(Name, "online"))
    {
        return EZorvScenarioPhase::Online;
    }
    if (NameIn(Name, PhysicsNames()))
    {
        return EZorvScenarioPhase::Physics;
    }
    return FindBuiltIn(Name) ? EZorvScenarioPhase::BuiltIn : EZorvScenarioPhase::None;
}

// Family and physics names count as playable only if listed below; built-in names are looked up in
// the table instead. "signs" has a family but is not listed: its phase is NamedFamily, no entry is
// looked up and the result is false.
bool IsPlayable(FStringView Name)
{
    // The family scenarios that are played today; the other family names run nothing yet.
    static const TArray<const char*> PlayedByFamilies = {"depth", "depthcheck", "depthmigrate", "quitsave", "quitsavecheck", "savehitch", "saveguard", "loadbad",
                                                         "video", "videocheck", "aspect", "gate", "gatehost", "gateclient",
                                                         "gate4host", "gate4client", "hudhost", "hudclient", "pt1feel", "pt1pose", "haulmphost", "haulmpclient",
                                                         "campsave", "campsavecheck", "campv2", "processing", "processingcheck", "procmphost", "procmpclient", "comedy", "comedycheck", "haul", "haulview", "haulcart", "haulcartcheck",
                                                         "frankie", "frankiecheck", "clicks", "polishtour", "storeshots", "polish", "pt1ui", "physprops", "cloth", "pt1props", "pt1card", "pt1river"};
    // The comparison is by whole name, without prefixes, so each playable name of a prefix family
    // has to be spelled out: "haulview" passes through its own entry, not through "haul".
    if (NameIn(Name, PlayedByFamilies))
    {
        return true;
    }
    // The phase is asked first so that a table row hidden behind an earlier phase does not count
    // as playable.
    const FZorvScenarioEntry* Entry = PhaseFor(Name) == EZorvScenarioPhase::BuiltIn ? FindBuiltIn(Name) : nullptr;
    return Entry && Entry->Body;
}
} // namespace ZorvAutoTestDispatch

bool AZorvAutoTest::IsPhysicsScenario() const { return NameIn(Scenario, PhysicsNames()); }

// Runs one tick of the current scenario; at most one phase takes it. The context goes only to
// built-in bodies, while families get the character and controller directly.
void AZorvAutoTest::TickScenario(AZorvCharacter* Character, AZorvPlayerController* Controller)
{
    FZorvScenarioContext Context = ZorvAutoTestDispatch::MakeContext(*this, Character, Controller);

    // (a) Families by name.
    for (const FNamedFamily& Family : NamedFamilies())
    {
        if (NameIn(Scenario, Family.Names))
        {
            (this->*Family.Step)(Character, Controller);
            // Leaves before the step bookkeeping, so LastSeenStep is not updated here for ticks a
            // family takes.
            return;
        }
    }
    // (b) Families that recognise their own names.
    for (const FSelfSelectingFamily& Family : SelfSelectingFamilies())
    {
        // Each family is called in table order until one returns true, so a family must return
        // false for names that are not its own or it would keep the later ones from running.
        if ((this->*Family.Step)(Character, Controller))
        {
            return;
        }
    }
    // (c) Step bookkeeping: after the families, which keep their own.
    Context.bFirstTickOfStep = LastSeenStep != Step;
    // Has to follow the comparison above, or the flag would never be set. With LastSeenStep 3 and
    // Step 4 the flag is true and 4 is stored; the next tick compares 4 with 4 and gets false. A
    // body that changes Step runs after this line, so the change shows as a first tick on the
    // following call.
    LastSeenStep = Step;
    // (d) Online and physics families.
    if (StepOnline(Character, Controller))
    {
        return;
    }
    // Reached only when StepOnline has declined the tick; a physics name then ends here and never
    // gets to the built-in table.
    if (IsPhysicsScenario())
    {
        StepPhysics(Character, Controller);
        return;
    }
    // (e) Built-in scenarios; a name nobody takes runs nothing until the time-out.
    if (const FZorvScenarioEntry* Entry = ZorvAutoTestDispatch::FindBuiltIn(Scenario))
    {
        if (Entry->Body)
        {
            Entry->Body(Context);
        }
    }
}
