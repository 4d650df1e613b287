#include "Engine/Render/Private/GLPassTimer.h"

#include "Engine/Core/PlatformTime.h"

FGLPassTimer::~FGLPassTimer()
{
    if (Query)
    {
        glDeleteQueries(1, &Query);
    }
}

void FGLPassTimer::Begin()
{
    if (!bEnabled || bRunning)
    {
        return;
    }
    if (!Query)
    {
        glGenQueries(1, &Query);
    }
    glFinish();
    ProcessSecondsAtBegin = FPlatformTime::ProcessSeconds();
    glBeginQuery(GL_TIME_ELAPSED, Query);
    bRunning = true;
}

void FGLPassTimer::End(float& Ms, float& ProcessMs)
{
    if (!bRunning)
    {
        return;
    }
    // A software rasteriser bins a pass's triangles and shades them only when the frame is
    // flushed: finishing here keeps each pass's pixels in its own figure.
    glFinish();
    ProcessMs += float((FPlatformTime::ProcessSeconds() - ProcessSecondsAtBegin) * 1000.0);
    glEndQuery(GL_TIME_ELAPSED);
    bRunning = false;
    GLuint64 Nanoseconds = 0;
    glGetQueryObjectui64v(Query, GL_QUERY_RESULT, &Nanoseconds);
    Ms += float(double(Nanoseconds) * 1e-6);
}
