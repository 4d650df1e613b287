/*
 * Builds a plain-text report of a physics asset: body lines, a mass total, joint lines and a count
 * of the body pairs free to collide. A pair is free unless a joint links its two bones or the
 * asset lists it as disabled, and both tests ignore the order of the names. The three authoring
 * entry points read none of their arguments and return null or an empty string, so calling them
 * changes no asset.
 */
#include "Zorvane/Physics/ZorvPhysicsTools.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/PhysicsAsset.h"

#include <algorithm>

ZCLASS_IMPL(UZorvPhysicsTools)

namespace
{
/// The two bones hang on each other by a joint, or are listed as never touching.
bool PairDisabled(const UPhysicsAsset& Asset, FName A, FName B)
{
    // The caller passes the two names in body order, which says nothing about which is the child
    // bone, so both ways round are compared.
    for (const FPhysicsAssetJoint& Joint : Asset.Joints)
    {
        if ((Joint.Bone == A && Joint.ParentBone == B) || (Joint.Bone == B && Joint.ParentBone == A))
        {
            return true;
        }
    }
    return std::any_of(Asset.DisabledPairs.begin(), Asset.DisabledPairs.end(), [A, B](const std::pair<FName, FName>& Pair) {
        return (Pair.first == A && Pair.second == B) || (Pair.first == B && Pair.second == A);
    });
}
} // namespace

FString UZorvPhysicsTools::DescribePhysicsAsset(const UPhysicsAsset* PhysicsAsset, const USkeletalMesh* Mesh)
{
    (void)Mesh;
    if (!PhysicsAsset)
    {
        return "no physics asset";
    }
    const UPhysicsAsset& Asset = *PhysicsAsset;
    FString Out = Str::Printf("%s: %d bodies, %d joints\n", Asset.GetName().c_str(), int32(Asset.Bodies.size()), int32(Asset.Joints.size()));
    // L is the straight part of the capsule, twice the half height less the radius: a half height
    // of 20 with a radius of 8 prints 24, and a half height below the radius prints 0.
    for (const FPhysicsAssetBody& Body : Asset.Bodies)
    {
        const FVector C = Body.BoneToBody.GetLocation();
        // Adding zero turns a negative zero into a plain one, so "-0" never shows.
        const FRotator R = Body.BoneToBody.GetRotation().Rotator();
        // Our bodies are one capsule each, with continuous collision off and no surface asset.
        Out += Str::Printf("  body %-12s %5.1f kg damp %.2f/%.2f ccd 0 mat - capsule c(%.1f %.1f %.1f) rot(%.0f %.0f %.0f) R %.1f L %.1f\n",
                           Body.Bone.ToString().c_str(), Body.MassKg, Body.LinearDamping, Body.AngularDamping, C.X, C.Y, C.Z, R.Pitch + 0.0, R.Yaw + 0.0,
                           R.Roll + 0.0, Body.RadiusCm, std::max(0.0, 2.0 * (Body.HalfHeightCm - Body.RadiusCm)));
    }
    Out += Str::Printf("  total %.1f kg\n", Asset.GetTotalMassKg());
    for (const FPhysicsAssetJoint& Joint : Asset.Joints)
    {
        Out += Str::Printf("  joint %-12s (%s <- %s) swing1 lim %.0f swing2 lim %.0f twist lim %.0f\n", Joint.Bone.ToString().c_str(),
                           Joint.ParentBone.ToString().c_str(), Joint.Bone.ToString().c_str(), Joint.Swing1LimitDegrees,
                           Joint.Swing2LimitDegrees, Joint.TwistLimitDegrees);
    }
    int32 Enabled = 0;
    int32 Pairs = 0;
    FString List;
    // J starts one above I, so a pair is counted once and no body is paired with itself: 4 bodies
    // give 3 + 2 + 1 = 6 pairs.
    for (size_t I = 0; I < Asset.Bodies.size(); ++I)
    {
        for (size_t J = I + 1; J < Asset.Bodies.size(); ++J)
        {
            ++Pairs;
            const FName A = Asset.Bodies[I].Bone;
            const FName B = Asset.Bodies[J].Bone;
            if (PairDisabled(Asset, A, B))
            {
                continue;
            }
            ++Enabled;
            // The limit is tested before appending, so the last pair written may run past
            // MaxPairListChars. Enabled goes on counting after the list has stopped growing, so
            // the totals stay exact.
            if (List.size() < MaxPairListChars)
            {
                List += Str::Printf(" %s/%s", A.ToString().c_str(), B.ToString().c_str());
            }
        }
    }
    Out += Str::Printf("  self-collision: %d of %d body pairs enabled:%s\n", Enabled, Pairs, List.c_str());
    return Out;
}

UObject* UZorvPhysicsTools::BuildFracturedCollection(const FString& AssetPath, const UStaticMesh* Mesh, int32 Pieces, int32 Seed)
{
    (void)AssetPath, (void)Mesh, (void)Pieces, (void)Seed;
    return nullptr;
}

FString UZorvPhysicsTools::FitRagdollToMesh(UPhysicsAsset* PhysicsAsset, const UPhysicsAsset* Source, const USkeletalMesh* Mesh,
                                            const USkeletalMesh* SourceMesh, const UObject* Material)
{
    (void)PhysicsAsset, (void)Source, (void)Mesh, (void)SourceMesh, (void)Material;
    return FString();
}

FString UZorvPhysicsTools::MakeCapeCloth(const USkeletalMesh* Mesh, const UPhysicsAsset* CollisionAsset, float PinnedCm, float MaxDistanceCm)
{
    (void)Mesh, (void)CollisionAsset, (void)PinnedCm, (void)MaxDistanceCm;
    return FString();
}
