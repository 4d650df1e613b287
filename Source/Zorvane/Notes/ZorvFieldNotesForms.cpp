// The field-note forms' machinery: opening on F8, key and click routing, the two modal buttons,
// the small text editor behind every form's one text, and the note's photo. Game thread only,
// except the photo's encoding (a worker writing only into its own record).
#include "Zorvane/Notes/ZorvFieldNotes.h"

#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Image/ImageUtils.h"
#include "Engine/Image/JpegCodec.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/World/GameInstance.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"
#include "Zorvane/UI/ZorvUIContext.h"
#include "Zorvane/ZorvLog.h"

#include <cmath>

namespace
{
// An index outside the text is no space, so callers can pass From - 1 or the end index unchecked.
// The four characters are single ASCII bytes that cannot occur inside a longer UTF-8 sequence,
// which is why the word loops may step over spaces byte by byte.
bool IsSpaceAt(const FString& Text, int32 At) { return At >= 0 && At < int32(Text.size()) && (Text[At] == ' ' || Text[At] == '\t' || Text[At] == '\n' || Text[At] == '\r'); }

/// The byte index of the character before At (a UTF-8 lead byte), 0 at the start.
int32 PrevChar(const FString& Text, int32 At)
{
    if (At <= 0)
    {
        return 0;
    }
    int32 I = At - 1;
    while (I > 0 && At - I < 4 && (uint8(Text[I]) & 0xC0) == 0x80)
    {
        --I;
    }
    char32_t Code = 0;
    // A run of continuation bytes that is no whole sequence counts byte by byte.
    return Str::DecodeUtf8At(Text, I, Code) == size_t(At - I) ? I : At - 1;
}

// The byte index after the character at At, or the text's size at the end. A byte that does not
// decode counts as one, so a loop stepping with this moves on until it reaches the end; there it
// stands still, and loops that include the end need their own break.
int32 NextChar(const FString& Text, int32 At)
{
    if (At >= int32(Text.size()))
    {
        return int32(Text.size());
    }
    char32_t Code = 0;
    const size_t Len = Str::DecodeUtf8At(Text, At, Code);
    return At + int32(Len > 0 ? Len : 1);
}

bool IsKey(const FZorvFormKey& E, const FKey& K) { return E.Key == K; }
// The pad's left special button also opens the form (HandleOpenKey), so HandleFormKey has to
// ignore its repeats.
bool IsCancelKey(const FZorvFormKey& E) { return IsKey(E, EKeys::Escape) || IsKey(E, EKeys::Gamepad_FaceButton_Right) || IsKey(E, EKeys::Gamepad_Special_Left); }
// Enter with Shift is left out because HandleTextEditKey turns it into a line feed.
bool IsConfirmKey(const FZorvFormKey& E) { return (IsKey(E, EKeys::Enter) && !E.bShift) || IsKey(E, EKeys::Gamepad_Special_Right); }
bool IsModifierKey(const FZorvFormKey& E)
{
    return IsKey(E, EKeys::LeftShift) || IsKey(E, EKeys::RightShift) || IsKey(E, EKeys::LeftControl) || IsKey(E, EKeys::RightControl) ||
           IsKey(E, EKeys::LeftAlt) || IsKey(E, EKeys::RightAlt);
}
// Ctrl together with Alt is no shortcut: on Windows layouts AltGr arrives as that pair, and
// OnCharTyped lets the same pair type a character.
bool Control(const FZorvFormKey& E) { return E.bControl && !E.bAlt; }

/// The number key 0-9 of an event (top row or keypad); -1 for any other key.
int32 DigitOf(const FKey& Key)
{
    static const FKey* const Top[] = {&EKeys::Zero, &EKeys::One, &EKeys::Two, &EKeys::Three, &EKeys::Four,
                                      &EKeys::Five, &EKeys::Six, &EKeys::Seven, &EKeys::Eight, &EKeys::Nine};
    static const FKey* const Pad[] = {&EKeys::NumPadZero, &EKeys::NumPadOne, &EKeys::NumPadTwo, &EKeys::NumPadThree, &EKeys::NumPadFour,
                                      &EKeys::NumPadFive, &EKeys::NumPadSix, &EKeys::NumPadSeven, &EKeys::NumPadEight, &EKeys::NumPadNine};
    for (int32 D = 0; D < 10; ++D)
    {
        if (Key == *Top[D] || Key == *Pad[D])
        {
            return D;
        }
    }
    return -1;
}

/// A number that follows Prefix in Id; -1 when Id does not start with it or no number follows.
int32 SuffixNumber(const FString& Id, FStringView Prefix)
{
    if (!Str::StartsWith(Id, Prefix, ESearchCase::IgnoreCase) || Id.size() == Prefix.size())
    {
        return -1;
    }
    const FStringView Rest = FStringView(Id).substr(Prefix.size());
    // Only pure digits are converted, so a sign or a letter gives -1: with the prefix "FN_Cat",
    // "FN_Cat3" gives 3 while "FN_Category" and "FN_Cat-1" give -1.
    const TOptional<int32> Number = std::all_of(Rest.begin(), Rest.end(), [](char C) { return C >= '0' && C <= '9'; }) ? Str::ToInt32(Rest) : TOptional<int32>();
    return Number ? *Number : -1;
}

// One attempt at encoding the photo: the widest image allowed and the JPEG quality to use.
struct FLadderStep
{
    int32 MaxWidth;
    int32 Quality;
};
// Ordered from the best picture to the smallest; EncodeNotePhoto stops at the first step whose
// result fits PhotoMaxBytes. The first width is also the limit above which RequestPhoto asks for a
// halved capture, so the order matters there too.
constexpr FLadderStep GPhotoLadder[] = {{2560, 85}, {2560, 75}, {1920, 72}, {1600, 70}, {1280, 65}};
} // namespace

