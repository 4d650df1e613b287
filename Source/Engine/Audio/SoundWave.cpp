/*
 * Builds sound assets around shared, immutable PCM, either from samples at hand, from encoded
 * data, or from a function run on a worker. The first three creators end in CreateFromPCM, which
 * refuses unplayable samples. CreateOnWorker instead returns a wave at once with a Pending block
 * that the task fills; GetPCM later waits for the task, moves the samples into PCM and drops
 * Pending. The block's lock orders the worker's finish against CallWhenPCMReady.
 */
#include "Engine/Audio/SoundWave.h"

#include "Engine/Audio/SoundFile.h"
#include "Engine/Core/Tasks/GameThreadQueue.h"
#include "Engine/Object/Object.h"

ZCLASS_IMPL(USoundBase)
ZCLASS_IMPL(USoundWave)

bool FSoundPCM::IsValid() const
{
    // Five stereo samples fail, because the last frame would lack a channel. The channel test
    // comes first, so the modulo cannot divide by zero.
    return SampleRate > 0 && (NumChannels == 1 || NumChannels == 2) && !Samples.empty() && Samples.size() % size_t(NumChannels) == 0;
}

float USoundBase::GetDuration() const
{
    // On a wave still being made on a worker this blocks until the samples are in.
    const TSharedPtr<const FSoundPCM> Samples = GetPCM();
    return Samples ? Samples->GetDuration() : 0.0f;
}

USoundWave* USoundWave::CreateFromPCM(UObject* Outer, FName Name, FSoundPCM InPCM, bool bInLooping)
{
    if (!InPCM.IsValid())
    {
        return nullptr;
    }
    USoundWave* Wave = NewObject<USoundWave>(Outer, Name);
    Wave->PCM = std::make_shared<const FSoundPCM>(std::move(InPCM));
    Wave->bLooping = bInLooping;
    return Wave;
}

USoundWave* USoundWave::CreateOnWorker(UObject* Outer, FName Name, TFunction<FSoundPCM()> Make, bool bInLooping)
{
    USoundWave* Wave = NewObject<USoundWave>(Outer, Name);
    Wave->bLooping = bInLooping;
    // The task shares what it fills, so a sound dropped before its samples are in leaves it
    // something to write into.
    Wave->Pending = std::make_shared<FPendingPCM>();
    Wave->PendingTask = LaunchTask("MakeSoundPCM", [Target = Wave->Pending, Make = std::move(Make)]
                                   {
                                       // Runs outside the lock, so CallWhenPCMReady on the game
                                       // thread is not held up while samples are built.
                                       FSoundPCM Made = Make();
                                       TArray<TFunction<void()>> Waiting;
                                       {
                                           // Setting bDone and taking the list under one lock
                                           // means a callback is either in Waiting or turned away
                                           // by CallWhenPCMReady; none is left behind in OnReady.
                                           std::lock_guard<std::mutex> Guard(Target->Lock);
                                           Target->PCM = std::move(Made);
                                           Target->bDone = true;
                                           Waiting.swap(Target->OnReady);
                                       }
                                       for (TFunction<void()>& Call : Waiting)
                                       {
                                           AsyncTask(ENamedThreads::GameThread, std::move(Call));
                                       }
                                   });
    return Wave;
}

TSharedPtr<const FSoundPCM> USoundWave::GetPCM() const
{
    if (Pending)
    {
        PendingTask.Wait();
        // The task has ended by now, so its samples are read without the lock. If they are
        // unplayable PCM stays null, and with Pending gone later calls return null without
        // waiting.
        if (Pending->PCM.IsValid())
        {
            PCM = std::make_shared<const FSoundPCM>(std::move(Pending->PCM));
        }
        Pending.reset();
        PendingTask = FTask();
    }
    return PCM;
}

bool USoundWave::IsPCMReady() const { return !Pending || PendingTask.IsCompleted(); }

bool USoundWave::CallWhenPCMReady(TFunction<void()> OnReady) const
{
    if (!Pending)
    {
        return false;
    }
    std::lock_guard<std::mutex> Guard(Pending->Lock);
    if (Pending->bDone)
    {
        return false;
    }
    Pending->OnReady.push_back(std::move(OnReady));
    return true;
}

USoundWave* USoundWave::CreateFromEncoded(UObject* Outer, FName Name, const TArray<uint8>& Bytes, FString& OutError, bool bInLooping)
{
    FSoundPCM Decoded;
    if (!SoundFile::Decode(Bytes.data(), int64(Bytes.size()), Decoded, OutError))
    {
        return nullptr;
    }
    return CreateFromPCM(Outer, Name, std::move(Decoded), bInLooping);
}

USoundWave* USoundWave::CreateFromFile(UObject* Outer, FName Name, FStringView Path, FString& OutError, bool bInLooping)
{
    FSoundPCM Decoded;
    if (!SoundFile::DecodeFile(Path, Decoded, OutError))
    {
        return nullptr;
    }
    return CreateFromPCM(Outer, Name, std::move(Decoded), bInLooping);
}
