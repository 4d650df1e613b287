// "depth", "depthcheck" and "depthmigrate": the site's 0 m and everything measured against it.
// "depth" checks where 0 m lies on several seeds, digs below it, sinks the claim shaft over two
// shifts with their reports and the full-size survey, and saves the site twice: as it is
// ("DepthCheck") and rewritten the way a save looked before depths were kept ("DepthOld").
// "depthcheck" and "depthmigrate" are second launches on those two slots.

#include "Engine/Core/FileManager.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Image/Image.h"
#include "Engine/Image/PngCodec.h"
#include "Engine/Input/EnhancedInputLocalPlayerSubsystem.h"
#include "Engine/Input/InputKey.h"
#include "Engine/Physics/CapsuleComponent.h"
#include "Engine/Physics/CollisionTypes.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/Render/Renderer.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/GameplayStatics.h"
#include "Engine/World/MovementComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvDepth.h"
#include "Zorvane/Core/ZorvGameMode.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Save/ZorvSaveGame.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDepth.h"
#include "Zorvane/Test/ZorvAutoTestUi.h"
#include "Zorvane/HUD/ZorvDepthMap.h"
#include "Zorvane/HUD/ZorvHUD.h"
#include "Zorvane/Site/ZorvDepthSurvey.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Site/ZorvSiteGen.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvGroundQueries.h"
#include "ZorvTerrain/Public/ZorvOp.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// SlotCheck is written first by the game's own save; WriteOldSave then reads that file back and
// derives SlotOld from it.
const char* const SlotCheck = "DepthCheck";
const char* const SlotOld = "DepthOld";

// The authored chambers and the depth (m below 0 m) each is named after.
struct FNamedDepth
{
    const char* Tag;
    float DepthM;
};
// Tag must equal a chamber's tag in the generated config. CheckSiteZero looks up each row on each
// seed, and a row without a chamber fails the fit check.
constexpr FNamedDepth NamedDepths[] = {{"PumpRoom", 7.f},   {"OldAdit", 18.f},      {"SurveyStation3", 30.f}, {"Grotto", 70.f},
                                       {"OldCage", 120.f},  {"LowdownCamp", 225.f}, {"ThePour", 280.f},       {"TheFloor", 300.f},
                                       {"BlackSite", 450.f}, {"Marjorie", 600.f}};

// What the run keeps between ticks; one run per process.
struct FDepthRun
{
    // Holds two different points in turn: the ground under the dig spot in step 0, then the
    // worker's own location from step 1 on, which stays the fixed centre of the dig while he
    // sinks.
    FVector SpotWorld = FVector::ZeroVector;
    float StartFeetZ = 0.f;
    // Height of the dig spot's ground above 0 m, so a worker standing there should read about
    // minus this as his depth.
    float SpotHeightM = 0.f;
    float StartExcavatedM3 = 0.f;
    int64 StartBalanceCents = 0;
    // Starts at -1 so that the very first sweep, number 0, already counts as new.
    int32 LastPileSweep = -1;
    // Carries the result of the pad Y press to a later tick, where it is judged together with the
    // pad B press.
    bool bViewOpenAfterPadY = false;
};

// The state is built on first use and nothing resets it, so values noted in one step are still
// there for the checks of a later one.
FDepthRun& Run()
{
    static FDepthRun State;
    return State;
}

// Everything a tick works with, found afresh each tick.
struct FDepthWorld
{
    AZorvGameState* GameState = nullptr;
    AZorvSiteTerrain* Site = nullptr;
    AZorvHUD* HUD = nullptr;
    AZorvGameMode* GameMode = nullptr;
};

// Points into the HUD itself, so the result is good only as long as the HUD is; callers have to
// handle null.
FZorvSurveyPanels* SurveyOf(AZorvHUD* HUD) { return HUD ? &HUD->ShiftReportPanel.Survey : nullptr; }

// The report's depth map is rendered on the worker pool, so on a loaded machine it can land well
// after the report opens: wait for this report's picture, but no longer than 30 s.
bool ReportMapSettled(AZorvAutoTest& R, const FDepthWorld& W)
{
    if (!R.After(3.5f))
    {
        return false;
    }
    const FZorvSurveyPanels* Panels = SurveyOf(W.HUD);
    // Comparing the times keeps the picture of an earlier shift's report from passing as this
    // one's. After 30 s the answer is true even without a picture, so the run moves on and the
    // report checks record the failure instead of the step hanging.
    const bool bReady = Panels && Panels->ReportSurveyInfo && Panels->ReportSurveyTime == W.GameState->ShiftSummaryAt;
    return bReady || R.After(30.f);
}

// Clears the velocity first, so that speed from an earlier fall is not carried on at the new
// place.
void Teleport(AZorvCharacter* Character, const FVector& Location)
{
    if (UCharacterMovementComponent* Move = Character->GetCharacterMovement())
    {
        Move->Velocity = FVector::ZeroVector;
    }
    Character->SetActorLocation(Location, false, nullptr, ETeleportType::TeleportPhysics);
}

// The box cut every edit of the scenario makes: any ground, the explosive's tool class.
void BoxCut(AZorvSiteTerrain* Site, const FVector& LocalCentre, const FVector& HalfExtents)
{
    FZorvOp Op;
    Op.Shape = EZorvOpShape::Box;
    Op.Center = LocalCentre;
    Op.HalfExtents = HalfExtents;
    Op.Strength = 254;
    Op.Power = 1000;
    Op.Tier = 99;
    Op.ToolClass = uint8(EZorvToolClass::Explosive);
    Site->ApplyOpAuthority(Op);
}

FVector ToLocal(const AActor* Terrain, const FVector& World) { return Terrain->GetActorTransform().InverseTransformPosition(World); }

// The claim centre at the ground's base height, world cm.
FVector ClaimCentreWorld(const AZorvSiteTerrain* Site)
{
    // Voxels are 25 cm wide and the extra 12.5 cm picks the middle of the column: voxel 10 gives
    // 262.5 cm. The height is the configured base, not the actual ground there, so take the result
    // as an X, Y position.
    const FIntPoint C = Site->Config.ClaimCenterVoxel;
    return ZorvDepth::TerrainToWorld(Site, FVector(C.X * 25.0 + 12.5, C.Y * 25.0 + 12.5, Site->Config.SurfaceBaseZ));
}

