/*
 * Formats, compares, searches, splits, parses and cuts byte strings, keeping no state between
 * calls. Much of it funnels through a few helpers: Contains, Replace and SplitOnce rest on Find,
 * both Split forms on SplitImpl, and the number parsers on PrepareNumber followed by from_chars. A
 * failed parse gives an empty optional, so it can't be confused with a parsed zero or false. The
 * trim functions return views into the caller's text, which must outlive them.
 */
#include "Engine/Core/StringUtil.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace Str
{
FString VPrintf(const char* Format, va_list Args)
{
    // Formatting uses up a va_list, so the measuring pass runs on a copy and leaves Args fresh for
    // a second pass.
    va_list Copy;
    va_copy(Copy, Args);
    char Small[256];
    const int Needed = std::vsnprintf(Small, sizeof(Small), Format, Copy);
    va_end(Copy);
    if (Needed < 0)
    {
        return FString();
    }
    // Needed leaves out the terminator, so 255 characters still fit the buffer while 256 would be
    // truncated and need the second pass.
    if (static_cast<size_t>(Needed) < sizeof(Small))
    {
        return FString(Small, static_cast<size_t>(Needed));
    }
    FString Result(static_cast<size_t>(Needed), '\0');
    // The extra byte is for the terminator, which lands on the string's own closing null.
    std::vsnprintf(Result.data(), Result.size() + 1, Format, Args);
    return Result;
}

FString Printf(const char* Format, ...)
{
    va_list Args;
    va_start(Args, Format);
    FString Result = VPrintf(Format, Args);
    va_end(Args);
    return Result;
}

FString StripControlChars(FStringView Text)
{
    FString Result;
    Result.reserve(Text.size());
    for (const char C : Text)
    {
        // Where char is signed, bytes from 0x80 up are negative and would test as below 0x20,
        // which would strip every multi-byte UTF-8 character.
        const unsigned char U = static_cast<unsigned char>(C);
        if (U >= 0x20 && U != 0x7F)
        {
            Result.push_back(C);
        }
    }
    return Result;
}

bool HasControlChars(FStringView Text)
{
    return std::any_of(Text.begin(), Text.end(), [](char C) { return static_cast<unsigned char>(C) < 0x20 || C == 0x7F; });
}

// --- Case ---

FString ToUpper(FStringView Text)
{
    FString Result(Text);
    for (char& C : Result)
    {
        C = ToUpperChar(C);
    }
    return Result;
}

FString ToLower(FStringView Text)
{
    FString Result(Text);
    for (char& C : Result)
    {
        C = ToLowerChar(C);
    }
    return Result;
}

int32 CompareIgnoreCase(FStringView A, FStringView B)
{
    const size_t Count = A.size() < B.size() ? A.size() : B.size();
    for (size_t I = 0; I < Count; ++I)
    {
        // Comparing as unsigned puts non-ASCII bytes after ASCII ones whether or not char is
        // signed, so sorted containers keep one order on all platforms.
        const unsigned char CA = static_cast<unsigned char>(ToLowerChar(A[I]));
        const unsigned char CB = static_cast<unsigned char>(ToLowerChar(B[I]));
        if (CA != CB)
        {
            return CA < CB ? -1 : 1;
        }
    }
    // With the shared part equal, the shorter text comes first: "ab" sorts before "ABC".
    if (A.size() == B.size())
    {
        return 0;
    }
    return A.size() < B.size() ? -1 : 1;
}

bool EqualsIgnoreCase(FStringView A, FStringView B)
{
    if (A.size() != B.size())
    {
        return false;
    }
    for (size_t I = 0; I < A.size(); ++I)
    {
        if (ToLowerChar(A[I]) != ToLowerChar(B[I]))
        {
            return false;
        }
    }
    return true;
}

bool LessIgnoreCase(FStringView A, FStringView B) { return CompareIgnoreCase(A, B) < 0; }

uint64 HashIgnoreCase(FStringView Text)
{
    uint64 Hash = 14695981039346656037ull;
    for (const char C : Text)
    {
        // Folding before mixing gives "Ab" and "aB" one hash, which a hash map needs because
        // EqualsIgnoreCase treats them as the same key.
        Hash ^= static_cast<unsigned char>(ToLowerChar(C));
        Hash *= 1099511628211ull;
    }
    return Hash;
}

bool Equals(FStringView A, FStringView B, ESearchCase Case)
{
    return Case == ESearchCase::IgnoreCase ? EqualsIgnoreCase(A, B) : A == B;
}

// --- Whitespace ---

FStringView TrimStart(FStringView Text)
{
    size_t Start = 0;
    while (Start < Text.size() && IsSpace(Text[Start]))
    {
        ++Start;
    }
    return Text.substr(Start);
}

FStringView TrimEnd(FStringView Text)
{
    size_t End = Text.size();
    // Testing End first keeps the index in range when the text is all whitespace, which ends as an
    // empty view.
    while (End > 0 && IsSpace(Text[End - 1]))
    {
        --End;
    }
    return Text.substr(0, End);
}

FStringView Trim(FStringView Text) { return TrimEnd(TrimStart(Text)); }

// --- Search ---

bool StartsWith(FStringView Text, FStringView Prefix, ESearchCase Case)
{
    return Text.size() >= Prefix.size() && Equals(Text.substr(0, Prefix.size()), Prefix, Case);
}

bool EndsWith(FStringView Text, FStringView Suffix, ESearchCase Case)
{
    // The size test must come first, since the unsigned subtraction would wrap for a suffix longer
    // than the text.
    return Text.size() >= Suffix.size() && Equals(Text.substr(Text.size() - Suffix.size()), Suffix, Case);
}

int32 Find(FStringView Text, FStringView Needle, ESearchCase Case, size_t From)
{
    // From equal to the size is let through, so an empty needle can still be found at the very
    // end.
    if (From > Text.size())
    {
        return INDEX_NONE;
    }
    if (Case == ESearchCase::CaseSensitive)
    {
        const size_t Pos = Text.find(Needle, From);
        return Pos == FStringView::npos ? INDEX_NONE : static_cast<int32>(Pos);
    }
    if (Needle.size() > Text.size())
    {
        return INDEX_NONE;
    }
    // The bound is written as a sum because subtracting the needle's size from an unsigned length
    // is easy to wrap; the last start tried is the one where the needle just fits.
    for (size_t I = From; I + Needle.size() <= Text.size(); ++I)
    {
        if (EqualsIgnoreCase(Text.substr(I, Needle.size()), Needle))
        {
            return static_cast<int32>(I);
        }
    }
    return INDEX_NONE;
}

bool Contains(FStringView Text, FStringView Needle, ESearchCase Case) { return Find(Text, Needle, Case) != INDEX_NONE; }

FString Replace(FStringView Text, FStringView From, FStringView To, ESearchCase Case)
{
    // An empty From would be found at Pos without moving Pos on, and the loop below would never
    // end.
    if (From.empty())
    {
        return FString(Text);
    }
    FString Result;
    Result.reserve(Text.size());
    size_t Pos = 0;
    while (true)
    {
        const int32 Hit = Find(Text, From, Case, Pos);
        if (Hit == INDEX_NONE)
        {
            break;
        }
        Result.append(Text.substr(Pos, static_cast<size_t>(Hit) - Pos));
        Result.append(To);
        // The search goes on behind the match in the source and never looks at inserted text, so
        // replacing "a" with "aa" in "aa" gives "aaaa" and stops.
        Pos = static_cast<size_t>(Hit) + From.size();
    }
    Result.append(Text.substr(Pos));
    return Result;
}

// --- Split and join ---

bool SplitOnce(FStringView Text, FStringView Delimiter, FString& OutLeft, FString& OutRight, ESearchCase Case)
{
    const int32 Hit = Find(Text, Delimiter, Case);
    // Find reports an empty delimiter as a hit at 0, so it has to be refused separately.
    if (Hit == INDEX_NONE || Delimiter.empty())
    {
        return false;
    }
    OutLeft = FString(Text.substr(0, static_cast<size_t>(Hit)));
    OutRight = FString(Text.substr(static_cast<size_t>(Hit) + Delimiter.size()));
    return true;
}

namespace
{
TArray<FString> SplitImpl(FStringView Text, FStringView Delimiter, bool bCullEmpty, bool bTrim)
{
    TArray<FString> Parts;
    // Trimming comes before the empty test, so a part holding only spaces is dropped when
    // bCullEmpty and bTrim are both set.
    auto Add = [&](FStringView Part) {
        if (bTrim)
        {
            Part = Trim(Part);
        }
        if (!bCullEmpty || !Part.empty())
        {
            Parts.emplace_back(Part);
        }
    };
    // An empty delimiter would match at the same place forever, so the text is added whole, still
    // subject to trimming and culling.
    if (Delimiter.empty())
    {
        Add(Text);
        return Parts;
    }
    size_t Pos = 0;
    while (true)
    {
        const size_t Hit = Text.find(Delimiter, Pos);
        if (Hit == FStringView::npos)
        {
            // What follows the last delimiter counts as a part even when empty: "a," gives "a" and
            // "" unless empty parts are culled.
            Add(Text.substr(Pos));
            break;
        }
        Add(Text.substr(Pos, Hit - Pos));
        Pos = Hit + Delimiter.size();
    }
    return Parts;
}
} // namespace

TArray<FString> Split(FStringView Text, FStringView Delimiter, bool bCullEmpty)
{
    return SplitImpl(Text, Delimiter, bCullEmpty, false);
}

TArray<FString> SplitTrimmed(FStringView Text, FStringView Delimiter, bool bCullEmpty)
{
    return SplitImpl(Text, Delimiter, bCullEmpty, true);
}

FString Join(const TArray<FString>& Parts, FStringView Separator)
{
    FString Result;
    for (size_t I = 0; I < Parts.size(); ++I)
    {
        if (I > 0)
        {
            Result.append(Separator);
        }
        Result.append(Parts[I]);
    }
    return Result;
}

// --- Numbers ---

namespace
{
// from_chars takes no leading '+' and no whitespace; both are fine in config files and options.
FStringView PrepareNumber(FStringView Text, bool& bOutPlus)
{
    Text = Trim(Text);
    bOutPlus = false;
    if (!Text.empty() && Text[0] == '+')
    {
        bOutPlus = true;
        Text.remove_prefix(1);
        // "+-3" is not a number.
        if (!Text.empty() && (Text[0] == '-' || Text[0] == '+'))
        {
            // An empty view makes both parsers fail; without this, "+-3" would lose its plus and
            // be read as -3.
            return FStringView();
        }
    }
    return Text;
}

template <typename T> TOptional<T> ParseInteger(FStringView Text)
{
    bool bPlus = false;
    Text = PrepareNumber(Text, bPlus);
    if (Text.empty())
    {
        return std::nullopt;
    }
    T Value{};
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value, 10);
    // from_chars stops at the first character it can't use, so End must reach the end of the text:
    // "12px" reads 12 but is refused. A value out of range, such as "2147483648" for int32, comes
    // back as an error.
    if (Error != std::errc() || End != Text.data() + Text.size())
    {
        return std::nullopt;
    }
    return Value;
}

template <typename T> TOptional<T> ParseFloating(FStringView Text)
{
    bool bPlus = false;
    Text = PrepareNumber(Text, bPlus);
    if (Text.empty())
    {
        return std::nullopt;
    }
    // Only plain decimal forms: digits, one point, an exponent. No inf, nan or hex.
    for (const char C : Text)
    {
        // This checks characters, not their layout: "1-2" passes here and is refused below,
        // because parsing stops before the minus.
        const bool bAllowed = (C >= '0' && C <= '9') || C == '.' || C == 'e' || C == 'E' || C == '-' || C == '+';
        if (!bAllowed)
        {
            return std::nullopt;
        }
    }
    T Value{};
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value, std::chars_format::general);
    if (Error != std::errc() || End != Text.data() + Text.size() || !std::isfinite(Value))
    {
        return std::nullopt;
    }
    return Value;
}
} // namespace

