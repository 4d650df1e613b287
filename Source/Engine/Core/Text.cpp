/*
 * Builds display strings from patterns, numbers and plural forms and wraps them in FText. Format
 * supplies a lookup by position or by name; FormatPattern walks the pattern and replaces each
 * argument it finds, and ReadForms parses the plural and ordinal forms, of which the chosen one
 * goes through FormatPattern again. Numeric arguments reach FormatNumber through
 * ToFormattedString. An FText without data reads as an empty string.
 */
#include "Engine/Core/Text.h"

#include <algorithm>
#include <cmath>

// Transient text fills only Display, while localized text fills the namespace, key, source and
// display strings. GetSourceString relies on bTransient to tell which string to give.
struct FText::FData
{
    FString Namespace;
    FString Key;
    FString Source;
    FString Display;
    bool bCultureInvariant = false;
    bool bTransient = false;
};

namespace
{
const FString& EmptyString()
{
    // The getters return references, so the empty result needs storage that outlives the call.
    static const FString Empty;
    return Empty;
}

// Pads with zeros first and groups afterwards, so the padding is grouped too: "42" with a minimum
// of 6 digits becomes "000042" and then "000,042".
FString GroupIntegerDigits(FStringView Digits, bool bGrouping, int32 MinimumDigits)
{
    FString Padded;
    for (int32 I = static_cast<int32>(Digits.size()); I < MinimumDigits; ++I)
    {
        Padded.push_back('0');
    }
    Padded.append(Digits);
    if (!bGrouping)
    {
        return Padded;
    }
    FString Result;
    const size_t Count = Padded.size();
    for (size_t I = 0; I < Count; ++I)
    {
        // A comma goes before a digit when the digits left, itself included, are a multiple of
        // three: "1234567" gets one with 6 left and one with 3 left, giving "1,234,567".
        if (I > 0 && (Count - I) % 3 == 0)
        {
            Result.push_back(',');
        }
        Result.push_back(Padded[I]);
    }
    return Result;
}

const FNumberFormattingOptions& OptionsOrDefault(const FNumberFormattingOptions* Options)
{
    static const FNumberFormattingOptions Default;
    return Options ? *Options : Default;
}

FString FormatUnsignedMagnitude(uint64 Magnitude, bool bNegative, const FNumberFormattingOptions& Options)
{
    FString Result = bNegative ? "-" : "";
    Result += GroupIntegerDigits(Str::Printf("%llu", static_cast<unsigned long long>(Magnitude)), Options.bUseGrouping,
                                 Options.MinimumIntegralDigits);
    // An integer has no fraction of its own, so the minimum only adds zeros: 5 with a minimum of 2
    // gives "5.00". The range is held to 0 to 17.
    const int32 MinFraction = std::max(0, std::min(Options.MinimumFractionalDigits, 17));
    if (MinFraction > 0)
    {
        Result.push_back('.');
        Result.append(static_cast<size_t>(MinFraction), '0');
    }
    return Result;
}

// --- Plural rules (en-US) ---

FStringView CardinalCategory(const FFormatArgumentValue& Value)
{
    const TOptional<double> Number = Value.AsDouble();
    // Only exactly 1 is "one"; 0, -1, 1.5 and text arguments all give "other".
    return (Number && *Number == 1.0) ? FStringView("one") : FStringView("other");
}

FStringView OrdinalCategory(const FFormatArgumentValue& Value)
{
    const TOptional<double> Number = Value.AsDouble();
    // Fractions, NaN and text arguments have no ordinal form of their own.
    if (!Number || *Number != std::floor(*Number))
    {
        return "other";
    }
    const double Whole = std::fabs(*Number);
    // Two digits are kept because 11, 12 and 13 are exceptions: 21 gives "one", 103 gives "few",
    // but 112 has Last2 12 and gives "other". Taking the remainder before the cast keeps huge
    // finite values within int64.
    const int64 Last2 = static_cast<int64>(std::fmod(Whole, 100.0));
    const int64 Last = Last2 % 10;
    if (Last == 1 && Last2 != 11)
    {
        return "one";
    }
    if (Last == 2 && Last2 != 12)
    {
        return "two";
    }
    if (Last == 3 && Last2 != 13)
    {
        return "few";
    }
    return "other";
}

// --- The formatter ---

using FArgumentLookup = TFunction<const FFormatArgumentValue*(FStringView)>;

// Patterns start at depth 0 and each chosen form is formatted one level deeper. A form chosen at
// depth 4 is copied without formatting, which bounds the recursion.
constexpr int32 MaxFormatDepth = 4;

FString FormatPattern(FStringView Pattern, const FArgumentLookup& Lookup, int32 Depth);

// Reads "(one=clod,other=clods)" at Pattern[Pos] (Pos at '('). Forms may be quoted with double
// quotes; a backtick escapes the next character. Returns false when it is malformed.
bool ReadForms(FStringView Pattern, size_t& Pos, TArray<TPair<FString, FString>>& OutForms)
{
    // On success Pos ends just past the closing bracket; on failure it may have moved, so callers
    // pass a copy. "(one=clod,other=clods)" yields the pairs one/clod and other/clods.
    if (Pos >= Pattern.size() || Pattern[Pos] != '(')
    {
        return false;
    }
    ++Pos;
    while (Pos < Pattern.size())
    {
        while (Pos < Pattern.size() && Str::IsSpace(Pattern[Pos]))
        {
            ++Pos;
        }
        // Checked before each form, so an empty list and a trailing comma are both accepted.
        if (Pos < Pattern.size() && Pattern[Pos] == ')')
        {
            ++Pos;
            return true;
        }
        const size_t Eq = Pattern.find('=', Pos);
        if (Eq == FStringView::npos)
        {
            return false;
        }
        const FString Category(Str::Trim(Pattern.substr(Pos, Eq - Pos)));
        Pos = Eq + 1;
        FString Form;
        const bool bQuoted = Pos < Pattern.size() && Pattern[Pos] == '"';
        if (bQuoted)
        {
            ++Pos;
        }
        // Braces inside a form belong to nested arguments, so a ',' or ')' within them is text.
        int32 BraceDepth = 0;
        // Tells a form that met its terminator from one cut off by the end of the pattern, which
        // is malformed.
        bool bClosed = false;
        while (Pos < Pattern.size())
        {
            const char C = Pattern[Pos];
            if (C == '`' && Pos + 1 < Pattern.size())
            {
                // Keep the escape: the form is formatted again and must read the same.
                Form.push_back(C);
                Form.push_back(Pattern[Pos + 1]);
                Pos += 2;
                continue;
            }
            if (bQuoted)
            {
                if (C == '"')
                {
                    ++Pos;
                    bClosed = true;
                    break;
                }
            }
            else if (BraceDepth == 0 && (C == ',' || C == ')'))
            {
                // The terminator is left unread: the code after this loop skips a comma, and the
                // outer loop handles the bracket.
                bClosed = true;
                break;
            }
            // The depth never drops below zero, so a stray '}' cannot hide a later ',' or ')'.
            BraceDepth += C == '{' ? 1 : (C == '}' && BraceDepth > 0 ? -1 : 0);
            Form.push_back(C);
            ++Pos;
        }
        if (!bClosed)
        {
            return false;
        }
        // Quotes are the way to keep spaces at the ends of a form; unquoted forms lose them.
        if (!bQuoted)
        {
            Form = FString(Str::Trim(Form));
        }
        OutForms.emplace_back(Category, std::move(Form));
        while (Pos < Pattern.size() && Str::IsSpace(Pattern[Pos]))
        {
            ++Pos;
        }
        if (Pos < Pattern.size() && Pattern[Pos] == ',')
        {
            ++Pos;
        }
    }
    return false;
}

// Makes one pass from left to right. Inserted argument text is not scanned again, so braces or
// backticks inside a value appear as they are.
FString FormatPattern(FStringView Pattern, const FArgumentLookup& Lookup, int32 Depth)
{
    FString Out;
    size_t Pos = 0;
    while (Pos < Pattern.size())
    {
        const char C = Pattern[Pos];
        // A backtick followed by '{' prints a plain '{'; a backtick that ends the pattern has
        // nothing to escape and is printed itself.
        if (C == '`' && Pos + 1 < Pattern.size())
        {
            Out.push_back(Pattern[Pos + 1]);
            Pos += 2;
            continue;
        }
        if (C != '{')
        {
            Out.push_back(C);
            ++Pos;
            continue;
        }
        const size_t Close = Pattern.find('}', Pos + 1);
        const size_t NextOpen = Pattern.find('{', Pos + 1);
        // Another '{' before the next '}' makes this one literal: "{a {0}" prints "{a " and then
        // the argument.
        if (Close == FStringView::npos || (NextOpen != FStringView::npos && NextOpen < Close))
        {
            // A lone brace is plain text.
            Out.push_back(C);
            ++Pos;
            continue;
        }
        const FStringView Name = Str::Trim(Pattern.substr(Pos + 1, Close - Pos - 1));
        const FFormatArgumentValue* Argument = Lookup(Name);
        size_t After = Close + 1;

        // An argument modifier: {n}|plural(...) or {n}|ordinal(...).
        const bool bPlural = Pattern.substr(After).starts_with("|plural(");
        const bool bOrdinal = Pattern.substr(After).starts_with("|ordinal(");
        if (bPlural || bOrdinal)
        {
            // 7 and 8 are the lengths of "|plural" and "|ordinal", which puts FormsPos on the '('
            // that ReadForms expects.
            size_t FormsPos = After + (bPlural ? 7 : 8);
            TArray<TPair<FString, FString>> Forms;
            // When the forms are malformed, the argument is formatted as if it had no modifier,
            // and the modifier's text is then read as ordinary pattern.
            if (ReadForms(Pattern, FormsPos, Forms))
            {
                After = FormsPos;
                if (Argument)
                {
                    const FStringView Category = bPlural ? CardinalCategory(*Argument) : OrdinalCategory(*Argument);
                    const FString* Chosen = nullptr;
                    const FString* Other = nullptr;
                    // The loop has no early exit, so the last of several forms with the same
                    // category wins. Without a match the "other" form is used, and without that
                    // one nothing is printed.
                    for (const auto& [FormCategory, FormText] : Forms)
                    {
                        if (FormCategory == Category)
                        {
                            Chosen = &FormText;
                        }
                        if (FormCategory == "other")
                        {
                            Other = &FormText;
                        }
                    }
                    if (!Chosen)
                    {
                        Chosen = Other;
                    }
                    if (Chosen)
                    {
                        // The form replaces the argument, so the number must be written
                        // separately: "{n} {n}|plural(one=clod,other=clods)" gives "3 clods" for
                        // 3. Formatting the form again lets it hold arguments of its own.
                        Out += Depth < MaxFormatDepth ? FormatPattern(*Chosen, Lookup, Depth + 1) : *Chosen;
                    }
                }
                else
                {
                    // An unknown argument keeps its braces, modifier and forms in the output, so
                    // the gap stays visible.
                    Out.append(Pattern.substr(Pos, After - Pos));
                }
                Pos = After;
                continue;
            }
        }

        if (Argument)
        {
            Out += Argument->ToFormattedString();
        }
        else
        {
            Out.append(Pattern.substr(Pos, Close + 1 - Pos));
        }
        Pos = Close + 1;
    }
    return Out;
}

FText MakeTransient(FString Display)
{
    return FText::FromString(std::move(Display));
}
} // namespace

