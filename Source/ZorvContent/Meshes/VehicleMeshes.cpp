// The driven site machines at their own size, in the parts that move (cm, Z up, +X ahead):
//   "SM_DumpTruck_Body"    the dumper's chassis, cab and mudguards, the ground at z 0 (the body
//                          sits 97.5 cm over it), the bed's hinge at the back 100 cm up
//   "SM_DumpTruck_Bed"     the tipping skip, from its hinge at the origin forward 250 cm
//   "SM_DumpTruck_Wheel"   one fat tyre on its hub, turning about y, centred on the origin
//   "SM_Excavator_Base"    the undercarriage on two tracks, the ground at z 0
//   "SM_Excavator_House"   the slewing house: cab, engine cover, counterweight, boom foot lugs
//   "SM_Excavator_Boom"    the boom from its pivot to the stick pin 200 cm along x, its ram
//   "SM_Excavator_Stick"   the stick from its pivot to the bucket pin 122 cm along x
//   "SM_Excavator_Bucket"  the digging bucket from its pin to the teeth 69 cm along x
//   "SM_BucketCart_Body"   the cart's low frame, bonnet and driver's seat, the ground at z 0
//   "SM_BucketCart_Bed"    the flat bed hinged at its front (the origin) with six bucket rings
//   "SM_BucketCart_Wheel"  a small tyre turning about y
#include "Engine/Render/Components/StaticMesh.h"
#include "ZorvContent/Meshes/ZorvMeshKit.h"
#include "ZorvContent/ZorvMeshColours.h"

#include <cmath>

namespace
{
using ZorvMeshKit::AddBeam;
using ZorvMeshKit::AddBox;
using ZorvMeshColours::DarkSteel;
using ZorvMeshColours::DeepYellow;
using ZorvMeshColours::Glass;
using ZorvMeshColours::Rubber;
using ZorvMeshColours::SafetyYellow;
using ZorvMeshColours::Steel;

const FLinearColor SkipOrange(0.9f, 0.45f, 0.08f, 1.f);
const FLinearColor CartGreen(0.22f, 0.42f, 0.2f, 1.f);

FLinearColor Shade(const FLinearColor& C) { return FLinearColor(C.R * 0.8f, C.G * 0.8f, C.B * 0.8f, C.A); }

TSharedPtr<FRenderMesh> Finish(FRenderMeshSection&& S)
{
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(S));
    return Mesh;
}

void AddRod(FRenderMeshSection& S, const FVector& A, const FVector& B, double Radius, const FLinearColor& C, int32 Segments = 10)
{
    ZorvMeshKit::AddRod(S, A, B, Radius, Radius, C, Segments);
}

/// A tyre with its tread blocks and hub, turning about y, centred on the origin.
TSharedPtr<FRenderMesh> Tyre(double Radius, double Width, const FLinearColor& Hub)
{
    FRenderMeshSection S;
    AddRod(S, FVector(0, -0.5 * Width, 0), FVector(0, 0.5 * Width, 0), Radius, Rubber, 20);
    for (int32 I = 0; I < 12; ++I)
    {
        const double A = I * UE_DOUBLE_PI / 6.0;
        const FVector Out(std::cos(A) * Radius, 0, std::sin(A) * Radius);
        AddBox(S, Out, FVector(0.12 * Radius, 0.46 * Width, 0.05 * Radius), Rubber);
    }
    for (const double Side : {-1.0, 1.0})
    {
        AddRod(S, FVector(0, Side * 0.5 * Width, 0), FVector(0, Side * (0.5 * Width + 1.5), 0), 0.55 * Radius, Hub, 14);
        AddRod(S, FVector(0, Side * 0.5 * Width, 0), FVector(0, Side * (0.5 * Width + 3.5), 0), 0.15 * Radius, DarkSteel, 8);
    }
    return Finish(std::move(S));
}

