// The furniture of the site's underground set pieces, built the same on every machine. Each
// stands on its origin (z up) and faces +x unless said:
//   "SM_SP_Pump"           an old steam pump: a bed plate, a green cylinder, a flywheel and a riser
//   "SM_SP_PipeRun"        a rusted 3 m pipe along x on two saddles, flanged at the joints
//   "SM_SP_Crate"          a timber crate with corner posts and slats
//   "SM_SP_Drum"           a steel oil drum with two rolling hoops
//   "SM_SP_Desk"           a surveyor's desk with a drawer stack and a lamp
//   "SM_SP_Theodolite"     a survey instrument on a timber tripod
//   "SM_SP_Table"          a trestle table with a mug and a lamp on it
//   "SM_SP_Bench"          a long plank bench
//   "SM_SP_Cage"           a rusted mine cage: corner posts, bars, a roof and a sheave bar
//   "SM_SP_Lantern"        a hanging lantern with a glowing glass and a wire bail
//   "SM_SP_Stalagmite"     a stepped cone of wet rock
//   "SM_SP_Mixer"          a cement mixer: a tilted drum on a frame with wheels
//   "SM_SP_Formwork"       plywood forms held by props, half full of grey concrete
//   "SM_SP_LabBench"       a steel lab bench with flasks and a fume hood
//   "SM_SP_Tank"           an upright pressure tank with gauges
//   "SM_SP_CutterHead"     a tunnel borer's round cutter face with its discs, facing +x
//   "SM_SP_Whiteboard"     a whiteboard on a stand, marker scrawl across it
//   "SM_SP_VendingMachine" a red vending machine with a lit window and a slot
//   "SM_SP_BadgeBoard"     a cork board of hanging brass badges on legs
//   "SM_SP_NotePost"       a timber post with a note nailed at eye height
//   "SM_SP_Stash"          a tarp-covered heap of boxes tied with rope

#include "ZorvContent/Meshes/ZorvMeshKit.h"
#include "ZorvContent/ZorvContentModule.h"
#include "ZorvContent/ZorvMeshColours.h"

#include <cmath>

