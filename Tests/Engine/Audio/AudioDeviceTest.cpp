/*
 * Runs the audio engine on its loopback output, where a test pulls the mixed samples itself and
 * judges them by their peak. The fixture starts the device and a world, sounds are made from a
 * generated tone, and playing, stopping and volume changes are checked against what the next
 * render contains. Sounds made on a worker are held back by an atomic flag, so the state before
 * their samples exist can be checked without a race. The last test needs the device to be gone and
 * checks what play calls do then.
 */
#include "Engine/Audio/AudioComponent.h"
#include "Engine/Audio/AudioDevice.h"
#include "Engine/Audio/AudioStatics.h"
#include "Engine/Audio/SoundFile.h"
#include "Engine/Core/Tasks/GameThreadQueue.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/World/World.h"

#include "Engine/Core/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
// A second of a 440 Hz tone at half scale.
FSoundPCM Tone(int32 Rate = 22050, float Seconds = 1.0f)
{
    // The sample count is rate times seconds, cut to a whole number: 22050 at 0.25 s gives 5512
    // samples. A peak of 16000 in 16 bits is about 0.49 of full scale, well above the 0.1 the
    // tests ask for.
    FSoundPCM PCM;
    PCM.SampleRate = Rate;
    PCM.Samples.resize(size_t(Rate * Seconds));
    for (size_t I = 0; I < PCM.Samples.size(); ++I)
    {
        PCM.Samples[I] = int16(16000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * double(I) / Rate));
    }
    return PCM;
}

float PeakOf(const TArray<float>& Samples)
{
    // The largest magnitude over both channels, and 0 for an empty buffer.
    float Peak = 0.0f;
    for (float S : Samples)
    {
        Peak = std::max(Peak, std::fabs(S));
    }
    return Peak;
}

class AudioDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The device comes up before the world, so sounds played in the world find it.
        Device = FAudioDevice::Startup(EAudioOutput::Loopback);
        World = UWorld::CreateWorld(nullptr, FName("AudioTestWorld"));
        World->BeginPlay();
    }
    void TearDown() override
    {
        // The world ends while the device still exists; the purge of garbage objects comes last,
        // after both are down.
        World->EndWorld(EEndPlayReason::Quit, true);
        FAudioDevice::Shutdown();
        FObjectTable::Get().PurgeGarbage();
    }
    TArray<float> Render(int32 Frames)
    {
        // The buffer holds two floats for each frame, so 2048 frames take 4096 floats. The device
        // must fill every frame asked for, even when nothing is playing.
        TArray<float> Out(size_t(Frames) * 2, 0.0f);
        EXPECT_EQ(Device->RenderLoopback(Out.data(), Frames), Frames);
        return Out;
    }
    FAudioDevice* Device = nullptr;
    UWorld* World = nullptr;
};

TEST(SoundAttenuationTest, FullInsideTheSphereThenLinearToSilence)
{
    FSoundAttenuationSettings Settings;
    Settings.AttenuationShapeExtents = FVector(250, 250, 250);
    Settings.FalloffDistance = 3500.0f;
    struct FCase
    {
        float Distance;
        float Volume;
    };
    // Full volume holds up to the extent of 250, then falls over the next 3500. At 2000 that is 1
    // - (2000 - 250) / 3500 = 0.5, and silence begins at 250 + 3500 = 3750.
    for (const FCase& Case : {FCase{0, 1}, FCase{250, 1}, FCase{2000, 0.5f}, FCase{3750, 0}, FCase{9000, 0}})
    {
        EXPECT_NEAR(Settings.Evaluate(Case.Distance), Case.Volume, 1e-5f) << Case.Distance;
    }
    // With attenuation off, distance no longer matters, even far past the falloff.
    Settings.bAttenuate = false;
    EXPECT_FLOAT_EQ(Settings.Evaluate(9000.0f), 1.0f);
}

