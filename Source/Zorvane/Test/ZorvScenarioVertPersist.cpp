// "vpersist" / "vpersistcheck": the vertical works of a site come back from a save. The first run
// sinks a 3 m square shaft 4 m deep, hangs a headframe over it with its skip let down 2.5 m, a
// bottom stop at 3 m and 123 L of clay in the skip, builds a base jack, a pole and a second jack
// on a grid turned 15 degrees, hammers the jack and the pole tight and saves "VertPersist". The
// check run, a new process on that site, finds the three pieces (two built, one structure), the
// structure's heading, and the headframe with its winch, its skip, the load, depth and stop.

#include "Engine/Core/StringUtil.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameMode.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Haulage/ZorvHeadframe.h"
#include "Zorvane/Haulage/ZorvHoistWinch.h"
#include "Zorvane/Haulage/ZorvSkipBucket.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Scaffold/ZorvBuilderComponent.h"
#include "Zorvane/Scaffold/ZorvScaffold.h"
#include "Zorvane/Scaffold/ZorvScaffoldPiece.h"
#include "Zorvane/Scaffold/ZorvScaffoldSubsystem.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestProbes.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "ZorvTerrain/Public/ZorvOp.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace
{
using K = EZorvScafPiece;

const FVector ShaftPoint(-200.0, -2600.0, 0.0);
constexpr double GridHeadingDeg = 15.0;
constexpr float SkipLitres = 123.f;
constexpr float DepthCm = 250.f;
constexpr float StopCm = 300.f;

/// The jack and the pole that the first run hammers tight; the second jack stays a hologram.
TArray<TWeakObjectPtr<AZorvScaffoldPiece>>& ToBolt()
{
    static TArray<TWeakObjectPtr<AZorvScaffoldPiece>> Pieces;
    return Pieces;
}

/// Cuts the shaft in metre slabs from 150 cm above the ground down to 4 m below it.
void SinkShaft(AZorvTerrainActor* Terrain, double GroundZ)
{
    for (double Top = GroundZ + 150.0; Top > GroundZ - 400.0; Top -= 100.0)
    {
        const double Bottom = std::max(GroundZ - 400.0, Top - 100.0);
        FZorvOp Op = ZorvAutoTest::MakePreparationOp(*Terrain, FVector(ShaftPoint.X, ShaftPoint.Y, (Top + Bottom) / 2.0), EZorvOpShape::Box,
                                                     FVector(150.0, 150.0, (Top - Bottom) / 2.0 + 2.0), 0.f, 0, 999.f, 999.f, 9, 5);
        Terrain->ApplyOpAuthority(Op);
    }
}

AZorvHeadframe* HangHeadframe(const FZorvScenarioContext& C, double GroundZ)
{
    const FTransform At(FRotator::ZeroRotator, FVector(ShaftPoint.X, ShaftPoint.Y, GroundZ));
    AZorvHeadframe* Frame =
        C.World->SpawnActorDeferred<AZorvHeadframe>(AZorvHeadframe::StaticClass(), At, nullptr, nullptr, ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
    if (!Frame)
    {
        return nullptr;
    }
    Frame->SourceTool = C.Registry->FindTool(FName("Headframe"));
    Frame->FinishSpawning(At);
    // The settings go in as a loaded save would hand them over.
    Frame->ApplySettings({{"hdepth", "250"}, {"hstop", "300"}, {"hskip", "Clay:123"}});
    return Frame;
}

void BuildAndRemember(const FZorvScenarioContext& C, UZorvBuilderComponent* Builder)
{
    AZorvCharacter* Pawn = C.Character;
    ZorvAutoTest::GiveTool(C.Registry, Pawn, FName("ScaffoldKit"), 1);
    const FVector Stand = ZorvAutoTest::SurfacePoint(C.World, ShaftPoint.X + 600.0, ShaftPoint.Y);
    ZorvAutoTest::PlacePawn(Pawn, Stand + FVector(-150.0, -150.0, 100.0));

    FText Reason;
    AZorvScaffoldPiece* Jack = Builder->TryPlacePiece(uint8(K::BaseJack), 0, FIntVector(0, 0, 0), 0, Stand + FVector(0.0, 0.0, 25.0), float(GridHeadingDeg), Reason);
    AZorvScaffoldPiece* Pole = nullptr;
    AZorvScaffoldPiece* Second = nullptr;
    if (Jack)
    {
        Pole = Builder->TryPlacePiece(uint8(K::Pole), Jack->StructureId, FIntVector(0, 0, 0), 0, FVector::ZeroVector, 0.f, Reason);
        Second = Builder->TryPlacePiece(uint8(K::BaseJack), Jack->StructureId, FIntVector(2, 0, 0), 0, FVector::ZeroVector, 0.f, Reason);
    }
    C.Runner.Check(Jack && Pole && Second, Str::Printf("placed a jack, a pole and a second jack (%s)", Reason.ToString().c_str()));
    ToBolt() = {Jack, Pole};
}

/// One bolt a tick: the first loose bolt of the first remembered piece not yet tight. True when
/// every remembered piece that still stands is tight.
bool HammerOneBolt(UZorvBuilderComponent* Builder)
{
    for (const TWeakObjectPtr<AZorvScaffoldPiece>& Weak : ToBolt())
    {
        AZorvScaffoldPiece* Piece = Weak.Get();
        if (!Piece || Piece->AreAllBoltsTight())
        {
            continue;
        }
        const auto Loose = std::find_if(Piece->Bolts.begin(), Piece->Bolts.end(), [](uint8 State) { return State < 3; });
        if (Loose != Piece->Bolts.end())
        {
            Builder->HitBolt(Piece, int32(Loose - Piece->Bolts.begin()), false);
        }
        return false;
    }
    return true;
}

void FirstRun(FZorvScenarioContext& C, UZorvBuilderComponent* Builder)
{
    AZorvAutoTest& Runner = C.Runner;
    if (Runner.Step == 0)
    {
        if (!Runner.After(4.0f) || !C.IsTerrainReady() || !C.Registry || !C.GameState || !Builder)
        {
            return;
        }
        const double GroundZ = ZorvAutoTest::SurfacePoint(C.World, ShaftPoint.X, ShaftPoint.Y).Z;
        SinkShaft(C.Terrain, GroundZ);
        C.GameState->BalanceCents = std::max<int64>(C.GameState->BalanceCents, 50000);
        HangHeadframe(C, GroundZ);
        BuildAndRemember(C, Builder);
        Runner.NextStep();
        return;
    }
    const bool bAllTight = HammerOneBolt(Builder);
    if (!bAllTight && !Runner.After(10.0f))
    {
        return;
    }
    Runner.Check(bAllTight, "jack and pole bolted");
    if (AZorvGameMode* GameMode = C.World->GetAuthGameMode<AZorvGameMode>())
    {
        const TOptional<FZorvSaveSlot> Slot = FZorvSaveSlot::Make("VertPersist");
        Runner.Check(Slot && GameMode->SaveWorld(*Slot, true, false), "saved slot VertPersist");
    }
    Runner.Finish();
}

void CheckRun(FZorvScenarioContext& C, UZorvScaffoldSubsystem* Sub)
{
    AZorvAutoTest& Runner = C.Runner;
    if (!Runner.After(5.0f) || !C.IsTerrainReady() || !Sub)
    {
        return;
    }
    int32 Count = 0;
    int32 Built = 0;
    std::set<int32> Structures;
    double Heading = -1.0;
    for (const AZorvScaffoldPiece* Piece : Sub->GetPieces())
    {
        if (!Piece)
        {
            continue;
        }
        ++Count;
        Built += Piece->AreAllBoltsTight() ? 1 : 0;
        Structures.insert(Piece->StructureId);
        Heading = Piece->Frame.Yaw;
    }
    Runner.Check(Count == 3 && Built == 2 && Structures.size() == 1,
                 Str::Printf("scaffold restored: %d pieces, %d built, %d structure(s)", Count, Built, int32(Structures.size())));
    Runner.Check(std::fabs(Heading - GridHeadingDeg) < 0.1, Str::Printf("the structure kept its own grid heading (%.1f deg)", Heading));

    AZorvHeadframe* Frame = nullptr;
    for (TActorIterator<AZorvHeadframe> It(C.World); It && !Frame; ++It)
    {
        Frame = *It;
    }
    AZorvSkipBucket* Skip = Frame ? Frame->Skip.Get() : nullptr;
    Runner.Check(Frame && Skip && Frame->Winch.Get(), "headframe restored with its winch and skip");
    if (Skip)
    {
        const float Litres = Skip->GetTotalLitres();
        Runner.Check(std::fabs(Litres - SkipLitres) < 1.f && std::fabs(Frame->DepthCm - DepthCm) < 1.f && std::fabs(Frame->BottomStopCm - StopCm) < 1.f,
                     Str::Printf("skip contents, depth and bottom stop restored (%.0f L at %.1f m, stop %.1f m)", Litres, Frame->DepthCm / 100.0,
                                 Frame->BottomStopCm / 100.0));
        const double Expected = Frame->GetActorLocation().Z + 130.0 - Frame->DepthCm;
        Runner.Check(std::fabs(Skip->GetActorLocation().Z - Expected) < 2.0, "the skip hangs where it was left");
    }
    Runner.Finish();
}
} // namespace

namespace ZorvScenarios
{
void VertPersist(FZorvScenarioContext& C)
{
    UZorvBuilderComponent* Builder = UZorvBuilderComponent::Of(C.Character);
    UZorvScaffoldSubsystem* Sub = UZorvScaffoldSubsystem::Get(C.World);
    if (Str::EqualsIgnoreCase(C.Runner.Scenario, "vpersistcheck"))
    {
        CheckRun(C, Sub);
        return;
    }
    FirstRun(C, Builder);
}
} // namespace ZorvScenarios
