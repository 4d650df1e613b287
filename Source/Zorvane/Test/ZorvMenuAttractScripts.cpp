#include "Zorvane/Test/ZorvMenuAttractScripts.h"

#include "Engine/Audio/AudioComponent.h"
#include "Engine/Audio/AudioDevice.h"
#include "Engine/Audio/SoundWave.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/FrontEnd/ZorvAttractDirector.h"
#include "Zorvane/FrontEnd/ZorvMenuController.h"
#include "Zorvane/FrontEnd/ZorvMenuHUD.h"
#include "Zorvane/FrontEnd/ZorvSettingsForm.h"
#include "Zorvane/Test/ZorvAutoTestProtocol.h"
#include "Zorvane/Test/ZorvMenuAutoTest.h"
#include "Zorvane/ZorvLog.h"

namespace ZorvAutoTestMenuQuiet
{
void CountSound(FSoundCounts& Counts, const FString& Key)
{
    for (TPair<FString, int32>& Entry : Counts)
    {
        if (Entry.first == Key)
        {
            Entry.second += 1;
            return;
        }
    }
    Counts.emplace_back(Key, 1);
}

FString JoinSoundCounts(const FSoundCounts& Counts)
{
    if (Counts.empty())
    {
        return "none";
    }
    FString Out;
    for (const TPair<FString, int32>& Entry : Counts)
    {
        Out += (Out.empty() ? "" : ", ") + Str::Printf("%s x%d", Entry.first.c_str(), Entry.second);
    }
    return Out;
}

namespace
{
bool Begins(const FString& Text, const char* Prefix) { return Str::StartsWith(Text, Prefix, ESearchCase::IgnoreCase); }

bool IsBackground(const FZorvSoundRecord& R)
{
    if (Begins(R.Name, "AMB_") || Begins(R.Source, "loop") || Str::EqualsIgnoreCase(R.Source, "far-off dig"))
    {
        return true;
    }
    return Str::EqualsIgnoreCase(R.Source, "audio device") &&
           (Begins(R.Name, "SFX_DigSoil") || Begins(R.Name, "SFX_DigRock") || Begins(R.Name, "SFX_Drill"));
}
} // namespace

FQuietReport ReadHistory(const TArray<FZorvSoundRecord>& History)
{
    FQuietReport Report;
    double LastDig = -1.0;
    for (const FZorvSoundRecord& R : History)
    {
        const FString Key = Str::Printf("%s [%s]", R.Name.c_str(), R.Source.c_str());
        CountSound(R.bAudible ? Report.Played : Report.KeptSilent, Key);
        if (!R.bAudible)
        {
            continue;
        }
        if (!IsBackground(R))
        {
            CountSound(Report.Gameplay, Key);
        }
        if (Str::EqualsIgnoreCase(R.Source, "far-off dig"))
        {
            if (R.Volume > 0.25f)
            {
                Report.LoudDigs.push_back(Str::Printf("%s %.2f", R.Name.c_str(), R.Volume));
            }
            if (LastDig >= 0.0 && R.Time - LastDig < 2.0)
            {
                Report.CloseDigs += 1;
            }
            LastDig = R.Time;
        }
    }
    return Report;
}

bool IsLoopTooLoud(const FString& SoundName, float Level) { return Level > (Begins(SoundName, "AMB_") ? 0.5f : 0.2f); }
} // namespace ZorvAutoTestMenuQuiet

namespace
{
using ZorvMenuAutoTest::Check;

constexpr float QuietListenSeconds = 100.f;

void Advance(FZorvMenuAutoTest& Run)
{
    Run.Step += 1;
    Run.StepTime = 0.f;
}

void LogStart(FZorvMenuAutoTest& Run)
{
    if (!Run.bStarted)
    {
        UE_LOG(LogZorvane, Display, "AUTOTEST start scenario=%s", ZorvAutoTest::CleanForLog(Run.Scenario).c_str());
    }
    Run.bStarted = true;
}

void Finish(FZorvMenuAutoTest& Run)
{
    ZorvMenuAutoTest::LogResult(Run.Scenario);
    Run.Step = ZorvAutoTest::FinishedStep;
    Run.Menu.QuitGame();
}

/// "At t s": the one tick on which the step's clock reaches T.
bool At(const FZorvMenuAutoTest& Run, float DeltaSeconds, float T) { return Run.StepTime >= T && Run.StepTime - DeltaSeconds < T; }

FString SizeLabel(int32& OutWidth)
{
    int32 W = 0, H = 0;
    if (FGameViewport* Viewport = FGameViewport::GetActive())
    {
        W = Viewport->GetRenderer().GetWidth();
        H = Viewport->GetRenderer().GetHeight();
    }
    OutWidth = W;
    return Str::Printf("%dx%d", W, H);
}
} // namespace