namespace
{
constexpr double Pi = 3.14159265358979;
using namespace ZorvMeshColours;
using ZorvMeshKit::AddBeam;
using ZorvMeshKit::AddBox;
using ZorvMeshKit::AddDisc;
using ZorvMeshKit::AddFrustum;
using ZorvMeshKit::AddRod;
using ZorvMeshKit::SectionAsset;

const FLinearColor Lamp(1.0f, 0.78f, 0.42f, 1.0f);
const FLinearColor WetRock(0.26f, 0.24f, 0.22f, 1.0f);
const FLinearColor Cork(0.62f, 0.45f, 0.28f, 1.0f);
const FLinearColor Brass(0.78f, 0.62f, 0.25f, 1.0f);
const FLinearColor Tarp(0.18f, 0.30f, 0.42f, 1.0f);

void BuildPump(FRenderMeshSection& S)
{
    AddBox(S, FVector(0, 0, 6), FVector(90, 45, 6), DarkSteelDeep);                       // bed plate
    AddRod(S, FVector(-50, 0, 45), FVector(30, 0, 45), 28, 28, MotorGreen, 16);            // cylinder
    AddDisc(S, FVector(30, 0, 45), 31, 1.0, 6, 16, DarkSteel);                             // cylinder cover
    AddBox(S, FVector(-35, 0, 24), FVector(10, 26, 12), MotorGreen);                       // saddle
    AddBox(S, FVector(15, 0, 24), FVector(10, 26, 12), MotorGreen);
    // The flywheel on its shaft, standing in the x-z plane beside the cylinder.
    AddRod(S, FVector(-60, -55, 55), FVector(-60, 40, 55), 4, 4, Steel, 8);
    ZorvMeshKit::AddBeamRing(S, FVector(-60, -48, 55), FVector(1, 0, 0), FVector(0, 0, 1), 45, 3.5, 20, DarkSteel);
    for (int32 I = 0; I < 6; ++I)
    {
        const double A = I * Pi / 3.0;
        AddBeam(S, FVector(-60, -48, 55), FVector(-60 + 43 * std::cos(A), -48, 55 + 43 * std::sin(A)), 2.0, DarkSteel);
    }
    AddRod(S, FVector(55, 0, 45), FVector(80, 0, 45), 9, 9, Rust, 10);                     // outlet
    AddRod(S, FVector(80, 0, 45), FVector(80, 0, 220), 9, 9, Rust, 10);                    // riser to the roof
    AddDisc(S, FVector(80, 0, 120), 13, 1.0, 4, 12, Rust);                                 // flange
}

void BuildPipeRun(FRenderMeshSection& S)
{
    AddRod(S, FVector(-150, 0, 40), FVector(150, 0, 40), 12, 12, Rust, 12);
    for (double X : {-150.0, 0.0, 150.0})
    {
        ZorvMeshKit::AddBeamRing(S, FVector(X, 0, 40), FVector(0, 1, 0), FVector(0, 0, 1), 15, 2.5, 12, DarkSteel);
    }
    for (double X : {-90.0, 90.0})
    {
        AddBox(S, FVector(X, 0, 14), FVector(8, 18, 14), TimberDark);                         // saddles
    }
}

void BuildCrate(FRenderMeshSection& S)
{
    AddBox(S, FVector(0, 0, 35), FVector(38, 38, 33), Timber);
    for (int32 I = 0; I < 4; ++I)
    {
        const double X = (I & 1) ? 38 : -38, Y = (I & 2) ? 38 : -38;
        AddBox(S, FVector(X, Y, 35), FVector(4, 4, 35), TimberDark);                         // corner posts
    }
    for (double Z : {12.0, 35.0, 58.0})
    {
        AddBox(S, FVector(39, 0, Z), FVector(2, 36, 5), TimberWeathered);                    // slats
        AddBox(S, FVector(0, 39, Z), FVector(36, 2, 5), TimberWeathered);
    }
    AddBox(S, FVector(0, 0, 70), FVector(40, 40, 2), TimberDark);                            // lid
}

void BuildDrum(FRenderMeshSection& S)
{
    AddFrustum(S, FVector(0, 0, 0), 29, 29, 88, 16, Red);
    for (double Z : {28.0, 60.0})
    {
        ZorvMeshKit::AddBeamRing(S, FVector(0, 0, Z), FVector(1, 0, 0), FVector(0, 1, 0), 30, 1.5, 16, DarkSteel);
    }
    AddDisc(S, FVector(0, 0, 88), 27, 1.0, 1.5, 16, DarkSteel);
    AddRod(S, FVector(12, 8, 88), FVector(12, 8, 92), 3, 3, Steel, 8);                       // bung
}

void BuildDesk(FRenderMeshSection& S)
{
    AddBox(S, FVector(0, 0, 74), FVector(45, 80, 3), WoodDark);                              // top
    AddBox(S, FVector(0, 55, 37), FVector(40, 22, 36), Wood);                                // drawer stack
    for (double Z : {15.0, 37.0, 59.0})
    {
        AddBox(S, FVector(41, 55, Z), FVector(1.5, 18, 8), WoodDark);
        AddBox(S, FVector(43, 55, Z), FVector(1.0, 4, 1.5), Brass);                          // handles
    }
    for (double Y : {-74.0})
    {
        AddBox(S, FVector(-38, Y, 37), FVector(3, 3, 36), WoodDark);
        AddBox(S, FVector(38, Y, 37), FVector(3, 3, 36), WoodDark);
    }
    AddBox(S, FVector(-10, -20, 78), FVector(22, 30, 1), Paper);                             // survey sheet
    AddRod(S, FVector(-25, 50, 77), FVector(-25, 50, 110), 1.2, 1.2, DarkSteel, 6);          // lamp stem
    AddFrustum(S, FVector(-25, 50, 104), 10, 4, 10, 10, SignRed);                            // lamp shade
}

void BuildTheodolite(FRenderMeshSection& S)
{
    for (int32 I = 0; I < 3; ++I)
    {
        const double A = I * 2.0 * Pi / 3.0;
        AddBeam(S, FVector(40 * std::cos(A), 40 * std::sin(A), 0), FVector(0, 0, 130), 2.2, TimberLight);
    }
    AddDisc(S, FVector(0, 0, 132), 10, 1.0, 4, 12, Brass);
    AddBox(S, FVector(0, 0, 145), FVector(6, 8, 10), Brass);
    AddRod(S, FVector(-12, 0, 150), FVector(16, 0, 150), 3.5, 3.0, DarkSteel, 10);           // telescope
}

void BuildTable(FRenderMeshSection& S)
{
    AddBox(S, FVector(0, 0, 75), FVector(50, 100, 3), Plank);
    for (double Y : {-80.0, 80.0})
    {
        AddBeam(S, FVector(-40, Y, 0), FVector(0, Y, 72), 3, TimberDark);                   // trestles
        AddBeam(S, FVector(40, Y, 0), FVector(0, Y, 72), 3, TimberDark);
    }
    AddFrustum(S, FVector(10, -30, 78), 5, 5, 10, 10, OffWhite);                             // mug
    AddBox(S, FVector(-15, 40, 86), FVector(7, 7, 8), Amber);                                // lamp glass
    AddBox(S, FVector(-15, 40, 96), FVector(8, 8, 2), DarkSteel);
    AddBox(S, FVector(-15, 40, 77), FVector(8, 8, 2), DarkSteel);
}

void BuildBench(FRenderMeshSection& S)
{
    AddBox(S, FVector(0, 0, 44), FVector(18, 110, 3), Plank);
    for (double Y : {-90.0, 90.0})
    {
        AddBox(S, FVector(0, Y, 21), FVector(14, 3, 21), TimberDark);
    }
}

void BuildCage(FRenderMeshSection& S)
{
    const double H = 260, W = 90;
    for (int32 I = 0; I < 4; ++I)
    {
        const double X = (I & 1) ? W : -W, Y = (I & 2) ? W : -W;
        AddBox(S, FVector(X, Y, H * 0.5), FVector(5, 5, H * 0.5), Rust);                    // corner posts
    }
    for (int32 K = -3; K <= 3; ++K)
    {
        AddBox(S, FVector(W, K * 24.0, H * 0.5), FVector(1.5, 1.5, H * 0.5 - 5), DarkSteel);  // bars, two sides
        AddBox(S, FVector(K * 24.0, W, H * 0.5), FVector(1.5, 1.5, H * 0.5 - 5), DarkSteel);
    }
    AddBox(S, FVector(0, 0, 4), FVector(W + 4, W + 4, 4), TimberDark);                      // floor
    AddBox(S, FVector(0, 0, H), FVector(W + 6, W + 6, 4), Rust);                            // roof
    AddBox(S, FVector(0, 0, H + 40), FVector(10, W, 6), DarkSteel);                         // sheave bar
    AddRod(S, FVector(0, 0, H + 46), FVector(0, 0, H + 260), 2.5, 2.5, Rope, 6);            // hanging rope
}

void BuildLantern(FRenderMeshSection& S)
{
    AddBox(S, FVector(0, 0, -18), FVector(8, 8, 10), Lamp);                                 // glowing glass
    AddBox(S, FVector(0, 0, -6), FVector(10, 10, 2), DarkSteel);
    AddBox(S, FVector(0, 0, -30), FVector(10, 10, 2), DarkSteel);
    for (int32 I = 0; I < 4; ++I)
    {
        const double X = (I & 1) ? 9 : -9, Y = (I & 2) ? 9 : -9;
        AddBox(S, FVector(X, Y, -18), FVector(1, 1, 11), DarkSteel);
    }
    AddBeam(S, FVector(-9, 0, -4), FVector(0, 0, 8), 0.8, Steel);                           // bail
    AddBeam(S, FVector(9, 0, -4), FVector(0, 0, 8), 0.8, Steel);
    AddRod(S, FVector(0, 0, 8), FVector(0, 0, 120), 0.6, 0.6, Steel, 6);                    // wire to the roof
}

void BuildStalagmite(FRenderMeshSection& S)
{
    AddFrustum(S, FVector(0, 0, 0), 45, 28, 60, 9, WetRock);
    AddFrustum(S, FVector(4, -3, 60), 28, 14, 70, 9, WetRock);
    AddFrustum(S, FVector(6, -5, 130), 14, 0, 60, 9, WetRock);
    AddFrustum(S, FVector(48, 30, 0), 18, 0, 70, 7, WetRock);
}

void BuildMixer(FRenderMeshSection& S)
{
    AddBox(S, FVector(0, 0, 35), FVector(60, 30, 4), SafetyYellow);                         // frame
    for (double Y : {-36.0, 36.0})
    {
        AddRod(S, FVector(-40, Y, 25), FVector(-40, Y * 1.15, 25), 25, 25, Rubber, 12);    // wheels
    }
    AddBeam(S, FVector(40, 0, 35), FVector(20, 0, 75), 4, SafetyYellow);                   // pedestal
    AddRod(S, FVector(0, 0, 70), FVector(60, 0, 120), 40, 22, Red, 14);                    // tilted drum
    AddBeam(S, FVector(-55, 0, 35), FVector(-95, 0, 70), 2.5, Steel);                      // tow bar
}

void BuildFormwork(FRenderMeshSection& S)
{
    AddBox(S, FVector(0, -60, 60), FVector(100, 2, 60), Plank);                             // two ply walls
    AddBox(S, FVector(0, 60, 60), FVector(100, 2, 60), Plank);
    AddBox(S, FVector(0, 0, 30), FVector(98, 58, 30), ConcreteGrey);                        // the pour, half full
    for (double X : {-80.0, 0.0, 80.0})
    {
        AddBeam(S, FVector(X, -62, 100), FVector(X, -120, 0), 3, TimberDark);               // raking props
        AddBeam(S, FVector(X, 62, 100), FVector(X, 120, 0), 3, TimberDark);
    }
}

void BuildLabBench(FRenderMeshSection& S)
{
    AddBox(S, FVector(0, 0, 88), FVector(40, 110, 3), NearBlack);                           // epoxy top
    AddBox(S, FVector(0, 0, 42), FVector(36, 105, 42), SteelGrey);                          // cabinets
    for (double Y : {-70.0, 0.0, 70.0})
    {
        AddBox(S, FVector(37, Y, 42), FVector(1, 30, 36), Steel);
    }
    AddFrustum(S, FVector(0, -60, 91), 10, 3, 22, 10, GlassTint);                           // flasks
    AddFrustum(S, FVector(-10, -30, 91), 8, 3, 18, 10, MotorGreen);
    AddBox(S, FVector(-15, 60, 140), FVector(22, 45, 50), Steel);                           // fume hood
    AddBox(S, FVector(8, 60, 130), FVector(1, 40, 35), GlassDim);
}

void BuildTank(FRenderMeshSection& S)
{
    AddFrustum(S, FVector(0, 0, 0), 45, 45, 190, 16, OffWhite);
    AddFrustum(S, FVector(0, 0, 190), 45, 10, 30, 16, OffWhite);
    AddBox(S, FVector(0, 0, 10), FVector(50, 50, 10), DarkSteel);
    AddDisc(S, FVector(46, 0, 120), 7, 1.0, 3, 12, White);                                  // gauge face
    ZorvMeshKit::AddBeamRing(S, FVector(47, 0, 120), FVector(0, 1, 0), FVector(0, 0, 1), 7, 1, 12, Red);
    AddRod(S, FVector(40, 20, 40), FVector(90, 20, 40), 5, 5, Steel, 8);                    // outlet pipe
}

void BuildCutterHead(FRenderMeshSection& S)
{
    // A face 3 m across in the y-z plane, centred 170 cm up, with a shield behind it.
    const FVector C(0, 0, 170);
    AddRod(S, C + FVector(-20, 0, 0), C + FVector(10, 0, 0), 150, 150, SafetyYellow, 24);
    AddRod(S, C + FVector(-220, 0, 0), C + FVector(-20, 0, 0), 152, 152, DarkSteel, 24);
    for (int32 Arm = 0; Arm < 6; ++Arm)
    {
        const double A = Arm * Pi / 3.0;
        AddBeam(S, C + FVector(14, 0, 0), C + FVector(14, 140 * std::cos(A), 140 * std::sin(A)), 8, DarkSteelDeep);
        for (double R : {50.0, 95.0, 135.0})
        {
            AddDisc(S, C + FVector(22, R * std::cos(A + 0.3), R * std::sin(A + 0.3)), 9, 1.0, 6, 10, Steel);
        }
    }
    AddFrustum(S, C + FVector(14, 0, 0), 30, 0, 30, 12, Steel);
}

void BuildWhiteboard(FRenderMeshSection& S)
{
    AddBox(S, FVector(0, 0, 140), FVector(3, 90, 55), White);
    AddBox(S, FVector(0, 0, 140), FVector(2.5, 93, 58), Steel);
    for (int32 K = 0; K < 5; ++K)
    {
        AddBox(S, FVector(3.5, -60 + K * 28.0, 160 - K * 9.0), FVector(0.5, 12 + K * 2.0, 1.2), K % 2 ? SignRed : Ink);
    }
    for (double Y : {-80.0, 80.0})
    {
        AddBeam(S, FVector(0, Y, 85), FVector(0, Y, 0), 2.5, Steel);
        AddBox(S, FVector(0, Y, 2), FVector(30, 3, 2), Steel);
    }
}

void BuildVendingMachine(FRenderMeshSection& S)
{
    AddBox(S, FVector(0, 0, 95), FVector(40, 45, 95), Red);
    AddBox(S, FVector(41, -8, 115), FVector(1, 30, 60), GlassTint);                         // lit window
    AddBox(S, FVector(41.5, 32, 120), FVector(1, 8, 25), DarkSteel);                        // coin panel
    AddBox(S, FVector(41.5, -8, 28), FVector(1.5, 30, 10), NearBlack);                      // slot
    AddBox(S, FVector(0, 0, 192), FVector(42, 47, 3), White);
}

void BuildBadgeBoard(FRenderMeshSection& S)
{
    AddBox(S, FVector(0, 0, 150), FVector(3, 70, 45), Cork);
    AddBox(S, FVector(0, 0, 150), FVector(2.5, 74, 49), TimberDark);
    for (int32 Row = 0; Row < 3; ++Row)
    {
        for (int32 Col = 0; Col < 7; ++Col)
        {
            AddDisc(S, FVector(4, -54 + Col * 18.0, 180 - Row * 28.0), 4.5, 1.0, 1.0, 8, Brass);
        }
    }
    for (double Y : {-60.0, 60.0})
    {
        AddBox(S, FVector(0, Y, 52), FVector(3, 3, 52), TimberDark);
    }
}

void BuildNotePost(FRenderMeshSection& S)
{
    AddBox(S, FVector(0, 0, 90), FVector(6, 6, 90), TimberWeathered);
    AddBox(S, FVector(6.5, 0, 150), FVector(0.5, 13, 17), Paper);
    AddBox(S, FVector(7.2, 0, 163), FVector(0.4, 11, 2), SignRed);
    AddBox(S, FVector(7.5, 0, 166), FVector(1, 1, 1), Steel);                               // nail
}

void BuildStash(FRenderMeshSection& S)
{
    AddBox(S, FVector(0, 0, 30), FVector(50, 40, 30), Card);
    AddBox(S, FVector(-10, 10, 75), FVector(35, 28, 15), Card);
    ZorvMeshKit::AddTaperedBox(S, FVector(0, 0, 45), FVector(56, 46, 45), 0.75f, Tarp);     // tarp over it
    AddBox(S, FVector(0, 0, 45), FVector(57, 2, 46), Rope);                                 // rope round it
}

const FZorvContentRegistration GRegistrations[] = {
    SectionAsset("/Game/Zorvane/Art/Props/SM_SP_Pump", &BuildPump),
    SectionAsset("/Game/Zorvane/Art/Props/SM_SP_PipeRun", &BuildPipeRun),
    SectionAsset("/Game/Zorvane/Art/Props/SM_SP_Crate", &BuildCrate),
    SectionAsset("/Game/Zorvane/Art/Props/SM_SP_Drum", &BuildDrum),
    SectionAsset("/Game/Zorvane/Art/Props/SM_SP_Desk", &BuildDesk),
    SectionAsset("/Game/Zorvane/Art/Props/SM_SP_Theodolite", &BuildTheodolite),
    SectionAsset("/Game/Zorvane/Art/Props/SM_SP_Table", &BuildTable),
    SectionAsset("/Game/Zorvane/Art/Props/SM_SP_Bench", &BuildBench),
    SectionAsset("/Game/Zorvane/Art/Props/SM_SP_Cage", &BuildCage),
    SectionAsset("/Game/Zorvane/Art/Props/SM_SP_Lantern", &BuildLantern),
    SectionAsset("/Game/Zorvane/Art/Props/SM_SP_Stalagmite", &BuildStalagmite),
    SectionAsset("/Game/Zorvane/Art/Props/SM_SP_Mixer", &BuildMixer),
    SectionAsset("/Game/Zorvane/Art/Props/SM_SP_Formwork", &BuildFormwork),
    SectionAsset("/Game/Zorvane/Art/Props/SM_SP_LabBench", &BuildLabBench),
    SectionAsset("/Game/Zorvane/Art/Props/SM_SP_Tank", &BuildTank),
    SectionAsset("/Game/Zorvane/Art/Props/SM_SP_CutterHead", &BuildCutterHead),
    SectionAsset("/Game/Zorvane/Art/Props/SM_SP_Whiteboard", &BuildWhiteboard),
    SectionAsset("/Game/Zorvane/Art/Props/SM_SP_VendingMachine", &BuildVendingMachine),
    SectionAsset("/Game/Zorvane/Art/Props/SM_SP_BadgeBoard", &BuildBadgeBoard),
    SectionAsset("/Game/Zorvane/Art/Props/SM_SP_NotePost", &BuildNotePost),
    SectionAsset("/Game/Zorvane/Art/Props/SM_SP_Stash", &BuildStash),
};
} // namespace
