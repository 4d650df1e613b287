#pragma once
// AZorvCampPoster: a notice board with a company slogan at the camp office. Each machine spawns
// its own (they are scenery, never replicated); the director's begin play puts them up unless
// the map has its own camp office. Game thread only.

#include "Engine/Core/Math/Color.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/World/Actor.h"

class UStaticMeshComponent;
class UTextRenderComponent;

class AZorvCampPoster : public AActor
{
    ZCLASS(AZorvCampPoster, AActor, Zorvane)
public:
    AZorvCampPoster();

    /// One poster of the camp: its words, where it stands (world cm, z 0), its yaw, its largest
    /// text size and its colour.
    struct FPosterSpot
    {
        const char* Words;
        double X, Y;
        float Yaw;
        float MaxWorldSize;
        FColor Colour;
    };
    static const TArray<FPosterSpot>& GetCampPosters();
    /// The text size that fits the longest line of Text on the board, at most MaxWorldSize.
    static float FitWorldSize(const FString& Text, float MaxWorldSize);

    /// Puts the board and the words up.
    void SetWords(const FString& Text, const FColor& Colour, float MaxWorldSize);

    TObjectPtr<UStaticMeshComponent> Board;
    TObjectPtr<UTextRenderComponent> Words;
    FString WordsText;
};