namespace ZorvMenuScripts
{
void StepAspectMenu(FZorvMenuAutoTest& Run, float DeltaSeconds)
{
    AZorvMenuController& Menu = Run.Menu;
    int32 Width = 0;
    const FString Size = SizeLabel(Width);
    LogStart(Run);
    switch (Run.Step)
    {
    case 0:
        if (Menu.TitleClock >= 5.3f)
        {
            Run.Shot(Size + "_00_title");
            Advance(Run);
        }
        break;
    case 1:
        if (Menu.Page != EZorvMenuPage::Main)
        {
            Run.StepTime = 0.f;
        }
        else if (Run.StepTime > 2.5f)
        {
            Run.Shot(Size + "_01_main");
            Advance(Run);
        }
        break;
    case 2:
        if (At(Run, DeltaSeconds, 2.8f))
        {
            Menu.SetPage(EZorvMenuPage::NewSite);
        }
        if (At(Run, DeltaSeconds, 3.6f))
        {
            Run.Shot(Size + "_02_newsite");
        }
        if (At(Run, DeltaSeconds, 3.8f))
        {
            ZorvSettingsForm::ActiveTab = 1;
            Menu.SetPage(EZorvMenuPage::Settings);
        }
        if (At(Run, DeltaSeconds, 4.6f))
        {
            Run.Shot(Size + "_03_settings_video");
        }
        if (At(Run, DeltaSeconds, 4.8f))
        {
            Menu.SetPage(EZorvMenuPage::Locker);
        }
        if (At(Run, DeltaSeconds, 7.f))
        {
            Run.Shot(Size + "_04_employee_file");
        }
        if (At(Run, DeltaSeconds, 7.3f))
        {
            Menu.SetPage(EZorvMenuPage::Main);
        }
        if (Run.StepTime > 7.8f)
        {
            Check(Menu.GetHUD<AZorvMenuHUD>() && Width > 0, Str::Printf("aspectmenu at %s", Size.c_str()));
            Finish(Run);
        }
        break;
    default:
        break;
    }
}

void StepMenuQuiet(FZorvMenuAutoTest& Run, float DeltaSeconds)
{
    (void)DeltaSeconds;
    AZorvMenuController& Menu = Run.Menu;
    UWorld* World = Menu.GetWorld();
    UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(&Menu);
    const AZorvAttractDirector* Site = AZorvAttractDirector::Find(World);
    FAudioDevice* Device = FAudioDevice::Get();
    LogStart(Run);
    switch (Run.Step)
    {
    case 0:
        if (Site && Site->bBuilt && FX && Run.StepTime > 2.f)
        {
            if (Device)
            {
                Device->SetTransientPrimaryVolume(0.f);
            }
            Check(FX->IsMenuWorld(), "the FX subsystem knows this is the menu's attract site");
            UE_LOG(LogZorvane, Display, "AUTOTEST menuquiet: watching %.0f s of the main menu (%s)", QuietListenSeconds,
                   Device ? "audio device on" : "no audio device: -nosound");
            Advance(Run);
        }
        break;
    case 1:
    {
        if (Run.StepTime <= QuietListenSeconds || !FX)
        {
            break;
        }
        using namespace ZorvAutoTestMenuQuiet;
        const FQuietReport Report = ReadHistory(FX->SoundHistory);
        UE_LOG(LogZorvane, Display, "AUTOTEST menuquiet played: %s", ZorvAutoTest::CleanForLog(JoinSoundCounts(Report.Played)).c_str());
        UE_LOG(LogZorvane, Display, "AUTOTEST menuquiet kept silent: %s", ZorvAutoTest::CleanForLog(JoinSoundCounts(Report.KeptSilent)).c_str());
        Check(Report.Gameplay.empty(), Str::Printf("ZORV-26 no gameplay event sound plays behind the main menu in %.0f s (played: %s)",
                                                   QuietListenSeconds, JoinSoundCounts(Report.Gameplay).c_str()));
        TArray<FString> Loops, TooLoud;
        int32 Ambient = 0;
        for (AActor* Actor : TActorRange<AActor>(World))
        {
            TArray<UAudioComponent*> Audio;
            Actor->GetComponents(Audio);
            for (UAudioComponent* Component : Audio)
            {
                USoundBase* Sound = Component->GetSound();
                if (!Sound || !Component->IsPlaying())
                {
                    continue;
                }
                const auto Kept = FX->MenuLoopVolumes.find(TWeakObjectPtr<UAudioComponent>(Component));
                const float Level = (Kept != FX->MenuLoopVolumes.end() ? Kept->second : 1.f) * Component->VolumeMultiplier;
                Loops.push_back(Str::Printf("%s %.2f", Sound->GetName().c_str(), Level));
                Ambient += Str::StartsWith(Sound->GetName(), "AMB_", ESearchCase::IgnoreCase) ? 1 : 0;
                if (IsLoopTooLoud(Sound->GetName(), Level))
                {
                    TooLoud.push_back(Sound->GetName());
                }
            }
        }
        UE_LOG(LogZorvane, Display, "AUTOTEST menuquiet loops now: %s", Loops.empty() ? "none" : Str::Join(Loops, ", ").c_str());
        if (Device)
        {
            Check(Ambient > 0, "ZORV-26 the menu keeps a soft ambient bed (forest / river loop playing)");
            Check(TooLoud.empty(), Str::Printf("ZORV-26 the background loops are quiet (ambient at most 0.5, machinery 0.2): %s",
                                               TooLoud.empty() ? "all quiet" : Str::Join(TooLoud, ", ").c_str()));
        }
        Check(Report.LoudDigs.empty() && Report.CloseDigs == 0,
              Str::Printf("ZORV-26 far-off digging stays quiet (at most 0.25) and occasional (2 s apart): %d loud, %d too close",
                          int32(Report.LoudDigs.size()), Report.CloseDigs));
        Finish(Run);
        break;
    }
    default:
        break;
    }
}
} // namespace ZorvMenuScripts
