/*
 * Turns litres of a bulk resource into clods that tumble, come to rest, and can be filled, scooped
 * from and woken again. SpawnOrTopUp shares an amount out over piles, and AddBulk and TakeBulk
 * change what one holds, then refresh its size and look through OnRep_Contents. A pile is either
 * awake, simulated and ticked by the server until Tick calls Rest, or resting, with physics and
 * ticking off and its replication dormant. SetAwake makes that switch on server and clients alike,
 * from bResting. A resting pile does not fall by itself, so whoever changes the ground must wake
 * the piles there.
 */
#include "Zorvane/Building/ZorvPileActor.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Core/Crc.h"
#include "Engine/Core/RandomStream.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/SphereComponent.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/Render/RenderMesh.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvContentEnums.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Items/ZorvItemInstance.h"

#include <algorithm>
#include <cmath>
#include <cstring>

ZCLASS_IMPL(AZorvPileActor)

namespace
{

bool IsLive(const AActor* Actor)
{
    return Actor && IsValid(Actor) && !Actor->IsActorBeingDestroyed();
}

AZorvPileActor* SpawnPiles(UWorld* World, UZorvResourceDef* Resource, float Litres, const FVector& At, bool bScatter, int32 Count,
                           const FVector& Direction, float& OutLeft);
} // namespace

FString AZorvPileActor::GetGrabName(const UPrimitiveComponent* Component) const
{
    (void)Component;
    if (!Resource)
    {
        return "loose clods";
    }
    FString Name = Resource->DisplayName.ToString();
    // Only the ASCII capitals are lowered, so the bytes of accented UTF-8 letters pass through
    // unchanged. "Clay" becomes "loose clay".
    for (char& C : Name)
    {
        C = (C >= 'A' && C <= 'Z') ? char(C - 'A' + 'a') : C;
    }
    return "loose " + Name;
}

AZorvPileActor::AZorvPileActor()
{
    SetReplicates(true);
    SetReplicateMovement(true);
    NetUpdateFrequency = 10.f;
    PrimaryActorTick.bCanEverTick = true;
    PrimaryActorTick.bStartWithTickEnabled = true;
    // Tick adds up its time from DeltaSeconds, so running about ten times a second does not change
    // how long a pile takes to rest.
    PrimaryActorTick.TickInterval = 0.1f;

    Ball = CreateDefaultSubobject<USphereComponent>("Ball");
    SetRootComponent(Ball.Get());
    // The belts find piles by where they lie (FZorvPileGrid), which must hear of every move.
    Ball->SetMovesWatched(true);
    // A starting size only; OnRep_Contents sets the radius from the litres held.
    Ball->SetSphereRadius(10.f, false);
    Ball->SetCollisionObjectType(ECC_PhysicsBody);
    Ball->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
    Ball->SetCollisionResponseToAllChannels(ECR_Block);
    Ball->SetCollisionResponseToChannel(ECC_Pawn, ECR_Ignore);
    Ball->SetCollisionResponseToChannel(ECC_Vehicle, ECR_Ignore);
    Ball->SetCollisionResponseToChannel(ECC_Camera, ECR_Ignore);
    Ball->SetSimulatePhysics(true);
    Ball->SetLinearDamping(0.35f);
    Ball->SetAngularDamping(2.5f);
    // Clods grip and hardly bounce.
    Ball->SetSurface(1.1, 0.12);

    Mesh = CreateDefaultSubobject<UStaticMeshComponent>("Mesh");
    Mesh->SetupAttachment(Ball.Get());
    Mesh->SetCollisionProfileName(FName("NoCollision"));
}

void AZorvPileActor::DeclareProperties(TPropertyBuilder<AZorvPileActor>& P)
{
    ZPROP(P, Resource).RepNotify(&AZorvPileActor::OnRep_Contents);
    ZPROP(P, Litres).RepNotify(&AZorvPileActor::OnRep_Contents);
    ZPROP(P, bResting).RepNotify(&AZorvPileActor::OnRep_Resting);
}

