/*
 * Offers static helpers for travel options, world lookups, deferred spawning, level travel, pause,
 * time and save slots. The lookups go through GetWorldFromContext and answer null, zero, false or
 * empty when there is no world, so callers need not check first. The slot functions take their
 * file path from GetSaveSlotPath, whose empty result means the name was refused. Saving and
 * loading pass through the in-memory functions, which do the conversion to and from bytes.
 */
#include "Engine/World/GameplayStatics.h"

#include "Engine/Core/FileManager.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/TaggedArchive.h"
#include "Engine/World/Engine.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/GameInstance.h"
#include "Engine/World/GameModeBase.h"
#include "Engine/World/GameStateBase.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/SaveGame.h"
#include "Engine/World/World.h"


DEFINE_LOG_CATEGORY_STATIC(LogGameplayStatics, Log, All)

namespace
{
TArray<FString> SplitOptions(const FString& Options)
{
    return Str::Split(Options, "?", true);
}
} // namespace

// The first match wins and keys ignore case: in "?listen?seed=42", "Seed" gives "42". A bare flag
// such as "listen" gives an empty string, just like a missing key; HasOption tells the two apart.
FString UGameplayStatics::ParseOption(const FString& Options, const FString& Key)
{
    for (const FString& Part : SplitOptions(Options))
    {
        // Splits at the first '=', so a value may itself contain one: "a=b=c" has key "a" and
        // value "b=c". The key is trimmed but the value is not.
        const size_t Eq = Part.find('=');
        const FStringView PartKey = Str::Trim(Eq == FString::npos ? FStringView(Part) : FStringView(Part).substr(0, Eq));
        if (Str::EqualsIgnoreCase(PartKey, Key))
        {
            return Eq == FString::npos ? FString() : Part.substr(Eq + 1);
        }
    }
    return FString();
}

bool UGameplayStatics::HasOption(const FString& Options, const FString& Key)
{
    for (const FString& Part : SplitOptions(Options))
    {
        const size_t Eq = Part.find('=');
        const FStringView PartKey = Str::Trim(Eq == FString::npos ? FStringView(Part) : FStringView(Part).substr(0, Eq));
        if (Str::EqualsIgnoreCase(PartKey, Key))
        {
            return true;
        }
    }
    return false;
}

// Default covers both a missing key and a value that does not parse. No range is applied, so
// callers must check the limits they need.
int32 UGameplayStatics::GetIntOption(const FString& Options, const FString& Key, int32 Default)
{
    if (!HasOption(Options, Key))
    {
        return Default;
    }
    TOptional<int32> Value = Str::ToInt32(ParseOption(Options, Key));
    return Value ? *Value : Default;
}

UWorld* UGameplayStatics::GetWorldFromContext(const UObject* WorldContextObject)
{
    return WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
}

UGameInstance* UGameplayStatics::GetGameInstance(const UObject* WorldContextObject)
{
    UWorld* World = GetWorldFromContext(WorldContextObject);
    return World ? World->GetGameInstance() : nullptr;
}

AGameModeBase* UGameplayStatics::GetGameMode(const UObject* WorldContextObject)
{
    UWorld* World = GetWorldFromContext(WorldContextObject);
    return World ? World->GetAuthGameMode() : nullptr;
}

AGameStateBase* UGameplayStatics::GetGameState(const UObject* WorldContextObject)
{
    UWorld* World = GetWorldFromContext(WorldContextObject);
    return World ? World->GetGameState() : nullptr;
}

// PlayerIndex is a position among the non-null controllers, not a player id. With null, A, B in
// the list, index 1 is B, and the index of B changes if A goes away.
APlayerController* UGameplayStatics::GetPlayerController(const UObject* WorldContextObject, int32 PlayerIndex)
{
    UWorld* World = GetWorldFromContext(WorldContextObject);
    if (!World || PlayerIndex < 0)
    {
        return nullptr;
    }
    int32 Index = 0;
    for (const TObjectPtr<APlayerController>& Controller : World->GetPlayerControllers())
    {
        if (APlayerController* PC = Controller.Get())
        {
            if (Index++ == PlayerIndex)
            {
                return PC;
            }
        }
    }
    return nullptr;
}

APawn* UGameplayStatics::GetPlayerPawn(const UObject* WorldContextObject, int32 PlayerIndex)
{
    APlayerController* PC = GetPlayerController(WorldContextObject, PlayerIndex);
    return PC ? PC->GetPawn() : nullptr;
}

void UGameplayStatics::GetAllActorsOfClass(const UObject* WorldContextObject, UClass* ActorClass, TArray<AActor*>& OutActors)
{
    // Cleared before the checks, so a failed call does not leave the caller's old contents behind.
    OutActors.clear();
    UWorld* World = GetWorldFromContext(WorldContextObject);
    // The null class check matters: TActorIterator would take null to mean AActor and return every
    // actor in the world.
    if (!World || !ActorClass)
    {
        return;
    }
    for (TActorIterator<AActor> It(World, ActorClass); It; ++It)
    {
        OutActors.push_back(*It);
    }
}

