/*
 * Checks two text helpers for field notes: one reports which kinds of personal data a text holds,
 * the other reads a value out of a JSON note as text. Both answer with an empty string when there
 * is nothing to report, so neither needs a separate failure result.
 */
#include "Zorvane/Test/ZorvAutoTestFieldNotes.h"

#include "Zorvane/Notes/ZorvFieldNotes.h"

#include <gtest/gtest.h>

namespace
{
TEST(ZorvAutoTestFieldNotes, PersonalDataIsFoundByKindAndOnlyWhereItStandsAlone)
{
    const TArray<FString> Words = UZorvFieldNotes::GetPrivateWords();
    // Must stop the test here, since front() on an empty array is undefined.
    ASSERT_FALSE(Words.empty());
    const FString Name = Words.front();
    struct FCase
    {
        FString Text;
        FString Found;
    };
    // Four dotted numbers count as an address even after the word "version", but 999 is out of
    // range and a fifth number or a leading digit or dot rules the match out. In the last row the
    // name occurs twice and is still reported once.
    for (const FCase& C : {FCase{"all clean at 127.0.0.1", ""},
                           FCase{"host 10.0.0.12 answered", "an IP address"},
                           FCase{"version 5.8.0.1", "an IP address"},
                           FCase{"999.1.1.1 is no address", ""},
                           FCase{"1.2.3.4.5 is a list", ""},
                           FCase{"1234.1.1.1 after a digit", ""},
                           FCase{"x.1.2.3.4 after a dot", ""},
                           FCase{"C:\\users\\x\\game.log", "a profile path"},
                           FCase{"d:/USERS/x/game.log", "a profile path"},
                           FCase{"(" + Name + ")", "a personal name"},
                           FCase{Name, "a personal name"},
                           FCase{"x" + Name + "y", ""},
                           FCase{Name + " at C:/Users/" + Name + " from 192.168.1.2", "a personal name, a profile path, an IP address"}})
    {
        EXPECT_EQ(ZorvAutoTestFieldNotes::FindPersonalData(C.Text), C.Found) << C.Text;
    }
}

TEST(ZorvAutoTestFieldNotes, JsonTextWalksDottedPathsAndNamesWhatItFinds)
{
    const nlohmann::ordered_json Note = nlohmann::ordered_json::parse(
        R"({"schema":1,"text":"hi","severity":null,"local":{"autotest":true,"log":"a.log.gz"},"context":{"log_tail":["a","b","c"],"perf":{"fps":19.5}}})");
    struct FCase
    {
        const char* Path;
        const char* Text;
    };
    // Empty path segments are skipped, so ".local..log." reads local.log. An array gives its
    // length, "[3]", not its items. A null, an object, a step into a plain string and a missing
    // key all give "", so the result alone cannot tell them apart.
    for (const FCase& C : {FCase{"schema", "1"}, FCase{"text", "hi"}, FCase{"severity", ""}, FCase{"local.autotest", "true"},
                           FCase{".local..log.", "a.log.gz"}, FCase{"context.log_tail", "[3]"}, FCase{"context.perf.fps", "19.5"},
                           FCase{"context.perf", ""}, FCase{"text.more", ""}, FCase{"missing.path", ""}, FCase{"", ""}})
    {
        EXPECT_EQ(ZorvAutoTestFieldNotes::JsonText(Note, C.Path), C.Text) << C.Path;
    }
}
} // namespace
