/*
 * Pins down the Str helpers for trimming, splitting, comparing, searching, parsing and formatting
 * text, and for cutting UTF-8. Most tests run a table of inputs through one helper and print the
 * input when a row fails. The parsers are strict: they give an empty optional for bad or
 * overflowing input, never a partial or clamped number.
 */
#include "Engine/Core/StringUtil.h"

#include <gtest/gtest.h>

TEST(StringUtil, Trim)
{
    struct FCase { const char* In; const char* Both; const char* Start; const char* End; };
    // Only the ends are trimmed: the last row keeps the blank between a and b. Text made of blanks
    // alone becomes empty from either side.
    const FCase Cases[] = {
        {"", "", "", ""},
        {"   ", "", "", ""},
        {"abc", "abc", "abc", "abc"},
        {" \t a b \r\n", "a b", "a b \r\n", " \t a b"},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(Str::Trim(Case.In), Case.Both) << Case.In;
        EXPECT_EQ(Str::TrimStart(Case.In), Case.Start) << Case.In;
        EXPECT_EQ(Str::TrimEnd(Case.In), Case.End) << Case.In;
    }
}

TEST(StringUtil, Split)
{
    // bCull drops empty pieces: "a,,b," gives two pieces with it and four without. Empty input
    // gives no piece or one empty piece in the same way, and an empty delimiter leaves the text
    // whole.
    struct FCase { const char* In; const char* Delim; bool bCull; TArray<FString> Out; };
    const FCase Cases[] = {
        {"a,b,c", ",", true, {"a", "b", "c"}},
        {"a,,b,", ",", true, {"a", "b"}},
        {"a,,b,", ",", false, {"a", "", "b", ""}},
        {"", ",", true, {}},
        {"", ",", false, {""}},
        {"one::two", "::", true, {"one", "two"}},
        {"abc", "", true, {"abc"}},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(Str::Split(Case.In, Case.Delim, Case.bCull), Case.Out) << Case.In;
    }
    // Pieces are trimmed before the empty ones are dropped, so the middle piece, a single blank,
    // disappears.
    EXPECT_EQ(Str::SplitTrimmed(" a , ,b ", ","), (TArray<FString>{"a", "b"}));
    EXPECT_EQ(Str::Join({"a", "b", "c"}, ", "), "a, b, c");
    EXPECT_EQ(Str::Join({}, ", "), "");

    FString Left = "keep", Right = "keep";
    // Without the delimiter the call returns false and Left keeps its old value.
    EXPECT_FALSE(Str::SplitOnce("novalue", "=", Left, Right));
    EXPECT_EQ(Left, "keep");
    // The cut is made at the first delimiter, so the right part may contain further ones.
    ASSERT_TRUE(Str::SplitOnce("Key=Value=More", "=", Left, Right));
    EXPECT_EQ(Left, "Key");
    EXPECT_EQ(Right, "Value=More");
}

TEST(StringUtil, CaseInsensitive)
{
    EXPECT_EQ(Str::CompareIgnoreCase("Apple", "apple"), 0);
    EXPECT_LT(Str::CompareIgnoreCase("apple", "Banana"), 0);
    // When one text is the beginning of the other, the longer one sorts later.
    EXPECT_GT(Str::CompareIgnoreCase("apples", "APPLE"), 0);
    EXPECT_TRUE(Str::EqualsIgnoreCase("LogTemp", "LOGTEMP"));
    EXPECT_FALSE(Str::EqualsIgnoreCase("LogTemp", "LogTem"));
    // Keys that compare equal must hash alike, or the map below could hold "Depth" and "DEPTH" as
    // two entries.
    EXPECT_EQ(Str::HashIgnoreCase("Crate"), Str::HashIgnoreCase("cRATE"));
    EXPECT_EQ(Str::ToUpper("mIx3d"), "MIX3D");
    EXPECT_EQ(Str::ToLower("mIx3d"), "mix3d");

    TMap<FString, int32, FStrCaseInsensitiveHash, FStrCaseInsensitiveEqual> Map;
    Map["Depth"] = 1;
    Map["DEPTH"] = 2;
    EXPECT_EQ(Map.size(), 1u);
    EXPECT_EQ(Map["depth"], 2);
}

