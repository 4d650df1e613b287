// The field-note forms on screen: the catcher that hands the local player's presses and typed
// text to the open form, and the drawing over whatever HUD the player has: the note form HX-7,
// the sign-in card HX-0 and the filed-note stamp. Drawn through the canvas UI kit in a context
// of the forms' own, so their hit boxes never mix with the HUD's. Game thread only.
#include "Zorvane/Notes/ZorvFieldNotes.h"

#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Input/InputDeviceState.h"
#include "Engine/Render/RenderTexture.h"
#include "Engine/World/GameInstance.h"
#include "Engine/World/HUD.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"
#include "Zorvane/Settings/ZorvUserSettings.h"
#include "Zorvane/UI/ZorvPalette.h"
#include "Zorvane/UI/ZorvUIContext.h"

#include <cmath>

namespace
{
using namespace ZorvPalette;
const FLinearColor Highlighter = FromSrgb(0xFFDE3A);
const FLinearColor SheetWhite = FromSrgb(0xFBF7EC);
const FLinearColor RuleBlue = FromSrgb(0x9EB8D6);
const FLinearColor MarginRed = FromSrgb(0xE08A86);
const FLinearColor SteelGrey = FromSrgb(0x8E949B);
const FLinearColor Tape = FromSrgb(0xE6DBB4);
const FLinearColor Black(0, 0, 0, 1);
const FLinearColor White(1, 1, 1, 1);

constexpr EZorvUIFont Type = EZorvUIFont::Typewriter;
constexpr EZorvUIFont Bold = EZorvUIFont::CondensedExtraBold;

// Scales the alpha the colour already has instead of replacing it, so a fade can be laid over a
// tint: a colour with alpha 0.5 passed with 0.4 ends at 0.2.
FLinearColor At(const FLinearColor& C, float Alpha) { return C.CopyWithNewOpacity(C.A * Alpha); }

// Changes case one char at a time in a copy, so the byte length stays the same and a multi-byte
// UTF-8 letter is not treated as one letter.
FString Upper(FStringView Text)
{
    FString Out(Text);
    for (char& C : Out)
    {
        C = Str::ToUpperChar(C);
    }
    return Out;
}

// Gives an empty string when Object is not an object, the key is absent or its value is not a
// string, so callers may hand in any JSON value and need only test for empty. The contains test
// has to come before the const lookup, which cannot add a missing key.
FString JsonText(const FZorvJson& Object, const char* Key)
{
    return Object.is_object() && Object.contains(Key) && Object[Key].is_string() ? Object[Key].get<FString>() : FString();
}

// The caret stays solid for 0.6 s after a key so it never blinks out while typing, then shows for
// the first 0.55 s of each second. With the last key at 10.0 it is still solid at 10.58, hidden at
// 10.7 and back at 11.0.
bool CaretShows(double Now, double LastKey) { return Now - LastKey < 0.6 || std::fmod(Now, 1.0) < 0.55; }
} // namespace

// --- The catcher ---

bool UZorvFieldNotes::PreProcessKey(const FKey& Key, const FInputDeviceState& Device)
{
    FZorvFormKey Event;
    Event.Key = Key;
    Event.bShift = Device.IsKeyDown(EKeys::LeftShift) || Device.IsKeyDown(EKeys::RightShift);
    Event.bControl = Device.IsKeyDown(EKeys::LeftControl) || Device.IsKeyDown(EKeys::RightControl);
    Event.bAlt = Device.IsKeyDown(EKeys::LeftAlt) || Device.IsKeyDown(EKeys::RightAlt);
    if (!IsAnyFormOpen())
    {
        return HandleOpenKey(Event);
    }
    if (Key == EKeys::LeftMouseButton)
    {
        float X = -1, Y = -1;
        // Without a mouse position the click is not passed on, but it still counts as taken by the
        // return below.
        if (Device.GetMousePosition(X, Y))
        {
            HandleFormPointer(FVector2D(X, Y));
        }
    }
    else if (Key == EKeys::MouseScrollUp || Key == EKeys::MouseScrollDown)
    {
        // The wheel moves the caret, not the view. DrawTextBox then scrolls just far enough to
        // keep the caret's line in sight.
        MoveCaretLines(Key == EKeys::MouseScrollUp ? -1 : 1);
    }
    else
    {
        HandleFormKey(Event);
    }
    return true;
}

// Reads the text that came in since TextMark and feeds it to OnCharTyped. Control and Alt are
// sampled once per call, so every character of the batch is reported with the same modifiers.
void UZorvFieldNotes::TakeTypedText(const FInputDeviceState& Device)
{
    const bool bControl = Device.IsKeyDown(EKeys::LeftControl) || Device.IsKeyDown(EKeys::RightControl);
    const bool bAlt = Device.IsKeyDown(EKeys::LeftAlt) || Device.IsKeyDown(EKeys::RightAlt);
    for (const FString& Piece : Device.TakeTextSince(TextMark))
    {
        // One character at a time, as a keyboard types them.
        for (size_t I = 0; I < Piece.size();)
        {
            char32_t Code = 0;
            const size_t Len = std::max<size_t>(1, Str::DecodeUtf8At(Piece, I, Code));
            OnCharTyped(FStringView(Piece).substr(I, Len), bControl, bAlt);
            I += Len;
        }
    }
}

// --- Drawing ---

const TArray<FString>& UZorvFieldNotes::GetCategoryLabels()
{
    static const TArray<FString> Labels = {"BUG",   "CONFUSING", "SLOW / BORING", "TOO EASY",    "LOOKS OFF", "FEELS OFF",
                                           "SOUND", "TEXT",      "MULTIPLAYER",   "PERFORMANCE", "IDEA",      "LOVED IT"};
    return Labels;
}

