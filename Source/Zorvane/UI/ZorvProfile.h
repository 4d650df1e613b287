#pragma once
// ZorvProfile: what the front end remembers about this machine's player between runs. The
// profile store itself is not built yet; until it is, these answer for a fresh profile that
// keeps its flags for the life of the process. Game thread only.

#include "Engine/Core/CoreTypes.h"

namespace ZorvProfile
{
/// Whether the player has opened the employee file once (the HR memo then stays down).
bool GetSeenFile();
void SetSeenFile(bool bSeen);
/// The badge number the player last wore on a site; 0 when none is on file.
int32 GetLastBadge();
} // namespace ZorvProfile
