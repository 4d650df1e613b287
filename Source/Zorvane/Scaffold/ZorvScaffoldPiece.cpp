/*
 * Turns a piece's type, cell, rotation, extent and bolt states into a visible mesh, collider, bolt
 * meshes and climb volume, and turns bolt hits back into new states. A bolt runs from 0 (not
 * started) to 3 (tight); a piece with all bolts tight is solid, and before that it is a hologram
 * coloured by its placement check. Changes to bolts, money and credit happen under authority in
 * HitBolt and TakeDown, and the bolt states then replicate. The scaffold subsystem supplies the
 * other entries of the structure and is marked dirty after a change. BuildPiece must run before
 * UpdateLook, which does nothing until the meshes exist.
 */
#include "Zorvane/Scaffold/ZorvScaffoldPiece.h"

#include "Engine/Core/Math/Quat.h"
#include "Engine/Net/NetFunction.h"
#include "Engine/Object/Class.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Items/ZorvBuild.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/FX/ZorvFXSubsystem.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Scaffold/ZorvScaffoldSubsystem.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(AZorvScaffoldPiece)
ZNET_FUNCTION(AZorvScaffoldPiece, MulticastHit, Multicast, Unreliable, (const FVector& Where, uint8 NewState), Where, NewState)

namespace
{
// Gives null when the asset can't be loaded or is not a static mesh; BuildPiece relies on that to
// fall back to the cube.
UStaticMesh* LoadMesh(const FString& Path) { return Cast<UStaticMesh>(FSoftObjectPath(Path).TryLoad()); }

UStaticMesh* CubeMesh() { return LoadMesh("/Engine/BasicShapes/Cube.Cube"); }

/// Where the piece's extents sit in its mesh space: along X from the node (centred for jacks
/// and poles), from the node up, decks to the -Y side.
FVector ExtentCentre(EZorvScafPiece Type)
{
    const FVector Size = ZorvScaffold::GetPieceDef(Type).SizeCm;
    const bool bCentred = Type == EZorvScafPiece::BaseJack || ZorvScaffold::IsPole(Type);
    // A size of 200 x 100 x 5, for example, gives (100, -50, 2.5) for a deck, (100, 0, 2.5) for a
    // beam and (0, 0, 2.5) for a pole.
    return FVector(bCentred ? 0.0 : Size.X * 0.5, ZorvScaffold::IsDeck(Type) ? -Size.Y * 0.5 : 0.0, Size.Z * 0.5);
}
} // namespace

AZorvScaffoldPiece::AZorvScaffoldPiece()
{
    // Ten updates a second at most would let a bolt turn wait about 0.1 s, so HitBolt also forces
    // an update.
    NetUpdateFrequency = 10.f;
    Node = CreateDefaultSubobject<USceneComponent>("Node");
    // The bare node is the root so that the actor stands exactly on its cell while the mesh below
    // it is offset and scaled freely.
    RootComponent = Node.Get();
    // The placeable's own mesh shows the piece, under the node; the piece's Collider stands
    // for the placeable's kit-sized Body, which must meet nothing.
    PieceMesh = Mesh;
    PieceMesh->SetupAttachment(Node.Get());
    PieceMesh->SetCollisionProfileName(FName("NoCollision"));
    Body->SetCollisionProfileName(FName("NoCollision"));
    Collider = CreateDefaultSubobject<UBoxComponent>("Collider");
    Collider->SetupAttachment(Node.Get());
    Collider->SetCollisionProfileName(FName("NoCollision"));
    ClimbVolume = CreateDefaultSubobject<UBoxComponent>("ClimbVolume");
    ClimbVolume->SetupAttachment(Node.Get());
    ClimbVolume->SetCollisionProfileName(FName("OverlapAllDynamic"));
    ClimbVolume->ComponentTags.push_back(FName("ZorvClimb"));
    // The volume starts switched off; UpdateLook enables it only for a ladder whose bolts are all
    // tight.
    ClimbVolume->SetCollisionEnabled(ECollisionEnabled::NoCollision);
}