// Runs one frame of the forms: refuses the wrong HUD, loads scale, focus and pointer into the
// forms' own context, draws a single form or the stamp, then copies the focus back. The draw
// methods it calls rely on FormUI, FormScale and FormOffsetX being set here first.
void UZorvFieldNotes::DrawForms(AHUD* HUD)
{
    UGameInstance* GameInstance = GetGameInstance();
    // Only the HUD of the first local player in this object's own world gets past this test, so
    // with several local players the forms are drawn once, not once per HUD.
    if (!HUD || !HUD->Canvas || !GameInstance || HUD->GetWorld() != GetWorld() || HUD->GetOwningPlayerController() != GameInstance->GetFirstLocalPlayerController(GetWorld()))
    {
        return;
    }
    const double Now = FPlatformTime::Seconds();
    // A negative LastFiledTime means there is no filing to show. The 3.6 s must match the limit
    // and the fade in DrawFiledStamp.
    const bool bStamp = LastFiledTime >= 0 && Now - LastFiledTime <= 3.6;
    // State 1 suppresses everything, even a modal form or a running stamp. State 0 goes on only
    // when there is one of those two to draw.
    if (NoteFormState == 1 || (NoteFormState == 0 && ModalForm == 0 && !bStamp))
    {
        return;
    }
    if (!FormUI)
    {
        FormUI = std::make_unique<FZorvUIContext>();
    }
    // The thumbnail texture, once its record is ready.
    if (!Thumb && NotePhoto && NotePhoto->bDone.load() && NotePhoto->Thumb.IsValid())
    {
        Thumb = std::make_shared<FRenderTexture>(NotePhoto->Thumb);
    }
    FZorvUIContext& Ui = *FormUI;
    Ui.BeginFrame(nullptr, HUD->Canvas);
    const int32 HudWidth = FZorvUserSettings::Get().HudWidth;
    Ui.SetContentAspect(HudWidth == 1 ? 2.4f : HudWidth == 2 ? 16.0f / 9.0f : 0.0f);
    // Kept as members because the draw methods need them to dim the whole screen. Content
    // coordinates start at the content's left edge, so the screen's edge lies at -FormOffsetX /
    // FormScale: an offset of 240 pixels at scale 1.5 gives -160.
    FormScale = Ui.UIScale;
    FormOffsetX = Ui.ContentOffsetX;
    // The focus the pad moved; the ring hands it back to the mouse once the mouse moves.
    Ui.FocusedId = FocusId;
    Ui.bFocusVisible = bFocusShown;
    // A negative X means no pointer position is known, and the context keeps its own. Otherwise
    // pixels become form units: at scale 1.5 and offset 240, pixel (840, 300) becomes (400, 200).
    // The floor of 0.01 prevents a division by zero.
    if (PointerPos.X >= 0)
    {
        Ui.MouseX = (PointerPos.X - FormOffsetX) / std::max(FormScale, 0.01f);
        Ui.MouseY = PointerPos.Y / std::max(FormScale, 0.01f);
    }
    // The stamp does not count as a form: it takes no presses, so the HUD keeps its hit boxes
    // while it shows.
    const bool bForm = ModalForm != 0 || NoteFormState == 2;
    if (bForm)
    {
        ++FormFrames;
        // The boxes are rebuilt on each drawn frame, as the controls are drawn, so presses are
        // matched against the layout last seen on screen.
        FormHitBoxes.clear();
    }
    // A modal form wins over the note form, which is not drawn at all while ModalForm is set. Any
    // non-zero value other than 2 shows the sign-in card.
    if (ModalForm != 0)
    {
        Ui.FillRect(-FormOffsetX / FormScale, 0, Ui.ScreenWidth(), 1080, At(Black, 0.55f));
        if (ModalForm == 2)
        {
            DrawCrashForm();
        }
        else
        {
            DrawSignInForm();
        }
        // Drawn after the form so the ring lies on top of its controls. DrawNoteForm makes this
        // call itself.
        Ui.DrawFocusRing();
    }
    else if (NoteFormState == 2)
    {
        DrawNoteForm();
    }
    else
    {
        DrawFiledStamp();
    }
    // Copied back only after drawing, because the focus ring may have changed the focus during the
    // frame. Copying earlier would lose that change and bring the old focus back on the next
    // frame.
    FocusId = Ui.FocusedId;
    bFocusShown = Ui.bFocusVisible;
    Ui.EndFrame();
    if (bForm)
    {
        // Under a form the HUD's own buttons are out of reach.
        HUD->GetHitBoxes().Clear();
    }
}

