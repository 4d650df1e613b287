/*
 * Holds the spoken and radio text and picks among variants by a running count. Wrap turns a count
 * into an index, so the variants come round in a fixed order without any stored state or random
 * draw. The fixed lines are plain literals, while those with a number, a thing or a target are
 * built afresh on each call.
 */
#include "Zorvane/Critters/ZorvFrankieLines.h"

#include <string>

namespace ZorvFrankieLines
{
namespace
{
int32 Wrap(int32 Value, int32 Count)
{
    // In C++ the remainder keeps the sign of Value: -1 % 3 is -1, and adding 3 makes it 2. Count
    // must be above 0.
    return ((Value % Count) + Count) % Count;
}

void ReplaceAll(FString& Line, const FString& Key, const FString& With)
{
    // The search resumes after the inserted text, so a replacement that contains the key isn't
    // expanded again and the loop ends. Key must not be empty, since an empty one matches
    // everywhere.
    for (size_t At = Line.find(Key); At != FString::npos; At = Line.find(Key, At + With.size()))
    {
        Line.replace(At, Key.size(), With);
    }
}
} // namespace

// Constants at namespace scope are private to their source file by default; the extern
// declarations in the header are what let other files link to these.
const char* const Apology = "Frankie (not an employee): \"Sorry! My fault. I was in the way. Sorry.\"";
const char* const ReturnGreeting = "Frankie (not an employee): \"Sorry about Kevin. He means well. He doesn't, but. Sorry.\"";
const char* const StickGreeting =
    "Frankie (not an employee): \"Sorry, it's just the one stick this time. It's a good stick. Sorry.\"";
const char* const StandoffLine = "Frankie (not an employee): \"Sorry, Kevin. Sorry. Just need the one thing back. Sorry.\"";
const char* const StandoffNotice =
    "Frankie and Kevin are having a standoff at the dumpster. Frankie has apologised twice. Kevin has not.";
const char* const TooBusy = "Frankie (not an employee): \"Oh, it's all very busy here. I'll take it home. Sorry!\"";
const char* const Prompt = "Frankie (not an employee)   [E] say thanks";

// Used both on the card and in the radio line that quotes it, so a change here alters both.
const char* const NoteText = "Sorry about Kevin. \u2014F";
const char* const NoteTitle = "A NOTE, IN PENCIL";
const char* const NotePrompt = "A note from Frankie   [E] read it";
const char* const StickPrompt = "One of Frankie's sticks   [E] log it as an asset";

FString NoteBody(const FString& Text)
{
    // Empty words fall back to the default, and the postscript follows in either case.
    return (Text.empty() ? FString(NoteText) : Text) + "\n\n(On the back, smaller: \"P.S. Sorry about the note.\")";
}

FString StickFiledLine(int32 Number)
{
    return "Stick #" + std::to_string(Number) +
           " entered in the asset register (Timber, Miscellaneous, Gnawed). Frankie would be so pleased.";
}

FString ReturnRadioLine(const FString& Thing)
{
    return "Frankie has brought back " + Thing + " from Kevin's dumpster. There's a note: '" + NoteText +
           "'. Kevin did not authorise this. Logged.";
}

FString GreetingLine(int32 Count)
{
    static const char* const Lines[3] = {
        "Frankie (not an employee): \"Sorry! Sorry. Just dropping this off. Sorry.\"",
        "Frankie (not an employee): \"Oh, sorry, didn't see you there. Brought you a little something. Sorry.\"",
        "Frankie (not an employee): \"Sorry to bother you, eh. Won't be a minute. Sorry.\"",
    };
    // The count is used as it comes: 1 picks the second line, and the first comes up at 0, 3 and
    // 6.
    return Lines[Wrap(Count, 3)];
}

FString ThankYouLine(int32 Count)
{
    static const char* const Lines[3] = {
        "Frankie (not an employee): \"No, thank YOU. Sorry.\"",
        "Frankie (not an employee): \"Oh, you're welcome! Sorry. You're welcome.\"",
        "Frankie (not an employee): \"It's nothing, eh. Sorry it's not more.\"",
    };
    return Lines[Wrap(Count, 3)];
}

FString GiftRadioLine(int32 Gifts, const FString& Thing, const FString& Target)
{
    static const char* const Lines[4] = {
        "Frankie has submitted a timesheet. Frankie is not on payroll. Logged.",
        "Frankie has left {0} by {1}. Unrequested. Unbilled. Head office is unsettled. Logged.",
        "Another delivery from Frankie: {0}. He filled in the delivery note himself. Twice. Logged.",
        "Frankie has submitted a timesheet. Again. Frankie is still not on payroll. Logged.",
    };
    // Gifts starts at 1, hence the minus one: gift 1 takes the first line, gift 4 the last and
    // gift 5 the first again. Two of the lines have no placeholders, so Thing and Target leave no
    // trace in them.
    FString Line = Lines[Wrap(Gifts - 1, 4)];
    ReplaceAll(Line, "{0}", Thing);
    ReplaceAll(Line, "{1}", Target);
    return Line;
}

FString StickRadioLine(int32 SticksBefore)
{
    static const char* const Lines[3] = {
        "Frankie has donated one stick. I've entered it in the asset register. Asset class: stick. Logged.",
        "One (1) stick, from Frankie. Logged, tagged and insured. The insurance cost more than the stick.",
        "Frankie's left another stick. Head office would like to know what it's for. So would I. Logged.",
    };
    // Takes the count before this stick, so the first stick passes 0 and needs no minus one.
    return Lines[Wrap(SticksBefore, 3)];
}
} // namespace ZorvFrankieLines
