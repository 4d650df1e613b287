/*
 * Loads, saves and applies one process-wide record of preferences. Get loads the record on first
 * use, Load reads the file key by key and ends in Clamp, and Save writes the fields back if the
 * run may write user files. Apply first lets the video settings start their own setup, then hands
 * quality and render scale to the engine settings, the volume to the sound device, and finally the
 * whole record to the subscribers of OnApplyToWorld.
 */
#include "Zorvane/Settings/ZorvUserSettings.h"

#include "Engine/Audio/AudioDevice.h"
#include "Engine/Core/ConfigCache.h"
#include "Engine/World/World.h"
#include "Zorvane/Settings/ZorvEngineUserSettings.h"
#include "Zorvane/Settings/ZorvSettings.h"
#include "Zorvane/Settings/ZorvVideoSettings.h"
#include "Zorvane/ZorvLog.h"

#include <cmath>

namespace
{
FZorvUserSettings& Record()
{
    static FZorvUserSettings Instance;
    return Instance;
}

// Reads one key with its typed getter. A key that is present but does not read as its type
// (or reads as a non-finite number) is damaged: the field keeps its default.
template <typename T, typename Getter> void ReadKey(const char* Key, T& Field, bool& bDamaged, Getter&& Get)
{
    // The raw text is looked up first to tell a missing key, which is normal and passes silently,
    // from one that is present but unreadable.
    FString Raw;
    if (!GConfig->GetString(ZorvSettings::Section, Key, Raw, GGameUserSettingsIni))
    {
        return;
    }
    T Value{};
    if (!Get(Key, Value))
    {
        bDamaged = true;
        return;
    }
    if constexpr (std::is_floating_point_v<T>)
    {
        if (!std::isfinite(Value))
        {
            bDamaged = true;
            return;
        }
    }
    Field = Value;
}
} // namespace

FZorvUserSettings::FApplyToWorld FZorvUserSettings::OnApplyToWorld;

FZorvUserSettings& FZorvUserSettings::Get()
{
    FZorvUserSettings& S = Record();
    if (!S.bLoaded)
    {
        S.Load();
    }
    return S;
}

// Assigns over the same object, so references taken from Get stay valid. OnApplyToWorld is static
// and keeps its subscribers.
void FZorvUserSettings::ResetForTests() { Record() = FZorvUserSettings{}; }

float FZorvUserSettings::GrassDensity(int32 Level)
{
    if (Level == 0)
    {
        return 0.f;
    }
    return Level == 1 ? 1.6f : 4.f;
}

// A RenderScale of 83 becomes 80; 47 becomes 45 and is then raised to 50. Save does not call this,
// so a field set out of range is stored as it is.
void FZorvUserSettings::Clamp()
{
    MouseSensitivity = FMath::Clamp(MouseSensitivity, 0.25f, 2.5f);
    FieldOfView = FMath::Clamp(FieldOfView, 75.f, 115.f);
    Quality = FMath::Clamp(Quality, 0, 3);
    GrassLevel = FMath::Clamp(GrassLevel, 0, 2);
    MasterVolume = FMath::Clamp(MasterVolume, 0.f, 1.f);
    HudWidth = FMath::Clamp(HudWidth, 0, 2);
    // Towards zero to a multiple of 5, then into range.
    RenderScale = FMath::Clamp(RenderScale / 5 * 5, 50, 100);
}

