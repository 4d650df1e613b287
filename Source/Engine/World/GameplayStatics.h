#pragma once
// UGameplayStatics: the helpers game code reaches for by name: travel options, the world's
// framework objects, spawning helpers, pause, time and save games. All static; game thread
// only. WorldContextObject is any object in a world (or the world itself).

#include "Engine/Core/Math/Transform.h"
#include "Engine/Object/Object.h"
#include "Engine/World/EngineTypes.h"

class AActor;
class ACharacter;
class AGameModeBase;
class AGameStateBase;
class APawn;
class APlayerController;
class UClass;
class UGameInstance;
class UObject;
class USaveGame;
class UWorld;

class UGameplayStatics
{
public:
    // --- Travel options ("?listen?seed=42") ---
    /// The value of Key= in Options (key case-insensitive); empty when absent or a bare switch.
    static FString ParseOption(const FString& Options, const FString& Key);
    /// Whether Key is present, as "?Key" or "?Key=value".
    static bool HasOption(const FString& Options, const FString& Key);
    /// The value of Key as a whole number, or Default when absent or not a number.
    static int32 GetIntOption(const FString& Options, const FString& Key, int32 Default);

    // --- Framework objects ---
    static UWorld* GetWorldFromContext(const UObject* WorldContextObject);
    static UGameInstance* GetGameInstance(const UObject* WorldContextObject);
    static AGameModeBase* GetGameMode(const UObject* WorldContextObject);
    static AGameStateBase* GetGameState(const UObject* WorldContextObject);
    static APlayerController* GetPlayerController(const UObject* WorldContextObject, int32 PlayerIndex);
    static APawn* GetPlayerPawn(const UObject* WorldContextObject, int32 PlayerIndex);
    /// The player's pawn when it is a character. A template so that this floor needs no
    /// character class: the physics layer's ACharacter is complete where this is called.
    template <typename TCharacter = ACharacter>
    static TCharacter* GetPlayerCharacter(const UObject* WorldContextObject, int32 PlayerIndex)
    {
        return Cast<TCharacter>(GetPlayerPawn(WorldContextObject, PlayerIndex));
    }
    static void GetAllActorsOfClass(const UObject* WorldContextObject, UClass* ActorClass, TArray<AActor*>& OutActors);
    static AActor* GetActorOfClass(const UObject* WorldContextObject, UClass* ActorClass);
    static FString GetCurrentLevelName(const UObject* WorldContextObject, bool bRemovePrefixString = true);

    // --- Spawning ---
    static AActor* BeginDeferredActorSpawnFromClass(const UObject* WorldContextObject, UClass* ActorClass, const FTransform& SpawnTransform,
                                                     ESpawnActorCollisionHandlingMethod Handling = ESpawnActorCollisionHandlingMethod::Undefined,
                                                     AActor* Owner = nullptr);
    static AActor* FinishSpawningActor(AActor* Actor, const FTransform& SpawnTransform);

    // --- Travel, pause, time ---
    /// Opens a map ("L_Site", options without the leading '?' or with it) at the end of the frame.
    static void OpenLevel(const UObject* WorldContextObject, const FString& LevelName, bool bAbsolute = true, const FString& Options = FString());
    static bool SetGamePaused(const UObject* WorldContextObject, bool bPaused);
    static bool IsGamePaused(const UObject* WorldContextObject);
    static double GetTimeSeconds(const UObject* WorldContextObject);
    static double GetRealTimeSeconds(const UObject* WorldContextObject);
    static float GetWorldDeltaSeconds(const UObject* WorldContextObject);

    // --- Save games ---
    /// A new save object of SaveGameClass (a USaveGame); null for another class.
    static USaveGame* CreateSaveGameObject(UClass* SaveGameClass);
    /// Writes the object's tagged archive into OutBytes.
    static bool SaveGameToMemory(USaveGame* SaveGameObject, TArray<uint8>& OutBytes);
    /// Reads a save object from bytes; null (logged) when they are no valid save.
    static USaveGame* LoadGameFromMemory(const TArray<uint8>& Bytes);
    /// Writes "<SaveGames>/<SlotName>.sav" through a temporary file. Slot names come from
    /// outside: only letters, digits, ' ', '-', '_' and '.' (not leading) are accepted, up to
    /// 100 characters; others are refused with a log line.
    static bool SaveGameToSlot(USaveGame* SaveGameObject, const FString& SlotName, int32 UserIndex = 0);
    static USaveGame* LoadGameFromSlot(const FString& SlotName, int32 UserIndex = 0);
    static bool DoesSaveGameExist(const FString& SlotName, int32 UserIndex = 0);
    static bool DeleteGameInSlot(const FString& SlotName, int32 UserIndex = 0);
    /// Whether SlotName is acceptable as a slot (see SaveGameToSlot).
    static bool IsSafeSlotName(const FString& SlotName);
    /// The file a slot is stored in; empty for an unsafe slot name.
    static FString GetSaveSlotPath(const FString& SlotName);
    /// The SaveGames folder of the saved folder (FPaths::SaveGamesDir).
    static FString GetSaveGamesDir();
};
