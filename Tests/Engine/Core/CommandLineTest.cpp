/*
 * Tests reading options, switches and free words from a command line string, and storing the
 * process-wide line from an argument array or a string. An option is written Name=value and a
 * switch is a dash and a name; both are matched as whole words without regard to case.
 */
#include "Engine/Core/CommandLine.h"

#include <gtest/gtest.h>

TEST(CommandLine, OptionsSwitchesAndFreeArgument)
{
    const FString Line = "L_Site?listen?seed=42 -ZorvAutoTest=charedit ZorvMpIndex=2 -saved=\"/tmp/my dir\" "
                         "-ZorvAutoQuit -nullrhi ZorvName=";
    struct FCase { const char* Match; bool bFound; const char* Value; };
    const FCase Cases[] = {
        {"ZorvAutoTest=", true, "charedit"},
        {"zorvautotest=", true, "charedit"},
        {"ZorvMpIndex=", true, "2"},
        {"saved=", true, "/tmp/my dir"},
        {"ZorvName=", true, ""},
        {"ZorvHostWait=", false, "unchanged"},
        {"seed=", false, "unchanged"}, // inside the travel URL, not an option
    };
    for (const FCase& Case : Cases)
    {
        // The preset text shows that a missing option leaves the output alone, while an empty one,
        // as in "ZorvName=", overwrites it.
        FString Value = "unchanged";
        EXPECT_EQ(FParse::Value(Line, Case.Match, Value), Case.bFound) << Case.Match;
        EXPECT_EQ(Value, Case.Value) << Case.Match;
    }
    EXPECT_TRUE(FParse::Param(Line, "ZorvAutoQuit"));
    EXPECT_TRUE(FParse::Param(Line, "NULLRHI"));
    EXPECT_FALSE(FParse::Param(Line, "ZorvAutoTest")); // an option, not a switch
    // The beginning of a longer switch is not a match.
    EXPECT_FALSE(FParse::Param(Line, "ZorvAuto"));
    EXPECT_EQ(FParse::FirstFreeArgument(Line), "L_Site?listen?seed=42");
    // Neither a switch nor a Name=value word counts as free, even without a dash.
    EXPECT_EQ(FParse::FirstFreeArgument("-nullrhi ZorvGate=1"), "");

    int32 Index = -1;
    EXPECT_TRUE(FParse::Value(Line, "ZorvMpIndex=", Index));
    EXPECT_EQ(Index, 2);
    EXPECT_FALSE(FParse::Value("-ZorvMpIndex=2x", "ZorvMpIndex=", Index)); // garbage refused
    // The refused "2x" has not disturbed the value from the call before.
    EXPECT_EQ(Index, 2);
    float Seconds = 0.0f;
    EXPECT_TRUE(FParse::Value("ZorvHeartbeatSeconds=4.5", "ZorvHeartbeatSeconds=", Seconds));
    EXPECT_EQ(Seconds, 4.5f);
}

TEST(CommandLine, SetFromArgvRequotes)
{
    const char* Argv[] = {"zorvane", "/Game/Zorvane/Maps/L_Menu", "-saved=/tmp/a b", "-ZorvAutoQuit", "two words"};
    FCommandLine::Set(5, Argv);
    // Quotes return where a space needs them: around the value of an option, but around the whole
    // of a free word.
    EXPECT_EQ(FCommandLine::Get(), "/Game/Zorvane/Maps/L_Menu -saved=\"/tmp/a b\" -ZorvAutoQuit \"two words\"");
    // Five arguments give four, as the program name is dropped.
    ASSERT_EQ(FCommandLine::GetArgs().size(), 4u);
    EXPECT_EQ(FCommandLine::GetArgs()[1], "-saved=/tmp/a b");
    FString Saved;
    ASSERT_TRUE(FParse::Value(FCommandLine::Get(), "saved=", Saved));
    EXPECT_EQ(Saved, "/tmp/a b");

    FCommandLine::Set("map -x=\"q r\"");
    EXPECT_EQ(FCommandLine::GetArgs(), (TArray<FString>{"map", "-x=q r"}));
    // The line is shared by the whole process, so it is emptied for the tests that follow.
    FCommandLine::Set("");
}

// Lines asked one after the other, and one line changed in place between two asks, each answer
// for the words they hold then.
TEST(CommandLine, EachLineIsReadForItsOwnWords)
{
    FString Line = "-nullrhi -ZorvSlots=6";
    const FString Other = "-ZorvSlots=9 -offscreen";
    int32 Slots = 0;
    EXPECT_TRUE(FParse::Param(Line, "nullrhi"));
    EXPECT_FALSE(FParse::Param(Other, "nullrhi"));
    EXPECT_TRUE(FParse::Value(Other, "ZorvSlots=", Slots));
    EXPECT_EQ(Slots, 9);
    EXPECT_TRUE(FParse::Value(Line, "ZorvSlots=", Slots));
    EXPECT_EQ(Slots, 6);
    // Length and storage stay the same and only one character changes, so an answer remembered by
    // address and size would still be 6.
    Line[Line.size() - 1] = '7';
    EXPECT_TRUE(FParse::Value(Line, "ZorvSlots=", Slots));
    EXPECT_EQ(Slots, 7);
    Line = "-offscreen";
    EXPECT_FALSE(FParse::Param(Line, "nullrhi"));
    EXPECT_EQ(FParse::FirstFreeArgument("L_Site?listen -nullrhi"), "L_Site?listen");
}