// Gives the first live match in spawn order, without walking on to the rest. A null class is
// refused for the same reason as in GetAllActorsOfClass.
AActor* UGameplayStatics::GetActorOfClass(const UObject* WorldContextObject, UClass* ActorClass)
{
    UWorld* World = GetWorldFromContext(WorldContextObject);
    if (!World || !ActorClass)
    {
        return nullptr;
    }
    TActorIterator<AActor> It(World, ActorClass);
    return It ? *It : nullptr;
}

FString UGameplayStatics::GetCurrentLevelName(const UObject* WorldContextObject, bool)
{
    UWorld* World = GetWorldFromContext(WorldContextObject);
    return World ? World->GetMapName() : FString();
}

// The first half of a two-step spawn: the caller sets up the returned actor and then passes it to
// FinishSpawningActor. May return null.
AActor* UGameplayStatics::BeginDeferredActorSpawnFromClass(const UObject* WorldContextObject, UClass* ActorClass, const FTransform& SpawnTransform,
                                                          ESpawnActorCollisionHandlingMethod Handling, AActor* Owner)
{
    UWorld* World = GetWorldFromContext(WorldContextObject);
    if (!World)
    {
        return nullptr;
    }
    FActorSpawnParameters Params;
    Params.Owner = Owner;
    Params.SpawnCollisionHandlingOverride = Handling;
    Params.bDeferConstruction = true;
    return World->SpawnActor(ActorClass, &SpawnTransform, Params);
}

// Accepts null, so the result of a failed first step can be passed straight in.
AActor* UGameplayStatics::FinishSpawningActor(AActor* Actor, const FTransform& SpawnTransform)
{
    if (Actor)
    {
        Actor->FinishSpawning(SpawnTransform);
    }
    return Actor;
}

void UGameplayStatics::OpenLevel(const UObject* WorldContextObject, const FString& LevelName, bool bAbsolute, const FString& Options)
{
    UWorld* World = GetWorldFromContext(WorldContextObject);
    FString URL = LevelName;
    if (!Options.empty())
    {
        // Adds the '?' when the caller left it out: "Cave" with "seed=42" or "?seed=42" becomes
        // "Cave?seed=42".
        URL += Options[0] == '?' ? Options : "?" + Options;
    }
    if (World)
    {
        // The world handles the travel when there is one; otherwise the request goes to the
        // engine. With neither, the call does nothing.
        World->ServerTravel(URL, bAbsolute);
    }
    else if (GEngine)
    {
        GEngine->RequestTravel(URL, bAbsolute);
    }
}

bool UGameplayStatics::SetGamePaused(const UObject* WorldContextObject, bool bPaused)
{
    // Goes through the first player's controller when there is one and returns its answer, so a
    // refusal reaches the caller. Without a controller the world is paused directly.
    APlayerController* PC = GetPlayerController(WorldContextObject, 0);
    if (PC)
    {
        return PC->SetPause(bPaused);
    }
    UWorld* World = GetWorldFromContext(WorldContextObject);
    if (!World)
    {
        return false;
    }
    World->SetPaused(bPaused);
    return true;
}

bool UGameplayStatics::IsGamePaused(const UObject* WorldContextObject)
{
    UWorld* World = GetWorldFromContext(WorldContextObject);
    return World && World->IsPaused();
}

double UGameplayStatics::GetTimeSeconds(const UObject* WorldContextObject)
{
    UWorld* World = GetWorldFromContext(WorldContextObject);
    return World ? World->GetTimeSeconds() : 0.0;
}

double UGameplayStatics::GetRealTimeSeconds(const UObject* WorldContextObject)
{
    UWorld* World = GetWorldFromContext(WorldContextObject);
    return World ? World->GetRealTimeSeconds() : 0.0;
}

float UGameplayStatics::GetWorldDeltaSeconds(const UObject* WorldContextObject)
{
    UWorld* World = GetWorldFromContext(WorldContextObject);
    return World ? World->GetDeltaSeconds() : 0.f;
}

// --- Save games ---------------------------------------------------------------------------

USaveGame* UGameplayStatics::CreateSaveGameObject(UClass* SaveGameClass)
{
    // The class is checked before anything is created, so a class outside the USaveGame family
    // gives null and a warning.
    if (!SaveGameClass || !SaveGameClass->IsChildOf(USaveGame::StaticClass()))
    {
        UE_LOG(LogGameplayStatics, Warning, "CreateSaveGameObject: %s is not a save game class.", SaveGameClass ? SaveGameClass->GetName().c_str() : "null");
        return nullptr;
    }
    return NewObject<USaveGame>(nullptr, SaveGameClass);
}