void AZorvScaffoldPiece::DeclareProperties(TPropertyBuilder<AZorvScaffoldPiece>& P)
{
    ZPROP(P, StructureId).Replicated();
    ZPROP(P, Frame).Replicated();
    ZPROP(P, Type).Replicated();
    ZPROP(P, Cell).Replicated();
    ZPROP(P, Rot).Replicated();
    ZPROP(P, ExtentCm).Replicated();
    // Bolts is the only property here with a notify, as it is what changes during play. bPaid and
    // bCompletionNoted are not declared, since HitBolt and TakeDown decide on them under authority
    // only.
    ZPROP(P, Bolts).RepNotify(&AZorvScaffoldPiece::OnRep_Bolts);
}

// The entry is a snapshot: bAllTight is worked out now and does not follow later bolt turns, so
// take a fresh one for each check.
FZorvScafEntry AZorvScaffoldPiece::MakeEntry() const
{
    FZorvScafEntry E;
    E.Type = Type;
    E.Cell = Cell;
    E.Rot = Rot;
    E.bAllTight = AreAllBoltsTight();
    E.ExtentCm = ExtentCm;
    // The cast is needed because the entry points to a non-const actor; the pointer is weak, so an
    // entry never keeps a piece alive.
    E.Piece = const_cast<AZorvScaffoldPiece*>(this);
    return E;
}

bool AZorvScaffoldPiece::AreAllBoltsTight() const
{
    // The empty test matters: all_of is true for an empty list, and a piece whose bolts are not
    // sized yet would pass as built.
    return !Bolts.empty() && std::all_of(Bolts.begin(), Bolts.end(), [](uint8 B) { return B >= 3; });
}

int32 AZorvScaffoldPiece::CountStartedBolts() const
{
    // A started bolt is one at 1, 2 or 3, so states 3, 1, 0, 0 count as two.
    return int32(std::count_if(Bolts.begin(), Bolts.end(), [](uint8 B) { return B != 0; }));
}

FVector AZorvScaffoldPiece::GetCentre() const { return ZorvScaffold::GetEntryCentre(Frame, MakeEntry()); }


// Gives the seated position of a bolt in world space, with its up axis along the bolt. It reads
// bRealMesh, the mesh and the node, so BuildPiece must have set these first; the standing-out of a
// loose bolt is added in UpdateLook.
FTransform AZorvScaffoldPiece::GetBoltTransform(int32 Bolt) const
{
    FVector Position, Axis;
    ZorvScaffold::GetBoltPlacement(Type, Bolt, ExtentCm, Position, Axis);
    // The real mesh's socket, where it has one, places the bolt on its coupler.
    if (const UStaticMesh* Mesh = bRealMesh && PieceMesh ? PieceMesh->GetStaticMesh() : nullptr)
    {
        // Bolt 3 looks for the socket "Bolt_03". A socket supplies the position only; the axis
        // still comes from GetBoltPlacement.
        Mesh->FindSocket(FName(Str::Printf("Bolt_%02d", Bolt)), Position);
    }
    const FTransform MeshToNode = ZorvScaffold::PieceMeshTransform(Type, ExtentCm);
    const FTransform NodeToWorld = Node ? Node->GetComponentTransform() : GetActorTransform();
    // The position passes from mesh space to the node and then to the world, while the axis takes
    // only the node's rotation.
    const FVector World = NodeToWorld.TransformPosition(MeshToNode.TransformPosition(Position));
    const FVector WorldAxis = NodeToWorld.GetRotation().RotateVector(Axis.GetSafeNormal());
    // The bolt's up axis is the bolt axis.
    const FVector Up = FVector(0, 0, 1);
    // The turn from up to the bolt axis goes about their cross product by the angle between them:
    // an axis of (1, 0, 0) gives a quarter turn about Y.
    const FVector Cross = FVector::CrossProduct(Up, WorldAxis);
    // The clamp keeps a dot product that rounding pushed just past 1 from making acos return NaN.
    const double Angle = std::acos(std::clamp(Up.Dot(WorldAxis), -1.0, 1.0));
    // The cross product vanishes when the axis points straight up or straight down, leaving no
    // turn axis. The angle tells them apart: near 0 needs no turn, near pi takes a half turn about
    // X.
    const FQuat Turn = Cross.Size() > 1e-6 ? FQuat(Cross.GetSafeNormal(), Angle) : (Angle > 1.0 ? FQuat(FVector(1, 0, 0), Angle) : FQuat::Identity);
    return FTransform(Turn, World, FVector::OneVector);
}