// Draws the button and registers it, but does not act on a press; the return value says only
// whether it is hovered. bPrimary picks the red stamped look over the plain manila one.
bool UZorvFieldNotes::DrawFormButton(const FString& Label, const FString& ControlId, float X, float Y, float W, float H, bool bPrimary)
{
    FZorvUIContext& Ui = *FormUI;
    const bool bHovered = Ui.IsHovered(ControlId, X, Y, W, H);
    if (bPrimary)
    {
        Ui.FillRoundedRect(X, Y, W, H, 6, At(StampRed, bHovered ? 0.22f : 0.08f));
        Ui.StrokeRoundedRect(X, Y, W, H, 6, 3, At(StampRed, 0.9f));
        Ui.StrokeRoundedRect(X + 5, Y + 5, W - 10, H - 10, 4, 1.3f, At(StampRed, 0.8f));
        // The text position is the top of the line, so the label is lifted by 0.62 of its size
        // from the button's middle; at H = 58 it starts 10.4 below the top edge. The final 1
        // centres text on X, where 2 right-aligns it.
        Ui.DrawText(Label, X + W / 2, Y + H / 2 - 18.6f, 30, StampRed, Bold, 120, 1);
    }
    else
    {
        Ui.FillRoundedRect(X + 2, Y + 4, W, H, 4, At(Black, 0.2f));
        Ui.FillRoundedRect(X, Y, W, H, 4, Manila);
        if (bHovered)
        {
            Ui.FillRoundedRect(X + 10, Y + H / 4, W - 20, H / 2, 3, At(Highlighter, 0.6f));
        }
        Ui.StrokeRoundedRect(X, Y, W, H, 4, 1.4f, At(Ink, 0.55f));
        Ui.DrawText(Label, X + W / 2, Y + H / 2 - 15.36f, 24, Ink, Bold, 60, 1);
    }
    // The control goes into two lists, the UI context's and the form's own. Both need the same id
    // and rectangle, or the hover shown and the press taken would disagree.
    Ui.AddHitBox(X, Y, W, H, ControlId);
    AddFormHitBox(ControlId, X, Y, W, H);
    return bHovered;
}

// Draws the ruled box with N visible rows for the active text; P1 and P2 are the two placeholder
// rows. It also refreshes the layout, scroll position and caret coordinates kept in members, so it
// must run each frame the box is open.
void UZorvFieldNotes::DrawTextBox(float X, float Y, float W, int32 N, FStringView P1, FStringView P2)
{
    FZorvUIContext& Ui = *FormUI;
    const double Now = FPlatformTime::Seconds();
    // Layout has to measure with the same typeface and spacing that the drawing below uses, or
    // lines would break and the caret would stand in the wrong place. FormUI is looked up at each
    // call, so it must exist whenever MeasureFn is used.
    MeasureFn = [this](FStringView Text, float Size) { return FormUI->MeasureText(Text, Size, Type, 0); };
    const float H = float(N) * LineHeight + 12;
    // Either hint makes the box flash. Now * 6 taken modulo 2 gives three flashes a second, each
    // lit for 0.2 s and dark for about 0.13 s.
    const bool bFlash = Now < std::max(EmptyNoteHintUntil, EmptyNameHintUntil) && std::fmod(Now * 6, 2.0) < 1.2;
    Ui.FillRect(X, Y, W, H, SheetWhite);
    Ui.FillRect(X + 30, Y, 1.5f, H, At(MarginRed, 0.8f));
    for (int32 I = 1; I <= N; ++I)
    {
        Ui.FillRect(X, Y + 3 + float(I) * LineHeight, W, 1, At(RuleBlue, 0.75f));
    }
    if (bFlash)
    {
        Ui.StrokeRoundedRect(X, Y, W, H, 2, 2.6f, StampRed);
    }
    else
    {
        Ui.StrokeRoundedRect(X, Y, W, H, 2, 1.6f, At(BlueInk, 0.7f));
    }
    TextLeft = X + 42;
    TextTop = Y + 6;
    // The same width that LayoutText gets next: 42 units of left margin and 18 on the right are
    // taken off. Change both together, along with the X + 42 used for drawing.
    LastBoxWidth = W - 60;
    LayoutText(W - 60, TextSize);
    const FString& Text = ActiveText();
    int32& Caret = ActiveCaret();
    // The caret is a byte offset into the text. It is pulled back into range before LineOfCaret
    // and the substr calls use it, in case the text has become shorter.
    Caret = std::clamp(Caret, 0, int32(Text.size()));
    const int32 Lines = int32(LayoutLines.size());
    const int32 CaretLine = LineOfCaret(Caret);
    if (CaretLine < FirstLine)
    {
        FirstLine = CaretLine;
    }
    else if (CaretLine >= FirstLine + N)
    {
        FirstLine = CaretLine - N + 1;
    }
    // After text is deleted this pulls the view back so no empty rows show below the end: with 9
    // lines and 8 rows, FirstLine can be at most 1. Text shorter than the box always starts at 0.
    FirstLine = std::clamp(FirstLine, 0, std::max(0, Lines - N));
    const float Baseline = LineHeight - 1.22f * TextSize - 2;
    for (int32 L = FirstLine; L < std::min(Lines, FirstLine + N); ++L)
    {
        FString Line = Text.substr(size_t(LayoutLines[L].first), size_t(LayoutLines[L].second - LayoutLines[L].first));
        // A laid-out range can include its line break, which must not reach DrawText as a
        // character.
        std::erase(Line, '\n');
        if (!Line.empty())
        {
            Ui.DrawText(Line, X + 42, float(L - FirstLine) * LineHeight + Y + 6 + Baseline, TextSize, Ink, Type);
        }
    }
    if (Text.empty())
    {
        Ui.DrawText(P1, X + 42, Y + 6 + Baseline, TextSize, At(Ink, 0.35f), Type);
        Ui.DrawText(P2, X + 42, LineHeight + Y + 6 + Baseline, TextSize, At(Ink, 0.35f), Type);
    }
    // Guards the index into LayoutLines in case the layout has no line for the caret.
    if (CaretLine < Lines)
    {
        const int32 Start = LayoutLines[CaretLine].first;
        // Measures from the line's start to the caret, held to the line's end. The max with 0
        // stops a negative length from turning into a huge size_t. CaretX is updated even while
        // the caret is blinked off or scrolled out of view.
        const int32 To = std::min(Caret, LayoutLines[CaretLine].second);
        CaretX = Ui.MeasureText(FStringView(Text).substr(size_t(Start), size_t(std::max(0, To - Start))), TextSize, Type);
        if (CaretShows(Now, LastKeyTime) && CaretLine >= FirstLine && CaretLine < FirstLine + N)
        {
            Ui.FillRect(X + 42 + CaretX, float(CaretLine - FirstLine) * LineHeight + Y + 11, 2.5f, LineHeight - 8, BlueInk);
        }
    }
    if (FirstLine > 0)
    {
        Ui.DrawText("MORE ABOVE", X + W - 10, Y + 4, 12, At(Ink, 0.5f), Type, 60, 2);
    }
    if (Lines > FirstLine + N)
    {
        Ui.DrawText("MORE BELOW", X + W - 10, Y + H - 20, 12, At(Ink, 0.5f), Type, 60, 2);
    }
    // The counter shows characters, not bytes, so it can be lower than the text's size when there
    // are accented letters.
    Ui.DrawText(Str::Printf("%d / %d", CountChars(Text), MaxTextChars()), X + W, Y + H + 4, 12, At(Ink, 0.45f), Type, 40, 2);
    Ui.AddHitBox(X, Y, W, H, "FN_Text");
    AddFormHitBox("FN_Text", X, Y, W, H);
}