TEST_F(AudioDeviceTest, LoopbackOutputMixesAPlayedSound)
{
    ASSERT_NE(Device, nullptr);
    EXPECT_EQ(Device->GetOutput(), EAudioOutput::Loopback);
    // Rendering before any play gives the silent baseline, so the later peak can only come from
    // the tone.
    EXPECT_LT(PeakOf(Render(2048)), 1e-6f);
    USoundWave* Wave = USoundWave::CreateFromPCM(nullptr, FName("TestTone"), Tone());
    ASSERT_NE(Wave, nullptr);
    const uint32 Id = UAudioStatics::PlaySound2D(World, Wave, 1.0f);
    // An id of 0 means nothing was started, so a live sound must have another one.
    EXPECT_NE(Id, 0u);
    EXPECT_TRUE(Device->IsActive(Id));
    EXPECT_GT(PeakOf(Render(4096)), 0.1f);
}

// A sound made on a worker: the first play waits for its samples and hears them whole; one
// whose samples come out unplayable stays silent and plays nothing, without a wait forever.
TEST_F(AudioDeviceTest, ASoundMadeOnAWorkerPlaysItsSamplesAndAnUnplayableOneStaysSilent)
{
    ASSERT_NE(Device, nullptr);
    std::atomic<bool> bRelease{false};
    USoundWave* Wave = USoundWave::CreateOnWorker(nullptr, FName("WorkerTone"),
                                                  [&bRelease]
                                                  {
                                                      while (!bRelease.load())
                                                      {
                                                          std::this_thread::yield();
                                                      }
                                                      return Tone(22050, 0.5f);
                                                  });
    ASSERT_NE(Wave, nullptr);
    // The worker cannot finish before the flag is set, so this check does not depend on timing.
    EXPECT_FALSE(Wave->IsPCMReady());
    // The release must come before the play call. That call waits for the samples, and the worker
    // would spin on the flag while this thread waited for it.
    bRelease.store(true);
    const uint32 Id = UAudioStatics::PlaySound2D(World, Wave, 1.0f);
    EXPECT_NE(Id, 0u);
    EXPECT_TRUE(Wave->IsPCMReady());
    ASSERT_NE(Wave->GetPCM(), nullptr);
    // Half a second at 22050 Hz is 11025 samples; one of them is compared with a fresh tone to
    // show the content arrived unchanged.
    EXPECT_EQ(Wave->GetPCM()->Samples.size(), 11025u);
    EXPECT_EQ(Wave->GetPCM()->Samples[100], Tone(22050, 0.5f).Samples[100]);
    EXPECT_FLOAT_EQ(Wave->GetDuration(), 0.5f);
    EXPECT_GT(PeakOf(Render(4096)), 0.1f);
    // Stopped here so that the silence measured at the end of the test belongs to the broken sound
    // alone.
    Device->Stop(Id);

    USoundWave* Broken = USoundWave::CreateOnWorker(nullptr, FName("WorkerNothing"), [] { return FSoundPCM(); });
    ASSERT_NE(Broken, nullptr);
    // Asking for the samples waits for the worker, so the ready check after it sees the final
    // state: ready, though there is nothing to play.
    EXPECT_EQ(Broken->GetPCM(), nullptr);
    EXPECT_TRUE(Broken->IsPCMReady());
    EXPECT_EQ(UAudioStatics::PlaySound2D(World, Broken, 1.0f), 0u);
    EXPECT_LT(PeakOf(Render(4096)), 1e-6f);
}

// A looping bed whose samples are still being made counts as playing and starts on the device
// once they are in; one stopped meanwhile never starts.
TEST_F(AudioDeviceTest, ABedStartsWhenItsSamplesAreMadeAndNotWhenStoppedBefore)
{
    ASSERT_NE(Device, nullptr);
    for (const bool bStopFirst : {false, true})
    {
        // The worker reads this flag by reference, so the worker has to be done with it before the
        // pass ends. The GetPCM call below sees to that.
        std::atomic<bool> bRelease{false};
        USoundWave* Bed = USoundWave::CreateOnWorker(nullptr, FName("WorkerBed"),
                                                     [&bRelease]
                                                     {
                                                         while (!bRelease.load())
                                                         {
                                                             std::this_thread::yield();
                                                         }
                                                         return Tone(22050, 0.25f);
                                                     },
                                                     true);
        UAudioComponent* Component = NewObject<UAudioComponent>(nullptr, FName("WorkerBedComponent"));
        Component->SetSound(Bed);
        Component->Play();
        // The component already counts as playing while the device has no active sound, because
        // the start is put off until the samples exist.
        EXPECT_TRUE(Component->IsPlaying()) << bStopFirst;
        EXPECT_EQ(Device->NumActiveSounds(), 0) << bStopFirst;
        if (bStopFirst)
        {
            // Stopping here cancels the pending start, so the queued work below must not bring the
            // sound to life.
            Component->Stop();
        }
        bRelease.store(true);
        Bed->GetPCM(); // the samples are in; the start waits on the game thread's queue
        // The deferred start runs only when the game thread's queue is drained; without this call
        // the device would still show no sound in the first pass.
        RunPendingGameThreadTasks();
        EXPECT_EQ(Component->IsPlaying(), !bStopFirst);
        EXPECT_EQ(Device->NumActiveSounds(), bStopFirst ? 0 : 1);
        if (!bStopFirst)
        {
            EXPECT_GT(PeakOf(Render(4096)), 0.1f);
        }
        // Both passes end with a stop, which also leaves the device empty for the next pass. In
        // the second pass it is a repeated stop.
        Component->Stop();
        EXPECT_EQ(Device->NumActiveSounds(), 0);
    }
}

