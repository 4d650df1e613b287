/*
 * Gives a rail its links, its look, its take-up and its slope rule. CheckTrackSlope is the centre:
 * CheckPlacement and InitStraight both go through it, and it gathers the free ends of the world's
 * rails through GetFreeEnds to decide where a piece starts. RebuildPieces hands the shared mesh
 * and GetRailMaterial to the segment's BuildPieces. The mesh pointer and the material table are
 * process-wide, weak and unlocked, so they are refilled on demand from one thread. Carts use the
 * surface and neighbour queries, and their Segment pointer blocks take-up.
 */
#include "Zorvane/Rails/ZorvRail.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Core/Math/Rotator.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvWorker.h"
#include "Zorvane/Rails/ZorvMineCart.h"
#include "Zorvane/Rails/ZorvRails.h"
#include "Zorvane/Rails/ZorvSplineKind.h"
#include "Zorvane/Rails/ZorvSplines.h"

#include <algorithm>
#include <cmath>

#define LOCTEXT_NAMESPACE "ZorvRail"

ZCLASS_IMPL(AZorvRail)

namespace
{
constexpr double RadToDeg = 180.0 / UE_DOUBLE_PI;
constexpr double DegToRad = UE_DOUBLE_PI / 180.0;

/// The three rail materials of the run: wood, dark steel, bare steel; made when first asked for.
struct FRailMaterial
{
    const char* SlotWord;
    FLinearColor BaseColor;
    float Roughness;
    float Metallic; ///< negative: not set
    TWeakObjectPtr<UMaterialInstanceDynamic> Made;
};

// Searched from the top, and the first word found in a slot's name wins, so a new word must not be
// contained in the slot names meant for a later entry.
FRailMaterial GRailMaterials[3] = {
    {"Wood", FLinearColor(0.09305896f, 0.051269457f, 0.027320892f, 1.f), 0.85f, -1.f, {}},
    {"SteelDark", FLinearColor(0.08865558f, 0.07618538f, 0.064803265f, 1.f), 0.6f, 0.7f, {}},
    {"SteelBare", FLinearColor(0.39157248f, 0.38132602f, 0.3613068f, 1.f), 0.3f, 1.0f, {}},
};

bool ContainsNoCase(const FString& Text, const char* Word)
{
    const FString Needle(Word);
    // Goes through unsigned char because std::tolower is undefined for negative values other than
    // EOF.
    const auto Lower = [](unsigned char C) { return char(std::tolower(C)); };
    return std::search(Text.begin(), Text.end(), Needle.begin(), Needle.end(), [&](char A, char B) { return Lower(A) == Lower(B); }) !=
           Text.end();
}

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
int32 RoundHalfUp(double X) { return int32(std::floor(X + 0.5)); }

const UZorvToolDef* ActiveTool(IZorvWorker* Viewer)
{
    const UZorvInventoryComponent* Hotbar = Viewer ? Viewer->GetHotbar() : nullptr;
    return Hotbar ? Hotbar->GetActiveItem().Tool.Get() : nullptr;
}
} // namespace

AZorvRail::AZorvRail() = default;

bool AZorvRail::CanConnectTo(const AZorvSplineSegment* Other) const { return Other && Other->IsA(AZorvRail::StaticClass()); }

// Appends to OutEnds without clearing it, which lets CheckTrackSlope collect the ends of many
// rails in one array.
void AZorvRail::GetFreeEnds(TArray<FZorvLineEnd>& OutEnds, const AZorvSplineSegment* Skip) const
{
    if (!(GetLength() > 0.f))
    {
        return;
    }
    const UWorld* World = GetWorld();
    const FVector StartPoint = GetLocationAtDistance(0.f);
    if (ZorvSplines::IsEndFree(World, AZorvRail::StaticClass(), StartPoint, this, Skip))
    {
        // Directions point out of the rail, hence the minus at the start; a piece snapped to
        // either end can continue along Dir.
        OutEnds.push_back({StartPoint, -GetDirectionAtDistance(0.f), const_cast<AZorvRail*>(this), false});
    }
    const float L = GetLength();
    const FVector EndPoint = GetLocationAtDistance(L);
    if (ZorvSplines::IsEndFree(World, AZorvRail::StaticClass(), EndPoint, this, Skip))
    {
        OutEnds.push_back({EndPoint, GetDirectionAtDistance(L), const_cast<AZorvRail*>(this), true});
    }
}

bool AZorvRail::CanTakeUp(FText& OutReason) const
{
    for (const AZorvMineCart* Cart : TActorRange<AZorvMineCart>(GetWorld()))
    {
        // Compares the segment each cart holds, not positions, so a cart merely standing near the
        // rail does not block it.
        if (Cart->Segment.Get() == this)
        {
            OutReason = LOCTEXT("CartOn", "A cart is on that track - move it off first");
            return false;
        }
    }
    return true;
}

bool AZorvRail::HasHitBoxes() const { return true; }

