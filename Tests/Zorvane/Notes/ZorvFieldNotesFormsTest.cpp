/*
 * Drives the note form and the sign-in form through the handlers that take keys, pointer presses,
 * typed text and frames, then checks the state they leave in Notes. Presses go in as FZorvFormKey
 * through HandleOpenKey and HandleFormKey, or as engine keys through PreProcessKey. NoteFormState
 * is 0 when closed, 1 while waiting for a photo and 2 when open; a non-zero ModalForm lays the
 * sign-in over the note, and keys then go to it first. FZorvTester is reached through Get(), and
 * its asked flags decide whether F8 brings up the sign-in. The photo tests feed synthetic frames
 * to the encoder or to OnPhotoCaptured.
 */
#include "Zorvane/Notes/ZorvFieldNotes.h"

#include "Engine/Core/RandomStream.h"
#include "Engine/Image/JpegCodec.h"
#include "Engine/Input/InputDeviceState.h"
#include "Zorvane/Notes/ZorvNotesTestSupport.h"
#include "Zorvane/UI/ZorvUIContext.h"

namespace
{
// The flags are positional: shift, control, repeat. Key(EKeys::Three, false, true) is therefore
// Control+3, and a held-down Enter needs two false values before its true.
FZorvFormKey Key(const FKey& K, bool bShift = false, bool bControl = false, bool bRepeat = false)
{
    FZorvFormKey E;
    E.Key = K;
    E.bShift = bShift;
    E.bControl = bControl;
    E.bRepeat = bRepeat;
    return E;
}

class ZorvFieldNotesFormsTest : public FZorvFieldNotesTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the next statement already writes through
        // Notes.
        FZorvFieldNotesTest::SetUp();
        // Every character 10 units wide, whatever the size: layouts are worked out by hand.
        Notes->MeasureFn = [](FStringView Text, float) { return 10.0f * float(UZorvFieldNotes::CountChars(Text)); };
    }
    /// An open note form with no sign-in over it (the tester was asked before).
    void OpenNote()
    {
        // With this flag left false and no stored name, F8 would lay the sign-in over the note and
        // ModalForm would be 1. A failed ASSERT in this helper returns from the helper alone; the
        // calling test carries on.
        FZorvTester::Get().bAskedF8 = true;
        ASSERT_TRUE(Notes->HandleOpenKey(Key(EKeys::F8)));
        ASSERT_EQ(Notes->NoteFormState, 2);
        ASSERT_EQ(Notes->ModalForm, 0);
    }
};

