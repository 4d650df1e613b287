// UZorvFieldNotes: the log a note carries, and the scrubbing of everything personal out of it.
#include "Zorvane/Notes/ZorvFieldNotes.h"

#include "Engine/Core/Compression.h"
#include "Engine/Core/FileManager.h"
#include "Engine/Core/LogFile.h"
#include "Engine/Core/PlatformProcess.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Core/Tasks/Async.h"
#include "Zorvane/ZorvLog.h"

// Turns the log file on disk into two gzip blobs for a note, a short excerpt and the full log,
// with personal details replaced by tags before packing. StartLogGather hands GatherLog to a pool
// thread, which splits the file into lines, picks the excerpt, scrubs both texts and packs each
// under a size cap. The compiled patterns and the private words are built on first use and then
// only read, so threads can share them. bDone is set last, after the results are written. The
// width has to be defined before pcre2.h, which picks its function names by it.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <openssl/evp.h>

#include <arpa/inet.h>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace
{
/// What a scrub puts where it could not look: the rest of a text that a pattern failed on (a
/// match limit, no memory) is withheld, never sent as written.
constexpr FStringView WithheldText = "[the rest was withheld: it could not be scrubbed]";

/// A match limit for every scrub, for tests that make the matcher fail; 0 is the library's own.
std::atomic<uint32> GScrubMatchLimit{0};

/// One compiled pattern, shared by every thread (each match gets its own match data).
class FPattern
{
public:
    explicit FPattern(const char* Source)
    {
        int Error = 0;
        PCRE2_SIZE Offset = 0;
        // Log text can hold broken UTF-8. With PCRE2_UTF alone one bad byte would make the match
        // fail and the text be withheld; PCRE2_MATCH_INVALID_UTF lets the matcher work around such
        // bytes.
        Code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(Source), PCRE2_ZERO_TERMINATED, PCRE2_CASELESS | PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &Error,
                             &Offset, nullptr);
        // Code stays null after a failed compile, and ReplaceAll then withholds every non-empty
        // text instead of passing it through.
        if (!Code)
        {
            UE_LOG(LogZorvane, Error, "FieldNotes: a scrubbing pattern does not compile (error %d at %d)", Error, int32(Offset));
        }
    }
    ~FPattern() { pcre2_code_free(Code); }
    // The object owns Code, so a copy would free it twice.
    FPattern(const FPattern&) = delete;
    FPattern& operator=(const FPattern&) = delete;

    /// Text with every match replaced by what Replace makes of it (the match and its groups).
    /// Where the matcher fails (anything but "no further match"), the text from the point it
    /// had reached on is replaced by WithheldText.
    template <typename F> FString ReplaceAll(FStringView Text, F&& Replace) const
    {
        // Sized from the pattern, the match data has room for every group, so pcre2_match never
        // returns 0 for "too many groups".
        pcre2_match_data* Match = Code ? pcre2_match_data_create_from_pattern(Code, nullptr) : nullptr;
        if (!Match)
        {
            return Text.empty() ? FString() : FString(WithheldText);
        }
        pcre2_match_context* Context = nullptr;
        // With a limit of 0 the context stays null, which pcre2_match takes as its defaults.
        if (const uint32 Limit = GScrubMatchLimit.load())
        {
            Context = pcre2_match_context_create(nullptr);
            if (Context)
            {
                pcre2_set_match_limit(Context, Limit);
            }
        }
        FString Out;
        size_t Last = 0;
        size_t At = 0;
        // The end itself is a valid start, since a pattern may match the empty text there.
        while (At <= Text.size())
        {
            const int Found = pcre2_match(Code, reinterpret_cast<PCRE2_SPTR>(Text.data()), Text.size(), At, 0, Match, Context);
            if (Found == PCRE2_ERROR_NOMATCH)
            {
                break;
            }
            if (Found < 0)
            {
                // What lies before At has been searched and is kept. Setting Last to the end makes
                // the final append add nothing of the unsearched rest.
                Out.append(Text.substr(Last, std::min(At, Text.size()) - Last));
                Out.append(WithheldText);
                Last = Text.size();
                break;
            }
            const PCRE2_SIZE* Vector = pcre2_get_ovector_pointer(Match);
            TArray<FStringView> Groups;
            // Found is one more than the highest group that took part, so unset groups at the end
            // are missing from Groups, while unset ones in between come as empty views. Replace
            // must check the size before it reads an optional last group.
            for (int I = 0; I < Found; ++I)
            {
                Groups.push_back(Vector[2 * I] == PCRE2_UNSET ? FStringView() : Text.substr(Vector[2 * I], Vector[2 * I + 1] - Vector[2 * I]));
            }
            Out.append(Text.substr(Last, Vector[0] - Last));
            Out += Replace(Groups);
            Last = Vector[1];
            // An empty match moves the start on by one, or the loop would find it forever. Last
            // stays at the match, so the character stepped over is still copied: "x*" on "ab"
            // matches at 0, 1 and 2 and the output keeps "ab".
            At = Vector[1] > Vector[0] ? Vector[1] : Vector[1] + 1;
        }
        pcre2_match_data_free(Match);
        pcre2_match_context_free(Context);
        Out.append(Text.substr(std::min(Last, Text.size())));
        return Out;
    }

    /// The groups (0 the whole match) of every match, in order.
    TArray<TArray<FString>> FindAll(FStringView Text) const
    {
        // Runs ReplaceAll for its callback alone and drops the text it builds. The groups are
        // copied into strings, so the result does not depend on Text staying alive. If the matcher
        // fails midway, the matches found up to then are returned.
        TArray<TArray<FString>> All;
        ReplaceAll(Text, [&All](const TArray<FStringView>& Groups) {
            All.emplace_back(Groups.begin(), Groups.end());
            return FString(Groups.empty() ? FStringView() : Groups[0]);
        });
        return All;
    }

private:
    pcre2_code* Code = nullptr;
};

