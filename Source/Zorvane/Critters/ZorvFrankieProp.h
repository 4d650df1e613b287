#pragma once
// AZorvFrankieProp: something Frankie left lying about: one of his gnawed sticks or a pencil
// note. A worker files the stick as a company asset or reads and keeps the note; either way the
// prop goes. The server spawns them; their kind and words replicate. Game thread only.

#include "Engine/Object/ObjectPtr.h"
#include "Engine/World/Actor.h"
#include "Zorvane/Items/ZorvInteractable.h"

class UBoxComponent;
class UStaticMeshComponent;

class AZorvFrankieProp : public AActor, public IZorvInteractable
{
    ZCLASS(AZorvFrankieProp, AActor, Zorvane)
public:
    static constexpr uint8 StickKind = 0, NoteKind = 1;

    AZorvFrankieProp();
    static void DeclareProperties(TPropertyBuilder<AZorvFrankieProp>& P);

    /// Server: a prop of Kind on Ground facing Yaw (degrees); none on a client.
    static AZorvFrankieProp* Spawn(UWorld* World, uint8 InKind, const FVector& Ground, float Yaw, const FString& InText);

    // --- Replicated ---
    uint8 Kind = StickKind;
    FString Text;

    TObjectPtr<UBoxComponent> Box;
    TObjectPtr<UStaticMeshComponent> Mesh;

    void BeginPlay() override;
    void OnRep_Kind();

    FText GetPromptText(IZorvWorker* Viewer) const override;
    void Interact(IZorvWorker* Worker) override;
};