TEST_F(ZorvFieldNotesFormsTest, NoteFormKeysStepCategoriesSeverityLogAndCancel)
{
    // The state expected after the keys of one row. Category -1 means none chosen and severity 0
    // means none set. There are twelve categories, so Shift+Tab from none lands on 11 and a Tab
    // after that wraps to 0.
    struct FCase
    {
        const char* Name;
        FString Text;
        TArray<FZorvFormKey> Keys;
        int32 Category;
        int32 Severity;
        bool bFullLog;
        bool bArmed;
        uint8 FormState;
    };
    // Escape on text needs two presses in a row. In the row where another key disarms, Escape
    // arms, Left disarms and the second Escape arms again, so the form is still open and armed. A
    // bare LeftShift between the two does not count as another key, and text of nothing but spaces
    // needs no second press.
    const TArray<FCase> Cases = {
        {"tab from none selects the first", "", {Key(EKeys::Tab)}, 0, 0, false, false, 2},
        {"shift+tab from none selects the last", "", {Key(EKeys::Tab, true)}, 11, 0, false, false, 2},
        {"tab wraps", "", {Key(EKeys::Tab, true), Key(EKeys::Tab)}, 0, 0, false, false, 2},
        {"right shoulder forward twice", "", {Key(EKeys::Gamepad_RightShoulder), Key(EKeys::Gamepad_RightShoulder)}, 1, 0, false, false, 2},
        {"ctrl+3 sets", "", {Key(EKeys::Three, false, true)}, -1, 3, false, false, 2},
        {"ctrl+3 twice clears", "", {Key(EKeys::Three, false, true), Key(EKeys::Three, false, true)}, -1, 0, false, false, 2},
        {"ctrl+5 then ctrl+0", "", {Key(EKeys::Five, false, true), Key(EKeys::Zero, false, true)}, -1, 0, false, false, 2},
        {"ctrl+l toggles the full log", "", {Key(EKeys::L, false, true)}, -1, 0, true, false, 2},
        {"3 without control is no severity", "", {Key(EKeys::Three)}, -1, 0, false, false, 2},
        {"escape on spaces throws away", "   ", {Key(EKeys::Escape)}, -1, 0, false, false, 0},
        {"escape with text arms", "words", {Key(EKeys::Escape)}, -1, 0, false, true, 2},
        {"escape twice throws away", "words", {Key(EKeys::Escape), Key(EKeys::Escape)}, -1, 0, false, false, 0},
        {"another key disarms", "words", {Key(EKeys::Escape), Key(EKeys::Left), Key(EKeys::Escape)}, -1, 0, false, true, 2},
        {"a modifier keeps it armed", "words", {Key(EKeys::Escape), Key(EKeys::LeftShift), Key(EKeys::Escape)}, -1, 0, false, false, 0},
        {"shift+enter does not file", "words", {Key(EKeys::Enter, true)}, -1, 0, false, false, 2},
        {"enter held down does not file", "words", {Key(EKeys::Enter, false, false, true)}, -1, 0, false, false, 2},
        {"enter files", "words", {Key(EKeys::Enter)}, -1, 0, false, false, 0},
        {"f8 inside the form does nothing", "words", {Key(EKeys::F8)}, -1, 0, false, false, 2},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        OpenNote();
        Notes->NoteText = Case.Text;
        // The caret is a byte offset, so the size of the string puts it after the last character.
        Notes->NoteCaret = int32(Case.Text.size());
        for (const FZorvFormKey& E : Case.Keys)
        {
            // Keys are offered in this order, opener first and form second. The opener has to
            // refuse them while the form is open, F8 included, or a second F8 would start the note
            // again.
            EXPECT_FALSE(Notes->HandleOpenKey(E));
            Notes->HandleFormKey(E);
        }
        // A closed form has no choices worth comparing, so rows that expect state 0 skip these
        // four checks.
        if (Case.FormState != 0)
        {
            EXPECT_EQ(Notes->CategoryIndex, Case.Category);
            EXPECT_EQ(Notes->Severity, Case.Severity);
            EXPECT_EQ(Notes->bFullLog, Case.bFullLog);
            EXPECT_EQ(Notes->bDiscardArmed, Case.bArmed);
        }
        EXPECT_EQ(Notes->NoteFormState, Case.FormState);
        // The same Notes object serves every row, so a form left open has to be closed before the
        // next OpenNote.
        Notes->DiscardNote();
        // Filing carries on after Enter has closed the form. Waiting for the count to reach zero
        // keeps one row's note from overlapping the next row.
        ASSERT_TRUE(PumpUntil([&] { return Notes->NotesBeingFiled() == 0; }));
    }
}

