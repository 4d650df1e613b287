#pragma once
// AZorvSetPieceProp: one piece of furniture the site map places in an underground set piece
// (the pump room's pump, the survey station's desk, a lantern over the lowdown table). It shows
// the prop mesh PropMesh names and, when LightLumens is above 0, hangs a practical lamp of that
// brightness at LightOffset. The map loads it on every machine alike; it is level content, so
// it is neither saved nor replicated. Furniture settles onto the room's floor once it is built. Tagged "SetPiece" and "SetPiece.<SetPiece>" at begin play,
// which the tours and self-tests find it by. Game thread only.

#include "Engine/Core/Math/Vector.h"
#include "Engine/World/Actor.h"
#include "Zorvane/Building/ZorvGroundSettle.h"

class UBoxComponent;
class UPointLightComponent;
class UStaticMeshComponent;

class AZorvSetPieceProp : public AActor
{
    ZCLASS(AZorvSetPieceProp, AActor, Zorvane)
public:
    AZorvSetPieceProp();

    static void DeclareProperties(TPropertyBuilder<AZorvSetPieceProp>& P);

    /// The set piece this prop dresses ("Pump", "Station" ...); none: untagged.
    FName SetPiece;
    /// A mesh of "/Game/Zorvane/Art/Props/" by name; a missing one leaves the prop bare.
    FName PropMesh;
    /// The practical lamp: brightness (lumens, 0 = none), reach (cm), sRGB colour, and where it
    /// hangs from the prop's origin.
    float LightLumens = 0.f;
    float LightRadiusCm = 900.f;
    FVector LightColor = FVector(1.0, 0.78, 0.5);
    FVector LightOffset = FVector(0.0, 0.0, 0.0);
    /// Whether workers bump into it (furniture) or walk through it (a hanging lamp).
    bool bBlocksWorkers = true;
    /// Furniture stands on the room's floor once the ground there is built; a hanging lamp stays
    /// where the map put it.
    bool bStandsOnFloor = true;
    FZorvGroundSettle Settle;

    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

    TObjectPtr<UStaticMeshComponent> Mesh;
    /// What a worker bumps into: a box round the mesh, blocking unless bBlocksWorkers is off.
    TObjectPtr<UBoxComponent> Body;
    TObjectPtr<UPointLightComponent> Light;
};