// --- Opening and routing ---

bool UZorvFieldNotes::HandleOpenKey(const FZorvFormKey& Event)
{
    // NoteFormState is 0 when closed, 1 while waiting for the photo's frame and 2 when shown.
    // Repeats are refused so that holding the key down cannot reopen a form that was just closed.
    if (NoteFormState != 0 || ModalForm != 0 || Event.bRepeat || !(IsKey(Event, EKeys::F8) || IsKey(Event, EKeys::Gamepad_Special_Left)))
    {
        return false;
    }
    OpenNoteForm();
    return NoteFormState != 0;
}

void UZorvFieldNotes::HandleFormKey(const FZorvFormKey& Event)
{
    // Modifier keys leave here, before the discard question is withdrawn below, so pressing Shift
    // or Ctrl between two cancels does not disarm the second one.
    if (!IsAnyFormOpen() || IsModifierKey(Event) || IsKey(Event, EKeys::F8))
    {
        return;
    }
    LastKeyTime = FPlatformTime::Seconds();
    // A modal can lie over an open note, as when OpenNoteForm asks for a sign-in. It takes the
    // keys first, and the note beneath gets none until it closes.
    if (ModalForm != 0)
    {
        HandleModalKey(Event);
        return;
    }
    if (IsCancelKey(Event))
    {
        // The button that opened the form may still be held down; its repeats would otherwise
        // cancel the new form at once.
        if (!(IsKey(Event, EKeys::Gamepad_Special_Left) && Event.bRepeat))
        {
            HandleFormClick("FN_Cancel");
        }
        return;
    }
    // Any key that gets this far withdraws the pending discard question, so the second cancel has
    // to follow the first without other input between.
    bDiscardArmed = false;
    if (IsConfirmKey(Event))
    {
        // Repeats are swallowed, not passed on. Enter still held after confirming the sign-in form
        // arrives here as repeats and must not file the note beneath it.
        if (!Event.bRepeat)
        {
            FileNote();
        }
        return;
    }
    // Text editing has first claim on the arrows, Home, End and Ctrl+V. Keys it declines go on to
    // the categories, the shortcuts and the pad focus.
    if (HandleTextEditKey(Event))
    {
        return;
    }
    const int32 Count = int32(GetCategoryIds().size());
    const bool bForward = (IsKey(Event, EKeys::Tab) && !Event.bShift) || IsKey(Event, EKeys::Gamepad_RightShoulder);
    const bool bBackward = (IsKey(Event, EKeys::Tab) && Event.bShift) || IsKey(Event, EKeys::Gamepad_LeftShoulder);
    if (bForward || bBackward)
    {
        // With no category chosen (-1), forward starts at the first and backward at the last.
        if (CategoryIndex < 0 || CategoryIndex >= Count)
        {
            CategoryIndex = bForward ? 0 : Count - 1;
        }
        else
        {
            // Stepping back adds Count - 1 instead of subtracting 1, because % of a negative
            // number is negative in C++. With 12 categories, back from 0 is (0 + 11) % 12 = 11,
            // and forward from 11 is 12 % 12 = 0.
            CategoryIndex = (CategoryIndex + (bForward ? 1 : Count - 1)) % Count;
        }
        return;
    }
    if (Control(Event))
    {
        if (IsKey(Event, EKeys::L))
        {
            bFullLog = !bFullLog;
            return;
        }
        const int32 Digit = DigitOf(Event.Key);
        if (Digit == 0)
        {
            Severity = 0;
        }
        else if (Digit >= 1 && Digit <= 5)
        {
            // The digit already set clears the severity again, as Ctrl+0 does. 0 means no
            // severity, which FileNote leaves out of the filing; digits 6 to 9 change nothing.
            Severity = Severity == Digit ? 0 : Digit;
        }
        return;
    }
    HandleFormNavigation(Event, false);
}

bool UZorvFieldNotes::HandleFormNavigation(const FZorvFormKey& Event, bool bModal)
{
    if (!FormUI)
    {
        return false;
    }
    // A pad has no pointer: the d-pad or the left stick walks the focus over the controls of the
    // last drawn frame (the text box types, it is not stepped onto), the bottom face button
    // presses the one in focus.
    const int32 DX = IsKey(Event, EKeys::Gamepad_DPad_Right) || IsKey(Event, EKeys::Gamepad_LeftStick_Right)  ? 1
                     : IsKey(Event, EKeys::Gamepad_DPad_Left) || IsKey(Event, EKeys::Gamepad_LeftStick_Left) ? -1
                                                                                                              : 0;
    const int32 DY = IsKey(Event, EKeys::Gamepad_DPad_Down) || IsKey(Event, EKeys::Gamepad_LeftStick_Down)  ? 1
                     : IsKey(Event, EKeys::Gamepad_DPad_Up) || IsKey(Event, EKeys::Gamepad_LeftStick_Up) ? -1
                                                                                                        : 0;
    // While a modal is open only its own SL_ controls can take the focus, so the pad cannot walk
    // onto the note's buttons behind it.
    const auto Admits = [bModal](const FZorvFocusEntry& Entry) {
        return bModal ? Str::StartsWith(Entry.Id, "SL_", ESearchCase::IgnoreCase) : !Str::EqualsIgnoreCase(Entry.Id, "FN_Text");
    };
    FZorvUIContext& Ui = *FormUI;
    // The focus is kept in this class and only lent to the UI context for the move; the result is
    // copied back at the end.
    Ui.FocusedId = FocusId;
    Ui.bFocusVisible = bFocusShown;
    bool bUsed = false;
    if (DX != 0 || DY != 0)
    {
        Ui.MoveFocus(DX, DY, Admits);
        bUsed = true;
    }
    else if (IsKey(Event, EKeys::Gamepad_FaceButton_Bottom))
    {
        // The focused control must still be among the hit boxes. If it is gone, or the focus is
        // not showing, the button only brings up a focus, so nothing is pressed that the player
        // cannot see marked.
        const bool bOnForm = std::any_of(FormHitBoxes.begin(), FormHitBoxes.end(),
                                         [this](const FZorvFormHitBox& Box) { return !FocusId.empty() && Str::EqualsIgnoreCase(Box.Id, FocusId); });
        if (bFocusShown && bOnForm)
        {
            // A copy is passed because the click may close the form and clear FocusId while the
            // callee still reads its argument. The return skips the copy back below, which would
            // restore the focus that closing had cleared.
            HandleFormClick(FString(FocusId));
            return true;
        }
        Ui.MoveFocus(0, 1, Admits);
        bUsed = true;
    }
    FocusId = Ui.FocusedId;
    bFocusShown = Ui.bFocusVisible;
    return bUsed;
}

