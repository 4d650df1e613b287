#pragma once
// FText: text shown to players. A text knows the namespace and key it was declared with and its
// source string (the game's code holds the source strings; there is one culture, en-US), and it
// is built by formatting patterns with arguments:
//
//   FText::Format(LOCTEXT("Loose", "Loose {0} - {1} {1}|plural(one=clod,other=clods)"), Name, Clods)
//
// Pattern syntax:
//   {0}, {1}, ...      ordered arguments; {Name} named arguments (FFormatNamedArguments)
//   {1}|plural(one=clod,other=clods)   the form for argument 1 by the en-US cardinal rule
//                      (one for exactly 1, other otherwise; zero/two/few/many are accepted and
//                      fall back to other); a form may be quoted ("...") and may hold {n} itself
//   {1}|ordinal(one=st,two=nd,few=rd,other=th)   en-US ordinal forms (1st 2nd 3rd 4th 11th 21st)
//   `{ or `` ...       a backtick makes the next character literal
// A missing argument leaves its "{n}" as written. Numbers given as arguments are written as
// FText::AsNumber writes them: digit grouping and at most three fractional digits.
//
// Texts are immutable values that share their data; copies are cheap and any thread may use them.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Name.h"
#include "Engine/Core/StringUtil.h"

#include <type_traits>
#include <variant>

/// How FText::AsNumber writes a number. Defaults: grouping on, 0 to 3 fractional digits.
struct FNumberFormattingOptions
{
    bool bUseGrouping = true;
    int32 MinimumIntegralDigits = 1;
    int32 MinimumFractionalDigits = 0;
    int32 MaximumFractionalDigits = 3;

    FNumberFormattingOptions& SetUseGrouping(bool bValue) { bUseGrouping = bValue; return *this; }
    FNumberFormattingOptions& SetMinimumIntegralDigits(int32 Value) { MinimumIntegralDigits = Value; return *this; }
    FNumberFormattingOptions& SetMinimumFractionalDigits(int32 Value) { MinimumFractionalDigits = Value; return *this; }
    FNumberFormattingOptions& SetMaximumFractionalDigits(int32 Value) { MaximumFractionalDigits = Value; return *this; }

    static FNumberFormattingOptions DefaultWithGrouping() { return FNumberFormattingOptions(); }
    static FNumberFormattingOptions DefaultNoGrouping() { return FNumberFormattingOptions().SetUseGrouping(false); }
};

class FFormatArgumentValue;
using FFormatOrderedArguments = TArray<FFormatArgumentValue>;
using FFormatNamedArguments = TMap<FString, FFormatArgumentValue, FStrCaseInsensitiveHash, FStrCaseInsensitiveEqual>;

class FText
{
public:
    /// The empty text.
    FText() = default;

    /// A text made at run time from a string (a name typed by a player, a file name): no key.
    static FText FromString(FString Source);
    /// Like FromString, for strings that read the same in every culture (numbers, codes).
    static FText AsCultureInvariant(FString Source);
    static FText FromName(FName Name) { return FromString(Name.ToString()); }
    /// A declared text; use NSLOCTEXT or LOCTEXT rather than calling this.
    static FText MakeLocalized(FStringView Namespace, FStringView Key, FStringView Source);
    static const FText& GetEmpty();

    /// Writes a number, by default with digit grouping ("12,345", "-1,234.5").
    template <typename T>
        requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
    static FText AsNumber(T Value, const FNumberFormattingOptions* Options = nullptr)
    {
        if constexpr (std::is_floating_point_v<T>)
        {
            return AsCultureInvariant(FormatNumber(static_cast<double>(Value), Options));
        }
        else if constexpr (std::is_signed_v<T>)
        {
            return AsCultureInvariant(FormatNumber(static_cast<int64>(Value), Options));
        }
        else
        {
            return AsCultureInvariant(FormatNumber(static_cast<uint64>(Value), Options));
        }
    }
    static FString FormatNumber(int64 Value, const FNumberFormattingOptions* Options = nullptr);
    static FString FormatNumber(uint64 Value, const FNumberFormattingOptions* Options = nullptr);
    static FString FormatNumber(double Value, const FNumberFormattingOptions* Options = nullptr);

