#pragma once
// UZorvPhysicsTools: the physics helpers the self-tests and the content tools call by name. One
// does real work: a text report of a physics asset (its bodies, joints and which body pairs may
// touch). The others are authoring steps that this game does at build time in its content
// builders instead, so here they do nothing. Plain functions, game thread.

#include "Engine/Object/Object.h"

class UPhysicsAsset;
class USkeletalMesh;
class UStaticMesh;

class UZorvPhysicsTools : public UObject
{
    ZCLASS(UZorvPhysicsTools, UObject, Zorvane)
public:
    /// How long the list of body pairs that may touch grows before it stops (characters).
    static constexpr size_t MaxPairListChars = 1500;

    /// The report: a header line, a line per body, the total mass, a line per joint and the
    /// body pairs that may collide; "no physics asset" without one. Mesh is not read.
    static FString DescribePhysicsAsset(const UPhysicsAsset* PhysicsAsset, const USkeletalMesh* Mesh);
    /// Fractured collections are not made at run time: none.
    static UObject* BuildFracturedCollection(const FString& AssetPath, const UStaticMesh* Mesh, int32 Pieces, int32 Seed);
    /// The worker's ragdoll is fitted by the content builders: nothing to do, an empty answer.
    static FString FitRagdollToMesh(UPhysicsAsset* PhysicsAsset, const UPhysicsAsset* Source, const USkeletalMesh* Mesh,
                                    const USkeletalMesh* SourceMesh, const UObject* Material);
    /// Capes hang as the game's own cloth: nothing to author, an empty answer.
    static FString MakeCapeCloth(const USkeletalMesh* Mesh, const UPhysicsAsset* CollisionAsset, float PinnedCm, float MaxDistanceCm);
};
