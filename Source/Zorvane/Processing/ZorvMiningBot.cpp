/*
 * Works through a precomputed list of cells, one bite per step. On the server Tick refreshes the
 * card-adjusted figures, checks power and, when StepTimer runs out, calls RunStep, which walks
 * NextCell forward until a bite yields spoil or the step's share of cells is used up. NextCell
 * never goes back, and Progress follows from it. BeginPlay has to fill Cells first, because an
 * empty list counts as a finished work area.
 */
#include "Zorvane/Processing/ZorvMiningBot.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/World.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "Zorvane/Data/ZorvUnits.h"
#include "Zorvane/Items/ZorvBuild.h"
#include "Zorvane/Items/ZorvWorkerSite.h"
#include "Zorvane/Processing/ZorvBotRules.h"
#include "Zorvane/Site/ZorvGeology.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(AZorvMiningBot)

namespace
{
constexpr float MinBiteLitres = 0.05f;
// The drill rig's own mesh stands a little smaller than its kit's box.
constexpr double RigScale = 0.8;
// Tool class of the bite: the drill.
constexpr uint8 DrillToolClass = 3;

int32 VoxelIndex(double Cm)
{
    // Voxels are 25 cm apart and the nearest index is taken, on both sides of zero: 60 cm gives
    // 2.4 and so 2, -60 cm gives -2.
    return int32(std::lround(Cm / 25.0));
}
} // namespace

AZorvMiningBot::AZorvMiningBot()
{
    PrimaryActorTick.bCanEverTick = true;
    PowerDemandKW = 1.5f;
    bPowered = false;
    BoxSizeCm = FVector(200.0, 120.0, 140.0);
}

void AZorvMiningBot::DeclareProperties(TPropertyBuilder<AZorvMiningBot>& P)
{
    ZPROP(P, StatusText).Replicated();
    ZPROP(P, Progress).Replicated();
    ZPROP(P, LitresMined).Replicated();
    ZPROP(P, BoxMin).Edit();
    ZPROP(P, BoxMax).Edit();
    ZPROP(P, StepCm).Edit();
    ZPROP(P, Interval).Edit();
    ZPROP(P, Power).Edit();
    ZPROP(P, Tier).Edit();
}

void AZorvMiningBot::BeginPlay()
{
    AZorvPoweredPlaceable::BeginPlay();
    // The cells are computed once from the box and spacing as they stand here; changing BoxMin,
    // BoxMax or StepCm later does not alter the list.
    Cells = ZorvBotRules::MiningCells(BoxMin, BoxMax, StepCm);
    StatusText = "Waiting for power";
}

void AZorvMiningBot::OnRep_Source()
{
    AZorvPoweredPlaceable::OnRep_Source();
    if (UStaticMesh* Rig = LoadPropMesh("SM_DrillRig"))
    {
        // The base class has already set up the mesh by now, so this replaces it. The body is
        // fitted last because it has to match the new mesh at its new scale.
        Mesh->SetStaticMesh(Rig);
        Mesh->SetRelativeScale3D(FVector(RigScale));
        FitBodyToMesh();
    }
}

FString AZorvMiningBot::ClearedText(float Litres, int32 TooHard)
{
    return Str::Printf("Work area cleared (%s clods mined%s)", ZorvUnits::ClodCountText(Litres).c_str(), TooHard > 0 ? ", some rock too hard" : "");
}

void AZorvMiningBot::Tick(float DeltaSeconds)
{
    // The motor runs before the authority check so that clients hear it too; the replicated
    // Progress silences it once it reaches 1.
    AZorvPoweredPlaceable::Tick(DeltaSeconds);
    // The rig's heavier motor sings lower than a collector bot's.
    Motor.Tick(*this, bPowered && Progress < 1.f, DeltaSeconds, "/Game/Zorvane/Audio/AMB_BotMotor.AMB_BotMotor", 0.55f, 0.6f, 0.1f);
    if (!HasAuthority())
    {
        return;
    }
    // Both figures start from the class defaults each tick. Multiplying the current values instead
    // would apply the cards again every frame. With a default of 0.5 s, a Speed of 2 gives 0.25 s;
    // the floor of 0.1 prevents a division by zero and caps the wait at 5 s.
    const AZorvMiningBot* Defaults = GetClass()->GetDefaultObject<AZorvMiningBot>();
    Interval = Defaults->Interval / std::max(CardModifier(FName("Speed")), 0.1f);
    Power = Defaults->Power * CardModifier(FName("Power"));
    if (!bPowered)
    {
        StatusText = "NO POWER (1.5 kW - needs a fuelled generator within range)";
        return;
    }
    // Tested after power, so a finished bot without power reports the missing power. An empty cell
    // list also ends here, before RunStep could divide by its size.
    if (NextCell >= int32(Cells.size()))
    {
        StatusText = ClearedText(LitresMined, TooHardCount);
        Progress = 1.f;
        return;
    }
    StepTimer -= DeltaSeconds;
    if (StepTimer > 0.f)
    {
        return;
    }
    // The timer restarts from the full interval and drops any overshoot, so a long frame still
    // runs one step and not several to catch up.
    StepTimer = Interval;
    RunStep(AZorvTerrainActor::FindTerrainActor(GetWorld()));
}