float AZorvPileActor::RadiusForLitres(float InLitres)
{
    // The radius in cm of a sphere of that volume, as a litre is 1000 cubic cm and 238.7324 is
    // 3000 / (4 pi). 10 litres give the cube root of 2387.3, about 13.4 cm. Amounts under 0.2
    // litres count as 0.2, so a nearly empty pile keeps a radius of about 3.6 cm.
    return float(std::cbrt(double(std::max(InLitres, 0.2f)) * 238.7324));
}

int32 AZorvPileActor::ClodsFor(float InLitres)
{
    // One clod for every 12 litres, rounded to the nearest and at least one: 17 litres count as 1,
    // 18 as 2, 30 as 3. It is a number to show, not a number of actors.
    return std::max(1, int32(std::floor(InLitres / 12.f + 0.5f)));
}

int32 AZorvPileActor::WholePiecesFor(float InLitres)
{
    return std::max(1, int32(std::floor(InLitres + 0.5f)));
}

int32 AZorvPileActor::CountPiles(const UWorld* World)
{
    int32 Count = 0;
    for (AZorvPileActor* Pile : TActorRange<AZorvPileActor>(const_cast<UWorld*>(World)))
    {
        Count += IsLive(Pile) ? 1 : 0;
    }
    return Count;
}

AZorvPileActor* AZorvPileActor::SpawnOrTopUp(UWorld* World, UZorvResourceDef* Resource, float InLitres, const FVector& At, bool bScatter,
                                             int32 Count, const FVector& Direction, float* OutLeftover)
{
    if (OutLeftover)
    {
        *OutLeftover = 0.f;
    }
    // Written as a negated "greater than" so that NaN is refused too; infinity needs the isfinite
    // test. Clients never spawn piles.
    if (!World || !Resource || !(InLitres > MinLitres) || !std::isfinite(InLitres) || World->GetNetMode() == NM_Client)
    {
        return nullptr;
    }
    // Discrete resources lie as loose items, never as piles.
    if (Resource->Form == EZorvResourceForm::Discrete)
    {
        // Whole pieces only, so a count never shows a fraction; a crumb of a spill is one piece.
        const float Pieces = float(WholePiecesFor(InLitres));
        // The first loose item of the same resource within 60 cm takes the pieces, and a new item
        // is made only when there is none. Both ways return null, so a null result does not mean
        // that nothing was placed.
        for (AZorvItemActor* Item : TActorRange<AZorvItemActor>(World))
        {
            if (IsLive(Item) && !Item->Item.Tool && Item->Item.Resource.Get() == Resource && FVector::Dist(Item->GetActorLocation(), At) < 60.0)
            {
                Item->AddBulk(Resource, Pieces, nullptr);
                return nullptr;
            }
        }
        AZorvItemActor::SpawnItem(World, FZorvItemInstance::MakeResource(Resource, Pieces), At + FVector(0.0, 0.0, 15.0), FVector::ZeroVector);
        return nullptr;
    }
    float Left = 0.f;
    AZorvPileActor* Last = SpawnPiles(World, Resource, InLitres, At, bScatter, Count, Direction, Left);
    // A caller that passes OutLeftover gets a single round and has to deal with the rest itself.
    if (OutLeftover)
    {
        *OutLeftover = Left;
        return Last;
    }
    // Nobody takes the rest back: it goes into further rounds of piles from the same point.
    for (int32 Round = 0; Left > MinLitres && Round < 1000; ++Round)
    {
        float Rest = 0.f;
        if (AZorvPileActor* More = SpawnPiles(World, Resource, Left, At, bScatter, 0, Direction, Rest); More)
        {
            Last = More;
        }
        // A round that placed nothing would repeat without end, so the loop goes on only while the
        // rest shrinks.
        if (Rest >= Left)
        {
            break; // nothing more can be spawned here
        }
        Left = Rest;
    }
    return Last;
}

