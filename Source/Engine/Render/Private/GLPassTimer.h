#pragma once
// Times the GL work of one pass of the frame at a time with an elapsed-time query. Off, it
// issues nothing; on, each End waits for its pass to finish on the device, so it is for benches
// and frame-time logs, not for play.

#include "Engine/Render/Private/GL.h"

class FGLPassTimer
{
public:
    FGLPassTimer() = default;
    ~FGLPassTimer();
    FGLPassTimer(const FGLPassTimer&) = delete;
    FGLPassTimer& operator=(const FGLPassTimer&) = delete;

    bool bEnabled = false;
    /// Starts timing the commands that follow (nothing when off).
    void Begin();
    /// Ends what Begin started and adds its device time (ms) to Ms and the process's processor
    /// time over it (ms) to ProcessMs.
    void End(float& Ms, float& ProcessMs);

private:
    GLuint Query = 0;
    bool bRunning = false;
    double ProcessSecondsAtBegin = 0.0;
};
