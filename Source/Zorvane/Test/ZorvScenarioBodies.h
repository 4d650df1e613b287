#pragma once
// The built-in scenario bodies that are built: one tick of each. The dispatch calls them by
// name (ZorvAutoTestDispatch); each runs only the code of the runner's current step.
//   "saves"      the site list: three test slots saved, listed newest first, read back and deleted
//   "showcase"   a screenshot tour of the camp and a dug adit, chamber, pump room and river
//   "deep"       the authored underground places, open air at each camera, and the lowdown visit
//   "lanjoin"    a client that joined from the LAN list: ground and roster, out of the office,
//                eight seconds of digging, back to the menu; on the rejoin, its sack back
//                Run on the listen server that hosts the pair, the same name plays the host: the
//                crew's first sack issued, the joiner seen to arrive, leave and come back
//   "loadcheck"  the check run after "core": dug ground, placed work light and money came back
//   "perf"       the game thread's frame at four still outdoor views, 30 fps or better at each
//   "load"       a busy site of piles, bots, bins, belts and machines holds 30 fps while the bots haul
//   "machines"   every machine and art prop in rows, nine views, no engine cube left visible
//   "persist"    a bin of clay, a fuelled generator and a bot set to half radius and clay; saved
//   "persistcheck" the bin's clay, the fuel and the bot's settings kept by the load
//   "scaffold"   a two-level scaffold tower in a dug shaft: preview, holograms, bolting and
//                billing, the amber third level and its wall tie, take-down with refund, the
//                dig guard under a jack and the climb onto the top deck
//   "ground"     three meadow views of the ground at the worker's feet and across the meadow
//   "sun"        the camp photographed at four moments of the shift
//   "daynight"   the sun held at eight hours, the last call, the night skip and the next dawn
//   "tools"      every hand tool in first person and on fifteen workers in a line-up
//   "anim"       six tools at six held phases of the use animation, and a worker's dig swing
//   "story"      the act 1 chain, who speaks each radio line, act 2 by depth, the journal; saved
//   "storycheck" the story progress kept by the load, no line replayed
//   "balance"    the tool, price and pay tables and the shift target; saved
//   "balancecheck" the depth and the target kept by the load
//   "processing" a generator, washer and smelter make iron ingots for the parts bin; saved
//   "processingcheck" the fuel, the machines' contents and the stored parts kept by the load
//   "procmphost" / "procmpclient" the line run by a host, seen on a joined client's machine
//   "progression" the catalog's tiers and upgrade cards, the news banner, a bought card's bigger
//                bite; saved, with the plain shovel's litres written down
//   "progressioncheck" the card and the unlocks kept, and the shovel still biting big
//   "supplies"   the copper price band, a sale at the hopper, the air canister, the recall
//                beacon and the catalog's third page
//   "crew"       four employees in their crew colours, name tags and tools for a group photo
//   "gas"        gas pockets below 15 m, the scanner's flag, one cloud per breach, air drain
//   "ragdoll"    a hard hit: the limp tumbling body, the flung bucket's spill, getting up
//   "grab"       grabbing, carrying and throwing a shovel; dragging a downed crewmate
//   "lookbook"   a hole, a 37 m shaft, a tunnel and ledges from nine views, and the dug
//                ground's blend slots, wall dressing and turf lips
//   "core"       the first minutes of play: dig, scoop, sell, buy, shaft, light, journal, save
//                ("tour": the camp view and the first dig only)
//   "worldgen"   the seeded generator end to end, a pit and a lit gallery, saved with an
//                expectation file ("worldgencheck": the check run on that saved site)
//   "digdown"    a shaft sunk with the starter shovel: depth, crew depth, open axis, vertical walls
//   "backfill"   eight buckets packed into one spot raise the ground
//   "groundwork" shovel bites raked smooth, a mound thumped into a level pad
//   "rail"       three track pieces laid end to end, a cart on them filled, pushed and stopping at
//                the line's end
//   "rail"       three track pieces laid end to end and a filled cart pushed along them to the
//                line's end
//   "railmphost" / "railmpclient" the host lays track and pushes a cart; the joined client sees
//                the track, the cart on it and the cart rolling along it
//   "blastmphost" / "blastmpclient" the host blasts a crater with a lit stick of dynamite; the
//                joined client finds air where the charge lay and the host's ground hash
//   "mphost" / "mpclient" two crew members on one site: shared ground and 0 m, digging, the host's
//                bolted scaffold, lit dynamite, groundwork and bucket show seen by the client, the
//                client knocked over by a blast and getting up, the departed client's kit kept
//   "soakhost" / "soakclient" a crew at work for "ZorvSoakSeconds=": digging, blasts, a fed belt,
//                a collector bot, a driven dumper, autosaves; the clients' ground hash and belts
//                checked against the host's at the end, the host's memory logged every 10 s
//   "hoistmphost" / "hoistmpclient" the joined client cranks the host's skip down a shaft and
//                rides its stage; it sees skip, ropes, stage, cage and a winched cart move
//   "vehicle"    a site dumper loaded, driven, turned, braked, tipped and left
//   "excavator"  an excavator digs its bucket full and empties it into a dumper beside it
//   "railplan"   two lines of track committed through the builder, paid by the metre; saved
//   "railplancheck" both rails back with their kit, price and joint
//   "systems"    a shaft dug by the run: the deep scanner half way down, a mine cage on its floor
//                carrying the worker up to the surface, the rockfall warning of a wide chamber
//   "industry"   belts powered by a coal generator carry soil into the hopper for money, a washer
//                makes iron concentrate, a mining bot digs on its own
//   "belts" / "beltscheck", "beltplan" / "beltplancheck", "beltsmphost" / "beltsmpclient"  belts
//                laid, riding, pouring, upgraded, split, saved with what rides them, and seen
//                riding on a joined client's machine
//   "charedit"   the look from the menu's employee file worn on site, look texts, six line-ups
//                of three crewmates, locker unlocks, a save and load of a look, the locker
//   "slapstick"  Dave floored by a pushed cart, a driven dumper, a charge, a thrown bucket, a 9 m
//                fall and a toss; a pickaxe staggers him; the modes, the follow camera, the tally
// Game thread only.

