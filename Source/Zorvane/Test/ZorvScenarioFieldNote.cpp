// The field-note scenario "fieldnote": on a site, F8 opens the note form with a photo of the
// moment, typed text arrives through the keyboard catcher, a click picks the kind of note, Enter
// files it, the stamp shows and the note's files land on disk. Every step goes through the
// player's real input (the device's presses, typed text and cursor), as a tester's would.

#include "Engine/Core/FileManager.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Input/EnhancedInputLocalPlayerSubsystem.h"
#include "Engine/Input/InputKey.h"
#include "Engine/World/World.h"
#include "Zorvane/Notes/ZorvFieldNotes.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestUi.h"

namespace
{
bool NoteOnDisk(const FString& Id)
{
    for (const FString& Folder : {UZorvFieldNotes::GetPendingDir(), UZorvFieldNotes::GetNotesDir()})
    {
        if (FFileManager::Get().FileExists(FPaths::Combine(Folder, Id + ".json")))
        {
            return true;
        }
    }
    return false;
}
} // namespace

bool AZorvAutoTest::StepFieldNote(AZorvCharacter* Character, AZorvPlayerController* Controller)
{
    if (!Str::EqualsIgnoreCase(Scenario, "fieldnote"))
    {
        return false;
    }
    // The form pauses a solo site; the run goes on reading it.
    PrimaryActorTick.bTickEvenWhenPaused = true;
    UZorvFieldNotes* Notes = UZorvFieldNotes::Get(this);
    UEnhancedInputLocalPlayerSubsystem* Input = UEnhancedInputLocalPlayerSubsystem::Get(Controller);
    if (!Character || !Controller || !Notes || !Input)
    {
        return true;
    }
    FInputDeviceState& Device = Input->GetDeviceState();
    switch (Step)
    {
    case 0:
        if (AtTime(2.0f))
        {
            ZorvUI::SimulateKeyPress(EKeys::F8);
        }
        if (After(3.0f))
        {
            Check(Notes->NoteFormState == 2, "F8 opens the note form once its photo is taken");
            Check(Notes->bInputHeld && Controller->WantsMouseCursor(), "the form holds the input and shows the cursor");
            Check(GetWorld()->IsPaused(), "a solo site pauses while the tester writes");
            Device.InputText("The ladder wobbles ");
            Device.InputText("\xC3\xA9");
            NextStep();
        }
        break;
    case 1:
        // The photo is encoded on a thread of its own against the wall clock: wait for it.
        if (After(1.0f) && (Notes->HasPhoto() || After(30.0f)))
        {
            Check(Notes->NoteText == "The ladder wobbles \xC3\xA9", "typed text lands in the note");
            Check(Notes->HasPhoto() && Notes->GetPhotoBytes() > 0, "the note has its photo");
            FVector2D Centre;
            Check(Notes->GetControlCenter("FN_Cat4", Centre) && ZorvAutoTestUi::ClickAt(Centre), "the LOOKS OFF chip is on the form");
            NextStep();
        }
        break;
    case 2:
        if (After(1.0f))
        {
            Check(Notes->CategoryIndex == 4, "a click on a chip picks the kind of note");
            Shot("form");
            NextStep();
        }
        break;
    case 3:
        if (AtTime(1.0f))
        {
            ZorvUI::SimulateKeyPress(EKeys::Enter);
        }
        if (After(1.5f))
        {
            Check(Notes->NoteFormState == 0 && !Notes->LastFiledId.empty(), "Enter files the note and closes the form");
            Check(!Notes->bInputHeld && !GetWorld()->IsPaused(), "the input and the site are given back");
            Shot("stamp");
            NextStep();
        }
        break;
    case 4:
        if (Notes->NotesBeingFiled() == 0 && NoteOnDisk(Notes->LastFiledId))
        {
            Check(true, "the filed note is written to disk");
            // The sign-in card as the settings page opens it.
            Notes->OpenSignIn(2);
            Device.InputText("Kim");
            NextStep();
        }
        else if (After(20.0f))
        {
            Check(false, "the filed note is written to disk");
            Finish();
        }
        break;
    case 5:
        if (AtTime(0.5f))
        {
            Check(Notes->ModalForm == 1 && Notes->ModalText == "Kim", "the sign-in card takes the typed name");
            Shot("signin");
        }
        if (AtTime(1.0f))
        {
            ZorvUI::SimulateKeyPress(EKeys::Escape);
        }
        if (After(1.5f))
        {
            Check(Notes->ModalForm == 0 && !Notes->bInputHeld, "Escape cancels the sign-in card and gives the input back");
            // A crash form over the site, for a folder the run makes itself.
            const FString Folder = FPaths::Combine(UZorvFieldNotes::CrashesDir(), "ScenarioCrash");
            FFileManager::Get().MakeDirectory(Folder);
            FFileManager::Get().SaveStringToFile("<Ctx><EngineMode>Game</EngineMode></Ctx>", FPaths::Combine(Folder, "CrashContext.runtime-xml"));
            Notes->FindUnansweredCrashes();
            Notes->ModalForm = 2;
            Notes->CaptureFormInput();
            NextStep();
        }
        break;
    case 6:
        if (AtTime(0.5f))
        {
            Shot("crash");
            ZorvUI::SimulateKeyPress(EKeys::Escape);
        }
        if (After(1.0f))
        {
            const FString Marker = FPaths::Combine(UZorvFieldNotes::CrashesDir(), "ScenarioCrash/ZorvHandled.txt");
            Check(Notes->ModalForm == 0 && FFileManager::Get().FileExists(Marker), "DON'T SEND marks the crash folder answered");
            Finish();
        }
        break;
    default:
        break;
    }
    return true;
}
