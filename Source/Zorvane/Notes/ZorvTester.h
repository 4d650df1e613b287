#pragma once
// FZorvTester: the playtester on this machine, who files the notes and sends the play time data.
// A random id that stays the same across runs, the name typed on the sign-in form, and two flags
// that remember the form was answered. Kept in "Playtester.json" in the saved folder (in a
// self-test run in its "AutoTest" folder, so tests never touch the tester's own file), read on
// first use and written whenever it changes. Game thread only, except ToJson on a copy.

#include "Engine/Core/CoreTypes.h"

#include <nlohmann/json.hpp>

struct FZorvTester
{
    /// GUID text; made anew when the file holds none or a malformed one.
    FString Id;
    /// The name as typed (untrimmed); empty when the tester skipped the sign-in form.
    FString Name;
    /// The sign-in form shown at a launch was answered (OK or SKIP).
    bool bAskedLaunch = false;
    /// The sign-in form shown at the first note was answered.
    bool bAskedF8 = false;
    /// The file has been read in this process.
    bool bLoaded = false;

    /// The process-wide record; the first call loads it.
    static FZorvTester& Get();
    /// Whether the record has a name that is not blank after trimming.
    static bool HasName();
    /// "Playtester.json" in the saved folder, or in its "AutoTest" folder in a self-test run.
    static FString GetFilePath();

    /// Reads the file into this record; a missing or malformed id is replaced and saved.
    void Load();
    /// Whether the sign-in form is still owed: at a launch (bFirstNote false) or at the first
    /// note. Before it answers yes it reads the file again: a second copy of the game on this
    /// machine (a host and its joined client in two windows) shares the file, and an answer
    /// given in that one counts here too; the form says "ONCE ONLY".
    static bool IsSignInDue(bool bFirstNote);
    /// Writes this record to the file (pretty-printed, tab indent, CR LF); false on failure,
    /// with a warning, and the record in memory unchanged.
    bool Save() const;
    /// {"id", "name" trimmed at both ends}: the "tester" member of notes and heartbeats.
    nlohmann::ordered_json ToJson() const;

    /// A new GUID in lower-case hexadecimal with hyphens (8-4-4-4-12). Any thread.
    static FString NewGuid();
    /// Whether Text is a GUID in one of the usual forms: 32 hex digits, plain or hyphenated
    /// 8-4-4-4-12, optionally in braces or parentheses, either letter case.
    static bool IsGuid(FStringView Text);
    /// Pretty-prints a JSON object as the stored files want it: tab indent, CR LF line ends.
    static FString ToStoredJson(const nlohmann::ordered_json& Object);
    /// Forgets the loaded record so the next Get reads the file again (tests).
    static void ResetForTests();

private:
    /// Takes the members the file holds into this record; false when it does not read as a
    /// JSON object (members missing or of another type leave their fields as they were).
    bool ReadFile();
};
