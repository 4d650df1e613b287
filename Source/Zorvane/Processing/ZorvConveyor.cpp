/*
 * Carries bulk material along a spline belt as a list of parcels kept front first, so positions
 * fall from the head of the list to its back. Material arrives by pouring, by sweeping up piles
 * that lie on the belt, or from a save. It leaves into junctions on the way, into a container at
 * the far end, or as a pile where none is found. Tick drives this: parcels ride on server and
 * clients alike, while sweeping and handing over are left to the server. Speed, power demand and
 * looks derive from the source kit and the length, and are worked out again when the belt is
 * rebuilt or its kit arrives.
 */
#include "Zorvane/Processing/ZorvConveyor.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Audio/AudioComponent.h"
#include "Engine/Audio/SoundWave.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/SplineMeshComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/RenderMesh.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Building/ZorvPileGrid.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvWorker.h"
#include "Zorvane/Items/ZorvWorkerSite.h"
#include "Zorvane/Processing/ZorvBeltJunction.h"
#include "Zorvane/Processing/ZorvBeltKind.h"
#include "Zorvane/Rails/ZorvSplines.h"
#include "Zorvane/ZorvLog.h"
#include "Zorvane/Data/ZorvHandedClass.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

ZCLASS_IMPL(AZorvConveyor)

// The headframe, a floor below, tips onto belts.
static const bool GZorvConveyorHandedIn = (TZorvHandedClass<FZorvConveyorSlot>::Set(&AZorvConveyor::StaticClass), true);

#define LOCTEXT_NAMESPACE "ZorvIndustry"

namespace
{
// All periods here are in seconds. This one paces the hand-over of an unpowered belt; a powered
// belt tries on each tick while a parcel waits at its end.
constexpr float HandOverPeriod = 0.25f;
constexpr float SweepPeriod = 0.25f;
constexpr float LegsPeriod = 8.f;
// How long HandOver keeps using the output target it found before it searches the world again.
constexpr float TargetTrust = 1.f;
constexpr float DefaultPowerKW = 0.4f;

UStaticMesh* LoadMeshAt(const char* Path)
{
    return Cast<UStaticMesh>(FAssetRegistry::Get().LoadObjectByPath(Path));
}

// The weak pointer caches the mesh between calls without keeping it loaded. If it is gone, or an
// earlier load failed, the next call loads it again. The other asset getters below work the same
// way.
UStaticMesh* BeltPieceMesh()
{
    static TWeakObjectPtr<UStaticMesh> Mesh;
    if (!Mesh.Get())
    {
        Mesh = LoadMeshAt("/Game/Zorvane/Art/Props/SM_BeltSpline_2m.SM_BeltSpline_2m");
    }
    return Mesh.Get();
}

UStaticMesh* LegMesh()
{
    static TWeakObjectPtr<UStaticMesh> Mesh;
    if (!Mesh.Get())
    {
        Mesh = LoadMeshAt("/Game/Zorvane/Art/Props/SM_BeltLeg.SM_BeltLeg");
    }
    return Mesh.Get();
}

UStaticMesh* ClodMesh()
{
    static TWeakObjectPtr<UStaticMesh> Mesh;
    if (!Mesh.Get())
    {
        Mesh = LoadMeshAt("/Game/Zorvane/Art/Dressing/SM_Clod_A.SM_Clod_A");
    }
    return Mesh.Get();
}

UMaterialInterface* DebrisMaterial()
{
    static TWeakObjectPtr<UMaterialInterface> Material;
    if (!Material.Get())
    {
        Material = Cast<UMaterialInterface>(FAssetRegistry::Get().LoadObjectByPath("/Game/Zorvane/FX/M_Debris.M_Debris"));
    }
    return Material.Get();
}

// Half the diagonal of the mesh's bounding box, used to scale clods to a wanted radius. The result
// is at least 1, so RefreshParcelInstances can divide by it; a missing mesh counts as 50.
float MeshRadius(const UStaticMesh* Mesh)
{
    if (!Mesh || !Mesh->GetRenderMesh())
    {
        return 50.f;
    }
    FRenderVec3 Min, Max;
    Mesh->GetRenderMesh()->GetLocalBounds(Min, Max);
    const double Dx = 0.5 * (Max.X - Min.X), Dy = 0.5 * (Max.Y - Min.Y), Dz = 0.5 * (Max.Z - Min.Z);
    return std::max(1.f, float(std::sqrt(Dx * Dx + Dy * Dy + Dz * Dz)));
}

double YawOf(const FVector& Direction) { return std::atan2(Direction.Y, Direction.X) * (180.0 / 3.14159265358979323846); }

float RoundTenth(float Value) { return std::round(Value * 10.f) * 0.1f; }
} // namespace

AZorvConveyor::AZorvConveyor()
{
    // Belts move their parcels every frame (lines that carry nothing stay still).
    PrimaryActorTick.bCanEverTick = true;
    BoxSizeCm = FVector(200.0, 60.0, 90.0);
    PowerDemandKW = DefaultPowerKW;
    // Negative means not set yet. OnRep_Source fills it in from the kit's price, and leaves a
    // value of zero or more alone.
    CostPerMetreCents = -1;
    ParcelISM = CreateDefaultSubobject<UInstancedStaticMeshComponent>("Parcels");
    ParcelISM->SetupAttachment(Mesh.Get());
    ParcelISM->SetCollisionProfileName(FName("NoCollision"));
    // Three floats per clod: the red, green and blue that RefreshParcelInstances writes from the
    // resource's pile colour.
    ParcelISM->SetNumCustomDataFloats(3);
    LegISM = CreateDefaultSubobject<UInstancedStaticMeshComponent>("Legs");
    LegISM->SetupAttachment(Mesh.Get());
    LegISM->SetCollisionProfileName(FName("NoCollision"));
}

void AZorvConveyor::DeclareProperties(TPropertyBuilder<AZorvConveyor>& P)
{
    // The notify redraws the clods when a new list arrives. Server code that changes the list
    // calls the same function itself.
    ZPROP(P, Parcels).RepNotify(&AZorvConveyor::OnRep_Parcels);
    // Clients need this flag because Tick stops the belt animation and the rumble while the belt
    // is blocked.
    ZPROP(P, bBlocked).Replicated();
    ZPROP(P, BeltStartLocal).Edit();
    ZPROP(P, BeltEndLocal).Edit();
    ZPROP(P, BeltHeightCm).Edit();
    ZPROP(P, ParcelMaxLitres).Edit();
    ZPROP(P, ParcelSpacingCm).Edit();
}

// --- Kit values ---