// Places the actor and rebuilds its mesh, collider and bolts from the current fields. It can run
// again on a live piece, as ApplySettings may change the type, the cell or the extent.
void AZorvScaffoldPiece::BuildPiece()
{
    const FZorvScafFrame& F = Frame;
    // Only the lowest two bits of Rot count: Rot 5 in a frame with a yaw of 30 gives 1 x 90 + 30 =
    // 120 degrees.
    SetActorLocationAndRotation(ZorvScaffold::CellToWorld(F, Cell), FRotator(0.0, double(Rot & 3) * 90.0 + double(F.Yaw), 0.0));
    const FTransform MeshTransform = ZorvScaffold::PieceMeshTransform(Type, ExtentCm);
    const FVector Size = ZorvScaffold::GetPieceDef(Type).SizeCm;
    UStaticMesh* Mesh = LoadMesh(ZorvScaffold::PieceMeshPath(Type));
    // Must be set before UpdateLook below, because GetBoltTransform uses it to choose between
    // sockets and computed positions.
    bRealMesh = Mesh != nullptr;
    if (Mesh)
    {
        PieceMesh->SetStaticMesh(Mesh);
        PieceMesh->SetRelativeTransform(MeshTransform);
    }
    else
    {
        // The engine's 1 m cube scaled to the piece's extents, its bottom face on the node.
        PieceMesh->SetStaticMesh(CubeMesh());
        const FVector Scale = MeshTransform.GetScale3D();
        const FVector Centre = MeshTransform.TransformPosition(ExtentCentre(Type));
        // The cube measures 100 cm, hence the division: a 200 cm side under a mesh scale of 1.5
        // becomes 300 cm, a cube scale of 3. The cube is centred on its own origin, so it is moved
        // to the centre of the extents.
        PieceMesh->SetRelativeTransform(FTransform(FQuat::Identity, Centre, FVector(Size.X * Scale.X, Size.Y * Scale.Y, Size.Z * Scale.Z) / 100.0));
    }
    // The collider wraps the same extents (at least 6 cm thick so the aim can find thin pieces).
    const FVector Scale = MeshTransform.GetScale3D();
    Collider->SetRelativeLocation(MeshTransform.TransformPosition(ExtentCentre(Type)));
    // A box extent is half a side, so a 4 cm side is raised to 6 cm and passed as 3.
    Collider->SetBoxExtent(FVector(std::max(Size.X * Scale.X, 6.0), std::max(Size.Y * Scale.Y, 6.0), std::max(Size.Z * Scale.Z, 6.0)) * 0.5);
    // Opens UpdateLook, which returns early until now; a bolt notify that comes before the build
    // is harmless because of that.
    bLookBuilt = true;
    // The old bolts go first, since a new type can have a different bolt count.
    for (const TObjectPtr<UStaticMeshComponent>& Old : BoltMeshes)
    {
        if (UStaticMeshComponent* C = Old.Get())
        {
            C->DestroyComponent();
        }
    }
    BoltMeshes.clear();
    BoltMIDs.clear();
    UStaticMesh* BoltMesh = LoadMesh("/Game/Zorvane/Art/Props/SM_Scaf_Bolt.SM_Scaf_Bolt");
    UMaterialInterface* BoltMaterial =
        Cast<UMaterialInterface>(FSoftObjectPath("/Game/Zorvane/Art/PropMaterials/M_ScaffoldBolt.M_ScaffoldBolt").TryLoad());
    const int32 Count = ZorvScaffold::GetPieceDef(Type).BoltCount;
    for (int32 I = 0; I < Count; ++I)
    {
        UStaticMeshComponent* C = NewObject<UStaticMeshComponent>(this, FName(Str::Printf("Bolt_%02d", I)));
        C->SetupAttachment(Node.Get());
        C->SetCollisionProfileName(FName("NoCollision"));
        C->SetCastShadow(false);
        C->SetStaticMesh(BoltMesh ? BoltMesh : CubeMesh());
        C->SetMaterial(0, BoltMaterial);
        if (!BoltMesh)
        {
            C->SetRelativeScale3D(FVector(0.04, 0.04, 0.04));
        }
        C->RegisterComponent();
        BoltMeshes.push_back(C);
        // An empty slot keeps both arrays on the same index; UpdateLook fills it on its first
        // pass.
        BoltMIDs.push_back(nullptr);
    }
    // No state code is -1, so the next UpdateLook is sure to set materials and collision anew on
    // the fresh mesh.
    ShownState = -1;
    UpdateLook();
}

