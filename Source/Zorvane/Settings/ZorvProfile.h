#pragma once
// ZorvProfile: the player's own identity outside any site, kept in the game user settings file:
// "Zorvane.Player" holds "Name"; "Zorvane.Look" holds "Look", "Unlocked" (cosmetic unlock keys
// separated by ","), "SeenFile" and "LastBadge".
//
// The character-editor self-test takes a snapshot of the profile before it edits it (Load) and
// writes it back afterwards (Save), so that a test run leaves the player's file as it was. A run
// that may not write the player's files (ZorvSettings::CanWriteUserConfig) writes nothing here.
// Game thread only.

#include "Engine/Core/CoreTypes.h"

namespace ZorvProfile
{
inline constexpr const char* PlayerSection = "Zorvane.Player";
inline constexpr const char* LookSection = "Zorvane.Look";

/// The process-wide snapshot.
struct FSnapshot
{
    bool bLoaded = false;
    FString Look;
    FString Unlocked;
    FString Name;
    bool bSeenFile = false;
};
const FSnapshot& GetSnapshot();

/// Takes the snapshot, once: a second call keeps the first until Save.
void Load();
/// Writes the snapshot back and forgets it; nothing without a prior Load. A key whose snapshot
/// is empty ("Name", "Look") is removed; "Unlocked" is written even when empty.
void Save();

bool GetSeenFile();
/// Writes and flushes at once.
void SetSeenFile(bool bSeen);
/// True for an empty key, else when the key is one of the "Unlocked" entries (any letter case).
bool IsUnlocked(FStringView Key);
/// Empties "Unlocked".
void ClearUnlocks();
/// The badge number of the player's last site; 0 when none is stored.
int32 GetLastBadge();

/// Forgets the snapshot (tests).
void ResetForTests();
} // namespace ZorvProfile
