#pragma once
// ZorvFrankieLines: everything Frankie says and the radio says about him: greetings and thanks
// (by the greeting count), the apology, the special visit lines and the gift and stick radio
// lines. Pure functions; any thread.

#include "Engine/Core/CoreTypes.h"

namespace ZorvFrankieLines
{
/// The greeting line of a greeting count (after its increment), wrapped into 0..2.
FString GreetingLine(int32 Count);
/// The thank-you line of a greeting count, wrapped into 0..2.
FString ThankYouLine(int32 Count);
extern const char* const Apology;
extern const char* const ReturnGreeting;
extern const char* const StickGreeting;
extern const char* const StandoffLine;
extern const char* const StandoffNotice;
extern const char* const TooBusy;
extern const char* const Prompt;
/// The words of a note he leaves with Kevin's loot, and its card.
extern const char* const NoteText;
extern const char* const NoteTitle;
/// The card's body for a note's words (the default words when empty).
FString NoteBody(const FString& Text);
extern const char* const NotePrompt;
extern const char* const StickPrompt;
/// A worker's line on filing stick number Number.
FString StickFiledLine(int32 Number);
/// The radio line when he brings Thing (with its article) back from Kevin's dumpster.
FString ReturnRadioLine(const FString& Thing);
/// The radio line of gift number Gifts (1 for the first), with Thing (with its article) and Target.
FString GiftRadioLine(int32 Gifts, const FString& Thing, const FString& Target);
/// The radio line of a stick, by the sticks he left before it.
FString StickRadioLine(int32 SticksBefore);
} // namespace ZorvFrankieLines