TEST_F(ZorvFieldNotesFormsTest, EditingKeysAndLimitsWorkOnWholeCharacters)
{
    // A row sets text and caret, sends the keys, then inserts text if there is any. Both carets
    // are byte offsets: "a" and a two-byte letter put the caret at 3, and one BackSpace brings it
    // to 1.
    struct FCase
    {
        const char* Name;
        uint8 Modal; ///< 0 note, 1 sign-in
        FString Text;
        int32 Caret;
        TArray<FZorvFormKey> Keys;
        FString Insert;
        FString WantText;
        int32 WantCaret;
    };
    // A name holds 40 characters, counted as characters and not as bytes. With 39 letters in place
    // the first four-byte character still fits, giving 43 bytes, and the second is dropped whole.
    const FString Full40(40, 'n');
    // Some literals are written in two pieces because a hexadecimal escape takes in every hex
    // digit after it: "\x7fb" in one piece would be read as a single escape. In the row on line
    // ends, the tab turns into a space as well.
    const TArray<FCase> Cases = {
        {"ctrl+backspace takes the word and the spaces after it", 0, "one two  ", 9, {Key(EKeys::BackSpace, false, true)}, "", "one ", 4},
        {"backspace takes a whole character", 0, "a\xC3\xA9", 3, {Key(EKeys::BackSpace)}, "", "a", 1},
        {"left steps over a whole character", 0, "a\xF0\x9F\x98\x80", 5, {Key(EKeys::Left)}, "", "a\xF0\x9F\x98\x80", 1},
        {"ctrl+left goes to the word's start", 0, "one two", 7, {Key(EKeys::Left, false, true)}, "", "one two", 4},
        {"ctrl+right goes to the next word", 0, "one two", 0, {Key(EKeys::Right, false, true)}, "", "one two", 4},
        {"ctrl+delete takes the word and its spaces", 0, "one two", 0, {Key(EKeys::Delete, false, true)}, "", "two", 0},
        {"delete at the end does nothing", 0, "ab", 2, {Key(EKeys::Delete)}, "", "ab", 2},
        {"ctrl+home and ctrl+end", 0, "ab\ncd", 3, {Key(EKeys::Home, false, true)}, "", "ab\ncd", 0},
        {"home without a box goes after the line feed", 0, "ab\ncd", 5, {Key(EKeys::Home)}, "", "ab\ncd", 3},
        {"end without a box goes to the line feed", 0, "ab\ncd", 0, {Key(EKeys::End)}, "", "ab\ncd", 2},
        {"shift+enter adds a line feed", 0, "ab", 2, {Key(EKeys::Enter, true)}, "", "ab\n", 3},
        {"windows line ends give one feed each", 0, "", 0, {}, "a\r\nb\rc\td", "a\nb\nc d", 7},
        {"sign-in joins lines with spaces", 1, "", 0, {}, "a\r\nb\nc", "a b c", 5},
        {"pasted control characters and DEL are dropped as typed ones are", 0, "", 0, {}, "a\x7f" "b\x01\x1b" "c", "abc", 3},
        {"the 41st character of a name is not taken", 1, Full40, 40, {}, "x", Full40, 40},
        {"a character at the limit is never split", 1, FString(39, 'n'), 39, {}, "\xF0\x9F\x98\x80\xF0\x9F\x98\x80", FString(39, 'n') + "\xF0\x9F\x98\x80", 43},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Notes->ModalForm = Case.Modal;
        // A negative width stands for no box laid out yet. Home and End then go by line feeds,
        // since there are no wrapped lines to go by.
        Notes->LastBoxWidth = -1;
        // ActiveText and ActiveCaret hand out the fields of whichever form is in front, so
        // ModalForm has to be set before they are used.
        Notes->ActiveText() = Case.Text;
        Notes->ActiveCaret() = Case.Caret;
        for (const FZorvFormKey& E : Case.Keys)
        {
            // True means the key was an editing key, not that the text changed: Delete at the end
            // changes nothing and still returns true.
            EXPECT_TRUE(Notes->HandleTextEditKey(E));
        }
        if (!Case.Insert.empty())
        {
            Notes->InsertText(Case.Insert);
        }
        EXPECT_EQ(Notes->ActiveText(), Case.WantText);
        EXPECT_EQ(Notes->ActiveCaret(), Case.WantCaret);
    }
    Notes->ModalForm = 0;
    Notes->NoteText.clear();
    Notes->NoteCaret = 0;
    // The note's limit is 4000. An insertion that is too long is cut to what fits, 4000 of the
    // 5000 letters, and not refused as a whole.
    Notes->InsertText(FString(5000, 'w'));
    EXPECT_EQ(Notes->NoteText.size(), 4000u);
    Notes->InsertText("more");
    EXPECT_EQ(Notes->NoteText.size(), 4000u);
    // Tab is no editing key. The false leaves it to the form, which steps the categories with it.
    EXPECT_FALSE(Notes->HandleTextEditKey(Key(EKeys::Tab)));
}