TOptional<int32> ToInt32(FStringView Text) { return ParseInteger<int32>(Text); }
TOptional<int64> ToInt64(FStringView Text) { return ParseInteger<int64>(Text); }

TOptional<uint64> ToUInt64(FStringView Text)
{
    if (!Trim(Text).empty() && Trim(Text)[0] == '-')
    {
        return std::nullopt;
    }
    return ParseInteger<uint64>(Text);
}

TOptional<float> ToFloat(FStringView Text) { return ParseFloating<float>(Text); }
TOptional<double> ToDouble(FStringView Text) { return ParseFloating<double>(Text); }

TOptional<bool> ToBool(FStringView Text)
{
    Text = Trim(Text);
    static constexpr FStringView TrueWords[] = {"true", "yes", "on", "1"};
    static constexpr FStringView FalseWords[] = {"false", "no", "off", "0"};
    for (const FStringView Word : TrueWords)
    {
        if (EqualsIgnoreCase(Text, Word))
        {
            return true;
        }
    }
    for (const FStringView Word : FalseWords)
    {
        if (EqualsIgnoreCase(Text, Word))
        {
            return false;
        }
    }
    // Other text, such as "2" or an empty string, gives no value, so the caller can tell it from a
    // false and choose a default.
    return std::nullopt;
}