// Plain ASCII on purpose of the byte-wise callers: each byte of a multi-byte UTF-8 character
// counts as a word border.
bool IsWordChar(char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '_'; }

/// Every occurrence of Word for which bStands(Text, Start, End) holds replaced by With; the
/// search goes on behind each replaced occurrence, and one character on behind any other.
template <typename F> FString ReplaceWhere(FStringView Text, FStringView Word, FStringView With, ESearchCase Case, F&& bStands)
{
    // An empty word would match at every position and a single letter all over the log, so both
    // leave the text as it is.
    if (Word.size() < 2)
    {
        return FString(Text);
    }
    FString Out;
    size_t Last = 0;
    size_t From = 0;
    for (int32 Found; (Found = Str::Find(Text, Word, Case, From)) >= 0;)
    {
        const size_t Start = size_t(Found);
        const size_t End = Start + Word.size();
        const bool bReplace = bStands(Text, Start, End);
        if (bReplace)
        {
            Out.append(Text.substr(Last, Start - Last));
            Out.append(With);
            Last = End;
        }
        // Example for the whole word "ann" in "joann ann": the hit at 2 is refused because of the
        // "o" before it, the search resumes at 3, and the hit at 6 is replaced.
        From = bReplace ? End : Start + 1;
    }
    Out.append(Text.substr(Last));
    return Out;
}

/// Every whole-word occurrence of Word (ignoring case) replaced by With.
FString ReplaceWholeWord(FStringView Text, FStringView Word, FStringView With)
{
    return ReplaceWhere(Text, Word, With, ESearchCase::IgnoreCase, [](FStringView T, size_t Start, size_t End) {
        return (Start == 0 || !IsWordChar(T[Start - 1])) && (End >= T.size() || !IsWordChar(T[End]));
    });
}