// The survey cell's floor under a world point, world cm; none without survey or cell.
TOptional<float> SurveyFloorWorldZ(const AZorvGameState* GameState, const AZorvSiteTerrain* Site, const FVector& World)
{
    const FZorvDepthSurvey* Survey = GameState->DepthSurvey.get();
    // The lookup yields null when no cell covers the point, so a missing survey and a missing cell
    // end in the same empty result.
    const FZorvSurveySpan* Span = Survey ? ZorvAutoTestDepth::FindSurveyCellAt(*Survey, Site, World) : nullptr;
    if (!Span)
    {
        return {};
    }
    // The span stores its floor in terrain height. The point's own local X and Y are kept and only
    // the height is swapped before going back to world space.
    const FVector Local = ToLocal(Site, World);
    return float(ZorvDepth::TerrainToWorld(Site, FVector(Local.X, Local.Y, Span->BottomCm)).Z);
}

// Depth of the claim hole's survey floor below 0 m, or -1 without survey or cell.
float ClaimHoleDepthM(const AZorvGameState* GameState, const AZorvSiteTerrain* Site)
{
    const TOptional<float> Floor = SurveyFloorWorldZ(GameState, Site, ClaimCentreWorld(Site));
    // Positive means below 0 m: with 0 m at -100 cm and a floor at -520 cm the result is 4.2. A
    // floor above 0 m comes out negative too, so callers treat anything under zero as no usable
    // hole.
    return Floor ? (GameState->GetSiteZeroZ() - *Floor) / 100.f : -1.f;
}

// The three scenario names this code answers to, in any letter case; StepDepth leaves every other
// name to its caller.
bool IsOurs(const FString& Name)
{
    return Str::EqualsIgnoreCase(Name, "depth") || Str::EqualsIgnoreCase(Name, "depthcheck") || Str::EqualsIgnoreCase(Name, "depthmigrate");
}

// --- "depth", step 0: where 0 m lies ---