namespace
{
AZorvPileActor* SpawnPiles(UWorld* World, UZorvResourceDef* Resource, float InLitres, const FVector& At, bool bScatter, int32 Count,
                           const FVector& Direction, float& OutLeft)
{
    AZorvPileActor* Last = nullptr;
    float Remaining = InLitres;
    OutLeft = Remaining;
    // A crowded site tops up nearby piles of the material first.
    if (AZorvPileActor::CountPiles(World) >= AZorvPileActor::CrowdedPileCount)
    {
        for (AZorvPileActor* Pile : TActorRange<AZorvPileActor>(World))
        {
            if (Remaining <= AZorvPileActor::MinLitres)
            {
                OutLeft = 0.f;
                return Last;
            }
            if (!IsLive(Pile) || Pile->Resource.Get() != Resource || FVector::Dist(Pile->GetActorLocation(), At) >= AZorvPileActor::TopUpRadius)
            {
                continue;
            }
            // AddBulk returns what it took, which is 0 for a full pile, so the walk simply moves
            // on to the next one. Last may thus be a pile that was there before the call.
            Remaining -= Pile->AddBulk(Resource, Remaining, nullptr);
            Last = Pile;
        }
        if (Remaining <= AZorvPileActor::MinLitres)
        {
            OutLeft = 0.f;
            return Last;
        }
    }
    // The plan.
    const int32 Ceiling = !bScatter ? 1 : (Remaining > 150.f ? 8 : 2);
    if (Count < 1 || !bScatter)
    {
        Count = std::clamp(int32(std::ceil(Remaining / 8.f)), 1, Ceiling);
    }
    FVector Throw(Direction.X, Direction.Y, 0.0);
    // Only the horizontal heading counts. A direction that is zero or straight up or down leaves
    // no heading, and the clods then fly off to all sides.
    Throw = Throw.SizeSquared() < 1e-8 ? FVector::ZeroVector : Throw.GetSafeNormal();
    const bool bThrown = !Throw.IsZero();

    // The same point and amount always scatter the same way.
    const double Point[3] = {At.X, At.Y, At.Z};
    uint8 Bytes[sizeof(Point)];
    std::memcpy(Bytes, Point, sizeof(Point));
    const uint32 Seed = FCrc::MemCrc32(Bytes, sizeof(Bytes), 0) ^ uint32(int32(InLitres * 977.f));
    FRandomStream Stream{static_cast<int32>(Seed)};

    int32 Index = 0;
    int32 Planned = Count;
    int32 Spawned = 0;
    while (Remaining > AZorvPileActor::MinLitres && Spawned < AZorvPileActor::MaxSpawnsPerCall)
    {
        // What remains is shared evenly over the piles still planned: 30 litres over 2 give 15
        // each, if MaxPileLitres allows. Whatever the cap holds back raises the shares of the
        // later piles.
        const float Share = std::min(Remaining / float(Planned), AZorvPileActor::MaxPileLitres);
        const double Radius = AZorvPileActor::RadiusForLitres(Share);
        FVector Where = At;
        if (bScatter)
        {
            // Each coordinate draws in a statement of its own. Draws placed together as
            // constructor arguments would have no fixed order in C++, and the same seed could then
            // scatter differently.
            Where.Z = At.Z + 2.0 + 12.0 * Stream.FRand() + Radius;
            Where.Y = At.Y - 14.0 + 28.0 * Stream.FRand();
            Where.X = At.X - 14.0 + 28.0 * Stream.FRand();
        }
        FActorSpawnParameters Params;
        Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
        AZorvPileActor* Pile = World->SpawnActor<AZorvPileActor>(Where, FRotator::ZeroRotator, Params);
        if (!Pile)
        {
            break;
        }
        ++Spawned;
        Last = Pile;
        Pile->Resource = Resource;
        // The pile starts empty so that AddBulk fills it by its usual route, which also sets the
        // size, look and mass. Remaining drops by what was really taken.
        Pile->Litres = 0.f;
        Remaining -= Pile->AddBulk(Resource, Share, nullptr);
        if (!bScatter)
        {
            Pile->Rest();
        }
        else
        {
            // A throw spreads 0.6 radians, about 34 degrees, to either side of its heading;
            // without one the angle is drawn from the full circle. Above 150 litres the upward
            // speeds are higher, and so are the sideways ones of an unthrown spill. That test uses
            // the litres of the whole call, not this pile's share.
            const double Angle = bThrown ? std::atan2(Throw.Y, Throw.X) - 0.6 + 1.2 * Stream.FRand() : 2.0 * UE_DOUBLE_PI * Stream.FRand();
            const double Speed = bThrown ? 150.0 + 80.0 * Stream.FRand()
                                         : (InLitres <= 150.f ? 40.0 + 120.0 * Stream.FRand() : 88.0 + 264.0 * Stream.FRand());
            const double Up = InLitres <= 150.f ? 110.0 + 130.0 * Stream.FRand() : 176.0 + 208.0 * Stream.FRand();
            Pile->Ball->SetPhysicsLinearVelocity(FVector(std::cos(Angle) * Speed, std::sin(Angle) * Speed, Up));
            const double SpinZ = -UE_DOUBLE_PI + 2.0 * UE_DOUBLE_PI * Stream.FRand();
            const double SpinY = -2.0 * UE_DOUBLE_PI + 4.0 * UE_DOUBLE_PI * Stream.FRand();
            const double SpinX = -2.0 * UE_DOUBLE_PI + 4.0 * UE_DOUBLE_PI * Stream.FRand();
            Pile->Ball->SetPhysicsAngularVelocityInDegrees(FVector(SpinX, SpinY, SpinZ) * (180.0 / UE_DOUBLE_PI));
        }
        // While litres remain after the last planned pile, one more is planned.
        if (Index == Count - 1 && Remaining > AZorvPileActor::MinLitres && Spawned < AZorvPileActor::MaxSpawnsPerCall)
        {
            // Index and Planned stay as they are, so the next pass is again the last planned pile
            // and takes all that remains, up to MaxPileLitres.
            continue;
        }
        ++Index;
        --Planned;
        if (Index >= Count)
        {
            break;
        }
    }
    // A rest of MinLitres or less is reported as 0, so callers do not go on trying to place
    // crumbs.
    OutLeft = Remaining > AZorvPileActor::MinLitres ? Remaining : 0.f;
    return Last;
}
} // namespace