TSharedPtr<FRenderMesh> MakeDumpTruckBody()
{
    FRenderMeshSection S;
    // The chassis rails and the cross members between the axles.
    for (const double Y : {-45.0, 45.0})
    {
        AddBox(S, FVector(0, Y, 70), FVector(210, 8, 12), DarkSteel);
    }
    for (const double X : {-125.0, 125.0})
    {
        AddBox(S, FVector(X, 0, 58), FVector(10, 70, 8), DarkSteel);
    }
    // Mudguards over the four wheels.
    for (const double X : {-125.0, 125.0})
    {
        for (const double Y : {-78.0, 78.0})
        {
            AddBox(S, FVector(X, Y, 118), FVector(62, 24, 3), SafetyYellow);
        }
    }
    // The cab ahead: the engine under the bonnet, the glazed cab and its roof, two lamps.
    AddBox(S, FVector(175, 0, 115), FVector(40, 70, 35), SafetyYellow);
    AddBox(S, FVector(115, 0, 165), FVector(40, 68, 55), SafetyYellow);
    AddBox(S, FVector(152, 0, 185), FVector(4, 60, 28), Glass);
    for (const double Y : {-69.0, 69.0})
    {
        AddBox(S, FVector(115, Y, 185), FVector(30, 1.5, 26), Glass);
    }
    AddBox(S, FVector(115, 0, 224), FVector(45, 74, 4), DeepYellow);
    for (const double Y : {-55.0, 55.0})
    {
        AddBox(S, FVector(214, Y, 125), FVector(3, 10, 8), Steel);
    }
    AddRod(S, FVector(80, -50, 150), FVector(80, -50, 250), 4, DarkSteel, 8);
    // The bed's hinge brackets at the back.
    for (const double Y : {-40.0, 40.0})
    {
        AddBox(S, FVector(-195, Y, 92), FVector(10, 5, 14), DarkSteel);
    }
    AddRod(S, FVector(-195, -50, 100), FVector(-195, 50, 100), 4, Steel, 10);
    return Finish(std::move(S));
}

TSharedPtr<FRenderMesh> MakeDumpTruckBed()
{
    FRenderMeshSection S;
    // An open skip from the hinge forward, its sides and a tall front guard over the cab.
    AddBox(S, FVector(125, 0, 8), FVector(125, 92, 6), SkipOrange);
    for (const double Y : {-88.0, 88.0})
    {
        AddBox(S, FVector(125, Y, 50), FVector(125, 4, 42), SkipOrange);
    }
    AddBox(S, FVector(246, 0, 62), FVector(4, 92, 54), SkipOrange);
    AddBox(S, FVector(262, 0, 112), FVector(16, 92, 4), SkipOrange);
    for (const double X : {40.0, 125.0, 210.0})
    {
        for (const double Y : {-93.0, 93.0})
        {
            AddBox(S, FVector(X, Y, 50), FVector(4, 2, 42), Shade(SkipOrange));
        }
    }
    return Finish(std::move(S));
}

TSharedPtr<FRenderMesh> MakeDumpTruckWheel() { return Tyre(55.0, 40.0, SafetyYellow); }

TSharedPtr<FRenderMesh> MakeExcavatorBase()
{
    FRenderMeshSection S;
    for (const double Y : {-68.0, 68.0})
    {
        AddBox(S, FVector(0, Y, 30), FVector(120, 20, 18), Rubber);
        for (const double X : {-120.0, 120.0})
        {
            AddRod(S, FVector(X, Y - 20, 30), FVector(X, Y + 20, 30), 28, Rubber, 16);
        }
        for (const double X : {-80.0, -40.0, 0.0, 40.0, 80.0})
        {
            AddRod(S, FVector(X, Y - 21, 18), FVector(X, Y + 21, 18), 10, DarkSteel, 10);
        }
        // Track shoes.
        for (int32 I = 0; I < 16; ++I)
        {
            AddBox(S, FVector(-112.5 + 15.0 * I, Y, 1.5), FVector(6, 21, 1.5), DarkSteel);
        }
    }
    AddBox(S, FVector(0, 0, 45), FVector(70, 50, 12), DarkSteel);
    // The dozer blade ahead.
    AddBox(S, FVector(160, 0, 22), FVector(6, 90, 20), SafetyYellow);
    for (const double Y : {-40.0, 40.0})
    {
        AddBeam(S, FVector(70, Y, 45), FVector(155, Y, 28), 5, DarkSteel);
    }
    ZorvMeshKit::AddDisc(S, FVector(0, 0, 60), 60, 1.0, 5, 20, DarkSteel);
    return Finish(std::move(S));
}

