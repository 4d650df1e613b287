// The site's bots as they stand once put down, under "/Game/Zorvane/Art/Props", each standing on
// its origin, +x forward, z up:
//   "SM_CollectorBotBody"  the collector bot at work: a yellow body on two rubber tracks with
//                          road wheels, a scoop on two arms ahead, sensor eyes and the amber
//                          beacon on its back (the beacon light sits at (12, 0, 62))
//   "SM_Drone"             the delivery drone: a white shell on two skids with a cargo hook
//                          below and four arms out to the rotor hubs at (+-38, +-38, 42)
//   "SM_DroneRotor"        one two-bladed rotor round its own origin, turned about z by the drone

#include "ZorvContent/Meshes/ZorvMeshKit.h"
#include "ZorvContent/ZorvContentModule.h"
#include "ZorvContent/ZorvMeshColours.h"

#include <cmath>

namespace
{
using ZorvMeshColours::Amber;
using ZorvMeshColours::DarkSteelDeep;
using ZorvMeshColours::RedBright;
using ZorvMeshColours::RubberDim;
using ZorvMeshColours::SteelDim;
using ZorvMeshColours::Yellow;

using ZorvMeshKit::AddBeam;
using ZorvMeshKit::AddBox;
using ZorvMeshKit::AddRod;

const FLinearColor DroneShell(0.9f, 0.9f, 0.88f, 1.f);
const FLinearColor Lens(0.05f, 0.25f, 0.35f, 1.f);

void BuildCollectorBotBody(FRenderMeshSection& S)
{
    // Two tracks with three road wheels a side and a sprocket at the back.
    for (const double Y : {-24.0, 24.0})
    {
        AddBox(S, FVector(0, Y, 12), FVector(38, 7, 11), RubberDim);
        for (const double X : {-26.0, 0.0, 26.0})
        {
            const double Out = Y < 0 ? -1.0 : 1.0;
            AddRod(S, FVector(X, Y + Out * 7.0, 11), FVector(X, Y + Out * 8.5, 11), 8.0, 8.0, SteelDim, 12);
        }
        AddRod(S, FVector(-38, Y - 7, 15), FVector(-38, Y + 7, 15), 6.0, 6.0, DarkSteelDeep, 10);
    }
    // The body: a yellow hull with a dark deck and a bumper.
    AddBox(S, FVector(-2, 0, 33), FVector(32, 17, 11), Yellow);
    ZorvMeshKit::AddTaperedBox(S, FVector(-4, 0, 45.5), FVector(26, 15, 1.5), 0.9f, DarkSteelDeep);
    AddBox(S, FVector(-35, 0, 24), FVector(2, 16, 3), RubberDim);
    // Hazard stripes along the flanks.
    for (int32 Stripe = 0; Stripe < 5; ++Stripe)
    {
        const double X = -24.0 + 11.0 * Stripe;
        for (const double Y : {-17.3, 17.3})
        {
            AddBox(S, FVector(X, Y, 30), FVector(2.2, 0.4, 5), DarkSteelDeep);
        }
    }
    // The scoop on its two arms.
    for (const double Y : {-13.0, 13.0})
    {
        AddBeam(S, FVector(24, Y, 36), FVector(44, Y, 18), 2.0, DarkSteelDeep);
    }
    const FVector Scoop[8] = {FVector(38, -20, 2), FVector(60, -21, 4), FVector(60, 21, 4), FVector(38, 20, 2),
                              FVector(37, -20, 24), FVector(49, -21, 19), FVector(49, 21, 19), FVector(37, 20, 24)};
    ZorvMeshKit::AddHexahedron(S, Scoop, SteelDim);
    // Sensor eyes, an antenna and the beacon.
    for (const double Y : {-8.0, 8.0})
    {
        AddBox(S, FVector(30.3, Y, 38), FVector(0.6, 3.5, 2.2), RubberDim);
        AddBox(S, FVector(30.8, Y, 38), FVector(0.3, 2.2, 1.3), Lens);
    }
    AddBeam(S, FVector(-22, 10, 46), FVector(-24, 10, 70), 0.5, DarkSteelDeep);
    AddRod(S, FVector(12, 0, 46), FVector(12, 0, 52), 5.0, 5.0, DarkSteelDeep, 12);
    AddRod(S, FVector(12, 0, 52), FVector(12, 0, 60), 4.2, 3.6, Amber, 12);
}

void BuildDrone(FRenderMeshSection& S)
{
    // Shell and canopy.
    AddBox(S, FVector(0, 0, 30), FVector(24, 18, 8), DroneShell);
    ZorvMeshKit::AddDome(S, FVector(0, 0, 38), 17, 7, 1.0, 16, 3, DroneShell);
    AddBox(S, FVector(24.5, 0, 30), FVector(0.8, 8, 3), RubberDim);
    AddBox(S, FVector(25.2, 0, 30), FVector(0.4, 5, 2), Lens);
    // Four arms out to the motor pods; a guard ring round each rotor.
    for (int32 Arm = 0; Arm < 4; ++Arm)
    {
        const double X = Arm < 2 ? 38.0 : -38.0;
        const double Y = (Arm % 2 == 0) ? 38.0 : -38.0;
        AddBeam(S, FVector(X * 0.3, Y * 0.3, 34), FVector(X, Y, 36), 2.2, DarkSteelDeep);
        AddRod(S, FVector(X, Y, 32), FVector(X, Y, 41), 4.5, 4.0, DarkSteelDeep, 12);
        ZorvMeshKit::AddBeamRing(S, FVector(X, Y, 42), FVector(1, 0, 0), FVector(0, 1, 0), 25.0, 0.9, 24, Arm < 2 ? RedBright : DarkSteelDeep);
    }
    // Skids and the cargo hook under the belly.
    for (const double Y : {-16.0, 16.0})
    {
        AddBeam(S, FVector(-10, Y * 0.8, 22), FVector(-14, Y, 3), 1.2, DarkSteelDeep);
        AddBeam(S, FVector(10, Y * 0.8, 22), FVector(14, Y, 3), 1.2, DarkSteelDeep);
        AddRod(S, FVector(-26, Y, 2), FVector(26, Y, 2), 1.8, 1.8, DarkSteelDeep, 10);
    }
    AddBeam(S, FVector(0, 0, 22), FVector(0, 0, 12), 0.6, SteelDim);
    AddBox(S, FVector(0, 0, 10), FVector(1.0, 3.0, 1.8), Yellow);
}

void BuildDroneRotor(FRenderMeshSection& S)
{
    AddRod(S, FVector(0, 0, -1), FVector(0, 0, 2), 2.5, 2.0, SteelDim, 10);
    for (const double Sign : {-1.0, 1.0})
    {
        // Each blade a thin plate from the hub out, its leading edge a little lower than its
        // trailing one, as a pitched blade sits.
        const double Lo = Sign > 0 ? 2.0 : -23.0;
        const double Hi = Sign > 0 ? 23.0 : -2.0;
        const double Lead = -0.4 * Sign;
        const FVector Blade[8] = {FVector(Lo, -2.0, 0.3 + Lead), FVector(Hi, -2.0, 0.3 + Lead), FVector(Hi, 2.0, 0.3 - Lead), FVector(Lo, 2.0, 0.3 - Lead),
                                  FVector(Lo, -2.0, 0.9 + Lead), FVector(Hi, -2.0, 0.9 + Lead), FVector(Hi, 2.0, 0.9 - Lead), FVector(Lo, 2.0, 0.9 - Lead)};
        ZorvMeshKit::AddHexahedron(S, Blade, DarkSteelDeep);
    }
}

const FZorvContentRegistration GCollectorBotBody =
    ZorvMeshKit::SectionAsset("/Game/Zorvane/Art/Props/SM_CollectorBotBody", &BuildCollectorBotBody);
const FZorvContentRegistration GDrone = ZorvMeshKit::SectionAsset("/Game/Zorvane/Art/Props/SM_Drone", &BuildDrone);
const FZorvContentRegistration GDroneRotor = ZorvMeshKit::SectionAsset("/Game/Zorvane/Art/Props/SM_DroneRotor", &BuildDroneRotor);
} // namespace
