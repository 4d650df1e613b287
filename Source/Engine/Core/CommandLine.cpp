/*
 * Holds the process command line in two forms, one joined line and a list of separate arguments,
 * and reads options, switches and the first free argument out of any such line. Setting it from
 * argv quotes arguments that contain spaces, so that splitting the joined line finds the same
 * words again. The parsing functions share one tokenizer behind a small per-thread cache and work
 * on words that still carry their quotes, which they strip only from what they return. The getters
 * return references into the shared state, which the next Set changes.
 */
#include "Engine/Core/CommandLine.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/StringUtil.h"


namespace
{
struct FCommandLineState
{
    FString Line;
    FString Program;
    TArray<FString> Args;
};

FCommandLineState& State()
{
    static FCommandLineState S;
    return S;
}

bool IsOptionNameChar(char C)
{
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '_' || C == '.';
}

// "Name=..." or "-Name=..." where Name is made of option-name characters only; a travel URL
// ("L_Site?listen?seed=42") has other characters before its first '=' and is no option.
bool IsOptionWord(FStringView Word)
{
    // Any leading dash is enough, so a lone "-" is also never taken for a free argument.
    if (!Word.empty() && Word[0] == '-')
    {
        return true;
    }
    const size_t Eq = Word.find('=');
    if (Eq == FStringView::npos || Eq == 0)
    {
        return false;
    }
    for (size_t I = 0; I < Eq; ++I)
    {
        if (!IsOptionNameChar(Word[I]))
        {
            return false;
        }
    }
    return true;
}

FString Unquote(FStringView Value)
{
    if (Value.size() >= 2 && Value.front() == '"' && Value.back() == '"')
    {
        return FString(Value.substr(1, Value.size() - 2));
    }
    // A quote that was opened but never closed is dropped too: "abc with only the leading quote
    // gives abc.
    if (!Value.empty() && Value.front() == '"')
    {
        return FString(Value.substr(1));
    }
    return FString(Value);
}

FString QuoteArg(const FString& Arg)
{
    if (Arg.find_first_of(" \t") == FString::npos || Arg.find('"') != FString::npos)
    {
        return Arg;
    }
    // Keep the option name outside the quotes so Name="a b" still reads as the option Name=.
    const size_t Eq = Arg.find('=');
    // -saved=/tmp/my dir becomes -saved="/tmp/my dir". The last condition requires the first space
    // to lie after the '='; in "-my dir=x" it comes earlier, so the whole argument is quoted
    // instead.
    if (Eq != FString::npos && IsOptionWord(FStringView(Arg).substr(0, Eq + 1)) &&
        Arg.find_first_of(" \t") > Eq)
    {
        return Arg.substr(0, Eq + 1) + "\"" + Arg.substr(Eq + 1) + "\"";
    }
    return "\"" + Arg + "\"";
}

// Parse returns something that tests false when the text is not a number. Out is written only
// after a successful parse, so a caller can preset it with a default.
template <typename T, typename ParseFn> bool ValueNumber(FStringView Line, FStringView Match, T& Out, ParseFn Parse)
{
    FString Text;
    if (!FParse::Value(Line, Match, Text))
    {
        return false;
    }
    const auto Parsed = Parse(Text);
    if (!Parsed)
    {
        const FString Name(Match);
        UE_LOG(LogCore, Warning, "Command line: option %s has the value '%s', which is not a number; ignored.",
               Name.c_str(), Str::StripControlChars(Text).c_str());
        return false;
    }
    Out = static_cast<T>(*Parsed);
    return true;
}
} // namespace

void FCommandLine::Set(int32 Argc, const char* const* Argv)
{
    FCommandLineState& S = State();
    S.Args.clear();
    S.Program = (Argc > 0 && Argv && Argv[0]) ? Argv[0] : "";
    TArray<FString> Quoted;
    for (int32 I = 1; I < Argc; ++I)
    {
        if (Argv[I])
        {
            // Args receives the argument as it came, and only the copy for the joined line is
            // quoted.
            S.Args.emplace_back(Argv[I]);
            Quoted.push_back(QuoteArg(S.Args.back()));
        }
    }
    S.Line = Str::Join(Quoted, " ");
}