UStaticMesh* AZorvRail::TrackMesh()
{
    // The mesh asset is shared by every world of the run, as assets are.
    static TWeakObjectPtr<UStaticMesh> Mesh;
    // The pointer is weak, so the mesh is loaded again if it has been released in the meantime.
    if (!Mesh.Get())
    {
        Mesh = AZorvPlaceable::LoadPropMesh("SM_RailTrack");
    }
    return Mesh.Get();
}

void AZorvRail::RebuildPieces()
{
    const bool bBoxes = HasHitBoxes();
    // A dedicated server draws nothing, so the pieces matter there only for their hit boxes.
    if (!bBoxes && GetNetMode() == NM_DedicatedServer)
    {
        return;
    }
    BuildPieces(TrackMesh(), [](int32 Slot) { return GetRailMaterial(TrackMesh(), Slot); }, bBoxes, 55.f, 9.f, false);
}

UMaterialInterface* AZorvRail::GetRailMaterial(const UStaticMesh* Mesh, int32 Slot)
{
    if (!Mesh || Slot < 0 || Slot >= int32(Mesh->MaterialSlotNames.size()))
    {
        return nullptr;
    }
    const FString SlotName = Mesh->MaterialSlotNames[size_t(Slot)].ToString();
    for (FRailMaterial& Material : GRailMaterials)
    {
        if (!ContainsNoCase(SlotName, Material.SlotWord))
        {
            continue;
        }
        // Made on first use and again if the weak pointer has lapsed; until then every matching
        // slot gets the same instance.
        if (!Material.Made.Get())
        {
            // The mesh's sections carry their own colours; the instance is the shared one all
            // rails' slots of that name use.
            UMaterialInstanceDynamic* Made = UMaterialInstanceDynamic::Create(nullptr, nullptr, FName(Str::Printf("MI_Rail%s", Material.SlotWord)));
            if (!Made)
            {
                return nullptr;
            }
            Made->SetVectorParameterValue(FName("BaseColor"), Material.BaseColor);
            Made->SetScalarParameterValue(FName("Roughness"), Material.Roughness);
            if (Material.Metallic >= 0.f)
            {
                Made->SetScalarParameterValue(FName("Metallic"), Material.Metallic);
            }
            Material.Made = Made;
        }
        return Material.Made.Get();
    }
    return nullptr;
}

FText AZorvRail::GetPromptText(IZorvWorker* Viewer) const
{
    const FText Metres = ZorvSplines::MetresText(GetLength());
    const int32 Grade = RoundHalfUp(GetMaxGradeDegrees());
    if (ZorvRails::IsTrackKit(ActiveTool(Viewer)))
    {
        return FText::Format(LOCTEXT("TrackKit", "Track, {0} m (grade up to {1} degrees)  [E] take it up (+${2})"), Metres, Grade,
                             GetValueCents() / 100);
    }
    return FText::Format(LOCTEXT("Track", "Track, {0} m (grade up to {1} degrees)  - take it up with the Track Kit"), Metres, Grade);
}

void AZorvRail::Interact(IZorvWorker* Worker)
{
    if (!HasAuthority() || !Worker || !Worker->GetHotbar() || IsActorBeingDestroyed() || !ZorvRails::IsTrackKit(ActiveTool(Worker)))
    {
        return;
    }
    // The track kind holds no data: its default object answers for every builder.
    UZorvSplineKind* Kind = const_cast<UZorvTrackKind*>(GetDefault<UZorvTrackKind>());
    // A refusal is told to the worker only if it came with a reason; otherwise the press ends
    // silently.
    if (FText Why; !TakeUp(Kind, Worker, Why) && !Why.IsEmpty())
    {
        Worker->ClientMessage(Why);
    }
}

