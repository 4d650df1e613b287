#pragma once
// FZorvResourceNode: one find embedded in the site's ground, placed from the site seed chunk by
// chunk, so every machine holds the same nodes. A plain value kept by the site terrain.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Rotator.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Object/ObjectPtr.h"

class UZorvResourceDef;

struct FZorvResourceNode
{
    /// Centre, cm, terrain-local.
    FVector Position = FVector(0, 0, 0);
    /// Orientation of the mesh instance.
    FRotator Rotation = FRotator(0, 0, 0);
    /// The node's size factor times the terrain's NodeDisplayScale.
    float Scale = 1.f;
    /// The rolled size factor alone, which the instance's scale is worked out from.
    float Size = 1.f;
    /// What the node is made of.
    TObjectPtr<UZorvResourceDef> Resource;
    /// Its instance in the resource's node mesh component; -1 until its chunk is first meshed.
    int32 InstanceIndex = -1;
    /// Set while the node sits in the ground and is shown; only such nodes are refreshed,
    /// queried or pried. A node only ever goes from in the ground to out.
    bool bInGround = true;
};
