#pragma once
// ZorvProfile: the player's own name as this machine knows it, and the cleaning every name gets
// before it reaches a name tag, a crew board or another player's screen. Game thread only.

#include "Engine/Core/CoreTypes.h"

namespace ZorvProfile
{
/// Names are at most this many characters long.
inline constexpr int32 MaxNameChars = 16;
/// Keeps letters and digits of any alphabet and space, "-", "." and "_"; trims white space at
/// both ends and cuts to 16 characters. With bCapitalise a first a..z becomes upper case.
FString CleanName(const FString& Raw, bool bCapitalise);
/// The player's name: "ZorvName=" on the command line (the login name when empty), else the
/// "Name" of "Zorvane.Player" in the user settings, else the login name; cleaned, capitalised.
FString GetPlayerName();

/// Whether the player has opened the employee file once (the front end's HR memo then stays
/// down). Until the profile store is built these answer for a fresh profile that keeps its flags
/// for the life of the process.
bool GetSeenFile();
void SetSeenFile(bool bSeen);
/// The badge number the player last wore on a site; 0 when none is on file.
int32 GetLastBadge();
} // namespace ZorvProfile
