// "blastflash": what a blast looks like in its first frames. A stick of dynamite goes off on the
// open ground of the camp by day, 6 m in front of the worker, then another on the floor of a
// chamber dug 25 m under the camp, 8 m in front of the worker with the head lamp on. Each is
// photographed at its bang, its fireball and its smoke; the bang frame is read back and must
// show the ground in its own colours (few near-white pixels) with a bright warm fireball in it.

#include "Engine/Core/StringUtil.h"
#include "Engine/Image/Image.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/Render/Renderer.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Blasting/ZorvBlast.h"
#include "Zorvane/Blasting/ZorvBlastRequest.h"
#include "Zorvane/Camp/ZorvCampfire.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestProbes.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvBlastFrameLook.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <memory>

namespace
{
FVector GCamp = FVector::ZeroVector;
FVector GBlastAt = FVector::ZeroVector;
double GBangTime = 0.0;
// The bang frame as read back, filled on the frame after it was drawn.
std::shared_ptr<FImage> GBangFrame;
bool GCaptureAsked = false;

// Passes the world time Offset seconds after the bang on this tick.
bool PassesBang(const FZorvScenarioContext& C, double Offset)
{
    const double Now = C.World->GetTimeSeconds();
    const double At = GBangTime + Offset;
    return GBangTime > 0.0 && Now > At && Now - C.Runner.LastDeltaSeconds <= At;
}

void Bang(FZorvScenarioContext& C)
{
    FZorvBlastRequest Request;
    Request.Tool = C.Registry ? C.Registry->FindTool(FName("Dynamite")) : nullptr;
    Request.Location = GBlastAt;
    Request.Instigator = C.Character;
    Request.LitBy = C.Character;
    if (FGameViewport* Viewport = FGameViewport::GetActive())
    {
        UE_LOG(LogZorvane, Display, "AUTOTEST blastflash: at the bang the eye is at EV100 %.1f", Viewport->GetRenderer().GetLastFrameStats().ExposureEV100);
    }
    ZorvBlast::Detonate(C.Character, Request);
    GBangTime = C.World->GetTimeSeconds();
    GBangFrame.reset();
    GCaptureAsked = false;
}

// The bang, its fireball and its smoke in pictures, the bang frame read back; then the check.
// Returns true once the step is done.
bool ShootAndJudge(FZorvScenarioContext& C, const char* Where, const char* BangShot, const char* FireShot, const char* SmokeShot)
{
    AZorvAutoTest& Runner = C.Runner;
    for (const double At : {0.05, 0.2, 0.5, 0.8})
    {
        if (FGameViewport* Viewport = FGameViewport::GetActive(); Viewport && PassesBang(C, At))
        {
            UE_LOG(LogZorvane, Display, "AUTOTEST blastflash: %s %.2f s after the bang the eye is at EV100 %.1f", Where, At,
                   Viewport->GetRenderer().GetLastFrameStats().ExposureEV100);
        }
    }
    if (PassesBang(C, 0.05))
    {
        Runner.Shot(BangShot);
        if (FGameViewport* Viewport = FGameViewport::GetActive())
        {
            GCaptureAsked = true;
            std::shared_ptr<FImage> Into = std::make_shared<FImage>();
            GBangFrame = Into;
            Viewport->GetRenderer().RequestFullCapture([Into](FImage&& Pixels) { *Into = std::move(Pixels); });
        }
    }
    if (PassesBang(C, 0.2))
    {
        Runner.Shot(FireShot);
    }
    if (PassesBang(C, 0.8))
    {
        Runner.Shot(SmokeShot);
    }
    if (!PassesBang(C, 1.6))
    {
        return false;
    }
    if (!GCaptureAsked)
    {
        // Headless: nothing is drawn, so there is no picture to judge.
        Runner.Check(true, Str::Printf("%s: no frames are drawn here, so the bang frame is not judged", Where));
        return true;
    }
    const FImage Frame = GBangFrame ? *GBangFrame : FImage();
    const FZorvBlastFrameLook Look = FZorvBlastFrameLook::Measure(Frame);
    UE_LOG(LogZorvane, Display, "AUTOTEST blastflash: %s bang frame %dx%d: near-white %.3f of the ground, warm fire %.4f of the frame, mean %.0f", Where,
           Frame.Width, Frame.Height, Look.WhiteShare, Look.FireShare, Look.MeanLuma);
    Runner.Check(Frame.IsValid() && Look.ReadsAsAnExplosion(),
                 Str::Printf("%s: the bang frame shows the ground in its colours with a fireball in it (%.0f%% near-white, at most %.0f%%; %.2f%% warm fire, at least %.2f%%)",
                             Where, 100.0 * Look.WhiteShare, 100.0 * FZorvBlastFrameLook::MaxWhiteShare, 100.0 * Look.FireShare,
                             100.0 * FZorvBlastFrameLook::MinFireShare));
    return true;
}

void StepCamp(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    if (C.bFirstTickOfStep)
    {
        GBangTime = 0.0;
    }
    if (Runner.AtTime(0.2f))
    {
        // The first way out from the worker's spot by the campfire with a clear view of bare
        // ground 6 m on.
        const FVector Eye = GCamp + FVector(0, 0, 165);
        const FCollisionQueryParams Params = ZorvBlast::QueryIgnoringWorkers(C.World, FName("BlastFlashView"), nullptr);
        GBlastAt = ZorvAutoTest::SurfacePoint(C.World, GCamp.X - 600, GCamp.Y);
        for (int32 I = 0; I < 16; ++I)
        {
            // Away from the fire first.
            const double A = UE_DOUBLE_PI * (1.0 + I / 8.0);
            const FVector Far(GCamp.X + 600 * std::cos(A), GCamp.Y + 600 * std::sin(A), 0.0);
            FHitResult Down;
            FHitResult Across;
            if (C.World->LineTraceSingleByChannel(Down, Far + FVector(0, 0, 3000), Far - FVector(0, 0, 3000), ECC_WorldStatic, Params) &&
                Down.GetActor() == C.Terrain &&
                !C.World->LineTraceSingleByChannel(Across, Eye, Down.ImpactPoint + FVector(0, 0, 40), ECC_WorldStatic, Params))
            {
                GBlastAt = Down.ImpactPoint;
                break;
            }
        }
        ZorvAutoTest::PlacePawn(C.Character, GCamp + FVector(0, 0, 95), GBlastAt + FVector(0, 0, 60));
        UE_LOG(LogZorvane, Display, "AUTOTEST blastflash: camp blast at %.0f %.0f %.0f, worker at %.0f %.0f %.0f", GBlastAt.X, GBlastAt.Y, GBlastAt.Z,
               GCamp.X, GCamp.Y, GCamp.Z);
    }
    if (Runner.AtTime(1.5f))
    {
        Bang(C);
    }
    if (ShootAndJudge(C, "camp by day", "01_camp_bang", "02_camp_fireball", "03_camp_smoke"))
    {
        Runner.NextStep();
    }
}

void StepUnderground(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    const FVector Floor = GCamp - FVector(0, 0, 2500);
    if (C.bFirstTickOfStep)
    {
        GBangTime = 0.0;
        ZorvAutoTest::CarveBox(C.Terrain, Floor + FVector(-700, -350, 0), Floor + FVector(700, 350, 450));
        GBlastAt = Floor + FVector(300, 0, 5);
        ZorvAutoTest::PlacePawn(C.Character, Floor + FVector(-500, 0, 165), GBlastAt + FVector(0, 0, 60));
        C.Character->ServerSetLamp_Implementation(true);
    }
    if (Runner.AtTime(4.8f))
    {
        Runner.Shot("04a_under_before");
    }
    // The eye has the time to open to the dark before the bang.
    if (Runner.AtTime(5.0f))
    {
        Bang(C);
    }
    if (ShootAndJudge(C, "underground", "04_under_bang", "05_under_fireball", "06_under_smoke"))
    {
        Runner.Finish();
    }
}
} // namespace

namespace ZorvScenarios
{
void BlastFlash(FZorvScenarioContext& C)
{
    switch (C.Runner.Step)
    {
    case 0:
        if (C.Runner.PastTime(4.0f) && ZorvAutoTest::ReadyForTour(C.World, C.Character, C.Controller))
        {
            // Beside the campfire, out in the camp's yard.
            FVector Yard = C.Character->GetActorLocation();
            for (TActorIterator<AZorvCampfire> It(C.World); It; ++It)
            {
                Yard = It->GetActorLocation() + FVector(-350, 0, 0);
            }
            GCamp = ZorvAutoTest::SurfacePoint(C.World, Yard.X, Yard.Y);
            C.Runner.NextStep();
        }
        break;
    case 1: StepCamp(C); break;
    case 2: StepUnderground(C); break;
    default: break;
    }
}
} // namespace ZorvScenarios