void CheckSiteZero(AZorvAutoTest& R, AZorvCharacter* Pawn, const FDepthWorld& W)
{
    AZorvSiteTerrain* Site = W.Site;
    const FZorvTerrainConfig& Config = Site->Config;
    const float Zero = Site->SiteZeroLocalZ;
    const FIntPoint ZeroColumn = Site->SiteZeroColumn;
    // The terrain keeps 0 m in local height and the GameState in world height, so the terrain's
    // value is converted before the two are compared, with 1 cm of slack.
    R.Check(Site->bSiteZeroKnown && W.GameState->bSiteZeroSet &&
                std::fabs(W.GameState->SiteZeroZ - ZorvAutoTestDepth::SiteZeroWorldZ(Site)) < 1.f,
            Str::Printf("0 m is set when the site generates and the GameState carries it: %.1f cm at %.2f, %.2f m (seed %d)", Zero,
                        ZeroColumn.X * 0.25, ZeroColumn.Y * 0.25, W.GameState->SiteGen.Seed));

    const auto Surface = ZorvGroundQueries::MakeColumnSurfaceSampler(Config);
    float Lowest = std::numeric_limits<float>::max();
    // Every third column in both directions is one sample per 75 cm. The true lowest column can
    // fall between samples, so Lowest may end above Zero.
    for (int32 Y = Config.SiteMinVoxel.Y; Y < Config.SiteMaxVoxel.Y; Y += 3)
    {
        for (int32 X = Config.SiteMinVoxel.X; X < Config.SiteMaxVoxel.X; X += 3)
        {
            Lowest = std::min(Lowest, Surface(X, Y));
        }
    }
    const bool bInside = ZeroColumn.X >= Config.SiteMinVoxel.X && ZeroColumn.X < Config.SiteMaxVoxel.X && ZeroColumn.Y >= Config.SiteMinVoxel.Y &&
                         ZeroColumn.Y < Config.SiteMaxVoxel.Y;
    // The sweep can only disprove that 0 m is the lowest ground, so the zero column itself is
    // sampled as well and must lie exactly at 0 m, within 0.1 mm, inside the site's half-open
    // bounds.
    R.Check(bInside && Lowest >= Zero - 0.01f && std::fabs(Surface(ZeroColumn.X, ZeroColumn.Y) - Zero) <= 0.01f && Zero <= Config.SurfaceBaseZ,
            Str::Printf("0 m is the lowest natural ground of the site: a 75 cm sweep finds nothing lower (lowest %.1f cm), base surface %.0f cm",
                        Lowest, Config.SurfaceBaseZ));

    // The running site's own seed comes first, then three fixed ones. The seed count in the
    // messages below is a literal 4 and has to follow this list.
    const int32 Seeds[] = {W.GameState->SiteGen.Seed, 1337, 48213907, 777};
    FString ZeroList, Tightest;
    bool bDeterministic = true, bPiecesFit = true;
    int32 Found = 0;
    // Below any real miss, which is at least 0, so the first chamber found is recorded even when
    // it fits perfectly.
    float WorstMiss = -1.f;
    for (const int32 Seed : Seeds)
    {
        const FZorvTerrainConfig SeedConfig = Site->BuildSiteConfig(FZorvSiteGen::FromSeed(Seed));
        const float Z0 = ZorvGroundQueries::FindLowestSurface(SeedConfig);
        const float Again = ZorvGroundQueries::FindLowestSurface(SeedConfig);
        // Exact float equality is intended: the same config has to give the very same number
        // twice, not merely a close one.
        bDeterministic = bDeterministic && Z0 == Again;
        ZeroList += Str::Printf(" %d:%.1f", Seed, Z0);
        for (const FNamedDepth& Row : NamedDepths)
        {
            const auto Chamber = std::find_if(SeedConfig.Chambers.begin(), SeedConfig.Chambers.end(),
                                              [&Row](const FZorvChamber& C) { return C.Tag == FName(Row.Tag); });
            if (Chamber == SeedConfig.Chambers.end())
            {
                Tightest += Str::Printf(" %s missing;", Row.Tag);
                // A missing chamber counts as a failed fit, and the loop goes on so that the other
                // rows are still measured.
                bPiecesFit = false;
                continue;
            }
            ++Found;
            // Top and Bottom are depths in m, growing downwards. With 0 m at 0 cm, a centre at
            // -3000 cm and a half height of 200 cm, the chamber spans 28 to 32 m.
            const float Top = float((Z0 - (Chamber->Center.Z + Chamber->HalfExtents.Z)) / 100.0);
            const float Bottom = float((Z0 - (Chamber->Center.Z - Chamber->HalfExtents.Z)) / 100.0);
            // Zero when the named depth lies inside the span, otherwise the distance to the nearer
            // end. For a span of 28 to 32 m, a depth of 30 gives 0 and a depth of 33.5 gives 1.5,
            // which is over the 1 m allowed.
            const float Miss = std::max({Top - Row.DepthM, 0.f, Row.DepthM - Bottom});
            bPiecesFit = bPiecesFit && Miss <= 1.f;
            if (Miss >= WorstMiss)
            {
                WorstMiss = Miss;
                Tightest = Str::Printf("%s %.0f m spans %.1f-%.1f m", Row.Tag, Row.DepthM, Top, Bottom);
            }
        }
    }
    UE_LOG(LogZorvane, Display, "AUTOTEST depth zeros (seed:cm):%s", ZeroList.c_str());
    R.Check(bDeterministic, Str::Printf("0 m is deterministic on %d seeds (computed twice each):%s", 4, ZeroList.c_str()));
    R.Check(bPiecesFit, Str::Printf("every named depth (%d checks over %d seeds) falls inside its set piece, within 1 m; tightest: %s", Found, 4,
                                    Tightest.c_str()));
    // Ties the two references together: chamber depths are judged from 0 m, so a 0 m far from the
    // base surface would shift every set piece against its name.
    R.Check(std::fabs(Zero - Config.SurfaceBaseZ) <= 100.f,
            Str::Printf("the set pieces were laid against the base surface; 0 m sits %.2f m below it (under 1 m: they stay where they are)",
                        (Config.SurfaceBaseZ - Zero) / 100.f));

    // The dig spot: the lowest ground away from the site's edge, the first of equals.
    float Best = std::numeric_limits<float>::max();
    FIntPoint BestColumn(0, 0);
    // Unlike the 75 cm sweep this visits every column, leaving out 12 columns, or 3 m, along each
    // side. The strict comparison below keeps the first column found among equals, so a given site
    // yields the same spot each run.
    for (int32 Y = Config.SiteMinVoxel.Y + 12; Y < Config.SiteMaxVoxel.Y - 12; ++Y)
    {
        for (int32 X = Config.SiteMinVoxel.X + 12; X < Config.SiteMaxVoxel.X - 12; ++X)
        {
            const float H = Surface(X, Y);
            if (H < Best)
            {
                Best = H;
                BestColumn = FIntPoint(X, Y);
            }
        }
    }
    FDepthRun& S = Run();
    // Kept for step 1, which compares it with the depth the worker reads while standing there.
    S.SpotHeightM = (Best - Zero) / 100.f;
    UE_LOG(LogZorvane, Display, "AUTOTEST depth dig spot %.2f, %.2f m: ground %.1f cm, %.2f m above 0 m", BestColumn.X * 0.25, BestColumn.Y * 0.25,
           Best, S.SpotHeightM);
    // The worker stands on the column's own sample point: a floor bite centres on the nearest
    // grid point, so straight-down bites take the column under his feet. From the middle of a
    // cell they would all snap to one of its corners and leave the other three standing.
    const FVector Column = ZorvDepth::TerrainToWorld(Site, FVector(BestColumn.X * 25.0, BestColumn.Y * 25.0, 0.0));
    // The height comes from a trace against the world, not from the sampler, so the worker is
    // placed on the collision he will really stand on. He is passed in so that the trace ignores
    // his own body.
    S.SpotWorld = ZorvAutoTestDepth::DepthGroundZ(R.GetWorld(), Pawn, Column.X, Column.Y);

    Pawn->ExtendFallGrace(5.f);
    // The actor's location is the middle of the capsule, so it goes half a capsule above the
    // ground, plus 5 cm to keep the capsule from starting inside the floor.
    const float HalfHeight = Pawn->Capsule ? Pawn->Capsule->GetScaledCapsuleHalfHeight() : AZorvCharacter::CapsuleHalfHeightCm;
    Teleport(Pawn, S.SpotWorld + FVector(0, 0, HalfHeight + 5.f));
    if (Pawn->Inventory)
    {
        // Selects the tool that the held primary action of steps 1 and 2 will use.
        Pawn->Inventory->SetActiveSlot(0);
    }
}

