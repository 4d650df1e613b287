#pragma once
// The offscreen renderer of the pictures-on-request tests: made only when the environment
// variable the test names holds a folder to write into, each Shoot one PNG there.

#include "Engine/Core/StringUtil.h"
#include "Engine/Render/Canvas.h"
#include "Engine/Render/Renderer.h"

#include <cstdlib>

struct FZorvPictureRenderer
{
    FRenderSettings Settings;
    TUniquePtr<IRenderer> Renderer;
    FString Folder;
    /// Why there is no renderer: the variable is unset, or the renderer could not start.
    FString Why;

    FZorvPictureRenderer(const char* FolderVariable, int32 Width, int32 Height)
    {
        const char* Named = std::getenv(FolderVariable);
        if (!Named)
        {
            Why = Str::Printf("set %s to a folder to get pictures", FolderVariable);
            return;
        }
        Folder = Named;
        Settings.Mode = ERenderMode::Offscreen;
        Settings.Width = Width;
        Settings.Height = Height;
        Renderer = IRenderer::Create(Settings, Why);
    }

    /// Renders Scene into Folder/FileName.
    void Shoot(const FRenderScene& Scene, const FString& FileName)
    {
        Renderer->RequestScreenshot(Folder + "/" + FileName);
        UCanvas Canvas;
        Canvas.Reset(Settings.Width, Settings.Height);
        Renderer->RenderFrame(Scene, &Canvas);
        Renderer->Flush();
    }
};