// --- FText ---

FText FText::FromString(FString Source)
{
    auto Data = std::make_shared<FData>();
    Data->Display = std::move(Source);
    Data->bTransient = true;
    return FText(std::move(Data));
}

FText FText::AsCultureInvariant(FString Source)
{
    auto Data = std::make_shared<FData>();
    Data->Display = std::move(Source);
    Data->bTransient = true;
    Data->bCultureInvariant = true;
    return FText(std::move(Data));
}

FText FText::MakeLocalized(FStringView Namespace, FStringView Key, FStringView Source)
{
    auto Data = std::make_shared<FData>();
    Data->Namespace = FString(Namespace);
    Data->Key = FString(Key);
    Data->Source = FString(Source);
    // One culture: the display string is the source string.
    Data->Display = Data->Source;
    return FText(std::move(Data));
}

const FText& FText::GetEmpty()
{
    static const FText Empty;
    return Empty;
}

FString FText::FormatNumber(int64 Value, const FNumberFormattingOptions* Options)
{
    // Negating in uint64 avoids overflow for the lowest int64: -5 becomes 5, and
    // -9223372036854775808 becomes 9223372036854775808, which int64 cannot hold.
    const uint64 Magnitude = Value < 0 ? (~static_cast<uint64>(Value) + 1) : static_cast<uint64>(Value);
    return FormatUnsignedMagnitude(Magnitude, Value < 0, OptionsOrDefault(Options));
}

