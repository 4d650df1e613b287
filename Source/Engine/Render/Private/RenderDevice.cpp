#include "Engine/Render/Private/RenderDevice.h"
#include "Engine/Render/Private/GL.h"

#include <sched.h>

#include <cstdlib>
#include <string>

namespace
{
// The software rasteriser splits each frame into tiles over a pool of its own threads. Left to
// itself it counts the machine's processors, but a process held to fewer cores (a container, a
// taskset, CI's share) then runs more rasteriser threads than it has cores, and they wait on each
// other. The pool follows the cores this process may use; a caller who chose a count keeps it.
void FitRasterThreadsToCores()
{
    cpu_set_t Cores;
    CPU_ZERO(&Cores);
    if (sched_getaffinity(0, sizeof(Cores), &Cores) != 0)
    {
        return;
    }
    const int Count = CPU_COUNT(&Cores);
    if (Count > 0)
    {
        setenv("LP_NUM_THREADS", std::to_string(Count).c_str(), 0);
    }
}
} // namespace

void FRenderDevice::PrepareEnvironment(ERenderMode Mode)
{
    FitRasterThreadsToCores();
    if (Mode == ERenderMode::Offscreen)
    {
        // Software rasterising keeps frames identical from machine to machine; a caller who
        // wants the GPU sets the variable to 0 before starting.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    }
}

TUniquePtr<FRenderDevice> FRenderDevice::Create(const FRenderSettings& Settings, FString& OutError)
{
    PrepareEnvironment(Settings.Mode);
    switch (Settings.Mode)
    {
    case ERenderMode::Offscreen: return CreateEglOffscreenDevice(Settings, OutError);
    case ERenderMode::Window: return CreateSdlWindowDevice(Settings, OutError);
    case ERenderMode::Null: break;
    }
    OutError = "the null mode has no render device";
    return nullptr;
}

FString FRenderDevice::GetRendererName() const
{
    const GLubyte* Name = glGetString(GL_RENDERER);
    return Name ? FString(reinterpret_cast<const char*>(Name)) : FString("unknown");
}
