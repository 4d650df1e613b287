/*
 * Checks FText: the namespace, key and source of declared texts, the filling of patterns, and the
 * display of numbers. Format replaces numbered or named placeholders with its arguments and leaves
 * those without an argument as written. A plural or ordinal suffix picks a word by the argument's
 * value. The expected strings follow English plural rules and comma grouping.
 */
#include "Engine/Core/Text.h"

#include <gtest/gtest.h>

// LOCTEXT takes its namespace from this macro, so it must be defined before the first use and stay
// defined to the last.
#define LOCTEXT_NAMESPACE "ZorvTextTest"

TEST(Text, DeclaredAndRuntimeTexts)
{
    const FText Declared = LOCTEXT("Welcome", "Welcome to the site.");
    EXPECT_EQ(Declared.ToString(), "Welcome to the site.");
    EXPECT_EQ(Declared.GetNamespace(), "ZorvTextTest");
    EXPECT_EQ(Declared.GetKey(), "Welcome");
    EXPECT_EQ(Declared.GetSourceString(), "Welcome to the site.");
    EXPECT_FALSE(Declared.IsTransient());
    // NSLOCTEXT names its namespace itself and ignores the macro above.
    EXPECT_EQ(NSLOCTEXT("Other", "K", "x").GetNamespace(), "Other");

    const FText Typed = FText::FromString("Pit 3");
    // A text made at run time has no key to look up a translation by, which is what sets it apart
    // from the declared one.
    EXPECT_TRUE(Typed.IsTransient());
    EXPECT_TRUE(Typed.GetKey().empty());
    EXPECT_TRUE(FText::AsCultureInvariant("42").IsCultureInvariant());
    EXPECT_TRUE(FText().IsEmpty());
    EXPECT_TRUE(FText::FromString(" \t").IsEmptyOrWhitespace());
    EXPECT_TRUE(Typed.EqualTo(FText::FromString("Pit 3")));
    EXPECT_TRUE(Typed.EqualToCaseIgnored(FText::FromString("PIT 3")));
    EXPECT_FALSE(Typed.EqualTo(FText::FromString("PIT 3")));
    EXPECT_TRUE(Typed.IdenticalTo(Typed));
    EXPECT_EQ(Typed.ToUpper().ToString(), "PIT 3");
}

TEST(Text, FormatOrderedArguments)
{
    struct FCase { const char* Pattern; const char* Out; };
    const FText Name = FText::FromString("Topsoil");
    // Arguments may come in any order and repeat. An index without an argument stays as written, a
    // backtick makes a brace literal, a lone brace is no error, and blanks inside the braces are
    // ignored.
    const FCase Cases[] = {
        {"{0} and {1}", "Topsoil and 7"},
        {"{1}{1}{0}", "77Topsoil"},
        {"{2} stays", "{2} stays"},
        {"`{0`} is literal", "{0} is literal"},
        {"lone { brace", "lone { brace"},
        {"{ 0 }", "Topsoil"},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(FText::Format(FText::FromString(Case.Pattern), Name, 7).ToString(), Case.Out) << Case.Pattern;
    }
    // Arguments of different types mix freely, and numbers are shown as AsNumber would show them,
    // so 12345 gains its comma.
    EXPECT_EQ(FText::Format(FText::FromString("{0}|{1}|{2}|{3}"), FString("s"), "c", 12345, 2.5).ToString(),
              "s|c|12,345|2.5");
    EXPECT_EQ(FText::Format(FText::FromString("{0}"), FName("Dirt")).ToString(), "Dirt");

    FFormatNamedArguments Named;
    Named.emplace("Day", FFormatArgumentValue(3));
    // Names are matched without regard to case: "Day" is stored and {day} finds it.
    EXPECT_EQ(FText::Format(FText::FromString("Day {day}, {missing}"), Named).ToString(), "Day 3, {missing}");
}