namespace
{
// The authority piles whose root lies within Radius horizontally of Centre and within
// 2 x Radius vertically: the piles a change of the ground there may concern.
TArray<AZorvPileActor*> PilesNear(UWorld* World, const FVector& Centre, float Radius)
{
    TArray<AZorvPileActor*> Near;
    if (!World || World->GetNetMode() == NM_Client)
    {
        return Near;
    }
    for (AZorvPileActor* Pile : TActorRange<AZorvPileActor>(World))
    {
        const FVector At = Pile->GetActorLocation();
        const double Dx = At.X - Centre.X;
        const double Dy = At.Y - Centre.Y;
        // With a Radius of 100 cm, a pile 80 cm to the side and 150 cm below is included, and one
        // 210 cm below is not.
        if (IsLive(Pile) && Pile->HasAuthority() && Dx * Dx + Dy * Dy < double(Radius) * Radius && At.Z > Centre.Z - 2.0 * Radius &&
            At.Z < Centre.Z + 2.0 * Radius)
        {
            Near.push_back(Pile);
        }
    }
    return Near;
}

double BallRadius(const AZorvPileActor& Pile)
{
    return Pile.Ball ? double(Pile.Ball->GetScaledSphereRadius()) : 0.0;
}
} // namespace

void AZorvPileActor::WakePilesNear(UWorld* World, const FVector& Centre, float Radius)
{
    for (AZorvPileActor* Pile : PilesNear(World, Centre, Radius))
    {
        Pile->Wake();
    }
}