/// Every occurrence of the folder Dir as a path (followed by a separator, the end, or anything
/// that cannot go on a folder name) replaced by With.
FString ReplaceFolder(FStringView Text, FStringView Dir, FStringView With)
{
    // Only the end is checked. "/home/ann" is replaced in "/home/ann/x" but not in "/home/annie",
    // "/home/ann.old" or "/home/ann-2", which are other folders.
    return ReplaceWhere(Text, Dir, With, ESearchCase::CaseSensitive, [](FStringView T, size_t, size_t End) {
        return End >= T.size() || !(IsWordChar(T[End]) || T[End] == '.' || T[End] == '-');
    });
}

// Trailing separators go first, so "/home/ann/" gives "ann" and not an empty name; a path of
// separators alone gives an empty string. Both kinds of slash are accepted.
FString LastFolderName(FString Path)
{
    while (!Path.empty() && (Path.back() == '/' || Path.back() == '\\'))
    {
        Path.pop_back();
    }
    const size_t Slash = Path.find_last_of("/\\");
    return Slash == FString::npos ? Path : Path.substr(Slash + 1);
}

FString LoginName()
{
    passwd Entry{};
    passwd* Found = nullptr;
    char Buffer[1024];
    // A return of 0 with Found null means there is no entry for this user, so both are checked
    // before falling back to USER. pw_name points into Buffer and has to become an FString before
    // the function returns.
    if (getpwuid_r(geteuid(), &Entry, Buffer, sizeof(Buffer), &Found) == 0 && Found && Found->pw_name)
    {
        return Found->pw_name;
    }
    const char* User = std::getenv("USER");
    return User ? FString(User) : FString();
}

FString EnvOrEmpty(const char* Name)
{
    const char* Value = std::getenv(Name);
    return Value ? FString(Value) : FString();
}

struct FPrivateWords
{
    TArray<FString> UserNames;
    FString ComputerName;
    FString HomeDir;
};

/// Built once, on first use, by whichever thread gets there first (a function-local static is
/// initialised exactly once, the others wait).
const FPrivateWords& PrivateWords()
{
    static const FPrivateWords Words = [] {
        FPrivateWords W;
        W.ComputerName = FPlatformProcess::ComputerName();
        W.HomeDir = EnvOrEmpty("HOME");
        // The sources mostly repeat one name, so duplicates are dropped ignoring case, as the
        // later replacement ignores it too. Names shorter than two characters, including the empty
        // ones from unset variables, are left out.
        for (const FString& Name : {LoginName(), EnvOrEmpty("USER"), EnvOrEmpty("LOGNAME"), LastFolderName(W.HomeDir), LastFolderName(EnvOrEmpty("USERPROFILE"))})
        {
            const bool bKnown = std::any_of(W.UserNames.begin(), W.UserNames.end(), [&Name](const FString& N) { return Str::EqualsIgnoreCase(N, Name); });
            if (Name.size() >= 2 && !bKnown)
            {
                W.UserNames.push_back(Name);
            }
        }
        return W;
    }();
    return Words;
}

int32 CountLineFeeds(FStringView Text) { return int32(std::count(Text.begin(), Text.end(), '\n')); }
} // namespace

TArray<FString> UZorvFieldNotes::GetPrivateWords()
{
    TArray<FString> Words = PrivateWords().UserNames;
    if (!PrivateWords().ComputerName.empty())
    {
        Words.push_back(PrivateWords().ComputerName);
    }
    return Words;
}

// Gives the same tag for the same id, so lines about one player can still be matched up. The tag
// is the first four bytes of the SHA-1 digest as eight hex digits; a failed digest gives one fixed
// text, never the id.
FString UZorvFieldNotes::PseudonymiseSteamId(FStringView Id)
{
    unsigned char Digest[EVP_MAX_MD_SIZE];
    unsigned int Length = 0;
    if (EVP_Digest(Id.data(), Id.size(), Digest, &Length, EVP_sha1(), nullptr) != 1 || Length < 4)
    {
        return "steam:unknown";
    }
    return Str::Printf("steam:%02x%02x%02x%02x", Digest[0], Digest[1], Digest[2], Digest[3]);
}

