/*
 * Puts a scenario's world into a known state: it fills hands, moves and turns the pawn, clicks the
 * planner, builds scaffolds, and spawns kits, vehicles, props and a camera. Item helpers build on
 * one another, from a tool lookup to an item to a filled slot, and kit helpers settle a position
 * first and then meet in one deferred spawn. Most helpers do nothing, or return an empty value,
 * when an actor they need is missing, so a scenario must check results it depends on. Progress
 * that spans ticks lives in objects the caller passes in, such as the scaffold tower.
 */
#include "Zorvane/Test/ZorvAutoTestSetup.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/CapsuleComponent.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/World/Controller.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Render/Components/SkeletalMesh.h"
#include "Engine/Render/Components/SkeletalMeshComponent.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/Render/Components/TextRenderComponent.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/HUD.h"
#include "Engine/World/World.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Zorvane/Player/ZorvLook.h"
#include "Zorvane/Haulage/ZorvHangingStage.h"
#include "Zorvane/Haulage/ZorvHeadframe.h"
#include "Zorvane/Haulage/ZorvHoistWinch.h"
#include "Zorvane/Rails/ZorvRail.h"
#include "Zorvane/Rails/ZorvSplinePlanner.h"
#include "Zorvane/Scaffold/ZorvBuilderComponent.h"
#include "Zorvane/Scaffold/ZorvScaffold.h"
#include "Zorvane/Building/ZorvPlaceable.h"
#include "Zorvane/Core/ZorvGameMode.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvToolStats.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Save/ZorvSavedPlayer.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvLookComponent.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Scaffold/ZorvScaffoldPiece.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestHelpers.h"
#include "Zorvane/Test/ZorvAutoTestProbes.h"
#include "Zorvane/Vehicles/ZorvVehicle.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <algorithm>
#include <cmath>

