// The scenario families of the world-and-play and interface-and-polish self-tests. Each one
// plays its own scenarios once the systems they exercise are built; until then every family
// answers that the tick was not its own, so its names run nothing and end by the time-out.

#include "Zorvane/Test/ZorvAutoTest.h"

#define ZORV_UNBUILT_FAMILY(Name)                                                                   \
    bool AZorvAutoTest::Name(AZorvCharacter* Character, AZorvPlayerController* Controller)          \
    {                                                                                               \
        (void)Character, (void)Controller;                                                          \
        return false;                                                                               \
    }

ZORV_UNBUILT_FAMILY(StepProcessing)

#undef ZORV_UNBUILT_FAMILY
