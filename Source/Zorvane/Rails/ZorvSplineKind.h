#pragma once
// UZorvSplineKind: one kind of line a worker lays with the line planner (rail track, conveyor
// belt). The builder keeps one of each and asks them which kit is in hand. Until the lines
// arrive no kit is a line kit and nothing is upgraded in place. Game thread only.

#include "Engine/Core/Text.h"
#include "Engine/Object/Object.h"

class AZorvCharacter;
class AZorvSplineSegment;
class UZorvToolDef;

class UZorvSplineKind : public UObject
{
    ZCLASS(UZorvSplineKind, UObject, Zorvane)
public:
    UZorvSplineKind();
    /// Whether Tool is a kit of this kind of line.
    virtual bool AcceptsTool(const UZorvToolDef* Tool) const;
    /// Server. Upgrades a laid segment in place with the held Tool; false with OutReason (may
    /// be empty) when it cannot.
    virtual bool UpgradeSegment(AZorvSplineSegment* Segment, const UZorvToolDef* Tool, AZorvCharacter* Character, FText& OutReason);
};

/// Rail track laid in lines.
class UZorvTrackKind : public UZorvSplineKind
{
    ZCLASS(UZorvTrackKind, UZorvSplineKind, Zorvane)
public:
    UZorvTrackKind();
};

/// Conveyor belt laid in lines.
class UZorvBeltKind : public UZorvSplineKind
{
    ZCLASS(UZorvBeltKind, UZorvSplineKind, Zorvane)
public:
    UZorvBeltKind();
};
