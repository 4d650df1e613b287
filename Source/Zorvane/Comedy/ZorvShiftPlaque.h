#pragma once
// AZorvShiftPlaque: the "EMPLOYEE OF THE SHIFT" notice board at camp. It shows the director's
// plaque lines (newest first, seven at most), or a note that the first award is still to come.
// Spawned by the director on the server; replicated; every machine writes its own lines from
// the replicated plaque twice a second. Game thread only.

#include "Engine/Object/ObjectPtr.h"
#include "Engine/World/Actor.h"

class UStaticMeshComponent;
class UTextRenderComponent;

class AZorvShiftPlaque : public AActor
{
    ZCLASS(AZorvShiftPlaque, AActor, Zorvane)
public:
    AZorvShiftPlaque();
    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

    /// What the board says for these plaque lines.
    static FString TextFor(const TArray<FString>& Plaque);
    /// What the board shows now.
    FString GetLinesText() const;

    TObjectPtr<UStaticMeshComponent> Board;
    /// The seven brass plates under the lines.
    TObjectPtr<UStaticMeshComponent> NamePlates;
    TObjectPtr<UTextRenderComponent> Header, Lines, Footer;
    /// The last text written to Lines ("-" for none).
    FString ShownLines;
};