bool IsNumeric(FStringView Text) { return ToDouble(Text).has_value(); }

FString FromDouble(double Value)
{
    char Buffer[64];
    // to_chars ignores the locale, so the decimal point is a dot everywhere. It writes no
    // terminator, which is why the string is built from the range up to End.
    const auto [End, Error] = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value);
    return Error == std::errc() ? FString(Buffer, End) : FString();
}

FString FromFloat(float Value)
{
    char Buffer[64];
    const auto [End, Error] = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value);
    return Error == std::errc() ? FString(Buffer, End) : FString();
}

FString FromDoubleFixed(double Value, int32 FractionalDigits)
{
    // A negative precision handed to "%.*f" counts as left out and would print six digits, so it
    // is raised to 0 first.
    if (FractionalDigits < 0)
    {
        FractionalDigits = 0;
    }
    if (FractionalDigits > 17)
    {
        FractionalDigits = 17;
    }
    return Printf("%.*f", FractionalDigits, Value);
}

FString FromInt(int64 Value)
{
    // The longest value, the int64 minimum, takes 20 characters with its sign, so the buffer can't
    // run out.
    char Buffer[32];
    const auto [End, Error] = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value);
    return Error == std::errc() ? FString(Buffer, End) : FString();
}

void CutUtf8(FString& Text, size_t MaxBytes)
{
    if (Text.size() <= MaxBytes)
    {
        return;
    }
    size_t Cut = MaxBytes;
    // A byte of the form 10xxxxxx continues a character, so cutting before it would split that
    // character. For "aé" (3 bytes) and MaxBytes 2, byte 2 is a continuation, so Cut steps back to
    // 1 and "a" is left. The early return above keeps Text[Cut] in range.
    while (Cut > 0 && (static_cast<uint8>(Text[Cut]) & 0xC0) == 0x80)
    {
        --Cut;
    }
    Text.resize(Cut);
}