// The report checks of a shift end: the survey in the report, its 3D map and a picture of it.
const FZorvDepthMapInfo* CheckDailyReport(AZorvAutoTest& R, const FDepthWorld& W, const FString& Tag)
{
    const FZorvShiftReport& Report = W.GameState->LastShiftReport;
    FZorvDepthSurvey Decoded;
    // Decodes the bytes the report carries, not the GameState's live survey, so the check covers
    // what a reader of the report would get.
    const bool bDecoded = Decoded.LoadBlob(Report.Survey.Bytes);
    R.Check(W.GameState->bShiftReportOpen && bDecoded && Decoded.NumCells() > 0,
            Str::Printf("%s: the DAILY SITE REPORT carries the depth survey (%d bytes, %d cells of %.0f cm)", Tag.c_str(),
                        int32(Report.Survey.Bytes.size()), Decoded.NumCells(), Decoded.CellCm));

    FZorvSurveyPanels* Panels = SurveyOf(W.HUD);
    const FZorvDepthMapInfo* Info = Panels ? Panels->ReportSurveyInfo.get() : nullptr;
    const bool bTexture = Panels && Panels->ReportSurveyTexture;
    // Shown and hidden cells must add up to the whole survey: a cell may lie outside the frame,
    // but none may be lost between the report and its map.
    R.Check(bTexture && Info && Info->ShownCells + Info->HiddenCells == Decoded.NumCells() && !Info->bEmpty && Info->Labels.size() >= 2,
            Str::Printf("%s: the 3D depth map is drawn (%d cells framed, %d elsewhere, %d dug today, deepest %.1f m, heights x%.2f, %d ruler ticks)",
                        Tag.c_str(), Info ? Info->ShownCells : -1, Info ? Info->HiddenCells : -1, Info ? Info->DugTodayCells : -1,
                        Info ? Info->MaxDepthM : -1.f, Info ? Info->HeightScale : 0.f, Info ? int32(Info->Labels.size()) : 0));

    // The same cells once more, for the file beside the screenshots.
    TArray<FZorvSurveyCell> Cells;
    Decoded.GetCells(Cells);
    // Cell heights are in terrain space, so the world height of 0 m is brought into the same space
    // before rendering.
    const float ZeroLocal = float(ToLocal(W.Site, FVector(0, 0, W.GameState->GetSiteZeroZ())).Z);
    FZorvDepthMapInfo FileInfo;
    TArray<FColor> Pixels;
    constexpr int32 Width = FZorvSurveyPanels::CardWidth, Height = FZorvSurveyPanels::CardHeight;
    ZorvDepthMap::Render(Cells, Decoded.CellCm, ZeroLocal, Width, Height, FileInfo, &Pixels);
    // Without a full picture no file is written, and no check depends on the file.
    if (Pixels.size() == size_t(Width) * size_t(Height))
    {
        FImage Image(Width, Height);
        // The map has transparent parts. They are laid over this paper colour so the file comes
        // out opaque.
        constexpr float Paper[3] = {251.f, 248.f, 241.f};
        for (int32 Y = 0; Y < Height; ++Y)
        {
            for (int32 X = 0; X < Width; ++X)
            {
                const FColor& P = Pixels[size_t(Y) * Width + X];
                const float A = P.A / 255.f;
                const float Channels[3] = {float(P.R), float(P.G), float(P.B)};
                uint8* Out = Image.At(X, Y);
                for (int32 I = 0; I < 3; ++I)
                {
                    // Ordinary alpha blending: a black pixel with alpha 128 over the red paper
                    // value 251 gives about 125, and alpha 0 gives the bare paper. Fully opaque
                    // pixels are copied without the arithmetic.
                    Out[I] = P.A < 255 ? uint8(Channels[I] * A + (1.f - A) * Paper[I]) : uint8(Channels[I]);
                }
                Out[3] = 255;
            }
        }
        // Blanks become underscores for the file name: "day 1" is written as depth_map_day_1.png.
        FString FileTag = Tag;
        std::replace(FileTag.begin(), FileTag.end(), ' ', '_');
        FFileManager::Get().MakeDirectory(R.ShotDir, true);
        FFileManager::Get().SaveArrayToFile(FPngCodec::Encode(Image), R.ShotDir + "/depth_map_" + FileTag + ".png");
    }
    // Still owned by the survey panels and null when the report has no map. Callers use it within
    // the same tick and test it first.
    return Info;
}

// The old way: the same site without depth model, zero, survey or day records.
bool WriteOldSave()
{
    TArray<uint8> Bytes;
    if (!FFileManager::Get().LoadFileToArray(Bytes, ZorvSaveSlot::SaveFilePath(SlotCheck)))
    {
        return false;
    }
    UZorvSaveGame* Save = Cast<UZorvSaveGame>(UGameplayStatics::LoadGameFromMemory(Bytes));
    if (!Save)
    {
        return false;
    }
    Save->DepthModel = 0;
    Save->SiteZeroZ = 0.f;
    // The shaft floor is deliberately deeper than the recorded 3 m, so that "depthmigrate" can
    // tell which of the two became the record: it expects 9.5 m. FootageRecordM is left as saved,
    // at 7, to show that no footage is paid again.
    Save->ShaftFloorM = 9.5f;
    Save->DeepestM = 3.0f;
    Save->ShiftDeepestM = 0.f;
    Save->DayStartDeepestM = 0.f;
    Save->DepthSurvey.clear();
    // Old saves were never sealed: neither the mark in the record nor the check at the end.
    Save->SealMark = 0;
    TArray<uint8> Out;
    // The file is written only if the record could be turned into bytes first.
    return UGameplayStatics::SaveGameToMemory(Save, Out) && FFileManager::Get().SaveArrayToFile(Out, ZorvSaveSlot::SaveFilePath(SlotOld));
}

