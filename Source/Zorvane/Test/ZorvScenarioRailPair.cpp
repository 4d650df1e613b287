// "railmphost" / "railmpclient": laid track and a mine cart as a crewmate sees them. The host
// of the pair waits for one crew member, lays 10 m of track beside its worker, puts a cart on it
// and pushes it; the client, a process of its own joined to the host, checks that the track
// arrived with its curve and pieces, that the cart stands on it, and that the push reaches it:
// the cart rolls away along the track on its screen too, with the host's status line. The host
// posts its track's fingerprint ("TRACKHASH"), and the client's own fingerprint of what arrived
// must be the same line: a rail laid one centimetre off fails it.

#include "Engine/Core/StringUtil.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Rails/ZorvMineCart.h"
#include "Zorvane/Rails/ZorvRail.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestLayoutHash.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/ZorvLog.h"

#include <cmath>

namespace
{
template <typename T> T* FirstOf(UWorld* World)
{
    for (T* Actor : TActorRange<T>(World))
    {
        return Actor;
    }
    return nullptr;
}

int32 CountCharacters(UWorld* World)
{
    int32 N = 0;
    for (AZorvCharacter* Character : TActorRange<AZorvCharacter>(World))
    {
        N += Character ? 1 : 0;
    }
    return N;
}

/// The gap from the cart's running surface to the nearest point of its track.
float GapToTrack(const AZorvMineCart* Cart, const AZorvRail* Rail)
{
    float Along = 0.f;
    return Rail->FindClosestDistance(Cart->GetActorLocation() - FVector(0, 0, AZorvRail::SurfaceHeightCm), Along);
}

void StepHost(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvCharacter& Character = *C.Character;
    switch (Runner.Step)
    {
    case 0:
        if (CountCharacters(C.World) >= 2)
        {
            Runner.NextStep();
        }
        else if (Runner.After(180.f))
        {
            Runner.Check(false, "railmphost: the client joined");
            Runner.Finish();
        }
        break;
    case 1:
        if (Runner.After(3.f))
        {
            // 10 m of level track ahead of the worker, a knot every 2 m, and a cart near its start.
            const FVector From = Character.GetActorLocation() + FVector(200, 0, -90);
            AZorvRail* Rail = C.World->SpawnActor<AZorvRail>(AZorvRail::StaticClass(), FTransform(From));
            TArray<FVector> Points, Tangents;
            for (int32 K = 0; K <= 5; ++K)
            {
                Points.push_back(From + FVector(200.0 * K, 0, 0));
                Tangents.push_back(FVector(200, 0, 0));
            }
            Rail->SetKnotsWorld(Points, Tangents);
            AZorvMineCart* Cart = C.World->SpawnActor<AZorvMineCart>(AZorvMineCart::StaticClass(), FTransform(Rail->GetTrackSurfaceAtDistance(100.f)));
            Runner.Check(Cart && Cart->Segment.Get() == Rail, "railmphost: 10 m of track laid and a cart on it");
            int32 Segments = 0;
            int32 Pieces = 0;
            const uint32 Fingerprint = ZorvAutoTest::HashTrackLayout(C.World, Segments, Pieces);
            UE_LOG(LogZorvane, Display, "AUTOTEST railmphost: laid %d segments (%d pieces), hash %08x", Segments, Pieces, Fingerprint);
            Runner.NextStep();
        }
        break;
    case 2:
        if (Runner.AtTime(1.f) && C.GameState)
        {
            C.GameState->PostEvent(ZorvAutoTest::TrackLayoutLine(C.World));
        }
        // The client looks at the standing cart first, then at the push.
        if (Runner.After(6.f))
        {
            AZorvMineCart* Cart = FirstOf<AZorvMineCart>(C.World);
            if (Cart)
            {
                Cart->PushFrom(1, &Character);
            }
            Runner.Check(Cart && std::fabs(Cart->Speed - 240.f) < 1.f, "railmphost: the cart pushed at 240 cm/s");
            Runner.NextStep();
        }
        break;
    default:
        // The site stays open while the client watches the cart roll.
        if (Runner.After(15.f))
        {
            Runner.Finish();
        }
        break;
    }
}

// Once the track has arrived: the host's fingerprint line against the client's own, one check.
bool GTrackCompared = false;

void CompareTrack(FZorvScenarioContext& C)
{
    const FString Host = ZorvAutoTest::FindLayoutMessage(C.GameState, "TRACKHASH");
    if (GTrackCompared || Host.empty())
    {
        return;
    }
    GTrackCompared = true;
    const FString Mine = ZorvAutoTest::TrackLayoutLine(C.World);
    C.Runner.Check(Str::EqualsIgnoreCase(Mine, Host), Str::Printf("client rebuilt identical track (%s, host %s)", ZorvAutoTest::LayoutLineTail(Mine).c_str(),
                                                                  ZorvAutoTest::LayoutLineTail(Host).c_str()));
}

void StepClient(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    const AZorvRail* Rail = FirstOf<AZorvRail>(C.World);
    const AZorvMineCart* Cart = FirstOf<AZorvMineCart>(C.World);
    if (Runner.Step > 0)
    {
        CompareTrack(C);
    }
    switch (Runner.Step)
    {
    case 0:
        if (Rail && Cart && Rail->GetLength() > 0.f && Runner.After(2.f))
        {
            Runner.Check(Rail->Knots.size() == 6u && std::fabs(Rail->GetLength() - 1000.f) < 1.f && Rail->Pieces.size() == 5u,
                         Str::Printf("railmpclient: the track arrived, %.0f cm in %d pieces", Rail->GetLength(), int32(Rail->Pieces.size())));
            Runner.Check(GapToTrack(Cart, Rail) < 5.f && Cart->StatusText == "Parked, brake on - E to push",
                         Str::Printf("railmpclient: the cart stands on the track (%.1f cm off it, %s)", GapToTrack(Cart, Rail), Cart->StatusText.c_str()));
            Runner.NextStep();
        }
        else if (Runner.After(200.f))
        {
            Runner.Check(false, "railmpclient: the host's track and cart arrived");
            Runner.Finish();
        }
        break;
    default:
        if (GTrackCompared && Cart && Rail && Cart->Direction == 1 && Cart->StatusText == "Rolling")
        {
            // Smoothed towards the host's movement, it keeps to the track as it goes.
            Runner.Check(GapToTrack(Cart, Rail) < 15.f && Cart->NetVelocity.Size() > 100.0,
                         Str::Printf("railmpclient: the pushed cart rolls along the track (%.1f cm off it, %.0f cm/s)", GapToTrack(Cart, Rail),
                                     Cart->NetVelocity.Size()));
            Runner.Finish();
        }
        else if (Runner.After(30.f))
        {
            Runner.Check(false, Str::Printf("railmpclient: the push reached the client (host's track line %s)", GTrackCompared ? "compared" : "never came"));
            Runner.Finish();
        }
        break;
    }
}
} // namespace

namespace ZorvScenarios
{
void RailPair(FZorvScenarioContext& C)
{
    if (Str::EqualsIgnoreCase(C.Runner.Scenario, "railmphost"))
    {
        StepHost(C);
    }
    else
    {
        StepClient(C);
    }
}
} // namespace ZorvScenarios
