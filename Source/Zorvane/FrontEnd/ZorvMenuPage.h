#pragma once
// EZorvMenuPage: the pages of the front end, in the order the menu controller numbers them.

#include "Engine/Core/CoreTypes.h"

enum class EZorvMenuPage : uint8
{
    Title = 0,
    Main = 1,
    NewSite = 2,
    Sites = 3,
    Join = 4,
    Settings = 5,
    Locker = 6,
};
