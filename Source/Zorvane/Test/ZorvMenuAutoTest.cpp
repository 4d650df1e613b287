#include "Zorvane/Test/ZorvMenuAutoTest.h"

#include "Zorvane/ZorvLog.h"
#include "Zorvane/Test/ZorvAutoTestProtocol.h"

int32 GZorvMenuTestPasses = 0;
int32 GZorvMenuTestFails = 0;
int32 GZorvMenuTestStage = 0;
FString GZorvCharEditLook;

namespace ZorvMenuAutoTest
{
void Check(bool bOk, const FString& Label)
{
    (bOk ? GZorvMenuTestPasses : GZorvMenuTestFails) += 1;
    UE_LOG(LogZorvane, Display, "AUTOTEST %s: %s", bOk ? "PASS" : "FAIL", ZorvAutoTest::CleanForLog(Label).c_str());
}

void LogResult(const FString& Scenario)
{
    UE_LOG(LogZorvane, Display, "AUTOTEST RESULT scenario=%s pass=%d fail=%d", ZorvAutoTest::CleanForLog(Scenario).c_str(), GZorvMenuTestPasses,
           GZorvMenuTestFails);
}
} // namespace ZorvMenuAutoTest