bool AZorvRail::CheckTrackSlope(const UWorld* World, const FVector& Point, float YawDeg, FTransform& OutTransform, FText& OutReason,
                                const AZorvRail* SkipRail)
{
    if (!World)
    {
        return false;
    }
    FVector D(std::cos(double(YawDeg) * DegToRad), std::sin(double(YawDeg) * DegToRad), 0.0);
    FVector S = Point;
    double Grade = 0.0;

    // A piece aimed near a free rail end starts at it.
    const FZorvLineEnd* Snap = nullptr;
    TArray<FZorvLineEnd> Ends;
    for (const AZorvRail* Rail : TActorRange<AZorvRail>(World))
    {
        if (Rail != SkipRail)
        {
            // SkipRail is left out twice: its own ends are not offered, and it does not count as
            // occupying a neighbour's end.
            Rail->GetFreeEnds(Ends, SkipRail);
        }
    }
    double Nearest = 220.0;
    // Runs only after the array is complete, because Snap points into Ends and a later push_back
    // could move the elements.
    for (const FZorvLineEnd& End : Ends)
    {
        const double Across = FVector::Dist2D(End.Point, Point);
        // Nearest shrinks with each hit, so the closest end in plan wins and a tie keeps the
        // earlier one. Ends 180 cm or more above or below are passed over, which keeps track on
        // another level from catching the piece.
        if (Across < Nearest && std::fabs(End.Point.Z - Point.Z) < 180.0)
        {
            Nearest = Across;
            Snap = &End;
        }
    }
    if (Snap)
    {
        S = Snap->Point;
        // The probe starts from the grade of the rail it joins; the clamp keeps asin defined if
        // rounding pushes Z past 1.
        Grade = std::asin(std::clamp(Snap->Dir.Z, -1.0, 1.0)) * RadToDeg;
        const FVector Flat(Snap->Dir.X, Snap->Dir.Y, 0.0);
        const FVector Along = Flat.SizeSquared() < 1e-8 ? FVector::ZeroVector : Flat / Flat.Size();
        // An aim more than about 78 degrees off the end's heading is turned onto it, so the piece
        // does not double back over the rail. At 60 degrees off the dot product is 0.5 and the
        // aimed heading stays.
        if ((D | Along) < 0.2)
        {
            D = Along;
        }
    }

    // The ground 2 m on decides the grade; a second probe at that grade settles it.
    for (int32 Probe = 0; Probe < 2; ++Probe)
    {
        // Run is the level reach of a 200 cm piece at the current grade. On ground rising 1 in 2,
        // the first probe looks 200 cm out, finds 100 cm of rise and gives 26.6 degrees; the
        // second looks 179 cm out and confirms it.
        const double Run = 200.0 * std::cos(Grade * DegToRad);
        const FVector Ahead = S + D * Run;
        float Ground = 0.f;
        if (!ZorvSplines::TraceGroundFrom(World, Ahead.X, Ahead.Y, S.Z, Ground))
        {
            // With no ground found, the grade reached so far stands: level, or that of the snapped
            // rail.
            break;
        }
        Grade = std::atan2(double(Ground) - S.Z, Run) * RadToDeg;
        // Stopping above 60 degrees keeps Run from shrinking towards zero; such a grade is refused
        // below anyway.
        if (std::fabs(Grade) > 60.0)
        {
            break;
        }
    }

    const double Yaw = std::atan2(D.Y, D.X) * RadToDeg;
    // The transform is filled before the refusal, with the tilt limited to 30 degrees, while the
    // test uses the unlimited grade. A grade of 30.4 passes and is laid at 30; 31 is refused.
    OutTransform = FTransform(FRotator(std::clamp(Grade, -30.0, 30.0), Yaw, 0.0), S);
    if (std::fabs(Grade) > double(MaxPieceGradeDeg))
    {
        OutReason = FText::Format(LOCTEXT("TooSteep", "Too steep for track here ({0} degrees). Rails climb {1} degrees at most - dig the ramp shallower."),
                                  RoundHalfUp(std::fabs(Grade)), 30);
        return false;
    }
    return true;
}

bool AZorvRail::CheckPlacement(const UWorld* World, const FVector& Point, float YawDeg, FTransform& OutTransform, FText& OutReason) const
{
    return CheckTrackSlope(World, Point, YawDeg, OutTransform, OutReason);
}

bool AZorvRail::InitStraight()
{
    FTransform At;
    FText Why;
    // Passes itself as SkipRail, since it already stands in the world and could otherwise snap to
    // its own ends.
    if (!CheckTrackSlope(GetWorld(), GetActorLocation(), float(GetActorRotation().Yaw), At, Why, this))
    {
        return false;
    }
    SetActorTransform(At);
    MakeStraight(200.f);
    ForceNetUpdate();
    return true;
}

FVector AZorvRail::GetTrackSurfaceAtDistance(float DistanceCm) const
{
    const FVector T = GetDirectionAtDistance(DistanceCm);
    // World up with its part along the track removed, then scaled to length 1, stands square to
    // the rail. On a 30 degree climb T is (0.87, 0, 0.5) and Up becomes (-0.5, 0, 0.87), so the
    // surface point lies 8.9 cm back and 15.4 cm up.
    FVector Up = FVector(0.0, 0.0, 1.0) - T * T.Z;
    const double Sq = Up.SizeSquared();
    // On nearly vertical track almost nothing is left to scale, so plain world up is used instead
    // of dividing by about zero.
    if (Sq < 1e-4)
    {
        Up = FVector(0.0, 0.0, 1.0);
    }
    else if (Sq != 1.0)
    {
        Up = Up / std::sqrt(Sq);
    }
    return GetLocationAtDistance(DistanceCm) + Up * double(SurfaceHeightCm);
}

AZorvRail* AZorvRail::GetNeighbourRail(bool bAtEnd) const
{
    FZorvLineLink Link;
    if (!GetNextLink(bAtEnd, Link))
    {
        return nullptr;
    }
    // The cast gives null for a linked segment that is not a rail, so callers see the same answer
    // as for an open end.
    return Cast<AZorvRail>(Link.Segment.Get());
}

#undef LOCTEXT_NAMESPACE
