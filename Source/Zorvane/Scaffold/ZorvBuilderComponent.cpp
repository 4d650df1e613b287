// UZorvBuilderComponent's body: the owning client's aim, ghost and prompts, and the host's
// checked server calls that place, bolt and take down scaffold pieces.

#include "Zorvane/Scaffold/ZorvBuilderComponent.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Net/NetFunction.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/World/World.h"
#include "Zorvane/Items/ZorvBuild.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/FX/ZorvFXSubsystem.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Haulage/ZorvHangingStage.h"
#include "Zorvane/Haulage/ZorvHeadframe.h"
#include "Zorvane/Haulage/ZorvHoistWinch.h"
#include "Zorvane/Processing/ZorvConveyor.h"
#include "Zorvane/Rails/ZorvRail.h"
#include "Zorvane/Rails/ZorvSplineKind.h"
#include "Zorvane/Processing/ZorvBeltKind.h"
#include "Zorvane/Rails/ZorvSplinePlanner.h"
#include "Zorvane/Scaffold/ZorvBuilderAccess.h"
#include "Zorvane/Scaffold/ZorvScaffoldPiece.h"
#include "Zorvane/Vehicles/ZorvVehicle.h"
#include "Zorvane/Building/ZorvPlaceable.h"
#include "Zorvane/Scaffold/ZorvScaffoldSubsystem.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "Zorvane/Data/ZorvHandedClass.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <tuple>

// Lets a worker build with the tool in hand, in two halves joined by server calls. UpdateAim sorts
// the tool into line, shaft rig or scaffold kit, and for a kit refreshes the bolt targets and the
// snap candidate. OnPrimary, OnSecondary, the ghost and the prompt all read that shared state, so
// it must be fresh or cleared before they run. The server bodies take only plain values or an
// actor from the client and judge authority and reach again before a piece changes. PlaceHeldItem
// is the host's separate path for kits put down whole.
ZCLASS_IMPL(UZorvBuilderComponent)

// Every worker, floors below, carries one of these.
static const bool GZorvBuilderComponentHandedIn = (TZorvHandedClass<FZorvBuilderSlot>::Set(&UZorvBuilderComponent::StaticClass), true);
// Origin and Yaw matter only when StructureId is 0, which starts a new tower. For an existing
// structure the host looks up the frame itself and ignores both.
ZNET_FUNCTION(UZorvBuilderComponent, ServerPlacePiece, Server, Reliable,
              (uint8 Type, int32 StructureId, const FIntVector& Cell, uint8 Rot, const FVector& Origin, float Yaw), Type, StructureId, Cell,
              Rot, Origin, Yaw)
ZNET_FUNCTION(UZorvBuilderComponent, ServerHitBolt, Server, Reliable, (AActor * P, int32 Bolt, bool bLoosen), P, Bolt, bLoosen)
ZNET_FUNCTION(UZorvBuilderComponent, ServerRemovePiece, Server, Reliable, (AActor * P), P)
ZNET_FUNCTION(UZorvBuilderComponent, MulticastPlaced, Multicast, Unreliable, (const FVector& At), At)

namespace
{
using namespace ZorvBuilderAccess;

/// Distance along the ray and distance from it.
void RayDistances(const FVector& Start, const FVector& Dir, const FVector& Point, double& T, double& E)
{
    // Dir must have unit length. From the origin along X, the point (300, 40, 0) gives T = 300 and
    // E = 40; a point behind the start gives a negative T, which callers reject with their lower
    // bound.
    T = (Point - Start).Dot(Dir);
    E = FVector::Dist(Start + Dir * T, Point);
}

} // namespace

UZorvBuilderComponent* UZorvBuilderComponent::Of(const AActor* Worker)
{
    return Worker ? Cast<UZorvBuilderComponent>(Worker->FindComponentByClass(StaticClass())) : nullptr;
}

UZorvBuilderComponent::UZorvBuilderComponent()
{
    SetIsReplicatedByDefault(true);
    Planner = CreateDefaultSubobject<UZorvSplinePlanner>(FName("LinePlanner"));
    TrackKind = CreateDefaultSubobject<UZorvTrackKind>(FName("TrackKind"));
    BeltKind = CreateDefaultSubobject<UZorvBeltKind>(FName("BeltKind"));
    // Nothing has been checked yet, so the first state is the one that refuses a placement.
    Candidate.Check.State = EZorvScafCheckState::Blocked;
}

double UZorvBuilderComponent::Now() const { return GetWorld() ? GetWorld()->GetTimeSeconds() : 0.0; }

// --- Which tool is in hand ---

bool UZorvBuilderComponent::IsScaffoldKit(const UZorvToolDef* Tool)
{
    // The id only has to begin with the prefix, in any letter case: "ScaffoldKit_B" matches, while
    // "Scaffold" is too short. Only the id is lowered in the loop, so the prefix itself must stay
    // in lower case.
    if (!Tool)
    {
        return false;
    }
    const FString Id = Tool->ToolId.ToString();
    const FString Prefix = "scaffoldkit";
    if (Id.size() < Prefix.size())
    {
        return false;
    }
    for (size_t I = 0; I < Prefix.size(); ++I)
    {
        // The cast matters because tolower is undefined for negative values, which a plain char
        // can hold for bytes above 127.
        if (std::tolower(static_cast<unsigned char>(Id[I])) != Prefix[I])
        {
            return false;
        }
    }
    return true;
}

bool UZorvBuilderComponent::IsShaftRigTool(const UZorvToolDef* Tool)
{
    const UClass* Class = Tool ? UZorvToolDef::LoadPlaceableClass(Tool->PlaceableClass) : nullptr;
    return Class && (Class->IsChildOf(AZorvHeadframe::StaticClass()) || Class->IsChildOf(AZorvHangingStage::StaticClass()));
}

bool UZorvBuilderComponent::IsSinkingStageTool(const UZorvToolDef* Tool)
{
    const UClass* Class = Tool ? UZorvToolDef::LoadPlaceableClass(Tool->PlaceableClass) : nullptr;
    return Class && Class->IsChildOf(AZorvHangingStage::StaticClass());
}

UZorvSplineKind* UZorvBuilderComponent::KindForTool(const UZorvToolDef* Tool) const
{
    if (!Tool)
    {
        return nullptr;
    }
    // Track is asked before belt, so a tool that both kinds accept is laid as track.
    if (UZorvTrackKind* Track = TrackKind.Get(); Track && Track->AcceptsTool(Tool))
    {
        return Track;
    }
    if (UZorvBeltKind* Belt = BeltKind.Get(); Belt && Belt->AcceptsTool(Tool))
    {
        return Belt;
    }
    return nullptr;
}