// False for a null object as well as for a failed conversion.
bool UGameplayStatics::SaveGameToMemory(USaveGame* SaveGameObject, TArray<uint8>& OutBytes)
{
    return SaveGameObject && FTaggedArchive::SaveObject(SaveGameObject, OutBytes);
}

USaveGame* UGameplayStatics::LoadGameFromMemory(const TArray<uint8>& Bytes)
{
    return Cast<USaveGame>(FTaggedArchive::LoadObject(Bytes, USaveGame::StaticClass()));
}

// Allows a fixed set of ASCII characters and nothing else, so path separators and accented letters
// are refused. "Slot 1" passes the loop; "a/b" fails at the slash, and "../x" already fails on its
// leading dot.
bool UGameplayStatics::IsSafeSlotName(const FString& SlotName)
{
    if (SlotName.empty() || SlotName.size() > 100 || SlotName[0] == '.' || SlotName[0] == ' ')
    {
        return false;
    }
    for (char C : SlotName)
    {
        const bool bOk = (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == ' ' || C == '-' || C == '_' || C == '.';
        if (!bOk)
        {
            return false;
        }
    }
    // The check is made on the name with its extension, since that is the file name that reaches
    // the disk.
    return FPaths::IsSafeFileName(SlotName + ".sav");
}

FString UGameplayStatics::GetSaveGamesDir()
{
    return FPaths::SaveGamesDir();
}

// The single place where a slot name becomes a path. An empty result means refused, and callers
// must test for it before touching the disk.
FString UGameplayStatics::GetSaveSlotPath(const FString& SlotName)
{
    if (!IsSafeSlotName(SlotName))
    {
        return FString();
    }
    return GetSaveGamesDir() + "/" + SlotName + ".sav";
}

bool UGameplayStatics::SaveGameToSlot(USaveGame* SaveGameObject, const FString& SlotName, int32)
{
    const FString Path = GetSaveSlotPath(SlotName);
    if (Path.empty())
    {
        // A refused name may hold anything, so control characters are removed before it is logged.
        // Later messages print the name as it is, because it has passed the check.
        UE_LOG(LogGameplayStatics, Warning, "Refused save slot name '%s': use letters, digits, spaces, '-', '_' and '.'.",
               Str::StripControlChars(SlotName).c_str());
        return false;
    }
    TArray<uint8> Bytes;
    // Converted fully in memory first, so an object that cannot be saved leaves the slot's
    // previous file untouched.
    if (!SaveGameToMemory(SaveGameObject, Bytes))
    {
        return false;
    }
    FFileManager::Get().MakeDirectory(GetSaveGamesDir(), true);
    // Through a temporary file, so a crash mid-write never leaves half a save in the slot.
    if (!FFileManager::Get().WriteFileAtomic(Bytes.data(), Bytes.size(), Path))
    {
        UE_LOG(LogGameplayStatics, Error, "Could not write save slot '%s' (%s).", SlotName.c_str(), Path.c_str());
        return false;
    }
    return true;
}

USaveGame* UGameplayStatics::LoadGameFromSlot(const FString& SlotName, int32)
{
    const FString Path = GetSaveSlotPath(SlotName);
    if (Path.empty())
    {
        UE_LOG(LogGameplayStatics, Warning, "Refused save slot name '%s'.", Str::StripControlChars(SlotName).c_str());
        return nullptr;
    }
    TArray<uint8> Bytes;
    // A missing or unloadable file gives null without a log line, since an empty slot is a normal
    // case; bytes that load but cannot be decoded are warned about below.
    if (!FFileManager::Get().FileExists(Path) || !FFileManager::Get().LoadFileToArray(Bytes, Path))
    {
        return nullptr;
    }
    USaveGame* Loaded = LoadGameFromMemory(Bytes);
    if (!Loaded)
    {
        UE_LOG(LogGameplayStatics, Warning, "Save slot '%s' could not be read.", SlotName.c_str());
    }
    return Loaded;
}

// Looks for the file alone and does not read it, so LoadGameFromSlot can still return null after a
// true here.
bool UGameplayStatics::DoesSaveGameExist(const FString& SlotName, int32)
{
    const FString Path = GetSaveSlotPath(SlotName);
    return !Path.empty() && FFileManager::Get().FileExists(Path);
}

// True means a file was there and has been deleted; an empty slot and a refused name both give
// false.
bool UGameplayStatics::DeleteGameInSlot(const FString& SlotName, int32)
{
    const FString Path = GetSaveSlotPath(SlotName);
    return !Path.empty() && FFileManager::Get().FileExists(Path) && FFileManager::Get().Delete(Path);
}