// Brings materials, collision, climb volume and bolts in line with the current state. It may be
// called repeatedly: the costly material and collision part runs only when the state code changes.
void AZorvScaffoldPiece::UpdateLook()
{
    if (!bLookBuilt)
    {
        return;
    }
    UZorvScaffoldSubsystem* Sub = UZorvScaffoldSubsystem::GetFor(this);
    const bool bBuilt = AreAllBoltsTight();
    // Code 10 stands for a built piece; 0, 1 and 2 are the check's Ready, Hold and Blocked.
    // Without a subsystem an unbuilt piece shows as Ready.
    int32 Code = 10;
    if (!bBuilt)
    {
        Code = 0;
        if (Sub)
        {
            TArray<FZorvScafEntry> Others;
            Sub->GatherStructure(StructureId, Others, this);
            Code = int32(Sub->ValidatePiece(Frame, Others, MakeEntry(), true).State);
        }
    }
    if (Code != ShownState)
    {
        ShownState = Code;
        const int32 Slots = std::max(1, PieceMesh->GetNumMaterials());
        if (bBuilt)
        {
            for (int32 S = 0; S < Slots; ++S)
            {
                // Clearing the override brings back the mesh's own materials in place of the
                // hologram.
                PieceMesh->SetMaterial(S, nullptr);
            }
            // A finished wall tie lets pawns pass, while the other kinds block everything.
            Collider->SetCollisionProfileName(FName(Type == EZorvScafPiece::WallTie ? "IgnoreOnlyPawn" : "BlockAll"));
            PieceMesh->SetCastShadow(true);
        }
        else
        {
            UMaterialInstanceDynamic* Holo = UMaterialInstanceDynamic::Create(ZorvBuild::LoadHoloMaterial(), this);
            if (Holo)
            {
                Holo->SetVectorParameterValue(FName("Color"), ZorvBuild::GhostColor(Code));
            }
            for (int32 S = 0; S < Slots; ++S)
            {
                PieceMesh->SetMaterial(S, Holo);
            }
            // Only the builder's aim meets a hologram.
            Collider->SetCollisionProfileName(FName("NoCollision"));
            Collider->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
            Collider->SetCollisionObjectType(ECC_WorldDynamic);
            Collider->SetCollisionResponseToAllChannels(ECR_Ignore);
            Collider->SetCollisionResponseToChannel(ECC_Visibility, ECR_Block);
            PieceMesh->SetCastShadow(false);
        }
    }
    // This part stands outside the state test, since a deck can appear or vanish next to a ladder
    // whose own state stays the same.
    if (Type == EZorvScafPiece::Ladder)
    {
        // The climber stands on the side away from a deck at the ladder's top.
        const FIntVector D = ZorvScaffold::RotToDir(Rot);
        const FIntVector P = ZorvScaffold::RotToSide(Rot);
        // The probe lies one cell along the ladder's direction, one cell against its side vector
        // and four cells (200 cm) up. With d = (1, 0) the side vector is (0, -1), so the probe is
        // Cell + (1, 1, 4); a deck covering it, edges included, moves the climber to the -Y side.
        const FIntVector Probe = Cell + D - P + FIntVector(0, 0, 4);
        float G = 1.f;
        if (Sub)
        {
            TArray<FZorvScafEntry> Others;
            Sub->GatherStructure(StructureId, Others, this);
            for (const FZorvScafEntry& E : Others)
            {
                FIntVector Min, Max;
                if (ZorvScaffold::IsDeck(E.Type) && E.Cell.Z == Cell.Z + 4)
                {
                    ZorvScaffold::GetDeckBounds(E, Min, Max);
                    if (Probe.X >= Min.X && Probe.X <= Max.X && Probe.Y >= Min.Y && Probe.Y <= Max.Y)
                    {
                        G = -1.f;
                    }
                }
            }
        }
        // The box reaches from 25 cm below the node to 250 cm above it, 50 cm past the deck level
        // at 200 cm. Across the ladder it covers 0 to 60 cm on the chosen side only.
        ClimbVolume->SetRelativeLocation(FVector(50.0, 30.0 * G, 112.5));
        ClimbVolume->SetBoxExtent(FVector(42.0, 30.0, 137.5));
        ClimbVolume->SetCollisionEnabled(bBuilt ? ECollisionEnabled::QueryOnly : ECollisionEnabled::NoCollision);
    }
    // Both lengths are tested because Bolts replicates on its own and may differ in length from
    // the meshes built earlier.
    for (int32 I = 0; I < int32(BoltMeshes.size()) && I < int32(Bolts.size()); ++I)
    {
        UStaticMeshComponent* C = BoltMeshes[I].Get();
        if (!C)
        {
            continue;
        }
        const int32 State = std::min<int32>(Bolts[I], 3);
        const FTransform T = GetBoltTransform(I);
        // A loose bolt stands out 1.1 cm per missing turn: 3.3 cm at state 0, 1.1 cm at 2 and none
        // at 3.
        const FVector Out = T.GetRotation().RotateVector(FVector(0, 0, 1)) * (double(3 - State) * 1.1);
        C->SetWorldLocationAndRotation(T.GetLocation() + Out, T.GetRotation().Rotator());
        // Each bolt gets one material instance of its own, made once and reused, so that bolts of
        // one piece can differ in colour.
        if (!BoltMIDs[I].Get())
        {
            BoltMIDs[I] = UMaterialInstanceDynamic::Create(C->GetMaterial(0), this);
            C->SetMaterial(0, BoltMIDs[I].Get());
        }
        if (UMaterialInstanceDynamic* M = BoltMIDs[I].Get())
        {
            const FLinearColor Colour = ZorvScaffold::BoltColor(State);
            M->SetVectorParameterValue(FName("BaseColor"), Colour);
            M->SetVectorParameterValue(FName("Color"), Colour);
            M->SetVectorParameterValue(FName("EmissiveColor"), Colour);
            M->SetScalarParameterValue(FName("EmissiveStrength"), ZorvScaffold::BoltEmissiveStrength(State));
        }
    }
}