void UZorvFieldNotes::HandleModalKey(const FZorvFormKey& Event)
{
    if (IsCancelKey(Event))
    {
        if (!Event.bRepeat)
        {
            ModalSkip();
        }
        return;
    }
    if (IsConfirmKey(Event))
    {
        if (!Event.bRepeat)
        {
            ModalOk();
        }
        return;
    }
    // The name has one line. Without this, Shift+Enter would reach the text editor and InsertText
    // would put a space into the name.
    if (ModalForm == 1 && IsKey(Event, EKeys::Enter) && Event.bShift)
    {
        return;
    }
    if (!HandleTextEditKey(Event))
    {
        HandleFormNavigation(Event, true);
    }
}

void UZorvFieldNotes::OnCharTyped(FStringView Char, bool bControl, bool bAlt)
{
    // Looks at the first byte only, since Char may be a multi-byte UTF-8 character; the cast keeps
    // bytes from 128 up from counting as negative. Control characters and Ctrl shortcuts are
    // dropped here because HandleFormKey deals with those keys, so Ctrl+V does not also type
    // something.
    if (!IsAnyFormOpen() || Char.empty() || uint8(Char[0]) < 32 || uint8(Char[0]) == 127 || (bControl && !bAlt))
    {
        return;
    }
    bDiscardArmed = false;
    LastKeyTime = FPlatformTime::Seconds();
    InsertText(Char);
}

void UZorvFieldNotes::HandleFormPointer(FVector2D Pos)
{
    PointerPos = Pos;
    // In state 1 the note form is still invisible, so presses on it do nothing unless a modal lies
    // on top. The pointer position is recorded either way.
    if (NoteFormState != 2 && ModalForm == 0)
    {
        return;
    }
    FocusId.clear();
    bFocusShown = false;
    // Turns screen pixels into form units, the reverse of GetControlCenter; only X has an offset.
    // With scale 1.5 and offset 240, the pixel (600, 300) becomes (240, 200). The lower bound
    // prevents a division by zero.
    const double Scale = std::max(double(FormScale), 0.01);
    const double X = (Pos.X - FormOffsetX) / Scale;
    const double Y = Pos.Y / Scale;
    // Searched from the last box added to the first, so where boxes overlap, the one added later
    // gets the press.
    for (auto It = FormHitBoxes.rbegin(); It != FormHitBoxes.rend(); ++It)
    {
        // Strictly inside: a press on a button's very edge belongs to neither side.
        if (X > It->Left && X < It->Right && Y > It->Top && Y < It->Bottom)
        {
            const FString Id = It->Id;
            if (Str::EqualsIgnoreCase(Id, "FN_Text"))
            {
                bDiscardArmed = false;
                LastKeyTime = FPlatformTime::Seconds();
                PlaceCaretAt(X, Y);
            }
            else
            {
                HandleFormClick(Id);
            }
            return;
        }
    }
    // A press that hits no control also withdraws the discard question.
    bDiscardArmed = false;
}

void UZorvFieldNotes::HandleFormClick(const FString& ControlId)
{
    // A category id ends the search here even when its number is beyond the list; it is then
    // simply ignored. Clicking the chosen category clears it to -1, which FileNote files as
    // "other".
    if (const int32 Cat = SuffixNumber(ControlId, "FN_Cat"); Cat >= 0)
    {
        if (Cat < int32(GetCategoryIds().size()))
        {
            CategoryIndex = CategoryIndex == Cat ? -1 : Cat;
            bDiscardArmed = false;
        }
    }
    else if (const int32 Sev = SuffixNumber(ControlId, "FN_Sev"); Sev >= 1 && Sev <= 5)
    {
        Severity = Severity == Sev ? 0 : Sev;
        bDiscardArmed = false;
    }
    else if (Str::EqualsIgnoreCase(ControlId, "FN_File"))
    {
        FileNote();
    }
    else if (Str::EqualsIgnoreCase(ControlId, "FN_FullLog"))
    {
        bFullLog = !bFullLog;
    }
    else if (Str::EqualsIgnoreCase(ControlId, "SL_Ok"))
    {
        ModalOk();
    }
    else if (Str::EqualsIgnoreCase(ControlId, "SL_Skip"))
    {
        ModalSkip();
    }
    else if (Str::EqualsIgnoreCase(ControlId, "FN_Cancel") && NoteFormState != 0)
    {
        // The first cancel of a note with words in it only asks; the second throws it away.
        if (Str::Trim(NoteText).empty() || bDiscardArmed)
        {
            DiscardNote();
        }
        else
        {
            bDiscardArmed = true;
        }
    }
}

// --- The modal forms ---