TSharedPtr<FRenderMesh> MakeExcavatorHouse()
{
    FRenderMeshSection S;
    AddBox(S, FVector(-20, 0, 30), FVector(95, 80, 28), SafetyYellow);
    // The counterweight behind, the engine cover on the right, the cab on the left.
    AddBox(S, FVector(-110, 0, 45), FVector(14, 80, 40), DeepYellow);
    AddBox(S, FVector(-50, -40, 75), FVector(50, 38, 18), SafetyYellow);
    AddBox(S, FVector(0, 40, 120), FVector(45, 38, 65), Glass);
    for (const double X : {-44.0, 44.0})
    {
        for (const double Y : {3.0, 77.0})
        {
            AddBox(S, FVector(X, Y, 120), FVector(3, 3, 65), DarkSteel);
        }
    }
    AddBox(S, FVector(0, 40, 188), FVector(48, 41, 4), SafetyYellow);
    AddRod(S, FVector(-60, -60, 90), FVector(-60, -60, 150), 4, DarkSteel, 8);
    // The boom foot lugs at the pivot (80, 0, 42).
    for (const double Y : {-14.0, 14.0})
    {
        AddBox(S, FVector(75, Y, 42), FVector(16, 4, 18), DarkSteel);
    }
    return Finish(std::move(S));
}

TSharedPtr<FRenderMesh> MakeExcavatorBoom()
{
    FRenderMeshSection S;
    // A bent box beam from the pivot to the stick pin, its ram underneath.
    AddBeam(S, FVector(0, 0, 0), FVector(110, 0, 22), 11, SafetyYellow);
    AddBeam(S, FVector(110, 0, 22), FVector(200, 0, 0), 10, SafetyYellow);
    AddRod(S, FVector(-10, 0, -20), FVector(90, 0, 0), 5, Steel, 10);
    AddRod(S, FVector(-30, 0, -22), FVector(20, 0, -13), 8, DarkSteel, 10);
    AddRod(S, FVector(200, -12, 0), FVector(200, 12, 0), 5, DarkSteel, 10);
    return Finish(std::move(S));
}

TSharedPtr<FRenderMesh> MakeExcavatorStick()
{
    FRenderMeshSection S;
    AddBeam(S, FVector(-15, 0, 8), FVector(122, 0, 0), 8, SafetyYellow);
    AddRod(S, FVector(-15, 0, 18), FVector(80, 0, 12), 4, Steel, 10);
    AddRod(S, FVector(122, -10, 0), FVector(122, 10, 0), 4, DarkSteel, 10);
    return Finish(std::move(S));
}

TSharedPtr<FRenderMesh> MakeExcavatorBucket()
{
    FRenderMeshSection S;
    // A curled bucket from its pin to the cutting edge, five teeth along the edge.
    const FVector Corners[8] = {FVector(0, -30, -10), FVector(60, -30, -30), FVector(60, 30, -30), FVector(0, 30, -10),
                                FVector(10, -30, 20),  FVector(70, -30, 0),   FVector(70, 30, 0),   FVector(10, 30, 20)};
    ZorvMeshKit::AddHexahedron(S, Corners, DarkSteel);
    for (int32 I = 0; I < 5; ++I)
    {
        ZorvMeshKit::AddTaperedBox(S, FVector(69, -24.0 + 12.0 * I, -1), FVector(5, 3, 2.5), 0.4f, Steel);
    }
    AddRod(S, FVector(0, -12, 0), FVector(0, 12, 0), 5, DarkSteel, 10);
    return Finish(std::move(S));
}

