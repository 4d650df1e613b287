/*
 * Animates two flip cards from plain counters, without any flip events being sent. Tick reads the
 * director's numbers and passes them to UpdateCards, which compares them with what this sign last
 * showed, starts a flip on a difference and then derives the card angles from the time passed
 * since FlipStart. ShowDigits changes the face half-way through a turn, and the end of the flip
 * settles the final number whatever frames were missed. While no director is found the cards stay
 * as they are.
 */
#include "Zorvane/Comedy/ZorvIncidentSign.h"

#include "Engine/Core/Math/Math.h"
#include "Engine/Core/RandomStream.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/Render/Components/TextRenderComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Comedy/ZorvComedyDirector.h"
#include "Zorvane/Comedy/ZorvComedyProps.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(AZorvIncidentSign)

namespace
{
UStaticMeshComponent* MakeCard(AActor* Owner, const char* Name, USceneComponent* Parent, const FVector& At)
{
    UStaticMeshComponent* Card = Owner->CreateDefaultSubobject<UStaticMeshComponent>(Name);
    Card->SetupAttachment(Parent);
    Card->SetRelativeLocation(At);
    Card->SetCollisionProfileName(FName("NoCollision"));
    return Card;
}
} // namespace

AZorvIncidentSign::AZorvIncidentSign()
{
    PrimaryActorTick.bCanEverTick = true;
    SetReplicates(true);
    Board = CreateDefaultSubobject<UStaticMeshComponent>("Board");
    Board->SetCollisionProfileName(FName("BlockAll"));
    SetRootComponent(Board.Get());
    CardTens = MakeCard(this, "CardTens", Board.Get(), FVector(7.5, 27, 178));
    CardOnes = MakeCard(this, "CardOnes", Board.Get(), FVector(7.5, -27, 178));
    // Paint and digit text hang from the cards, not from the board, so that rotating a card
    // carries its face along.
    PaintTens = MakeCard(this, "PaintTens", CardTens.Get(), FVector(1.8, 0, 0));
    PaintOnes = MakeCard(this, "PaintOnes", CardOnes.Get(), FVector(1.8, 0, 0));
    using namespace ZorvComedy;
    DigitTens = AddPropText(this, "DigitTens", CardTens.Get(), FVector(2.6, 0, 0), 58.f, Cream, "0");
    DigitOnes = AddPropText(this, "DigitOnes", CardOnes.Get(), FVector(2.6, 0, 0), 58.f, Cream, "0");
    Header = AddPropText(this, "Header", Board.Get(), FVector(5.5, 0, 252), 22.f, DarkInk, "DAYS WITHOUT INCIDENT");
    LeftText = AddPropText(this, "LeftText", Board.Get(), FVector(5.5, 112, 182), 13.f, DarkInk, "THIS SITE\nHAS GONE");
    RecordText = AddPropText(this, "RecordText", Board.Get(), FVector(5.5, -112, 182), 13.f, DarkInk, "RECORD\n0");
    Legal = AddPropText(this, "Legal", Board.Get(), FVector(5.5, 0, 138), 4.5f, DarkInk, "REDIVARU ZARORARUZA DO. ACCEPTS NO LIABILITY AT ANY DEPTH.");
}

void AZorvIncidentSign::BeginPlay()
{
    AActor::BeginPlay();
    ZorvComedy::SetPropMesh(Board.Get(), "SM_IncidentSign", FVector(10, 320, 172), FVector(0, 0, 195));
    // Without their own mesh the cards are just their digits.
    if (UStaticMesh* Card = ZorvComedy::LoadPropMesh("SM_FlipCard"))
    {
        CardTens->SetStaticMesh(Card);
        CardOnes->SetStaticMesh(Card);
    }
}

void AZorvIncidentSign::Tick(float DeltaSeconds)
{
    AActor::Tick(DeltaSeconds);
    const AZorvComedyDirector* Director = AZorvComedyDirector::Get(this);
    const UWorld* World = GetWorld();
    if (Director && World)
    {
        UpdateCards(World->GetTimeSeconds(), Director->DaysWithoutIncident, Director->SignResets, Director->RecordDays);
    }
}