void AZorvPileActor::WakePilesOnChangedGround(UWorld* World, const FVector& Centre, float Radius, const FBox& ChangedWorld, double ShapeReachCm)
{
    // Without a valid box there is no telling which ground changed, so every pile in the radius is
    // woken.
    if (!ChangedWorld.IsValid)
    {
        WakePilesNear(World, Centre, Radius);
        return;
    }
    TArray<AZorvPileActor*> Untouched;
    TArray<AZorvPileActor*> Falling;
    for (AZorvPileActor* Pile : PilesNear(World, Centre, Radius))
    {
        const double Reach = BallRadius(*Pile) + ChangedGroundMarginCm;
        const FVector At = Pile->GetActorLocation();
        // The box has corners that a round change does not fill, so a positive ShapeReachCm adds a
        // test of the distance from Centre. With a shape reach of 100 and a Reach of 15, a pile at
        // a box corner 141 cm from Centre is left alone, since 141 is more than 115. Zero or less
        // leaves the box test to decide alone.
        const double ShapeReach = ShapeReachCm + Reach;
        const bool bOnChanged = ChangedWorld.ComputeSquaredDistanceToPoint(At) < Reach * Reach &&
                                (ShapeReachCm <= 0.0 || FVector::DistSquared(At, Centre) < ShapeReach * ShapeReach);
        (bOnChanged ? Falling : Untouched).push_back(Pile);
    }
    // A pile lying on one that is woken (touching it, the line between their centres rising
    // steeply) goes with it, and so on up the heap; one leaning on it from the side, or under it,
    // keeps its own footing.
    for (size_t Next = 0; Next < Falling.size() && !Untouched.empty(); ++Next)
    {
        const AZorvPileActor* Under = Falling[Next];
        const FVector At = Under->GetActorLocation();
        const double UnderRadius = BallRadius(*Under);
        // Walking backwards lets the erase below shift only entries that have been looked at
        // already.
        for (size_t I = Untouched.size(); I-- > 0;)
        {
            const FVector Over = Untouched[I]->GetActorLocation();
            const double Reach = UnderRadius + BallRadius(*Untouched[I]) + TouchGapCm;
            const double Apart = FVector::Dist(At, Over);
            // The rise is compared with a share of the distance between the centres: 8 cm of
            // height over 10 cm apart is 0.8. Two piles with the same centre have a rise of 0 and
            // are not taken as lying on each other.
            if (Apart < Reach && Over.Z - At.Z > LyingOnRise * Apart)
            {
                Falling.push_back(Untouched[I]);
                Untouched.erase(Untouched.begin() + ptrdiff_t(I));
            }
        }
    }
    for (AZorvPileActor* Pile : Falling)
    {
        Pile->Wake();
    }
}

void AZorvPileActor::Wake()
{
    if (!HasAuthority())
    {
        return;
    }
    if (bResting)
    {
        // Cleared on the server, this reaches clients through OnRep_Resting, which starts their
        // balls moving too.
        bResting = false;
        ForceNetUpdate();
    }
    else if (Ball && Ball->IsSimulatingPhysics())
    {
        // Already awake: only a resting pile starts its time awake again, so a pile kept
        // stirring by a worker digging beside it still comes to rest after RestAwakeSeconds.
        const float Awake = AwakeSeconds;
        SetAwake(true);
        AwakeSeconds = Awake;
        return;
    }
    SetAwake(true);
}

void AZorvPileActor::Rest()
{
    // Set before SetAwake, because the flush in there must already carry the new state before the
    // pile goes dormant.
    bResting = true;
    SetAwake(false);
    if (HasAuthority())
    {
        ForceNetUpdate();
    }
}

void AZorvPileActor::SetAwake(bool bAwake)
{
    USphereComponent* Body = Ball.Get();
    if (!Body)
    {
        return;
    }
    if (Body->IsSimulatingPhysics() != bAwake)
    {
        Body->SetSimulatePhysics(bAwake);
    }
    if (bAwake)
    {
        Body->WakeRigidBody();
        // The still time and its starting point begin afresh, so a pile that has just been woken
        // is not judged by where it lay before.
        StillSeconds = 0.f;
        StillFrom = GetActorLocation();
        AwakeSeconds = 0.f;
        // Only the server ticks a pile, as it alone decides when one rests; clients follow
        // bResting.
        SetActorTickEnabled(HasAuthority());
        if (HasAuthority())
        {
            SetNetDormancy(DORM_Awake);
            FlushNetDormancy();
        }
    }
    else
    {
        SetActorTickEnabled(false);
        if (HasAuthority())
        {
            // The resting state goes out once more, then the pile is quiet on the wire.
            FlushNetDormancy();
            SetNetDormancy(DORM_DormantAll);
        }
    }
}

void AZorvPileActor::OnRep_Resting()
{
    SetAwake(!bResting);
}

