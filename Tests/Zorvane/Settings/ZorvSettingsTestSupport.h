#pragma once
// Shared set-up for the settings tests: a configuration in a temporary folder standing in for
// the player's files, a screen of a chosen desktop size standing in for the engine's video
// settings, an empty command line and fresh settings records; all put back afterwards.

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/ConfigCache.h"
#include "Engine/Core/ConsoleManager.h"
#include "Engine/Core/ScopedTempDir.h"
#include "Zorvane/Data/ZorvRunMode.h"
#include "Zorvane/Settings/ZorvEngineUserSettings.h"
#include "Zorvane/Player/ZorvProfile.h"
#include "Zorvane/Settings/ZorvSettings.h"
#include "Zorvane/Settings/ZorvUserSettings.h"
#include "Zorvane/Settings/ZorvVideoSettings.h"

#include <gtest/gtest.h>

namespace ZorvSettingsTest
{
/// A screen with a fixed desktop that counts what was shown on it.
class FFakeScreen : public FZorvEngineUserSettings
{
public:
    FIntPoint Desktop{1920, 1080};
    int32 ModePushes = 0;
    FIntPoint LastPushed;

    FIntPoint GetDesktopResolution() const override { return Desktop; }

protected:
    void PushVideoMode(int32, const FIntPoint& Size) override
    {
        ++ModePushes;
        LastPushed = Size;
    }
    void PushVSync(bool) override {}
};

/// For one test: a fresh engine screen and video settings past the first-launch check, both put
/// back when the scope ends.
struct FVideoScope
{
    FVideoScope()
    {
        FZorvEngineUserSettings::InstallForTests(std::make_unique<FZorvEngineUserSettings>());
        FZorvVideoSettings::ResetForTests();
        FZorvVideoSettings::Get().bFirstLaunchChecked = true;
    }
    ~FVideoScope()
    {
        FZorvVideoSettings::ResetForTests();
        FZorvEngineUserSettings::ResetForTests();
    }
    FVideoScope(const FVideoScope&) = delete;
    FVideoScope& operator=(const FVideoScope&) = delete;
    /// Takes the present mode as the kept one, then applies the next window mode, unkept.
    FZorvVideoSettings& ApplyUnkeptWindowMode()
    {
        FZorvVideoSettings& Video = FZorvVideoSettings::Get();
        Video.CaptureCurrent();
        Video.StepWindowMode(1);
        Video.ApplyPending();
        return Video;
    }
};

class FSettingsFixture : public ::testing::Test
{
protected:
    FScopedTempDir Dir;
    FConfigCache Config{Dir.Get() + "/Config", Dir.Get() + "/Default"};
    FConfigCache* PreviousConfig = nullptr;
    FString PreviousLine;
    FFakeScreen* Screen = nullptr;

    void SetUp() override
    {
        PreviousConfig = GConfig;
        GConfig = &Config;
        PreviousLine = FCommandLine::Get();
        SetLine("");
        UseScreen({1920, 1080});
        FZorvUserSettings::ResetForTests();
        FZorvVideoSettings::ResetForTests();
        ZorvProfile::ResetForTests();
    }
    void TearDown() override
    {
        // Applying settings sets the engine's console values: the next test starts from the
        // engine's own.
        for (const char* Name : {"r.ScreenPercentage", "t.MaxFPS", "r.AntiAliasingMethod", "r.VSync"})
        {
            if (IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name))
            {
                Variable->Set(Variable->GetDefaultString().c_str(), ECVF_SetByGameSetting);
            }
        }
        FZorvVideoSettings::ResetForTests();
        FZorvUserSettings::ResetForTests();
        ZorvProfile::ResetForTests();
        FZorvEngineUserSettings::ResetForTests();
        SetLine(PreviousLine);
        GConfig = PreviousConfig;
    }

    void SetLine(FStringView Line)
    {
        FCommandLine::Set(Line);
        FZorvRunMode::ResetForTests();
    }

    /// Puts in a fresh screen with this desktop, running borderless at it.
    FFakeScreen& UseScreen(const FIntPoint& Desktop)
    {
        auto Fake = std::make_unique<FFakeScreen>();
        Fake->Desktop = Desktop;
        Fake->SetScreenResolution(Desktop);
        Fake->ConfirmVideoMode();
        Screen = Fake.get();
        FZorvEngineUserSettings::InstallForTests(std::move(Fake));
        return *Screen;
    }

    void SetKey(const char* Key, const char* Value) { Config.SetString(ZorvSettings::Section, Key, Value, GGameUserSettingsIni); }
    bool HasKey(const char* Section, const char* Key)
    {
        FString Value;
        return Config.GetString(Section, Key, Value, GGameUserSettingsIni);
    }
};
} // namespace ZorvSettingsTest