struct FZorvScenarioContext;

namespace ZorvScenarios
{
void Saves(FZorvScenarioContext& Context);
void Tnt(FZorvScenarioContext& Context);
/// "blastflash": a blast's first frames by day in camp and underground, pictured and judged.
void BlastFlash(FZorvScenarioContext& Context);
void Showcase(FZorvScenarioContext& Context);
void Deep(FZorvScenarioContext& Context);
void LanJoin(FZorvScenarioContext& Context);
/// "menu" on the site: the two visits of the front-end walk.
void Menu(FZorvScenarioContext& Context);
void LoadCheck(FZorvScenarioContext& Context);
void Persist(FZorvScenarioContext& Context);
void FrameRate(FZorvScenarioContext& Context);
void Machines(FZorvScenarioContext& Context);
void Scaffold(FZorvScenarioContext& Context);
void Hoist(FZorvScenarioContext& Context);
void Stage(FZorvScenarioContext& Context);
void VertPersist(FZorvScenarioContext& Context);
void Ground(FZorvScenarioContext& Context);
void Sun(FZorvScenarioContext& Context);
void DayNight(FZorvScenarioContext& Context);
void Tools(FZorvScenarioContext& Context);
void Anim(FZorvScenarioContext& Context);
void Story(FZorvScenarioContext& Context);
void Balance(FZorvScenarioContext& Context);
void BalanceCheck(FZorvScenarioContext& Context);
void Progression(FZorvScenarioContext& Context);
void Supplies(FZorvScenarioContext& Context);
void Bot(FZorvScenarioContext& Context);
void BotCfg(FZorvScenarioContext& Context);
void Drone(FZorvScenarioContext& Context);
void Ui(FZorvScenarioContext& Context);
void Crew(FZorvScenarioContext& Context);
void Gas(FZorvScenarioContext& Context);
void Rail(FZorvScenarioContext& Context);
void RailPair(FZorvScenarioContext& Context);
void BlastPair(FZorvScenarioContext& Context);
void CoopPair(FZorvScenarioContext& Context);
void CoopSoak(FZorvScenarioContext& Context);
void HoistPair(FZorvScenarioContext& Context);
void ShiftPair(FZorvScenarioContext& Context);
void Vehicle(FZorvScenarioContext& Context);
void Excavator(FZorvScenarioContext& Context);
/// "vehiclehud": the work orders and the dumper's panel at their longest, drawn whole.
void VehicleHud(FZorvScenarioContext& Context);
void RailPlan(FZorvScenarioContext& Context);
/// "railslope" / "railslopecheck": track down a ramp, the incline winch and the mine cage, saved and loaded.
void RailSlope(FZorvScenarioContext& Context);
void BeltScenarios(FZorvScenarioContext& Context);
void Ragdoll(FZorvScenarioContext& Context);
void Grab(FZorvScenarioContext& Context);
void Lookbook(FZorvScenarioContext& Context);
void Core(FZorvScenarioContext& Context);
void Worldgen(FZorvScenarioContext& Context);
void DigDown(FZorvScenarioContext& Context);
void Backfill(FZorvScenarioContext& Context);
void Groundwork(FZorvScenarioContext& Context);
void CharEdit(FZorvScenarioContext& Context);
void Systems(FZorvScenarioContext& Context);
void Industry(FZorvScenarioContext& Context);
/// "slapstick": Dave knocked over six ways and staggered once, the modes, the stats and flags.
void Slapstick(FZorvScenarioContext& Context);
} // namespace ZorvScenarios

#include "Engine/Core/Math/MathFwd.h"

class AZorvAutoTest;
class AZorvCharacter;

namespace ZorvAutoTestLanJoin
{
/// Steers Worker out of the site office toward Target by movement input alone (never a
/// teleport), one call a tick: through the doorway, past the camp and on. True when nothing is
/// left to walk (also without a worker or an office, or when Worker starts outside it).
bool WalkOutOfOffice(AZorvAutoTest& Runner, AZorvCharacter* Worker, const FVector& Target);
} // namespace ZorvAutoTestLanJoin
