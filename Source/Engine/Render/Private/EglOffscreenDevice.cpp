// Offscreen frames without a display: Mesa's surfaceless EGL platform gives a GL 3.3 core
// context with no window system at all (plain eglGetDisplay needs one and fails in CI); the
// frame lives in a framebuffer object of our own. It behaves as a window on a virtual desktop
// of the size it was made at: it keeps the window mode it is given, borderless covers that
// desktop, and the other modes take the size asked for.

#include "Engine/Render/Private/GL.h"
#include "Engine/Render/Private/RenderDevice.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#ifndef EGL_PLATFORM_SURFACELESS_MESA
#define EGL_PLATFORM_SURFACELESS_MESA 0x31DD
#endif

namespace
{
// The surfaceless display is one per process: every device gets the same handle, and
// terminating it would pull the contexts of the others away, so the last device terminates.
int32 GDisplayUsers = 0;

class FEglOffscreenDevice final : public FRenderDevice
{
public:
    ~FEglOffscreenDevice() override
    {
        if (Display != EGL_NO_DISPLAY)
        {
            if (Context != EGL_NO_CONTEXT)
            {
                MakeCurrent();
                DestroyFramebuffer();
                eglMakeCurrent(Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
                eglDestroyContext(Display, Context);
            }
            if (--GDisplayUsers == 0)
            {
                eglTerminate(Display);
            }
        }
    }

    bool Init(const FRenderSettings& Settings, FString& OutError)
    {
        // The software rasteriser was asked for in the environment (FRenderDevice::PrepareEnvironment).
        auto GetPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!GetPlatformDisplay)
        {
            OutError = "EGL has no eglGetPlatformDisplayEXT";
            return false;
        }
        Display = GetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint Major = 0, Minor = 0;
        if (Display == EGL_NO_DISPLAY || !eglInitialize(Display, &Major, &Minor))
        {
            OutError = "no surfaceless EGL display (is Mesa's EGL installed?)";
            Display = EGL_NO_DISPLAY;
            return false;
        }
        ++GDisplayUsers;
        const EGLint ConfigAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
        EGLint NumConfigs = 0;
        if (!eglChooseConfig(Display, ConfigAttribs, &Config, 1, &NumConfigs) || NumConfigs < 1)
        {
            OutError = "no EGL config for desktop GL";
            return false;
        }
        if (!eglBindAPI(EGL_OPENGL_API))
        {
            OutError = "EGL cannot bind the desktop GL API";
            return false;
        }
        Context = eglCreateContext(Display, Config, EGL_NO_CONTEXT, ContextAttribs);
        if (Context == EGL_NO_CONTEXT)
        {
            OutError = "EGL cannot create a GL 3.3 core context";
            return false;
        }
        if (!eglMakeCurrent(Display, EGL_NO_SURFACE, EGL_NO_SURFACE, Context))
        {
            OutError = "EGL cannot make the context current without a surface";
            return false;
        }
        Desktop = {Settings.Width, Settings.Height};
        WindowMode = Settings.WindowMode;
        if (!CreateFramebuffer(Settings.Width, Settings.Height))
        {
            OutError = "cannot create the offscreen framebuffer";
            return false;
        }
        return true;
    }

    void MakeCurrent() override
    {
        if (eglGetCurrentContext() != Context)
        {
            eglMakeCurrent(Display, EGL_NO_SURFACE, EGL_NO_SURFACE, Context);
        }
    }
    void ReleaseCurrent() override
    {
        if (eglGetCurrentContext() == Context)
        {
            eglMakeCurrent(Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        }
    }

    int32 GetWidth() const override { return Width; }
    int32 GetHeight() const override { return Height; }
    uint32 GetFrameFramebuffer() const override { return Framebuffer; }
    bool Resize(int32 InWidth, int32 InHeight, EWindowMode Mode) override
    {
        if (Mode == EWindowMode::Borderless)
        {
            InWidth = Desktop.X;
            InHeight = Desktop.Y;
        }
        if (InWidth < 1 || InHeight < 1 || InWidth > 16384 || InHeight > 16384)
        {
            return false;
        }
        WindowMode = Mode;
        if (InWidth == Width && InHeight == Height && Framebuffer)
        {
            return true;
        }
        DestroyFramebuffer();
        return CreateFramebuffer(InWidth, InHeight);
    }
    EWindowMode GetWindowMode() const override { return WindowMode; }
    FIntPoint GetDesktopSize() const override { return Desktop; }
    void SetVSync(bool) override {}
    // Offscreen frames are finished before the call returns, so frame times and read-backs
    // measure the whole frame.
    void Present() override { glFinish(); }

private:
    bool CreateFramebuffer(int32 InWidth, int32 InHeight)
    {
        Width = InWidth;
        Height = InHeight;
        glGenFramebuffers(1, &Framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, Framebuffer);
        glGenRenderbuffers(1, &Color);
        glBindRenderbuffer(GL_RENDERBUFFER, Color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, Width, Height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, Color);
        const bool bOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return bOk;
    }
    void DestroyFramebuffer()
    {
        if (Framebuffer)
        {
            glDeleteFramebuffers(1, &Framebuffer);
            glDeleteRenderbuffers(1, &Color);
            Framebuffer = Color = 0;
        }
    }

    static constexpr EGLint ContextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                                EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLDisplay Display = EGL_NO_DISPLAY;
    EGLConfig Config = nullptr;
    EGLContext Context = EGL_NO_CONTEXT;
    GLuint Framebuffer = 0;
    GLuint Color = 0;
    int32 Width = 0;
    int32 Height = 0;
    FIntPoint Desktop{0, 0};
    EWindowMode WindowMode = EWindowMode::Windowed;
};
} // namespace

TUniquePtr<FRenderDevice> CreateEglOffscreenDevice(const FRenderSettings& Settings, FString& OutError)
{
    auto Device = std::make_unique<FEglOffscreenDevice>();
    if (!Device->Init(Settings, OutError))
    {
        return nullptr;
    }
    return Device;
}
