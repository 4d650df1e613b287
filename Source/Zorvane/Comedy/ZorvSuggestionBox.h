#pragma once
// AZorvSuggestionBox: the camp's suggestion box. Using it posts a suggestion to head office
// (the company picks the words); Compliance answers by memo some time later. One suggestion
// waits per worker. The logic is the director's; the box is a replicated prop. Game thread only.

#include "Engine/Object/ObjectPtr.h"
#include "Engine/World/Actor.h"
#include "Zorvane/Items/ZorvInteractable.h"

class UBoxComponent;
class UStaticMeshComponent;
class UTextRenderComponent;

class AZorvSuggestionBox : public AActor, public IZorvInteractable
{
    ZCLASS(AZorvSuggestionBox, AActor, Zorvane)
public:
    AZorvSuggestionBox();
    void BeginPlay() override;

    /// "[E] Post a suggestion  (N filed so far)".
    FText GetPromptText(IZorvWorker* Viewer) const override;
    /// Server: files the worker's suggestion, or says the last one is still being read.
    void Interact(IZorvWorker* Character) override;

    TObjectPtr<UStaticMeshComponent> Mesh;
    TObjectPtr<UTextRenderComponent> Label, PostNote;
    /// What a worker's view meets: the box's size, view traces only.
    TObjectPtr<UBoxComponent> AimBox;
};