float AZorvConveyor::RateLitresPerSec() const { return UZorvBeltKind::RateOf(SourceTool.Get()); }

int32 AZorvConveyor::NumLegs() const { return LegISM ? LegISM->GetInstanceCount() : 0; }

bool AZorvConveyor::IsCleated() const { return false; }

// Depends on the kit and on GetLength, so it must run again after either changes.
void AZorvConveyor::RecomputeKitValues()
{
    // The speed at which full parcels at normal spacing deliver exactly the kit's rate. With 10
    // L/s, 60 cm spacing and 5 L parcels, two parcels must pass each second, which gives 120 cm/s.
    SpeedCmPerSec = RateLitresPerSec() * ParcelSpacingCm / ParcelMaxLitres;
    const UZorvToolDef* Kit = SourceTool.Get();
    const float PerTwoMetres = Kit && Kit->BeltPowerKW > 0.f ? Kit->BeltPowerKW : DefaultPowerKW;
    // Power grows with length, and anything under two metres is charged as two metres. A 700 cm
    // belt at 0.4 kW per two metres asks for 3.5 * 0.4 = 1.4 kW.
    PowerDemandKW = std::max(1.f, GetLength() / 200.f) * PerTwoMetres;
}

float AZorvConveyor::LitresOnBelt() const
{
    float Sum = 0.f;
    for (const FZorvParcel& Parcel : Parcels)
    {
        Sum += Parcel.Litres;
    }
    return Sum;
}

// --- Pouring ---

bool AZorvConveyor::CanAcceptBulk(UZorvResourceDef* Resource) const
{
    if (!Resource)
    {
        return false;
    }
    // The start is free once the last parcel is within 0.12 s of travel of a full spacing away.
    // AddBulk uses the same threshold to choose between a new parcel and a top-up, so the two
    // tests must change together.
    if (Parcels.empty() || Parcels.back().Pos >= ParcelSpacingCm - 0.12f * SpeedCmPerSec)
    {
        return true;
    }
    // The start is still occupied, so a pour can only top up the last parcel: it must hold the
    // same resource and have room left.
    const FZorvParcel& Last = Parcels.back();
    return Last.Resource.Get() == Resource && Last.Litres < ParcelMaxLitres - EmptyLitres;
}

float AZorvConveyor::AddBulk(UZorvResourceDef* Resource, float Litres, IZorvWorker* Instigator)
{
    (void)Instigator;
    // Written as a negated comparison so that NaN is refused as well as zero and negative amounts.
    if (!HasAuthority() || !(Litres > 0.f) || !std::isfinite(Litres) || !CanAcceptBulk(Resource))
    {
        return 0.f;
    }
    // How far the last parcel has travelled beyond one spacing; negative while it is still too
    // close for a new one.
    const float Gap = Parcels.empty() ? 0.f : Parcels.back().Pos - ParcelSpacingCm;
    float Taken = 0.f;
    if (!Parcels.empty() && Gap < -0.12f * SpeedCmPerSec)
    {
        FZorvParcel& Last = Parcels.back();
        Taken = std::min(ParcelMaxLitres - Last.Litres, Litres);
        Last.Litres += Taken;
    }
    else
    {
        Taken = std::min(ParcelMaxLitres, Litres);
        // A new parcel normally starts at exactly one spacing behind the last, even when the pour
        // comes a little early or late, so a steady pour gives an even row. With 60 cm spacing at
        // 100 cm/s and the last parcel at 50, Gap is -10, inside the 12 cm tolerance, and the new
        // parcel starts at -10. A Gap above 15 would mean a real pause, and it starts at 0. Pos
        // can therefore be slightly negative. Pushing to the back keeps the list front first.
        Parcels.push_back(FZorvParcel{Resource, Taken, Gap > 0.15f * SpeedCmPerSec ? 0.f : Gap, NextSeed++});
    }
    if (Taken > 0.f)
    {
        OnRep_Parcels();
        ForceNetUpdate();
    }
    return Taken;
}

// Spreads a pour around the point of the belt nearest to WorldPoint and returns the litres placed,
// which may be less than offered. One call fills at most five spots, because AcceptAt takes no
// more than one parcel's worth at a time.
float AZorvConveyor::AddBulkAt(UZorvResourceDef* Resource, float Litres, IZorvWorker* Instigator, const FVector& WorldPoint)
{
    (void)Instigator;
    if (!std::isfinite(Litres) || WorldPoint.ContainsNaN())
    {
        return 0.f;
    }
    float D0 = 0.f;
    FindClosestDistance(WorldPoint, D0);
    const float L = GetLength();
    const float S = ParcelSpacingCm;
    float Placed = 0.f;
    // Nearest spot first, then one spacing towards the start and one towards the end, then two
    // spacings each way. Spots beyond either end are skipped.
    for (const float Offset : {0.f, -S, S, -2.f * S, 2.f * S})
    {
        if (!(Litres - Placed > EmptyLitres))
        {
            break;
        }
        const float D = D0 + Offset;
        if (D < 0.f || D > L)
        {
            continue;
        }
        Placed += AcceptAt(Resource, Litres - Placed, D);
    }
    return Placed;
}

// Puts material at a distance along the belt, into a parcel already there or as a new one between
// its neighbours, and returns the litres taken. Zero means the spot is crowded or the input
// unusable. AddBulkAt and SweepPiles both go through here, so the spacing rule has one home.
float AZorvConveyor::AcceptAt(UZorvResourceDef* Resource, float Litres, float DistanceCm)
{
    if (!HasAuthority() || !Resource || !(Litres > 0.f) || !std::isfinite(Litres) || !std::isfinite(DistanceCm))
    {
        return 0.f;
    }
    // Near the start the pouring rule applies, which may put the parcel slightly before the start
    // to keep the row even.
    if (DistanceCm < 0.5f * ParcelSpacingCm)
    {
        return AddBulk(Resource, Litres, nullptr);
    }
    const float P = std::min(GetLength() - 1.f, DistanceCm);
    const size_t Count = Parcels.size();
    size_t I = 0;
    while (I < Count && Parcels[I].Pos >= P)
    {
        ++I;
    }
    const auto Refresh = [this] {
        OnRep_Parcels();
        ForceNetUpdate();
    };
    // Try to top up a neighbour first: the one ahead, then the one behind. It must lie less than
    // half a spacing away, hold the same resource and have room.
    for (const size_t K : {I - 1, I})
    {
        if (K >= Count) // I - 1 wraps for I == 0
        {
            continue;
        }
        FZorvParcel& Near = Parcels[K];
        if (Near.Resource.Get() == Resource && std::fabs(Near.Pos - P) < 0.5f * ParcelSpacingCm && Near.Litres < ParcelMaxLitres - EmptyLitres)
        {
            const float Taken = std::min(ParcelMaxLitres - Near.Litres, Litres);
            Near.Litres += Taken;
            Refresh();
            return Taken;
        }
    }
    // A new parcel needs nearly a full spacing on both sides. With 60 cm spacing at 100 cm/s the
    // clearance is 48 cm: between parcels at 200 and 100, a drop at 150 has 50 cm each way and is
    // inserted, while one at 160 has only 40 cm ahead and is refused.
    const float Clearance = ParcelSpacingCm - 0.12f * SpeedCmPerSec;
    if ((I > 0 && Parcels[I - 1].Pos - P < Clearance) || (I < Count && P - Parcels[I].Pos < Clearance))
    {
        return 0.f;
    }
    const float Taken = std::min(ParcelMaxLitres, Litres);
    Parcels.insert(Parcels.begin() + std::ptrdiff_t(I), FZorvParcel{Resource, Taken, P, NextSeed++});
    Refresh();
    return Taken;
}