void AZorvScaffoldPiece::OnRep_Bolts()
{
    // With a subsystem the piece only marks it dirty, as a bolt change can matter to its
    // neighbours too; without one it redraws itself at once.
    if (UZorvScaffoldSubsystem* Sub = UZorvScaffoldSubsystem::GetFor(this))
    {
        Sub->MarkDirty();
    }
    else
    {
        UpdateLook();
    }
}

void AZorvScaffoldPiece::Send(AZorvCharacter* To, const FText& Message) const
{
    // Callers may pass a null character or an empty reason; both simply send nothing.
    if (To && !Message.IsEmpty())
    {
        To->ClientMessage(Message);
    }
}

// Handles one hit of the kit on a bolt. Tightening adds one step per hit and loosening drops the
// bolt to 0 at once, so three hits up are undone by one.
void AZorvScaffoldPiece::HitBolt(int32 Bolt, bool bLoosen, AZorvCharacter* Instigator)
{
    UZorvScaffoldSubsystem* Sub = UZorvScaffoldSubsystem::GetFor(this);
    AZorvGameState* GS = GetWorld() ? GetWorld()->GetGameState<AZorvGameState>() : nullptr;
    // A piece on its way out (taken down this frame) has no bolts left to turn.
    if (!HasAuthority() || Bolts.empty() || !Sub || !GS || !IsValid(this) || IsActorBeingDestroyed() || !Node)
    {
        return;
    }
    // An index outside the list falls back to bolt 0 instead of being refused.
    int32 I = Bolt >= 0 && Bolt < int32(Bolts.size()) ? Bolt : 0;
    const FZorvScafPieceDef& Def = ZorvScaffold::GetPieceDef(Type);
    if (!bLoosen)
    {
        // A hit on a tight bolt goes to the first loose one: with states 3, 1, 3 a hit on bolt 0
        // raises bolt 1 to 2. With all tight nothing happens.
        if (Bolts[I] >= 3)
        {
            auto Loose = std::find_if(Bolts.begin(), Bolts.end(), [](uint8 B) { return B < 3; });
            if (Loose == Bolts.end())
            {
                return;
            }
            I = int32(Loose - Bolts.begin());
        }
        TArray<FZorvScafEntry> Others;
        Sub->GatherStructure(StructureId, Others, this);
        // The check runs on every turn, not just the first, because the rest of the structure may
        // have changed in between. It stands before the payment so that a refused turn costs
        // nothing.
        const FZorvScafCheck Check = Sub->ValidatePiece(Frame, Others, MakeEntry(), true);
        if (Check.State != EZorvScafCheckState::Ready)
        {
            Send(Instigator, Check.Reason);
            return;
        }
        // The parts are paid for with the first accepted turn. bPaid stays set when bolts are
        // loosened again, so tightening them anew is free.
        if (!bPaid)
        {
            if (!GS->TrySpend(Def.PriceCents, "Scaffold parts"))
            {
                Send(Instigator, FText::Format(NSLOCTEXT("ZorvScaffold", "Broke", "The company can't afford the parts for a {0} (${1})."),
                                               Def.GetDisplayName(), FText::AsNumber(Def.PriceCents / 100)));
                return;
            }
            bPaid = true;
        }
        const bool bWasBuilt = AreAllBoltsTight();
        Bolts[I] = uint8(std::min(3, Bolts[I] + 1));
        // The flag outlives loosening, so a piece counts as completed once however often it is
        // bolted up again.
        if (AreAllBoltsTight() && !bWasBuilt && !bCompletionNoted)
        {
            bCompletionNoted = true;
            // A piece built where a credited piece was taken down earns no second credit.
            if (!Sub->ConsumeTakenDownCredit())
            {
                GS->NoteBuilt(1, Instigator ? Cast<AZorvPlayerState>(Instigator->GetPlayerState()) : nullptr);
            }
        }
    }
    else
    {
        // A bolt at 0 passes the hit to the first started one. When none is started the hit takes
        // the piece down, and the method returns at once because the actor may be destroyed by
        // then.
        if (Bolts[I] == 0)
        {
            auto Started = std::find_if(Bolts.begin(), Bolts.end(), [](uint8 B) { return B != 0; });
            if (Started == Bolts.end())
            {
                TakeDown(Instigator);
                return;
            }
            I = int32(Started - Bolts.begin());
        }
        FText Why;
        // Dependence is asked about only while the piece is fully built, as loosening its first
        // bolt is what ends its support; the remaining bolts then come out without a check.
        if (AreAllBoltsTight() && !Sub->CanRemove(this, &Why))
        {
            Send(Instigator, Why);
            return;
        }
        Bolts[I] = 0;
    }
    // Both branches end here after the state has changed, so the effect carries the new value;
    // refused hits returned earlier and make no effect.
    MulticastHit(GetBoltTransform(I).GetLocation(), Bolts[I]);
    ForceNetUpdate();
    Sub->MarkDirty();
}

