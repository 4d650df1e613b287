#pragma once
// Tool figures as the site sees them: the definition's figures after the installed upgrade
// cards. The character, the interface and the chargers read tool figures through here.

#include "Zorvane/Core/ZorvToolStats.h"

class UObject;
class UZorvToolDef;

namespace ZorvTools
{
/// The upgraded figures of Tool from the world's site game state, or the definition's own
/// figures when the world has none. Any machine, game thread.
FZorvToolStats GetToolStats(const UObject* WorldContext, const UZorvToolDef* Tool);
} // namespace ZorvTools
