/*
 * Keeps a text block in step with the director's replicated plaque by polling it. Tick joins the
 * lines into one string, compares it with the last one written and sets the text only on a change;
 * TextFor chooses between the lines and the no-awards note. Without a director the text stays as
 * it is.
 */
#include "Zorvane/Comedy/ZorvShiftPlaque.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/Render/Components/TextRenderComponent.h"
#include "Zorvane/Comedy/ZorvComedyDirector.h"
#include "Zorvane/Comedy/ZorvComedyProps.h"

ZCLASS_IMPL(AZorvShiftPlaque)

AZorvShiftPlaque::AZorvShiftPlaque()
{
    PrimaryActorTick.bCanEverTick = true;
    SetActorTickInterval(0.5f);
    SetReplicates(true);
    Board = CreateDefaultSubobject<UStaticMeshComponent>("Board");
    Board->SetCollisionProfileName(FName("BlockAll"));
    SetRootComponent(Board.Get());
    NamePlates = CreateDefaultSubobject<UStaticMeshComponent>("NamePlates");
    NamePlates->SetupAttachment(Board.Get());
    NamePlates->SetCollisionProfileName(FName("NoCollision"));
    using namespace ZorvComedy;
    Header = AddPropText(this, "Header", Board.Get(), FVector(4.5, 0, 203), 12.5f, DarkInk, "EMPLOYEE OF THE SHIFT");
    Lines = AddPropText(this, "Lines", Board.Get(), FVector(4.5, 84, 186), 8.f, DarkInk, "");
    // Anchored at its top left corner, the block grows downward as lines are added and its first
    // line stays in place.
    Lines->SetHorizontalAlignment(EHorizTextAligment::Left);
    Lines->SetVerticalAlignment(EVerticalTextAligment::Top);
    Footer = AddPropText(this, "Footer", Board.Get(), FVector(4.5, 0, 109), 4.5f, DarkInk, "Machines are eligible. So are you, technically.");
}

void AZorvShiftPlaque::BeginPlay()
{
    AActor::BeginPlay();
    ZorvComedy::SetPropMesh(Board.Get(), "SM_NoticeBoard", FVector(6, 190, 120), FVector(0, 0, 160));
    NamePlates->SetStaticMesh(ZorvComedy::LoadPropMesh("SM_PlaqueNamePlates"));
}

FString AZorvShiftPlaque::TextFor(const TArray<FString>& Plaque)
{
    return Plaque.empty() ? FString("No awards yet.\nThe first one is at the end of this shift.") : Str::Join(Plaque, "\n");
}

FString AZorvShiftPlaque::GetLinesText() const
{
    return Lines ? Lines->Text.ToString() : FString();
}

void AZorvShiftPlaque::Tick(float DeltaSeconds)
{
    AActor::Tick(DeltaSeconds);
    const AZorvComedyDirector* Director = AZorvComedyDirector::Get(this);
    if (!Director)
    {
        return;
    }
    const FString Joined = Str::Join(Director->Plaque, "\n");
    // An empty plaque is cached as "-", so it differs from the empty ShownLines of a new board and
    // the no-awards note is written on the first tick that finds a director.
    const FString Cached = Joined.empty() ? FString("-") : Joined;
    if (Cached != ShownLines || ShownLines.empty())
    {
        ShownLines = Cached;
        Lines->SetText(FText::FromString(TextFor(Director->Plaque)));
    }
}
