#pragma once
// UZorvSplinePlanner: the line planner a worker lays track and belts with (the builder's
// "LinePlanner"). On the owning client it previews the next segment, turns clicks into the
// builder's commit calls, finishes and undoes lines and writes the held-kit card; on the host
// it commits and undoes segments. Until the lines arrive no line is ever started: the preview
// shows nothing, nothing is committed and there is no line to finish or undo. Game thread only.

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Text.h"
#include "Engine/Object/Object.h"

class AZorvCharacter;
class AZorvSplineSegment;
class UWorld;
class IZorvBuilder;
class UZorvSplineKind;
struct FZorvItemInstance;

class UZorvSplinePlanner : public UObject
{
    ZCLASS(UZorvSplinePlanner, UObject, Zorvane)
public:
    UZorvSplinePlanner();

    /// Where the self-tests aim the planner instead of the view; used when bHasAimOverride.
    bool bHasAimOverride = false;
    FVector AimOverride = FVector::ZeroVector;

    // --- Owning client ---
    /// The per-frame ghost of the next segment for Kind (none: no line kit in hand).
    virtual void UpdatePreview(AZorvCharacter* Owner, UZorvSplineKind* Kind, float DeltaSeconds);
    /// The primary button with a line kit: starts a line or sends its next segment. True when
    /// the press is used up.
    virtual bool OnClick(AZorvCharacter* Owner);
    /// Ends the line in progress; whether there was one.
    virtual bool Finish();
    /// Asks the host to take back the last segment; whether a request went out.
    virtual bool RequestUndo(AZorvCharacter* Owner);
    /// The held-kit card while a line kit is in hand; false when there is nothing to show.
    virtual bool GetPromptText(AZorvCharacter* Owner, FText& OutTitle, FText& OutLine, FText& OutKeys, FText& OutStatus,
                               FLinearColor& OutColour) const;
    /// The aim: the override when set, else the builder's view trace over 4500 cm.
    bool GetAimPoint(const IZorvBuilder* Builder, FVector& OutPoint) const;
    /// The host's answer to a commit or an undo: where the next segment starts.
    virtual void HandleResult(bool bOk, const FText& Reason, const FVector& NewStart, const FVector& NewDir, bool bUndo, uint8 StartKind);

    // --- Host ---
    /// Lays one segment of Kind from the start along to Aim; none with OutReason (may be empty).
    virtual AZorvSplineSegment* Commit(UWorld* World, UZorvSplineKind* Kind, const FZorvItemInstance& HeldItem, const FVector& StartPoint,
                                       const FVector& StartDir, const FVector& Aim, bool bStraight, AZorvCharacter* Character,
                                       FText& OutReason);
    /// Takes back the character's last segment; on success the start the next segment takes.
    virtual bool Undo(AZorvCharacter* Character, FText& OutReason, FVector& OutStartPoint, FVector& OutStartDir, uint8& OutStartKind);
};
