// The placed lifts at their own size, under "/Game/Zorvane/Art/Props" (the kits carry them
// packed small; these are what stands on site), +x forward and z up:
//   "SM_CargoLift_Cage"        the mine cage: a 2 m square steel floor (its top 10 cm above the
//                              origin), corner posts, barred sides along +y and -y, open ends
//                              for the carts, a roof frame with its crosshead
//   "SM_CargoLift_Frame"       one metre of the shaft's guide frame, standing on its origin: four
//                              corner guides round the cage and their braces (stretched over the
//                              whole shaft)
// (The incline winch stands on the hoist's electric winch, "SM_Winch_Electric" and its drum.)
//   "SM_BucketElevator_Section" one 2 m leg section on its origin: the rising and falling casing
//                              trunks, open in front on the chain, banded at both ends
//   "SM_BucketElevator_Boot"   the boot box round its centre with the feed hopper on top
//   "SM_BucketElevator_Head"   the head box with the half drum the chain turns over
//   "SM_BucketElevator_Spout"  the discharge chute, along -x
//   "SM_BucketElevator_Bucket" one steel cup of the chain, its mouth up
// Built the same on every machine.

#include "Engine/Render/Components/StaticMesh.h"
#include "ZorvContent/Meshes/ZorvMeshKit.h"
#include "ZorvContent/ZorvMeshColours.h"

#include <cmath>

namespace
{
using ZorvMeshKit::AddBeam;
using ZorvMeshKit::AddBox;
using ZorvMeshColours::DarkSteel;
using ZorvMeshColours::Galvanised;
using ZorvMeshColours::Rope;
using ZorvMeshColours::SafetyYellow;
using ZorvMeshColours::Steel;

const FLinearColor CasingYellow(1.0f, 0.75f, 0.05f, 1.f);
const FLinearColor CasingTrim(0.62f, 0.46f, 0.04f, 1.f);
const FLinearColor MotorGrey(0.3f, 0.36f, 0.33f, 1.f);

TSharedPtr<FRenderMesh> Finish(FRenderMeshSection&& S)
{
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(S));
    return Mesh;
}

/// A drum or wheel about y, Width wide.
void AddDrum(FRenderMeshSection& S, const FVector& Centre, double Radius, double Width, const FLinearColor& C, int32 Segments = 18)
{
    ZorvMeshKit::AddRod(S, Centre - FVector(0, 0.5 * Width, 0), Centre + FVector(0, 0.5 * Width, 0), Radius, Radius, C, Segments);
}

TSharedPtr<FRenderMesh> MakeCage()
{
    FRenderMeshSection S;
    constexpr double H = 100.0, Roof = 250.0;
    // The floor: chequer plate on a frame, its top at z = 10.
    AddBox(S, FVector(0, 0, 0), FVector(H, H, 10), DarkSteel);
    for (const double Y : {-H + 4, H - 4})
    {
        AddBox(S, FVector(0, Y, 11), FVector(H, 4, 1), SafetyYellow);
    }
    // Corner posts and the roof frame.
    for (const double X : {-H + 4, H - 4})
    {
        for (const double Y : {-H + 4, H - 4})
        {
            AddBox(S, FVector(X, Y, 0.5 * Roof + 5), FVector(4, 4, 0.5 * Roof - 5), SafetyYellow);
        }
        AddBox(S, FVector(X, 0, Roof), FVector(4, H, 4), SafetyYellow);
    }
    for (const double Y : {-H + 4, H - 4})
    {
        AddBox(S, FVector(0, Y, Roof), FVector(H, 4, 4), SafetyYellow);
        // Barred sides: uprights and two rails; the ends stay open for the carts.
        for (double X = -H + 20; X < H - 10; X += 20.0)
        {
            AddBox(S, FVector(X, Y, 0.5 * Roof), FVector(1.2, 1.2, 0.5 * Roof - 8), DarkSteel);
        }
        for (const double Z : {110.0, 200.0})
        {
            AddBox(S, FVector(0, Y, Z), FVector(H - 4, 2.5, 2.5), SafetyYellow);
        }
    }
    // The crosshead and its shackle on the roof.
    AddBox(S, FVector(0, 0, Roof + 8), FVector(10, H, 5), DarkSteel);
    AddBox(S, FVector(0, 0, Roof + 22), FVector(6, 6, 10), Steel);
    ZorvMeshKit::AddRod(S, FVector(0, 0, Roof + 32), FVector(0, 0, Roof + 80), 1.5, 1.5, Rope, 8);
    // Guide shoes that run on the shaft frame.
    for (const double X : {-H - 4, H + 4})
    {
        for (const double Y : {-H - 4, H + 4})
        {
            AddBox(S, FVector(X, Y, 30), FVector(4, 4, 10), Steel);
            AddBox(S, FVector(X, Y, Roof - 20), FVector(4, 4, 10), Steel);
        }
    }
    return Finish(std::move(S));
}