TEST_F(ZorvFieldNotesFormsTest, LayoutWrapsWordsBreaksLongOnesAndMovesTheCaretByLine)
{
    // 60 units: six characters a line.
    Notes->NoteText = "ab cd efgh\nabcdefghij\n";
    Notes->LayoutText(60, 22);
    // The pairs are byte ranges, the end not included, and they join without gaps. The space or
    // line feed that ends a line belongs to it: "ab cd " is 0 to 6 and "efgh" with its feed is 6
    // to 11. The ten-letter word breaks after six letters, and the final feed opens an empty line
    // at 22.
    const TArray<TPair<int32, int32>> Want = {{0, 6}, {6, 11}, {11, 17}, {17, 22}, {22, 22}};
    EXPECT_EQ(Notes->LayoutLines, Want);
    EXPECT_EQ(Notes->LineOfCaret(6), 1);
    EXPECT_EQ(Notes->LineOfCaret(22), 4);

    // Caret movement wraps at this width, so it has to match the 60 units used above for the
    // expected offsets to hold.
    Notes->LastBoxWidth = 60;
    Notes->NoteCaret = 7; // after "e" on line 1
    Notes->MoveCaretLines(-1);
    EXPECT_EQ(Notes->NoteCaret, 1);
    Notes->MoveCaretLines(-1);
    EXPECT_EQ(Notes->NoteCaret, 0);
    Notes->NoteCaret = 18;
    Notes->MoveCaretLines(1);
    EXPECT_EQ(Notes->NoteCaret, 22); // onto the empty line after the last feed
    Notes->MoveCaretLines(1);
    EXPECT_EQ(Notes->NoteCaret, 22);
    // Offset 8 lies on the wrapped line from 6 to 11. End stops at 10, before the feed, and Home
    // goes to 6; without a box it would go back to 0, as no feed comes earlier.
    Notes->NoteCaret = 8;
    Notes->HandleTextEditKey(Key(EKeys::End));
    EXPECT_EQ(Notes->NoteCaret, 10);
    Notes->HandleTextEditKey(Key(EKeys::Home));
    EXPECT_EQ(Notes->NoteCaret, 6);

    // A press on the text box: line 2 of the box at x 32 from the text's left is caret 14.
    Notes->TextLeft = 100;
    Notes->TextTop = 200;
    Notes->FirstLine = 0;
    Notes->PlaceCaretAt(132, 200 + 2 * 34 + 5);
    EXPECT_EQ(Notes->NoteCaret, 14);
}

// A pad walks the focus over the drawn controls; the text box is typed into, never stepped on.
TEST_F(ZorvFieldNotesFormsTest, ThePadMovesTheFocusOverTheControlsAndPressesTheFocusedOne)
{
    OpenNote();
    // The focus list is filled by hand here, so the test chooses the positions and needs no
    // drawing.
    Notes->FormUI = std::make_unique<FZorvUIContext>();
    Notes->FormHitBoxes.clear();
    // Puts one rectangle in both lists under the same id: the focus list is what the pad walks,
    // and the hit boxes are what a press is matched against.
    const auto Control = [&](const char* Id, float X, float Y, float W, float H) {
        Notes->FormUI->FocusList.push_back({Id, FBox2D(FVector2D(X, Y), FVector2D(X + W, Y + H))});
        Notes->AddFormHitBox(Id, X, Y, W, H);
    };
    // The text box comes first in the list, so a walk that did not leave it out would show the
    // focus here and not on FN_Cat0.
    Control("FN_Text", 0, 0, 800, 200);
    Control("FN_Cat0", 0, 220, 100, 40);
    Control("FN_Cat1", 110, 220, 100, 40);
    Control("FN_File", 0, 300, 200, 50);
    // The first press only shows the focus; nothing is pressed yet.
    Notes->HandleFormKey(Key(EKeys::Gamepad_FaceButton_Bottom));
    EXPECT_TRUE(Notes->bFocusShown);
    EXPECT_EQ(Notes->FocusId, "FN_Cat0");
    EXPECT_EQ(Notes->CategoryIndex, -1);
    Notes->HandleFormKey(Key(EKeys::Gamepad_DPad_Right));
    EXPECT_EQ(Notes->FocusId, "FN_Cat1");
    Notes->HandleFormKey(Key(EKeys::Gamepad_FaceButton_Bottom));
    EXPECT_EQ(Notes->CategoryIndex, 1);
    Notes->HandleFormKey(Key(EKeys::Gamepad_LeftStick_Up));
    EXPECT_EQ(Notes->FocusId, "FN_Cat1") << "the text box above is not a stop";
    Notes->HandleFormKey(Key(EKeys::Gamepad_DPad_Down));
    EXPECT_EQ(Notes->FocusId, "FN_File");
    // Control held: the pad keys are not navigation.
    Notes->HandleFormKey(Key(EKeys::Gamepad_DPad_Up, false, true));
    // Without Control, up from FN_File would lead back to a category button, so an unchanged focus
    // shows that the key was ignored.
    EXPECT_EQ(Notes->FocusId, "FN_File");
}