bool UZorvBuilderComponent::IsHoldingBuildTool() const
{
    const UZorvToolDef* Tool = HeldTool(OwnerOf(this));
    return Tool && (IsScaffoldKit(Tool) || IsShaftRigTool(Tool) || KindForTool(Tool));
}

FText UZorvBuilderComponent::PieceHint(EZorvScafPiece Kind) { return ZorvScaffold::PieceHint(int32(Kind)); }

bool UZorvBuilderComponent::TryFinishLine()
{
    UZorvSplinePlanner* Lines = Planner.Get();
    // The order of the tests keeps Finish from running unless a line tool is in hand; the result
    // is true only when the planner did finish a line.
    return Lines && KindForTool(HeldTool(OwnerOf(this))) && Lines->Finish();
}

// --- Client input ---

bool UZorvBuilderComponent::CyclePiece(int32 Step)
{
    if (!IsScaffoldKit(HeldTool(OwnerOf(this))))
    {
        return false;
    }
    // The remainder of a negative number is negative in C++, so 11 is added before the second
    // remainder. Stepping back from 0 gives -1, then 10; stepping on from 10 gives 0.
    SelectedPiece = EZorvScafPiece((((int32(SelectedPiece) + Step) % 11) + 11) % 11);
    // Makes the next UpdateAim search at once. Otherwise the candidate of the former kind could
    // stay up for the rest of the 0.08 second wait.
    NextSearchTime = 0.0;
    return true;
}

bool UZorvBuilderComponent::OnRotate()
{
    AZorvCharacter* Owner = OwnerOf(this);
    const UZorvToolDef* Tool = HeldTool(Owner);
    if (!Owner)
    {
        return false;
    }
    // For track and belts the rotate key takes back a step of the line instead of turning
    // anything.
    if (KindForTool(Tool))
    {
        UZorvSplinePlanner* Lines = Planner.Get();
        return Lines && Lines->RequestUndo(this);
    }
    if (!IsScaffoldKit(Tool))
    {
        // R at a winch sets its bottom stop.
        if (AZorvHoistWinch* Winch = Cast<AZorvHoistWinch>(Owner->FocusActor.Get()))
        {
            ServerWinchStop(Winch);
            return true;
        }
        return false;
    }
    // A valid candidate with structure 0 is the first jack of a new tower, so the key turns the
    // whole tower. In other cases it turns the piece by a quarter within its lattice.
    if (!Candidate.bValid || Candidate.StructureId != 0)
    {
        PieceRot = uint8((PieceRot + 1) % 4);
    }
    else
    {
        // Six steps of 15 degrees run from 0 to 75. A seventh would be 90 degrees, where the
        // square lattice has the same directions again.
        TowerTurn = (TowerTurn + 1) % 6;
    }
    NextSearchTime = 0.0;
    return true;
}

bool UZorvBuilderComponent::OnPrimary()
{
    AZorvCharacter* Owner = OwnerOf(this);
    const UZorvToolDef* Tool = HeldTool(Owner);
    if (!Owner)
    {
        return true;
    }
    if (KindForTool(Tool))
    {
        UZorvSplinePlanner* Lines = Planner.Get();
        // For lines the planner's own answer is passed on; without a planner the click counts as
        // handled.
        return !Lines || Lines->OnClick(this);
    }
    const double T = Now();
    // A gap of more than 0.15 seconds between calls means the button was let go, which ends the
    // hammering run. Calls closer together are treated as one held press.
    if (T - LastPrimaryTime > 0.15)
    {
        bHammering = false;
    }
    LastPrimaryTime = T;
    if (IsShaftRigTool(Tool))
    {
        if (bRigFits)
        {
            ServerPlaceHeadframe(RigAim, RigYaw);
        }
        else
        {
            Owner->ClientMessage(RigReason);
        }
        return true;
    }
    if (!IsScaffoldKit(Tool))
    {
        return true;
    }
    const FZorvScafPieceDef& Def = ZorvScaffold::GetPieceDef(SelectedPiece);
    // A targeted bolt goes before placing, in the same order as the prompt and the ghost, so a
    // click does what the screen announces.
    if (AZorvScaffoldPiece* Target = HammerPiece.Get())
    {
        // Calls between strokes send nothing but still return false, so a held button keeps to the
        // hammer and does not fall through to placing a piece.
        if (T >= NextHammerTime)
        {
            bHammering = true;
            NextHammerTime = T + HammerIntervalSeconds;
            Owner->SwingPhase = 1.f;
            ServerHitBolt(Target, HammerBolt, false);
        }
        return false;
    }
    // When the last bolt in view becomes tight during a held press, the target vanishes and a
    // placement would come next. This holds it back until the button has been let go.
    if (bHammering)
    {
        return true;
    }
    // Only Blocked refuses. A Hold verdict is still sent, and its reason appears in the prompt.
    if (Candidate.bValid && Candidate.Check.State != EZorvScafCheckState::Blocked)
    {
        // Sends the candidate as found by the last search, not a new aim, so the piece asked for
        // is the one the ghost showed.
        ServerPlacePiece(uint8(Candidate.Entry.Type), Candidate.StructureId, Candidate.Entry.Cell, Candidate.Entry.Rot, Candidate.Frame.Origin,
                         Candidate.Frame.Yaw);
        Owner->SwingPhase = 0.5f;
        return true;
    }
    if (Candidate.bValid)
    {
        Owner->ClientMessage(Candidate.Check.Reason);
        return true;
    }
    Owner->ClientMessage(FText::Format(NSLOCTEXT("ZorvBuilder", "Where", "{0}: {1}"), Def.GetDisplayName(), PieceHint(SelectedPiece)));
    return true;
}

void UZorvBuilderComponent::OnSecondary()
{
    AZorvCharacter* Owner = OwnerOf(this);
    if (!Owner)
    {
        return;
    }
    if (KindForTool(HeldTool(Owner)))
    {
        if (UZorvSplinePlanner* Lines = Planner.Get())
        {
            Lines->Finish();
        }
        return;
    }
    if (!IsScaffoldKit(HeldTool(Owner)))
    {
        return;
    }
    AZorvScaffoldPiece* Target = LoosenPiece.Get();
    int32 Bolt = LoosenBolt;
    // LoosenPiece is empty when the view ray passes near an unstarted bolt without hitting the
    // piece's body. The hammer target then stands in, so a piece just placed can still be taken
    // down; -1 says that no bolt was chosen.
    if (!Target)
    {
        Target = HammerPiece.Get();
        Bolt = -1;
    }
    if (!Target)
    {
        return;
    }
    Owner->SwingPhase = 0.7f;
    // The second button has two stages: started bolts are loosened one stroke at a time, and once
    // none is left the next press takes the piece down.
    if (Target->CountStartedBolts() < 1)
    {
        ServerRemovePiece(Target);
    }
    else
    {
        // The body fallback in FindBoltTargets can leave the index at -1, so the first bolt is
        // used then.
        ServerHitBolt(Target, Bolt < 0 ? 0 : Bolt, true);
    }
}

