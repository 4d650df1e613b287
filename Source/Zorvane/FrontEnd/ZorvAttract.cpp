/*
 * Works out the camera of each numbered shot, the order and length of the shots, the plan of bites
 * for the pits and the camera on the look figure. Nearly all of it is plain arithmetic on shot,
 * time and a ground function, which GroundOf builds from world traces and a caller can replace or
 * leave empty. ComputeShot keeps no state: the two smoothed points belong to the caller, who must
 * hand in the same ones each frame for the easing to work.
 */
#include "Zorvane/FrontEnd/ZorvAttract.h"

#include "Engine/Core/Math/Math.h"
#include "Engine/Physics/CollisionTypes.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/World/EngineTypes.h"
#include "Engine/World/World.h"

#include <algorithm>
#include <cmath>

namespace ZorvAttract
{
namespace
{
constexpr double DegToRad = 3.14159265358979323846 / 180.0;
// The look figure's spot and the way it faces (towards the camera of the Locker page).
const double PreviewX = -2760.0;
const double PreviewY = -720.0;
// The direction (-1, -0.42), about -157.2 degrees.
const double PreviewYawRad = std::atan2(-0.42, -1.0);
// The cine camera's filmback width, mm (Super 35).
constexpr double FilmbackWidthMm = 23.76;
} // namespace

// Traces straight down from 3000 to -3000 cm, so ground outside that band counts as none. Default
// is the only sign of a miss, so callers choose one that suits their own sum.
float GroundHeightAt(const UObject* WorldContext, double X, double Y, float Default)
{
    const UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
    if (!World)
    {
        return Default;
    }
    FHitResult Hit;
    const FCollisionQueryParams Params(FName("AttractGround"));
    if (World->LineTraceSingleByChannel(Hit, FVector(X, Y, 3000.0), FVector(X, Y, -3000.0), ECC_WorldStatic, Params))
    {
        return float(Hit.ImpactPoint.Z);
    }
    return Default;
}

// The function holds the bare pointer, so it must not outlive WorldContext.
FGroundAt GroundOf(const UObject* WorldContext)
{
    return [WorldContext](double X, double Y, float Default) { return GroundHeightAt(WorldContext, X, Y, Default); };
}

namespace
{
float AskGround(const FGroundAt& Ground, double X, double Y, float Default) { return Ground ? Ground(X, Y, Default) : Default; }
} // namespace

// Samples 495 cm to the side of the first pit's centre. The outermost row of bites lies at 275 cm,
// so the point is outside the grid of bites.
float CameraGroundHeight(const FGroundAt& Ground) { return AskGround(Ground, PitRow.X, PitRow.Y - 495.0, 0.f); }

FVector PreviewSpot(const FGroundAt& Ground) { return FVector(PreviewX, PreviewY, AskGround(Ground, PreviewX, PreviewY, 0.f)); }

float PreviewYawDegrees() { return float(PreviewYawRad / DegToRad); }

// Lists the bites pit by pit, top terrace first. The grid shrinks every second terrace: 8 by 6, 6
// by 4, then 4 by 2, each used twice, which makes 160 bites a pit, from 40 to 440 cm below its
// ground.
TArray<FVector> BuildBitePlan(const FGroundAt& Ground)
{
    TArray<FVector> Plan;
    for (int32 Pit = 0; Pit < PitCount; ++Pit)
    {
        const double PitX = PitRow.X + PitSpacingCm * Pit;
        // Read once per pit, so the plan should be built before digging; on dug ground a trace
        // would start the terraces from the pit's floor.
        const float G = AskGround(Ground, PitX, PitRow.Y, 0.f);
        for (int32 Terrace = 0;; ++Terrace)
        {
            const int32 Columns = 2 * (4 - Terrace / 2);
            const int32 Rows = 2 * (3 - Terrace / 2);
            // Ends the otherwise endless loop: at terrace 6 there are 2 columns but 0 rows.
            if (Columns < 2 || Rows < 2)
            {
                break;
            }
            const double Z = G - 40.0 - 80.0 * Terrace;
            for (int32 Row = 0; Row < Rows; ++Row)
            {
                // Centres the rows on the pit: six rows run from -275 to 275 cm.
                const double Y = PitRow.Y + (Row - (Rows - 1) / 2.0) * 110.0;
                for (int32 Step = 0; Step < Columns; ++Step)
                {
                    // A snake: every other row comes back the way the last one went.
                    const int32 Column = Row % 2 == 0 ? Step : Columns - 1 - Step;
                    Plan.push_back(FVector(PitX + (Column - (Columns - 1) / 2.0) * 110.0, Y, Z));
                }
            }
        }
    }
    return Plan;
}

const char* ShotName(int32 Shot)
{
    // The order must match the cases in ComputeShot, whose default case is the last name here.
    static const char* Names[ShotCount] = {"horizon", "collector", "belt", "shaft", "pit", "drone"};
    return Shot >= 0 && Shot < ShotCount ? Names[Shot] : "?";
}

float ShotLengthSeconds(int32 Shot)
{
    // The last length, 9 s, is also the divisor of the crane move in ComputeShot; change both
    // together.
    static const float Lengths[ShotCount] = {10.f, 8.f, 8.f, 10.f, 8.f, 9.f};
    return Shot >= 0 && Shot < ShotCount ? Lengths[Shot] : 8.f;
}

// After the last shot the round starts again at 1, leaving out the opening shot, except in title
// mode or when nothing has been shown. Passing -1 with no shots shown gives shot 0.
int32 NextShot(int32 Shot, int32 ShotsShown, bool bTitleMode)
{
    const int32 Next = (Shot + 1) % ShotCount;
    return Next == 0 && ShotsShown > 0 && !bTitleMode ? 1 : Next;
}

bool CutsThroughBlack(int32 Shot) { return Shot == 0 || Shot == 2 || Shot == 4; }

FVector InterpTo(const FVector& Current, const FVector& Target, float DeltaSeconds, float Speed)
{
    return FMath::VInterpTo(Current, Target, DeltaSeconds, Speed);
}

FZorvShotCamera ComputeShot(int32 Shot, float Time, const FZorvShotInputs& In, FVector& InOutSubjectPoint, FVector& InOutPitPoint)
{
    FZorvShotCamera Cam;
    const double T = Time;
    // While true, focus is set to the look point's distance after the switch; a case that sets its
    // own distance clears it.
    bool bFocusIsDistance = true;
    switch (Shot)
    {
    case 0:
    {
        const FVector D = FVector(1.0, 0.9, 0.0).GetSafeNormal();
        const double X = 30.0 * T * D.X - 4550.0;
        const double Y = 30.0 * T * D.Y - 2750.0;
        Cam.Location = FVector(X, Y, AskGround(In.Ground, X, Y, 0.f) + 165.0);
        const FVector Far = FVector(X, Y, 0.0) + D * 10000.0;
        // The view is tilted up by 1.5 degrees at first and 2.7 after 10 s.
        Cam.LookAt = FVector(Far.X, Far.Y, Cam.Location.Z + 10000.0 * std::tan((1.5 + 0.12 * T) * DegToRad));
        Cam.FocalLengthMm = 24.f;
        Cam.Aperture = 8.f;
        Cam.FocusDistanceCm = 4000.f;
        bFocusIsDistance = false;
        break;
    }
    case 1:
    {
        // Without a subject the point rests where it was, so the camera still has something to
        // frame.
        if (In.bHasSubject)
        {
            InOutSubjectPoint = InterpTo(InOutSubjectPoint, In.SubjectLocation, In.DeltaSeconds, 3.f);
        }
        const FVector& H = In.SubjectHeading;
        // The heading turned a quarter turn on the level. Along it the camera slides from -60 to
        // 60 cm in 8 s, 640 cm ahead of the subject and looking back.
        const FVector Side(H.Y, -H.X, 0.0);
        FVector L = InOutSubjectPoint + H * 640.0 + Side * (15.0 * T - 60.0);
        L.Z = AskGround(In.Ground, L.X, L.Y, float(InOutSubjectPoint.Z)) + 230.0;
        Cam.Location = L;
        Cam.LookAt = InOutSubjectPoint + FVector(0.0, 0.0, 30.0);
        Cam.FocalLengthMm = 50.f;
        Cam.Aperture = 4.f;
        break;
    }
    case 2:
    {
        const double P = BeltLine.X + 1400.0 - 110.0 * T;
        const double G = AskGround(In.Ground, P, BeltLine.Y, 0.f);
        Cam.Location = FVector(P + 120.0, BeltLine.Y - 330.0, G + 360.0);
        Cam.LookAt = FVector(P - 160.0, BeltLine.Y + 20.0 * std::sin(0.4 * T), G + 85.0);
        Cam.FocalLengthMm = 35.f;
        Cam.Aperture = 5.6f;
        break;
    }
    case 3:
    {
        const double A = (225.0 + 9.0 * T) * DegToRad;
        // Sinks 95 cm a second from 160 cm above the shaft's ground, passing that level after
        // about 1.7 s and ending 790 cm below it at 10 s.
        Cam.Location = FVector(ShaftPoint.X + 35.0 * std::cos(A), ShaftPoint.Y + 35.0 * std::sin(A), In.ShaftGround + 160.0 - 95.0 * T);
        Cam.LookAt = FVector(ShaftPoint.X - 28.0 * std::cos(A), ShaftPoint.Y - 28.0 * std::sin(A), Cam.Location.Z - 900.0);
        Cam.FocalLengthMm = 16.f;
        Cam.Aperture = 5.6f;
        Cam.FocusDistanceCm = 400.f;
        bFocusIsDistance = false;
        break;
    }
    case 4:
    {
        // The low speed turns the jumps from bite to bite into a slow drift.
        InOutPitPoint = InterpTo(InOutPitPoint, In.CurrentBite, In.DeltaSeconds, 1.2f);
        const double A = (-115.0 + 4.0 * T) * DegToRad;
        Cam.Location = FVector(InOutPitPoint.X + 1050.0 * std::cos(A), InOutPitPoint.Y + 1050.0 * std::sin(A),
                               CameraGroundHeight(In.Ground) + 620.0);
        Cam.LookAt = InOutPitPoint + FVector(0.0, 0.0, 20.0);
        Cam.FocalLengthMm = 32.f;
        Cam.Aperture = 5.6f;
        break;
    }
    default:
    {
        // More than 150 cm above the ground counts as flying and is followed; otherwise the crane
        // move runs.
        const bool bHigh = In.bHasSubject &&
                           In.SubjectLocation.Z > AskGround(In.Ground, In.SubjectLocation.X, In.SubjectLocation.Y, NoGroundDefault) + 150.0;
        if (bHigh)
        {
            InOutSubjectPoint = InterpTo(InOutSubjectPoint, In.SubjectLocation, In.DeltaSeconds, 6.f);
            Cam.Location = FVector(InOutSubjectPoint.X + 10.0 * T - 620.0, InOutSubjectPoint.Y - 460.0, InOutSubjectPoint.Z + 40.0);
            Cam.LookAt = InOutSubjectPoint - FVector(0.0, 0.0, 30.0);
            Cam.FocalLengthMm = 35.f;
            Cam.Aperture = 4.f;
        }
        else
        {
            // A crane move over the pits while the drone is on the ground.
            const double K = std::clamp(T / 9.0, 0.0, 1.0);
            const double G = CameraGroundHeight(In.Ground);
            // K * K * (4500 - 3000 * K) is a smoothstep times 1500, so the camera rises 1500 cm,
            // starting and stopping gently. E follows the same curve from 0.25 to 0.75.
            Cam.Location = FVector(-3200.0, -1100.0, G + 260.0 + K * K * (4500.0 - 3000.0 * K));
            const double E = K * K * (1.5 - K) + 0.25;
            Cam.LookAt = FVector(-1700.0 + 6000.0 * E, 200.0 + 5500.0 * E, G - 100.0 + 800.0 * E);
            Cam.FocalLengthMm = 28.f;
            Cam.Aperture = 5.6f;
            Cam.FocusDistanceCm = 2500.f;
            bFocusIsDistance = false;
        }
        break;
    }
    }
    if (bFocusIsDistance)
    {
        Cam.FocusDistanceCm = float(FVector::Dist(Cam.Location, Cam.LookAt));
    }
    if (Shot != 3)
    {
        // Down the shaft the camera is meant to be under the ground; everywhere else never.
        const float Under = AskGround(In.Ground, Cam.Location.X, Cam.Location.Y, float(Cam.Location.Z) - 1000.f);
        // Where no ground is found, Under lies 1000 cm below the camera and the height stays as it
        // is; otherwise the camera keeps at least 40 cm above the ground.
        Cam.Location.Z = std::max(Cam.Location.Z, double(Under) + 40.0);
    }
    return Cam;
}

// Zoom 0 stands 640 cm off and looks at 108 cm above the figure's base; zoom 1 stands 335 cm off
// and looks at 172 cm. H moves the look point sideways, across the viewing direction, so the
// figure sits off centre. Zoom is not clamped here.
FZorvShotCamera ComputePreviewShot(const FVector& Figure, float Zoom)
{
    const double Z = Zoom;
    const double G = 640.0 - 305.0 * Z;
    const double H = 99.2 - 47.275 * Z;
    const double R = Figure.Z + 108.0 + 64.0 * Z;
    FZorvShotCamera Cam;
    Cam.LookAt = FVector(Figure.X + H * std::sin(PreviewYawRad), Figure.Y - H * std::cos(PreviewYawRad), R);
    Cam.Location = Cam.LookAt + FVector(std::cos(PreviewYawRad), std::sin(PreviewYawRad), 0.0) * G;
    Cam.Location.Z = R + 30.0 - 22.0 * Z;
    Cam.FocalLengthMm = 35.f;
    Cam.Aperture = 2.2f;
    Cam.FocusDistanceCm = float(G);
    return Cam;
}

float LightingBlend(int32 Shot, float ShaftGround, float CameraZ)
{
    const float MetresBelowRim = Shot == 3 ? (ShaftGround - CameraZ) / 100.f : 0.f;
    return std::clamp(MetresBelowRim / 3.f + 1.f / 6.f, 0.f, 1.f);
}

float HorizontalFovDeg(float FocalLengthMm)
{
    // The floor of 1 mm keeps a zero or negative focal length out of the division. A 24 mm lens
    // gives about 52.7 degrees.
    const double Focal = std::max(1.0, double(FocalLengthMm));
    return float(2.0 * std::atan(FilmbackWidthMm / (2.0 * Focal)) / DegToRad);
}
} // namespace ZorvAttract