TEST_F(ZorvFieldNotesFormsTest, APressOnAButtonsEdgeMissesItAndClickByIdPressesTheCentre)
{
    OpenNote();
    // Hit boxes are kept in virtual units and presses arrive in pixels. On x, FN_Cat3 runs from
    // 100 * 0.5 + 40 = 90 to 180 * 0.5 + 40 = 130; on y it runs from 50 to 70.
    Notes->FormScale = 0.5f;
    Notes->FormOffsetX = 40;
    Notes->FormHitBoxes.clear();
    Notes->AddFormHitBox("FN_Cat3", 100, 100, 80, 40);
    Notes->AddFormHitBox("FN_Sev2", 300, 100, 50, 40);
    // Pixel = virtual * 0.5 + 40 on x; the box's left edge is pixel 90.
    Notes->HandleFormPointer(FVector2D(90, 60));
    EXPECT_EQ(Notes->CategoryIndex, -1);
    Notes->HandleFormPointer(FVector2D(91, 51));
    EXPECT_EQ(Notes->CategoryIndex, 3);
    Notes->HandleFormPointer(FVector2D(130, 70)); // bottom edge (virtual y 140)
    // A second hit would have cleared the category, as the last click of this test does, so a
    // value still at 3 proves the miss.
    EXPECT_EQ(Notes->CategoryIndex, 3);
    FVector2D Centre;
    // Ids match whatever their case. The box centre is virtual (325, 120), which gives 325 * 0.5 +
    // 40 = 202.5 and 120 * 0.5 = 60 in pixels.
    ASSERT_TRUE(Notes->GetControlCenter("fn_sev2", Centre));
    EXPECT_DOUBLE_EQ(Centre.X, 202.5);
    EXPECT_DOUBLE_EQ(Centre.Y, 60);
    EXPECT_TRUE(Notes->ClickControl("FN_Sev2"));
    EXPECT_EQ(Notes->Severity, 2);
    EXPECT_TRUE(Notes->ClickControl("FN_Sev2"));
    EXPECT_EQ(Notes->Severity, 0);
    EXPECT_FALSE(Notes->ClickControl("FN_Nothing"));
    EXPECT_TRUE(Notes->ClickControl("FN_Cat3"));
    EXPECT_EQ(Notes->CategoryIndex, -1);
}