// Returns true only when the piece is destroyed. The tests come before any change, so a refusal
// leaves money, credit and piece as they were.
bool AZorvScaffoldPiece::TakeDown(AZorvCharacter* Instigator)
{
    if (!HasAuthority() || IsActorBeingDestroyed())
    {
        return false;
    }
    if (CountStartedBolts() > 0)
    {
        Send(Instigator, NSLOCTEXT("ZorvScaffold", "LoosenFirst", "Loosen its bolts first (RMB with the Scaffold Kit)."));
        return false;
    }
    UZorvScaffoldSubsystem* Sub = UZorvScaffoldSubsystem::GetFor(this);
    FText Why;
    if (Sub && !Sub->CanRemove(this, &Why))
    {
        Send(Instigator, Why);
        return false;
    }
    const FZorvScafPieceDef& Def = ZorvScaffold::GetPieceDef(Type);
    // The refund is the full price, and a hologram that was never paid for gives nothing.
    const int64 Refund = bPaid ? Def.PriceCents : 0;
    // The refund is paid once: the piece is gone after this.
    bPaid = false;
    if (Refund > 0)
    {
        if (AZorvGameState* GS = GetWorld() ? GetWorld()->GetGameState<AZorvGameState>() : nullptr)
        {
            GS->BalanceCents += Refund;
            GS->ForceNetUpdate();
        }
    }
    // The credit is handed to the subsystem, where the next completed piece uses it up instead of
    // counting as newly built; rebuilding the same parts therefore earns nothing extra.
    if (Sub && bCompletionNoted)
    {
        Sub->NoteTakenDownCredit();
    }
    if (Instigator)
    {
        Send(Instigator, Refund > 0 ? FText::Format(NSLOCTEXT("ZorvScaffold", "Refunded", "Took down the {0}: ${1} of parts refunded."),
                                                    Def.GetDisplayName(), FText::AsNumber(Refund / 100))
                                    : FText::Format(NSLOCTEXT("ZorvScaffold", "Removed", "Took down the {0} hologram."), Def.GetDisplayName()));
    }
    Destroy();
    return true;
}