TEST_F(AudioDeviceTest, DistanceFadesAPositionalSoundAndMasterVolumeScalesAll)
{
    ASSERT_NE(Device, nullptr);
    USoundWave* Wave = USoundWave::CreateFromPCM(nullptr, FName("TestTone"), Tone());
    USoundAttenuation* Attenuation = NewObject<USoundAttenuation>(nullptr, FName("TestAttenuation"));
    Attenuation->Attenuation.AttenuationShapeExtents = FVector(250, 250, 250);
    Attenuation->Attenuation.FalloffDistance = 3500.0f;
    // With the listener at the origin, each sound's X coordinate is its distance.
    Device->SetListener(FVector::ZeroVector, FRotator::ZeroRotator);

    const uint32 Near = UAudioStatics::PlaySoundAtLocation(World, Wave, FVector(200, 0, 0), FRotator::ZeroRotator, 1.0f, 1.0f, 0.0f, Attenuation);
    const float NearPeak = PeakOf(Render(4096));
    // The near sound must be gone before the far one is measured, or its peak would cover the
    // silence expected there.
    Device->Stop(Near);
    // At 5000 the sound lies beyond 250 + 3500 = 3750, where the volume is zero.
    UAudioStatics::PlaySoundAtLocation(World, Wave, FVector(5000, 0, 0), FRotator::ZeroRotator, 1.0f, 1.0f, 0.0f, Attenuation);
    const float FarPeak = PeakOf(Render(4096));
    EXPECT_GT(NearPeak, 0.1f);
    EXPECT_LT(FarPeak, 1e-4f);

    Device->SetTransientPrimaryVolume(0.0f);
    // Played without a position or attenuation, so the silence can only come from the primary
    // volume.
    UAudioStatics::PlaySound2D(World, Wave);
    EXPECT_LT(PeakOf(Render(4096)), 1e-4f);
    Device->SetTransientPrimaryVolume(1.0f);
}

TEST_F(AudioDeviceTest, LoopingComponentPlaysPausesAndStops)
{
    ASSERT_NE(Device, nullptr);
    USoundWave* Bed = USoundWave::CreateFromPCM(nullptr, FName("TestBed"), Tone(22050, 0.25f), true);
    UAudioComponent* Component = NewObject<UAudioComponent>(nullptr, FName("TestBedComponent"));
    Component->SetSound(Bed);
    Component->Play();
    ASSERT_TRUE(Component->IsPlaying());
    Render(22050); // a full second: four times the bed's length, so it looped
    // Ended sounds are let go on a tick, so a bed that had not looped would no longer count as
    // playing after this one.
    Device->Tick(World, 0.0f);
    EXPECT_TRUE(Component->IsPlaying());
    // A pause silences the output but keeps the sound, which is heard again below without a second
    // Play.
    Component->SetPaused(true);
    EXPECT_LT(PeakOf(Render(2048)), 1e-6f);
    Component->SetPaused(false);
    Component->SetVolumeMultiplier(0.5f);
    // At half volume the tone peaks near 0.24 at most, hence the lower threshold than elsewhere.
    EXPECT_GT(PeakOf(Render(2048)), 0.05f);
    Component->Stop();
    EXPECT_FALSE(Component->IsPlaying());
    EXPECT_EQ(Device->NumActiveSounds(), 0);
}