// --- Tick ---

void AZorvConveyor::Tick(float DeltaSeconds)
{
    AZorvSplineSegment::Tick(DeltaSeconds);
    if (!(DeltaSeconds > 0.f))
    {
        return;
    }
    // Materials and sound are touched only when the running state flips. ApplyBeltLook resets
    // bAnimRunning to false so that a belt in motion passes through here again with its new
    // materials.
    if (const bool bRunning = bPowered && !bBlocked; bRunning != bAnimRunning)
    {
        bAnimRunning = bRunning;
        ZorvBelts::SetSpeedParam(AnimMids, bRunning ? SpeedCmPerSec : 0.f);
        SetRumble(bRunning);
    }
    // Legs are placed again every few seconds, so they follow ground that changes under a standing
    // belt.
    LegsTimer -= DeltaSeconds;
    if (LegsTimer <= 0.f)
    {
        LegsTimer = LegsPeriod;
        RebuildLegs();
    }
    const float L = GetLength();
    // Power alone decides whether parcels ride. On a blocked belt the front one stays at the end
    // while those behind close up to their spacing.
    if (bPowered && !Parcels.empty() && L > 1.f)
    {
        MoveParcels(DeltaSeconds);
    }
    if (!HasAuthority())
    {
        return;
    }
    SweepTimer -= DeltaSeconds;
    if (SweepTimer <= 0.f)
    {
        SweepTimer = SweepPeriod;
        SweepPiles();
    }
    HandOverTimer -= DeltaSeconds;
    // The 1 cm tolerance matters: AcceptAt places parcels no further than L - 1, and one placed
    // there already counts as having arrived.
    const bool bAtEnd = !Parcels.empty() && Parcels.front().Pos >= L - 1.f;
    bool bTried = false;
    // Without power a parcel that has already reached the end can still drop off, but is tried
    // only once per HandOverPeriod.
    if (bAtEnd && (bPowered || HandOverTimer <= 0.f))
    {
        HandOverTimer = HandOverPeriod;
        bTried = true;
        HandOver(DeltaSeconds);
    }
    // HandOver is what normally updates bBlocked. When it did not run and no parcel waits at the
    // end, for example after the list was replaced or the belt grew longer, the flag would
    // otherwise stay set and keep the belt looking stopped.
    if (!bTried && bBlocked && (Parcels.empty() || Parcels.front().Pos < L - 1.f))
    {
        bBlocked = false;
        ForceNetUpdate();
    }
}

// Walks the parcels front to back, so each one is limited by where the parcel ahead stands after
// this same step. Clients run it too, for smooth riding, but leave junction offers to the server.
void AZorvConveyor::MoveParcels(float DeltaSeconds)
{
    const float L = GetLength();
    const bool bServer = HasAuthority();
    bool bEmptied = false;
    float Ahead = L;
    for (size_t I = 0; I < Parcels.size(); ++I)
    {
        FZorvParcel& Parcel = Parcels[I];
        const float Limit = I == 0 ? L : Ahead - ParcelSpacingCm;
        const float Old = Parcel.Pos;
        // The inner max keeps a parcel that is already too close from being pulled backwards. With
        // the parcel ahead at 100 and 60 cm spacing the limit is 40; a parcel at 45 stays at 45
        // until the gap opens.
        float New = std::min(Old + DeltaSeconds * SpeedCmPerSec, std::max(Old, Limit));
        if (bServer && New > Old && !Junctions.empty())
        {
            for (const TWeakObjectPtr<AZorvBeltJunction>& Weak : Junctions)
            {
                AZorvBeltJunction* Junction = Weak.Get();
                // A junction gets its offer only on the step that crosses it, when MainD lies
                // beyond the old position and not beyond the new one.
                if (!Junction || !(Junction->MainD > Old) || Junction->MainD > New)
                {
                    continue;
                }
                // A negative answer means the parcel must wait; zero or more is the number of
                // litres the junction took.
                const float Took = Junction->OfferParcel(Parcel);
                if (Took < 0.f)
                {
                    // Held just short of the junction, so the next step crosses it again and
                    // repeats the offer. Standing on MainD itself would count as having passed.
                    New = Junction->MainD - 0.01f;
                    break;
                }
                Parcel.Litres -= Took;
                if (Parcel.Litres <= EmptyLitres)
                {
                    // Only marked here. Erasing inside the loop would shift the indices and drop
                    // the position that limits the next parcel, so empty parcels are removed after
                    // the walk.
                    bEmptied = true;
                    break;
                }
            }
        }
        Parcel.Pos = New;
        Ahead = New;
    }
    if (bEmptied)
    {
        Parcels.erase(std::remove_if(Parcels.begin(), Parcels.end(), [](const FZorvParcel& P) { return P.Litres <= EmptyLitres; }),
                      Parcels.end());
        ForceNetUpdate();
    }
    // Riding changes only where the clods are, unless some left.
    RefreshParcelInstances(bEmptied);
}