// --- Aim ---

bool UZorvBuilderComponent::TraceOwnerView(float DistanceCm, FVector& OutPoint) const
{
    const AZorvCharacter* Owner = OwnerOf(this);
    FHitResult Hit;
    // OutPoint is left as it was when the trace misses.
    if (!Owner || !Owner->TraceView(DistanceCm, Hit))
    {
        return false;
    }
    OutPoint = Hit.ImpactPoint;
    return true;
}

bool UZorvBuilderComponent::GroundZAt(const UWorld* World, const FVector& Point, double& OutZ)
{
    if (!World)
    {
        return false;
    }
    FHitResult Hit;
    FCollisionQueryParams Params(FName("ZorvBuilderGround"), false);
    // Looks from 120 cm above the point to 250 cm below it, so a point at Z 100 finds ground
    // between 220 and -150. The first thing hit must be terrain: a deck or machine lying over the
    // ground makes this fail, and the height beneath it is not reported.
    if (!World->LineTraceSingleByChannel(Hit, Point + FVector(0, 0, 120), Point - FVector(0, 0, 250), ECC_WorldStatic, Params) ||
        !dynamic_cast<const AZorvTerrainActor*>(Hit.GetActor()))
    {
        return false;
    }
    OutZ = Hit.ImpactPoint.Z;
    return true;
}

void UZorvBuilderComponent::EnsureGhost()
{
    AZorvCharacter* Owner = OwnerOf(this);
    // The ghost is made once and then only shown or hidden, so this may be called on every aim
    // update.
    if (Ghost.Get() || !Owner)
    {
        return;
    }
    UStaticMeshComponent* G = NewObject<UStaticMeshComponent>(Owner, FName("BuilderGhost"));
    G->SetupAttachment(Owner->GetRootComponent());
    // The ghost hangs on the worker's root, but absolute location, rotation and scale keep it from
    // moving with the worker between updates.
    G->SetAbsolute(true, true, true);
    // Without this the aim trace could strike the ghost itself and move the point it was placed
    // from.
    G->SetCollisionProfileName(FName("NoCollision"));
    G->SetCastShadow(false);
    G->SetVisibility(false);
    G->RegisterComponent();
    Ghost = G;
    GhostMID = UMaterialInstanceDynamic::Create(ZorvBuild::LoadHoloMaterial(), Owner, FName("MI_BuilderGhost"));
}

void UZorvBuilderComponent::HideGhost()
{
    if (UStaticMeshComponent* G = Ghost.Get())
    {
        G->SetVisibility(false);
    }
}

void UZorvBuilderComponent::ClearTargets()
{
    // Piece and index are reset together, as an index means nothing without its piece; -1 stands
    // for no bolt.
    HammerPiece.Reset();
    HammerBolt = -1;
    LoosenPiece.Reset();
    LoosenBolt = -1;
}

void UZorvBuilderComponent::UpdateAim(float DeltaSeconds)
{
    AZorvCharacter* Owner = OwnerOf(this);
    if (!Owner || !GetWorld())
    {
        return;
    }
    const UZorvToolDef* Tool = HeldTool(Owner);
    if (UZorvSplinePlanner* Lines = Planner.Get())
    {
        // Runs before the tool is sorted, and gets a null kind when the tool in hand lays no
        // lines, so the planner hears of a change of tool too.
        Lines->UpdatePreview(this, KindForTool(Tool), DeltaSeconds);
    }
    UpdateCrank();
    const bool bRig = IsShaftRigTool(Tool);
    if (!IsScaffoldKit(Tool) && !bRig)
    {
        // Another tool is in hand, so everything the kit found is dropped. Otherwise the first
        // click after switching back could act on a stale place or bolt.
        HideGhost();
        Candidate = FZorvScafCandidate();
        ClearTargets();
        return;
    }
    EnsureGhost();
    const FVector Start = Owner->Camera->GetComponentLocation();
    const FVector Dir = Owner->GetControlRotation().Vector();
    FHitResult Hit;
    FCollisionQueryParams Params(FName("ZorvBuilderAim"), true, uint64(Owner->GetUniqueID()) + 1);
    const bool bHit = GetWorld()->LineTraceSingleByChannel(Hit, Start, Start + Dir * 1500.0, ECC_Visibility, Params);
    if (bRig)
    {
        // A rig in hand aims at shafts, never at bolts or pieces.
        Candidate = FZorvScafCandidate();
        ClearTargets();
        UpdateRigAim(Start, Dir, bHit ? &Hit : nullptr);
        return;
    }
    // Bolt targets come first, as UpdateGhost hides the ghost when one is found. They are looked
    // for on every update so that hammering follows the view closely.
    FindBoltTargets(Start, Dir, bHit ? &Hit : nullptr);
    if (Now() >= NextSearchTime)
    {
        // The snap search checks many places against whole structures, so it runs at most once in
        // 0.08 seconds. In between, the ghost and prompt go on using the last candidate.
        NextSearchTime = Now() + 0.08;
        FindSnapCandidates(Start, Dir, bHit ? &Hit : nullptr);
    }
    UpdateGhost();
    WriteScaffoldPrompt();
}

