#include "Zorvane/Notes/ZorvFieldNotes.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"

ZCLASS_IMPL(UZorvFieldNotes)

const FZorvTester& FZorvTester::Get()
{
    static const FZorvTester Nobody;
    return Nobody;
}

bool FZorvTester::HasName() { return !Str::Trim(Get().Name).empty(); }

UZorvFieldNotes* UZorvFieldNotes::Get(const UObject*) { return nullptr; }

void UZorvFieldNotes::OpenSignIn(int32) {}

void UZorvFieldNotes::OpenNoteForm() {}
