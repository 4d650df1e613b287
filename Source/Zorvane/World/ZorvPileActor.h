#pragma once
// AZorvPileActor: a loose pile of clods of one resource lying on the ground. Spoil that leaves a
// bucket, a sack or a machine ends up here, and the site save keeps every pile. Piles are
// dropped through SpawnOrTopUp, which keeps them to a bounded size and, once the site is
// crowded, tops up nearby piles instead of adding more. Game thread, server.

#include "Engine/Object/ObjectPtr.h"
#include "Engine/World/Actor.h"

class UWorld;
class UZorvResourceDef;
class USceneComponent;

class AZorvPileActor : public AActor
{
    ZCLASS(AZorvPileActor, AActor, Zorvane)
public:
    AZorvPileActor();
    static void DeclareProperties(TPropertyBuilder<AZorvPileActor>& P);

    /// Litres one new pile holds at most.
    static constexpr float MaxPileLitres = 120.f;
    /// From this many piles on, material tops up nearby piles first.
    static constexpr int32 CrowdedPileCount = 600;
    /// How near (cm) a pile of the same resource must be to be topped up.
    static constexpr float TopUpRadius = 250.f;
    /// Less than this (litres) is not worth a pile.
    static constexpr float MinLitres = 0.01f;

    TObjectPtr<UZorvResourceDef> Resource;
    /// Litres held.
    float Litres = 0.f;

    /// Drops Litres of Resource at Point (world cm): nothing under MinLitres; with
    /// CrowdedPileCount piles or more it first tops up piles of the same resource within
    /// TopUpRadius; the rest goes into new piles of at most MaxPileLitres. bScatter spreads new
    /// piles a little around the point; Count (0: chosen here) asks for a number of piles;
    /// a non-zero Direction throws them to that side. Returns the last pile spawned or topped
    /// up, null when nothing was dropped.
    static AZorvPileActor* SpawnOrTopUp(UWorld* World, UZorvResourceDef* Resource, float Litres, const FVector& Point, bool bScatter = false,
                                        int32 Count = 0, const FVector& Direction = FVector::ZeroVector);

private:
    TObjectPtr<USceneComponent> Root;
};
