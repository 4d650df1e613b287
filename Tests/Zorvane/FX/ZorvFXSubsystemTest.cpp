/*
 * Checks how cues are loaded, played, delayed, silenced and recorded, from the asset lookup to the
 * rendered output. Most tests call a method on W.FX and read SoundHistory, where a cue that was
 * held back is still entered with bAudible false. The kind of world decides the outcome: a site
 * world plays, the menu world keeps nearly everything silent, and a dedicated server records
 * nothing. Delayed cues and the scan for loops move on only with the world's clock, so those tests
 * must call Run.
 */
#include "ZorvFXTestWorld.h"
#include "Zorvane/FrontEnd/ZorvAttractGameState.h"

#include "Engine/Audio/AudioComponent.h"
#include "Engine/Audio/SoundAttenuation.h"
#include "Engine/Audio/SoundWave.h"
#include "Engine/World/SceneComponent.h"

#include <gtest/gtest.h>

namespace
{
TEST(ZorvFXSubsystemTest, CueFamiliesTakeTheVariantsThatExist)
{
    FZorvFXTestWorld W;
    ASSERT_NE(W.FX, nullptr);
    ASSERT_TRUE(W.FX->bReady);
    // A fake asset list: the clink has variants 1, 2 and 4; the till one sound; nothing else.
    const TSet<FString> Present = {"SFX_Clink_1", "SFX_Clink_2", "SFX_Clink_4", "SFX_Sell"};
    FSoundPCM Blip;
    Blip.SampleRate = 8000;
    Blip.Samples.assign(80, 1000);
    // The loader answers null for a name without an asset. This load replaces what the world's
    // start put in the table, which is why AllSounds ends at 3 + 1 = 4.
    W.FX->LoadCueTable(
        [&](const FString& Name) -> USoundBase*
        { return Present.count(Name) ? USoundWave::CreateFromPCM(W.FX, FName(Name), Blip) : nullptr; });
    for (int32 Cue = 0; Cue < int32(EZorvSfx::Count); ++Cue)
    {
        // A cue without sounds still has an entry, an empty list, so a lookup by cue finds a key
        // either way.
        ASSERT_TRUE(W.FX->CueTable.count(EZorvSfx(Cue))) << Cue;
    }
    // Variant 3 is missing and 4 is still found: a gap in the numbers does not end the search.
    EXPECT_EQ(W.FX->CueTable[EZorvSfx::Clink].size(), 3u);
    EXPECT_EQ(W.FX->CueTable[EZorvSfx::Sell].size(), 1u);
    EXPECT_EQ(W.FX->CueTable[EZorvSfx::DigSoil].size(), 0u);
    EXPECT_EQ(W.FX->AllSounds.size(), 4u);
    TSet<FString> Picked;
    for (int32 I = 0; I < 200; ++I)
    {
        // With 200 draws over three variants, one that was never picked would show up as missing
        // from the set.
        Picked.insert(W.FX->PickCueVariant(EZorvSfx::Clink)->GetName());
    }
    EXPECT_EQ(Picked, (TSet<FString>{"SFX_Clink_1", "SFX_Clink_2", "SFX_Clink_4"}));
    // A cue without assets is silent and leaves no record.
    W.FX->PlaySfx(EZorvSfx::DigSoil, FVector::ZeroVector, 1.0f);
    EXPECT_TRUE(W.FX->SoundHistory.empty());
}

TEST(ZorvFXSubsystemTest, TheGameLoadsEveryCueFromItsSynthesisedSounds)
{
    FZorvFXTestWorld W;
    ASSERT_NE(W.FX, nullptr);
    for (int32 Cue = 0; Cue < int32(EZorvSfx::Count); ++Cue)
    {
        EXPECT_FALSE(W.FX->CueTable[EZorvSfx(Cue)].empty()) << UZorvFXSubsystem::GetCueBaseName(EZorvSfx(Cue));
    }
    // The radio's sound goes by a name of its own, without a variant number.
    EXPECT_EQ(W.FX->CueTable[EZorvSfx::Radio][0]->GetName(), "SFX_RadioStatic");
    EXPECT_EQ(W.FX->CueTable[EZorvSfx::DigSoil].size(), 4u);
}

TEST(ZorvFXSubsystemTest, MenuWorldKeepsCuesSilentButForAnOccasionalFarOffDig)
{
    FZorvFXTestWorld W("L_Menu", NM_ListenServer, AZorvAttractGameState::StaticClass());
    ASSERT_TRUE(W.FX->IsMenuWorld());
    // The log is switched on before the cue, as the line checked below is written when the cue is
    // played.
    W.FX->bSoundLog = true;
    W.FX->PlaySfx(EZorvSfx::Explosion, FVector(100, 0, 0), 1.5f);
    ASSERT_EQ(W.FX->SoundHistory.size(), 1u);
    EXPECT_FALSE(W.FX->SoundHistory[0].bAudible);
    const TArray<FString> Lines = W.SoundLines();
    ASSERT_EQ(Lines.size(), 1u);
    // The time reads 0.00 because the world has not been ticked yet.
    EXPECT_EQ(Lines[0], "[Sound]    0.00  SFX_Explosion              PlaySfx                  vol 1.50  (silent: menu)");

    W.FX->PlayDigSfx(EZorvSfx::DigSoil, FVector::ZeroVector, 0.9f);
    W.Run(3.0f);
    // At 3 s this dig is still too early: the first one put the next audible dig 4 to 8 s after
    // its own start at 0.
    W.FX->PlayDigSfx(EZorvSfx::DigSoil, FVector::ZeroVector, 0.9f);
    ASSERT_EQ(W.FX->SoundHistory.size(), 3u);
    // Entry 0 is the explosion. These are references into SoundHistory, so they are read before
    // AllowOneShot below adds another record.
    const FZorvSoundRecord& First = W.FX->SoundHistory[1];
    const FZorvSoundRecord& Second = W.FX->SoundHistory[2];
    EXPECT_EQ(First.Source, "far-off dig");
    EXPECT_TRUE(First.bAudible);
    // The far-off dig plays at its own 0.2, not at the 0.9 that was asked for.
    EXPECT_FLOAT_EQ(First.Volume, 0.2f);
    EXPECT_FALSE(Second.bAudible);
    EXPECT_GE(W.FX->NextFarOffDigAt, 4.0);
    EXPECT_LE(W.FX->NextFarOffDigAt, 8.0);

    // A refused one-shot is recorded all the same.
    EXPECT_FALSE(W.FX->AllowOneShot("SFX_Bonk", 0.5f));
    EXPECT_EQ(W.CountRecords("OneShot"), 1);
}

TEST(ZorvFXSubsystemTest, SiteWorldPlaysAndRecordsEveryCall)
{
    FZorvFXTestWorld W;
    ASSERT_FALSE(W.FX->IsMenuWorld());
    EXPECT_TRUE(W.FX->AllowOneShot("SFX_Bonk", 0.5f));
    W.FX->PlaySfx(EZorvSfx::Clink, FVector::ZeroVector, 0.6f);
    // Asking AllowOneShot leaves a record too, so the clink is the second entry.
    ASSERT_EQ(W.FX->SoundHistory.size(), 2u);
    EXPECT_TRUE(W.FX->SoundHistory[1].bAudible);
    EXPECT_TRUE(Str::StartsWith(W.FX->SoundHistory[1].Name, "SFX_Clink_"));
}

TEST(ZorvFXSubsystemTest, HistoryKeepsTheNewest400WhenItHolds600)
{
    FZorvFXTestWorld W;
    for (int32 I = 0; I < 600; ++I)
    {
        W.FX->LogSound(Str::Printf("S%d", I), "PlaySfx", 1.0f, true);
    }
    // 600 entries are still held untouched; the trim comes with the next one.
    EXPECT_EQ(W.FX->SoundHistory.size(), 600u);
    W.FX->LogSound("S600", "PlaySfx", 1.0f, true);
    // The history is cut to the newest 400, S200 to S599, and then S600 is added: 401.
    ASSERT_EQ(W.FX->SoundHistory.size(), 401u);
    EXPECT_EQ(W.FX->SoundHistory.front().Name, "S200");
    EXPECT_EQ(W.FX->SoundHistory.back().Name, "S600");
}

TEST(ZorvFXSubsystemTest, DelayedCuesPlayOnTheFirstFrameThatIsDue)
{
    FZorvFXTestWorld W;
    W.FX->PlaySfxDelayed(EZorvSfx::Pour, FVector::ZeroVector, 0.8f, 0.0f);
    // A delay of 0 plays at once and does not go through PendingCues.
    EXPECT_EQ(W.FX->SoundHistory.size(), 1u);
    W.FX->PlaySfxDelayed(EZorvSfx::ClodTumble, FVector::ZeroVector, 0.8f, 0.5f);
    EXPECT_EQ(W.FX->PendingCues.size(), 1u);
    W.Run(0.4f);
    EXPECT_EQ(W.FX->SoundHistory.size(), 1u);
    // 0.4 + 0.1 reaches the delay of 0.5 s, so the cue is due on this very frame and not on the
    // one after.
    W.Run(0.1f);
    EXPECT_EQ(W.FX->SoundHistory.size(), 2u);
    EXPECT_TRUE(W.FX->PendingCues.empty());
}

TEST(ZorvFXSubsystemTest, LoopScanRecordsEachLoopOnceAndTurnsMenuLoopsDown)
{
    FZorvFXTestWorld W("L_Menu", NM_ListenServer, AZorvAttractGameState::StaticClass());
    AActor* Holder = W.World->SpawnActor<AActor>();
    UAudioComponent* Bed = NewObject<UAudioComponent>(Holder, FName("Bed"));
    UAudioComponent* Motor = NewObject<UAudioComponent>(Holder, FName("Motor"));
    Bed->RegisterComponent();
    Motor->RegisterComponent();
    FSoundPCM Hum;
    Hum.SampleRate = 8000;
    Hum.Samples.assign(800, 2000);
    Bed->SetSound(USoundWave::CreateFromPCM(nullptr, FName("AMB_River"), Hum, true));
    Motor->SetSound(USoundWave::CreateFromPCM(nullptr, FName("SFX_Motor"), Hum, true));
    Bed->Play();
    Motor->Play();
    // The world runs over several frames so that the scan can meet the same two loops more than
    // once.
    W.Run(0.1f);
    W.Run(0.3f);
    W.Run(0.3f);
    // The volume must be turned down once and not again on a later scan: 0.5 applied twice would
    // read 0.25. The motor is turned down further than the bed, though both carry the same hum.
    EXPECT_FLOAT_EQ(Bed->VolumeMultiplier, 0.5f);
    EXPECT_FLOAT_EQ(Motor->VolumeMultiplier, 0.15f);
    ASSERT_EQ(W.FX->SoundHistory.size(), 2u);
    // The source names the holder of the loop, and both components sit on the same actor.
    EXPECT_EQ(W.FX->SoundHistory[0].Source, W.FX->SoundHistory[1].Source);
    EXPECT_TRUE(Str::StartsWith(W.FX->SoundHistory[0].Source, "loop on ")) << W.FX->SoundHistory[0].Source;
}

TEST(ZorvFXSubsystemTest, DedicatedServerNeverGetsReady)
{
    FZorvFXTestWorld W("L_Site", NM_DedicatedServer);
    ASSERT_NE(W.FX, nullptr);
    EXPECT_FALSE(W.FX->bReady);
    // Without ticks a queued cue would never come due and a debris piece would never die, so the
    // calls below must leave nothing behind.
    EXPECT_FALSE(W.FX->IsTickable());
    W.FX->PlaySfx(EZorvSfx::Sell, FVector::ZeroVector, 1.0f);
    W.FX->PlaySfxDelayed(EZorvSfx::Sell, FVector::ZeroVector, 1.0f, 1.0f);
    W.FX->SpawnDebris(FVector::ZeroVector, FVector(0, 0, 1), FLinearColor::White, 10, 100.0f, 1.0f);
    EXPECT_TRUE(W.FX->SoundHistory.empty());
    EXPECT_TRUE(W.FX->PendingCues.empty());
    EXPECT_TRUE(W.FX->DebrisPool.empty());
}
} // namespace