void UZorvFieldNotes::OpenSignIn(int32 Reason)
{
    // One modal at a time: a sign-in asked for while the crash question is open is dropped, not
    // queued.
    if (ModalForm != 0)
    {
        return;
    }
    // The clamp keeps the value a valid index into Reasons below; ModalSkip also decides by it
    // what to remember.
    SignInReason = uint8(std::clamp(Reason, 0, 2));
    ModalForm = 1;
    FormFrames = 0;
    ModalText = FZorvTester::Get().Name;
    Str::CutUtf8Chars(ModalText, SignInMaxChars);
    EmptyNameHintUntil = 0;
    FirstLine = 0;
    ModalCaret = int32(ModalText.size());
    FocusId.clear();
    bFocusShown = false;
    // From OpenNoteForm the input is already held. Capturing it again would overwrite
    // bPausedByForm with the answer to the second hold, and the release would then hand back the
    // wrong value.
    if (!bInputHeld)
    {
        CaptureFormInput();
    }
    static const char* const Reasons[] = {"first launch", "first F8", "settings"};
    UE_LOG(LogZorvane, Log, "FieldNotes: playtester sign-in (%s)", Reasons[SignInReason]);
}

bool UZorvFieldNotes::ModalOk()
{
    if (ModalForm == 1)
    {
        const FString Name(Str::Trim(ModalText));
        if (Name.empty())
        {
            // An empty name keeps the form open and shows the hint for 1.6 seconds.
            EmptyNameHintUntil = FPlatformTime::Seconds() + 1.6;
            return false;
        }
        FZorvTester& Tester = FZorvTester::Get();
        Tester.Name = Name;
        // A given name settles both occasions for asking, the launch and the first F8, whichever
        // of them opened the form.
        Tester.bAskedLaunch = true;
        Tester.bAskedF8 = true;
        Tester.Save();
        UE_LOG(LogZorvane, Log, "FieldNotes: signed in as a playtester");
    }
    else if (ModalForm == 2)
    {
        FileCrashReports(FString(Str::Trim(ModalText)));
    }
    else
    {
        return false;
    }
    // Has to come last: closing clears ModalText, which both branches above read.
    CloseModalForm();
    return true;
}

void UZorvFieldNotes::ModalSkip()
{
    // Skipping at launch (0) marks only the launch question, so the first F8 may still ask.
    // Skipping at F8 (1) marks both. A form opened from the settings (2) records nothing when
    // skipped.
    if (ModalForm == 1 && SignInReason != 2)
    {
        FZorvTester& Tester = FZorvTester::Get();
        Tester.bAskedLaunch = true;
        Tester.bAskedF8 = Tester.bAskedF8 || SignInReason == 1;
        Tester.Save();
    }
    if (ModalForm == 2)
    {
        // The refusal is written into each crash folder, so the answer is kept with the report and
        // not only in memory.
        for (const FString& Folder : UnansweredCrashes)
        {
            WriteHandledMarker(Folder, false);
        }
        UE_LOG(LogZorvane, Log, "FieldNotes: %d crash report(s) not sent (the player said no)", int32(UnansweredCrashes.size()));
        UnansweredCrashes.clear();
    }
    if (ModalForm != 0)
    {
        CloseModalForm();
    }
}

void UZorvFieldNotes::CloseModalForm()
{
    ModalForm = 0;
    ModalText.clear();
    ModalCaret = 0;
    // The line layout is shared between the modal's text and the note's. Emptied here, it cannot
    // place the note's caret by the modal's lines; PlaceCaretAt does nothing until the text has
    // been laid out again.
    LayoutLines.clear();
    LayoutSource.clear();
    LayoutWidth = -1;
    FocusId.clear();
    bFocusShown = false;
    // If a note is open beneath, it still needs the input; CloseNoteForm releases it later.
    if (NoteFormState == 0)
    {
        ReleaseFormInput();
    }
}

void UZorvFieldNotes::CloseNoteForm()
{
    StopScreenshotCapture();
    // A modal still open keeps the input. Since NoteFormState becomes 0 below, CloseModalForm then
    // releases it, so whichever form closes last gives it back.
    if (ModalForm == 0)
    {
        ReleaseFormInput();
    }
    NoteFormState = 0;
    bDiscardArmed = false;
    FocusId.clear();
    bFocusShown = false;
}

void UZorvFieldNotes::DiscardNote()
{
    if (NoteFormState == 0)
    {
        return;
    }
    UE_LOG(LogZorvane, Log, "FieldNotes: note %s thrown away (%d chars)", NoteId.c_str(), CountChars(NoteText));
    // The log line above reads NoteText, so the text is cleared only afterwards. Resetting
    // NotePhoto drops just this reference: an encoder still running holds its own and can finish
    // writing its record.
    CloseNoteForm();
    NoteText.clear();
    NoteCaret = 0;
    NotePhoto.reset();
    Thumb.reset();
    LogGather.reset();
}

// --- Clicking by id ---

void UZorvFieldNotes::AddFormHitBox(const FString& Id, float X, float Y, float Width, float Height) { FormHitBoxes.push_back({Id, X, Y, X + Width, Y + Height}); }

bool UZorvFieldNotes::GetControlCenter(const FString& ControlId, FVector2D& OutPixel) const
{
    for (const FZorvFormHitBox& Box : FormHitBoxes)
    {
        if (Str::EqualsIgnoreCase(Box.Id, ControlId))
        {
            // The centre in pixels, the reverse of the conversion in HandleFormPointer. A box from
            // 100 to 200 with scale 1.5 and offset 240 gives 150 * 1.5 + 240 = 465.
            OutPixel = FVector2D((Box.Left + Box.Right) / 2.0 * FormScale + FormOffsetX, (Box.Top + Box.Bottom) / 2.0 * FormScale);
            return true;
        }
    }
    return false;
}

bool UZorvFieldNotes::ClickControl(const FString& ControlId)
{
    FVector2D Pixel;
    if (!GetControlCenter(ControlId, Pixel))
    {
        return false;
    }
    // Goes through the pointer path, so a box lying over the control takes the click just as it
    // would from a mouse. The result says that the control was found, not that it did anything.
    HandleFormPointer(Pixel);
    return true;
}