TEST(StringUtil, Search)
{
    EXPECT_TRUE(Str::StartsWith("-saved=x", "-SAVED=", ESearchCase::IgnoreCase));
    EXPECT_FALSE(Str::StartsWith("-saved=x", "-SAVED="));
    EXPECT_TRUE(Str::EndsWith("Zorvane.LOG", ".log", ESearchCase::IgnoreCase));
    // A suffix longer than the text is simply no match.
    EXPECT_FALSE(Str::EndsWith("g", ".log"));
    EXPECT_TRUE(Str::Contains("Shovel of Doom", "of d", ESearchCase::IgnoreCase));
    // The search starts at index 3 and so skips the c at 2. The result still counts from the start
    // of the text.
    EXPECT_EQ(Str::Find("abcabc", "c", ESearchCase::CaseSensitive, 3), 5);
    EXPECT_EQ(Str::Find("abc", "x"), INDEX_NONE);
    EXPECT_EQ(Str::Replace("a-b-c", "-", "+"), "a+b+c");
    // Matches are taken from left to right without overlap: the first two letters become b and the
    // third is left over.
    EXPECT_EQ(Str::Replace("aaa", "aa", "b"), "ba");
    EXPECT_EQ(Str::Replace("Clod clod", "CLOD", "dirt", ESearchCase::IgnoreCase), "dirt dirt");
    // An empty search text changes nothing, although it could be said to match at every position.
    EXPECT_EQ(Str::Replace("abc", "", "x"), "abc");
}

TEST(StringUtil, ParseNumbers)
{
    struct FIntCase { const char* In; TOptional<int64> Out; };
    // Blanks around the number and one sign are accepted, but the rest must be digits to the end.
    // The largest int64 parses, and one more is refused instead of clamped.
    const FIntCase IntCases[] = {
        {"42", 42}, {" -7 ", -7}, {"+5", 5}, {"0", 0},
        {"", std::nullopt}, {"12abc", std::nullopt}, {"1.5", std::nullopt}, {"--1", std::nullopt},
        {"+-1", std::nullopt}, {"0x10", std::nullopt}, {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", std::nullopt}, {"1 2", std::nullopt},
    };
    for (const FIntCase& Case : IntCases)
    {
        EXPECT_EQ(Str::ToInt64(Case.In), Case.Out) << Case.In;
    }
    EXPECT_EQ(Str::ToInt32("2147483647"), 2147483647);
    EXPECT_EQ(Str::ToInt32("2147483648"), std::nullopt);
    // A negative number is refused, not wrapped round to a huge unsigned one as strtoull would do.
    EXPECT_EQ(Str::ToUInt64("-1"), std::nullopt);

    struct FFloatCase { const char* In; TOptional<double> Out; };
    // The C library's strtod accepts inf, nan and hexadecimal, but these are refused here. So are
    // 1e999, which overflows a double, and a lone point without digits.
    const FFloatCase FloatCases[] = {
        {"1.5", 1.5}, {" -2e3", -2000.0}, {".5", 0.5}, {"+3", 3.0}, {"7.", 7.0},
        {"1.5x", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}, {"0x1p3", std::nullopt},
        {"", std::nullopt}, {"1e999", std::nullopt}, {".", std::nullopt},
    };
    for (const FFloatCase& Case : FloatCases)
    {
        EXPECT_EQ(Str::ToDouble(Case.In), Case.Out) << Case.In;
        EXPECT_EQ(Str::IsNumeric(Case.In), Case.Out.has_value()) << Case.In;
    }
    EXPECT_EQ(Str::ToFloat("0.25"), 0.25f);
    // 1e40 fits a double but lies above the largest float, about 3.4e38, so the result is empty
    // and not infinity.
    EXPECT_EQ(Str::ToFloat("1e40"), std::nullopt);

    EXPECT_EQ(Str::ToBool(" True "), true);
    EXPECT_EQ(Str::ToBool("off"), false);
    EXPECT_EQ(Str::ToBool("maybe"), std::nullopt);
}

TEST(StringUtil, FormatNumbers)
{
    struct FCase { int64 In; const char* Out; };
    // The sign does not count as a digit when grouping. INT64_MIN has its own row because its
    // positive value does not fit an int64, so plain negation would overflow.
    const FCase Cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {-1234, "-1,234"},
        {INT64_MIN, "-9,223,372,036,854,775,808"},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(Str::GroupDigits(Case.In), Case.Out);
    }
    EXPECT_EQ(Str::FromDouble(0.1), "0.1");
    EXPECT_EQ(Str::FromDouble(3.0), "3");
    // The text must carry enough digits to read back as exactly the same double.
    EXPECT_EQ(Str::ToDouble(Str::FromDouble(1.0 / 3.0)), 1.0 / 3.0);
    EXPECT_EQ(Str::FromDoubleFixed(3.14159, 2), "3.14");
    EXPECT_EQ(Str::Printf("%s=%d", "a", 5), "a=5");
    // A long result must come back whole, not cut to some fixed buffer size.
    EXPECT_EQ(Str::Printf("%s", FString(300, 'x').c_str()).size(), 300u);
}

