#pragma once
// String helpers over FString (a UTF-8 std::string). Case-insensitive operations fold ASCII
// letters only; bytes of multi-byte UTF-8 sequences compare as they are. Any thread may call.

#include "Engine/Core/CoreTypes.h"

#include <cstdarg>

/// Whether a comparison folds ASCII case.
enum class ESearchCase : uint8
{
    CaseSensitive,
    IgnoreCase,
};

namespace Str
{
/// printf-style formatting, checked at compile time. Pass FStrings as .c_str().
FString Printf(const char* Format, ...) ZORV_PRINTF_FORMAT(1, 2);
/// The va_list form of Printf.
FString VPrintf(const char* Format, va_list Args);

/// Removes ASCII control characters (below 0x20 and 0x7F), keeping nothing of them.
/// Used on all text that comes from outside (peer names, site names) before it is logged or shown.
FString StripControlChars(FStringView Text);
/// True when Text holds a byte below 0x20 or 0x7F (the bytes StripControlChars removes).
bool HasControlChars(FStringView Text);

// --- Case ---

/// ASCII upper/lower case of one character; other bytes are returned unchanged.
constexpr char ToUpperChar(char C) { return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C; }
constexpr char ToLowerChar(char C) { return (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C; }
FString ToUpper(FStringView Text);
FString ToLower(FStringView Text);

/// Three-way comparison folding ASCII case: negative, zero or positive like strcmp.
int32 CompareIgnoreCase(FStringView A, FStringView B);
bool EqualsIgnoreCase(FStringView A, FStringView B);
/// Strict weak order folding ASCII case (for sorted containers).
bool LessIgnoreCase(FStringView A, FStringView B);
/// A hash that is equal for strings that are EqualsIgnoreCase (FNV-1a over lower-cased bytes).
uint64 HashIgnoreCase(FStringView Text);

/// Compares with the given case rule.
bool Equals(FStringView A, FStringView B, ESearchCase Case = ESearchCase::CaseSensitive);

// --- Whitespace ---

/// ASCII whitespace: space, tab, CR, LF, vertical tab, form feed.
constexpr bool IsSpace(char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n' || C == '\v' || C == '\f'; }
FStringView TrimStart(FStringView Text);
FStringView TrimEnd(FStringView Text);
FStringView Trim(FStringView Text);

// --- Search ---

bool StartsWith(FStringView Text, FStringView Prefix, ESearchCase Case = ESearchCase::CaseSensitive);
bool EndsWith(FStringView Text, FStringView Suffix, ESearchCase Case = ESearchCase::CaseSensitive);
/// Byte index of the first occurrence of Needle at or after From, or INDEX_NONE.
/// An empty needle is found at From (when From <= size).
int32 Find(FStringView Text, FStringView Needle, ESearchCase Case = ESearchCase::CaseSensitive, size_t From = 0);
bool Contains(FStringView Text, FStringView Needle, ESearchCase Case = ESearchCase::CaseSensitive);
/// Replaces every non-overlapping occurrence of From, left to right. An empty From changes nothing.
FString Replace(FStringView Text, FStringView From, FStringView To, ESearchCase Case = ESearchCase::CaseSensitive);

// --- Split and join ---

/// Splits at the first occurrence of Delimiter into Left and Right (both without the delimiter).
/// Returns false, and leaves Left/Right untouched, when the delimiter does not occur.
bool SplitOnce(FStringView Text, FStringView Delimiter, FString& OutLeft, FString& OutRight,
               ESearchCase Case = ESearchCase::CaseSensitive);
/// Splits at every occurrence of Delimiter. With bCullEmpty, empty parts are dropped
/// (so "a,,b" gives {"a","b"}); otherwise kept (giving {"a","","b"}). An empty text gives
/// {} with bCullEmpty and {""} without. An empty delimiter gives the whole text as one part.
TArray<FString> Split(FStringView Text, FStringView Delimiter, bool bCullEmpty = true);
/// Like Split, but trims ASCII whitespace from each part before the empty check.
TArray<FString> SplitTrimmed(FStringView Text, FStringView Delimiter, bool bCullEmpty = true);
FString Join(const TArray<FString>& Parts, FStringView Separator);

// --- Numbers ---

/// Parses a whole decimal number with optional sign, allowing surrounding ASCII whitespace.
/// Anything else (trailing garbage, empty text, out of range) gives an empty optional.
TOptional<int32> ToInt32(FStringView Text);
TOptional<int64> ToInt64(FStringView Text);
TOptional<uint64> ToUInt64(FStringView Text);
/// Parses a decimal floating-point number ("1.5", "-2e3", ".5"), allowing surrounding whitespace.
/// Rejects trailing garbage, hexadecimal forms, inf and nan.
TOptional<float> ToFloat(FStringView Text);
TOptional<double> ToDouble(FStringView Text);
/// Parses "true"/"false", "yes"/"no", "on"/"off", "1"/"0" (case-insensitive, trimmed).
TOptional<bool> ToBool(FStringView Text);
/// True when ToDouble would succeed.
bool IsNumeric(FStringView Text);

/// The shortest decimal text that reads back to the same value ("0.1", "3", "-2.5", "1e+30").
FString FromDouble(double Value);
FString FromFloat(float Value);
/// Fixed number of fractional digits ("3.14" for 3.14159 with 2).
FString FromDoubleFixed(double Value, int32 FractionalDigits);
FString FromInt(int64 Value);
/// Appends one Unicode code point to Out as UTF-8.
void AppendUtf8(FString& Out, char32_t CodePoint);
/// Cuts Text to at most MaxBytes on a character boundary, never inside a UTF-8 sequence.
void CutUtf8(FString& Text, size_t MaxBytes);
/// Cuts Text to at most MaxChars characters (UTF-8 sequences, a stray byte counting as one).
void CutUtf8Chars(FString& Text, size_t MaxChars);
/// The UTF-8 sequence that starts at byte At: its code point in OutCode and its length in
/// bytes, or 0 (OutCode untouched) where the bytes there are no whole sequence.
size_t DecodeUtf8At(FStringView Text, size_t At, char32_t& OutCode);

/// Groups thousands with Separator: 1234567 -> "1,234,567"; -1234 -> "-1,234".
FString GroupDigits(int64 Value, char Separator = ',');
} // namespace Str

/// Hasher folding ASCII case, for TMap<FString, V, FStrCaseInsensitiveHash, FStrCaseInsensitiveEqual>.
struct FStrCaseInsensitiveHash
{
    using is_transparent = void;
    size_t operator()(FStringView Text) const { return static_cast<size_t>(Str::HashIgnoreCase(Text)); }
};

/// Equality folding ASCII case; pairs with FStrCaseInsensitiveHash.
struct FStrCaseInsensitiveEqual
{
    using is_transparent = void;
    bool operator()(FStringView A, FStringView B) const { return Str::EqualsIgnoreCase(A, B); }
};

/// Strict weak order folding ASCII case, for TSortedMap/TSortedSet.
struct FStrCaseInsensitiveLess
{
    using is_transparent = void;
    bool operator()(FStringView A, FStringView B) const { return Str::LessIgnoreCase(A, B); }
};