TEST_F(ZorvFieldNotesFormsTest, SignInStoresATrimmedNameRefusesABlankOneAndSkipRemembersTheAnswer)
{
    // The first F8 of a tester without a name asks who is filing, over the note form.
    ASSERT_TRUE(Notes->HandleOpenKey(Key(EKeys::F8)));
    ASSERT_EQ(Notes->ModalForm, 1);
    // The reasons used in this test are 0 for a launch, 1 for the first F8 and 2 for the settings.
    // The reason decides which asked flag a skip sets.
    EXPECT_EQ(Notes->SignInReason, 1);
    EXPECT_TRUE(Notes->bInputHeld);
    Notes->OnCharTyped(" ", false, false);
    // A lone space counts as blank: the form stays open and shows its hint for more than a second.
    EXPECT_FALSE(Notes->ModalOk());
    EXPECT_EQ(Notes->ModalForm, 1);
    EXPECT_GT(Notes->EmptyNameHintUntil, FPlatformTime::Seconds() + 1.0);
    Notes->HandleModalKey(Key(EKeys::Enter, true));
    for (const char* C : {"K", "i", "m", " "})
    {
        Notes->OnCharTyped(C, false, false);
    }
    Notes->OnCharTyped("v", true, false); // Control+V is no text
    // The modal takes Enter before the note does, so the name is stored and the note behind it
    // stays open and unfiled. The field holds spaces on both sides of the name, which are trimmed.
    Notes->HandleFormKey(Key(EKeys::Enter));
    EXPECT_EQ(Notes->ModalForm, 0);
    EXPECT_EQ(Notes->NoteFormState, 2);
    // The note form is still open, so input stays held until DiscardNote closes that one too.
    EXPECT_TRUE(Notes->bInputHeld);
    EXPECT_EQ(FZorvTester::Get().Name, "Kim");
    // Giving a name settles the question for good, so both flags are set, whichever of the two
    // brought up the form.
    EXPECT_TRUE(FZorvTester::Get().bAskedLaunch);
    EXPECT_TRUE(FZorvTester::Get().bAskedF8);
    EXPECT_NE(ReadText(FZorvTester::GetFilePath()).find("\"Kim\""), FString::npos);
    Notes->DiscardNote();
    EXPECT_FALSE(Notes->bInputHeld);

    // From settings: the stored name with the caret at its end; cancel leaves it.
    Notes->OpenSignIn(2);
    EXPECT_EQ(Notes->ModalText, "Kim");
    EXPECT_EQ(Notes->ModalCaret, 3);
    Notes->OnCharTyped("x", false, false);
    // Escape closes the sign-in at once, although its text was changed; the two-press rule is the
    // note's.
    Notes->HandleFormKey(Key(EKeys::Escape));
    EXPECT_EQ(Notes->ModalForm, 0);
    EXPECT_EQ(FZorvTester::Get().Name, "Kim");

    // Skip at a launch marks the launch only, so the first F8 still asks once.
    FZorvTester::Get().Name.clear();
    // The tester still carries the flags set by the sign-in above, so they are reset by hand to
    // look like a first launch.
    FZorvTester::Get().bAskedLaunch = false;
    FZorvTester::Get().bAskedF8 = false;
    Notes->OpenSignIn(0);
    Notes->ModalSkip();
    EXPECT_TRUE(FZorvTester::Get().bAskedLaunch);
    EXPECT_FALSE(FZorvTester::Get().bAskedF8);
    Notes->OpenSignIn(1);
    Notes->HandleFormClick("SL_Skip");
    EXPECT_EQ(Notes->ModalForm, 0);
    EXPECT_TRUE(FZorvTester::Get().bAskedF8);
}

TEST_F(ZorvFieldNotesFormsTest, TheCatcherTakesF8ThenEveryPressAndTheTypedTextOfAnOpenForm)
{
    FZorvTester::Get().bAskedF8 = true;
    FInputDeviceState Device;
    // This text must not turn up in the note later. The comparison with exactly "hi ð" below would
    // fail if it were kept.
    Device.InputText("before");
    Notes->TakeTypedText(Device); // typed with no form open: dropped
    // The return value says whether the key was consumed. With no form open, W has to pass through
    // to the game.
    EXPECT_FALSE(Notes->PreProcessKey(EKeys::W, Device));
    ASSERT_TRUE(Notes->PreProcessKey(EKeys::F8, Device));
    ASSERT_EQ(Notes->NoteFormState, 2);
    EXPECT_TRUE(Notes->PreProcessKey(EKeys::W, Device)); // the game never sees it
    Device.InputText("hi ð");
    Notes->TakeTypedText(Device);
    EXPECT_EQ(Notes->NoteText, "hi ð");
    // PreProcessKey gets no modifier flags, so it reads them from the device. Shift has to be down
    // there for Tab to step backwards to 11.
    Device.InputKey(EKeys::LeftShift, true);
    EXPECT_TRUE(Notes->PreProcessKey(EKeys::Tab, Device));
    EXPECT_EQ(Notes->CategoryIndex, 11);
    Device.InputKey(EKeys::LeftShift, false);
    Device.InputKey(EKeys::LeftControl, true);
    Device.InputText("x"); // a Control chord is no text
    Notes->TakeTypedText(Device);
    EXPECT_EQ(Notes->NoteText, "hi ð");
    Device.InputKey(EKeys::LeftControl, false);
    EXPECT_TRUE(Notes->PreProcessKey(EKeys::Escape, Device));
    EXPECT_TRUE(Notes->bDiscardArmed);
    EXPECT_TRUE(Notes->PreProcessKey(EKeys::Escape, Device));
    EXPECT_EQ(Notes->NoteFormState, 0);
    EXPECT_TRUE(Notes->NoteText.empty());
}

