#pragma once
// ZorvProfile: the player's own name as this machine knows it, the cleaning every name gets
// before it reaches a name tag, a crew board or another player's screen, and the rest of the
// player's identity outside any site, kept in the game user settings file: "Zorvane.Player"
// holds "Name" and "Id" (the player's own id, below); "Zorvane.Look" holds "Look", "Unlocked" (cosmetic unlock keys separated by ","),
// "SeenFile" and "LastBadge".
//
// A run that may not write the player's files (ZorvSettings::CanWriteUserConfig: a self-test)
// keeps every profile write in a copy inside the process instead, so the run reads back what it
// wrote and the player's file is never touched.
//
// The character-editor self-test takes a snapshot of the profile before it edits it (Load) and
// writes it back afterwards (Save), so that a test run leaves the player's file as it was.
// Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Zorvane/Player/ZorvLook.h"

namespace ZorvProfile
{
/// Names are at most this many characters long.
inline constexpr int32 MaxNameChars = 16;
/// Keeps letters and digits of any alphabet and space, "-", "." and "_"; trims white space at
/// both ends and cuts to 16 characters. With bCapitalise a first a..z becomes upper case.
FString CleanName(const FString& Raw, bool bCapitalise);
/// The player's name: "ZorvName=" on the command line (the login name when empty), else the
/// "Name" of "Zorvane.Player" in the user settings, else the login name; cleaned, capitalised.
FString GetPlayerName();

/// The player's own id, which the host knows them by (badge, kit, crew record), whatever name
/// they log in under: 32 lower-case hex digits (128 random bits), made the first time it is
/// asked for and kept as "Id" in "Zorvane.Player". A kept value of another form is replaced.
/// Read once a run, so the run keeps one id whatever another copy of the game writes.
FString GetPlayerId();
/// Whether Text has the form of a player id.
bool IsPlayerId(FStringView Text);
/// A new random player id.
FString MakePlayerId();
inline constexpr size_t PlayerIdChars = 32;

/// Whether the player has opened the employee file once (the front end's HR memo then stays
/// down). Setting it writes and flushes at once.
bool GetSeenFile();
void SetSeenFile(bool bSeen);
/// The badge number the player last wore on a site; 0 when none is on file.
int32 GetLastBadge();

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

/// True for an empty key, else when the key is one of the "Unlocked" entries (any letter case).
bool IsUnlocked(FStringView Key);
/// Empties "Unlocked".
void ClearUnlocks();
/// Appends Key to "Unlocked"; false for an empty key or one already there.
bool GrantUnlock(FStringView Key);
/// Writes "LastBadge" when it differs.
void SetLastBadge(int32 Badge);

/// The profile's look ("Look"; the default look when absent), named with the player's name.
FZorvLook LoadLook();
/// Writes a cleaned copy as "Look" without its name, and the name as the player's "Name".
void SaveLook(const FZorvLook& Look);
/// Removes "Look": the profile then holds no look of its own, as on a first launch.
void ForgetLook();
bool HasSavedLook();
/// A row without an unlock key, or one whose key the profile holds.
bool IsPieceUnlocked(const FZorvLookPiece& Row);

/// Forgets the snapshot and the id read this run (tests).
void ResetForTests();
} // namespace ZorvProfile