// Amber debris marks a bolt that is still loose, including one just dropped to 0; green marks one
// that reached 3.
void AZorvScaffoldPiece::MulticastHit_Implementation(const FVector& Where, uint8 NewState)
{
    if (UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(this))
    {
        FX->PlaySfx(EZorvSfx::Place, Where, 0.55f);
        FX->SpawnDebris(Where, FVector(0, 0, 1), NewState < 3 ? FLinearColor(1.f, 0.75f, 0.3f, 1.f) : FLinearColor(0.4f, 1.f, 0.3f, 1.f), 5,
                        160.f, 0.25f);
    }
}

// A new saved field belongs both here and in FromSettings. Left out here, it would fall back to
// its default whenever ApplySettings writes the whole set back.
FZorvScafSettings AZorvScaffoldPiece::ToSettings() const
{
    FZorvScafSettings S;
    S.StructureId = StructureId;
    S.Type = Type;
    S.Cell = Cell;
    S.Rot = Rot;
    S.ExtentCm = ExtentCm;
    S.Bolts = Bolts;
    S.Frame = Frame;
    S.bPaid = bPaid;
    S.bCompletionNoted = bCompletionNoted;
    return S;
}

void AZorvScaffoldPiece::FromSettings(const FZorvScafSettings& S)
{
    StructureId = S.StructureId;
    Type = S.Type;
    Cell = S.Cell;
    Rot = S.Rot;
    ExtentCm = S.ExtentCm;
    Bolts = S.Bolts;
    Frame = S.Frame;
    bPaid = S.bPaid;
    bCompletionNoted = S.bCompletionNoted;
}

FString AZorvScaffoldPiece::CaptureSettings() const { return ZorvScaffold::CaptureSettings(ToSettings()); }

void AZorvScaffoldPiece::ApplySettings(const TMap<FString, FString>& Settings)
{
    // Starts from the current values, because the parser leaves a field alone when its key is
    // missing or malformed.
    FZorvScafSettings S = ToSettings();
    ZorvScaffold::ApplySettings(S, Settings);
    FromSettings(S);
    // The type, cell or extent may be new, so the whole piece is rebuilt, after the fields are
    // written back.
    BuildPiece();
    ForceNetUpdate();
    if (UZorvScaffoldSubsystem* Sub = UZorvScaffoldSubsystem::GetFor(this))
    {
        Sub->MarkDirty();
    }
}