namespace ZorvAutoTest
{
const TArray<FZorvToolRow>& ToolsTable()
{
    // Built once on the first call, so the returned reference stays valid for the rest of the run.
    // Mesh names don't always follow the tool id: "ScaffoldKit" shows "SM_ScaffoldHammer". The
    // last column decides whether MakeRowItem fills the tool.
    static const TArray<FZorvToolRow> Rows = {
        {"Shovel", "SM_Shovel", false},
        {"Spade2", "SM_Spade2", false},
        {"Pickaxe", "SM_Pickaxe", false},
        {"Mattock", "SM_Mattock", false},
        {"Bucket", "SM_Bucket", true},
        {"BigBucket", "SM_BigBucket", true},
        {"Drill", "SM_Drill", false},
        {"Jackhammer", "SM_Jackhammer", false},
        {"PneumaticBreaker", "SM_PneumaticBreaker", false},
        {"ThermalLance", "SM_ThermalLance", false},
        {"ScaffoldKit", "SM_ScaffoldHammer", false},
        {"Scanner", "SM_Scanner", false},
        {"Scanner2", "SM_Scanner2", false},
        {"RecallBeacon", "SM_RecallBeacon", false},
        {"AirCanister", "SM_AirCanister", false},
    };
    return Rows;
}

UZorvToolDef* FindToolDef(const UZorvContentRegistry* Registry, FName ToolId) { return Registry ? Registry->FindTool(ToolId) : nullptr; }

FZorvItemInstance MakeToolItem(const UZorvContentRegistry* Registry, FName ToolId)
{
    UZorvToolDef* Tool = FindToolDef(Registry, ToolId);
    // An unknown id or a missing registry gives an item without a tool, which is what callers test
    // for.
    return Tool ? FZorvItemInstance::MakeTool(Tool) : FZorvItemInstance();
}

FZorvItemInstance MakeFilledItem(const UZorvContentRegistry* Registry, FName ToolId, FName ResourceId, float Litres)
{
    FZorvItemInstance Item = MakeToolItem(Registry, ToolId);
    // Registry needs no null check of its own below: Item.Tool is only set when the registry was
    // there to find it.
    if (Item.Tool && Litres > 0.f)
    {
        Item.Resource = Registry->FindResource(ResourceId);
        // An unknown resource leaves the amount at 0, so no item claims litres of nothing.
        Item.Amount = Item.Resource ? Litres : 0.f;
    }
    return Item;
}

FZorvItemInstance MakeRowItem(const UZorvContentRegistry* Registry, const FZorvToolRow& Row)
{
    // A filled row carries 18 litres of clay; the 0 of the other rows makes MakeFilledItem skip
    // the resource altogether.
    return MakeFilledItem(Registry, FName(Row.ToolId), FName("Clay"), Row.bFilled ? 18.f : 0.f);
}

void HoldItem(AZorvCharacter* Character, int32 Slot, const FZorvItemInstance& Item)
{
    if (!Character || !Character->Inventory)
    {
        return;
    }
    // The slot is filled before it is selected, so the selection meets the new item and not the
    // old one.
    Character->Inventory->SetSlot(Slot, Item);
    Character->Inventory->SetActiveSlot(Slot);
}

void GiveTool(const UZorvContentRegistry* Registry, AZorvCharacter* Character, FName ToolId, int32 Slot)
{
    // An unknown ToolId still writes the slot: whatever lay there is replaced by an empty item,
    // and the slot becomes active.
    HoldItem(Character, Slot, MakeToolItem(Registry, ToolId));
}

void LoadCharges(const UZorvContentRegistry* Registry, AZorvCharacter* Character, FName ToolId, int32 Count)
{
    FZorvItemInstance Charges = MakeToolItem(Registry, ToolId);
    // For charges the durability field carries how many are left, so Count replaces the value the
    // new item came with.
    Charges.Durability = Count;
    HoldItem(Character, 3, Charges);
}

FVector SurfacePoint(const UWorld* World, double X, double Y)
{
    // A miss gives height 0 at the same X and Y, which a caller can't tell from real ground at
    // height 0.
    return ProbeGround(World, FName(), EZorvProbeQuery::StaticChannel, EZorvProbeIgnore::Nothing, FVector(X, Y, 3000.0), FVector(X, Y, -3000.0))
        .value_or(FVector(X, Y, 0.0));
}

void SetGravityScale(AZorvCharacter* Character, float Scale)
{
    if (UCharacterMovementComponent* Move = Character ? Character->GetCharacterMovement() : nullptr)
    {
        Move->GravityScale = Scale;
    }
}

void ShowHud(AZorvPlayerController* Controller, bool bShow)
{
    if (AHUD* Hud = Controller ? Controller->GetHUD() : nullptr)
    {
        Hud->bShowHUD = bShow;
    }
}

bool ReadyForTour(UWorld* World, AZorvCharacter* Character, AZorvPlayerController* Controller)
{
    AZorvTerrainActor* Terrain = World ? AZorvTerrainActor::FindTerrainActor(World) : nullptr;
    AZorvGameState* GameState = World ? World->GetGameState<AZorvGameState>() : nullptr;
    // Everything required is tested before anything is changed, so a scenario can ask again on
    // later ticks until this turns true. The controller isn't required; without one only the HUD
    // step is skipped.
    if (!Terrain || !Terrain->VoxelWorld || !GameState || !Character)
    {
        return false;
    }
    GameState->bRelaxed = true;
    // Only the site terrain has rockfalls to turn off; any other terrain actor with a voxel world
    // is accepted as it is.
    if (AZorvSiteTerrain* Site = Cast<AZorvSiteTerrain>(Terrain))
    {
        Site->bRockfallsEnabled = false;
    }
    ShowHud(Controller, false);
    SetGravityScale(Character, 0.f);
    if (Character->Inventory)
    {
        Character->Inventory->SetActiveSlot(3);
    }
    return true;
}

void PlacePawn(AZorvCharacter* Character, const FVector& Point, const TOptional<FVector>& Target)
{
    if (!Character)
    {
        return;
    }
    // With a target the pawn is meant to hang at Point, so gravity goes off and stays off after
    // the call. Without one its gravity scale is left as it was.
    if (Target)
    {
        SetGravityScale(Character, 0.f);
    }
    if (UCharacterMovementComponent* Move = Character->GetCharacterMovement())
    {
        // Speed from before the move would otherwise carry the pawn away from Point.
        Move->Velocity = FVector::ZeroVector;
    }
    Character->SetActorLocation(Point, false, nullptr, ETeleportType::TeleportPhysics);
    // Turning comes after the move, since the direction to the target depends on where the pawn
    // stands.
    if (Target)
    {
        AZorvAutoTest::LookAt(Character, *Target);
    }
}

// Unlike PlacePawn this leaves velocity and gravity alone, so a moving or falling pawn goes on
// doing so from Place.
void TeleportAndLook(AZorvCharacter* Character, const FVector& Place, const FVector& Target)
{
    if (!Character)
    {
        return;
    }
    Character->SetActorLocation(Place, false, nullptr, ETeleportType::TeleportPhysics);
    AZorvAutoTest::LookAt(Character, Target);
}

void StandCharacterAt(AZorvCharacter* Character, const FVector& Point, float YawDeg)
{
    if (!Character)
    {
        return;
    }
    // Point is the ground and the actor's location lies above it: ground at Z 200 puts the actor
    // at Z 295.
    Character->SetActorLocationAndRotation(Point + FVector(0.0, 0.0, 95.0), FRotator(0.0, YawDeg, 0.0), false, nullptr, ETeleportType::TeleportPhysics);
    if (UCharacterMovementComponent* Move = Character->GetCharacterMovement())
    {
        Move->Velocity = FVector::ZeroVector;
    }
}

double PawnFeetZ(const AZorvCharacter* Character)
{
    if (!Character)
    {
        return 0.0;
    }
    const UCapsuleComponent* Capsule = Character->Capsule.Get();
    // The actor's location is the middle of the capsule, so the feet lie half a height below it.
    // With the middle at Z 300 and a half height of 90 they are at Z 210. The class constant
    // stands in when there is no capsule.
    const double Half = Capsule ? Capsule->GetScaledCapsuleHalfHeight() : double(AZorvCharacter::CapsuleHalfHeightCm);
    return Character->GetActorLocation().Z - Half;
}

void OpenTerminalAt(AZorvCharacter* Character, AZorvPlayerController* Controller, AActor* Terminal)
{
    if (!Character || !Terminal)
    {
        return;
    }
    const FVector T = Terminal->GetActorLocation();
    // The pawn stands 170 cm out along the terminal's forward vector, so it faces the front
    // whichever way the terminal is turned.
    PlacePawn(Character, T + Terminal->GetActorForwardVector() * 170.0 + FVector(0.0, 0.0, 100.0));
    AZorvAutoTest::LookAt(Character, T + FVector(0.0, 0.0, 120.0));
    if (Controller)
    {
        Controller->OpenTerminal(Terminal);
    }
}

void StandAtWinch(AZorvCharacter* Character, const AZorvHeadframe* Frame)
{
    const AZorvHoistWinch* Winch = Frame ? Frame->Winch.Get() : nullptr;
    if (!Character || !Winch)
    {
        return;
    }
    const FVector W = Winch->GetActorLocation();
    PlacePawn(Character, FVector(W.X - 120.0, W.Y, W.Z + 100.0));
    AZorvAutoTest::LookAt(Character, FVector(W.X, W.Y, W.Z + 75.0));
    // The view has just changed, so the focus is refreshed here and doesn't lag behind it.
    Character->UpdateFocus();
}

void UseHangingStage(AZorvCharacter* Character, const AZorvHangingStage* Stage)
{
    if (!Character || !Stage)
    {
        return;
    }
    // The order matters: look, then refresh the focus, then interact. Interacting earlier would
    // act on whatever was in focus before the turn.
    AZorvAutoTest::LookAt(Character, Stage->GetActorLocation() + FVector(70.0, 0.0, 0.0));
    Character->UpdateFocus();
    Character->HandleInteract();
}

void AimPlanner(AZorvCharacter* Character, const FVector& Point)
{
    UZorvBuilderComponent* Builder = UZorvBuilderComponent::Of(Character);
    if (!Builder || !Builder->Planner)
    {
        return;
    }
    // The override outlasts this call, and the planner keeps Point as its aim until the flag or
    // the point is changed again.
    Builder->Planner->bAimOverride = true;
    Builder->Planner->AimOverride = Point;
}

void ClickPlanner(AZorvCharacter* Character, const FVector& Point, EZorvPlannerLog Log)
{
    AimPlanner(Character, Point);
    // AimPlanner gives no sign when there is no builder or planner, so both are looked up and
    // tested again here.
    UZorvBuilderComponent* Builder = UZorvBuilderComponent::Of(Character);
    if (!Builder || !Builder->Planner)
    {
        return;
    }
    UZorvSplinePlanner& Planner = *Builder->Planner;
    Planner.OnClick(Builder);
    // Start and plan are read after the click, so the line describes the state the click left
    // behind. It is empty when there is nothing to report.
    const FString Line =
        PlannerRefusalLine(Log, Point, Planner.Start.bSet, Planner.Plan.Points, Planner.Plan.bOk, Planner.Plan.Error.ToString());
    if (!Line.empty())
    {
        UE_LOG(LogZorvane, Display, "%s", Line.c_str());
    }
}

FString PlannerRefusalLine(EZorvPlannerLog Log, const FVector& Click, bool bHasStart, const TArray<FVector>& PlanPoints, bool bPlanOk,
                           const FString& Reason)
{
    const bool bNeedsStart = Log == EZorvPlannerLog::RailPlan;
    // A click counts as refused only when a plan with points exists and isn't ok. The rail plan
    // scenario also needs a start point; the other two log without one.
    if (Log == EZorvPlannerLog::None || bPlanOk || PlanPoints.empty() || (bNeedsStart && !bHasStart))
    {
        return FString();
    }
    // None was returned above, so the last name stands for RailPairHost.
    const char* Scenario = Log == EZorvPlannerLog::RailPlan ? "railplan" : Log == EZorvPlannerLog::BeltPlan ? "beltplan" : "railmphost";
    FString Line = Str::Printf("AUTOTEST %s: click at %s refused: %s", Scenario, Click.ToString().c_str(), Reason.c_str());
    if (Log == EZorvPlannerLog::RailPairHost)
    {
        return Line;
    }
    Line += " (knot z:";
    for (const FVector& Knot : PlanPoints)
    {
        // Heights are rounded to whole centimetres: knots at Z 120.4 and 98.6 end the line with "
        // (knot z: 120 99)".
        Line += Str::Printf(" %.0f", Knot.Z);
    }
    return Line + ")";
}

FVector SegmentEnd(const AZorvSplineSegment* Segment, bool bAtEnd)
{
    if (!Segment)
    {
        return FVector::ZeroVector;
    }
    // Distance 0 is the segment's start and its length the end. A missing segment gives the zero
    // vector, which looks like a real point at the origin, so callers should test the segment
    // first.
    return Segment->GetLocationAtDistance(bAtEnd ? Segment->GetLength() : 0.f);
}

void DriveVehicle(AZorvVehicle* Vehicle, float Throttle, float Steer, bool bBrake)
{
    if (!Vehicle)
    {
        return;
    }
    // The same three values go into the local fields and to the server call, so the two can't
    // disagree about the input.
    Vehicle->LocalThrottle = Throttle;
    Vehicle->LocalSteer = Steer;
    Vehicle->bLocalBrake = bBrake;
    Vehicle->ServerSetInput(Throttle, Steer, bBrake);
}

AZorvCharacter* SpawnCrewWorker(UWorld* World, const FVector& Location, float YawDeg)
{
    if (!World)
    {
        return nullptr;
    }
    FActorSpawnParameters Params;
    // The worker must appear even where something blocks the spot, since scenarios count on having
    // it.
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    AZorvCharacter* Worker = World->SpawnActor<AZorvCharacter>(Location, FRotator(0.0, YawDeg, 0.0), Params);
    if (Worker)
    {
        ZorvLook::ApplyWorkerSkeletalMesh(Worker->Body.Get());
    }
    return Worker;
}

void DressCrewmate(AZorvCharacter* Worker, FStringView Name, int32 Number)
{
    if (!Worker)
    {
        return;
    }
    // The number sets both the colour and the tag, so vest and name match. Number 7 is printed as
    // "EMP-0007".
    const FLinearColor Colour = AZorvCharacter::CrewColorFor(Number);
    if (Worker->Body)
    {
        UZorvLookComponent::SetSlotColor(Worker->Body.Get(), FName("M_HiVis"), Colour);
    }
    if (Worker->NameTag)
    {
        Worker->NameTag->SetText(FText::FromString(Str::Printf("%s\nEMP-%04d", FString(Name).c_str(), Number)));
        Worker->NameTag->SetTextRenderColor(Colour.ToFColor(true));
        Worker->NameTag->SetHiddenInGame(false, false);
    }
}

void ShowViewModelAndHud(AZorvCharacter* Character, AZorvPlayerController* Controller, bool bShow)
{
    if (Character && Character->ViewModel)
    {
        // The false keeps the change to this one component; parts attached to it keep their own
        // visibility. ShowViewModel passes true and takes the attached parts along.
        Character->ViewModel->SetVisibility(bShow, false);
    }
    if (AHUD* Hud = Controller ? Controller->GetHUD() : nullptr)
    {
        Hud->bShowHUD = bShow;
    }
}

void ShowViewModel(AZorvCharacter* Character, bool bShow)
{
    if (Character && Character->ViewModel)
    {
        Character->ViewModel->SetVisibility(bShow, true);
    }
    if (Character && Character->ViewArms)
    {
        Character->ViewArms->SetVisibility(bShow, true);
    }
}

void FirePrimary(AZorvCharacter* Character)
{
    if (!Character)
    {
        return;
    }
    FVector Start;
    FVector Dir;
    Character->GetAimRay(Start, Dir);
    // Zeroing the next allowed time keeps an earlier use of the tool from holding this one back,
    // so a scenario can fire on successive ticks.
    Character->NextPrimaryTime = 0.0;
    Character->ServerPrimary(Start, Dir);
}

// Measures one swing as the change in the site's excavated total, and returns it in litres. A
// missing world, game state or character gives 0, the same as a swing that dug nothing.
float MeasuredSwing(UWorld* World, AZorvGameState* GameState, AZorvCharacter* Character, UZorvToolDef* Tool, const FVector& PadPoint, int32 Row,
                    int32 Column)
{
    if (!World || !GameState || !Character)
    {
        return 0.f;
    }
    // Each row and column gets its own spot, so one swing doesn't dig in the hole of another. Row
    // 2, column 1 on a pad at the origin gives (150, -50, 0).
    const FVector Spot(PadPoint.X + 150.0 * Column, PadPoint.Y + 100.0 * Row - 250.0, PadPoint.Z);
    // The ground is searched 150 cm above and below the spot; a miss keeps the spot itself.
    const FVector Ground = ProbeGround(World, FName(), EZorvProbeQuery::StaticChannel, EZorvProbeIgnore::Nothing, Spot + FVector(0, 0, 150),
                                       Spot - FVector(0, 0, 150))
                               .value_or(Spot);
    Character->SetActorLocation(FVector(Ground.X - 150.0, Ground.Y, Ground.Z + 100.0), false, nullptr, ETeleportType::TeleportPhysics);
    // Without a tool slot 0 is emptied, so the swing is made with no tool in hand.
    HoldItem(Character, 0, Tool ? FZorvItemInstance::MakeTool(Tool) : FZorvItemInstance());
    if (AController* Controller = Character->GetController(); Controller && Character->Camera)
    {
        // The view must be turned before GetAimRay is asked below, or the ray would still follow
        // the old direction.
        Controller->SetControlRotation(LookRotation(Character->Camera->GetComponentLocation(), Ground));
    }
    const float Before = GameState->TotalExcavatedM3;
    FVector Start;
    FVector Dir;
    Character->GetAimRay(Start, Dir);
    Character->NextPrimaryTime = 0.0;
    // Calling the implementation runs the server's code inside this call, so the excavated total
    // can be read straight afterwards. That needs this process to have authority over the site.
    Character->ServerPrimary_Implementation(Start, Dir);
    // The spoil is thrown away so that it doesn't pile up in the sack from one measured swing to
    // the next.
    Character->Sack.clear();
    // Cubic metres to litres: a total that goes from 12.500 to 12.512 gives 12 L. Anything else
    // dug between the two readings would be counted as well.
    const float Litres = (GameState->TotalExcavatedM3 - Before) * 1000.f;
    const FZorvToolStats Stats = Tool ? GameState->GetUpgradedToolStats(Tool) : FZorvToolStats();
    UE_LOG(LogZorvane, Display, "AUTOTEST progression swing at spot %d: %.1f L (bite %.0f x %.0f cm)", Row, Litres, Stats.BiteWidthCm, Stats.BiteDepthCm);
    return Litres;
}

TArray<int32> MakeShiftCurve(int32 Final, float Power, int32 Days)
{
    TArray<int32> Curve;
    // At least 1, so that zero days doesn't divide by zero; the curve is then all zeros for a
    // positive power.
    const float Span = float(std::max(Days, 1));
    for (int32 I = 0; I <= 12; ++I)
    {
        // There are 13 entries, for days 0 to 12, and the curve stays flat once Days is reached.
        // Final 1000, Power 2 and Days 4 give 0, 63, 250, 563, 1000 and then 1000 to the end. With
        // more than 12 days the last entry falls short of Final.
        const float T = float(std::min(I, Days)) / Span;
        Curve.push_back(int32(std::floor(double(Final) * double(std::pow(T, Power)) + 0.5)));
    }
    return Curve;
}

AZorvScaffoldPiece* PlaceScaffoldPiece(AZorvCharacter* Character, FZorvScaffoldTower& Tower, EZorvScafPiece Kind, FIntVector Cell, uint8 Rotation)
{
    UZorvBuilderComponent* Builder = UZorvBuilderComponent::Of(Character);
    if (!Builder)
    {
        return nullptr;
    }
    FText Why;
    AZorvScaffoldPiece* Piece = Builder->TryPlacePiece(uint8(Kind), Tower.StructureId, Cell, Rotation, FVector::ZeroVector, 0.f, Why);
    if (!Piece)
    {
        UE_LOG(LogZorvane, Display, "AUTOTEST scaffold: could not place %s at %d,%d,%d r%d: %s", ZorvScaffold::GetPieceDef(Kind).GetDisplayName().ToString().c_str(),
               Cell.X, Cell.Y, Cell.Z, int32(Rotation), Why.ToString().c_str());
        return nullptr;
    }
    // Only pieces that were really placed are recorded, in the order of placing, and
    // TightenNextBolt walks them in that same order.
    Tower.Pieces.push_back(Piece);
    return Piece;
}

// Makes at most one bolt hit per call, so a scenario calls it again and again until it answers
// true. The position is kept in the tower's cursor. A piece added after that is picked up by the
// next call, because the cursor stops at the old end of the list.
bool TightenNextBolt(AZorvCharacter* Character, FZorvScaffoldTower& Tower)
{
    while (Tower.Cursor < int32(Tower.Pieces.size()))
    {
        AZorvScaffoldPiece* Piece = Tower.Pieces[Tower.Cursor].Get();
        // Destroyed pieces, pieces without bolts and finished ones are stepped over within the
        // same call, so they cost no extra call.
        if (!Piece || Piece->Bolts.empty() || Piece->AreAllBoltsTight())
        {
            ++Tower.Cursor;
            continue;
        }
        const auto Loose = std::find_if(Piece->Bolts.begin(), Piece->Bolts.end(), [](uint8 B) { return B < 3; });
        if (UZorvBuilderComponent::Of(Character) && Loose != Piece->Bolts.end())
        {
            UZorvBuilderComponent::Of(Character)->HitBolt(Piece, int32(Loose - Piece->Bolts.begin()), false);
        }
        // False even after the hit that tightens the last bolt; the next call finds that out and
        // returns true.
        return false;
    }
    return true;
}

FString DayNightShotName(int32 StepNumber, float Hour)
{
    const float Whole = std::floor(Hour);
    const float Fraction = Hour - Whole;
    // Minutes are cut, not rounded, so 13.99 reads 1359 and not 1360. Step 3 at hour 6.5 gives
    // "03_0630", and hour 24.25 wraps to "0015".
    const int32 Minutes = int32(Fraction * 60.f);
    return Str::Printf("%02d_%02d%02d", StepNumber, int32(Whole) % 24, Minutes);
}

FVector AimDirection(const FVector& Eye, const AZorvCharacter* Character, double Dx, double Dy)
{
    if (!Character)
    {
        return FVector::ZeroVector;
    }
    const FVector C = Character->GetActorLocation();
    // The target is offset from the pawn's location and lies 150 cm below it, while the ray starts
    // at Eye. A pawn at (0,0,300) with the eye at (0,0,360) and Dx 100 gives (100, 0, -210) before
    // normalising.
    const FVector To = FVector(C.X + Dx, C.Y + Dy, C.Z - 150.0) - Eye;
    // An eye practically on the target has no direction, so the zero vector is returned and
    // callers must be ready for it.
    return To.SizeSquared() < 1e-8 ? FVector::ZeroVector : To.GetSafeNormal();
}

void LookAtRaised(AZorvCharacter* Character, const FVector& Captured, double HeightCm)
{
    AZorvAutoTest::LookAt(Character, Captured + FVector(0.0, 0.0, HeightCm));
}

FVector LookAtDir(AZorvCharacter* Character, const FVector& Point)
{
    if (!Character || !Character->Camera)
    {
        return FVector::ZeroVector;
    }
    // The camera's place is read before the turn, because turning the pawn may move the camera.
    // The result is the direction from the old place.
    const FVector From = Character->Camera->GetComponentLocation();
    AZorvAutoTest::LookAt(Character, Point);
    const FVector To = Point - From;
    return To.SizeSquared() < 1e-8 ? FVector::ZeroVector : To.GetSafeNormal();
}

void StandCharacterOnSlapGround(const UWorld* World, AZorvCharacter* Character, double X, double Y, float YawDeg)
{
    StandCharacterAt(Character, SlapGroundPoint(World, X, Y), YawDeg);
}

void ApplyOldFourSlotSave(UWorld* World, AZorvCharacter* Character, TArray<TWeakObjectPtr<AActor>>& KnownItems, int32& OutInHotbar,
                          int32& OutSetDown)
{
    // Results are cleared before the early return, so a caller that reuses its variables never
    // sees counts from an earlier run.
    OutInHotbar = 0;
    OutSetDown = 0;
    KnownItems.clear();
    if (!World || !Character || !Character->Inventory)
    {
        return;
    }
    // Items already lying about are noted before the save is applied; the second walk below can
    // then tell which ones it set down.
    for (AZorvItemActor* Item : TActorRange<AZorvItemActor>(World))
    {
        KnownItems.push_back(Item);
    }
    const UZorvContentRegistry* Registry = UZorvContentRegistry::Get(World);
    FZorvSavedPlayer Record;
    // The record imitates a save from a four-slot hotbar, with one tool in each slot, to see where
    // the tools end up.
    Record.NumSlots = 4;
    for (const char* Id : {"Shovel", "Bucket", "Pickaxe", "Ladder"})
    {
        FZorvSavedItem Saved;
        Saved.ToolId = FName(Id);
        const UZorvToolDef* Tool = FindToolDef(Registry, Saved.ToolId);
        // An id missing from the registry still takes its slot in the record, with durability 0.
        Saved.Durability = Tool ? Tool->MaxDurability : 0;
        Record.Slots.push_back(Saved);
    }
    // The pawn's own location is saved, so applying the record doesn't move it away from where
    // items are looked for below.
    Record.Location = Character->GetActorLocation();
    Record.bHasLocation = true;
    if (AZorvGameMode* Mode = Cast<AZorvGameMode>(World->GetAuthGameMode()))
    {
        Mode->ApplySavedPlayer(Character, &Record);
    }
    // All eight slots are counted, not just the four of the record, since a tool may be put in any
    // of them.
    for (int32 Slot = 0; Slot < 8; ++Slot)
    {
        const FZorvItemInstance& Held = Character->Inventory->GetSlot(Slot);
        OutInHotbar += Held.Tool || Held.Resource ? 1 : 0;
    }
    for (AZorvItemActor* Item : TActorRange<AZorvItemActor>(World))
    {
        const bool bKnown = std::any_of(KnownItems.begin(), KnownItems.end(), [Item](const TWeakObjectPtr<AActor>& K) { return K.Get() == Item; });
        // The limit is a squared distance: 90000 is 300 cm squared, so a new item counts when it
        // lies less than 3 m from the pawn.
        if (!bKnown && Item->Item.Tool && FVector::DistSquared(Item->GetActorLocation(), Character->GetActorLocation()) < 90000.0)
        {
            OutSetDown += 1;
        }
    }
}

namespace
{
AZorvPlaceable* SpawnPlaceable(UWorld* World, const UZorvContentRegistry* Registry, FName ToolId, const FTransform& Transform, bool bFresh)
{
    UZorvToolDef* Tool = FindToolDef(Registry, ToolId);
    UClass* Class = Tool ? UZorvToolDef::LoadPlaceableClass(Tool->PlaceableClass) : nullptr;
    if (!World || !Class)
    {
        return nullptr;
    }
    // Spawning is deferred so that the source tool and the fresh flag are set before
    // FinishSpawning starts the actor. Set later, they would be missing during its construction
    // and begin of play.
    AZorvPlaceable* Placeable =
        World->SpawnActorDeferred<AZorvPlaceable>(Class, Transform, nullptr, nullptr, ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
    if (!Placeable)
    {
        return nullptr;
    }
    Placeable->SourceTool = Tool;
    Placeable->bJustPlaced = bFresh;
    // The same transform is passed again, so the kit ends up where the deferred spawn put it.
    Placeable->FinishSpawning(Transform);
    return Placeable;
}
} // namespace

AZorvPlaceable* SpawnKit(UWorld* World, const UZorvContentRegistry* Registry, FName ToolId, const FVector& Point, float YawDeg, const FZorvKitGround& Ground)
{
    if (!World)
    {
        return nullptr;
    }
    // Used only when the trace below hits nothing: Ground chooses between the world origin and
    // Point itself.
    FVector At = Ground.bOriginWhenMissed ? FVector::ZeroVector : Point;
    FHitResult Hit;
    if (World->LineTraceSingleByChannel(Hit, Point + FVector(0.0, 0.0, Ground.AboveCm), Point - FVector(0.0, 0.0, Ground.BelowCm), ECC_WorldStatic))
    {
        At = Hit.ImpactPoint;
    }
    return SpawnPlaceable(World, Registry, ToolId, FTransform(FRotator(0.0, YawDeg, 0.0), At), true);
}

AZorvPlaceable* SpawnFreshKitAt(UWorld* World, const UZorvContentRegistry* Registry, FName ToolId, const FTransform& Transform)
{
    return SpawnPlaceable(World, Registry, ToolId, Transform, true);
}

AZorvPlaceable* SpawnKitAt(UWorld* World, const UZorvContentRegistry* Registry, FName ToolId, const FTransform& Transform)
{
    // These kits count as already standing, because the flag for a just placed one stays false.
    return SpawnPlaceable(World, Registry, ToolId, Transform, false);
}
float GroundHeightAt(const UWorld* World, const FVector& Point)
{
    FHitResult Hit;
    if (World && World->LineTraceSingleByChannel(Hit, FVector(Point.X, Point.Y, 4000.0), FVector(Point.X, Point.Y, -4000.0), ECC_WorldStatic))
    {
        return float(Hit.ImpactPoint.Z);
    }
    // 0 stands both for no ground found and for ground at height 0.
    return 0.f;
}

AZorvPlaceable* PlaceKitAt(AZorvAutoTest& Runner, UWorld* World, const UZorvContentRegistry* Registry, FName ToolId, const FVector& Point,
                           float YawDeg, bool bOnGround)
{
    UZorvToolDef* Tool = FindToolDef(Registry, ToolId);
    // Tool and class are tested here only so that a gap in the catalog is reported as a failed
    // check. A spawn that fails later returns null without one.
    if (!Tool || !UZorvToolDef::LoadPlaceableClass(Tool->PlaceableClass))
    {
        Runner.Check(false, Str::Printf("catalog has %s", ToolId.ToString().c_str()));
        return nullptr;
    }
    const FVector At = bOnGround ? FVector(Point.X, Point.Y, GroundHeightAt(World, Point)) : Point;
    return SpawnFreshKitAt(World, Registry, ToolId, FTransform(FRotator(0.0, YawDeg, 0.0), At));
}

AZorvPlaceable* PlaceKitOnGround(UWorld* World, const UZorvContentRegistry* Registry, FName ToolId, const FVector& Point, float YawDeg)
{
    AZorvPlaceable* Kit = SpawnKit(World, Registry, ToolId, Point, YawDeg);
    if (AZorvRail* Rail = Cast<AZorvRail>(Kit))
    {
        // A spawned rail gets its straight shape here, after the spawn; other kits, and a null
        // one, fail the cast and pass through untouched. PlaceKitOnPlanGround has no such step.
        Rail->InitStraight();
    }
    return Kit;
}

AZorvPlaceable* PlaceKitOnPlanGround(UWorld* World, const UZorvContentRegistry* Registry, FName ToolId, const FVector& Point)
{
    const FVector At(Point.X, Point.Y, BeltPlanGroundZ(World, float(Point.X), float(Point.Y), 3000.f));
    return SpawnFreshKitAt(World, Registry, ToolId, FTransform(FRotator::ZeroRotator, At));
}

void HoldKitAndLook(const UZorvContentRegistry* Registry, AZorvCharacter* Character, FName ToolId, const FVector& Point)
{
    GiveTool(Registry, Character, ToolId, 3);
    AZorvAutoTest::LookAt(Character, Point);
}

AZorvVehicle* SpawnVehicle(UWorld* World, const UZorvContentRegistry* Registry, UClass* Class, FName ToolId, const FVector& Location, float YawDeg)
{
    // The class is checked before the spawn, so no actor of a wrong kind is left in the world when
    // the cast below fails.
    if (!World || !Class || !Class->IsChildOf(AZorvVehicle::StaticClass()))
    {
        return nullptr;
    }
    const FTransform At(FRotator(0.0, YawDeg, 0.0), Location);
    AZorvVehicle* Vehicle = Cast<AZorvVehicle>(World->SpawnActorDeferred<AActor>(Class, At, nullptr, nullptr, ESpawnActorCollisionHandlingMethod::AlwaysSpawn));
    if (!Vehicle)
    {
        return nullptr;
    }
    // The tool is set before spawning finishes, so the vehicle knows it from the start. An unknown
    // id leaves it null and the vehicle is still spawned, whereas SpawnPlaceable gives up.
    Vehicle->SourceTool = FindToolDef(Registry, ToolId);
    Vehicle->FinishSpawning(At);
    return Vehicle;
}

AZorvRail* SpawnRailOnSlope(UWorld* World, const UZorvContentRegistry* Registry, const FVector& Point, float YawDeg)
{
    FTransform At;
    FText Why;
    // The slope check also fills in At, and the rail is spawned with that transform, not with
    // Point and YawDeg directly.
    if (!AZorvRail::CheckTrackSlope(World, Point, YawDeg, At, Why))
    {
        UE_LOG(LogZorvane, Display, "AUTOTEST railslope: rail refused at %s: %s", Point.ToString().c_str(), Why.ToString().c_str());
        return nullptr;
    }
    AZorvPlaceable* Kit = SpawnKitAt(World, Registry, FName("Rail"), At);
    if (!Kit)
    {
        UE_LOG(LogZorvane, Display, "AUTOTEST railslope: no tool %s", "Rail");
    }
    return Cast<AZorvRail>(Kit);
}

void SpawnMachineMesh(AZorvAutoTest& Runner, UWorld* World, const FString& Path, const FVector& Ground, float YawDeg,
                      TArray<TWeakObjectPtr<AActor>>& MachinesSpawned)
{
    UStaticMesh* Mesh = Cast<UStaticMesh>(FSoftObjectPath(Path).TryLoad());
    // The check is recorded for a mesh that loads as well as for one that doesn't, so each
    // requested path leaves a result.
    Runner.Check(Mesh != nullptr, Str::Printf("machines: mesh %s loads", Path.c_str()));
    if (!Mesh || !World)
    {
        return;
    }
    FActorSpawnParameters Params;
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    const FRotator Facing(0.0, YawDeg, 0.0);
    AActor* Prop = World->SpawnActor<AActor>(AActor::StaticClass(), Ground, Facing, Params);
    if (!Prop)
    {
        return;
    }
    UStaticMeshComponent* Shown = NewObject<UStaticMeshComponent>(Prop, nullptr, FName("Mesh"));
    Shown->SetMobility(EComponentMobility::Movable);
    Shown->SetStaticMesh(Mesh);
    // A plain actor has no component of its own to hold a position, so the mesh becomes its root.
    Prop->SetRootComponent(Shown);
    Shown->RegisterComponent();
    // The location given to the spawn had no root to keep it, so it is set again now that there is
    // one.
    Shown->SetWorldLocationAndRotation(Ground, Facing);
    // The list holds weak pointers: it doesn't keep the props alive, and an entry reads null once
    // its prop is destroyed.
    MachinesSpawned.push_back(Prop);
}

AActor* SpawnTestCamera(UWorld* World, const FVector& At)
{
    if (!World)
    {
        return nullptr;
    }
    FActorSpawnParameters Params;
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    AActor* Camera = World->SpawnActor<AActor>(AActor::StaticClass(), At, FRotator(), Params);
    if (Camera)
    {
        // The camera is a bare actor with a scene root, which is all it needs to have a place and
        // a direction. Without the root AimTestCamera couldn't move it.
        USceneComponent* Root = NewObject<USceneComponent>(Camera, nullptr, FName("Root"));
        Camera->SetRootComponent(Root);
        Root->RegisterComponent();
        Root->SetWorldLocation(At);
    }
    return Camera;
}

void AimTestCamera(AZorvPlayerController* Controller, AActor* Camera, const FVector& From, const FVector& At, float Fov)
{
    if (!Camera)
    {
        return;
    }
    // The rotation comes from the line between the two points, so From and At must differ. Without
    // a controller the camera is still moved, but nobody's view changes.
    Camera->SetActorLocationAndRotation(From, (At - From).Rotation(), false, nullptr, ETeleportType::TeleportPhysics);
    if (Controller)
    {
        Controller->TestFieldOfViewDeg = Fov;
        Controller->TestViewTarget = Camera;
    }
}
} // namespace ZorvAutoTest