void UZorvFieldNotes::SetScrubMatchLimitForTests(uint32 Limit) { GScrubMatchLimit = Limit; }

FString UZorvFieldNotes::ScrubText(FStringView Text)
{
    const FPrivateWords& Words = PrivateWords();
    return ScrubTextWith(Text, Words.UserNames, Words.ComputerName, Words.HomeDir);
}

FString UZorvFieldNotes::ScrubTextWith(FStringView Text, const TArray<FString>& UserNames, const FString& ComputerName, const FString& HomeDir)
{
    static const FPattern WindowsProfile(R"([a-z]:[\\/]+users[\\/]+[^\\/:*?"<>|\r\n]+[\\/])");
    // A name with spaces is taken whole when a slash follows it at once ("/home/hana smith/x");
    // otherwise it stops at white space, since the words after it are the log's own.
    static const FPattern LinuxHome(R"((?<![a-z0-9_.~-])/home/(?:[^/\\:*?"<>|\s](?:[^/\\:*?"<>|\r\n]*[^/\\:*?"<>|\s])?(?=/)|[^/\\:*?"<>|\s]+))");
    static const FPattern SteamId(R"((?<![0-9])7656119[0-9]{10}(?![0-9]))");
    static const FPattern Email(R"((?<![a-z0-9._%+-])[a-z0-9._%+-]+@[a-z0-9-]+(?:\.[a-z0-9-]+)*\.[a-z]{2,}(?![a-z0-9-]))");
    // The back reference \1 demands the same separator throughout, and the look-arounds refuse six
    // pairs that are part of a longer chain.
    static const FPattern Mac(R"((?<![0-9a-f:-])[0-9a-f]{2}([:-])(?:[0-9a-f]{2}\1){4}[0-9a-f]{2}(?![0-9a-f:-]))");
    // Loose on purpose of the check in its callback: it takes anything shaped like groups and
    // colons, and inet_pton decides.
    static const FPattern Ipv6(R"((?<![0-9a-z:.])(?:[0-9a-f]{0,4}:){2,7}[0-9a-f]{0,4}(?:%[0-9a-z]+)?(?![0-9a-z:%]|\.[0-9]))");
    // The last look-ahead refuses five-part numbers such as "1.2.3.4.5" but still lets a full stop
    // end the sentence after an address.
    static const FPattern Ipv4(R"((?<![0-9.])([0-9]{1,3})\.([0-9]{1,3})\.([0-9]{1,3})\.([0-9]{1,3})(?![0-9])(?!\.[0-9]))");

    FString Out = WindowsProfile.ReplaceAll(Text, [](const TArray<FStringView>&) { return FString("%USERPROFILE%\\"); });
    // The home folder is the whole of $HOME, whatever it holds (spaces, quotes, any bytes), so it
    // goes first; the pattern then takes other folders under /home.
    FString Home(HomeDir);
    while (Home.size() > 1 && Home.back() == '/')
    {
        Home.pop_back();
    }
    // A home of "/" is skipped, as replacing it would hit slashes all over the text.
    if (Home.size() > 1)
    {
        Out = ReplaceFolder(Out, Home, "$HOME");
    }
    Out = LinuxHome.ReplaceAll(Out, [](const TArray<FStringView>&) { return FString("$HOME"); });
    Out = SteamId.ReplaceAll(Out, [](const TArray<FStringView>& G) { return PseudonymiseSteamId(G[0]); });
    Out = Email.ReplaceAll(Out, [](const TArray<FStringView>&) { return FString("<email>"); });
    Out = Mac.ReplaceAll(Out, [](const TArray<FStringView>&) { return FString("<mac>"); });
    Out = Ipv6.ReplaceAll(Out, [](const TArray<FStringView>& G) {
        const FString Match(G[0]);
        // inet_pton does not take a zone, so "fe80::1%eth0" is tested as "fe80::1"; if it parses,
        // the whole match goes, zone included.
        const FString Address = Match.substr(0, Match.find('%'));
        in6_addr Parsed{};
        // Only what really reads as an address: a clock time "10:15:30" or a "::" in code does not.
        if (Address.size() <= 2 || Address == "::1" || inet_pton(AF_INET6, Address.c_str(), &Parsed) != 1)
        {
            return Match;
        }
        return FString("<ip>");
    });
    Out = Ipv4.ReplaceAll(Out, [](const TArray<FStringView>& G) {
        for (size_t I = 1; I < G.size(); ++I)
        {
            if (Str::ToInt32(G[I]).value_or(256) > 255)
            {
                return FString(G[0]);
            }
        }
        return G[0] == "127.0.0.1" ? FString(G[0]) : FString("<ip>");
    });
    // The computer name goes before the user names because it often contains one. With "ann"
    // first, "ann-desktop" would turn into "<user>-desktop" and no longer be found.
    Out = ReplaceWholeWord(Out, ComputerName, "<pc>");
    for (const FString& Name : UserNames)
    {
        Out = ReplaceWholeWord(Out, Name, "<user>");
    }
    return Out;
}