// The form is laid out down a chain of anchors, each built on the one before: TB = T + 428, C0 = T
// + 476, S0 = T + 620 and the buttons at T + 698. Making one section taller means moving the
// anchors after it.
void UZorvFieldNotes::DrawNoteForm()
{
    FZorvUIContext& Ui = *FormUI;
    const double Now = FPlatformTime::Seconds();
    const float CW = Ui.ContentWidth();
    Ui.FillRect(-FormOffsetX / FormScale, 0, Ui.ScreenWidth(), 1080, At(Black, 0.5f));
    const float W = std::min(CW - 60, 1200.0f);
    const FBox2D R = Ui.DrawClipboard((CW - W) / 2, 124, W, 866, 1, 0);
    const float L = float(R.Min.X) + 34;
    const float IW = float(R.Max.X - R.Min.X) - 68;
    const float RX = L + IW;
    const float T = float(R.Min.Y) + 18;

    Ui.DrawText("REDIVARU ZARORARUZA DO.  \xC2\xB7  FOR THE ATTENTION OF THE DEVELOPER", L, T, 13, At(Ink, 0.6f), Type, 40);
    Ui.DrawText("FORM HX-7  \xC2\xB7  REV. 1", RX, T, 13, At(Ink, 0.6f), Type, 40, 2);
    Ui.DrawText("FIELD NOTE", L, T + 18, 42, Ink, Bold, 30);
    // One branch is a temporary, so this yields a copy of the context that the const reference
    // keeps alive until the method ends. With no NoteContext it is a null JSON value, which fails
    // the is_object tests below and leads to the main menu wording.
    const FZorvJson& Context = NoteContext ? *NoteContext : FZorvJson();
    const bool bOnSite = Context.is_object() && Context.contains("site") && Context["site"].is_object();
    UWorld* World = GetWorld();
    if (!bOnSite)
    {
        Ui.DrawText("MAIN MENU", RX, T + 36, 15, At(Ink, 0.75f), Type, 60, 2);
    }
    else if (World && World->IsPaused())
    {
        Ui.DrawText("THE SITE IS PAUSED WHILE YOU WRITE", RX, T + 36, 15, At(Ink, 0.75f), Type, 60, 2);
    }
    else
    {
        Ui.DrawText("THE SITE KEEPS RUNNING (CO-OP)", RX, T + 36, 15, At(StampRed, 0.75f), Type, 60, 2);
    }
    Ui.FillRect(L, T + 74, IW, 2, At(Ink, 0.75f));
    Ui.FillRect(L, T + 79, IW, 1, At(Ink, 0.5f));

    // The typed summary of what goes with the note.
    TArray<FString> Parts;
    const FString Player = Context.is_object() && Context.contains("player") ? JsonText(Context["player"], "name") : FString();
    Parts.push_back(Player.empty() ? FString("FILED BY AN EMPLOYEE") : "FILED BY " + Upper(Player));
    if (bOnSite)
    {
        const FZorvJson& Site = Context["site"];
        if (const FString Name = JsonText(Site, "name"); !Name.empty())
        {
            Parts.push_back(Upper(Name));
        }
        // A missing or non-numeric day is shown as 0, and a missing clock as nothing.
        Parts.push_back(Str::Printf("DAY %d  %s", Site.contains("day") && Site["day"].is_number() ? Site["day"].get<int32>() : 0, JsonText(Site, "clock").c_str()));
    }
    if (Context.is_object() && Context.contains("where") && Context["where"].is_object() && Context["where"].contains("depth_m") && Context["where"]["depth_m"].is_number())
    {
        const double Depth = Context["where"]["depth_m"].get<double>();
        // Less than 0.3 m, negative values included, counts as the surface: 0.2 gives ON THE
        // SURFACE and 2.46 gives 2.5 M DOWN.
        Parts.push_back(Depth >= 0.3 ? Str::Printf("%.1f M DOWN", Depth) : FString("ON THE SURFACE"));
    }
    Parts.push_back("v" + JsonText(Context, "version"));
    Ui.DrawText(Ui.FitText(Str::Join(Parts, "  \xC2\xB7  "), 15, Type, IW), L, T + 92, 15, At(Ink, 0.8f), Type);

    // 1. The text.
    Ui.DrawText("1. WHAT HAPPENED?  AS MUCH DETAIL AS YOU LIKE.", L, T + 122, 14, At(Ink, 0.72f), Type, 40);
    // The 330 leaves room for the 300-wide photo column and a gap of 30 beside the text box.
    DrawTextBox(L, T + 144, IW - 330, 8, "Type here: what you were doing, what you expected,", "what happened instead. Small things count too.");
    // 284 is the height of the eight-row box, N * LineHeight + 12, which holds for a LineHeight of
    // 34. It is written out by hand, so it must change with the row count or the line height.
    const float TB = T + 144 + 284;

    // The photo on its card, or why there is none.
    const float A = RX - 300;
    Ui.DrawText("ATTACHED", A, T + 122, 14, At(Ink, 0.72f), Type, 40);
    const float I = T + 144;
    // E is where the list of attachments starts. The default clears the 120-high card without a
    // photo; the photo branch moves it below the picture.
    float E = I + 138;
    // The width test also protects the division in the next step.
    if (Thumb && HasPhoto() && Thumb->GetWidth() > 0)
    {
        // Scales the picture to 280 wide and limits its height to 220: a 640 by 360 thumbnail gets
        // J = 157.5 and a card 195.5 high.
        const float J = std::min(float(Thumb->GetHeight()) * 280.0f / float(Thumb->GetWidth()), 220.0f);
        const float K = J + 38;
        // The tilt applies to everything drawn until ClearRotation, here the shadow, card, picture
        // and caption. The paper clip comes after it and stays upright.
        Ui.SetRotation(1.2f, A + 150, I + K / 2);
        Ui.FillRect(A + 3, I + 5, 300, K, At(Black, 0.25f));
        Ui.FillRect(A, I, 300, K, White);
        Ui.DrawTexture(Thumb, A + 10, I + 10, 280, J, FVector2D(0, 0), FVector2D(1, 1), 1);
        Ui.DrawText("what was on screen", A + 14, I + J + 12, 16, At(Ink, 0.85f), EZorvUIFont::Marker);
        FZorvUIContext::ClearRotation();
        Ui.StrokeRoundedRect(A + 236, I - 16, 22, 56, 11, 2.4f, SteelGrey);
        Ui.StrokeRoundedRect(A + 241, I - 9, 12, 40, 6, 2, SteelGrey);
        E = I + K + 12;
    }
    else
    {
        Ui.FillRect(A, I, 300, 120, At(Ink, 0.06f));
        // Separates a photo still being made from no photo at all; a record that is done but gave
        // no usable picture also reads as NO PHOTO.
        const bool bDeveloping = NotePhoto && !NotePhoto->bDone.load();
        Ui.DrawText(bDeveloping ? "PHOTO DEVELOPING..." : "NO PHOTO THIS TIME", A + 150, I + 48, 15, At(Ink, 0.55f), Type, 40, 1);
    }
    Ui.DrawText("ALSO ATTACHED, TYPED BY THE OFFICE:", A, E, 12, At(Ink, 0.6f), Type, 30);
    TArray<FString> Office;
    if (Context.is_object())
    {
        FString Perf;
        if (Context.contains("perf") && Context["perf"].is_object() && Context["perf"].contains("fps_avg_10s"))
        {
            Perf = Str::Printf("%.0f FPS (MIN %.0f)", Context["perf"].value("fps_avg_10s", 0.0), Context["perf"].value("fps_min_10s", 0.0));
        }
        Office.push_back(Str::Printf("v%s  \xC2\xB7  BUILD %s  \xC2\xB7  %s", JsonText(Context, "version").c_str(), Upper(JsonText(Context, "build")).c_str(), Perf.c_str()));
        if (Context.contains("machine"))
        {
            Office.push_back(Upper(JsonText(Context["machine"], "gpu")));
            Office.push_back(Upper(JsonText(Context["machine"], "cpu")));
        }
        FString Video;
        if (Context.contains("video"))
        {
            const FZorvJson& V = Context["video"];
            Video = Str::Printf("%s %s %s", JsonText(V, "viewport").c_str(), Upper(JsonText(V, "window_mode")).c_str(), Upper(JsonText(V, "quality")).c_str());
        }
        if (const FString Holding = JsonText(Context, "holding"); !Holding.empty())
        {
            Video = Str::Printf("%s  \xC2\xB7  HOLDING %s", Video.c_str(), Upper(Holding).c_str());
        }
        Office.push_back(Video);
    }
    for (int32 N = 0; N < int32(Office.size()); ++N)
    {
        const float Y = E + 20 + 18 * float(N);
        // Rows stop before they run into the heading of section 2 at TB + 24. With a 157.5-high
        // photo, four rows fit, the most this list can hold.
        if (Y + 16 > TB + 18)
        {
            break;
        }
        Ui.DrawText(Ui.FitText(Office[N], 13, Type, 300), A, Y, 13, At(Ink, 0.72f), Type);
    }

    // 2. The kind of note.
    Ui.DrawText("2. WHAT KIND OF NOTE?  (TAB)", L, TB + 24, 14, At(Ink, 0.72f), Type, 40);
    const float C0 = TB + 48;
    // Six chips share the width left after five gaps of 10. Index 7 lands in the second column of
    // the second row.
    const float ChipW = (IW - 50) / 6;
    const TArray<FString>& Labels = GetCategoryLabels();
    for (int32 Index = 0; Index < int32(Labels.size()); ++Index)
    {
        const float X = L + float(Index % 6) * (ChipW + 10);
        const float Y = C0 + float(Index / 6) * 54;
        const FString Id = "FN_Cat" + Str::FromInt(Index);
        const bool bSelected = CategoryIndex == Index;
        Ui.FillRoundedRect(X + 2, Y + 3, ChipW, 44, 4, At(Black, 0.16f));
        Ui.FillRoundedRect(X, Y, ChipW, 44, 4, bSelected ? Highlighter : Manila);
        if (!bSelected && Ui.IsHovered(Id, X, Y, ChipW, 44))
        {
            Ui.FillRoundedRect(X + 8, Y + 10.56f, ChipW - 16, 22.88f, 3, At(Highlighter, 0.55f));
        }
        Ui.StrokeRoundedRect(X, Y, ChipW, 44, 4, bSelected ? 2.6f : 1.3f, bSelected ? BlueInk : At(Ink, 0.5f));
        // FitText gets the same size, face and letter spacing as the draw call, so a shortened
        // label really fits the chip.
        Ui.DrawText(Ui.FitText(Labels[Index], 19, Bold, ChipW - 12, 60), X + ChipW / 2, Y + 9.84f, 19, Ink, Bold, 60, 1);
        if (bSelected)
        {
            Ui.DrawLine(X + 9, Y + 23, X + 15, Y + 31, 2.6f, BlueInk);
            Ui.DrawLine(X + 15, Y + 31, X + 27, Y + 11, 2.6f, BlueInk);
        }
        Ui.AddHitBox(X, Y, ChipW, 44, Id);
        AddFormHitBox(Id, X, Y, ChipW, 44);
    }

    // 3. How much it bothered the player.
    Ui.DrawText("3. HOW MUCH DID IT BUG YOU?  OPTIONAL  (CTRL+1-5)", L, C0 + 120, 14, At(Ink, 0.72f), Type, 40);
    const float S0 = C0 + 144;
    Ui.DrawText("BARELY", L, S0 + 10, 18, At(Ink, 0.7f), Bold, 80);
    // The word is measured with the same settings it is drawn with, so the first box starts 16
    // units after it whatever the font's width.
    const float Box0 = L + Ui.MeasureText("BARELY", 18, Bold, 80) + 16;
    for (int32 N = 1; N <= 5; ++N)
    {
        const float X = Box0 + float(N - 1) * 62;
        const FString Id = "FN_Sev" + Str::FromInt(N);
        // The boxes stand for 1 to 5; any other Severity leaves them all unmarked, which is how
        // the optional answer stays blank.
        const bool bSelected = Severity == N;
        const bool bHovered = Ui.IsHovered(Id, X, S0, 52, 44);
        Ui.FillRect(X, S0, 52, 44, bHovered && !bSelected ? At(Highlighter, 0.7f) : SheetWhite);
        Ui.StrokeRoundedRect(X, S0, 52, 44, 2, bSelected ? 2.4f : 1.4f, bSelected ? BlueInk : At(Ink, 0.55f));
        Ui.DrawText(Str::FromInt(N), X + 26, S0 + 6, 26, bSelected ? Ink : At(Ink, 0.7f), Bold, 0, 1);
        if (bSelected)
        {
            Ui.DrawLine(X + 6, S0 + 6, X + 46, S0 + 38, 2.8f, At(BlueInk, 0.85f));
            Ui.DrawLine(X + 46, S0 + 6, X + 6, S0 + 38, 2.8f, At(BlueInk, 0.85f));
        }
        Ui.AddHitBox(X, S0, 52, 44, Id);
        AddFormHitBox(Id, X, S0, 52, 44);
    }
    Ui.DrawText("A LOT", Box0 + 5 * 62 + 6, S0 + 10, 18, At(Ink, 0.7f), Bold, 80);

    // The whole-log option.
    const float LX = RX - 360;
    const bool bLogHovered = Ui.IsHovered("FN_FullLog", LX, S0 + 3, 360, 38);
    Ui.FillRect(LX, S0 + 5, 34, 34, bLogHovered && !bFullLog ? Highlighter : SheetWhite);
    Ui.StrokeRoundedRect(LX, S0 + 5, 34, 34, 2, bFullLog ? 2.4f : 1.4f, bFullLog ? BlueInk : At(Ink, 0.6f));
    if (bFullLog)
    {
        Ui.DrawLine(LX + 6, S0 + 23, LX + 14, S0 + 32, 3, BlueInk);
        Ui.DrawLine(LX + 14, S0 + 32, LX + 30, S0 + 9, 3, BlueInk);
    }
    Ui.DrawText("ATTACH MY FULL LOG", LX + 46, S0 + 6, 20, Ink, Bold, 60);
    Ui.DrawText("(BIGGER: THE WHOLE SESSION)", LX + 46, S0 + 31, 12, At(Ink, 0.6f), Type, 40);
    // The hit box spans the full 360 units, so a press on the captions ticks the option as well as
    // one on the square.
    Ui.AddHitBox(LX, S0 + 3, 360, 38, "FN_FullLog");
    AddFormHitBox("FN_FullLog", LX, S0 + 3, 360, 38);

    // The buttons.
    Ui.FillRect(L, S0 + 66, IW, 1, At(Ink, 0.4f));
    const float Y = S0 + 78;
    const float CX = RX - 366;
    // Drawn by hand in the plain style of DrawFormButton, because that method always writes a
    // plain label in Ink and this one turns red while bDiscardArmed.
    const bool bCancelHovered = Ui.IsHovered("FN_Cancel", CX, Y, 150, 56);
    Ui.FillRoundedRect(CX + 2, Y + 4, 150, 56, 4, At(Black, 0.2f));
    Ui.FillRoundedRect(CX, Y, 150, 56, 4, Manila);
    if (bCancelHovered)
    {
        Ui.FillRoundedRect(CX + 10, Y + 14, 130, 28, 3, At(Highlighter, 0.6f));
    }
    Ui.StrokeRoundedRect(CX, Y, 150, 56, 4, 1.4f, At(Ink, 0.55f));
    Ui.DrawText(bDiscardArmed ? "THROW AWAY" : "CANCEL", CX + 75, Y + 10, 24, bDiscardArmed ? StampRed : Ink, Bold, 60, 1);
    Ui.AddHitBox(CX, Y, 150, 56, "FN_Cancel");
    AddFormHitBox("FN_Cancel", CX, Y, 150, 56);
    DrawFormButton("FILE IT", "FN_File", RX - 200, Y, 200, 56, true);

    // The paper theme is set through a static call and not tied to this context, so it has to be
    // switched off again below or it would carry over to whatever the kit draws next.
    FZorvUIContext::SetPaperTheme(true);
    // The discard question comes first because the next key decides the note's fate; the
    // empty-note hint comes second and the usual key list last.
    if (bDiscardArmed)
    {
        Ui.DrawKeyText("THROW THIS NOTE AWAY?  [ESC] YES  \xC2\xB7  ANY OTHER KEY KEEPS WRITING", L, Y - 2, 16, 1, false, false, StampRed);
    }
    else if (Now < EmptyNoteHintUntil)
    {
        Ui.DrawText("WRITE SOMETHING FIRST - EVEN ONE LINE HELPS.", L, Y + 2, 18, StampRed, Bold, 60);
    }
    else
    {
        Ui.DrawKeyText("[ENTER] FILE   [SHIFT+ENTER] NEW LINE   [TAB] KIND   [CTRL+V] PASTE   [ESC] CANCEL", L, Y - 2, 15, 1, false, false, Ink);
    }
    FZorvUIContext::SetPaperTheme(false);
    // The wrap width ends 24 units short of the Cancel button. This text tells the player what
    // leaves their PC, so it has to be kept in step with what is really sent.
    const TArray<FString> Footer = Ui.WrapText(
        "SENT WITH IT: YOUR TESTER NAME, THE PHOTO, THE VERSION, YOUR PC (CPU, GPU, MEMORY) AND SETTINGS, WHERE YOU ARE ON THE SITE AND A "
        "CLEANED-UP LOG (WINDOWS NAME, PC NAME AND IP ADDRESSES TAKEN OUT): THE LAST 5 MINUTES, OR ALL OF IT IF TICKED. THE GAME ALSO "
        "SENDS YOUR PLAY TIME DATA.",
        12, Type, CX - L - 24);
    for (int32 N = 0; N < int32(Footer.size()); ++N)
    {
        Ui.DrawText(Footer[N], L, Y + 28 + 16 * float(N), 12, At(Ink, 0.55f), Type);
    }
    Ui.DrawFocusRing();
}

