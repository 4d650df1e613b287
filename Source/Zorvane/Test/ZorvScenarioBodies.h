#pragma once
// The built-in scenario bodies that are built: one tick of each. The dispatch calls them by
// name (ZorvAutoTestDispatch); each runs only the code of the runner's current step.
//   "saves"      the site list: three test slots saved, listed newest first, read back and deleted
//   "showcase"   a screenshot tour of the camp and a dug adit, chamber, pump room and river
//   "deep"       the authored underground places, open air at each camera, and the lowdown visit
//   "loadcheck"  the check run after "core": dug ground, placed work light and money came back
//   "scaffold"   a bolted scaffold tower in a dug shaft: preview, holograms, billing, climbing,
//                take-down with refund and the dig guard under its jack
//   "core"       the first minutes of play: dig, scoop, sell, buy, shaft, light, journal, save
//                ("tour": the camp view and the first dig only)
//   "worldgen"   the seeded generator end to end, a pit and a lit gallery, saved with an
//                expectation file ("worldgencheck": the check run on that saved site)
//   "digdown"    a shaft sunk with the starter shovel: depth, crew depth, open axis, vertical walls
//   "backfill"   eight buckets packed into one spot raise the ground
//   "groundwork" shovel bites raked smooth, a mound thumped into a level pad
// Game thread only.

struct FZorvScenarioContext;

namespace ZorvScenarios
{
void Saves(FZorvScenarioContext& Context);
void Showcase(FZorvScenarioContext& Context);
void Deep(FZorvScenarioContext& Context);
void LoadCheck(FZorvScenarioContext& Context);
void Scaffold(FZorvScenarioContext& Context);
void Core(FZorvScenarioContext& Context);
void Worldgen(FZorvScenarioContext& Context);
void DigDown(FZorvScenarioContext& Context);
void Backfill(FZorvScenarioContext& Context);
void Groundwork(FZorvScenarioContext& Context);
} // namespace ZorvScenarios