void AZorvPileActor::OnRep_Contents()
{
    // The hash of the actor's name picks the mesh, the turn and the shade, so a pile keeps the
    // same look each time its contents change.
    const uint32 Hash = FCrc::Strihash_DEPRECATED(GetName());
    UStaticMeshComponent* Look = Mesh.Get();
    if (!bLookChosen && Look)
    {
        // The look is loaded once, although this method runs at every change of litres. Clearing
        // MID makes the code further down build a new instance from the material just set.
        bLookChosen = true;
        const char* Path = (Hash & 1u) ? "/Game/Zorvane/Art/Dressing/SM_Clod_B.SM_Clod_B" : "/Game/Zorvane/Art/Dressing/SM_Clod_A.SM_Clod_A";
        if (UStaticMesh* Clod = Cast<UStaticMesh>(FAssetRegistry::Get().LoadObjectByPath(Path)))
        {
            Look->SetStaticMesh(Clod);
        }
        else if (UStaticMesh* Sphere = Cast<UStaticMesh>(FAssetRegistry::Get().LoadObjectByPath("/Engine/BasicShapes/Sphere.Sphere")))
        {
            Look->SetStaticMesh(Sphere);
        }
        if (UMaterialInterface* Material = Cast<UMaterialInterface>(FAssetRegistry::Get().LoadObjectByPath("/Game/Zorvane/Terrain/M_Pile.M_Pile")))
        {
            Look->SetMaterial(0, Material);
        }
        Look->SetRelativeRotation(FRotator(double(Hash % 360u), double((Hash / 7u) % 360u), double((Hash / 131u) % 360u)));
        MID = nullptr;
    }
    const float Radius = RadiusForLitres(Litres);
    if (Ball)
    {
        // The ball is smaller than the sphere of the litres: 10 litres have a radius of about 13.4
        // cm and get a ball of about 9.9 cm.
        Ball->SetSphereRadius(0.738f * Radius);
    }
    if (Look && Look->GetStaticMesh() && Look->GetStaticMesh()->GetRenderMesh())
    {
        FRenderVec3 Min, Max;
        Look->GetStaticMesh()->GetRenderMesh()->GetRevisionBounds(Min, Max);
        const FVector Origin((Min.X + Max.X) * 0.5, (Min.Y + Max.Y) * 0.5, (Min.Z + Max.Z) * 0.5);
        // Half the diagonal of the mesh's bounds, which is 86.6 cm for a 100 cm cube. At 10 litres
        // that gives a scale of 0.861 x 13.4 / 86.6, about 0.13. The floor of 1 below keeps empty
        // bounds from dividing by zero.
        const double SphereRadius = 0.5 * FVector(Max.X - Min.X, Max.Y - Min.Y, Max.Z - Min.Z).Size();
        const double S = 0.861 * Radius / std::max(SphereRadius, 1.0);
        Look->SetRelativeScale3D(FVector(S));
        Look->SetRelativeLocation(-S * Origin);
    }
    if (HasAuthority() && Ball && Ball->IsSimulatingPhysics())
    {
        Ball->SetMassOverrideInKg(NAME_None, std::max(1.6f * Litres, 1.5f));
    }
    if (!MID && Look)
    {
        MID = UMaterialInstanceDynamic::Create(Look->GetMaterial(0), this);
        Look->SetMaterial(0, MID.Get());
    }
    // Resource can still be null here, since SpawnPiles sets it only after SpawnActor has
    // returned; the colour then comes with the first AddBulk.
    if (MID && Resource)
    {
        // The shade runs from 0.62 to just under 0.92, so neighbouring piles of one material
        // differ a little; a remainder of 500 gives 0.77.
        const float Shade = 0.62f + 0.0003f * float(Hash % 1000u);
        const FLinearColor C = Resource->PileColor;
        MID->SetVectorParameterValue(FName("Color"), FLinearColor(C.R * Shade, C.G * Shade, C.B * Shade, C.A * Shade));
    }
}

void AZorvPileActor::BeginPlay()
{
    AActor::BeginPlay();
    ZorvWorkerFixtures::Add(this);
    OnRep_Contents();
    SetAwake(!bResting);
}

void AZorvPileActor::EndPlay(EEndPlayReason Reason)
{
    ZorvWorkerFixtures::Remove(this);
    AActor::EndPlay(Reason);
}

