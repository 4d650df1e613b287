/*
 * Replaces a box with a grid of small physics cubes that fly away from a point. SpawnPieces
 * divides the box into CutsPerSide cells along each axis, spawns one actor per cell and gives it a
 * push from KickVelocity. The constructor sets what all pieces share, while size, tint, name and
 * lifetime are set per piece.
 */
#include "Zorvane/Physics/ZorvBreakDebris.h"

#include "Engine/Object/Class.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/World.h"

#include <algorithm>

ZCLASS_IMPL(AZorvBreakDebris)

namespace
{
constexpr const char* CubePath = "/Engine/BasicShapes/Cube.Cube";
/// The basic cube is 100 cm a side.
constexpr double CubeSizeCm = 100.0;
} // namespace

AZorvBreakDebris::AZorvBreakDebris()
{
    // Pieces exist only on the machine that spawned them, so their positions may differ between
    // players.
    bReplicates = false;
    Box = CreateDefaultSubobject<UBoxComponent>("Debris");
    SetRootComponent(Box.Get());
    Box->SetCollisionProfileName(FName("PhysicsActor"));
    // Pawns pass through the pieces instead of being blocked by them.
    Box->SetCollisionResponseToChannel(ECC_Pawn, ECR_Ignore);
    Box->SetSimulatePhysics(true);
    Box->SetLinearDamping(0.2f);
    Box->SetAngularDamping(0.4f);
    Mesh = CreateDefaultSubobject<UStaticMeshComponent>("Mesh");
    Mesh->SetupAttachment(Box.Get());
    Mesh->SetCollisionProfileName(FName("NoCollision"));
    Tags.push_back(FName("ZorvDebris"));
}

// The push fades linearly from full Strength at From to zero at KickRadiusCm: a Strength of 600
// gives 300 at half the radius. The clamp keeps farther pieces from being pulled inwards, and a
// piece exactly at From goes straight up.
FVector AZorvBreakDebris::KickVelocity(const FVector& Piece, const FVector& From, float Strength)
{
    const FVector Out = Piece - From;
    const double Falloff = 1.0 - std::clamp(Out.Size() / KickRadiusCm, 0.0, 1.0);
    return Out.GetSafeNormal(UE_SMALL_NUMBER, FVector::UpVector) * (double(Strength) * Falloff);
}

FString AZorvBreakDebris::GetGrabName(const UPrimitiveComponent* Component) const
{
    (void)Component;
    return GrabName;
}

// Returns weak pointers because pieces can expire while the caller still holds the list. A null
// World gives an empty list, and a failed spawn just leaves its piece out.
TArray<TWeakObjectPtr<AActor>> AZorvBreakDebris::SpawnPieces(UWorld* World, const FTransform& BoxToWorld, const FVector& HalfExtent,
                                                            const FLinearColor& Colour, const FVector& From, float Strength, float LifeSeconds,
                                                             const FString& GrabName)
{
    TArray<TWeakObjectPtr<AActor>> Pieces;
    if (!World)
    {
        return Pieces;
    }
    UStaticMesh* Cube = Cast<UStaticMesh>(FSoftObjectPath(CubePath).TryLoad());
    // With two cuts a side, a half extent of 50 gives 50 cm cells and 22.5 cm piece halves, so
    // neighbours start 5 cm apart.
    const FVector Cell = HalfExtent * (2.0 / CutsPerSide);
    // A little smaller than its cell, so neighbours do not start inside each other.
    const FVector PieceHalf = (Cell * 0.45).ComponentMax(FVector(2.0));
    for (int32 I = 0; I < CutsPerSide; ++I)
    {
        for (int32 J = 0; J < CutsPerSide; ++J)
        {
            for (int32 K = 0; K < CutsPerSide; ++K)
            {
                // The cell's centre in box space; in that example, indices 0 and 1 land at -25 and
                // 25.
                const FVector Local = -HalfExtent + FVector(Cell.X * (I + 0.5), Cell.Y * (J + 0.5), Cell.Z * (K + 0.5));
                const FTransform At(BoxToWorld.GetRotation(), BoxToWorld.TransformPosition(Local));
                AZorvBreakDebris* Piece = World->SpawnActorDeferred<AZorvBreakDebris>(AZorvBreakDebris::StaticClass(), At, nullptr, nullptr,
                                                                                      ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
                if (!Piece)
                {
                    continue;
                }
                Piece->GrabName = GrabName;
                Piece->Box->SetBoxExtent(PieceHalf, false);
                Piece->Box->SetMassOverrideInKg(FName(), 2.f);
                // Without the cube mesh the piece still spawns and collides, but has nothing to
                // draw.
                if (Cube)
                {
                    Piece->Mesh->SetStaticMesh(Cube);
                    Piece->Mesh->SetRelativeScale3D(PieceHalf * (2.0 / CubeSizeCm));
                    // Each piece gets its own material instance, so the tint leaves the shared
                    // material unchanged.
                    if (UMaterialInstanceDynamic* Tint = UMaterialInstanceDynamic::Create(Piece->Mesh->GetMaterial(0), Piece->Mesh.Get()))
                    {
                        Tint->SetVectorParameterValue(FName("Color"), Colour);
                        Piece->Mesh->SetMaterial(0, Tint);
                    }
                }
                Piece->FinishSpawning(At);
                Piece->Box->SetPhysicsLinearVelocity(KickVelocity(At.GetLocation(), From, Strength));
                // The spin depends on the cell: index 0 gives -90 degrees per second on its axis
                // and index 1 gives 90, so pieces tumble differently.
                Piece->Box->SetPhysicsAngularVelocityInDegrees(FVector(180.0 * (I - 0.5), 180.0 * (J - 0.5), 180.0 * (K - 0.5)));
                Piece->SetLifeSpan(LifeSeconds);
                Pieces.push_back(Piece);
            }
        }
    }
    return Pieces;
}
