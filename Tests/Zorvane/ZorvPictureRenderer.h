#pragma once
// The offscreen renderer of the look tests: each Shoot draws a scene and reads the picture back
// for the test to judge. With the environment variable the test names set to a folder, every
// picture is also written there as a PNG to look at.

#include "Engine/Core/StringUtil.h"
#include "Engine/Render/Canvas.h"
#include "Engine/Render/PictureJudge.h"
#include "Engine/Render/Renderer.h"

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

struct FZorvPictureRenderer
{
    FRenderSettings Settings;
    TUniquePtr<IRenderer> Renderer;
    /// Where the pictures go as files; empty: judged in memory only.
    FString Folder;
    /// Why there is no renderer: this machine could not start an offscreen one.
    FString Why;

    FZorvPictureRenderer(const char* FolderVariable, int32 Width, int32 Height)
    {
        if (const char* Named = std::getenv(FolderVariable))
        {
            Folder = Named;
        }
        Settings.Mode = ERenderMode::Offscreen;
        Settings.Width = Width;
        Settings.Height = Height;
        Renderer = IRenderer::Create(Settings, Why);
    }

    /// Renders Scene and gives the picture back (written to Folder/FileName as well when a folder
    /// was named and FileName is not empty). An empty picture when the frame cannot be read.
    FImage Shoot(const FRenderScene& Scene, const FString& FileName)
    {
        if (!Folder.empty() && !FileName.empty())
        {
            Renderer->RequestScreenshot(Folder + "/" + FileName);
        }
        UCanvas Canvas;
        Canvas.Reset(Settings.Width, Settings.Height);
        Renderer->RenderFrame(Scene, &Canvas);
        Renderer->Flush();
        TOptional<FImage> Frame = Renderer->ReadLastFrame();
        return Frame ? std::move(*Frame) : FImage();
    }

    /// Renders Scene and Bare (the same place without the subject) from Scene's camera and
    /// measures what the subject adds to the view: the pixels unlike the bare view's by more than
    /// Tolerance on some channel (a subject whose lights brighten the ground round it takes a
    /// higher one, or the lit ground counts as the subject).
    PictureJudge::FSubject ShootSubject(const FRenderScene& Scene, FRenderScene Bare, const FString& FileName, int32 Tolerance = 24)
    {
        Bare.Camera = Scene.Camera;
        const FImage Without = Shoot(Bare, FString());
        const FImage With = Shoot(Scene, FileName);
        return PictureJudge::Subject(With, Without, Tolerance);
    }
};

/// Where and how large a look test expects its subject in the picture: the share of the picture
/// it covers and the centre of the box round it (fractions of the width and the height, 0 at the
/// left and the top), give or take Slack. Shares, not pixels, so every size and rasteriser agrees.
struct FZorvSubjectLook
{
    double MinCoverage = 0.0;
    double MaxCoverage = 1.0;
    double CentreX = 0.5;
    double CentreY = 0.5;
    /// The box's width and height (fractions of the picture's): its shape. Not judged while
    /// negative.
    double Width = -1.0;
    double Height = -1.0;
    /// How far the centre and the box's sides may stray (fractions of the picture).
    double Slack = 0.15;
    /// The mean colour of its pixels (0..255 a channel): its balance (red and green over blue)
    /// is judged within ColourSlack, its brightness within twice that, so that a machine whose
    /// picture comes out a little lighter or darker still agrees. Not judged while R is negative.
    double R = -1.0, G = -1.0, B = -1.0;
    double ColourSlack = 20.0;
};

/// The subject's coverage, place, shape and colour against Look, each a failure of its own naming
/// What.
inline void ExpectSubject(const PictureJudge::FSubject& Subject, const FZorvSubjectLook& Look, const FString& What)
{
    std::printf("look %s: %s\n", What.c_str(), PictureJudge::Describe(Subject).c_str());
    EXPECT_GE(Subject.Coverage, Look.MinCoverage) << What << ": " << PictureJudge::Describe(Subject);
    EXPECT_LE(Subject.Coverage, Look.MaxCoverage) << What << ": " << PictureJudge::Describe(Subject);
    EXPECT_NEAR(Subject.CentreX(), Look.CentreX, Look.Slack) << What << ": " << PictureJudge::Describe(Subject);
    EXPECT_NEAR(Subject.CentreY(), Look.CentreY, Look.Slack) << What << ": " << PictureJudge::Describe(Subject);
    if (Look.Width >= 0.0)
    {
        EXPECT_NEAR(Subject.Width(), Look.Width, Look.Slack) << What << " (width): " << PictureJudge::Describe(Subject);
        EXPECT_NEAR(Subject.Height(), Look.Height, Look.Slack) << What << " (height): " << PictureJudge::Describe(Subject);
    }
    if (Look.R >= 0.0)
    {
        EXPECT_NEAR(Subject.R - Subject.B, Look.R - Look.B, Look.ColourSlack) << What << " (red over blue): " << PictureJudge::Describe(Subject);
        EXPECT_NEAR(Subject.G - Subject.B, Look.G - Look.B, Look.ColourSlack) << What << " (green over blue): " << PictureJudge::Describe(Subject);
        EXPECT_NEAR(Subject.Luma(), (Look.R + Look.G + Look.B) / 3.0, 2.0 * Look.ColourSlack) << What << " (brightness): " << PictureJudge::Describe(Subject);
    }
}
