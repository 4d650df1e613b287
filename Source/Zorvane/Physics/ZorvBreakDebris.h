#pragma once
// AZorvBreakDebris: one fragment of a broken crate, barrel or boulder: a small tinted box that
// tumbles away from the break and is gone after a few seconds. Every machine makes its own
// fragments (they are not replicated); workers walk through them. Game thread only.

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Math/Transform.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/World/Actor.h"
#include "Zorvane/Physics/ZorvGrabbable.h"

class UBoxComponent;
class UStaticMeshComponent;

class AZorvBreakDebris : public AActor, public IZorvGrabbable
{
    ZCLASS(AZorvBreakDebris, AActor, Zorvane)
public:
    AZorvBreakDebris();

    /// Fragments a side of the broken box is cut into (2: eight pieces).
    static constexpr int32 CutsPerSide = 2;
    /// Reach of the break's kick, cm.
    static constexpr double KickRadiusCm = 500.0;

    TObjectPtr<UBoxComponent> Box;
    TObjectPtr<UStaticMeshComponent> Mesh;
    /// What the grab prompt calls the fragment: "plank", "barrel stave" or "chunk of rock".
    FString GrabName = "plank";
    FString GetGrabName(const UPrimitiveComponent* Component) const override;

    /// The speed change (cm/s) a fragment at Piece gets from a kick of Strength at From:
    /// outwards, falling off linearly to nothing at the kick's reach.
    static FVector KickVelocity(const FVector& Piece, const FVector& From, float Strength);

    /// Cuts the box BoxToWorld of half size HalfExtent into fragments tinted Colour, kicked
    /// from From with Strength, each living LifeSeconds. The fragments spawned.
    static TArray<TWeakObjectPtr<AActor>> SpawnPieces(UWorld* World, const FTransform& BoxToWorld, const FVector& HalfExtent,
                                                      const FLinearColor& Colour, const FVector& From, float Strength, float LifeSeconds,
                                                      const FString& GrabName = "plank");
};
