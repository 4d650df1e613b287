#pragma once
// The menu side of the self-tests that span the front end and the site ("menu", "lanjoin",
// "charedit"): its checks are counted in process-wide counters that survive map loads, and the
// site runner folds them into its result line. The stage says where a run that goes from the
// menu to the site (and back) stands. Game thread only.

#include "Engine/Core/CoreTypes.h"

/// Menu-side passed and failed checks since the process started.
extern int32 GZorvMenuTestPasses;
extern int32 GZorvMenuTestFails;
/// Where a run across map loads stands: 0 first menu visit, 1 first site visit, 2 back on the
/// menu, 21 waiting for a join error, 22 after it, 3 the second site visit.
extern int32 GZorvMenuTestStage;

/// The look text (without the name) of the profile when the employee file's DONE was pressed.
extern FString GZorvCharEditLook;

namespace ZorvMenuAutoTest
{
/// The front end gives up on a run this long after the menu map came up.
inline constexpr float StageTimeoutSeconds = 200.f;

/// Counts one menu-side check and logs "AUTOTEST PASS: <label>" or "AUTOTEST FAIL: <label>"
/// (the label cleaned of control characters) under LogZorvane at Display verbosity.
void Check(bool bOk, const FString& Label);
/// "AUTOTEST RESULT scenario=<name> pass=<menu passes> fail=<menu fails>".
void LogResult(const FString& Scenario);

} // namespace ZorvMenuAutoTest