void AZorvIncidentSign::UpdateCards(double Now, int32 Days, int32 Resets, int32 Record)
{
    // Resets is taken over as well, or the first look after earlier resets would play a spin.
    if (ShownDays < 0)
    {
        ShownDays = TargetDays = Days;
        ShownResets = Resets;
        ShowDigits(Days);
    }
    const FString Text = Str::Printf("RECORD\n%d", Record);
    if (Text != ShownRecordText)
    {
        ShownRecordText = Text;
        RecordText->SetText(FText::FromString(Text));
    }
    if (FlipStart <= 0.0)
    {
        // World time starts at zero; a flip waits for a positive clock.
        if (Now <= 0.0)
        {
            return;
        }
        // Resets are compared first because a reset that leaves the day count unchanged, such as
        // from 0 to 0, must still spin the cards.
        if (Resets != ShownResets)
        {
            ShownResets = Resets;
            FlipCount = ResetFlips;
        }
        else if (Days != ShownDays)
        {
            FlipCount = DayFlips;
        }
        else
        {
            return;
        }
        LastFlipIndex = -1;
        // The target is fixed for the whole flip; a day that changes meanwhile differs from
        // ShownDays afterwards and starts the next flip.
        TargetDays = Days;
        FlipStart = Now;
    }
    const double Elapsed = Now - FlipStart;
    // At 0.30 s, 0.30 / 0.17 gives flip 1 at phase 0.76; the pitch is then about -42 degrees, on
    // its way back to 0. Four reset flips take 0.68 s.
    const int32 Flip = int32(std::floor(Elapsed / FlipSeconds));
    if (Flip < FlipCount)
    {
        const double Phase = (Elapsed - FlipSeconds * Flip) / FlipSeconds;
        // The pitch runs from 0 to 90, jumps to -90 and returns to 0, so the face changes while
        // the card is seen edge-on.
        double Pitch = 180.0 * Phase;
        if (Phase >= 0.5)
        {
            Pitch = 180.0 * (Phase - 0.5) - 90.0;
            if (LastFlipIndex != Flip)
            {
                // Half-way through a turn the card shows its next face.
                LastFlipIndex = Flip;
                static FRandomStream Faces(0xF11B);
                // A new day has FlipCount 1, so its only turn is also the last and shows the
                // target without random numbers.
                ShowDigits(Flip == FlipCount - 1 ? TargetDays : Faces.RandRange(0, 99));
            }
        }
        CardOnes->SetRelativeRotation(FRotator(Pitch, 0.0, 0.0));
        CardTens->SetRelativeRotation(FRotator(FMath::Clamp(0.85 * Pitch, -90.0, 90.0), 0.0, 0.0));
        return;
    }
    ShownDays = TargetDays;
    FlipStart = -100.0;
    ShowDigits(TargetDays);
    CardOnes->SetRelativeRotation(FRotator::ZeroRotator);
    CardTens->SetRelativeRotation(FRotator::ZeroRotator);
    Flips += 1;
}

// 7 shows as 0 and 7, and 123 as 99. ShownDays keeps the unclamped number, so a step from 99 to
// 100 still turns the cards.
void AZorvIncidentSign::ShowDigits(int32 Value)
{
    DigitsShown = std::clamp(Value, 0, 99);
    DigitTens->SetText(FText::FromString(Str::Printf("%d", DigitsShown / 10)));
    DigitOnes->SetText(FText::FromString(Str::Printf("%d", DigitsShown % 10)));
    PaintTens->SetStaticMesh(ZorvComedy::LoadPropMesh(Str::Printf("SM_FlipDigit_%d", DigitsShown / 10).c_str()));
    PaintOnes->SetStaticMesh(ZorvComedy::LoadPropMesh(Str::Printf("SM_FlipDigit_%d", DigitsShown % 10).c_str()));
}