FText AZorvScaffoldPiece::GetPromptText(IZorvWorker* Viewer) const
{
    (void)Viewer;
    const FZorvScafPieceDef& Def = ZorvScaffold::GetPieceDef(Type);
    UZorvScaffoldSubsystem* Sub = UZorvScaffoldSubsystem::GetFor(this);
    TArray<FZorvScafEntry> Others;
    if (Sub)
    {
        Sub->GatherStructure(StructureId, Others, this);
    }
    if (AreAllBoltsTight())
    {
        // Level comes from the check with bolt mode off; below 1 means the finished piece no
        // longer has enough support, and the prompt warns of it.
        const bool bUnsafe = Sub && Sub->ValidatePiece(Frame, Others, MakeEntry(), false).Level < 1;
        return FText::Format(NSLOCTEXT("ZorvScaffold", "BuiltPrompt", "{0} - built{1}   [RMB with the Scaffold Kit] loosen"), Def.GetDisplayName(),
                             bUnsafe ? NSLOCTEXT("ZorvScaffold", "Unsafe", " - UNSAFE: its tie was removed") : FText());
    }
    const FText Why = Sub ? Sub->ValidatePiece(Frame, Others, MakeEntry(), true).Reason : FText();
    const int32 Started = CountStartedBolts();
    // The count shows started bolts, not tight ones: states 3, 1, 0, 0 read as 2/4. Taking down is
    // offered only at 0, the same condition Interact tests.
    return FText::Format(NSLOCTEXT("ZorvScaffold", "HoloPrompt", "{0} hologram, {1}/{2} bolts - {3}{4}"), Def.GetDisplayName(),
                         FText::AsNumber(Started), FText::AsNumber(int32(Bolts.size())), Why,
                         Started == 0 ? NSLOCTEXT("ZorvScaffold", "TakeDown", "   [E] take it down") : FText());
}

void AZorvScaffoldPiece::Interact(IZorvWorker* Character)
{
    if (!HasAuthority())
    {
        return;
    }
    // A worker of another class gives null here, which TakeDown and Send both accept; the action
    // still happens, without a message.
    AZorvCharacter* Worker = dynamic_cast<AZorvCharacter*>(Character);
    if (CountStartedBolts() == 0)
    {
        TakeDown(Worker);
    }
    else
    {
        Send(Worker, NSLOCTEXT("ZorvScaffold", "UseKit", "Loosen its bolts with the Scaffold Kit (RMB), then take it down."));
    }
}

bool AZorvScaffoldPiece::OverlapsCapsule(const FVector& Centre, float RadiusCm, float HalfHeightCm) const
{
    // Only a finished ladder can be climbed. The test uses the box that UpdateLook places on the
    // free side.
    return Type == EZorvScafPiece::Ladder && AreAllBoltsTight() &&
           ZorvWorkerFixtures::CapsuleOverlapsBox(ClimbVolume.Get(), Centre, RadiusCm, HalfHeightCm);
}

void AZorvScaffoldPiece::BeginPlay()
{
    AZorvPlaceable::BeginPlay();
    const size_t Count = size_t(ZorvScaffold::GetPieceDef(Type).BoltCount);
    // Bolts that already have the right length are kept, so restored or replicated states survive;
    // otherwise the list is cut or filled with 0. This must precede BuildPiece, which draws the
    // bolts from it.
    if (Bolts.size() != Count)
    {
        Bolts.resize(Count, 0);
    }
    BuildPiece();
    if (UZorvScaffoldSubsystem* Sub = UZorvScaffoldSubsystem::GetFor(this))
    {
        // The piece registers only once its bolts are sized and its meshes exist.
        Sub->RegisterPiece(this);
    }
    if (Type == EZorvScafPiece::Ladder)
    {
        ZorvWorkerFixtures::Add(this);
    }
}

void AZorvScaffoldPiece::EndPlay(EEndPlayReason Reason)
{
    // Undoes the steps of BeginPlay in reverse order, with the base class last, so that neither
    // list keeps a piece that has ended play.
    if (Type == EZorvScafPiece::Ladder)
    {
        ZorvWorkerFixtures::Remove(this);
    }
    if (UZorvScaffoldSubsystem* Sub = UZorvScaffoldSubsystem::GetFor(this))
    {
        Sub->UnregisterPiece(this);
    }
    AZorvPlaceable::EndPlay(Reason);
}