// Server only, and needs at least one parcel; Tick checks both. Offers the front parcel to the
// target and updates bBlocked from the answer.
void AZorvConveyor::HandOver(float DeltaSeconds)
{
    FZorvParcel& Front = Parcels.front();
    AActor* Target = nullptr;
    TargetSearchTimer -= DeltaSeconds;
    // Search again when the trust time has run out or a known target was destroyed. A search that
    // found nothing is trusted as well, so a belt that spills does not scan all actors on each
    // tick. The timer counts down only on ticks that reach this method.
    const bool bStale = TargetSearchTimer <= 0.f || (bHadTarget && !OutputTarget.Get());
    if (bStale)
    {
        Target = FindOutputTarget();
        OutputTarget = Target;
        bHadTarget = Target != nullptr;
        TargetSearchTimer = TargetTrust;
    }
    else
    {
        Target = OutputTarget.Get();
    }
    float Taken = 0.f;
    // The cast also gives null for a null target, so a belt with nowhere to deliver takes the
    // spilling branch.
    if (IZorvBulkContainer* Container = dynamic_cast<IZorvBulkContainer*>(Target))
    {
        Taken = Container->AddBulk(Front.Resource.Get(), Front.Litres, nullptr);
    }
    else
    {
        const float L = GetLength();
        // The spill lands 40 cm beyond the end. SweepPiles ignores piles past the end, so the belt
        // does not pick it up again.
        const FVector Drop = GetLocationAtDistance(L) + GetDirectionAtDistance(L) * 40.0;
        AZorvPileActor::SpawnOrTopUp(GetWorld(), Front.Resource.Get(), Front.Litres, Drop, true);
        Taken = Front.Litres;
    }
    // A negative answer counts as nothing taken, so the front parcel cannot grow here.
    Taken = std::max(0.f, Taken);
    Front.Litres -= Taken;
    DeliveredLitres += Taken;
    const bool bWasBlocked = bBlocked;
    // Blocked means that material is left and none of it went. A partly accepted parcel still
    // counts as flowing.
    bBlocked = Front.Litres > EmptyLitres && !(Taken > 0.f);
    if (Front.Litres <= EmptyLitres)
    {
        // This ends the life of the Front reference, so nothing below may use it. A remainder of
        // EmptyLitres or less goes with the parcel.
        Parcels.erase(Parcels.begin());
    }
    if (Taken > 0.f || bWasBlocked != bBlocked)
    {
        OnRep_Parcels();
        ForceNetUpdate();
    }
}

// Looks for the receiver in order of preference: a belt whose start is linked to this end, then a
// merge junction that has this belt as its branch, then the nearest bulk container around the end
// point. Returns null when there is none, and for a belt without a shape.
AActor* AZorvConveyor::FindOutputTarget() const
{
    UWorld* World = GetWorld();
    if (!World || SampleDistances.empty())
    {
        return nullptr;
    }
    TArray<FZorvLineLink> Links;
    GetLinksAtEnd(true, Links);
    for (const FZorvLineLink& Link : Links)
    {
        if (AZorvConveyor* Next = Cast<AZorvConveyor>(Link.Segment.Get()); Next && !Link.bAtEnd)
        {
            return Next;
        }
    }
    for (AZorvBeltJunction* Junction : TActorRange<AZorvBeltJunction>(World))
    {
        if (Junction->bMerge && Junction->Branch.Get() == this && Junction->Main.Get() && !Junction->IsActorBeingDestroyed())
        {
            return Junction;
        }
    }
    const FVector End = GetLocationAtDistance(GetLength());
    AActor* Best = nullptr;
    // Search radius in cm. The strict comparison below means that the first actor met wins a tie.
    double BestDistance = 160.0;
    for (AActor* Actor : TActorRange<AActor>(World))
    {
        // Piles are containers too but are left out, since HandOver spills when nothing else is
        // found. Junctions have had their turn above.
        if (Actor == this || Actor->IsActorBeingDestroyed() || Cast<AZorvPileActor>(Actor) || Cast<AZorvBeltJunction>(Actor) ||
            !dynamic_cast<IZorvBulkContainer*>(Actor))
        {
            continue;
        }
        double Distance = 0.0;
        if (const AZorvConveyor* Belt = Cast<AZorvConveyor>(Actor))
        {
            // Another belt is measured near its start, so it cannot be fed from its far end or its
            // middle, and it must be within 70 cm in all three dimensions.
            Distance = FVector::Dist(End, Belt->GetLocationAtDistance(std::min(10.f, Belt->GetLength())));
            if (Distance > 70.0)
            {
                continue;
            }
        }
        else
        {
            const FVector At = Actor->GetActorLocation();
            // Other containers are measured horizontally, within a height band. For a belt end at
            // Z 90, an actor at Z -260 to 240 qualifies.
            if (At.Z > End.Z + 150.0 || At.Z < End.Z - 350.0)
            {
                continue;
            }
            Distance = FVector::Dist2D(End, At);
        }
        if (Distance < BestDistance)
        {
            BestDistance = Distance;
            Best = Actor;
        }
    }
    return Best;
}

// Loads piles that lie on the belt, at most one parcel's worth from each pile per sweep. Cheap
// tests come first: the box around the knots, then the distance to the line, then the exact
// position across and above the belt.
void AZorvConveyor::SweepPiles()
{
    UWorld* World = GetWorld();
    if (!World || Knots.size() < 2)
    {
        return;
    }
    TArray<FVector> Points, Tangents;
    GetWorldKnots(Points, Tangents);
    FVector Min = Points[0], Max = Points[0];
    for (const FVector& P : Points)
    {
        Min = FVector(std::min(Min.X, P.X), std::min(Min.Y, P.Y), std::min(Min.Z, P.Z));
        Max = FVector(std::max(Max.X, P.X), std::max(Max.Y, P.Y), std::max(Max.Z, P.Z));
    }
    // Widens the box so that piles beside the outer knots are still candidates, and gives a level
    // belt, whose box would have no height, some depth.
    Min -= FVector(100.0, 100.0, 120.0);
    Max += FVector(100.0, 100.0, 120.0);
    const float L = GetLength();
    // Only the piles near the belt are looked at, in the order a walk of them all would meet them.
    TArray<AZorvPileActor*> Near;
    FZorvPileGrid::Candidates(World, Min, Max, Near);
    for (AZorvPileActor* Pile : Near)
    {
        if (Pile->IsActorBeingDestroyed() || !Pile->Resource || !(Pile->Litres > 0.f))
        {
            continue;
        }
        const FVector At = Pile->GetActorLocation();
        if (!(At.X > Min.X && At.X < Max.X && At.Y > Min.Y && At.Y < Max.Y && At.Z > Min.Z && At.Z < Max.Z))
        {
            continue;
        }
        float D = 0.f;
        if (FindClosestDistance(At, D) > 90.f)
        {
            continue;
        }
        const FVector P = GetLocationAtDistance(D);
        FVector Side = FVector::CrossProduct(GetDirectionAtDistance(D), FVector::UpVector);
        // On a vertical stretch the cross product vanishes, so the actor's forward vector stands
        // in for the sideways direction.
        Side = Side.SizeSquared() > 1e-8 ? Side.GetSafeNormal() : GetActorForwardVector();
        const FVector Offset = At - P;
        // On the belt means within 30 cm to either side of the line and between 12 cm below and 75
        // cm above it.
        if (std::fabs(Offset | Side) > 30.0 || Offset.Z < -12.0 || Offset.Z > 75.0)
        {
            continue;
        }
        // A pile lying beyond an end is not on the belt: above all not the one just spilled off
        // it, which would otherwise ride round to the end and spill again for ever.
        const double Along = Offset | GetDirectionAtDistance(D);
        if ((D >= L - 0.5f && Along > 1.0) || (D <= 0.5f && Along < -1.0))
        {
            continue;
        }
        // The belt takes first, and the pile then gives up exactly that amount. In the reverse
        // order, litres refused by a crowded belt would already have left the pile.
        const float Taken = AcceptAt(Pile->Resource.Get(), std::min(ParcelMaxLitres, Pile->Litres), std::max(0.f, std::min(L - 1.f, D)));
        if (Taken > 0.f)
        {
            UZorvResourceDef* Took = nullptr;
            Pile->TakeBulk(Took, Taken, nullptr);
            SweptLitres += Taken;
        }
    }
}