// --- Input capture ---

void UZorvFieldNotes::CaptureFormInput()
{
    // Set even when there is no reader or controller to hold input for, because it records that a
    // form has claimed the input.
    bInputHeld = true;
    UGameInstance* GameInstance = GetGameInstance();
    UWorld* World = GetWorld();
    APlayerController* Controller = GameInstance ? GameInstance->GetFirstLocalPlayerController(World) : nullptr;
    if (const IZorvFieldNotesWorld* Reader = WorldReader(); Reader && Controller)
    {
        bPausedByForm = Reader->HoldFormInput(World, Controller, true);
    }
}

void UZorvFieldNotes::ReleaseFormInput()
{
    bInputHeld = false;
    UGameInstance* GameInstance = GetGameInstance();
    UWorld* World = GetWorld();
    APlayerController* Controller = GameInstance ? GameInstance->GetFirstLocalPlayerController(World) : nullptr;
    if (const IZorvFieldNotesWorld* Reader = WorldReader(); Reader && Controller)
    {
        // Hands back what the hold returned, so the world can tell whether the pause was this
        // form's doing.
        Reader->HoldFormInput(World, Controller, false, bPausedByForm);
    }
    bPausedByForm = false;
}

// --- Text editing ---

int32 UZorvFieldNotes::CountChars(FStringView Text)
{
    // Counts code points, not bytes: "é" stored as C3 A9 is 1. A byte that does not decode counts
    // as one, matching how NextChar steps.
    int32 Count = 0;
    for (size_t I = 0; I < Text.size();)
    {
        char32_t Code = 0;
        const size_t Len = Str::DecodeUtf8At(Text, I, Code);
        I += Len > 0 ? Len : 1;
        ++Count;
    }
    return Count;
}

// Typed characters, pasted text and Shift+Enter all come through here, so the filter and the
// length limit apply to each of them.
void UZorvFieldNotes::InsertText(FStringView Text)
{
    const bool bOneLine = ModalForm == 1;
    FString Filtered;
    for (size_t I = 0; I < Text.size(); ++I)
    {
        const char C = Text[I];
        if (C == '\r')
        {
            // Of a CR LF pair only the line feed is kept, and a lone CR becomes one: "a\r\nb\rc"
            // turns into "a\nb\nc", or into "a b c" in the one-line name.
            if (I + 1 < Text.size() && Text[I + 1] == '\n')
            {
                continue;
            }
            Filtered += bOneLine ? ' ' : '\n';
        }
        else if (C == '\t')
        {
            Filtered += ' ';
        }
        else if (C == '\n')
        {
            Filtered += bOneLine ? ' ' : '\n';
        }
        else if (uint8(C) >= 32 && uint8(C) != 127)
        {
            // DEL is a control character as much as those below 32: pasted, it is dropped as typed.
            Filtered += C;
        }
    }
    FString& Active = ActiveText();
    // The limit counts characters while the caret counts bytes. With a limit of 10 and 8
    // characters present, pasting "abc" inserts "ab".
    const int32 Room = MaxTextChars() - CountChars(Active);
    if (Room <= 0 || Filtered.empty())
    {
        return;
    }
    // Cut by whole characters, never inside one (a pasted emoji stays whole or stays out).
    Str::CutUtf8Chars(Filtered, size_t(Room));
    int32& Caret = ActiveCaret();
    // The caret is a byte index that may be left over from a longer text; an index past the end
    // would make insert throw.
    Caret = std::clamp(Caret, 0, int32(Active.size()));
    Active.insert(size_t(Caret), Filtered);
    Caret += int32(Filtered.size());
}

void UZorvFieldNotes::DeleteBackward(bool bWord)
{
    FString& Text = ActiveText();
    int32& Caret = ActiveCaret();
    Caret = std::clamp(Caret, 0, int32(Text.size()));
    int32 From = Caret;
    if (!bWord)
    {
        From = PrevChar(Text, Caret);
    }
    else
    {
        // Takes the spaces before the caret first, then the word before them: in "one two  " with
        // the caret at 9, From goes to 7 and then to 4, leaving "one ".
        while (From > 0 && IsSpaceAt(Text, From - 1))
        {
            --From;
        }
        while (From > 0 && !IsSpaceAt(Text, From - 1))
        {
            From = PrevChar(Text, From);
        }
    }
    Text.erase(size_t(From), size_t(Caret - From));
    Caret = From;
}

void UZorvFieldNotes::DeleteForward(bool bWord)
{
    FString& Text = ActiveText();
    int32& Caret = ActiveCaret();
    Caret = std::clamp(Caret, 0, int32(Text.size()));
    int32 To = Caret;
    if (!bWord)
    {
        To = NextChar(Text, Caret);
    }
    else
    {
        // The mirror order of deleting backward: the word first, then the spaces after it, so "one
        // two" from 0 becomes "two". Starting on a space, only the spaces go.
        while (To < int32(Text.size()) && !IsSpaceAt(Text, To))
        {
            To = NextChar(Text, To);
        }
        while (To < int32(Text.size()) && IsSpaceAt(Text, To))
        {
            ++To;
        }
    }
    Text.erase(size_t(Caret), size_t(To - Caret));
}