// The steps depend on each other's results: step 0 picks the spot, 1 to 3 dig there, 3 and 4 take
// the claim to 4.2 m, 5 reads the first report, 6 to 8 repeat it for day 2 at 7 m, 9 works the
// full-size survey while that report is still open, and 10 clocks in and saves. Moving one step
// changes the figures the later checks expect.
void StepFirstLaunch(AZorvAutoTest& R, AZorvCharacter* Pawn, AZorvPlayerController* Controller, const FDepthWorld& W, bool bFirstTick)
{
    FDepthRun& S = Run();
    AZorvGameState* GS = W.GameState;
    switch (R.Step)
    {
    case 0:
        // Waits for the voxel world as well as the time, because later steps dereference it
        // without another test.
        if (R.After(4.f) && W.Site->VoxelWorld)
        {
            CheckSiteZero(R, Pawn, W);
            R.NextStep();
        }
        break;
    case 1:
        if (R.After(2.f))
        {
            // Depth is positive downwards, so ground 0.30 m above 0 m reads -0.30 and the sum with
            // SpotHeightM is near zero. The crew's record must not have grown from standing on the
            // surface.
            const float D = ZorvDepth::GetActorDepthBelowZeroM(Pawn);
            R.Check(std::fabs(D + S.SpotHeightM) < 0.2f && D < 0.15f && GS->DeepestM < 0.15f,
                    Str::Printf("standing on the lowest ground away from the edge reads %.2f m (the ground there is %.2f m above 0 m); the crew's depth "
                                "is still %.2f m",
                                D, S.SpotHeightM, GS->DeepestM));
            AZorvAutoTest::LookAt(Pawn, S.SpotWorld + FVector(400, 0, 60));
            R.Shot("00_zero_spot");
            // The state before the first bite. It has to be noted ahead of the primary action,
            // since step 3 reports the dug depth and volume as differences from it.
            S.StartFeetZ = float(ZorvAutoTestDepth::FeetZ(Pawn));
            S.SpotWorld = Pawn->GetActorLocation();
            S.StartExcavatedM3 = GS->TotalExcavatedM3;
            // Pressed here and held through the whole of step 2, which releases it after 30 s.
            Pawn->OnPrimaryStarted();
            R.NextStep();
        }
        break;
    case 2:
    {
        // The aim changes every 0.6 s in rounds of seven: once straight down, then six points 60
        // degrees apart on a 34 cm circle. This widens the hole enough for the worker to sink into
        // it.
        const int32 K = int32(std::floor(R.StepTime / 0.6f));
        // Aims 15 cm below the feet where they are now, so the target goes down with the worker.
        FVector Target(S.SpotWorld.X, S.SpotWorld.Y, ZorvAutoTestDepth::FeetZ(Pawn) - 15.0);
        if (K % 7 > 0)
        {
            // Each round is turned by a further 0.5 rad so its bites fall between the earlier
            // ones. For K = 9 that is the second point of the second round: 60 degrees plus about
            // 29, so 89 degrees.
            const double Angle = (K % 7 - 1) * 60.0 * UE_DOUBLE_PI / 180.0 + (K / 7) * 0.5;
            Target += FVector(34.0 * std::cos(Angle), 34.0 * std::sin(Angle), 0.0);
        }
        AZorvAutoTest::LookAt(Pawn, Target);
        // Every 2 s the piles within 160 cm of the spot are removed, so that dug-out material does
        // not gather in the hole and hold the worker up.
        const int32 Sweep = int32(std::floor(R.StepTime / 2.f));
        if (Sweep != S.LastPileSweep)
        {
            S.LastPileSweep = Sweep;
            TArray<AZorvPileActor*> Near;
            for (AZorvPileActor* Pile : TActorRange<AZorvPileActor>(R.GetWorld()))
            {
                if (FVector::Dist2D(Pile->GetActorLocation(), S.SpotWorld) < 160.0)
                {
                    Near.push_back(Pile);
                }
            }
            // Destroyed in a second loop, so that the actor range is not changed while it is being
            // walked.
            for (AZorvPileActor* Pile : Near)
            {
                Pile->Destroy();
            }
        }
        if (R.After(30.f))
        {
            // Ends the hold begun in step 1; step 3 then waits a moment so the worker has come to
            // rest before he is measured.
            Pawn->OnPrimaryCompleted();
            R.NextStep();
        }
        break;
    }
    case 3:
        if (R.After(1.5f))
        {
            // In this step D is the world height of the feet in cm, not a depth as in steps 1 and
            // 4. E is the depth in m: with 0 m at -50 and the feet at -120, E is 0.7.
            const float D = float(ZorvAutoTestDepth::FeetZ(Pawn));
            const float E = (GS->GetSiteZeroZ() - D) / 100.f;
            R.Check(E > 0.1f, Str::Printf("digging takes you below 0 m: %.2f m down from the lowest ground with the starter shovel (%.0f L out), the "
                                          "floor you stand on is %.2f m below 0 m",
                                          (S.StartFeetZ - D) / 100.f, (GS->TotalExcavatedM3 - S.StartExcavatedM3) * 1000.f, E));
            const AZorvPlayerState* PS = Controller->GetPlayerState<AZorvPlayerState>();
            const float Mine = PS ? PS->DeepestM : -1.f;
            // On the first shift the crew's, the player's and today's record all come from the
            // same dig, so the three must agree within 6 cm and match the feet within 30 cm.
            R.Check(GS->DeepestM >= E - 0.3f && GS->DeepestM <= E + 0.3f && PS && std::fabs(Mine - GS->DeepestM) <= 0.06f &&
                        std::fabs(GS->ShiftDeepestM - GS->DeepestM) <= 0.06f,
                    Str::Printf("the crew's depth is the deepest floor stood on: crew %.2f m, you %.2f m, today %.2f m (feet %.2f m below 0 m)",
                                GS->DeepestM, Mine, GS->ShiftDeepestM, E));
            // Footage counts whole metres: a record of 0.7 m pays 0, and 4.2 m pays 4.
            R.Check(GS->FootageRecordM == int32(std::floor(GS->DeepestM)),
                    Str::Printf("footage paid to %d m (crew %.2f m)", GS->FootageRecordM, GS->DeepestM));
            const TOptional<float> Floor = SurveyFloorWorldZ(GS, W.Site, S.SpotWorld);
            const int32 CellCount = GS->DepthSurvey ? GS->DepthSurvey->NumCells() : 0;
            // The cell's floor may lie up to 40 cm above the feet and still pass, since one cell
            // stands for more ground than the point stood on.
            R.Check(Floor && *Floor <= D + 40.f, Str::Printf("the survey followed the shovel: %d cells, the hole's cell floor %.0f cm (your feet %.0f cm)",
                                                             CellCount, Floor ? *Floor : 0.f, D));
            R.Shot("01_dug_down");
            // Noted before the shaft goes down, so that step 4 sees the footage pay as a rise.
            S.StartBalanceCents = GS->BalanceCents;
            // Takes the claim's hole to 4.2 m below 0 m with the worker passed along; step 4
            // expects him to be standing there.
            GS->SinkShaftToDepth(4.2f, Pawn);
            const FVector Q = ToLocal(W.Site, ClaimCentreWorld(W.Site));
            const float Surface = ZorvGroundQueries::GetSurfaceHeightCm(*W.Site->VoxelWorld, float(Q.X - 330.0), float(Q.Y));
            // A second cut beside the claim, centred 3.3 m to the -X side. Its centre is 45 cm
            // under the surface with a half height of 65 cm, so it reaches from 20 cm above the
            // ground to 110 cm below and is open at the top.
            BoxCut(W.Site, FVector(Q.X - 330.0, Q.Y - 60.0, Surface - 45.0), FVector(110, 160, 65));
            R.NextStep();
        }
        break;
    case 4:
        if (R.After(1.f))
        {
            AZorvAutoTest::LookAt(Pawn, Pawn->GetActorLocation() + FVector(300, 100, 250));
        }
        if (R.After(2.f))
        {
            const float D = ZorvDepth::GetActorDepthBelowZeroM(Pawn);
            // About 4.2 m, but the footage condition is stricter at the low end: a crew depth of
            // 3.97 m would pass the range and still floor to 3.
            R.Check(GS->DeepestM > 3.95f && GS->DeepestM < 4.45f && GS->FootageRecordM == 4 && GS->BalanceCents > S.StartBalanceCents,
                    Str::Printf("a hole anywhere on the site counts: standing 4.2 m below 0 m at the claim -> crew %.2f m (you %.2f m), footage to %d m "
                                "(+$%.2f)",
                                GS->DeepestM, D, GS->FootageRecordM, (GS->BalanceCents - S.StartBalanceCents) / 100.0));
            const float Claim = ClaimHoleDepthM(GS, W.Site);
            // Tests the sign first because -1 stands for a missing survey or cell.
            R.Check(Claim >= 0.f && std::fabs(Claim - 4.2f) <= 0.3f, Str::Printf("the survey has the claim hole's floor at %.2f m below 0 m", Claim));
            R.Shot("02_hud_depth");
            Controller->ServerCheat("endshift", FString());
            R.NextStep();
        }
        break;
    case 5:
        if (ReportMapSettled(R, W))
        {
            const FZorvDepthMapInfo* Info = CheckDailyReport(R, W, "day 1");
            const FZorvShiftReport& Rep = GS->LastShiftReport;
            // On the first day the record began at zero, so today's depth and the deepest ever
            // must be the same figure.
            R.Check(std::fabs(Rep.DeepestTodayM - Rep.DeepestEverM) <= 0.05f && Rep.DeepestEverM > 3.9f && Rep.DeepestAtDayStartM < 0.01f &&
                        Rep.ClodsMoved > 0,
                    Str::Printf("day 1 figures: deepest today %.1f m, ever %.1f m, %.1f m when the day began, %d clods moved", Rep.DeepestTodayM,
                                Rep.DeepestEverM, Rep.DeepestAtDayStartM, Rep.ClodsMoved));
            // No earlier shift has dug anything, so each cell on the map must be highlighted. Day
            // 2 is the contrast, where only a part may be.
            R.Check(Info && Info->DugTodayCells == Info->ShownCells,
                    Str::Printf("day 1: everything was dug today (%d of %d cells highlighted)", Info ? Info->DugTodayCells : -1,
                                Info ? Info->ShownCells : -1));
            // The day has already turned over while the report is still open: the record becomes
            // the new day's starting depth and today's depth drops back to zero.
            R.Check(GS->Day == 2 && std::fabs(GS->DayStartDeepestM - GS->DeepestM) <= 0.01f && GS->ShiftDeepestM < 0.01f,
                    Str::Printf("day 2 starts from the record: %.2f m (today %.2f m until someone clocks in and stands somewhere)", GS->DayStartDeepestM,
                                GS->ShiftDeepestM));
            R.Shot("03_report_day1");
            R.NextStep();
        }
        break;
    case 6:
        if (R.After(1.f))
        {
            W.HUD->NotifyHitBoxClick(FName("Shift_Continue"));
            // Looked at in the same tick as the click, so the report has to close at once.
            R.Check(!GS->bShiftReportOpen, "CLOCK IN: day 2");
            R.NextStep();
        }
        break;
    case 7:
        // Once per step: repeating the cuts each tick would only dig the same ground again and
        // take the balance anew.
        if (bFirstTick)
        {
            S.StartBalanceCents = GS->BalanceCents;
            GS->SinkShaftToDepth(7.f, Pawn);
            const FVector L = ToLocal(W.Site, ClaimCentreWorld(W.Site));
            const FVector Z = ToLocal(W.Site, FVector(0, 0, GS->GetSiteZeroZ()));
            // The box's floor lies at the 7 m level and its roof at 5 m, being centred 1 m above
            // the floor with a half height of 1 m. It runs from 80 to 680 cm beyond the claim
            // centre in X, a drift leading off the shaft.
            BoxCut(W.Site, FVector(L.X + 380.0, L.Y + 40.0, (Z.Z - 700.0) + 100.0), FVector(300, 90, 100));
        }
        if (R.After(2.f))
        {
            R.Check(GS->DeepestM > 6.75f && GS->DeepestM < 7.25f && GS->FootageRecordM == 7 && GS->ShiftDeepestM > 6.75f,
                    Str::Printf("day 2: the hole goes on to 7 m: crew %.2f m, today %.2f m, footage to %d m", GS->DeepestM, GS->ShiftDeepestM,
                                GS->FootageRecordM));
            Controller->ServerCheat("endshift", FString());
            R.NextStep();
        }
        break;
    case 8:
        if (ReportMapSettled(R, W))
        {
            const FZorvDepthMapInfo* Info = CheckDailyReport(R, W, "day 2");
            const FZorvShiftReport& Rep = GS->LastShiftReport;
            // The starting figure must be yesterday's 4.2 m, not the new 7 m; the growth is then
            // about 2.8 m, against the 2.5 m required.
            R.Check(std::fabs(Rep.DeepestAtDayStartM - 4.2f) < 0.3f && Rep.DeepestEverM > 6.75f && Rep.DeepestEverM - Rep.DeepestAtDayStartM > 2.5f,
                    Str::Printf("day 2 figures: %.1f m yesterday, %.1f m now: +%.1f m since yesterday; deepest today %.1f m", Rep.DeepestAtDayStartM,
                                Rep.DeepestEverM, Rep.DeepestEverM - Rep.DeepestAtDayStartM, Rep.DeepestTodayM));
            // Strictly between none and all: yesterday's cells must be on the map without being
            // highlighted.
            R.Check(Info && Info->DugTodayCells > 0 && Info->DugTodayCells < Info->ShownCells,
                    Str::Printf("day 2 highlights only today's digging: %d of %d cells", Info ? Info->DugTodayCells : -1, Info ? Info->ShownCells : -1));
            R.Shot("04_report_day2");
            R.NextStep();
        }
        break;
    case 9:
    {
        FZorvSurveyPanels* Panels = SurveyOf(W.HUD);
        // Used for the mouse click near the end of this step; the size stands when there is no
        // active viewport.
        int32 ViewW = 1920, ViewH = 1080;
        if (FGameViewport* Viewport = FGameViewport::GetActive())
        {
            ViewW = Viewport->GetRenderer().GetWidth();
            ViewH = Viewport->GetRenderer().GetHeight();
        }
        // Reads the flag afresh at each call, since the key presses and clicks below change it in
        // between.
        const auto IsOpen = [Panels] { return Panels && Panels->bSurveyFullOpen; };
        if (bFirstTick)
        {
            // From here the step is a timeline: each input is sent at one moment and its effect is
            // judged at a later one, so the times have to keep their order and their gaps.
            ZorvUI::SimulateKeyPress(EKeys::M);
        }
        if (R.AtTime(0.4f))
        {
            // The sheet's picture renders on the worker pool and goes in on a later frame: the
            // check looks at it once the render under way is done.
            if (Panels)
            {
                Panels->FinishPendingRenders();
            }
            const FZorvDepthMapInfo* Full = Panels ? Panels->SurveyFullInfo.get() : nullptr;
            const bool bTexture = Panels && Panels->SurveyFullTexture;
            R.Check(IsOpen() && bTexture && Full && Full->ShownCells > 0,
                    Str::Printf("[M] opens the survey full size (%d cells on a %d x %d map)", Full ? Full->ShownCells : -1,
                                bTexture ? FZorvSurveyPanels::FullWidth : 0, bTexture ? FZorvSurveyPanels::FullHeight : 0));
        }
        if (R.AtTime(1.f))
        {
            R.Shot("05_survey_full");
        }
        if (R.AtTime(1.3f))
        {
            ZorvUI::SimulateKeyPress(EKeys::Escape);
        }
        // The pad keys go one frame apart each: a press is seen on the frame after it is sent.
        if (R.AtTime(1.6f))
        {
            // Escape must be used up by the survey alone. It must neither reach the report
            // underneath nor open the pause menu.
            R.Check(!IsOpen() && GS->bShiftReportOpen && !Controller->bPauseMenuOpen, "Esc closes it (the report stays up, no pause menu)");
            ZorvAutoTestDepth::PressKeyOnController(Controller, EKeys::Gamepad_FaceButton_Top);
        }
        if (R.AtTime(1.7f))
        {
            // The state has to be caught before pad B is sent, because B closes the sheet again.
            // The check a moment later needs both halves.
            S.bViewOpenAfterPadY = IsOpen();
            ZorvAutoTestDepth::PressKeyOnController(Controller, EKeys::Gamepad_FaceButton_Right);
        }
        if (R.AtTime(1.8f))
        {
            R.Check(S.bViewOpenAfterPadY && !IsOpen(), "pad Y opens it, pad B closes it");
            // Opens the sheet once more so that Enter has something to close; with the sheet shut,
            // Enter could act on the report instead.
            ZorvUI::SimulateKeyPress(EKeys::M);
        }
        if (R.AtTime(1.9f))
        {
            ZorvUI::SimulateKeyPress(EKeys::Enter);
        }
        if (R.AtTime(2.2f))
        {
            R.Check(!IsOpen() && GS->bShiftReportOpen, "Enter closes it and does not clock in");
        }
        if (R.AtTime(2.4f))
        {
            R.Check(ZorvAutoTestUi::ClickHitBox(W.HUD, FName("Shift_Survey")), "the survey card is on screen to be clicked");
        }
        if (R.AtTime(2.8f))
        {
            R.Check(IsOpen(), "a mouse click on the survey card opens it");
            // Below the middle of the screen: at 1920 x 1080 that is about (960, 670).
            ZorvAutoTestUi::ClickAt(FVector2D(ViewW * 0.5, ViewH * 0.62));
        }
        if (R.AtTime(3.2f))
        {
            R.Check(!IsOpen() && GS->bShiftReportOpen, "a mouse click anywhere closes it (the report stays up)");
        }
        if (R.After(3.4f))
        {
            R.NextStep();
        }
        break;
    }
    case 10:
        if (R.AtTime(1.f))
        {
            // Clocks in for the next day before saving, through a real click on the box rather
            // than the direct notification used in step 6.
            ZorvAutoTestUi::ClickHitBox(W.HUD, FName("Shift_Continue"));
        }
        if (R.After(2.f))
        {
            const TOptional<FZorvSaveSlot> Slot = FZorvSaveSlot::Make(SlotCheck);
            // An invalid slot name gives no slot, which fails the check without calling the save.
            R.Check(Slot && W.GameMode->SaveWorld(*Slot, true, false), "saved slot DepthCheck");
            // Has to follow the save above, whose file it reads.
            R.Check(WriteOldSave(), "wrote slot DepthOld: the same site saved the old way (shaft floor 9.5 m, record 3 m, no survey)");
            R.Finish();
        }
        break;
    default: break;
    }
}

