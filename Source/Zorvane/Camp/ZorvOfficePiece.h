#pragma once
// AZorvOfficePiece: one part of the site office's look (a wall, the roof, the veranda...),
// spawned by the office on every machine and standing in the office's frame. It only shows:
// the office's own boxes are what stop a worker. Tagged "CampOffice". Game thread only.

#include "Engine/Object/ObjectPtr.h"
#include "Engine/World/Actor.h"

class UStaticMeshComponent;

class AZorvOfficePiece : public AActor
{
    ZCLASS(AZorvOfficePiece, AActor, Zorvane)
public:
    AZorvOfficePiece();

    TObjectPtr<UStaticMeshComponent> Mesh;
};
