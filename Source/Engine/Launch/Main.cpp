// The game executable's entry point.
#include "Engine/Core/Log.h"

#include <cstring>

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    UE_LOG(LogInit, Log, "Zorvane starting.");
    UE_LOG(LogInit, Log, "Zorvane exiting.");
    FLog::Flush();
    return 0;
}