#include "Engine/Asset/AssetRegistry.h"

namespace
{
TEST(ZorvFXSubsystemTest, AnUndecodableSoundDropsOutWithOneWarning)
{
    // A third drill variant whose file is not a sound.
    FAssetRegistry::Get().RegisterBuilder("/Game/Zorvane/Audio/SFX_Drill_3",
                                          [](UObject* Package, FName Name) -> UObject*
                                          {
                                              FString Error;
                                              return USoundWave::CreateFromEncoded(Package, Name, TArray<uint8>{'n', 'o', 'p', 'e'}, Error);
                                          });
    // The world is made after the registration, so its own load at the start already meets the bad
    // file. Its log device is added before that load and catches the warning.
    FZorvFXTestWorld W;
    W.FX->LoadCueTable(&UZorvFXSubsystem::LoadSoundAsset);
    W.FX->LoadCueTable(&UZorvFXSubsystem::LoadSoundAsset);
    // The two good variants stay in the table; the bad one costs the cue nothing else.
    EXPECT_EQ(W.FX->CueTable[EZorvSfx::Drill].size(), 2u);
    int32 Warnings = 0;
    for (const FString& Line : W.Lines)
    {
        Warnings += Str::Contains(Line, "SFX_Drill_3") ? 1 : 0;
    }
    // Three loads have met the bad file by now, the one at the world's start and the two above,
    // yet it is reported once.
    EXPECT_EQ(Warnings, 1);
    // An object that is no sound at a sound's path is dropped with its own single warning.
    FAssetRegistry::Get().RegisterBuilder("/Game/Zorvane/Audio/SFX_Vacuum_3",
                                          [](UObject* Package, FName Name) -> UObject* { return NewObject<USoundAttenuation>(Package, Name); });
    W.FX->LoadCueTable(&UZorvFXSubsystem::LoadSoundAsset);
    W.FX->LoadCueTable(&UZorvFXSubsystem::LoadSoundAsset);
    EXPECT_EQ(W.FX->CueTable[EZorvSfx::Vacuum].size(), 2u);
    Warnings = 0;
    for (const FString& Line : W.Lines)
    {
        Warnings += Str::Contains(Line, "SFX_Vacuum_3") ? 1 : 0;
    }
    EXPECT_EQ(Warnings, 1);
    // A cue that lost a variant still plays from those that are left.
    W.FX->PlaySfx(EZorvSfx::Drill, FVector::ZeroVector, 1.0f);
    EXPECT_EQ(W.FX->SoundHistory.size(), 1u);
}
} // namespace

