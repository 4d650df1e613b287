#pragma once
// The front-end self-test of the online side, run from the menu visit's automation:
//   "steammenu"  the JOIN page browses the LAN (and, with the friends' service up, looks up
//                friends' sites), the footer names the network in use, and on SITES the
//                friends' invite is armed and dropped again when the page is left; without the
//                service the LAN fallback is checked in its place. It ends on the menu.
//   "lanjoin"    a client: finds a host's site in the JOIN page's LAN list and joins it (the
//                site half digs and comes back); back on the menu it rejoins the same host by
//                typing the loopback address with "ZorvJoinPort=" (7777 when absent).
// Also the small facts both the menu and the site checks of co-op read. Game thread only.
#include "Engine/Core/CoreTypes.h"

class FZorvMenuAutoTest;

namespace ZorvMenuScripts
{
/// One tick of "steammenu".
void StepSteamMenu(FZorvMenuAutoTest& Run, float DeltaSeconds);
/// One tick of "lanjoin" on the menu.
void StepLanJoin(FZorvMenuAutoTest& Run, float DeltaSeconds);
} // namespace ZorvMenuScripts

namespace ZorvAutoTestOnline
{
/// The default online service's name: "STEAM" with the friends' service up, else "NULL" (the
/// LAN and address fallback).
FString DefaultSubsystemName();
/// Whether the process's executable folder holds a "steam_appid.txt" (it never should: the
/// game writes none).
bool HasSteamAppIdFile();
} // namespace ZorvAutoTestOnline
