#pragma once
// The comedy director's words: the canned suggestions and Compliance's replies, the record
// lines and award notes, and the little text helpers they are written with. Pure functions and
// tables built once on first use; any thread.

#include "Engine/Core/CoreTypes.h"

namespace ZorvComedy
{
/// The 18 suggestions the company files for a worker, index 0 first.
const TArray<FString>& GetCannedSuggestions();
/// Compliance's 35 replies, index 0 first.
const TArray<FString>& GetSuggestionReplies();
/// The one suggestion made after Frankie has been met, and its one reply.
extern const char* const PayrollSuggestion;
extern const char* const PayrollReply;

/// The radio line of a new record of NewRecord days (old record OldRecord).
FString RecordLine(int32 NewRecord, int32 OldRecord);
/// The employee-of-the-shift note of Day, for a machine or a person.
FString EmployeeNote(int32 Day, bool bMachine);
/// Frankie's nomination note of Day.
FString FrankieNote(int32 Day);

/// "an Opal", "a shovel": "an" before a name beginning with a, e, i, o or u in either case,
/// "a" otherwise (an empty name too).
FString WithArticle(const FString& Name);
/// Kevin's radio line after a later theft of Thing (with its article), by the theft count.
FString KevinTheftLine(int32 Thefts, const FString& Thing);

/// Text wrapped at blanks into lines of at most Width characters; paragraphs (split at "\n",
/// empty ones kept) each start a line; a word longer than Width stands alone on its line.
FString WrapText(const FString& Text, int32 Width);
/// The clods a number of litres makes for the award note (0 for 0.01 litres or less).
int32 ClodsFromLitres(float Litres);
/// N's digits with "," every three from the right: 1234567 gives "1,234,567".
FString FormatThousands(int64 N);
} // namespace ZorvComedy