TEST(StringUtil, Utf8CharactersAreCutAndReadWhole)
{
    // "Zoë 山" is Z, o, ë (two bytes), a space and 山 (three bytes).
    const FString Text = "Zo\xC3\xAB \xE5\xB1\xB1";
    // The limit counts characters, not bytes: 3 keeps four bytes, since ë takes two. A limit above
    // the five characters leaves the text as it is.
    const struct
    {
        size_t MaxChars;
        FString Expected;
    } Cuts[] = {{0, ""}, {2, "Zo"}, {3, "Zo\xC3\xAB"}, {4, "Zo\xC3\xAB "}, {5, Text}, {9, Text}};
    for (const auto& Cut : Cuts)
    {
        FString Cutting = Text;
        Str::CutUtf8Chars(Cutting, Cut.MaxChars);
        EXPECT_EQ(Cutting, Cut.Expected) << Cut.MaxChars;
    }

    char32_t Code = 0;
    // The position is a byte offset and the result is the byte length of the character there: ë
    // starts at 2 and 山 at 5.
    EXPECT_EQ(Str::DecodeUtf8At(Text, 0, Code), 1u);
    EXPECT_EQ(Code, U'Z');
    EXPECT_EQ(Str::DecodeUtf8At(Text, 2, Code), 2u);
    EXPECT_EQ(Code, char32_t(0xEB));
    EXPECT_EQ(Str::DecodeUtf8At(Text, 5, Code), 3u);
    EXPECT_EQ(Code, char32_t(0x5C71));
    // No whole sequence: a continuation byte, a sequence cut short, a broken one, the end.
    Code = 7;
    EXPECT_EQ(Str::DecodeUtf8At(Text, 3, Code), 0u);
    EXPECT_EQ(Str::DecodeUtf8At(FString("\xE5\xB1"), 0, Code), 0u);
    // The literal is split because "\xC3A" would be read as one longer hexadecimal escape.
    EXPECT_EQ(Str::DecodeUtf8At(FString("\xC3" "A"), 0, Code), 0u);
    EXPECT_EQ(Str::DecodeUtf8At(Text, Text.size(), Code), 0u);
    // None of the four failed calls above wrote to Code, so it still holds the 7 set before them.
    EXPECT_EQ(Code, char32_t(7));
}
