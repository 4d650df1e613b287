#include "Engine/Render/Private/RenderDevice.h"
#include "Engine/Render/Private/GL.h"

TUniquePtr<FRenderDevice> FRenderDevice::Create(const FRenderSettings& Settings, FString& OutError)
{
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