TEST(Text, Plurals)
{
    // The first {1} prints the number. The second, with its suffix, prints only the chosen word,
    // so 2 gives "2 clods".
    const FText Pattern = LOCTEXT("Loose", "Loose {0} - {1} {1}|plural(one=clod,other=clods). Bucket it");
    struct FCase { double Clods; const char* Out; };
    // Only exactly 1 takes the "one" form; 0 and 1.5 both fall to "other".
    const FCase Cases[] = {
        {1, "Loose Clay - 1 clod. Bucket it"},
        {2, "Loose Clay - 2 clods. Bucket it"},
        {0, "Loose Clay - 0 clods. Bucket it"},
        {1.5, "Loose Clay - 1.5 clods. Bucket it"},
        {1234, "Loose Clay - 1,234 clods. Bucket it"},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(FText::Format(Pattern, "Clay", Case.Clods).ToString(), Case.Out) << Case.Clods;
    }
    EXPECT_EQ(FText::Format(LOCTEXT("Of", "{0} ({1} {1}|plural(one=clod,other=clods) of {2})"), "Sack", 1, 30).ToString(),
              "Sack (1 clod of 30)");
    // Quoted forms, nested arguments, a missing category falling back to other.
    EXPECT_EQ(FText::Format(FText::FromString("{0}|plural(one=\"one, just\",other=\"{0} of them\")"), 1).ToString(),
              "one, just");
    // Quotes let a form contain a comma. The chosen form is then filled in like a pattern itself,
    // so its {0} becomes 4.
    EXPECT_EQ(FText::Format(FText::FromString("{0}|plural(one=\"one, just\",other=\"{0} of them\")"), 4).ToString(),
              "4 of them");
    // English knows only "one" and "other" for amounts, so the "two" form is not used even for 2.
    EXPECT_EQ(FText::Format(FText::FromString("{0}|plural(two=pair,other=many)"), 2).ToString(), "many");
    // An argument that is not a number takes the "other" form.
    EXPECT_EQ(FText::Format(FText::FromString("{0}|plural(one=x,other=y)"), "text").ToString(), "y");

    // The ending follows the last digit except for 11, 12 and 13: 21 gives 21st, but 112 gives
    // 112th.
    const FText Ordinal = FText::FromString("{0}{0}|ordinal(one=st,two=nd,few=rd,other=th)");
    const std::pair<int32, const char*> Ordinals[] = {{1, "1st"}, {2, "2nd"}, {3, "3rd"}, {4, "4th"}, {11, "11th"},
                                                      {12, "12th"}, {13, "13th"}, {21, "21st"}, {112, "112th"}};
    for (const auto& [Number, Out] : Ordinals)
    {
        EXPECT_EQ(FText::Format(Ordinal, Number).ToString(), Out);
    }
}

TEST(Text, AsNumber)
{
    EXPECT_EQ(FText::AsNumber(1234567).ToString(), "1,234,567");
    EXPECT_EQ(FText::AsNumber(12345).ToString(), "12,345");
    EXPECT_EQ(FText::AsNumber(-1234).ToString(), "-1,234");
    EXPECT_EQ(FText::AsNumber(999u).ToString(), "999");
    EXPECT_EQ(FText::AsNumber(INT64_MIN).ToString(), "-9,223,372,036,854,775,808");
    // By default at most three decimals are kept, rounded, and trailing zeros are dropped, so 2.0
    // below shows as 2.
    EXPECT_EQ(FText::AsNumber(1234.5678).ToString(), "1,234.568");
    EXPECT_EQ(FText::AsNumber(2.0).ToString(), "2");
    // The value rounds to zero and loses its sign with it, so no "-0" appears.
    EXPECT_EQ(FText::AsNumber(-0.0001).ToString(), "0");

    FNumberFormattingOptions TwoDigits;
    // The minimum pads with zeros and the maximum rounds. With both at 2, even the integer 12
    // shows as 12.00.
    TwoDigits.SetMinimumFractionalDigits(2).SetMaximumFractionalDigits(2);
    EXPECT_EQ(FText::AsNumber(1234.5, &TwoDigits).ToString(), "1,234.50");
    EXPECT_EQ(FText::AsNumber(12, &TwoDigits).ToString(), "12.00");
    // Kept in a variable because AsNumber takes the options by address.
    const FNumberFormattingOptions NoGrouping = FNumberFormattingOptions::DefaultNoGrouping();
    EXPECT_EQ(FText::AsNumber(1234567, &NoGrouping).ToString(), "1234567");
    FNumberFormattingOptions Padded;
    // Short numbers are filled with leading zeros up to this width: 7 becomes 07.
    Padded.SetMinimumIntegralDigits(2);
    EXPECT_EQ(FText::AsNumber(7, &Padded).ToString(), "07");
}

#undef LOCTEXT_NAMESPACE