void UZorvBuilderComponent::FindBoltTargets(const FVector& Start, const FVector& Dir, const FHitResult* Hit)
{
    ClearTargets();
    UZorvScaffoldSubsystem* Sub = UZorvScaffoldSubsystem::GetFor(GetOwner());
    if (!Sub)
    {
        return;
    }
    AZorvScaffoldPiece* HitPiece = Hit ? Cast<AZorvScaffoldPiece>(Hit->GetActor()) : nullptr;
    // Anything solid that is not scaffolding hides the bolts more than 20 cm behind it. A piece in
    // the way sets no limit, since its own bolts may lie behind the surface that was hit.
    const double Limit = Hit && !HitPiece ? double(Hit->Distance) + 20.0 : 1e18;
    double BestHammer = 1e18, BestLoosen = 1e18;
    for (AZorvScaffoldPiece* Piece : Sub->GetPieces())
    {
        // A cheap cut on the piece's centre before its bolts are measured one by one.
        if (FVector::Dist(Piece->GetCentre(), Start) > 900.0)
        {
            continue;
        }
        for (int32 I = 0; I < int32(Piece->Bolts.size()); ++I)
        {
            double T, E;
            RayDistances(Start, Dir, Piece->GetBoltTransform(I).GetLocation(), T, E);
            // The allowed miss widens with distance: 32 cm at 200 cm, 43.5 cm at the 430 cm limit.
            // Bolts behind the eye or closer than 20 cm are skipped.
            if (T < 20.0 || T > 430.0 || T > Limit || E > 0.05 * T + 22.0)
            {
                continue;
            }
            // A bolt below 3 can still be hammered and one above 0 can be loosened, so a bolt at 1
            // or 2 may be both targets at once. The two searches keep separate best distances for
            // that reason.
            if (Piece->Bolts[I] < 3 && E < BestHammer)
            {
                BestHammer = E;
                HammerPiece = Piece;
                HammerBolt = I;
            }
            if (Piece->Bolts[I] != 0 && E < BestLoosen)
            {
                BestLoosen = E;
                LoosenPiece = Piece;
                LoosenBolt = I;
            }
        }
    }
    // From here on the body of the piece under the crosshair stands in when no bolt lay close
    // enough to the ray.
    if (!HitPiece || Hit->Distance >= 430.f)
    {
        return;
    }
    // Finds the bolt nearest the struck point that can still be hammered or loosened, or -1 when
    // none qualifies.
    auto Nearest = [&](bool bWantLoose)
    {
        int32 Best = -1;
        double BestD = 1e18;
        for (int32 I = 0; I < int32(HitPiece->Bolts.size()); ++I)
        {
            const bool bOk = bWantLoose ? HitPiece->Bolts[I] < 3 : HitPiece->Bolts[I] != 0;
            const double D = FVector::Dist(HitPiece->GetBoltTransform(I).GetLocation(), Hit->ImpactPoint);
            if (bOk && D < BestD)
            {
                BestD = D;
                Best = I;
            }
        }
        return Best;
    };
    // A fully tight piece is no hammer target, so aiming at its body leaves the click free for
    // placing the next piece.
    if (!HammerPiece.Get() && !HitPiece->AreAllBoltsTight())
    {
        HammerPiece = HitPiece;
        HammerBolt = Nearest(true);
    }
    if (!LoosenPiece.Get())
    {
        // Taken even when no bolt is started. The index is then -1, and OnSecondary takes the
        // piece down.
        LoosenPiece = HitPiece;
        LoosenBolt = Nearest(false);
    }
}

void UZorvBuilderComponent::TryCandidate(int32 StructureId, const FZorvScafFrame& Frame, const TArray<FZorvScafEntry>& Entries,
                                         const FZorvScafEntry& Entry, double ExtraCost, const FVector& Start, const FVector& Dir, double& BestScore)
{
    double T, E;
    RayDistances(Start, Dir, ZorvScaffold::GetEntryCentre(Frame, Entry), T, E);
    // The piece's centre must lie in a widening cone around the view: up to 94 cm off the ray at
    // 200 cm, 142 cm at the 600 cm limit.
    if (T < 20.0 || T > 600.0 || E > 0.12 * T + 70.0)
    {
        return;
    }
    // Lower scores win. The 10 for another rotation than the chosen one settles near ties in
    // favour of the worker's choice without ruling the others out.
    double Score = E + ExtraCost + ((Entry.Rot & 3) != PieceRot ? 10.0 : 0.0);
    // Tested before the validation, because that is the costly step and the score can only rise
    // after it.
    if (Score >= BestScore)
    {
        return;
    }
    UZorvScaffoldSubsystem* Sub = UZorvScaffoldSubsystem::GetFor(GetOwner());
    const FZorvScafCheck Check = Sub ? Sub->ValidatePiece(Frame, Entries, Entry, false) : FZorvScafCheck();
    if (Check.State == EZorvScafCheckState::Blocked)
    {
        // A blocked place remains a candidate so its reason can be shown, but loses to an allowed
        // one nearby: blocked at 5 cm scores 155 and yields to an allowed place at 60.
        Score += 150.0;
    }
    if (Score < BestScore)
    {
        BestScore = Score;
        Candidate.bValid = 1;
        Candidate.StructureId = StructureId;
        Candidate.Frame = Frame;
        Candidate.Entry = Entry;
        Candidate.Check = Check;
    }
}