bool UZorvFieldNotes::HandleTextEditKey(const FZorvFormKey& Event)
{
    // Works on whichever text is active, the modal's or the note's. The result tells whether the
    // key is an editing key, not whether the text changed: Backspace at the start still returns
    // true and goes no further.
    FString& Text = ActiveText();
    int32& Caret = ActiveCaret();
    Caret = std::clamp(Caret, 0, int32(Text.size()));
    const bool bCtrl = Control(Event);
    // Measured before any edit; only the branches that move the caret use it.
    const int32 End = int32(Text.size());
    if (IsKey(Event, EKeys::Enter) && Event.bShift)
    {
        InsertText("\n");
    }
    else if (IsKey(Event, EKeys::BackSpace))
    {
        DeleteBackward(bCtrl);
    }
    else if (IsKey(Event, EKeys::Delete))
    {
        DeleteForward(bCtrl);
    }
    else if (IsKey(Event, EKeys::Left))
    {
        if (!bCtrl)
        {
            Caret = PrevChar(Text, Caret);
        }
        else
        {
            while (Caret > 0 && IsSpaceAt(Text, Caret - 1))
            {
                --Caret;
            }
            while (Caret > 0 && !IsSpaceAt(Text, Caret - 1))
            {
                Caret = PrevChar(Text, Caret);
            }
        }
    }
    else if (IsKey(Event, EKeys::Right))
    {
        if (!bCtrl)
        {
            Caret = NextChar(Text, Caret);
        }
        else
        {
            // Ctrl+Right stops at the start of the next word, past the spaces: from 0 in "one two"
            // it goes to 4. Ctrl+Left skips spaces first and so also lands on the start of a word.
            while (Caret < End && !IsSpaceAt(Text, Caret))
            {
                Caret = NextChar(Text, Caret);
            }
            while (Caret < End && IsSpaceAt(Text, Caret))
            {
                ++Caret;
            }
        }
    }
    else if (IsKey(Event, EKeys::Up) || IsKey(Event, EKeys::Down))
    {
        MoveCaretLines(IsKey(Event, EKeys::Up) ? -1 : 1);
    }
    else if (IsKey(Event, EKeys::Home) || IsKey(Event, EKeys::End))
    {
        const bool bHome = IsKey(Event, EKeys::Home);
        if (bCtrl)
        {
            Caret = bHome ? 0 : End;
            return true;
        }
        // The text may have changed since it was last laid out, so the lines are refreshed first.
        // Home and End then follow the wrapped lines on screen, not the paragraphs.
        if (LastBoxWidth > 0)
        {
            LayoutText(LastBoxWidth, TextSize);
        }
        if (LayoutSource == Text && !LayoutLines.empty())
        {
            const auto& Line = LayoutLines[LineOfCaret(Caret)];
            int32 LineEnd = Line.second;
            // The end of a line that closes with a line feed is just before it.
            if (LineEnd > Line.first && Text[LineEnd - 1] == '\n')
            {
                --LineEnd;
            }
            Caret = bHome ? Line.first : LineEnd;
        }
        else if (bHome)
        {
            // Without a usable layout the line feeds mark the line. The search starts one byte
            // before the caret so that a feed right after it is not taken for the line's start: in
            // "ab\ncd" caret 2 goes to 0 and caret 4 goes to 3.
            const size_t Feed = Caret > 0 ? Text.rfind('\n', size_t(Caret - 1)) : FString::npos;
            Caret = Feed == FString::npos ? 0 : int32(Feed) + 1;
        }
        else
        {
            const size_t Feed = Text.find('\n', size_t(Caret));
            Caret = Feed == FString::npos ? End : int32(Feed);
        }
    }
    else if (bCtrl && IsKey(Event, EKeys::V))
    {
        if (ClipboardFn)
        {
            InsertText(ClipboardFn());
        }
    }
    else
    {
        return false;
    }
    return true;
}

void UZorvFieldNotes::LayoutText(float Width, float Size)
{
    const FString& Text = ActiveText();
    // Drawing and caret moves can both ask for the layout, so an unchanged text at the same width
    // and scale keeps its lines.
    if (Text == LayoutSource && Width == LayoutWidth && FormScale == LayoutScale && !LayoutLines.empty())
    {
        return;
    }
    LayoutSource = Text;
    LayoutWidth = Width;
    LayoutScale = FormScale;
    // Each line is a byte range, first included and second excluded. The ranges follow on from
    // each other without gaps and cover the whole text, which LineOfCaret relies on.
    LayoutLines.clear();
    const auto Measure = [&](int32 From, int32 To) {
        const FStringView Part(Text.data() + From, size_t(To - From));
        // Without a measuring function each character counts as 0.6 of the text size: five
        // characters at size 20 are 60 wide.
        return MeasureFn ? MeasureFn(Part, Size) : 0.6f * Size * float(CountChars(Part));
    };
    const int32 N = int32(Text.size());
    int32 ParaStart = 0;
    while (true)
    {
        const size_t Feed = Text.find('\n', size_t(ParaStart));
        const int32 ParaEnd = Feed == FString::npos ? N : int32(Feed);
        // An empty paragraph still gets a line, so the caret has somewhere to stand. This also
        // covers an empty text, which becomes {0, 0}.
        if (ParaEnd == ParaStart)
        {
            LayoutLines.push_back({ParaStart, ParaEnd});
        }
        int32 I = ParaStart;
        while (I < ParaEnd)
        {
            // Grow by (spaces + word) while it fits.
            int32 End = I;
            while (End < ParaEnd)
            {
                int32 Next = End;
                while (Next < ParaEnd && IsSpaceAt(Text, Next))
                {
                    ++Next;
                }
                while (Next < ParaEnd && !IsSpaceAt(Text, Next))
                {
                    Next = NextChar(Text, Next);
                }
                // The whole line is measured from its start each time. At 6 per character and a
                // width of 50, "the quick" needs 54, so "the quick fox" breaks into {0, 4}, {4,
                // 10} and {10, 13}.
                if (Measure(I, Next) > Width)
                {
                    break;
                }
                End = Next;
            }
            if (End == I)
            {
                // Not even one word fits: as many characters as do, at least one.
                End = NextChar(Text, I);
                while (End < ParaEnd && !IsSpaceAt(Text, End) && Measure(I, NextChar(Text, End)) <= Width)
                {
                    End = NextChar(Text, End);
                }
            }
            // Spaces at the break stay with the line they end, even beyond the width, so a wrapped
            // line starts with a word and no byte falls between two lines.
            while (End < ParaEnd && IsSpaceAt(Text, End))
            {
                ++End;
            }
            LayoutLines.push_back({I, End});
            I = End;
        }
        if (Feed == FString::npos)
        {
            break;
        }
        // The line feed belongs to the paragraph's last line.
        LayoutLines.back().second = ParaEnd + 1;
        ParaStart = ParaEnd + 1;
        // A text ending in a line feed has one more, empty line for the caret: "ab\n" gives {0, 3}
        // and {3, 3}.
        if (ParaStart == N)
        {
            LayoutLines.push_back({N, N});
            break;
        }
    }
    if (LayoutLines.empty())
    {
        LayoutLines.push_back({0, 0});
    }
}