TSharedPtr<FRenderMesh> MakeBucketCartBody()
{
    FRenderMeshSection S;
    AddBox(S, FVector(0, 0, 42), FVector(136, 62, 10), CartGreen);
    for (const double X : {-78.0, 62.0})
    {
        for (const double Y : {-70.0, 70.0})
        {
            AddBox(S, FVector(X, Y, 70), FVector(36, 14, 2), CartGreen);
        }
    }
    // The bonnet ahead of the bed's hinge, the seat behind it, the wheel and the steps.
    AddBox(S, FVector(118, 0, 68), FVector(22, 50, 18), CartGreen);
    AddBox(S, FVector(-80, 0, 58), FVector(18, 24, 6), Rubber);
    AddBox(S, FVector(-96, 0, 78), FVector(3, 24, 18), Rubber);
    AddRod(S, FVector(-40, 0, 56), FVector(-52, 0, 92), 2, DarkSteel, 6);
    ZorvMeshKit::AddBeamRing(S, FVector(-52, 0, 94), FVector(0.3, 0, 0.95).GetSafeNormal(), FVector(0, 1, 0), 14, 1.5, 12, Rubber);
    for (const FVector& Step : {FVector(-36, -84, 38), FVector(-36, 84, 38), FVector(-132, 0, 36)})
    {
        AddBox(S, Step, FVector(16, 10, 2), Steel);
    }
    return Finish(std::move(S));
}

TSharedPtr<FRenderMesh> MakeBucketCartBed()
{
    FRenderMeshSection S;
    // The flat bed behind its front hinge, low rails round it and a ring at each holder.
    AddBox(S, FVector(-62, 0, 3), FVector(66, 70, 3), CartGreen);
    for (const double Y : {-70.0, 70.0})
    {
        AddBox(S, FVector(-62, Y, 10), FVector(66, 2, 8), Steel);
    }
    AddBox(S, FVector(-128, 0, 10), FVector(2, 70, 8), Steel);
    for (const double X : {-30.0, -76.0})
    {
        for (const double Y : {-38.0, 0.0, 38.0})
        {
            ZorvMeshKit::AddBeamRing(S, FVector(X, Y, 8), FVector(1, 0, 0), FVector(0, 1, 0), 15, 1.2, 14, DarkSteel);
        }
    }
    AddRod(S, FVector(0, -60, 0), FVector(0, 60, 0), 3, DarkSteel, 8);
    return Finish(std::move(S));
}

TSharedPtr<FRenderMesh> MakeBucketCartWheel() { return Tyre(32.0, 22.0, CartGreen); }

const FZorvContentRegistration GDumpTruckBody = ZorvMeshKit::MeshAsset("/Game/Zorvane/Art/Props/SM_DumpTruck_Body", &MakeDumpTruckBody);
const FZorvContentRegistration GDumpTruckBed = ZorvMeshKit::MeshAsset("/Game/Zorvane/Art/Props/SM_DumpTruck_Bed", &MakeDumpTruckBed);
const FZorvContentRegistration GDumpTruckWheel = ZorvMeshKit::MeshAsset("/Game/Zorvane/Art/Props/SM_DumpTruck_Wheel", &MakeDumpTruckWheel);
const FZorvContentRegistration GExcavatorBase = ZorvMeshKit::MeshAsset("/Game/Zorvane/Art/Props/SM_Excavator_Base", &MakeExcavatorBase);
const FZorvContentRegistration GExcavatorHouse = ZorvMeshKit::MeshAsset("/Game/Zorvane/Art/Props/SM_Excavator_House", &MakeExcavatorHouse);
const FZorvContentRegistration GExcavatorBoom = ZorvMeshKit::MeshAsset("/Game/Zorvane/Art/Props/SM_Excavator_Boom", &MakeExcavatorBoom);
const FZorvContentRegistration GExcavatorStick = ZorvMeshKit::MeshAsset("/Game/Zorvane/Art/Props/SM_Excavator_Stick", &MakeExcavatorStick);
const FZorvContentRegistration GExcavatorBucket = ZorvMeshKit::MeshAsset("/Game/Zorvane/Art/Props/SM_Excavator_Bucket", &MakeExcavatorBucket);
const FZorvContentRegistration GBucketCartBody = ZorvMeshKit::MeshAsset("/Game/Zorvane/Art/Props/SM_BucketCart_Body", &MakeBucketCartBody);
const FZorvContentRegistration GBucketCartBed = ZorvMeshKit::MeshAsset("/Game/Zorvane/Art/Props/SM_BucketCart_Bed", &MakeBucketCartBed);
const FZorvContentRegistration GBucketCartWheel = ZorvMeshKit::MeshAsset("/Game/Zorvane/Art/Props/SM_BucketCart_Wheel", &MakeBucketCartWheel);
} // namespace