    /// Formats a pattern with ordered arguments: texts, strings, names, integers, floating point.
    template <typename... TArgs>
        requires(sizeof...(TArgs) > 0 && (std::is_constructible_v<FFormatArgumentValue, TArgs&&> && ...))
    static FText Format(const FText& Pattern, TArgs&&... Args);
    static FText Format(const FText& Pattern, const FFormatOrderedArguments& Arguments);
    static FText Format(const FText& Pattern, const FFormatNamedArguments& Arguments);

    bool IsEmpty() const { return ToString().empty(); }
    bool IsEmptyOrWhitespace() const { return Str::Trim(ToString()).empty(); }
    /// The display string.
    const FString& ToString() const;
    const FString& GetNamespace() const;
    const FString& GetKey() const;
    /// The string the text was declared with; for formatted and run-time texts, the display string.
    const FString& GetSourceString() const;
    bool IsCultureInvariant() const;
    /// Made at run time (FromString, Format, AsNumber) rather than declared.
    bool IsTransient() const;

    /// Same display string.
    bool EqualTo(const FText& Other, ESearchCase Case = ESearchCase::CaseSensitive) const;
    bool EqualToCaseIgnored(const FText& Other) const { return EqualTo(Other, ESearchCase::IgnoreCase); }
    /// The same text object (copies of one another), or both empty.
    bool IdenticalTo(const FText& Other) const;

    /// ASCII upper/lower case copies, transient.
    FText ToUpper() const;
    FText ToLower() const;

private:
    struct FData;
    explicit FText(TSharedPtr<const FData> InData) : Data(std::move(InData)) {}
    TSharedPtr<const FData> Data;
};

/// One argument of FText::Format.
class FFormatArgumentValue
{
public:
    FFormatArgumentValue() : Value(FText()) {}
    FFormatArgumentValue(const FText& InText) : Value(InText) {}
    FFormatArgumentValue(FText&& InText) : Value(std::move(InText)) {}
    FFormatArgumentValue(const FString& InText) : Value(FText::FromString(InText)) {}
    FFormatArgumentValue(FStringView InText) : Value(FText::FromString(FString(InText))) {}
    FFormatArgumentValue(const char* InText) : Value(FText::FromString(InText ? InText : "")) {}
    FFormatArgumentValue(FName InName) : Value(FText::FromName(InName)) {}
    template <typename T>
        requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
    FFormatArgumentValue(T InNumber)
    {
        if constexpr (std::is_floating_point_v<T>)
        {
            Value = static_cast<double>(InNumber);
        }
        else if constexpr (std::is_signed_v<T>)
        {
            Value = static_cast<int64>(InNumber);
        }
        else
        {
            Value = static_cast<uint64>(InNumber);
        }
    }
    FFormatArgumentValue(bool) = delete;

    /// The argument as it appears in formatted text.
    FString ToFormattedString() const;
    /// The number, when the argument is one.
    TOptional<double> AsDouble() const;
    bool IsInteger() const { return std::holds_alternative<int64>(Value) || std::holds_alternative<uint64>(Value); }

private:
    std::variant<FText, int64, uint64, double> Value;
};

template <typename... TArgs>
    requires(sizeof...(TArgs) > 0 && (std::is_constructible_v<FFormatArgumentValue, TArgs&&> && ...))
FText FText::Format(const FText& Pattern, TArgs&&... Args)
{
    const FFormatOrderedArguments Arguments{FFormatArgumentValue(std::forward<TArgs>(Args))...};
    return Format(Pattern, Arguments);
}

/// A declared text. The text is built once per use site and shared afterwards.
#define NSLOCTEXT(Namespace, Key, Source)                                                                  \
    ([]() -> const FText& {                                                                                \
        static const FText ZorvDeclaredText = FText::MakeLocalized(Namespace, Key, Source);                \
        return ZorvDeclaredText;                                                                           \
    }())
/// A declared text in the namespace LOCTEXT_NAMESPACE, which the source file #defines first.
#define LOCTEXT(Key, Source) NSLOCTEXT(LOCTEXT_NAMESPACE, Key, Source)
/// A text that reads the same in every culture.
#define INVTEXT(Source) FText::AsCultureInvariant(Source)