// --- Looks ---

void AZorvConveyor::OnRep_Parcels() { RefreshParcelInstances(true); }

// Keeps one mesh instance per parcel, in list order. A full refresh recomputes tumble, size and
// colour; a plain one only moves the clods that changed place. Dedicated servers draw nothing.
void AZorvConveyor::RefreshParcelInstances(bool bFull)
{
    UInstancedStaticMeshComponent* Instances = ParcelISM.Get();
    if (!Instances || GetNetMode() == NM_DedicatedServer)
    {
        return;
    }
    UStaticMesh* Clod = ClodMesh();
    if (Clod && Instances->GetStaticMesh() != Clod)
    {
        Instances->SetStaticMesh(Clod);
        // Clearing drops the count to zero, so bRecount below places the clods afresh with the new
        // mesh.
        Instances->ClearInstances();
        ClodRadius = MeshRadius(Clod);
    }
    if (UMaterialInterface* Debris = DebrisMaterial(); Debris && Instances->GetMaterial(0) != Debris)
    {
        Instances->SetMaterial(0, Debris);
    }
    const size_t Count = Parcels.size();
    // A changed number of parcels needs new instances, even when the caller asked only for a move.
    const bool bRecount = Instances->GetInstanceCount() != int32(Count) || ParcelTurns.size() != Count;
    bFull = bFull || bRecount;
    if (bFull)
    {
        // Each clod's own tumble and size only change with the parcels, not as they ride.
        ParcelTurns.resize(Count);
        ParcelLift.resize(Count);
        ParcelScale.resize(Count);
        const float M = Clod ? ClodRadius : 50.f;
        for (size_t I = 0; I < Count; ++I)
        {
            const FZorvParcel& Parcel = Parcels[I];
            // Multiplying spreads neighbouring seeds apart, and the three angles come from
            // different parts of the product. Seed 1 gives 2654435761, hence 241, 84 and 45
            // degrees. The tumble depends on the seed alone, so a clod keeps it while it rides or
            // is topped up.
            const uint32 H = uint32(Parcel.Seed) * 0x9e3779b1u;
            ParcelTurns[I] = FRotator(double(H % 360u), double((H / 512u) % 360u), double((H / 262144u) % 360u)).Quaternion();
            // The radius follows the litres, counting less than 1 L as 1 L so that small
            // remainders stay visible.
            const float R = AZorvPileActor::RadiusForLitres(std::max(Parcel.Litres, 1.f));
            ParcelLift[I] = 0.8f * R;
            ParcelScale[I] = 1.05f * R / M;
        }
    }
    const FTransform Frame = GetActorTransform();
    const FQuat FrameTurn = Frame.GetRotation();
    const float L = GetLength();
    // A clod whose parcel has not moved on a belt that has not moved keeps its instance as it
    // is: a jammed line does not dirty its instances every frame.
    const bool bPlacesStand = !bFull && PlacedPos.size() == Count && std::memcmp(&PlacedFrame, &Frame, sizeof(FTransform)) == 0 &&
                              std::memcmp(&PlacedLength, &L, sizeof(float)) == 0;
    const auto Placement = [&](size_t I) {
        // Clamped because a fresh parcel may sit slightly before the start; it is drawn at the
        // start until it rides past 0.
        const float T = GetParamAtDistance(std::clamp(Parcels[I].Pos, 0.f, L));
        const FVector At = Frame.TransformPosition(GetLocalPointAtParam(T)) + FVector(0.0, 0.0, ParcelLift[I]);
        // The belt's yaw there as a turn about z, from the direction's half angle.
        const FVector Dir = FrameTurn.RotateVector(GetLocalTangentAtParam(T));
        const double Flat = std::sqrt(Dir.X * Dir.X + Dir.Y * Dir.Y);
        const double Cos = Flat > 1e-9 ? Dir.X / Flat : 1.0;
        // Half-angle formulas give the quaternion without calling atan2. A belt running along +Y
        // has Cos 0, so both parts are 0.7071, a turn of 90 degrees; the sign of Y picks the
        // direction of the turn. The max guards the roots against rounding below zero, and a
        // vertical belt gets no turn.
        const double HalfSin = std::sqrt(std::max(0.0, 0.5 * (1.0 - Cos))) * (Dir.Y < 0.0 ? -1.0 : 1.0);
        const FQuat Yaw(0.0, 0.0, HalfSin, std::sqrt(std::max(0.0, 0.5 * (1.0 + Cos))));
        const double Scale = ParcelScale[I];
        return FTransform(Yaw * ParcelTurns[I], At, FVector(Scale, Scale, Scale));
    };
    if (bRecount)
    {
        TArray<FTransform> Placed;
        Placed.reserve(Count);
        for (size_t I = 0; I < Count; ++I)
        {
            Placed.push_back(Placement(I));
        }
        Instances->ClearInstances();
        Instances->AddInstances(Placed, true);
    }
    else
    {
        for (size_t I = 0; I < Count; ++I)
        {
            if (!bPlacesStand || std::memcmp(&PlacedPos[I], &Parcels[I].Pos, sizeof(float)) != 0)
            {
                Instances->UpdateInstanceTransform(int32(I), Placement(I), true);
            }
        }
    }
    // Remembered for the next call, which compares bit for bit to decide which clods may keep
    // their instances.
    PlacedPos.resize(Count);
    for (size_t I = 0; I < Count; ++I)
    {
        PlacedPos[I] = Parcels[I].Pos;
    }
    PlacedFrame = Frame;
    PlacedLength = L;
    // Colours belong to the instances, so they are written after any re-adding above. They change
    // only along with the parcel list, not with riding.
    if (bFull)
    {
        for (size_t I = 0; I < Count; ++I)
        {
            const UZorvResourceDef* Resource = Parcels[I].Resource.Get();
            const FLinearColor Colour = Resource ? Resource->PileColor : FLinearColor(0.35f, 0.25f, 0.18f, 1.f);
            Instances->SetCustomDataValue(int32(I), 0, Colour.R);
            Instances->SetCustomDataValue(int32(I), 1, Colour.G);
            Instances->SetCustomDataValue(int32(I), 2, Colour.B);
        }
    }
}

