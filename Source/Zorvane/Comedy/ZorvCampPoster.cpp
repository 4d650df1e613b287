/*
 * Holds the camp's slogans with their places and builds the boards that show them. The constructor
 * makes a board with blank text; SetWords then gives it its mesh and words, sized by FitWorldSize.
 */
#include "Zorvane/Comedy/ZorvCampPoster.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/Render/Components/TextRenderComponent.h"
#include "Zorvane/Comedy/ZorvComedyProps.h"

#include <algorithm>

ZCLASS_IMPL(AZorvCampPoster)

const TArray<AZorvCampPoster::FPosterSpot>& AZorvCampPoster::GetCampPosters()
{
    using namespace ZorvComedy;
    static const TArray<FPosterSpot> Posters = {
        {"SAFETY IS\nEVERYONE'S RESPONSIBILITY\n(MOSTLY YOURS)", -4250, -820, 180.f, 15.f, DarkInk},
        {"WE GO DEEPER.", -3300, -100, 180.f, 30.f, DarkInk},
        {"HAZARD BONUSES ARE\nA STATE OF MIND", -3450, -1380, 180.f, 17.f, DarkInk},
        {"EVERY CLOD COUNTS.\nSOME COUNT TWICE.", -3330, 760, 180.f, 18.f, DarkInk},
        {"KEVIN IS NOT AN EMPLOYEE.\nDO NOT FEED KEVIN.\nKEVIN HAS BEEN FED.", -6150, 250, 0.f, 13.f, WarningRed},
    };
    return Posters;
}

AZorvCampPoster::AZorvCampPoster()
{
    Board = CreateDefaultSubobject<UStaticMeshComponent>("Board");
    Board->SetCollisionProfileName(FName("BlockAll"));
    SetRootComponent(Board.Get());
    Words = ZorvComedy::AddPropText(this, "Words", Board.Get(), FVector(4.5, 0, 160), 16.f, ZorvComedy::DarkInk, "");
}

// Only the longest line counts. "WE GO DEEPER." has 13 characters, so 282.26 / 13 gives 21.7,
// below its cap of 30; a line of five would give 56.5 and be held to 30.
float AZorvCampPoster::FitWorldSize(const FString& Text, float MaxWorldSize)
{
    // Starting at 1 keeps the division below valid for an empty text.
    size_t Longest = 1;
    for (const FString& Line : Str::Split(Text, "\n", true))
    {
        Longest = std::max(Longest, Line.size());
    }
    // The board is 190 cm wide; a letter is about two thirds of the text size wide.
    return std::min(282.25806f / float(Longest), MaxWorldSize);
}

void AZorvCampPoster::SetWords(const FString& Text, const FColor& Colour, float MaxWorldSize)
{
    WordsText = Text;
    ZorvComedy::SetPropMesh(Board.Get(), "SM_NoticeBoard", FVector(6, 190, 120), FVector(0, 0, 160));
    Words->SetWorldSize(FitWorldSize(Text, MaxWorldSize));
    Words->SetTextRenderColor(Colour);
    Words->SetText(FText::FromString(Text));
}