// One card serves two uses: SignInReason 2 is the change of name from the settings, anything else
// the first sign-in. Only the wording differs; the control ids stay the same. The vertical
// positions are fixed numbers, not a chain of anchors.
void UZorvFieldNotes::DrawSignInForm()
{
    FZorvUIContext& Ui = *FormUI;
    const double Now = FPlatformTime::Seconds();
    const bool bSettings = SignInReason == 2;
    const float D = (Ui.ContentWidth() - 860) / 2;
    const float X = D + 40;
    // The pivot is the card's centre: half of 860 across, and 250 + 466 / 2 = 483 down.
    Ui.SetRotation(-0.6f, D + 430, 483);
    Ui.FillRect(D + 5, 258, 860, 466, At(Black, 0.35f));
    Ui.FillRect(D, 250, 860, 466, Paper);
    Ui.StrokeRoundedRect(D, 250, 860, 466, 2, 1.2f, At(Ink, 0.3f));
    Ui.SetRotation(-8, D + 80, 252);
    Ui.FillRect(D + 30, 238, 100, 26, At(Tape, 0.85f));
    Ui.SetRotation(6, D + 780, 252);
    Ui.FillRect(D + 730, 238, 100, 26, At(Tape, 0.85f));
    FZorvUIContext::ClearRotation();

    Ui.DrawText("REDIVARU ZARORARUZA DO.  \xC2\xB7  PERSONNEL", X, 278, 13, At(Ink, 0.6f), Type, 40);
    Ui.DrawText(bSettings ? "FORM HX-0  \xC2\xB7  CHANGE OF NAME" : "FORM HX-0  \xC2\xB7  ONCE ONLY", X + 780, 278, 13, At(Ink, 0.6f), Type, 40, 2);
    Ui.DrawText("PLAYTESTER SIGN-IN", X, 296, 42, Ink, Bold, 30);
    Ui.FillRect(X, 352, 780, 2, At(Ink, 0.75f));
    Ui.FillRect(X, 357, 780, 1, At(Ink, 0.5f));
    Ui.DrawText("Who's filing? Use your Discord name so the dev can match your notes.", X, 376, 20, Ink, Type);
    Ui.DrawText("NAME:", X, 432, 24, Ink, Bold, 60);
    const float U = X + 90;
    const bool bFlash = Now < EmptyNameHintUntil && std::fmod(Now * 6, 2.0) < 1.2;
    Ui.FillRect(U, 422, 690, 52, At(Highlighter, 0.22f));
    Ui.FillRect(U, 471, 690, 2.5f, At(bFlash ? StampRed : BlueInk, 0.95f));
    if (!ModalText.empty())
    {
        Ui.DrawText(Ui.FitText(ModalText, 30, Type, 660), U + 12, 430, 30, Ink, Type);
    }
    else
    {
        Ui.DrawText("your Discord name", U + 12, 430, 30, At(Ink, 0.32f), Type);
    }
    // Must come before the caret is measured, since the substr below takes this many bytes from
    // the name.
    ModalCaret = std::clamp(ModalCaret, 0, int32(ModalText.size()));
    if (CaretShows(Now, LastKeyTime))
    {
        // Capped at the same 660 that FitText allows the name, so with a longer name the caret
        // waits at the end of the field instead of leaving it.
        const float CaretAt = U + 12 + std::min(Ui.MeasureText(FStringView(ModalText).substr(0, size_t(ModalCaret)), 30, Type), 660.0f);
        Ui.FillRect(CaretAt, 431, 2.5f, 36, BlueInk);
    }
    if (bFlash)
    {
        Ui.DrawText("A NAME FIRST - OR SKIP", U + 690, 480, 14, StampRed, Type, 40, 2);
    }
    const TArray<FString> Lines = Ui.WrapText("The game sends the dev your play time data, version and F8 notes (with a screenshot and a cleaned-up log). "
                                              "Crash reports are sent only if you say yes.",
                                              17, Type, 780);
    for (int32 N = 0; N < int32(Lines.size()); ++N)
    {
        Ui.DrawText(Lines[N], X, 508 + 24 * float(N), 17, At(Ink, 0.85f), Type);
    }
    // Placed after however many lines the text above wrapped to: with two lines it sits at 508 +
    // 48 + 8 = 564. The buttons start at 624, so a longer text can run into them.
    Ui.DrawText("CHANGE IT ANY TIME: SETTINGS > GENERAL > PLAYTESTER NAME", X, 508 + 24 * float(Lines.size()) + 8, 12, At(Ink, 0.6f), Type, 30);
    DrawFormButton(bSettings ? "SAVE" : "SIGN IN", "SL_Ok", X + 560, 624, 220, 58, true);
    DrawFormButton(bSettings ? "CANCEL" : "SKIP", "SL_Skip", X + 384, 624, 160, 58, false);
    FZorvUIContext::SetPaperTheme(true);
    Ui.DrawKeyText(bSettings ? "[ENTER] SAVE   [ESC] CANCEL" : "[ENTER] SIGN IN   [ESC] SKIP", X, 640, 15, 1, false, false, Ink);
    FZorvUIContext::SetPaperTheme(false);
}