TArray<uint8> UZorvFieldNotes::GzipText(const TArray<uint8>& Bytes)
{
    TArray<uint8> Out;
    // An empty result stands for both empty input and a failed compression; GzipCapped tells them
    // apart by looking at its text.
    if (Bytes.empty() || !FCompression::CompressMemory(Out, Bytes.data(), int64(Bytes.size()), ECompressionFormat::Gzip))
    {
        return {};
    }
    return Out;
}

// Packs the text and, while the result is over MaxBytes, cuts from the front, so the newest lines
// survive. Gives an empty array if packing fails or eight attempts do not get under the cap.
TArray<uint8> UZorvFieldNotes::GzipCapped(FStringView Input, int64 MaxBytes, int32& OutLinesCut)
{
    OutLinesCut = 0;
    FString Text(Input);
    for (int32 Attempt = 0; Attempt < 8; ++Attempt)
    {
        TArray<uint8> Packed = GzipText(TArray<uint8>(Text.begin(), Text.end()));
        if (Packed.empty() && !Text.empty())
        {
            return {};
        }
        if (int64(Packed.size()) <= MaxBytes)
        {
            return Packed;
        }
        if (Text.size() < 2)
        {
            return {};
        }
        const int64 Chars = int64(Text.size());
        // Scales the length by how far the packed size overshot, less 8% since the ratio is only
        // an estimate. With 10,000,000 characters packed to 5,000,000 bytes and a cap of
        // 4,000,000, Keep is 7,360,000 and the cut starts at 2,640,000.
        const int64 Keep = int64(std::floor(double(Chars) * (double(MaxBytes) / double(Packed.size())) * 0.92));
        size_t CutPoint = size_t(Chars - std::max<int64>(Keep, 1));
        const size_t Feed = Text.find('\n', CutPoint);
        // The cut moves on to the next line start; without a further line feed it falls inside the
        // line.
        size_t CutEnd = Feed == FString::npos ? CutPoint : Feed + 1;
        // Never cut inside a character.
        while (CutEnd < Text.size() && (uint8(Text[CutEnd]) & 0xC0) == 0x80)
        {
            ++CutEnd;
        }
        OutLinesCut += CountLineFeeds(FStringView(Text).substr(0, CutEnd));
        Text = Str::Printf("[... %d earlier lines cut to fit ...]\n", OutLinesCut) + Text.substr(CutEnd);
    }
    return {};
}