void UZorvBuilderComponent::FindSnapCandidates(const FVector& Start, const FVector& Dir, const FHitResult* Hit)
{
    Candidate = FZorvScafCandidate();
    UZorvScaffoldSubsystem* Sub = UZorvScaffoldSubsystem::GetFor(GetOwner());
    if (!Sub)
    {
        return;
    }
    double Best = 1e9;
    // With nothing in view the search aims at a point 350 cm ahead.
    const FVector Aim = Hit ? FVector(Hit->ImpactPoint) : Start + Dir * 350.0;
    const EZorvScafPiece Kind = SelectedPiece;
    const int32 Span = ZorvScaffold::GetPieceDef(Kind).SpanCells;
    TArray<int32> Ids;
    Sub->FindStructuresNear(Start, 1200.0, Ids);
    const AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(GetWorld());
    for (const int32 Id : Ids)
    {
        FZorvScafFrame Frame;
        if (!Sub->FindFrame(Id, Frame))
        {
            continue;
        }
        TArray<FZorvScafEntry> Entries;
        Sub->GatherStructure(Id, Entries, nullptr);
        // L collects the nodes where an upright stands, N the tops that can carry the next pole. A
        // jack adds its cell to both; a pole of span 4 standing on it adds the heights 1 to 4 to L
        // and only 4 to N.
        std::set<FIntVector> L, N;
        for (const FZorvScafEntry& E : Entries)
        {
            if (E.Type == EZorvScafPiece::BaseJack)
            {
                L.insert(E.Cell);
                N.insert(E.Cell);
            }
            else if (ZorvScaffold::IsPole(E.Type))
            {
                const int32 S = ZorvScaffold::GetPieceDef(E.Type).SpanCells;
                for (int32 K = 1; K <= S; ++K)
                {
                    L.insert(E.Cell + FIntVector(0, 0, K));
                }
                N.insert(E.Cell + FIntVector(0, 0, S));
            }
        }
        std::set<std::tuple<int32, int32, int32, int32>> Tried;
        auto Try = [&](const FIntVector& Cell, int32 Rot)
        {
            // One place can be reached from several nodes or beams; the set keeps each cell and
            // rotation from being validated twice for the same structure.
            if (!Tried.insert({Cell.X, Cell.Y, Cell.Z, Rot}).second)
            {
                return;
            }
            FZorvScafEntry Entry;
            Entry.Type = Kind;
            Entry.Cell = Cell;
            Entry.Rot = uint8(Rot);
            TryCandidate(Id, Frame, Entries, Entry, 0.0, Start, Dir, Best);
        };
        auto Dir2 = [](int32 R) { return ZorvScaffold::RotToDir(R); };
        switch (Kind)
        {
        case EZorvScafPiece::BaseJack:
        {
            // The aim is put into the tower's own turned axes and rounded to cells of 50 cm, so
            // that a new jack lines up with the uprights already there.
            const FVector Local = Aim - Frame.Origin;
            const FVector X = ZorvScaffold::YawDir(Frame.Yaw);
            const FVector Y(-X.Y, X.X, 0.0);
            const double GX = std::round(Local.Dot(X) / 50.0);
            const double GY = std::round(Local.Dot(Y) / 50.0);
            double Ground = 0.0;
            FVector GridPoint = ZorvScaffold::FrameToWorld(Frame, FVector(GX, GY, 0.0));
            // The ground is looked for around the height aimed at, as the tower's base may be far
            // above or below it on a slope.
            GridPoint.Z = Aim.Z;
            if (GroundZAt(GetWorld(), GridPoint, Ground))
            {
                // Rounds up to the first cell at least 4 cm above the ground. Ground 30 cm above
                // the frame's origin gives 34 / 50 and so cell 1; ground 25 cm below it gives cell
                // 0.
                Try(FIntVector(int32(GX), int32(GY), int32(std::ceil((Ground + 4.0 - Frame.Origin.Z) / 50.0))), 0);
            }
            break;
        }
        case EZorvScafPiece::Pole:
        case EZorvScafPiece::PoleShort:
            // Tops that already carry a pole are tried as well; the verdict on each is left to
            // ValidatePiece.
            for (const FIntVector& C : N)
            {
                Try(C, PieceRot);
            }
            break;
        case EZorvScafPiece::Beam:
        case EZorvScafPiece::BeamShort:
            for (const FIntVector& C : L)
            {
                for (int32 R = 0; R < 4; ++R)
                {
                    const FIntVector Far = C + Dir2(R) * Span;
                    // A beam needs an upright at both ends, exactly one span apart.
                    if (L.count(Far))
                    {
                        // The same beam is found from either end. Directions 2 and 3 are rewritten
                        // as 0 and 1 from the far end, so both finds share one cell and rotation
                        // and the second is dropped as already tried.
                        R < 2 ? Try(C, R) : Try(Far, R - 2);
                    }
                }
            }
            break;
        case EZorvScafPiece::Deck:
        case EZorvScafPiece::DeckSmall:
            for (const FZorvScafEntry& E : Entries)
            {
                if (!ZorvScaffold::IsBeam(E.Type))
                {
                    continue;
                }
                const int32 S = ZorvScaffold::GetPieceDef(E.Type).SpanCells;
                // Decks are tried at every second cell along each beam, in all four turns. A beam
                // of span 4 gives the offsets 0, 2 and 4, so up to 12 tries.
                for (int32 K = 0; K <= S; K += 2)
                {
                    for (int32 R = 0; R < 4; ++R)
                    {
                        Try(E.Cell + Dir2(E.Rot) * K, R);
                    }
                }
            }
            break;
        case EZorvScafPiece::Ladder:
        {
            std::set<FIntVector> LN = L;
            LN.insert(N.begin(), N.end());
            for (const FIntVector& C : LN)
            {
                // A ladder needs two uprights, 2 cells apart, that both reach 4 cells above its
                // foot. This tests the near one, the loop below looks for the other.
                if (!L.count(C + FIntVector(0, 0, 4)))
                {
                    continue;
                }
                for (int32 R = 0; R < 4; ++R)
                {
                    const FIntVector T = C + Dir2(R) * 2;
                    if ((L.count(T) || N.count(T)) && L.count(T + FIntVector(0, 0, 4)))
                    {
                        Try(C, R);
                    }
                }
            }
            break;
        }
        case EZorvScafPiece::Rail:
        case EZorvScafPiece::RailShort:
        {
            std::set<FIntVector> LN = L;
            LN.insert(N.begin(), N.end());
            for (const FIntVector& C : LN)
            {
                // A rail is held at heights 1 and 2 above its cell, so the uprights at both ends
                // must have nodes there.
                if (!L.count(C + FIntVector(0, 0, 1)) || !L.count(C + FIntVector(0, 0, 2)))
                {
                    continue;
                }
                for (int32 R = 0; R < 4; ++R)
                {
                    const FIntVector T = C + Dir2(R) * Span;
                    if (L.count(T + FIntVector(0, 0, 1)) && L.count(T + FIntVector(0, 0, 2)))
                    {
                        // Turned to directions 0 and 1 in the same way as the beams, so a rail
                        // found from both ends is tried once.
                        R < 2 ? Try(C, R) : Try(T, R - 2);
                    }
                }
            }
            break;
        }
        // The remaining kind reaches from a pole into the ground beside it, so without terrain
        // there is nothing to try.
        default:
            if (!Terrain)
            {
                break;
            }
            for (const FZorvScafEntry& E : Entries)
            {
                if (!ZorvScaffold::IsPole(E.Type))
                {
                    continue;
                }
                for (int32 K = 1; K <= ZorvScaffold::GetPieceDef(E.Type).SpanCells; ++K)
                {
                    const FIntVector Node = E.Cell + FIntVector(0, 0, K);
                    for (int32 R = 0; R < 4; ++R)
                    {
                        const FVector P = ZorvScaffold::CellToWorld(Frame, Node);
                        const FVector Out = ZorvScaffold::YawDir(double(R) * 90.0 + double(Frame.Yaw));
                        // Samples the terrain at three depths outward from the pole; one solid
                        // sample is enough to try that side. A single depth would miss a wall that
                        // is nearer or farther.
                        if (Terrain->IsSolidAt(P + Out * 50.0) || Terrain->IsSolidAt(P + Out * 80.0) || Terrain->IsSolidAt(P + Out * 105.0))
                        {
                            Try(Node, R);
                        }
                    }
                }
            }
            break;
        }
    }
    // A new tower on level ground when nothing near fits well.
    const bool bOnTerrain = Hit && dynamic_cast<const AZorvTerrainActor*>(Hit->GetActor()) && Hit->ImpactNormal.Z > 0.6;
    // A normal above 0.6 accepts ground up to about 53 degrees steep. A blocked snap scores over
    // 150 and so still lets a new tower compete, while a good one within 25 keeps the jack in the
    // existing structure.
    if (Kind == EZorvScafPiece::BaseJack && bOnTerrain && (!Candidate.bValid || Best > 25.0))
    {
        // Rounds to the nearest 50 cm of the world: 130 becomes 150, and 120 becomes 100.
        const double X = std::floor((Aim.X + 25.0) / 50.0) * 50.0;
        const double Y = std::floor((Aim.Y + 25.0) / 50.0) * 50.0;
        double Ground = 0.0;
        if (GroundZAt(GetWorld(), FVector(X, Y, Aim.Z), Ground))
        {
            FZorvScafFrame Frame;
            // The origin lies 25 cm above the ground, half a cell, and the jack's own cell counts
            // from there.
            Frame.Origin = FVector(X, Y, Ground + 25.0);
            Frame.Yaw = float(TowerTurn * 15);
            FZorvScafEntry Entry;
            Entry.Type = EZorvScafPiece::BaseJack;
            // Structure 0 with no entries stands for a tower that does not exist yet; the host
            // gives it an id when it is placed. The cost of 20 favours joining a structure nearby
            // over starting another.
            TryCandidate(0, Frame, {}, Entry, 20.0, Start, Dir, Best);
        }
    }
}