// Throws all legs away and sets them again from the present shape and the ground below. A belt
// without length, world or leg mesh is left with none.
void AZorvConveyor::RebuildLegs()
{
    UInstancedStaticMeshComponent* Legs = LegISM.Get();
    if (!Legs)
    {
        return;
    }
    Legs->ClearInstances();
    UStaticMesh* Leg = LegMesh();
    UWorld* World = GetWorld();
    const float L = GetLength();
    if (!Leg || !World || L < 1.f)
    {
        return;
    }
    if (Legs->GetStaticMesh() != Leg)
    {
        Legs->SetStaticMesh(Leg);
    }
    const float Inset = std::min(0.25f * L, 40.f);
    // One stretch for about every 3 m, with a leg at both ends of each. For 800 cm N is 3, and the
    // legs stand at 40, 267, 533 and 760 cm, the outer two moved in by Inset.
    const int32 N = std::max(1, int32(std::lround(L / 300.f)));
    TArray<FTransform> Placed;
    for (int32 K = 0; K <= N; ++K)
    {
        const float D = std::clamp(float(K) * L / float(N), Inset, L - Inset);
        const FVector P = GetLocationAtDistance(D);
        const double Top = P.Z - 17.0;
        float Ground = 0.f;
        // No leg where no ground is found, or where the belt lies so low that the leg would be
        // under 12 cm.
        if (!ZorvSplines::TraceGround(World, FVector(P.X, P.Y, Top), 0.f, 900.f, Ground) || Top - Ground < 12.0)
        {
            continue;
        }
        const double Height = Top - Ground;
        // Placed at its top and stretched in Z, with scale 1 standing for a height of 100 cm.
        Placed.push_back(FTransform(FRotator(0.0, YawOf(GetDirectionAtDistance(D)), 0.0), FVector(P.X, P.Y, Top), FVector(1.0, 1.0, Height / 100.0)));
    }
    if (!Placed.empty())
    {
        Legs->AddInstances(Placed, true);
    }
    TArray<TWeakObjectPtr<UMaterialInstanceDynamic>> Unkept;
    ZorvBelts::ApplyTierMaterials(Legs, SourceTool.Get(), Unkept);
}

// Must run after the pieces exist, since it collects their animated materials into AnimMids.
void AZorvConveyor::ApplyBeltLook()
{
    AnimMids.clear();
    for (const TObjectPtr<USplineMeshComponent>& Piece : Pieces)
    {
        TArray<TWeakObjectPtr<UMaterialInstanceDynamic>> Animated;
        ZorvBelts::ApplyTierMaterials(Piece.Get(), SourceTool.Get(), Animated);
        for (const TWeakObjectPtr<UMaterialInstanceDynamic>& Mid : Animated)
        {
            if (UMaterialInstanceDynamic* Instance = Mid.Get())
            {
                Instance->SetScalarParameterValue(FName("Cleated"), IsCleated() ? 1.f : 0.f);
            }
            AnimMids.push_back(Mid);
        }
    }
    if (LegISM)
    {
        TArray<TWeakObjectPtr<UMaterialInstanceDynamic>> Unkept;
        ZorvBelts::ApplyTierMaterials(LegISM.Get(), SourceTool.Get(), Unkept);
    }
    // Claims the belt is still, so the next Tick sees a change if it is running and sets the real
    // speed on the new materials. Without this a running belt would keep standing textures.
    bAnimRunning = false;
    ZorvBelts::SetSpeedParam(AnimMids, 0.f);
}

void AZorvConveyor::RebuildPieces()
{
    // A new shape places every clod afresh.
    PlacedPos.clear();
    // The pieces come first, as legs, power demand and materials below all depend on the new
    // shape.
    BuildPieces(BeltPieceMesh(), [](int32) { return static_cast<UMaterialInterface*>(nullptr); }, true, 30.f, -1.f, true);
    RebuildLegs();
    RecomputeKitValues();
    ApplyBeltLook();
}

void AZorvConveyor::OnRep_Source()
{
    RecomputeKitValues();
    if (CostPerMetreCents < 0 && SourceTool)
    {
        // Half the kit's price per metre: a kit at 5000 cents gives 2500.
        CostPerMetreCents = SourceTool->PriceCents / 2;
    }
    // The knots can be there before the kit; then the pieces are still missing and are built now.
    if (Knots.size() >= 2 && Pieces.empty())
    {
        OnRep_Knots();
    }
    // Again, because building the pieces may have changed the length that the power demand depends
    // on.
    RecomputeKitValues();
    ApplyBeltLook();
}

// A straight belt between the two local end points. Equal tangents along the full span keep the
// curve a line.
void AZorvConveyor::LayDefault()
{
    const FVector Tangent = BeltEndLocal - BeltStartLocal;
    Knots = {FZorvSplineKnot{BeltStartLocal, Tangent}, FZorvSplineKnot{BeltEndLocal, Tangent}};
    OnRep_Knots();
}

void AZorvConveyor::BeginPlay()
{
    // Read before the base class's BeginPlay, so that it tells whether the belt was spawned
    // without a shape, whatever that call does to Knots.
    const bool bRemember = bJustPlaced && Knots.size() < 2;
    AZorvSplineSegment::BeginPlay();
    if (HasAuthority() && (bRemember || bSnapOnBegin))
    {
        SnapToBeltEnd();
    }
    // The first leg pass from Tick comes one second after the start instead of a full period
    // later.
    LegsTimer = 1.f;
    RecomputeKitValues();
}

