#include "Zorvane/Test/ZorvMenuAutoTest.h"

#include "Zorvane/ZorvLog.h"
#include "Zorvane/Test/ZorvAutoTestProtocol.h"

int32 GZorvMenuTestPasses = 0;
int32 GZorvMenuTestFails = 0;

namespace ZorvMenuAutoTest
{
void Check(bool bOk, const FString& Label)
{
    (bOk ? GZorvMenuTestPasses : GZorvMenuTestFails) += 1;
    UE_LOG(LogZorvane, Display, "AUTOTEST %s: %s", bOk ? "PASS" : "FAIL", ZorvAutoTest::CleanForLog(Label).c_str());
}
} // namespace ZorvMenuAutoTest