// Does no loading of its own: it judges the site as it stands once the terrain is there. Both
// variants share the steps and differ in the records they expect.
void StepSecondLaunch(AZorvAutoTest& R, AZorvPlayerController* Controller, const FDepthWorld& W)
{
    AZorvGameState* GS = W.GameState;
    const bool bMigrate = Str::EqualsIgnoreCase(R.Scenario, "depthmigrate");
    switch (R.Step)
    {
    case 0:
        if (R.After(5.f) && W.Site->VoxelWorld)
        {
            const float N = ClaimHoleDepthM(GS, W.Site);
            // A negative depth means that no survey cell was found at the claim, which must fail
            // the checks below whatever the distance to 7 m.
            const bool bClaimCell = N >= 0.f;
            const FZorvDepthSurvey* Survey = GS->DepthSurvey.get();
            const int32 Cells = Survey ? Survey->NumCells() : 0;
            R.Check(GS->bSiteZeroSet && std::fabs(GS->SiteZeroZ - ZorvAutoTestDepth::SiteZeroWorldZ(W.Site)) < 1.f,
                    Str::Printf("after the load 0 m is %.1f cm (the terrain's own: %.1f cm)", GS->SiteZeroZ, ZorvAutoTestDepth::SiteZeroWorldZ(W.Site)));
            if (!bMigrate)
            {
                // The save was made just after a shift had ended, so the day's starting depth
                // equals the record.
                R.Check(GS->DeepestM > 6.75f && std::fabs(GS->DayStartDeepestM - GS->DeepestM) <= 0.05f && GS->FootageRecordM == 7,
                        Str::Printf("the records come back: crew %.2f m, %.2f m when the day began, footage to %d m", GS->DeepestM, GS->DayStartDeepestM,
                                    GS->FootageRecordM));
                // Each surveyed cell should also have its floor at the start of the day, so the
                // baseline has as many entries as there are cells.
                const int32 DayStart = Survey ? int32(Survey->Baseline.size()) : 0;
                R.Check(bClaimCell && std::fabs(N - 7.f) < 0.3f && DayStart == Cells,
                        Str::Printf("the survey comes back from the save: %d cells, the claim hole at %.2f m, %d day-start floors", Cells, N, DayStart));
            }
            else
            {
                // The old save held a day start of 0, so 9.5 there shows it was set anew from the
                // record. Footage stays at 7 although 9.5 m would floor to 9.
                R.Check(std::fabs(GS->DeepestM - 9.5f) <= 0.01f && std::fabs(GS->DayStartDeepestM - 9.5f) <= 0.01f && GS->FootageRecordM == 7,
                        Str::Printf("an old save keeps its record (the shaft floor's 9.5 m over the 3 m stat): crew %.2f m, footage still to %d m (none "
                                    "paid twice)",
                                    GS->DeepestM, GS->FootageRecordM));
                // The save carried no survey and claimed 9.5 m, so finding 7 m here shows that the
                // cells come from the ground itself and not from the record.
                R.Check(bClaimCell && std::fabs(N - 7.f) < 0.3f,
                        Str::Printf("an old save's survey is rebuilt from the dug ground: %d cells, the claim hole at %.2f m", Cells, N));
            }
            Controller->ServerCheat("endshift", FString());
            R.NextStep();
        }
        break;
    case 1:
        if (ReportMapSettled(R, W))
        {
            const FZorvDepthMapInfo* Info = CheckDailyReport(R, W, bMigrate ? "old save" : "loaded");
            // Compares against the floors the day began with: with no digging since the load, a
            // single highlighted cell would mean that those floors were wrong.
            R.Check(Info && Info->DugTodayCells == 0,
                    Str::Printf("nothing was dug this shift, so nothing is highlighted (%d)", Info ? Info->DugTodayCells : -1));
            R.Shot("report");
            R.Finish();
        }
        break;
    default: break;
    }
}
} // namespace