// Moves the whole actor so that its start falls on the closest end of another belt. The end must
// be less than 100 cm away horizontally and at most 100 cm up or down. Belts without a shape are
// ignored, and without a match the belt stays where it is.
void AZorvConveyor::SnapToBeltEnd()
{
    UWorld* World = GetWorld();
    if (!World)
    {
        return;
    }
    const FVector Start = GetActorTransform().TransformPosition(BeltStartLocal);
    const AZorvConveyor* Best = nullptr;
    FVector BestEnd;
    double BestDistance = 100.0;
    for (const AZorvConveyor* Other : TActorRange<AZorvConveyor>(World))
    {
        if (Other == this || !(Other->GetLength() > 0.f))
        {
            continue;
        }
        const FVector End = Other->GetLocationAtDistance(Other->GetLength());
        const double Distance = FVector::Dist2D(End, Start);
        if (Distance < BestDistance && std::fabs(End.Z - Start.Z) <= 100.0)
        {
            BestDistance = Distance;
            Best = Other;
            BestEnd = End;
        }
    }
    if (Best)
    {
        SetActorLocation(GetActorLocation() + (BestEnd - Start));
        // The belt has moved in the world, so whatever follows from its knots is refreshed.
        OnRep_Knots();
    }
}

void AZorvConveyor::SetRumble(bool bRunning)
{
    if (GetNetMode() == NM_DedicatedServer || !(GetLength() > 0.f))
    {
        return;
    }
    // The sound component is made the first time the belt runs, so position and pitch are fixed
    // from then on. If the sound does not load, the next change to running tries again.
    if (!RumbleAudio && bRunning)
    {
        if (USoundBase* Rumble = Cast<USoundBase>(FAssetRegistry::Get().LoadObjectByPath("/Game/Zorvane/Audio/AMB_BeltRumble.AMB_BeltRumble")))
        {
            RumbleAudio = NewObject<UAudioComponent>(this, FName("RumbleAudio"));
            RumbleAudio->SetSound(Rumble);
            RumbleAudio->SetupAttachment(GetRootComponent());
            RumbleAudio->RegisterComponent();
            // From the middle of the belt; a faster belt runs a little higher.
            RumbleAudio->SetWorldLocation(GetLocationAtDistance(0.5f * GetLength()));
            // 100 cm/s plays at normal pitch; 60 cm/s is held at 0.8 and 150 cm/s at 1.3.
            RumbleAudio->SetPitchMultiplier(std::clamp(SpeedCmPerSec / 100.f, 0.8f, 1.3f));
            RumbleAudio->SetVolumeMultiplier(0.35f);
        }
    }
    if (!RumbleAudio)
    {
        return;
    }
    if (bRunning && !RumbleAudio->IsPlaying())
    {
        RumbleAudio->Play();
    }
    else if (!bRunning && RumbleAudio->IsPlaying())
    {
        RumbleAudio->Stop();
    }
}

// --- Junctions ---

void AZorvConveyor::AddJunction(AZorvBeltJunction* Junction)
{
    Junctions.erase(std::remove_if(Junctions.begin(), Junctions.end(), [](const TWeakObjectPtr<AZorvBeltJunction>& J) { return !J.Get(); }),
                    Junctions.end());
    // A junction listed twice would be offered the same parcel twice in one step of MoveParcels.
    if (Junction && std::none_of(Junctions.begin(), Junctions.end(), [Junction](const TWeakObjectPtr<AZorvBeltJunction>& J) { return J.Get() == Junction; }))
    {
        Junctions.push_back(Junction);
    }
}

void AZorvConveyor::RemoveJunction(AZorvBeltJunction* Junction)
{
    Junctions.erase(std::remove_if(Junctions.begin(), Junctions.end(),
                                   [Junction](const TWeakObjectPtr<AZorvBeltJunction>& J) { return !J.Get() || J.Get() == Junction; }),
                    Junctions.end());
}

// --- Joining and removal ---

bool AZorvConveyor::TryApplyKit(UZorvToolDef* Kit, AZorvCharacter* By)
{
    (void)Kit;
    (void)By;
    return false;
}

bool AZorvConveyor::CanConnectTo(const AZorvSplineSegment* Other) const { return Other && Other->IsA(AZorvConveyor::StaticClass()); }

// Lists the ends that no other belt occupies, leaving Skip out of the test. Directions point away
// from the belt, which is why the start's is negated, and the last field is true for the far end.
void AZorvConveyor::GetFreeEnds(TArray<FZorvLineEnd>& OutEnds, const AZorvSplineSegment* Skip) const
{
    const float L = GetLength();
    if (!(L > 0.f))
    {
        return;
    }
    const UWorld* World = GetWorld();
    const FVector StartPoint = GetLocationAtDistance(0.f);
    if (ZorvSplines::IsEndFree(World, AZorvConveyor::StaticClass(), StartPoint, this, Skip))
    {
        OutEnds.push_back({StartPoint, -GetDirectionAtDistance(0.f), const_cast<AZorvConveyor*>(this), false});
    }
    const FVector EndPoint = GetLocationAtDistance(L);
    if (ZorvSplines::IsEndFree(World, AZorvConveyor::StaticClass(), EndPoint, this, Skip))
    {
        OutEnds.push_back({EndPoint, GetDirectionAtDistance(L), const_cast<AZorvConveyor*>(this), true});
    }
}

// Server only. Turns the load into piles where the parcels lie, so taking up a belt does not
// destroy material, and then destroys the junctions that have this belt as main or branch.
void AZorvConveyor::OnRemoving()
{
    if (!HasAuthority())
    {
        return;
    }
    UWorld* World = GetWorld();
    for (const FZorvParcel& Parcel : Parcels)
    {
        if (Parcel.Resource && Parcel.Litres > EmptyLitres)
        {
            const FVector At = GetLocationAtDistance(std::clamp(Parcel.Pos, 0.f, GetLength())) + FVector(0.0, 0.0, 20.0);
            AZorvPileActor::SpawnOrTopUp(World, Parcel.Resource.Get(), Parcel.Litres, At, true);
        }
    }
    // Cleared once the piles exist, so the same litres are not also left on the belt.
    Parcels.clear();
    OnRep_Parcels();
    ForceNetUpdate();
    for (AZorvBeltJunction* Junction : TActorRange<AZorvBeltJunction>(World))
    {
        if (Junction->Main.Get() == this || Junction->Branch.Get() == this)
        {
            Junction->Destroy();
        }
    }
}

// --- Texts ---

FText AZorvConveyor::GetBulkDescription() const
{
    const UZorvToolDef* Kit = SourceTool.Get();
    const FText Name = Kit ? Kit->DisplayName : LOCTEXT("Conveyor", "Conveyor");
    const float R = RateLitresPerSec();
    FText State = LOCTEXT("Running", "running");
    // Missing power is reported before a blockage, since both can hold at once.
    if (!bPowered)
    {
        State = LOCTEXT("NoPower", "NO POWER (needs a fuelled generator within range)");
    }
    else if (bBlocked)
    {
        State = LOCTEXT("Blocked", "BLOCKED - output full");
    }
    return FText::Format(LOCTEXT("Belt", "{0} - T{1}, {2} clods/min ({3} m/s), {4} m: {5}, {6} clods on the belt"), Name, Kit ? Kit->Tier : 2,
                         int32(std::lround(R * 5.f)), FText::AsNumber(RoundTenth(SpeedCmPerSec / 100.f)),
                         FText::AsNumber(RoundTenth(GetLength() / 100.f)), State, ZorvBelts::ClodCount(LitresOnBelt()));
}

