// The comedy director's words: memo wrapping, the clod and dollar figures of the award notes,
// the record lines and which canned suggestion a number can draw.

#include "Zorvane/Comedy/ZorvComedyText.h"

#include <gtest/gtest.h>

TEST(ZorvComedyText, WrapTextFillsLinesGreedilyAndKeepsParagraphs)
{
    struct FCase
    {
        const char* Text;
        int32 Width;
        const char* Wrapped;
    } Cases[] = {
        {"one two three", 7, "one two\nthree"},
        {"one two three", 13, "one two three"},
        {"a  b", 60, "a b"},
        {"tiny enormousword x", 5, "tiny\nenormousword\nx"},
        {"first\n\nsecond para", 6, "first\n\nsecond\npara"},
        {"", 10, ""},
    };
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(ZorvComedy::WrapText(C.Text, C.Width), C.Wrapped) << C.Text;
    }
    // A reply longer than 60 characters breaks at the last blank that fits.
    EXPECT_EQ(ZorvComedy::WrapText(ZorvComedy::GetSuggestionReplies()[2], 60),
              "Your suggestion has been reviewed by the Suggestion Review\nCommittee. The committee is the box.");
}

TEST(ZorvComedyText, FiguresOfTheAwardNotes)
{
    // Litres / 6 + 0.5 rounded, halved: 0.01 l is nothing, a few litres one clod.
    const std::pair<float, int32> Clods[] = {{0.01f, 0}, {1.f, 1}, {6.f, 1}, {12.f, 1}, {24.f, 2}, {600.f, 50}};
    for (const auto& [Litres, Expected] : Clods)
    {
        EXPECT_EQ(ZorvComedy::ClodsFromLitres(Litres), Expected) << Litres;
    }
    EXPECT_EQ(ZorvComedy::FormatThousands(1234567), "1,234,567");
    EXPECT_EQ(ZorvComedy::FormatThousands(999), "999");
    EXPECT_EQ(ZorvComedy::FormatThousands(1000), "1,000");
    EXPECT_EQ(ZorvComedy::FormatThousands(0), "0");
}

TEST(ZorvComedyText, RecordLinesAndNotesByIndex)
{
    EXPECT_EQ(ZorvComedy::RecordLine(1, 0),
              "A whole day without incident. That's a site record. The old record was zero, and it stood for a long time. Logged.");
    EXPECT_EQ(ZorvComedy::RecordLine(5, 4),
              "5 days without incident. That's a record. The old one was 4. Head office asked if the sign is plugged in. It's a sign.");
    EXPECT_EQ(ZorvComedy::EmployeeNote(4, true), "Never late. Never asked about band 3.");
    EXPECT_EQ(ZorvComedy::EmployeeNote(4, false), "The hopper has been told. The hopper is fine with it.");
    EXPECT_EQ(ZorvComedy::FrankieNote(2), "Not on payroll. Left a stick. The stick has been logged. He has been thanked. He apologised.");
    EXPECT_EQ(ZorvComedy::GetCannedSuggestions().size(), 18u);
    EXPECT_EQ(ZorvComedy::GetSuggestionReplies().size(), 35u);
}