namespace ZorvAutoTestDepth
{
double FeetZ(const AZorvCharacter* Pawn) { return ZorvDepth::GetFeetZ(Pawn); }

// Terrain-local 0 m turned into world height; without a site it gives 0, which cannot be told from
// a real zero at that height.
float SiteZeroWorldZ(const AZorvSiteTerrain* Site)
{
    return Site ? float(ZorvDepth::TerrainToWorld(Site, FVector(0, 0, Site->SiteZeroLocalZ)).Z) : 0.f;
}

// The result points into the survey's own map, so use it before the survey changes. Null means no
// terrain or no cell at that point.
const FZorvSurveySpan* FindSurveyCellAt(const FZorvDepthSurvey& Survey, const AZorvTerrainActor* Terrain, const FVector& World)
{
    if (!Terrain)
    {
        return nullptr;
    }
    const FVector Local = ToLocal(Terrain, World);
    // Two voxels make one cell of 50 cm. Plain division rounds towards zero and would put voxel -1
    // into cell 0; this rounds down, so -1 and -2 give cell -1 and -3 gives -2. A local X of -30
    // cm is voxel -2 and thus cell -1.
    const auto FloorDiv2 = [](int32 V) { return V >= 0 ? V / 2 : -((-V + 1) / 2); };
    const int32 CX = FloorDiv2(int32(std::floor(Local.X / 25.0)));
    const int32 CY = FloorDiv2(int32(std::floor(Local.Y / 25.0)));
    const auto It = Survey.Cells.find(FZorvDepthSurvey::FCellKey(CX, CY));
    return It == Survey.Cells.end() ? nullptr : &It->second;
}

// Looks straight down from 30 m above world height 0 to 30 m below it. Ground outside that range,
// like a missing world, gives height 0, and the caller is not told.
FVector DepthGroundZ(const UWorld* World, const AActor* Pawn, double X, double Y)
{
    if (!World)
    {
        return FVector(X, Y, 0.0);
    }
    FCollisionQueryParams Params(FName("DepthTestGround"), false);
    if (Pawn)
    {
        Params.AddIgnoredActor(uint64(Pawn->GetUniqueID()) + 1);
    }
    FHitResult Hit;
    if (World->LineTraceSingleByChannel(Hit, FVector(X, Y, 3000.0), FVector(X, Y, -3000.0), ECC_WorldStatic, Params))
    {
        return Hit.ImpactPoint;
    }
    return FVector(X, Y, 0.0);
}

// The press lasts one tick, so its effect can be seen on a later tick at the earliest. Without an
// input subsystem for the controller nothing happens.
void PressKeyOnController(AZorvPlayerController* Controller, const FKey& Key)
{
    // The controller reads its keys from its own input device, as the pad's events arrive.
    if (UEnhancedInputLocalPlayerSubsystem* Input = UEnhancedInputLocalPlayerSubsystem::Get(Controller))
    {
        Input->GetDeviceState().PressForOneTick(Key);
    }
}
} // namespace ZorvAutoTestDepth