FText AZorvConveyor::GetPromptText(IZorvWorker* Viewer) const
{
    if (UZorvBeltKind::LaysBelt(ZorvBelts::HeldTool(Viewer)))
    {
        return FText::Format(LOCTEXT("BeltPromptKit", "{0}  [LMB bucket: pour on]  [E] take it up (+${1})"), GetBulkDescription(),
                             GetValueCents() / 100);
    }
    return FText::Format(LOCTEXT("BeltPrompt", "{0}  [LMB bucket: pour on]  - take it up with a belt kit"), GetBulkDescription());
}

// Takes the belt up for a worker who holds a belt kit; without one the call does nothing. A
// refusal reaches the worker only when TakeUp gives a reason.
void AZorvConveyor::Interact(IZorvWorker* Worker)
{
    if (!HasAuthority() || !Worker || !Worker->GetHotbar() || IsActorBeingDestroyed() || !UZorvBeltKind::LaysBelt(ZorvBelts::HeldTool(Worker)))
    {
        return;
    }
    UZorvSplineKind* Kind = const_cast<UZorvBeltKind*>(GetDefault<UZorvBeltKind>());
    if (FText Why; !TakeUp(Kind, Worker, Why) && !Why.IsEmpty())
    {
        Worker->ClientMessage(Why);
    }
}

// --- Saving ---

FString AZorvConveyor::CaptureSettings() const
{
    FString Text = AZorvSplineSegment::CaptureSettings();
    FString Saved;
    for (const FZorvParcel& Parcel : Parcels)
    {
        if (!Parcel.Resource || !(Parcel.Litres > EmptyLitres))
        {
            continue;
        }
        Saved += Str::Printf("%s%s,%.3f,%.2f,%u", Saved.empty() ? "" : "|", Parcel.Resource->ResourceId.ToString().c_str(), Parcel.Litres,
                             Parcel.Pos, unsigned(Parcel.Seed));
    }
    if (!Saved.empty())
    {
        Text += ";pc=" + Saved;
    }
    return Text;
}

void AZorvConveyor::ApplySettings(const TMap<FString, FString>& Settings)
{
    // The base settings go first, because parcels are clamped to the belt's length and spaced by
    // its speed.
    AZorvSplineSegment::ApplySettings(Settings);
    ApplyParcelSettings(Settings);
}

// Rebuilds the load from saved text in three passes: read and clamp, sort front first, then space
// out. Without a "pc" entry or a registry the present parcels stay as they are. A null Registry
// means the world's own content is used.
void AZorvConveyor::ApplyParcelSettings(const TMap<FString, FString>& Settings, const UZorvContentRegistry* Registry)
{
    const auto Found = Settings.find(FString("pc"));
    if (Found == Settings.end())
    {
        return;
    }
    if (!Registry)
    {
        Registry = ZorvWorkerSite::Content(this);
    }
    if (!Registry)
    {
        UE_LOG(LogZorvane, Warning, "A belt's saved parcels were not restored: no content to read them with.");
        return;
    }
    const float L = GetLength();
    TArray<FZorvParcel> Read;
    int32 Dropped = 0;
    for (const FString& Part : Str::Split(Found->second, "|"))
    {
        const TArray<FString> Fields = Str::Split(Part, ",");
        UZorvResourceDef* Resource = Fields.size() == 4 ? Registry->FindResource(FName(Fields[0])) : nullptr;
        char* End = nullptr;
        // Text that is not a number reads as 0, so an unreadable amount drops the parcel, while an
        // unreadable position puts it at the start.
        const float Litres = Fields.size() == 4 ? std::strtof(Fields[1].c_str(), &End) : 0.f;
        const float Pos = Fields.size() == 4 ? std::strtof(Fields[2].c_str(), &End) : 0.f;
        const long Seed = Fields.size() == 4 ? std::strtol(Fields[3].c_str(), &End, 10) : 0;
        if (!Resource || !std::isfinite(Litres) || !(Litres > EmptyLitres) || !std::isfinite(Pos))
        {
            ++Dropped;
            continue;
        }
        Read.push_back(FZorvParcel{Resource, std::min(Litres, ParcelMaxLitres), std::clamp(Pos, -ParcelSpacingCm, L), uint16(Seed)});
        // Moves the counter past the restored seeds, so that new parcels do not repeat their
        // tumble.
        NextSeed = std::max<uint16>(NextSeed, uint16(Seed + 1));
    }
    if (Dropped > 0)
    {
        UE_LOG(LogZorvane, Warning, "A saved belt dropped %d unreadable parcel(s) of %d.", Dropped, Dropped + int32(Read.size()));
    }
    // Front first, as the belt keeps them.
    std::stable_sort(Read.begin(), Read.end(), [](const FZorvParcel& A, const FZorvParcel& B) { return A.Pos > B.Pos; });
    // A damaged save may lay parcels on top of each other, or more of them than the belt holds:
    // each keeps at least the clearance a pour leaves behind the one ahead, and those that no
    // longer fit before the start are left out.
    const float Clearance = std::max(ParcelSpacingCm - 0.12f * SpeedCmPerSec, 1.f);
    int32 Crowded = 0;
    float CrowdedLitres = 0.f;
    TArray<FZorvParcel> Kept;
    for (FZorvParcel& Parcel : Read)
    {
        if (!Kept.empty())
        {
            // Pushes a parcel back only if it is too close. With 60 cm spacing and 48 cm
            // clearance, saved positions 30, 25 and 20 become 30, -18 and -66. The last lies more
            // than one spacing before the start and is left out.
            Parcel.Pos = std::min(Parcel.Pos, Kept.back().Pos - Clearance);
        }
        if (Parcel.Pos < -ParcelSpacingCm)
        {
            ++Crowded;
            CrowdedLitres += Parcel.Litres;
            continue;
        }
        Kept.push_back(Parcel);
    }
    if (Crowded > 0)
    {
        UE_LOG(LogZorvane, Warning, "A saved belt held %d parcel(s) (%.1f L) more than fit on it at their spacing; they are left out.", Crowded,
               double(CrowdedLitres));
    }
    Parcels = std::move(Kept);
    OnRep_Parcels();
    ForceNetUpdate();
}

#undef LOCTEXT_NAMESPACE