void UZorvBuilderComponent::UpdateGhost()
{
    UStaticMeshComponent* G = Ghost.Get();
    if (!G)
    {
        return;
    }
    UStaticMesh* Mesh = Candidate.bValid ? Cast<UStaticMesh>(FSoftObjectPath(ZorvScaffold::PieceMeshPath(Candidate.Entry.Type)).TryLoad()) : nullptr;
    // While a bolt is targeted the next click hammers, so showing a piece to place would mislead.
    if (!Mesh || HammerPiece.Get())
    {
        G->SetVisibility(false);
        return;
    }
    G->SetStaticMesh(Mesh);
    const FZorvScafEntry& E = Candidate.Entry;
    // The piece's quarter turn is added to the tower's yaw: rotation 3 in a tower turned by 15
    // degrees stands at 285.
    const FTransform Place(FRotator(0.0, double(E.Rot & 3) * 90.0 + double(Candidate.Frame.Yaw), 0.0),
                           ZorvScaffold::CellToWorld(Candidate.Frame, E.Cell));
    const FTransform MeshT = ZorvScaffold::PieceMeshTransform(E.Type, Candidate.Check.ExtentCm);
    G->SetWorldLocationAndRotation(Place.TransformPosition(MeshT.GetLocation()), Place.GetRotation().Rotator());
    G->SetWorldScale3D(MeshT.GetScale3D());
    if (UMaterialInstanceDynamic* M = GhostMID.Get())
    {
        M->SetVectorParameterValue(FName("Color"), ZorvBuild::GhostColor(int32(Candidate.Check.State)));
        // Repeated on each update because another piece's mesh can have a different number of
        // material slots.
        SetAllSlots(G, M);
    }
    G->SetVisibility(true);
}

void UZorvBuilderComponent::WriteScaffoldPrompt()
{
    AZorvCharacter* Owner = OwnerOf(this);
    const FZorvScafPieceDef& Def = ZorvScaffold::GetPieceDef(SelectedPiece);
    // The branches follow OnPrimary's order: hammer, refused place, allowed place. Loosening and
    // the general hint come only when the first button has nothing to act on.
    if (AZorvScaffoldPiece* Target = HammerPiece.Get())
    {
        // Above 2 is the opposite of the test in FindBoltTargets, so a bolt counted as tight here
        // is one the hammer no longer picks.
        const int32 Tight = int32(std::count_if(Target->Bolts.begin(), Target->Bolts.end(), [](uint8 B) { return B > 2; }));
        Owner->FocusPrompt = FText::Format(NSLOCTEXT("ZorvBuilder", "HammerPrompt", "[LMB] Hammer the bolt - {0}: {1}/{2} tight   [RMB] loosen"),
                                           ZorvScaffold::GetPieceDef(Target->Type).GetDisplayName(), FText::AsNumber(Tight),
                                           FText::AsNumber(int32(Target->Bolts.size())));
    }
    else if (Candidate.bValid && Candidate.Check.State == EZorvScafCheckState::Blocked)
    {
        Owner->FocusPrompt = FText::Format(NSLOCTEXT("ZorvBuilder", "CandRed", "{0}: {1}"), Def.GetDisplayName(), Candidate.Check.Reason);
    }
    else if (Candidate.bValid)
    {
        Owner->FocusPrompt = FText::Format(NSLOCTEXT("ZorvBuilder", "CandOk", "[LMB] Place {0} - {1}"), Def.GetDisplayName(),
                                           Candidate.Check.State == EZorvScafCheckState::Hold
                                               ? Candidate.Check.Reason
                                               : NSLOCTEXT("ZorvBuilder", "Ready", "bolt it in after"));
    }
    else if (AZorvScaffoldPiece* Loose = LoosenPiece.Get())
    {
        Owner->FocusPrompt = Loose->GetPromptText(Owner);
    }
    else if (!Owner->FocusActor.Get())
    {
        // Written only when no actor is in focus, so that an actor's own prompt stays on screen.
        Owner->FocusPrompt = FText::Format(NSLOCTEXT("ZorvBuilder", "CandNone", "{0}: {1}"), Def.GetDisplayName(), PieceHint(SelectedPiece));
    }
}

bool UZorvBuilderComponent::DescribeHeldTool(FText& OutTitle, FText& OutLine, FText& OutKeys, FText& OutStatus, FLinearColor& OutColour) const
{
    const AZorvCharacter* Owner = OwnerOf(this);
    const UZorvToolDef* Tool = HeldTool(Owner);
    // False means there is no build tool to describe, and the caller should not use the output
    // texts.
    if (!Owner || !Tool)
    {
        return false;
    }
    if (KindForTool(Tool))
    {
        const UZorvSplinePlanner* Lines = Planner.Get();
        return Lines && Lines->GetPromptText(this, OutTitle, OutLine, OutKeys, OutStatus, OutColour);
    }
    if (IsShaftRigTool(Tool))
    {
        DescribeRig(IsSinkingStageTool(Tool), HeldName(Owner), bRigFits, RigReason, OutTitle, OutLine, OutKeys, OutStatus, OutColour);
        return true;
    }
    if (!IsScaffoldKit(Tool))
    {
        return false;
    }
    const FZorvScafPieceDef& Def = ZorvScaffold::GetPieceDef(SelectedPiece);
    OutTitle = HeldName(Owner);
    // The price is cut to whole dollars: 1250 cents shows as $12.
    OutLine = FText::FromString(
        Str::Printf("%s  -  $%d of parts, billed when the first bolt goes in", Def.GetDisplayName().ToString().c_str(), int32(Def.PriceCents / 100)));
    OutKeys = FText::FromString("[Wheel] Piece  [R] Rotate  [LMB] Place / hammer  [RMB] Loosen");
    if (Candidate.bValid)
    {
        OutStatus = Candidate.Check.Reason;
        OutColour = ZorvBuild::GhostColor(int32(Candidate.Check.State));
    }
    else
    {
        OutStatus = PieceHint(SelectedPiece);
        OutColour = FLinearColor(0.7f, 0.7f, 0.7f, 1.f);
    }
    return true;
}

// --- Server ---