int32 UZorvFieldNotes::LineOfCaret(int32 Caret) const
{
    for (int32 L = 0; L < int32(LayoutLines.size()); ++L)
    {
        const auto& [Start, End] = LayoutLines[L];
        if (Start <= Caret && Caret <= End)
        {
            if (Caret == End && L + 1 < int32(LayoutLines.size()) && LayoutLines[L + 1].first == End)
            {
                continue;
            }
            return L;
        }
    }
    return std::max(0, int32(LayoutLines.size()) - 1);
}

namespace
{
/// The caret position on a line whose text width from the line's start is closest to X
/// (an earlier one wins a tie); stops after the first position wider than X.
int32 ClosestOnLine(const FString& Text, int32 Start, int32 End, double X, const TFunction<float(int32, int32)>& Measure)
{
    // The place after the line feed is already the next line, so the last position offered is just
    // before it.
    if (End > Start && Text[End - 1] == '\n')
    {
        --End;
    }
    int32 Best = Start;
    double BestDist = std::abs(X);
    for (int32 P = Start; P <= End; P = NextChar(Text, P))
    {
        const double W = Measure(Start, P);
        if (std::abs(W - X) < BestDist)
        {
            Best = P;
            BestDist = std::abs(W - X);
        }
        // Widths grow along the line, so positions past X only get farther away. The test for End
        // is needed as well: at the end of the text NextChar returns the same index and the loop
        // would not finish.
        if (W > X || P == End)
        {
            break;
        }
    }
    return Best;
}
} // namespace

void UZorvFieldNotes::MoveCaretLines(int32 Delta)
{
    if (LastBoxWidth > 0)
    {
        LayoutText(LastBoxWidth, TextSize);
    }
    FString& Text = ActiveText();
    int32& Caret = ActiveCaret();
    // If the lines do not belong to the current text, their offsets could point anywhere in it, so
    // the caret stays put.
    if (LayoutSource != Text || LayoutLines.empty())
    {
        return;
    }
    Caret = std::clamp(Caret, 0, int32(Text.size()));
    const int32 Line = LineOfCaret(Caret);
    const int32 Target = Line + Delta;
    // Up from the first line goes to the start of the text, and Down from the last line goes to
    // its end.
    if (Target < 0)
    {
        Caret = 0;
        return;
    }
    if (Target >= int32(LayoutLines.size()))
    {
        Caret = int32(Text.size());
        return;
    }
    const auto Measure = [&](int32 From, int32 To) {
        const FStringView Part(Text.data() + From, size_t(To - From));
        return MeasureFn ? MeasureFn(Part, TextSize) : 0.6f * TextSize * float(CountChars(Part));
    };
    // The column is measured anew from the caret on each press and not remembered, so passing
    // through a short line leaves the caret at that line's column.
    const double X = Measure(LayoutLines[Line].first, Caret);
    Caret = ClosestOnLine(Text, LayoutLines[Target].first, LayoutLines[Target].second, X, Measure);
}

void UZorvFieldNotes::PlaceCaretAt(double X, double Y)
{
    if (LayoutLines.empty())
    {
        return;
    }
    FString& Text = ActiveText();
    // FirstLine is the first line in view. With TextTop 100, LineHeight 20 and FirstLine 3, Y =
    // 145 gives floor(2.25) + 3 = 5. Rounding down, not toward zero, makes a press just above the
    // text count as the line before; the clamp keeps it within the text.
    const int32 Line = std::clamp(int32(std::floor((Y - TextTop) / LineHeight)) + FirstLine, 0, int32(LayoutLines.size()) - 1);
    const auto Measure = [&](int32 From, int32 To) {
        const FStringView Part(Text.data() + From, size_t(To - From));
        return MeasureFn ? MeasureFn(Part, TextSize) : 0.6f * TextSize * float(CountChars(Part));
    };
    const auto& [Start, End] = LayoutLines[Line];
    int32 Best = Start;
    // Negative means that nothing has been measured yet, so the line's start is taken first.
    double BestDist = -1;
    int32 Last = End > Start && Text[End - 1] == '\n' ? End - 1 : End;
    for (int32 P = Start; P <= Last; P = NextChar(Text, P))
    {
        const double D = std::abs(Measure(Start, P) + TextLeft - X);
        if (BestDist < 0 || D < BestDist)
        {
            Best = P;
            BestDist = D;
        }
        if (P == Last)
        {
            break;
        }
    }
    ActiveCaret() = Best;
}

// --- The note photo ---