FString FText::FormatNumber(uint64 Value, const FNumberFormattingOptions* Options)
{
    return FormatUnsignedMagnitude(Value, false, OptionsOrDefault(Options));
}

FString FText::FormatNumber(double Value, const FNumberFormattingOptions* Options)
{
    const FNumberFormattingOptions& O = OptionsOrDefault(Options);
    if (std::isnan(Value))
    {
        return "NaN";
    }
    if (std::isinf(Value))
    {
        return Value < 0 ? "-Infinity" : "Infinity";
    }
    const int32 MaxFraction = std::max(0, std::min(O.MaximumFractionalDigits, 17));
    // The minimum is capped by the maximum, so a minimum of 4 with a maximum of 2 shows two
    // digits.
    const int32 MinFraction = std::max(0, std::min(O.MinimumFractionalDigits, MaxFraction));
    FString Fixed = Str::Printf("%.*f", MaxFraction, std::fabs(Value));
    FString Whole = Fixed;
    FString Fraction;
    if (const size_t Dot = Fixed.find('.'); Dot != FString::npos)
    {
        Whole = Fixed.substr(0, Dot);
        Fraction = Fixed.substr(Dot + 1);
    }
    // Rounding was done at MaxFraction digits; this drops the zeros beyond the minimum. 1234.5
    // with a maximum of 3 and a minimum of 0 prints as "1234.500", and its fraction "500" shrinks
    // to "5".
    while (static_cast<int32>(Fraction.size()) > MinFraction && !Fraction.empty() && Fraction.back() == '0')
    {
        Fraction.pop_back();
    }
    // Negative only when something non-zero is shown ("-0" reads as a fault).
    const bool bShownNonZero = Whole.find_first_not_of('0') != FString::npos ||
                               Fraction.find_first_not_of('0') != FString::npos;
    // The sign is decided from the rounded digits: -0.0004 at three fractional digits is "0.000",
    // so it shows no minus.
    FString Result = (Value < 0 && bShownNonZero) ? "-" : "";
    Result += GroupIntegerDigits(Whole, O.bUseGrouping, O.MinimumIntegralDigits);
    if (!Fraction.empty())
    {
        Result.push_back('.');
        Result += Fraction;
    }
    return Result;
}