void UZorvBuilderComponent::ServerPlacePiece_Implementation(uint8 Type, int32 StructureId, const FIntVector& Cell, uint8 Rot, const FVector& Origin,
                                                            float Yaw)
{
    const double T = Now();
    // A request that comes too early is dropped without a message. HitBolt uses the same timer, so
    // placing and hammering also hold each other back.
    if (T < NextServerActionTime)
    {
        return;
    }
    // Set before the attempt, so a refused placement costs the same wait as a successful one.
    NextServerActionTime = T + PlaceIntervalSeconds;
    FText Why;
    if (!TryPlacePiece(Type, StructureId, Cell, Rot, Origin, Yaw, Why) && !Why.IsEmpty())
    {
        if (AZorvCharacter* Owner = OwnerOf(this))
        {
            Owner->ClientMessage(Why);
        }
    }
}

AZorvScaffoldPiece* UZorvBuilderComponent::TryPlacePiece(uint8 Type, int32 StructureId, const FIntVector& Cell, uint8 Rot, const FVector& Origin,
                                                         float Yaw, FText& OutReason)
{
    AZorvCharacter* Owner = OwnerOf(this);
    UZorvScaffoldSubsystem* Sub = UZorvScaffoldSubsystem::GetFor(Owner);
    // Nothing is spawned without authority. OutReason stays empty here, and the caller then sends
    // no message.
    if (!Owner || !Sub || !Owner->HasAuthority())
    {
        return nullptr;
    }
    const UZorvToolDef* Tool = HeldTool(Owner);
    // The host looks at the tool in hand itself, since it may have changed after the client sent
    // the request.
    if (!IsScaffoldKit(Tool))
    {
        OutReason = NSLOCTEXT("ZorvBuilder", "NeedKit", "Hold the Scaffold Kit.");
        return nullptr;
    }
    if (Type >= uint8(EZorvScafPiece::Num))
    {
        // An unknown kind is no piece at all, not a missing kit.
        OutReason = NSLOCTEXT("ZorvBuilder", "BadPiece", "That isn't a scaffold piece.");
        return nullptr;
    }
    // Cells far beyond any reach would overflow the lattice arithmetic: the reach test below
    // refuses them anyway. Their size is taken in 64 bits, where the lowest int32 has one.
    if (std::abs(int64(Cell.X)) > 100000 || std::abs(int64(Cell.Y)) > 100000 || std::abs(int64(Cell.Z)) > 100000)
    {
        OutReason = NSLOCTEXT("ZorvBuilder", "Reach", "Out of reach.");
        return nullptr;
    }
    FZorvScafFrame Frame;
    TArray<FZorvScafEntry> Entries;
    int32 Id = StructureId;
    if (StructureId != 0)
    {
        // The structure can have been taken down while the request was on its way.
        if (!Sub->FindFrame(StructureId, Frame))
        {
            OutReason = NSLOCTEXT("ZorvBuilder", "Gone", "That structure is gone.");
            return nullptr;
        }
        Sub->GatherStructure(StructureId, Entries, nullptr);
    }
    else
    {
        if (Type != uint8(EZorvScafPiece::BaseJack))
        {
            OutReason = NSLOCTEXT("ZorvBuilder", "StartJack", "Start a tower with a base jack.");
            return nullptr;
        }
        // The finite tests must come first: with a NaN the size comparison is false and would let
        // the origin through.
        if (!IsFiniteVector(Origin) || !std::isfinite(Yaw) || Origin.Size() > AZorvCharacter::MaxWorldCoordinateCm)
        {
            OutReason = NSLOCTEXT("ZorvBuilder", "Reach", "Out of reach.");
            return nullptr;
        }
        Frame.Origin = Origin;
        // Brings the yaw into 0 to 360. fmod keeps the sign, so -30 stays -30, becomes 330 with
        // the 360 added, and the outer fmod leaves it; 725 becomes 5.
        Frame.Yaw = float(std::fmod(std::fmod(double(Yaw), 360.0) + 360.0, 360.0));
        Id = Sub->NextStructureId();
    }
    FZorvScafEntry Entry;
    Entry.Type = EZorvScafPiece(Type);
    Entry.Cell = Cell;
    Entry.Rot = uint8(Rot % 4);
    // The client's verdict is not sent along. The host checks against its own entries, as another
    // worker may have filled the place in the meantime.
    const FZorvScafCheck Check = Sub->ValidatePiece(Frame, Entries, Entry, false);
    if (Check.State == EZorvScafCheckState::Blocked)
    {
        OutReason = Check.Reason;
        return nullptr;
    }
    // Measured from the host's own idea of the camera to the piece's centre, and after the
    // validation, so a blocked place reports its own reason first.
    if (FVector::Dist(ZorvScaffold::GetEntryCentre(Frame, Entry), Owner->GetServerCameraLocation()) > PlaceReachCm)
    {
        OutReason = NSLOCTEXT("ZorvBuilder", "Reach", "Out of reach.");
        return nullptr;
    }
    const FTransform Where(FRotator(0.0, double(Entry.Rot) * 90.0 + double(Frame.Yaw), 0.0), ZorvScaffold::CellToWorld(Frame, Cell));
    // Spawning is deferred so that type, cell, frame and bolts are set before FinishSpawning lets
    // the piece start up. Overlaps do not stop the spawn, as ValidatePiece has already judged the
    // place.
    AZorvScaffoldPiece* Piece = GetWorld()->SpawnActorDeferred<AZorvScaffoldPiece>(AZorvScaffoldPiece::StaticClass(), Where, nullptr, nullptr,
                                                                                    ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
    if (!Piece)
    {
        return nullptr;
    }
    Piece->SourceTool = const_cast<UZorvToolDef*>(Tool);
    Piece->StructureId = Id;
    Piece->Frame = Frame;
    Piece->Type = Entry.Type;
    Piece->Cell = Cell;
    Piece->Rot = Entry.Rot;
    Piece->ExtentCm = Check.ExtentCm;
    // One entry per bolt, all 0: the piece starts with nothing fastened and must be hammered in.
    Piece->Bolts.assign(size_t(ZorvScaffold::GetPieceDef(Entry.Type).BoltCount), 0);
    Piece->FinishSpawning(Where);
    MulticastPlaced(Where.GetLocation());
    return Piece;
}

// The cast turns any actor that is not a scaffold piece into null, which HitBolt refuses.
void UZorvBuilderComponent::ServerHitBolt_Implementation(AActor* P, int32 Bolt, bool bLoosen) { HitBolt(Cast<AZorvScaffoldPiece>(P), Bolt, bLoosen); }

bool UZorvBuilderComponent::HitBolt(AZorvScaffoldPiece* Piece, int32 Bolt, bool bLoosen)
{
    AZorvCharacter* Owner = OwnerOf(this);
    if (!Owner || !Owner->HasAuthority() || !Piece || Piece->IsActorBeingDestroyed() || !IsScaffoldKit(HeldTool(Owner)))
    {
        return false;
    }
    const double T = Now();
    if (T < NextServerActionTime)
    {
        return false;
    }
    // The stroke is spent before the reach is judged: a miss waits like a hit.
    NextServerActionTime = T + BoltIntervalSeconds;
    const FVector Eye = Owner->GetServerCameraLocation();
    // The index comes from the client and may be out of range. Such a stroke is measured to the
    // piece's centre and lands on bolt 0 further down.
    const bool bValidBolt = Bolt >= 0 && Bolt < int32(Piece->Bolts.size());
    const FVector Point = bValidBolt ? Piece->GetBoltTransform(Bolt).GetLocation() : Piece->GetCentre();
    // Refused only when both the bolt and the centre are out of reach, so a far bolt on a long
    // piece can be struck from its middle.
    if (FVector::Dist(Point, Eye) > BoltReachCm && FVector::Dist(Piece->GetCentre(), Eye) > BoltReachCm)
    {
        return false;
    }
    Piece->HitBolt(bValidBolt ? Bolt : 0, bLoosen, Owner);
    Owner->MulticastSwing();
    return true;
}

void UZorvBuilderComponent::ServerRemovePiece_Implementation(AActor* P) { RemovePiece(Cast<AZorvScaffoldPiece>(P)); }

bool UZorvBuilderComponent::RemovePiece(AZorvScaffoldPiece* Piece)
{
    AZorvCharacter* Owner = OwnerOf(this);
    // Reach is measured to the piece's centre alone. Whether the piece may then come down is
    // TakeDown's decision, and its answer is returned.
    if (!Owner || !Owner->HasAuthority() || !Piece || Piece->IsActorBeingDestroyed() ||
        FVector::Dist(Piece->GetCentre(), Owner->GetServerCameraLocation()) > RemoveReachCm)
    {
        return false;
    }
    return Piece->TakeDown(Owner);
}

void UZorvBuilderComponent::MulticastPlaced_Implementation(const FVector& At)
{
    // Only plays a sound, which is why the call can be unreliable: a lost one changes nothing in
    // the game.
    if (UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(GetOwner()))
    {
        FX->PlaySfx(EZorvSfx::Place, At, 0.7f);
    }
}

// --- Held kits ---

double UZorvBuilderComponent::PlacedYaw(double ControlYaw) { return std::floor(ControlYaw / 15.0 + 12.5) * 15.0; }

bool UZorvBuilderComponent::PlaceHeldItem(FZorvItemInstance& Item, const FHitResult& Hit)
{
    AZorvCharacter* Owner = OwnerOf(this);
    UZorvToolDef* Tool = Item.Tool.Get();
    // Scaffold kits and shaft rigs have their own server calls and must not be put down here as
    // whole items.
    if (!Owner || !Owner->HasAuthority() || !Tool || Tool->PlaceableClass.IsNull() || IsScaffoldKit(Tool) || IsShaftRigTool(Tool) ||
        !IsFiniteVector(Hit.ImpactPoint))
    {
        return false;
    }
    // Belts are laid in lines by the planner, never put down as one piece.
    if (const UClass* Loaded = Tool->PlaceableClass.Get(); Loaded && Loaded->IsChildOf(AZorvConveyor::StaticClass()))
    {
        return false;
    }
    // A kit the aimed machine takes (an upgrade fitted in place) is used up; nothing is spawned
    // and nothing counts as built.
    if (AZorvPlaceable* Target = Cast<AZorvPlaceable>(Hit.GetActor()); Target && !Target->IsActorBeingDestroyed() && Target->TryApplyKit(Tool, Owner))
    {
        Owner->MulticastSfx(EZorvSfx::Place, Hit.ImpactPoint);
        Item = FZorvItemInstance();
        Owner->Inventory->MarkChanged();
        return true;
    }
    UClass* Class = UZorvToolDef::LoadPlaceableClass(Tool->PlaceableClass);
    if (!Class)
    {
        return false;
    }
    // Snaps to 15 degrees and turns by half a circle, so the item faces the worker. A view yaw of
    // 20 gives floor(13.83) = 13, and 13 * 15 = 195, which is 15 + 180.
    const double Yaw = PlacedYaw(Owner->GetControlRotation().Yaw);
    FTransform At(FRotator(0.0, Yaw, 0.0), Hit.ImpactPoint);
    const bool bRail = Class->IsChildOf(AZorvRail::StaticClass());
    if (FText Why; bRail && !AZorvRail::CheckTrackSlope(GetWorld(), Hit.ImpactPoint, float(Yaw), At, Why))
    {
        // Too steep for track: the kit stays in hand and the worker hears why.
        if (!Why.IsEmpty())
        {
            Owner->ClientMessage(Why);
        }
        return false;
    }
    // Deferred so that the source tool and the kept item are in place before the actor starts up
    // in FinishSpawning.
    AActor* Spawned = GetWorld()->SpawnActorDeferred<AActor>(Class, At, nullptr, nullptr, ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
    if (!Spawned)
    {
        return false;
    }
    AZorvPlaceable* Placed = Cast<AZorvPlaceable>(Spawned);
    if (Placed)
    {
        Placed->SourceTool = Tool;
        // A box placed on its centre stands up on the ground; the item's own wear, charge and
        // build mark go with it and come back on pick-up.
        Placed->bJustPlaced = !bRail;
        // Must come before Item is cleared at the end, while its state is still there to hand
        // over.
        Placed->KeepPlacedItem(Item);
    }
    if (AZorvVehicle* Vehicle = Cast<AZorvVehicle>(Spawned))
    {
        Vehicle->SourceTool = Tool;
        // A vehicle is let in 150 cm above the struck point. The change works because
        // FinishSpawning below takes this later transform.
        At.SetTranslation(Hit.ImpactPoint + FVector(0, 0, 150));
    }
    Spawned->FinishSpawning(At);
    Owner->MulticastSfx(EZorvSfx::Place, Hit.ImpactPoint);
    // The same kit put down again after a pick-up is not a second build. (A scaffold piece
    // taken down leaves its credit to the next scaffold piece: it gives back no kit.)
    const bool bFirstBuild = !Placed || Placed->ClaimBuildCount();
    if (AZorvGameState* GS = GetWorld()->GetGameState<AZorvGameState>(); GS && bFirstBuild)
    {
        GS->NoteBuilt(1, Cast<AZorvPlayerState>(Owner->GetPlayerState()));
    }
    // The kit is used up only here, after the last step that can fail, so every refusal above
    // leaves it in the worker's hand.
    Item = FZorvItemInstance();
    Owner->Inventory->MarkChanged();
    return true;
}