TEST_F(AudioDeviceTest, AnEndedOneShotIsReleasedOnTick)
{
    ASSERT_NE(Device, nullptr);
    USoundWave* Short = USoundWave::CreateFromPCM(nullptr, FName("TestShort"), Tone(22050, 0.05f));
    const uint32 Id = UAudioStatics::PlaySound2D(World, Short);
    // Enough frames to run past the end of the 0.05 s tone; at an output rate of 48 kHz, for
    // example, it would last 2400 frames.
    Render(8192);
    // The id is released by the tick, so it is checked only after it.
    Device->Tick(World, 0.0f);
    EXPECT_FALSE(Device->IsActive(Id));
}

TEST_F(AudioDeviceTest, AudioThreadCommandsSeeTheActiveSounds)
{
    ASSERT_NE(Device, nullptr);
    USoundWave* Wave = USoundWave::CreateFromPCM(nullptr, FName("TestTone"), Tone());
    UAudioStatics::PlaySound2D(World, Wave, 0.7f);
    std::atomic<int32> Seen{0};
    FString Name;
    float Volume = 0.0f;
    // The command writes to this function's locals by reference, so it has to be flushed before
    // they are read or go out of scope.
    Device->EnqueueAudioThreadCommand(
        [&]
        {
            FAudioDevice::Get()->ForEachActiveSound(
                [&](const FActiveSoundInfo& Info)
                {
                    Name = Info.SoundName;
                    Volume = Info.Volume;
                    ++Seen;
                });
        });
    // Waits for the command to run; Name and Volume are plain variables and may be read here only
    // because of that.
    Device->FlushAudioThreadCommands();
    EXPECT_EQ(Seen.load(), 1);
    EXPECT_EQ(Name, "TestTone");
    EXPECT_FLOAT_EQ(Volume, 0.7f);
}

TEST(SoundFileTest, WrittenWavDecodesAndGarbageIsRefused)
{
    FScopedTempDir Temp;
    const FString Path = Temp.Get() + "/tone.wav";
    FString Error;
    ASSERT_TRUE(SoundFile::WriteWav(Path, Tone(), Error)) << Error;
    USoundWave* Wave = USoundWave::CreateFromFile(nullptr, FName("Decoded"), Path, Error);
    ASSERT_NE(Wave, nullptr) << Error;
    EXPECT_EQ(Wave->GetPCM()->SampleRate, 22050);
    EXPECT_NEAR(Wave->GetDuration(), 1.0f, 1e-3f);

    // The RIFF and WAVE marks are right, but the three bytes after them are too few for a chunk
    // header, which takes eight.
    const TArray<uint8> Garbage = {'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'A', 'V', 'E', 9, 9, 9};
    // Cleared so that the text checked below must come from the failed decode.
    Error.clear();
    EXPECT_EQ(USoundWave::CreateFromEncoded(nullptr, FName("Broken"), Garbage, Error), nullptr);
    EXPECT_FALSE(Error.empty());
    EXPECT_EQ(USoundWave::CreateFromFile(nullptr, FName("Missing"), Temp.Get() + "/none.wav", Error), nullptr);
}

TEST(AudioWithoutDeviceTest, PlayCallsAnswerZeroAndComponentsStillCountAsPlaying)
{
    // The fixture's TearDown shuts the device down, so this holds whether or not its tests ran
    // first.
    ASSERT_EQ(FAudioDevice::Get(), nullptr);
    UWorld* World = UWorld::CreateWorld(nullptr, FName("SilentWorld"));
    USoundWave* Wave = USoundWave::CreateFromPCM(nullptr, FName("TestTone"), Tone());
    EXPECT_EQ(UAudioStatics::PlaySound2D(World, Wave), 0u);
    UAudioComponent* Component = NewObject<UAudioComponent>(nullptr, FName("SilentComponent"));
    Component->SetSound(Wave);
    Component->Play();
    // The component keeps its own playing state, so game code that asks gets the same answer on a
    // machine without sound.
    EXPECT_TRUE(Component->IsPlaying());
    Component->Stop();
    EXPECT_FALSE(Component->IsPlaying());
    World->EndWorld(EEndPlayReason::Quit, true);
    FObjectTable::Get().PurgeGarbage();
}
} // namespace