// The result tells whether the scenario belongs here, not whether anything was done: false leaves
// it to the caller, true claims the tick even while the world is still incomplete.
bool AZorvAutoTest::StepDepth(AZorvCharacter* Character, AZorvPlayerController* Controller)
{
    if (!IsOurs(Scenario))
    {
        return false;
    }
    UWorld* World = GetWorld();
    FDepthWorld W;
    W.GameState = World ? World->GetGameState<AZorvGameState>() : nullptr;
    W.Site = Cast<AZorvSiteTerrain>(AZorvTerrainActor::FindTerrainActor(World));
    W.HUD = Controller ? Controller->GetHUD<AZorvHUD>() : nullptr;
    W.GameMode = World ? World->GetAuthGameMode<AZorvGameMode>() : nullptr;
    // True on the one tick where the step number differs from the last one seen. Steps 7 and 9 use
    // it for work that must happen once.
    const bool bFirstTick = LastSeenStep != Step;
    LastSeenStep = Step;
    // The helpers dereference most of these without asking again, so no step runs until all of
    // them exist.
    if (!Character || !Controller || !W.GameState || !W.Site || !W.HUD || !W.GameMode)
    {
        return true;
    }
    // Refilled each tick, so the worker cannot run short of air during the long stays below
    // ground.
    Character->Air = Character->AirMax;
    if (Str::EqualsIgnoreCase(Scenario, "depth"))
    {
        StepFirstLaunch(*this, Character, Controller, W, bFirstTick);
    }
    else
    {
        StepSecondLaunch(*this, Controller, W);
    }
    return true;
}