void CutUtf8Chars(FString& Text, size_t MaxChars)
{
    size_t Count = 0;
    for (size_t I = 0; I < Text.size(); ++I)
    {
        if ((static_cast<uint8>(Text[I]) & 0xC0) != 0x80 && Count++ == MaxChars)
        {
            Text.resize(I);
            return;
        }
    }
}

size_t DecodeUtf8At(FStringView Text, size_t At, char32_t& OutCode)
{
    if (At >= Text.size())
    {
        return 0;
    }
    const uint8 C = static_cast<uint8>(Text[At]);
    // The lead byte's top bits give the length. A continuation byte, or a byte from 0xF8 up, can't
    // start a sequence and gives 0.
    const size_t Len = C < 0x80 ? 1 : (C & 0xE0) == 0xC0 ? 2 : (C & 0xF0) == 0xE0 ? 3 : (C & 0xF8) == 0xF0 ? 4 : 0;
    if (Len == 0 || At + Len > Text.size())
    {
        return 0;
    }
    // The lead byte keeps its low 5, 4 or 3 bits and each later byte adds 6: 0xC3 0xA9 gives 3,
    // then (3 << 6) | 0x29, which is 0xE9.
    char32_t Code = Len == 1 ? C : Len == 2 ? (C & 0x1F) : Len == 3 ? (C & 0x0F) : (C & 0x07);
    for (size_t K = 1; K < Len; ++K)
    {
        const uint8 Next = static_cast<uint8>(Text[At + K]);
        if ((Next & 0xC0) != 0x80)
        {
            return 0;
        }
        Code = (Code << 6) | (Next & 0x3F);
    }
    // Written only after all bytes have passed, so a failed call leaves the caller's value alone.
    OutCode = Code;
    return Len;
}

// The inverse of DecodeUtf8At: the limits are where a code outgrows 7, 11 and 16 payload bits.
// 0x20AC takes the three-byte branch and becomes 0xE2 0x82 0xAC.
void AppendUtf8(FString& Out, char32_t C)
{
    if (C < 0x80)
    {
        Out += char(C);
    }
    else if (C < 0x800)
    {
        Out += char(0xC0 | (C >> 6));
        Out += char(0x80 | (C & 0x3F));
    }
    else if (C < 0x10000)
    {
        Out += char(0xE0 | (C >> 12));
        Out += char(0x80 | ((C >> 6) & 0x3F));
        Out += char(0x80 | (C & 0x3F));
    }
    else
    {
        Out += char(0xF0 | (C >> 18));
        Out += char(0x80 | ((C >> 12) & 0x3F));
        Out += char(0x80 | ((C >> 6) & 0x3F));
        Out += char(0x80 | (C & 0x3F));
    }
}

FString GroupDigits(int64 Value, char Separator)
{
    const FString Digits = FromInt(Value);
    // The sign is left out of the digit count, so -123456 becomes "-123,456" and not "-,123,456".
    const size_t Start = (!Digits.empty() && Digits[0] == '-') ? 1 : 0;
    const size_t Count = Digits.size() - Start;
    FString Result(Digits.substr(0, Start));
    for (size_t I = 0; I < Count; ++I)
    {
        if (I > 0 && (Count - I) % 3 == 0)
        {
            Result.push_back(Separator);
        }
        Result.push_back(Digits[Start + I]);
    }
    return Result;
}
} // namespace Str