void FCommandLine::Set(FStringView Line)
{
    FCommandLineState& S = State();
    // The line is kept verbatim, quotes included, while Args gets the unquoted words. The program
    // name is left as it was.
    S.Line = FString(Line);
    S.Args.clear();
    for (const FString& Word : Tokenize(Line))
    {
        // Remove the grouping quotes the way a shell would.
        FString Arg;
        for (const char C : Word)
        {
            if (C != '"')
            {
                Arg.push_back(C);
            }
        }
        S.Args.push_back(std::move(Arg));
    }
}

const FString& FCommandLine::Get() { return State().Line; }
const TArray<FString>& FCommandLine::GetArgs() { return State().Args; }
const FString& FCommandLine::GetProgram() { return State().Program; }

TArray<FString> FCommandLine::Tokenize(FStringView Line)
{
    TArray<FString> Words;
    FString Current;
    bool bInQuotes = false;
    bool bHasWord = false;
    for (const char C : Line)
    {
        if (C == '"')
        {
            bInQuotes = !bInQuotes;
            Current.push_back(C);
            // A quote alone starts a word, so "" yields a word of two quotes, while a run of
            // spaces yields none. An unclosed quote lets the word run to the end of the line.
            bHasWord = true;
        }
        else if (!bInQuotes && Str::IsSpace(C))
        {
            if (bHasWord)
            {
                Words.push_back(std::move(Current));
                // A moved-from string has unspecified content, so it is cleared before the next
                // word is collected.
                Current.clear();
                bHasWord = false;
            }
        }
        else
        {
            Current.push_back(C);
            bHasWord = true;
        }
    }
    if (bHasWord)
    {
        Words.push_back(std::move(Current));
    }
    return Words;
}

namespace
{
// The game asks the same line (the process's own) for its switches from code that runs every
// frame: its words are kept per thread and made again only when another line is asked.
const TArray<FString>& WordsOf(FStringView Line)
{
    thread_local FString KeptLine;
    thread_local TArray<FString> KeptWords;
    thread_local bool bKept = false;
    if (!bKept || FStringView(KeptLine) != Line)
    {
        // The text is copied because the caller's view may not outlive the call. The returned
        // reference holds until this thread asks for a different line, so a caller must not do
        // that while looping over the words.
        KeptLine = FString(Line);
        KeptWords = FCommandLine::Tokenize(Line);
        bKept = true;
    }
    return KeptWords;
}
} // namespace

namespace FParse
{
bool Value(FStringView Line, FStringView Match, FString& Out)
{
    if (Match.empty())
    {
        return false;
    }
    for (const FString& Word : WordsOf(Line))
    {
        FStringView View(Word);
        if (!View.empty() && View[0] == '-')
        {
            View.remove_prefix(1);
        }
        // This is a plain prefix test, so Match needs its '=': "Seed" alone would also hit
        // "SeedCount=3" and return "Count=3".
        if (Str::StartsWith(View, Match, ESearchCase::IgnoreCase))
        {
            Out = Unquote(View.substr(Match.size()));
            return true;
        }
    }
    return false;
}

bool Value(FStringView Line, FStringView Match, int32& Out) { return ValueNumber(Line, Match, Out, Str::ToInt32); }
bool Value(FStringView Line, FStringView Match, int64& Out) { return ValueNumber(Line, Match, Out, Str::ToInt64); }
bool Value(FStringView Line, FStringView Match, float& Out) { return ValueNumber(Line, Match, Out, Str::ToFloat); }
bool Value(FStringView Line, FStringView Match, double& Out) { return ValueNumber(Line, Match, Out, Str::ToDouble); }

bool Param(FStringView Line, FStringView Name)
{
    if (!Name.empty() && Name[0] == '-')
    {
        Name.remove_prefix(1);
    }
    if (Name.empty())
    {
        return false;
    }
    for (const FString& Word : WordsOf(Line))
    {
        // The length must agree exactly, so "-Quit" matches the name "Quit" but "-Quit=1" and
        // "-QuitNow" do not.
        if (Word.size() == Name.size() + 1 && Word[0] == '-' && Str::EqualsIgnoreCase(FStringView(Word).substr(1), Name))
        {
            return true;
        }
    }
    return false;
}

FString FirstFreeArgument(FStringView Line)
{
    for (const FString& Word : WordsOf(Line))
    {
        if (!IsOptionWord(Word))
        {
            return Unquote(Word);
        }
    }
    return FString();
}
} // namespace FParse
