#pragma once
// ZorvUI::FormatMoney: the one formatter of every amount of money the interface shows. Money
// is integer cents; players read dollars with thousands commas ("$1,234,567.89").

#include "Engine/Core/CoreTypes.h"

namespace ZorvUI
{
/// Cents as dollars: "-$1,234,567.89" with cents, "-$1,234,567" without (cents dropped, not
/// rounded). Any int64, the smallest included, which the HUD uses as its "no balance" mark.
FString FormatMoney(int64 Cents, bool bWithCents);
} // namespace ZorvUI