void UZorvFieldNotes::RequestPhoto()
{
    PhotoRequestTime = FrameClockSeconds;
    FGameViewport* Viewport = FGameViewport::GetActive();
    if (!Viewport || !Viewport->bDrawHUD)
    {
        // No frame will ever come (headless runs, a thumbnail frame): open at once, photo-less.
        NoteFormState = 2;
        return;
    }
    const TWeakObjectPtr<UZorvFieldNotes> Weak(this);
    // Each request gets its own number. A frame that arrives for an earlier form carries an old
    // one and is dropped, so it cannot become the photo of the current note.
    ++PhotoRequestSerial;
    const uint32 Serial = PhotoRequestSerial;
    // The frame as it is, or halved once when it is wider than the ladder's first step: the
    // ladder below makes the size, not the capture.
    FFrameCaptureCallback OnFrame = [Weak, Serial](FImage&& Pixels) {
        if (UZorvFieldNotes* Notes = Weak.Get(); Notes && Notes->PhotoRequestSerial == Serial)
        {
            Notes->OnPhotoCaptured(std::move(Pixels));
        }
    };
    IRenderer& Renderer = Viewport->GetRenderer();
    if (Renderer.GetWidth() > GPhotoLadder[0].MaxWidth)
    {
        Renderer.RequestHalvedCapture(std::move(OnFrame), GPhotoLadder[0].MaxWidth);
    }
    else
    {
        Renderer.RequestFullCapture(std::move(OnFrame));
    }
}

void UZorvFieldNotes::OnPhotoCaptured(FImage&& Pixels)
{
    // Only a form still waiting takes the frame; one arriving after TickForms gave up, or after
    // the note was closed, is ignored.
    if (NoteFormState != 1)
    {
        return;
    }
    // The form appears now, before the encoding and even when the frame is unusable; in that case
    // the note has no photo.
    NoteFormState = 2;
    if (!Pixels.IsValid())
    {
        return;
    }
    // Shared by this object, the encoder thread and later the filing, so the record lives on when
    // the form closes first. The frame's size is noted before the pixels are moved into the
    // thread.
    auto Record = std::make_shared<FZorvNotePhoto>();
    Record->FrameWidth = Pixels.Width;
    Record->FrameHeight = Pixels.Height;
    NotePhoto = Record;
    // An earlier photo's encoding is long done by the time a new form opens; joining keeps one
    // encoder thread at a time.
    if (PhotoEncoder.joinable())
    {
        PhotoEncoder.join();
    }
    PhotoEncoder = std::jthread([Record, Frame = std::move(Pixels)]() { EncodeNotePhoto(*Record, Frame); });
}

void UZorvFieldNotes::EncodeNotePhoto(FZorvNotePhoto& Record, const FImage& Source)
{
    FImage Working;
    int32 WorkingWidth = -1;
    if (Source.IsValid())
    {
        for (const FLadderStep& Step : GPhotoLadder)
        {
            // A frame is not enlarged: one 1920 wide uses 1920 for the first three steps, then
            // 1600 and 1280. Steps of equal width reuse the image and change only the quality.
            const int32 Target = std::max(1, std::min(Step.MaxWidth, Source.Width));
            if (Target != WorkingWidth)
            {
                WorkingWidth = Target;
                // Scaled from the source each time, not from the previous step, so the losses do
                // not add up. The height keeps the proportions, rounded and at least 1: 2560x1440
                // at 1920 wide gives 1080.
                Working = Target == Source.Width ? Source
                                                 : FImageUtils::Resize(Source, Target, std::max(1, int32(std::floor(double(Target) * Source.Height / Source.Width + 0.5))), true);
            }
            Record.Width = Working.Width;
            Record.Height = Working.Height;
            Record.Quality = Step.Quality;
            Record.Jpeg = FJpegCodec::Encode(Working, Step.Quality);
            if (!Record.Jpeg.empty() && int64(Record.Jpeg.size()) <= PhotoMaxBytes)
            {
                break;
            }
        }
        // Even the last step was too big, so the note goes without a photo; RunFiling takes empty
        // Jpeg data as none. The size fields remain, and the thumbnail is still made.
        if (int64(Record.Jpeg.size()) > PhotoMaxBytes)
        {
            Record.Jpeg.clear();
        }
    }
    if (Working.IsValid())
    {
        const int32 ThumbW = std::min(Record.Width, ThumbMaxWidth);
        const int32 ThumbH = std::max(1, int32(std::floor(double(ThumbW) * Record.Height / Record.Width + 0.5)));
        Record.Thumb = FImageUtils::Resize(Working, ThumbW, ThumbH, true);
        Record.Thumb.Pixels.shrink_to_fit();
    }
    // Must come last and on every path. Readers on other threads look at the plain fields only
    // once this is set, and a filing whose record does not report done waits out its full time for
    // the photo.
    Record.bDone.store(true);
}

// bDone is tested before Jpeg because the encoder may still be writing the data until then.
bool UZorvFieldNotes::HasPhoto() const { return NotePhoto && NotePhoto->bDone.load() && !NotePhoto->Jpeg.empty(); }

int32 UZorvFieldNotes::GetPhotoBytes() const { return NotePhoto && NotePhoto->bDone.load() ? int32(NotePhoto->Jpeg.size()) : 0; }

FIntPoint UZorvFieldNotes::GetPhotoSize() const
{
    // Can be non-zero while HasPhoto is false: a picture dropped for being too large keeps its
    // size fields.
    return NotePhoto && NotePhoto->bDone.load() ? FIntPoint(NotePhoto->Width, NotePhoto->Height) : FIntPoint(0, 0);
}

void UZorvFieldNotes::TickForms(double Now)
{
    if (NoteFormState != 1)
    {
        return;
    }
    // Runs only in state 1. After giving up, the form is shown without a photo, so a missing frame
    // cannot leave it invisible while it holds the player's input.
    if (GivesUpOnPhoto(Now - PhotoRequestTime))
    {
        StopScreenshotCapture();
        NoteFormState = 2;
        UE_LOG(LogZorvane, Warning, "FieldNotes: no photo for this note (the frame never arrived)");
    }
}