/// A frame whose every pixel is noise: JPEG cannot shrink it much.
FImage NoiseFrame(int32 W, int32 H)
{
    FImage Frame(W, H);
    // A fixed seed makes the same frame on every run, so the step at which the ladder stops does
    // not vary.
    FRandomStream Random(7);
    for (uint8& Byte : Frame.Pixels)
    {
        Byte = uint8(Random.RandRange(0, 255));
    }
    // Pixels are four bytes with alpha last, so starting at 3 and stepping by 4 makes the noise
    // opaque.
    for (int32 I = 3; I < int32(Frame.Pixels.size()); I += 4)
    {
        Frame.Pixels[I] = 255;
    }
    return Frame;
}

// Smooth ramps compress well, so a large frame of this kind fits under the cap at the first
// quality step.
FImage GradientFrame(int32 W, int32 H)
{
    FImage Frame(W, H);
    for (int32 Y = 0; Y < H; ++Y)
    {
        for (int32 X = 0; X < W; ++X)
        {
            uint8* P = Frame.At(X, Y);
            P[0] = uint8(X * 255 / W);
            P[1] = uint8(Y * 255 / H);
            P[2] = 90;
        }
    }
    return Frame;
}

TEST(ZorvNotePhotoTest, TheJpegLadderFitsA4kFrameUnderTheCapAndMakesTheThumbnail)
{
    FZorvNotePhoto Smooth;
    UZorvFieldNotes::EncodeNotePhoto(Smooth, GradientFrame(3840, 2160));
    ASSERT_TRUE(Smooth.bDone.load());
    // The width is brought down to 2560 and the height follows: 2160 * 2560 / 3840 = 1440.
    EXPECT_EQ(Smooth.Width, 2560);
    EXPECT_EQ(Smooth.Height, 1440);
    EXPECT_EQ(Smooth.Quality, 85);
    EXPECT_GT(Smooth.Jpeg.size(), 0u);
    EXPECT_LE(Smooth.Jpeg.size(), 2000000u);
    EXPECT_EQ(Smooth.Thumb.Width, 420);
    EXPECT_EQ(Smooth.Thumb.Height, 236); // 420 x 1440 / 2560 = 236.25
    EXPECT_TRUE(FJpegCodec::Decode(Smooth.Jpeg).has_value());

    // Noise does not fit at 2560 wide: the ladder steps down until it does.
    FZorvNotePhoto Noisy;
    UZorvFieldNotes::EncodeNotePhoto(Noisy, NoiseFrame(3840, 2160));
    EXPECT_LT(Noisy.Quality, 85);
    EXPECT_GT(Noisy.Jpeg.size(), 0u);
    EXPECT_LE(Noisy.Jpeg.size(), 2000000u);
    EXPECT_TRUE(Noisy.Width == 2560 || Noisy.Width == 1920 || Noisy.Width == 1600 || Noisy.Width == 1280) << Noisy.Width;
    // The height is rounded to the nearest whole number at whichever width the ladder stopped:
    // 1920 gives 1080 and 1600 gives 900.
    EXPECT_EQ(Noisy.Height, int32(std::floor(Noisy.Width * 2160.0 / 3840.0 + 0.5)));
    EXPECT_EQ(Noisy.Thumb.Width, 420);

    // A 720p frame keeps its own size on every step.
    FZorvNotePhoto Small;
    UZorvFieldNotes::EncodeNotePhoto(Small, GradientFrame(1280, 720));
    EXPECT_EQ(Small.Width, 1280);
    EXPECT_EQ(Small.Height, 720);
    EXPECT_EQ(Small.Quality, 85);

    // A frame of the wrong size gives no photo, but the record is still finished.
    FZorvNotePhoto Broken;
    FImage Bad(4, 4);
    // Four by four pixels of four bytes need 64 bytes, so 10 cannot be the frame that the size
    // claims.
    Bad.Pixels.resize(10);
    UZorvFieldNotes::EncodeNotePhoto(Broken, Bad);
    EXPECT_TRUE(Broken.bDone.load());
    EXPECT_TRUE(Broken.Jpeg.empty());
    EXPECT_EQ(Broken.Thumb.Width, 0);
}