#include "Engine/Audio/AudioDevice.h"

#include <cmath>

namespace
{
TEST(ZorvFXSubsystemTest, ACueIsHeardThroughTheLoopbackOutput)
{
    // The device is started before the world and shut down after the inner scope has ended the
    // world, so the world's sounds never outlive it.
    FAudioDevice* Device = FAudioDevice::Startup(EAudioOutput::Loopback);
    ASSERT_NE(Device, nullptr);
    {
        FZorvFXTestWorld W;
        Device->SetListener(FVector::ZeroVector, FRotator::ZeroRotator);
        TArray<float> Mix(2 * 4096, 0.0f);
        auto Peak = [&]
        {
            // Each call renders the next 4096 frames of two channels, so Mix holds 2 * 4096
            // samples.
            Device->RenderLoopback(Mix.data(), 4096);
            float Max = 0.0f;
            for (float S : Mix)
            {
                Max = std::max(Max, std::fabs(S));
            }
            return Max;
        };
        W.FX->PlaySfx(EZorvSfx::Explosion, FVector(100, 0, 0), 1.0f);
        EXPECT_GT(Peak(), 0.05f);
        // Beyond the falloff a cue is recorded but not heard.
        W.FX->PlaySfx(EZorvSfx::Explosion, FVector(9000, 0, 0), 1.0f);
        TArray<uint32> Ids;
        Device->ForEachActiveSound([&](const FActiveSoundInfo& Info) { Ids.push_back(Info.Id); });
        // The near explosion may still be sounding and would hide the result, so it is stopped
        // first. This counts on it being the first active sound visited; what Peak hears
        // afterwards is the far one.
        Device->Stop(Ids.front());
        EXPECT_LT(Peak(), 1e-4f);
        EXPECT_EQ(W.FX->SoundHistory.size(), 2u);
    }
    FAudioDevice::Shutdown();
}
} // namespace