void AZorvPileActor::Tick(float DeltaSeconds)
{
    AActor::Tick(DeltaSeconds);
    if (!HasAuthority() || bResting || IsActorBeingDestroyed())
    {
        SetActorTickEnabled(false);
        return;
    }
    // A pile that has dropped below 800 m under the world's origin is removed instead of falling
    // on.
    if (GetActorLocation().Z < -80000.0)
    {
        Destroy();
        return;
    }
    AwakeSeconds += DeltaSeconds;
    // Still is judged by where the pile has got to, not by its ball's speed at this instant: a
    // clod wedged in a heap jitters back and forth against its neighbours at speeds well above
    // RestSpeed while going nowhere. One that stays within what RestSpeed would carry it over
    // the still time is still; one that gets farther starts its still time again from there.
    const FVector At = GetActorLocation();
    if (FVector::DistSquared(At, StillFrom) >= double(RestSpeed * RestStillSeconds) * double(RestSpeed * RestStillSeconds))
    {
        StillSeconds = 0.f;
        StillFrom = At;
    }
    else
    {
        StillSeconds += DeltaSeconds;
    }
    // The second limit ends the wait of a pile that never gets still: it is put to rest wherever
    // it is, even if it is moving.
    if (StillSeconds > RestStillSeconds || AwakeSeconds > RestAwakeSeconds)
    {
        Rest();
    }
}

float AZorvPileActor::AddBulk(UZorvResourceDef* InResource, float InLitres, IZorvWorker* Instigator)
{
    (void)Instigator;
    if (!HasAuthority() || !InResource || (Resource && Resource.Get() != InResource) || !std::isfinite(InLitres))
    {
        return 0.f;
    }
    // A pile with no material yet takes on the first one offered; after that any other is refused
    // above.
    Resource = InResource;
    // With room for 5 litres and 8 offered, it takes 5 and returns 5, and the caller still has 3.
    // A full pile, or an offer of zero or less, gives 0.
    const float Taken = std::min(InLitres, MaxPileLitres - Litres);
    if (Taken <= 0.f)
    {
        return 0.f;
    }
    Litres += Taken;
    OnRep_Contents();
    // A resting pile is dormant on the network, so without this flush clients would not hear of
    // the new litres.
    FlushNetDormancy();
    ForceNetUpdate();
    return Taken;
}

float AZorvPileActor::TakeBulk(UZorvResourceDef*& OutResource, float InLitres, IZorvWorker* Instigator)
{
    (void)Instigator;
    if (!HasAuthority() || !(Litres > 0.f) || !(InLitres > 0.f) || IsActorBeingDestroyed())
    {
        return 0.f;
    }
    // Read before the pile can be destroyed below. A refused call leaves OutResource untouched, so
    // callers should look at the returned litres first.
    OutResource = Resource.Get();
    const float Given = std::min(Litres, InLitres);
    Litres -= Given;
    // Taking 4 of 10 litres leaves a smaller pile of 6. Asking for 15 gives 10 and removes the
    // pile, as does any take that leaves EmptyLitres or less.
    if (Litres > EmptyLitres)
    {
        OnRep_Contents();
        FlushNetDormancy();
        ForceNetUpdate();
    }
    else
    {
        Destroy();
    }
    return Given;
}

bool AZorvPileActor::CanAcceptBulk(UZorvResourceDef* InResource) const
{
    // A pile that has no material yet answers false, although AddBulk would fill it.
    return InResource && InResource == Resource.Get() && Litres < MaxPileLitres;
}

FText AZorvPileActor::GetBulkDescription() const
{
    const UZorvResourceDef* Held = Resource.Get();
    // The clod count goes in once as a number and once to choose the word, so 30 litres read as "3
    // clods" and 5 as "1 clod".
    return FText::Format(NSLOCTEXT("ZorvPile", "ChunkDesc", "Loose {0} - {1} {1}|plural(one=clod,other=clods). Bucket it [2] and hold [LMB]"),
                         Held ? Held->DisplayName : FText(), ClodsFor(Litres));
}

FText AZorvPileActor::GetPromptText(IZorvWorker* Viewer) const
{
    (void)Viewer;
    return FText::Format(NSLOCTEXT("ZorvPile", "ChunkPrompt", "{0}  [LMB with a bucket: scoop it up]"), GetBulkDescription());
}