TEST(ZorvFieldNotesPhotoWait, TheFormGivesUpOnItsPhotoAfterASecond)
{
    // The limit itself still waits: exactly 1.0 second does not give up, 1.01 does.
    for (const auto& [Since, bGivesUp] : {std::pair{0.5, false}, std::pair{1.0, false}, std::pair{1.01, true}, std::pair{5.05, true}})
    {
        EXPECT_EQ(UZorvFieldNotes::GivesUpOnPhoto(Since), bGivesUp) << Since;
    }
}

// The second is the game's: frames that each take seconds of real time on a machine busy with
// other work but advance a fixed step each count their step.
TEST_F(ZorvFieldNotesFormsTest, ThePhotoWaitRunsOnTheFramesTimeNotTheWallClock)
{
    OpenNote();
    Notes->NoteFormState = 1;
    // The request time has to come from the frame clock, since Tick measures the wait on that
    // clock.
    Notes->PhotoRequestTime = Notes->FrameClockSeconds;
    double Wall = FPlatformTime::Seconds();
    // Nineteen steps of 0.05 make 0.95 s of frame time, under the limit, while the wall clock has
    // moved 57 s.
    for (int32 Frame = 1; Frame <= 19; ++Frame)
    {
        Wall += 3.0;
        Notes->Tick(Wall, 0.05f);
        ASSERT_EQ(Notes->NoteFormState, 1) << "gave up after " << Frame << " frames of 0.05 s";
    }
    // Twenty steps come to about 1.0, which rounding may put on either side of the limit. The next
    // one makes 1.05 and is clearly past it, so the state is checked after both.
    Notes->Tick(Wall + 3.0, 0.05f);
    Notes->Tick(Wall + 6.0, 0.05f);
    EXPECT_EQ(Notes->NoteFormState, 2);
}

TEST_F(ZorvFieldNotesFormsTest, AFrameCountsOnlyWhileTheFormIsOpeningAndTheFormGivesUpAfterASecond)
{
    OpenNote();
    // The form is already open at this point, so a late frame is dropped and NotePhoto stays null.
    Notes->OnPhotoCaptured(GradientFrame(64, 36));
    EXPECT_EQ(Notes->NotePhoto, nullptr);
    Notes->NoteFormState = 1;
    // TickForms is called directly with times built on this value, so just the difference counts
    // and the choice of clock does not matter.
    Notes->PhotoRequestTime = FPlatformTime::Seconds();
    Notes->TickForms(Notes->PhotoRequestTime + 0.5);
    EXPECT_EQ(Notes->NoteFormState, 1);
    Notes->TickForms(Notes->PhotoRequestTime + 1.01);
    EXPECT_EQ(Notes->NoteFormState, 2);

    Notes->NoteFormState = 1;
    Notes->OnPhotoCaptured(GradientFrame(64, 36));
    // The form opens as soon as the frame arrives. Encoding may still be running then, which is
    // why HasPhoto is waited for below.
    EXPECT_EQ(Notes->NoteFormState, 2);
    ASSERT_NE(Notes->NotePhoto, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Notes->HasPhoto(); }));
    EXPECT_EQ(Notes->GetPhotoSize(), FIntPoint(64, 36));
    EXPECT_GT(Notes->GetPhotoBytes(), 0);
}
} // namespace
