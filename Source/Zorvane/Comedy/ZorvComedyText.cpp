/*
 * Holds the comedy's written lines and the small functions that choose and shape them. A line is
 * chosen from a day or a count by remainder, not by chance, so the same number gives the same
 * words on every machine. The suggestion tables are handed out whole, and the choice from them is
 * left to the caller. Nothing here touches the world or keeps state beyond the constant tables.
 */
#include "Zorvane/Comedy/ZorvComedyText.h"

#include "Engine/Core/StringUtil.h"

#include <cmath>

namespace ZorvComedy
{
// The payroll pair stays out of the tables below, so a pick from those can't bring it up by
// accident.
const char* const PayrollSuggestion = "Put Frankie on payroll. He's earned it.";
const char* const PayrollReply = "Frankie cannot be put on payroll. Frankie is not an employee. Frankie has been told. Frankie said sorry, "
                                 "and left a stick. The stick has been logged.";

const TArray<FString>& GetCannedSuggestions()
{
    // The table is built on the first call and lives until the process ends, so callers may hold
    // on to the reference.
    static const TArray<FString> Table = {
        "More ladders.",
        "Could the hopper say thank you?",
        "A second hard hat, for the first hard hat.",
        "Can Kevin be made an employee?",
        "Please explain band 3.",
        "Chairs. Any chairs.",
        "Could the sign say a number other than zero?",
        "Hazard bonuses in money.",
        "A lift that also goes down.",
        "Less hole.",
        "More hole.",
        "Who is Rozo?",
        "Bread.",
        "Can we stop at thirty metres?",
        "Better coffee in the trailer.",
        "Paint the dumpster a happier green.",
        "Could Compliance come down for a look?",
        "A railing. Anywhere. Just one.",
    };
    return Table;
}

const TArray<FString>& GetSuggestionReplies()
{
    // The replies contain no number marks and can be shown as they stand.
    static const TArray<FString> Table = {
        "Thank you. It has been filed.",
        "Thank you. It has been filed under 'later'. 'Later' is a bin.",
        "Your suggestion has been reviewed by the Suggestion Review Committee. The committee is the box.",
        "Approved in principle. Principle has been informed. Principle is not in the budget.",
        "We forwarded your suggestion to head office. Head office forwarded it back. It is yours again.",
        "Your feedback is important to us. It has been placed in a slightly larger box.",
        "Suggestion accepted. Implementation is scheduled for the next fiscal century.",
        "Davozezu values your input. Davozezu values it at four cents.",
        "Your suggestion was eaten by Kevin before it could be read. We assume it was good.",
        "We tried this in 1994. Please see the Floor.",
        "Thank you. Your suggestion has been laminated.",
        "Noted. Also logged. Also, if we're honest, mostly ignored.",
        "This is a good idea. Accordingly, it has been escalated until it is no longer visible.",
        "Your suggestion has been converted into a hazard bonus coupon. Please do not try to redeem it.",
        "Compliance has read your suggestion twice. Compliance would like you to stop.",
        "Thank you. A working group has been formed. The working group is you. Good luck.",
        "Your suggestion has been shredded for packing material. It is now protecting a fragile shovel.",
        "Please resubmit on Form 7-B. Form 7-B is in the suggestion box.",
        "Rozo has read your suggestion. Rozo says 'fair'. Rozo is First Aid.",
        "Your suggestion has been added to the safety poster, in very small type, at the bottom.",
        "Redivaru Zaroraruza Do. accepts no liability for suggestions at any depth.",
        "Rejected, kindly. - Duruda",
        "Approved. Nothing will change, but approvingly.",
        "Yours is the 412th suggestion of its kind. They are all in a drawer. The drawer is full.",
        "Your suggestion was entered into the Employee of the Shift draw. The hopper won.",
        "Leadership has responded with a Leadership Moment. The cassette is in the post.",
        "We agree completely. Please dig harder while we agree.",
        "This needs a budget. The budget needs a suggestion. Please submit both at once.",
        "Filed. The filing cabinet is at the bottom of the shaft. Bring a torch.",
        "Thank you. Your suggestion is now company property, like everything else you touch.",
        "Head office asks: is this about band 3? If it is about band 3, it has not been received.",
        "Under review. The review is a man named Ray, and Ray left in 1995.",
        "Lovely handwriting. Not approved.",
        "Your suggestion was read aloud at the morning meeting. Nobody attends the morning meeting.",
        "We ran the numbers. The numbers ran away. Logged.",
    };
    return Table;
}

// The record picks one of four templates by its remainder. A record of 5 over 4 gives 5 % 4 = 1,
// the second template: "5 days without incident. That's a record. The old one was 4."
FString RecordLine(int32 NewRecord, int32 OldRecord)
{
    // The templates all say "days", so a record of one needs its own sentence. It names the old
    // record as zero without looking at OldRecord.
    if (NewRecord == 1)
    {
        return "A whole day without incident. That's a site record. The old record was zero, and it stood for a long time. Logged.";
    }
    static const char* const Lines[4] = {
        "New site record: {0} days without incident. The old record was {1}. I've ordered a cake. The cake is a coupon. Logged.",
        "{0} days without incident. That's a record. The old one was {1}. Head office asked if the sign is plugged in. It's a sign.",
        "Record: {0} days without incident, beating {1}. I've written it in pen. I'm told that was optimistic.",
        "{0} whole days, up from {1}. Nobody fell in anything. I'd say well done, but I'd jinx it. Logged.",
    };
    // The remainder of a negative number is negative in C++, so 4 is added and the remainder taken
    // again: -1 becomes 3 and the index stays within the table.
    const FString Line = Str::Replace(Lines[((NewRecord % 4) + 4) % 4], "{0}", Str::Printf("%d", NewRecord));
    return Str::Replace(Line, "{1}", Str::Printf("%d", OldRecord));
}

// Machines and people have tables of different length, so their notes repeat every four and every
// three days. Day 5 gives a machine entry 1, about breaks, and a person entry 2, "A person!".
FString EmployeeNote(int32 Day, bool bMachine)
{
    static const char* const Machine[4] = {
        "Never late. Never asked about band 3.",
        "Did not take a single break. Is a machine.",
        "Narrowly beat the crew. The crew is disappointed. The machine is not capable of it.",
        "Has never once been run over.",
    };
    static const char* const Person[3] = {
        "Narrowly beat the Delivery Hopper.",
        "The hopper has been told. The hopper is fine with it.",
        "A person! Logged, with some surprise.",
    };
    // Each divisor must match the length of its table; adding a note means changing both.
    return bMachine ? Machine[((Day % 4) + 4) % 4] : Person[((Day % 3) + 3) % 3];
}

// The notes come round every three days: day 4 gives entry 1, as day 1 did.
FString FrankieNote(int32 Day)
{
    static const char* const Notes[3] = {
        "Ineligible. Nominated anyway. Brought timber. Apologised for it.",
        "Not an employee. Turned up regardless. Said sorry the whole time.",
        "Not on payroll. Left a stick. The stick has been logged. He has been thanked. He apologised.",
    };
    return Notes[((Day % 3) + 3) % 3];
}

// Fills each line with as many words as fit and keeps the line breaks already in the text. With a
// Width of 9, "More hole please" becomes "More hole" and "please": the first two words take 4 + 1
// + 4 = 9, and the third would need 16.
FString WrapText(const FString& Text, int32 Width)
{
    TArray<FString> Lines;
    for (const FString& Paragraph : Str::Split(Text, "\n", false))
    {
        FString Line;
        for (const FString& Word : Str::Split(Paragraph, " ", true))
        {
            // The first word is taken without measuring it, so a word longer than Width stands
            // whole on its own line and no blank line is put before it.
            if (Line.empty())
            {
                Line = Word;
            }
            else if (int32(Line.size() + 1 + Word.size()) <= Width)
            {
                Line += " " + Word;
            }
            else
            {
                Lines.push_back(Line);
                Line = Word;
            }
        }
        // The last line of a paragraph is added even when empty, which keeps a blank paragraph as
        // a blank line.
        Lines.push_back(Line);
    }
    return Str::Join(Lines, "\n");
}

// Any amount above 0.01 litres gives at least one clod. The second comes at 18 litres and then one
// more for every further 12, so 30 litres give three.
int32 ClodsFromLitres(float Litres)
{
    if (Litres <= 0.01f)
    {
        return 0;
    }
    // lround rounds halves away from zero, so 18 litres make 3.5 into 4 and, halved, 2 clods,
    // while 17.9 litres round to 3 and the whole-number division leaves 1.
    const int32 N = int32(std::lround(double(Litres) / 6.0 + 0.5));
    return N < 2 ? 1 : N / 2;
}

FString FormatThousands(int64 N)
{
    const bool bNegative = N < 0;
    // The sign is taken off before grouping, since counting it as a digit would turn -123456 into
    // "-,123,456".
    const FString Digits = Str::Printf("%lld", static_cast<long long>(bNegative ? -N : N));
    FString Out;
    for (size_t I = 0; I < Digits.size(); ++I)
    {
        if (I > 0 && (Digits.size() - I) % 3 == 0)
        {
            Out += ',';
        }
        Out += Digits[I];
    }
    return bNegative ? "-" + Out : Out;
}
// The article follows the first letter in either case, not the sound of the word.
FString WithArticle(const FString& Name)
{
    // An empty name is treated as starting with a consonant, so its first character is never read.
    const char First = Name.empty() ? 'x' : Str::ToLowerChar(Name[0]);
    const bool bVowel = First == 'a' || First == 'e' || First == 'i' || First == 'o' || First == 'u';
    return (bVowel ? "an " : "a ") + Name;
}

// Thing goes in as given, and the templates supply no article, so "a shovel" reads right where
// "shovel" would not. Four thefts give 4 % 3 = 1, the "Prime suspect" line.
FString KevinTheftLine(int32 Thefts, const FString& Thing)
{
    static const char* const Lines[3] = {
        "Kevin has taken {0}. It's in his dumpster. He doesn't need it. He just likes it to be his. Logged.",
        "Missing from the site: {0}. Prime suspect: Kevin. Only suspect: Kevin. Try the dumpster.",
        "Kevin's been through the camp again. Gone: {0}. Check the dumpster. Wear gloves.",
    };
    FString Line = Lines[((Thefts % 3) + 3) % 3];
    // Every template must contain the mark, because the position found is used unchecked. The 3
    // below is the mark's length.
    const size_t At = Line.find("{0}");
    return Line.replace(At, 3, Thing);
}
} // namespace ZorvComedy
