#pragma once
// The menu side of the self-tests that span the front end and the site ("menu", "lanjoin",
// "charedit"): its checks are counted in process-wide counters that survive map loads, and the
// site runner folds them into its result line. Game thread only.

#include "Engine/Core/CoreTypes.h"

/// Menu-side passed and failed checks since the process started.
extern int32 GZorvMenuTestPasses;
extern int32 GZorvMenuTestFails;

namespace ZorvMenuAutoTest
{
/// Counts one menu-side check and logs "AUTOTEST PASS: <label>" or "AUTOTEST FAIL: <label>"
/// (the label cleaned of control characters) under LogZorvane at Display verbosity.
void Check(bool bOk, const FString& Label);
} // namespace ZorvMenuAutoTest