FText FText::Format(const FText& Pattern, const FFormatOrderedArguments& Arguments)
{
    const FArgumentLookup Lookup = [&Arguments](FStringView Name) -> const FFormatArgumentValue* {
        const TOptional<int32> Index = Str::ToInt32(Name);
        // Anything but a valid position gives null, which leaves the placeholder in the text: with
        // two arguments "{2}" stays as written. The first character must be a digit, so "-0" and
        // "+1" are never positions.
        if (!Index || *Index < 0 || static_cast<size_t>(*Index) >= Arguments.size() || Name.empty() ||
            Name[0] < '0' || Name[0] > '9')
        {
            return nullptr;
        }
        return &Arguments[static_cast<size_t>(*Index)];
    };
    // The result is transient text: it carries the finished string but not the pattern's namespace
    // or key.
    return MakeTransient(FormatPattern(Pattern.ToString(), Lookup, 0));
}

FText FText::Format(const FText& Pattern, const FFormatNamedArguments& Arguments)
{
    const FArgumentLookup Lookup = [&Arguments](FStringView Name) -> const FFormatArgumentValue* {
        // FormatPattern has already trimmed the name, so "{ n }" looks up "n".
        const auto It = Arguments.find(FString(Name));
        return It != Arguments.end() ? &It->second : nullptr;
    };
    return MakeTransient(FormatPattern(Pattern.ToString(), Lookup, 0));
}

const FString& FText::ToString() const { return Data ? Data->Display : EmptyString(); }
const FString& FText::GetNamespace() const { return Data ? Data->Namespace : EmptyString(); }
const FString& FText::GetKey() const { return Data ? Data->Key : EmptyString(); }

const FString& FText::GetSourceString() const
{
    if (!Data)
    {
        return EmptyString();
    }
    // Transient text never fills Source, so its display string stands in.
    return Data->bTransient ? Data->Display : Data->Source;
}

bool FText::IsCultureInvariant() const { return Data && Data->bCultureInvariant; }
bool FText::IsTransient() const { return Data && Data->bTransient; }

// Compares display strings only; texts with different keys are equal when they read the same.
bool FText::EqualTo(const FText& Other, ESearchCase Case) const { return Str::Equals(ToString(), Other.ToString(), Case); }

bool FText::IdenticalTo(const FText& Other) const
{
    // Compares the data pointers, not the strings: two texts built separately from one string are
    // not identical, while two without data are.
    return Data == Other.Data;
}

FText FText::ToUpper() const { return MakeTransient(Str::ToUpper(ToString())); }
FText FText::ToLower() const { return MakeTransient(Str::ToLower(ToString())); }

// --- FFormatArgumentValue ---

FString FFormatArgumentValue::ToFormattedString() const
{
    if (const FText* Text = std::get_if<FText>(&Value))
    {
        return Text->ToString();
    }
    if (const int64* Signed = std::get_if<int64>(&Value))
    {
        return FText::FormatNumber(*Signed);
    }
    if (const uint64* Unsigned = std::get_if<uint64>(&Value))
    {
        return FText::FormatNumber(*Unsigned);
    }
    // Reached when the value is none of the types above; std::get throws if it is not a double
    // either, so a new alternative needs its own branch here.
    return FText::FormatNumber(std::get<double>(Value));
}

TOptional<double> FFormatArgumentValue::AsDouble() const
{
    if (const int64* Signed = std::get_if<int64>(&Value))
    {
        return static_cast<double>(*Signed);
    }
    if (const uint64* Unsigned = std::get_if<uint64>(&Value))
    {
        return static_cast<double>(*Unsigned);
    }
    if (const double* Floating = std::get_if<double>(&Value))
    {
        return *Floating;
    }
    // Text has no numeric value even when it spells digits, which is why plural and ordinal forms
    // fall back to "other" for it.
    return std::nullopt;
}