bool UZorvFieldNotes::ParseLogTime(FStringView Line, int64& OutTicks)
{
    // The length test comes first, as index 24 is read right after it. The digits are taken from
    // fixed columns and the separators between them are not checked.
    if (Line.size() <= 24 || Line[0] != '[' || Line[24] != ']')
    {
        return false;
    }
    const auto Number = [Line](size_t At, size_t Length) -> int32 {
        int32 Value = 0;
        for (size_t I = At; I < At + Length; ++I)
        {
            if (Line[I] < '0' || Line[I] > '9')
            {
                return -1;
            }
            Value = Value * 10 + (Line[I] - '0');
        }
        return Value;
    };
    const int32 Year = Number(1, 4), Month = Number(6, 2), Day = Number(9, 2);
    const int32 Hour = Number(12, 2), Minute = Number(15, 2), Second = Number(18, 2), Milli = Number(21, 3);
    if (!FDateTime::Validate(Year, Month, Day, Hour, Minute, Second, Milli))
    {
        return false;
    }
    OutTicks = FDateTime(Year, Month, Day, Hour, Minute, Second, Milli).GetTicks();
    return true;
}

// Splits "[time][frame]LogNet: Warning: lost" into "LogNet" and "Warning: lost". A candidate that
// is empty, longer than 64 characters or contains a space is taken as message text: the category
// is then empty and the rest is everything behind the brackets.
void UZorvFieldNotes::SplitLogLine(FStringView Line, FString& OutCategory, FString& OutRest)
{
    size_t PrefixEnd = 0;
    if (!Line.empty() && Line[0] == '[')
    {
        const size_t First = Line.find(']');
        if (First != FStringView::npos)
        {
            const size_t Second = Line.find(']', First + 1);
            if (Second != FStringView::npos)
            {
                PrefixEnd = Second + 1;
            }
        }
    }
    const size_t Colon = Line.find(": ", PrefixEnd);
    OutCategory.clear();
    OutRest = FString(Line.substr(PrefixEnd));
    if (Colon == FStringView::npos || Colon - PrefixEnd > 64 || Colon == PrefixEnd)
    {
        return;
    }
    const FStringView Candidate = Line.substr(PrefixEnd, Colon - PrefixEnd);
    if (Candidate.find(' ') == FStringView::npos)
    {
        OutCategory = FString(Candidate);
        OutRest = FString(Line.substr(Colon + 2));
    }
}

FString UZorvFieldNotes::MakeLogExcerpt(const TArray<FString>& Lines, double Minutes, int32 MaxLines, int32& OutKeptLines)
{
    TArray<int64> Times(Lines.size(), 0);
    TArray<bool> Stamped(Lines.size(), false);
    int64 Current = 0;
    bool bSeen = false;
    for (size_t I = 0; I < Lines.size(); ++I)
    {
        int64 Ticks = 0;
        if (ParseLogTime(Lines[I], Ticks))
        {
            if (!bSeen)
            {
                // Lines above the first stamp take its time.
                std::fill(Times.begin(), Times.begin() + I, Ticks);
                bSeen = true;
            }
            Current = Ticks;
            Stamped[I] = true;
        }
        // A line without a stamp, such as one of a call stack, takes the time of the last stamped
        // line above it.
        Times[I] = Current;
    }
    const int64 Newest = Times.empty() ? 0 : *std::max_element(Times.begin(), Times.end());
    // A minute is 600,000,000 ticks, so 5 minutes reach back 3,000,000,000 from the newest stamp,
    // which need not be on the last line.
    const int64 CutOff = Newest - int64(std::floor(Minutes * 600'000'000.0 + 0.5));

    const auto StartsWithAny = [](FStringView Text, std::initializer_list<const char*> Prefixes) {
        return std::any_of(Prefixes.begin(), Prefixes.end(), [Text](const char* P) { return Str::StartsWith(Text, P, ESearchCase::IgnoreCase); });
    };
    TArray<const FString*> Taken;
    bool bHeadTaken = false;
    for (size_t I = 0; I < Lines.size(); ++I)
    {
        const FString& Line = Lines[I];
        // A time of 0 means that no line had a stamp; the age test is then skipped and such a log
        // is filtered by category alone.
        if (Times[I] != 0 && Times[I] < CutOff)
        {
            bHeadTaken = false;
            continue;
        }
        // Only a line that starts an entry decides anew; others follow the entry above them, so a
        // multi-line error is kept or dropped whole.
        if (Stamped[I] || Str::StartsWith(Line, "Log", ESearchCase::IgnoreCase))
        {
            FString Category, Rest;
            SplitLogLine(Line, Category, Rest);
            const bool bProblem = StartsWithAny(Rest, {"Warning:", "Error:", "Fatal"});
            // The first three categories must match in full, the last two by prefix, so
            // "LogOnlineSession" counts as well. Verbose lines are dropped even here.
            const bool bOurs = (Str::EqualsIgnoreCase(Category, "LogZorvane") || Str::EqualsIgnoreCase(Category, "LogNet") ||
                                Str::EqualsIgnoreCase(Category, "LogZorvTerrain") || StartsWithAny(Category, {"LogOnline", "LogSteam"})) &&
                               !StartsWithAny(Rest, {"Verbose:", "VeryVerbose:"});
            bHeadTaken = bProblem || bOurs;
        }
        if (bHeadTaken)
        {
            Taken.push_back(&Line);
        }
    }
    if (int32(Taken.size()) > MaxLines)
    {
        // Drops the oldest: of 750 lines with a limit of 600, the first 150 go. A negative limit
        // counts as 0.
        Taken.erase(Taken.begin(), Taken.end() - std::max(MaxLines, 0));
    }
    OutKeptLines = int32(Taken.size());
    FString Out = Str::Printf("ZORVANE log excerpt: warnings and errors, plus LogZorvane, LogNet, LogOnline, LogSteam, LogZorvTerrain; the last %.0f minutes "
                              "or %d lines (%d of %d lines kept)\n",
                              Minutes, MaxLines, OutKeptLines, int32(Lines.size()));
    for (const FString* Line : Taken)
    {
        Out += *Line;
        Out += '\n';
    }
    return Out;
}