void FZorvUserSettings::Load()
{
    // Set even when GConfig is null: the record then runs on its defaults, and Get does not try
    // again.
    bLoaded = true;
    bool bHasScale = false;
    bool bDamaged = false;
    if (GConfig)
    {
        auto Float = [](const char* Key, float& Out) { return GConfig->GetFloat(ZorvSettings::Section, Key, Out, GGameUserSettingsIni); };
        auto Int = [](const char* Key, int32& Out) { return GConfig->GetInt(ZorvSettings::Section, Key, Out, GGameUserSettingsIni); };
        auto Bool = [](const char* Key, bool& Out) { return GConfig->GetBool(ZorvSettings::Section, Key, Out, GGameUserSettingsIni); };
        ReadKey("MouseSensitivity", MouseSensitivity, bDamaged, Float);
        ReadKey("InvertY", InvertY, bDamaged, Bool);
        ReadKey("FieldOfView", FieldOfView, bDamaged, Float);
        ReadKey("Quality", Quality, bDamaged, Int);
        ReadKey("GrassLevel", GrassLevel, bDamaged, Int);
        ReadKey("MasterVolume", MasterVolume, bDamaged, Float);
        FString Raw;
        // Read by hand instead of through ReadKey, because a missing or unreadable scale falls
        // back to one computed from the desktop, not to the field's default of 100.
        bHasScale = GConfig->GetString(ZorvSettings::Section, "RenderScale", Raw, GGameUserSettingsIni);
        int32 Scale = 0;
        if (bHasScale && !GConfig->GetInt(ZorvSettings::Section, "RenderScale", Scale, GGameUserSettingsIni))
        {
            bHasScale = false;
            bDamaged = true;
        }
        else if (bHasScale)
        {
            RenderScale = Scale;
        }
        ReadKey("HudWidth", HudWidth, bDamaged, Int);
        ReadKey("PauseOnFocusLoss", PauseOnFocusLoss, bDamaged, Bool);
    }
    if (!bHasScale)
    {
        RenderScale = ZorvSettings::DefaultRenderScale(ZorvSettings::GetDesktopResolution());
    }
    if (bDamaged)
    {
        UE_LOG(LogZorvane, Warning, "Settings: unreadable values in %s, their defaults are used", ZorvSettings::Section);
    }
    Clamp();
}

bool FZorvUserSettings::Save() const
{
    // Checked before the first Set, so a refused run leaves the configuration in memory unchanged
    // as well.
    if (!ZorvSettings::CanWriteUserConfig() || !GConfig)
    {
        return false;
    }
    const char* S = ZorvSettings::Section;
    const char* F = GGameUserSettingsIni;
    GConfig->SetFloat(S, "MouseSensitivity", MouseSensitivity, F);
    GConfig->SetBool(S, "InvertY", InvertY, F);
    GConfig->SetFloat(S, "FieldOfView", FieldOfView, F);
    GConfig->SetInt(S, "Quality", Quality, F);
    GConfig->SetInt(S, "GrassLevel", GrassLevel, F);
    GConfig->SetFloat(S, "MasterVolume", MasterVolume, F);
    GConfig->SetInt(S, "RenderScale", RenderScale, F);
    GConfig->SetInt(S, "HudWidth", HudWidth, F);
    GConfig->SetBool(S, "PauseOnFocusLoss", PauseOnFocusLoss, F);
    return GConfig->Flush(F);
}

void FZorvUserSettings::Apply(const UObject* WorldContext) const
{
    // Comes first because a first launch can lower Quality in the process's record, and the
    // comparison below should see the lowered value.
    FZorvVideoSettings::Get().EnsureConfigured();

    if (FZorvEngineUserSettings* Engine = FZorvEngineUserSettings::Get())
    {
        bool bQualityChanged = false;
        if (Engine->GetOverallScalabilityLevel() != Quality)
        {
            Engine->SetOverallScalabilityLevel(Quality);
            bQualityChanged = true;
        }
        if (ZorvSettings::CanWriteUserConfig())
        {
            // Half a percent absorbs float noise: Clamp leaves multiples of 5, so a real change is
            // far larger. A run that may not write user files takes the other branch, where a
            // changed render scale alone is not passed on.
            if (bQualityChanged || std::fabs(Engine->GetResolutionScale() - float(RenderScale)) > 0.5f)
            {
                Engine->SetResolutionScale(float(RenderScale));
                Engine->ApplyNonResolutionSettings();
            }
        }
        else if (bQualityChanged)
        {
            Engine->ApplyNonResolutionSettings();
        }
    }

    // The sound device may open after the settings: it is given the volume whenever a
    // controller applies them, and until then the record keeps it.
    if (FAudioDevice* Device = FAudioDevice::Get())
    {
        Device->SetTransientPrimaryVolume(MasterVolume);
    }

    UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
    if (World)
    {
        OnApplyToWorld.Broadcast(*World, *this);
    }
}
