#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Audio/SoundFile.h"
#include "ZorvContent/Sounds/ZorvSoundLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
// The families the game's cues ask for, and how many variants each has.
TEST(ZorvSoundLibraryTest, EveryCueFamilyHasOneToFourVariants)
{
    const TArray<FString> Names = ZorvSoundLibrary::GetSoundNames();
    struct FFamily
    {
        const char* Base;
        int32 Variants;
    };
    for (const FFamily& Family : {FFamily{"SFX_DigSoil_", 4}, FFamily{"SFX_DigRock_", 4}, FFamily{"SFX_Drill_", 2}, FFamily{"SFX_Scoop_", 3},
                                  FFamily{"SFX_Pour_", 3}, FFamily{"SFX_Vacuum_", 2}, FFamily{"SFX_Plop_", 3}, FFamily{"SFX_Clink_", 4},
                                  FFamily{"SFX_ClodTumble_", 3}})
    {
        for (int32 N = 1; N <= 4; ++N)
        {
            const FString Name = FString(Family.Base) + std::to_string(N);
            const bool bPresent = std::find(Names.begin(), Names.end(), Name) != Names.end();
            EXPECT_EQ(bPresent, N <= Family.Variants) << Name;
        }
    }
    for (const char* Single : {"SFX_Sell", "SFX_Purchase", "SFX_OrderComplete", "SFX_Place", "SFX_Drop", "SFX_Explosion", "SFX_RadioStatic",
                               "SFX_RadioBeep", "SFX_Dispense", "SFX_ShiftWhistle", "SFX_LastCallSiren", "SFX_ClockStamp", "SFX_HopperGulp",
                               "SFX_ChuteCreak", "SFX_PAJingle", "SFX_SignFlip", "SFX_Bonk", "SFX_Clang", "SFX_SlideWhistle",
                               "SFX_Squeak", "SFX_HatOn", "SFX_MemoDing", "SFX_PaperSlip", "AMB_Underground", "AMB_River", "AMB_Forest", "AMB_MachineHum",
                               "AMB_WinchMotor", "AMB_ChainRattle", "AMB_BotMotor", "AMB_DroneRotors",
                               "AMB_BeltRumble", "AMB_Diesel", "AMB_Hydraulic"})
    {
        EXPECT_NE(std::find(Names.begin(), Names.end(), Single), Names.end()) << Single;
        EXPECT_TRUE(FAssetRegistry::Get().HasBuilder(FString(ZorvSoundLibrary::AudioPath) + Single)) << Single;
    }
}

// Every sound is audible, unclipped, short enough for its use and the same on every build.
// With ZORV_SOUND_DUMP_DIR set the sounds are also written there as WAV files to listen to.
TEST(ZorvSoundLibraryTest, EverySoundIsAudibleUnclippedAndDeterministic)
{
    const char* DumpDir = std::getenv("ZORV_SOUND_DUMP_DIR");
    int64 TotalBytes = 0;
    for (const FString& Name : ZorvSoundLibrary::GetSoundNames())
    {
        FSoundPCM PCM;
        bool bLooping = false;
        ASSERT_TRUE(ZorvSoundLibrary::Synthesise(Name, PCM, bLooping)) << Name;
        ASSERT_TRUE(PCM.IsValid()) << Name;
        EXPECT_EQ(bLooping, Name.rfind("AMB_", 0) == 0) << Name;
        int32 Peak = 0;
        double SumSquares = 0.0;
        for (int16 S : PCM.Samples)
        {
            Peak = std::max(Peak, std::abs(int32(S)));
            SumSquares += double(S) * double(S);
        }
        const double Rms = std::sqrt(SumSquares / double(PCM.Samples.size())) / 32767.0;
        EXPECT_LT(Peak, 32767) << Name << " clips";
        EXPECT_GT(Peak, 32767 / 3) << Name << " is too quiet";
        EXPECT_GT(Rms, 0.01) << Name << " is nearly silent";
        EXPECT_GT(PCM.GetDuration(), 0.1f) << Name;
        EXPECT_LT(PCM.GetDuration(), bLooping ? 12.0f : 3.5f) << Name;
        TotalBytes += int64(PCM.Samples.size() * sizeof(int16));

        FSoundPCM Again;
        ASSERT_TRUE(ZorvSoundLibrary::Synthesise(Name, Again, bLooping));
        EXPECT_EQ(Again.Samples, PCM.Samples) << Name;
        if (DumpDir && DumpDir[0])
        {
            FString Error;
            EXPECT_TRUE(SoundFile::WriteWav(FString(DumpDir) + "/" + Name + ".wav", PCM, Error)) << Error;
        }
    }
    // Every cue is kept in memory once made: the whole library (5.1 MB with the machines', the
    // critters' and the camp's cues) stays within 6 MB.
    EXPECT_LT(TotalBytes, 6 * 1024 * 1024);
}

// The assets are made on the workers, all at once when a level loads them together: each gives
// the samples and looping of its own synthesis, whichever thread made it.
TEST(ZorvSoundLibraryTest, LoadedSoundsAreMadeOnTheWorkersWithTheSynthesisedSamples)
{
    TArray<USoundBase*> Loaded;
    const TArray<FString> Names = ZorvSoundLibrary::GetSoundNames();
    for (const FString& Name : Names)
    {
        Loaded.push_back(Cast<USoundBase>(FAssetRegistry::Get().LoadObjectByPath(FString(ZorvSoundLibrary::AudioPath) + Name + "." + Name)));
    }
    for (size_t I = 0; I < Names.size(); ++I)
    {
        ASSERT_NE(Loaded[I], nullptr) << Names[I];
        FSoundPCM PCM;
        bool bLooping = false;
        ASSERT_TRUE(ZorvSoundLibrary::Synthesise(Names[I], PCM, bLooping));
        const TSharedPtr<const FSoundPCM> Made = Loaded[I]->GetPCM();
        ASSERT_NE(Made, nullptr) << Names[I];
        EXPECT_EQ(Made->SampleRate, PCM.SampleRate) << Names[I];
        EXPECT_EQ(Made->Samples, PCM.Samples) << Names[I];
        EXPECT_EQ(Loaded[I]->bLooping, bLooping) << Names[I];
    }
}

TEST(ZorvSoundLibraryTest, UnknownNamesAreRefused)
{
    FSoundPCM PCM;
    bool bLooping = false;
    for (const char* Name : {"SFX_DigSoil_5", "SFX_DigSoil_", "SFX_Sell2", "SFX_Nothing", ""})
    {
        EXPECT_FALSE(ZorvSoundLibrary::Synthesise(Name, PCM, bLooping)) << Name;
    }
}
} // namespace
