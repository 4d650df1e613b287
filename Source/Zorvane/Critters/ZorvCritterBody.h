#pragma once
// FZorvCritterBody: the body both critters are built on. A replicated actor whose root is a query
// sphere only view and tool traces find (critters walk by their own traces, not by collision), a
// Visual node lowered to the feet, the poseable Skin the walking rig sets every frame and a hidden
// mesh for what is carried in the mouth. Built in the critter's constructor; game thread only.

#include "Engine/Core/CoreTypes.h"

class AActor;
class USceneComponent;
class UPoseableMeshComponent;
class USphereComponent;
class UStaticMeshComponent;

struct FZorvCritterBody
{
    USphereComponent* Root = nullptr;
    USceneComponent* Visual = nullptr;
    UPoseableMeshComponent* Skin = nullptr;
    UStaticMeshComponent* CarryMesh = nullptr;

    /// Makes the components on Owner (its root included) and turns on its replication.
    static FZorvCritterBody Build(AActor& Owner, float Radius, double FeetDrop, const char* CarryName);
};
