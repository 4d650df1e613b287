#pragma once
// The front-end self-tests of the menu's look and sound, run from the menu visit's automation
// and ended on the menu:
//   "aspectmenu"  the title, the main menu, NEW SITE, the VIDEO tab and the employee file shot
//                 under the game viewport's size ("1920x1080_00_title"), so runs at different
//                 window sizes give comparable sets of pictures.
//   "menu"        the whole front end, menu side: the attract site and its machines, the fonts,
//                 the title, gamepad and keyboard focus, the frame time, the six camera shots,
//                 the pits digging on and backfilling, SITES, JOIN with a bad address, a relaxed
//                 NEW SITE; back from the site, CONTINUE offers it with its name, settings,
//                 thumbnail and seed, the screensaver starts, a join where nobody hosts fails
//                 clearly, and a click on CONTINUE loads the site again.
//   "menuquiet"   listens to the main menu for 100 s: the attract site behind it plays no
//                 gameplay sound, keeps a soft ambient bed, keeps its loops quiet and digs only
//                 softly and now and then.
// Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Zorvane/FX/ZorvFXSubsystem.h"

class FZorvMenuAutoTest;

namespace ZorvMenuScripts
{
/// One tick of "aspectmenu".
void StepAspectMenu(FZorvMenuAutoTest& Run, float DeltaSeconds);
/// One tick of "menu" on the menu (both visits, by the run's stage).
void StepMenu(FZorvMenuAutoTest& Run, float DeltaSeconds);
/// One tick of "menuquiet".
void StepMenuQuiet(FZorvMenuAutoTest& Run, float DeltaSeconds);
} // namespace ZorvMenuScripts

namespace ZorvAutoTestMenuQuiet
{
/// A tally of sounds by their "name [source]" key, in the order each key first came.
using FSoundCounts = TArray<TPair<FString, int32>>;
void CountSound(FSoundCounts& Counts, const FString& Key);
/// "key xN" entries joined by ", "; "none" when empty.
FString JoinSoundCounts(const FSoundCounts& Counts);

/// What a stretch of the sound history holds.
struct FQuietReport
{
    FSoundCounts Played;
    FSoundCounts KeptSilent;
    /// Audible sounds that belong to play, not to the background.
    FSoundCounts Gameplay;
    /// Far-off digs louder than 0.25 ("name 0.40").
    TArray<FString> LoudDigs;
    /// Far-off digs less than 2 s after the one before.
    int32 CloseDigs = 0;
};
/// Sorts every record: audible or kept silent, gameplay or background (ambience, loops, the
/// far-off dig, the device's digging sounds), and the far-off digs' loudness and spacing.
FQuietReport ReadHistory(const TArray<FZorvSoundRecord>& History);
/// A playing loop is too loud above 0.5 when it is ambience ("AMB_"), above 0.2 otherwise.
bool IsLoopTooLoud(const FString& SoundName, float Level);
/// The volume scale the menu gave Component's loop, or none when it gave it none.
const float* FindSoundEntry(const TMap<TWeakObjectPtr<UAudioComponent>, float>& Scales, UAudioComponent* Component);
} // namespace ZorvAutoTestMenuQuiet