void UZorvFieldNotes::GatherLog(FZorvLogGather& Gather, const FString& Path)
{
    FString Text;
    if (!Path.empty() && FFileManager::Get().FileExists(Path) && FFileManager::Get().LoadFileToString(Text, Path, int64(256) << 20))
    {
        TArray<FString> Lines = Str::Split(Text, "\n", false);
        if (!Text.empty() && Text.back() == '\n')
        {
            // The line feed that ends the file starts no further line, so the empty piece behind
            // it is removed and not counted.
            Lines.pop_back();
        }
        for (FString& Line : Lines)
        {
            if (!Line.empty() && Line.back() == '\r')
            {
                Line.pop_back();
            }
        }
        Gather.TotalLines = int32(Lines.size());
        int32 Cut = 0;
        // Lines are picked before scrubbing, since a scrub that fails midway withholds the rest of
        // its text, and with it the newest lines.
        const FString Excerpt = MakeLogExcerpt(Lines, 5, 600, Gather.ExcerptLines);
        Gather.Excerpt = GzipCapped(ScrubText(Excerpt), 1'000'000, Cut);
        Gather.FullLog = GzipCapped(ScrubText(Str::Join(Lines, "\n") + "\n"), 4'000'000, Gather.FullLinesCut);
    }
    // Also reached when the file is missing or cannot be loaded, so whoever waits on bDone is not
    // left waiting; the results then keep their initial values.
    Gather.bDone.exchange(true);
}

void UZorvFieldNotes::StartLogGather()
{
    // Each start makes a new object, and the task holds its own reference. An earlier task still
    // running writes to its own object, which lives until that task ends.
    LogGather = std::make_shared<FZorvLogGather>();
    // Flushed before the task starts, so that the file it reads holds the lines logged up to now.
    FLog::Flush();
    Async(EAsyncExecution::ThreadPool, [Gather = LogGather, Path = FLogFile::GetPath()]() { GatherLog(*Gather, Path); });
}

TArray<TArray<FString>> UZorvFieldNotes::FindAllMatches(const char* Pattern, FStringView Text)
{
    // Compiles the pattern anew on each call. One that does not compile is logged and gives an
    // empty list.
    return FPattern(Pattern).FindAll(Text);
}