TSharedPtr<FRenderMesh> MakeCageFrame()
{
    FRenderMeshSection S;
    constexpr double C = 116.0;
    // Only upright members: the metre is stretched over the whole shaft.
    for (const double X : {-C, C})
    {
        for (const double Y : {-C, C})
        {
            AddBox(S, FVector(X, Y, 50), FVector(4, 4, 50), Steel);
            // The guide rail the cage's shoes run on, facing the cage.
            AddBox(S, FVector(X - 5 * (X > 0 ? 1 : -1), Y - 5 * (Y > 0 ? 1 : -1), 50), FVector(1.5, 1.5, 50), DarkSteel);
        }
    }
    return Finish(std::move(S));
}

TSharedPtr<FRenderMesh> MakeElevatorSection()
{
    FRenderMeshSection S;
    // Two trunks, rising (+y) and falling (-y), each open in front on its buckets.
    for (const double Y : {-20.0, 20.0})
    {
        AddBox(S, FVector(-17, Y, 100), FVector(3, 18, 100), CasingYellow);
        AddBox(S, FVector(0, Y + (Y < 0 ? -17 : 17), 100), FVector(17, 1.5, 100), CasingYellow);
        AddBox(S, FVector(15, Y + (Y < 0 ? 12 : -12), 100), FVector(3, 6, 100), CasingYellow);
    }
    // Flanged bands at both ends bolt the sections together; the chain runs up the middle.
    for (const double Z : {3.0, 197.0})
    {
        AddBox(S, FVector(0, 0, Z), FVector(21.5, 39.5, 3), CasingTrim);
    }
    AddBox(S, FVector(0, 0, 100), FVector(1.5, 3, 100), DarkSteel);
    for (double Z = 20; Z < 200; Z += 40)
    {
        AddBox(S, FVector(-20.5, 0, Z), FVector(1, 39.5, 1.5), CasingTrim);
    }
    return Finish(std::move(S));
}

TSharedPtr<FRenderMesh> MakeElevatorBoot()
{
    FRenderMeshSection S;
    AddBox(S, FVector(0, 0, -5), FVector(25, 31, 40), CasingYellow);
    AddBox(S, FVector(0, 0, -44), FVector(28, 34, 2), DarkSteel);
    // The feed hopper on top, wide open for a sack or a belt's end.
    ZorvMeshKit::AddOpenTub(S, FVector(4, 0, 35), FVector(20, 24, 0), FVector(30, 36, 0), 14, 1.5, CasingTrim);
    AddBox(S, FVector(25.5, 0, -5), FVector(0.8, 22, 28), CasingTrim);
    return Finish(std::move(S));
}

TSharedPtr<FRenderMesh> MakeElevatorHead()
{
    FRenderMeshSection S;
    AddBox(S, FVector(0, 0, -4), FVector(25, 43, 11), CasingYellow);
    AddDrum(S, FVector(0, 0, 7), 24, 84, CasingYellow);
    AddDrum(S, FVector(0, 0, 7), 3, 96, DarkSteel, 8);
    AddBox(S, FVector(0, 46, 7), FVector(10, 3, 10), DarkSteel);
    return Finish(std::move(S));
}

TSharedPtr<FRenderMesh> MakeElevatorSpout()
{
    FRenderMeshSection S;
    AddBox(S, FVector(0, 0, -4), FVector(31, 16, 1.5), Galvanised);
    for (const double Y : {-15.0, 15.0})
    {
        AddBox(S, FVector(0, Y, 2), FVector(31, 1, 6), Galvanised);
    }
    return Finish(std::move(S));
}

TSharedPtr<FRenderMesh> MakeElevatorBucket()
{
    FRenderMeshSection S;
    ZorvMeshKit::AddOpenTub(S, FVector(0, 0, -5), FVector(7, 11, 0), FVector(9, 13, 0), 10, 0.8, Steel);
    AddBox(S, FVector(-9, 0, 0), FVector(1, 13, 5), DarkSteel);
    return Finish(std::move(S));
}

using ZorvMeshKit::MeshAsset;
const FZorvContentRegistration GCage = MeshAsset("/Game/Zorvane/Art/Props/SM_CargoLift_Cage", &MakeCage);
const FZorvContentRegistration GCageFrame = MeshAsset("/Game/Zorvane/Art/Props/SM_CargoLift_Frame", &MakeCageFrame);
const FZorvContentRegistration GSection = MeshAsset("/Game/Zorvane/Art/Props/SM_BucketElevator_Section", &MakeElevatorSection);
const FZorvContentRegistration GBoot = MeshAsset("/Game/Zorvane/Art/Props/SM_BucketElevator_Boot", &MakeElevatorBoot);
const FZorvContentRegistration GHead = MeshAsset("/Game/Zorvane/Art/Props/SM_BucketElevator_Head", &MakeElevatorHead);
const FZorvContentRegistration GSpout = MeshAsset("/Game/Zorvane/Art/Props/SM_BucketElevator_Spout", &MakeElevatorSpout);
const FZorvContentRegistration GBucket = MeshAsset("/Game/Zorvane/Art/Props/SM_BucketElevator_Bucket", &MakeElevatorBucket);
} // namespace