void UZorvFieldNotes::DrawFiledStamp()
{
    FZorvUIContext& Ui = *FormUI;
    const double T = FPlatformTime::Seconds() - LastFiledTime;
    // The clock is read again here, so the 3.6 s may have run out since DrawForms checked it.
    if (T < 0 || T > 3.6)
    {
        return;
    }
    // S drops from 1 to 0 in the first 0.12 s and enlarges the stamp while it does, as if it were
    // coming down on the paper: the lettering shrinks from 59.4 to 44.
    const float S = float(std::clamp(1 - T / 0.12, 0.0, 1.0));
    // Stays at full strength until 2.8 s, then fades over the last 0.8 s; at 3.2 s A is 0.5.
    const float A = float(std::clamp((3.6 - T) * 1.25, 0.0, 1.0));
    const float F = 44 + 15.4f * S;
    // Measured at the current size F, so the frame shrinks together with the lettering and keeps
    // its padding.
    const float M = Ui.MeasureText("NOTE FILED \xC2\xB7 LOGGED", F, Bold, 160) + 19.6f * S + 56;
    const float K = 96 + 33.6f * S;
    const float C = Ui.ContentWidth() / 2;
    const float P = std::max(M, 520.0f) + 60;
    const float X0 = C - P / 2;
    Ui.SetRotation(-1.5f, C, 330);
    Ui.FillRect(X0 + 4, 236, P, 190, At(Black, 0.3f * A));
    Ui.FillRect(X0, 230, P, 190, At(Manila, A));
    Ui.DrawText("FIELD NOTE  \xC2\xB7  FORM HX-7", X0 + 22, 242, 13, At(Ink, 0.65f * A), Type, 60);
    // No entry for this note means no reply has come yet, and the stamp says it is still being
    // sent. The lookup runs each frame, so the wording changes as soon as a code arrives.
    const auto Reply = LastReplyCodes.find(LastFiledId);
    FString Status = "SENDING IT TO THE DEV...";
    FLinearColor Colour = Ink;
    if (Reply != LastReplyCodes.end())
    {
        const int32 Code = Reply->second;
        // 200 and 201 count as delivered, 400 and 413 as refused for good, and any other code as a
        // note that will be tried again. The colour choice below repeats the same groups, so
        // change both together.
        Status = Code == 200 || Code == 201 ? "SENT TO THE DEV. THANK YOU."
                 : Code == 400 || Code == 413 ? "THE DEV'S SERVER REFUSED IT - KEPT ON THIS PC"
                                              : "SAVED ON THIS PC - IT GOES NEXT TIME";
        Colour = Code == 200 || Code == 201 ? DarkGreen : Code == 400 || Code == 413 ? StampRed : Ink;
    }
    Ui.DrawText(Status, C, 374, 16, At(Colour, 0.9f * A), Type, 60, 1);
    Ui.SetRotation(-4, C, 300);
    const FLinearColor Red = At(StampRed, 0.9f * A);
    // Worked out from K so the frame stays centred on 300, the pivot of its tilt, while it
    // shrinks; at rest K is 96 and the top edge is at 252.
    const float Y0 = 300 - K / 2;
    Ui.StrokeRoundedRect(C - M / 2, Y0, M, K, 10, 4 + 1.4f * S, Red);
    Ui.StrokeRoundedRect(C - M / 2 + 7, Y0 + 7, M - 14, K - 14, 7, 1.6f, Red);
    const float G = 12 + 4.2f * S;
    Ui.DrawText("REDIVARU ZARORARUZA DO.", C, Y0 + G, G, Red, Type, 160, 1);
    Ui.DrawText("NOTE FILED \xC2\xB7 LOGGED", C, Y0 + 28 + 9.8f * S, F, Red, Bold, 160, 1);
    FZorvUIContext::ClearRotation();
}