FZorvOp AZorvMiningBot::BiteOp(const FVector& LocalCentre, float BitePower, int32 BiteTier)
{
    FZorvOp Op;
    Op.Mode = EZorvOpMode::Subtract;
    Op.Center = LocalCentre;
    Op.Radius = BiteRadiusCm;
    Op.Shape = EZorvOpShape::Sphere;
    Op.HalfExtents = FVector::ZeroVector;
    Op.Yaw = 0;
    Op.NoiseCm = 0;
    Op.Strength = 40.f;
    Op.Power = BitePower;
    Op.Tier = uint8(std::clamp(BiteTier, 0, 255));
    Op.ToolClass = DrillToolClass;
    std::fill(std::begin(Op.AffinityQ), std::end(Op.AffinityQ), uint8(100));
    Op.FillMaterial = 1;
    Op.MaxLitres = 0.f;
    return Op;
}

void AZorvMiningBot::RunStep(AZorvTerrainActor* Terrain)
{
    // Leaves before NextCell moves: without the site's terrain no cell is used up, and the same
    // one is tried at the next step.
    if (!Cast<AZorvSiteTerrain>(Terrain) || !Terrain->VoxelWorld)
    {
        return;
    }
    const FTransform BotToWorld = Mesh->GetComponentTransform();
    const FTransform TerrainToWorld = Terrain->GetRootComponent() ? Terrain->GetRootComponent()->GetComponentTransform() : FTransform();
    const int32 Count = int32(Cells.size());
    for (int32 Examined = 0; Examined < CellsPerStep && NextCell < Count; ++Examined)
    {
        // Cells are in the bot's frame, while voxels and bites are in the terrain's, hence the
        // detour through world space.
        const FVector Local = TerrainToWorld.InverseTransformPosition(BotToWorld.TransformPosition(Cells[size_t(NextCell)]));
        // Advanced before any of the tests below, so a cell that is empty, guarded or too hard is
        // still behind us and cannot hold the bot up.
        ++NextCell;
        Progress = float(NextCell) / float(Count);
        if (!Terrain->VoxelWorld->IsSolid(VoxelIndex(Local.X), VoxelIndex(Local.Y), VoxelIndex(Local.Z)))
        {
            continue;
        }
        FZorvOp Op = BiteOp(Local, Power, Tier);
        // Ground a built scaffold stands on is left alone, as for every other dig.
        if (ZorvDigGuard::IsBlocked(GetWorld(), Terrain, Op, nullptr))
        {
            ++GuardedCount;
            continue;
        }
        const FZorvOpResult Result = Terrain->ApplyOpAuthority(Op);
        // A bite of 0.05 litres or less does not end the step; the loop goes on to the next cell
        // and those litres are not counted.
        if (Result.TotalLitres > MinBiteLitres)
        {
            LitresMined += float(Result.TotalLitres);
            const FVector Spill = GetActorLocation() + GetActorForwardVector() * 180.0 + FVector(0.0, 0.0, 30.0);
            ZorvGeology::SpillDugMaterial(this, Result, Spill, true, true);
            if (IZorvWorkerSite* Site = IZorvWorkerSite::Find(GetWorld()))
            {
                Site->NoteDugLitres(float(Result.TotalLitres), nullptr);
            }
            StatusText = Str::Printf("Mining %.0f%% (%s clods)", double(Progress) * 100.0, ZorvUnits::ClodCountText(LitresMined).c_str());
            return;
        }
        if (Result.bBlocked)
        {
            ++TooHardCount;
        }
    }
}

FText AZorvMiningBot::GetPromptText(IZorvWorker* Viewer) const
{
    (void)Viewer;
    return FText::FromString(Str::Printf("Mining Bot: %s  [E] pick up", StatusText.c_str()));
}

bool AZorvMiningBot::CanPickUp(AZorvCharacter* By) const
{
    (void)By;
    return true;
}
