#pragma once
// ZorvSlapstick: the words of the incident log. The short line the crew's feed shows and the
// deadpan report every machine files, chosen by cause, by whether somebody else is to blame and
// by whether the worker went down; "{V}" is the victim, "{C}" whoever caused it ("nobody"
// without one) and "{W}" the thing that did it. Plain functions, any thread.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Vector.h"
#include "Zorvane/Physics/ZorvSlapCause.h"

namespace ZorvSlapstick
{
/// Every "{V}", then "{C}", then "{W}" replaced (an empty instigator is "nobody").
FString FillIncidentTemplate(const FString& Template, const FString& VictimName, const FString& InstigatorName, const FString& What);
/// The short line for the crew's feed.
FString MakeIncidentLine(EZorvSlapCause Cause, bool bKnocked, bool bSelf, const FString& VictimName, const FString& InstigatorName,
                         const FString& What);
/// Incident Number's report: one line of its group, rotating with the number.
FString MakeIncidentReport(int32 Number, EZorvSlapCause Cause, bool bKnocked, bool bSelf, const FString& VictimName,
                           const FString& InstigatorName, const FString& What);
/// How many report lines there are in all (58).
int32 NumIncidentReportLines();

/// The shortest distance between a vertical capsule axis (Bottom to Top, five samples) and a
/// box given in a frame (BoxToWorld), and the box point nearest to it. The earliest sample wins
/// a tie.
double CapsuleAxisToBoxDistance(const FVector& Bottom, const FVector& Top, const FTransform& BoxToWorld, const FBox& LocalBox,
                                FVector& OutContact);
/// The closest distance between the segments A0-A1 and B0-B1.
double SegmentDistance(const FVector& A0, const FVector& A1, const FVector& B0, const FVector& B1);
/// A mover's launch of a worker: the travel Velocity and the horizontal push-away direction.
FVector MoverLaunch(const FVector& Velocity, const FVector& Away);
/// A blast's launch of a worker at distance D of Reach, going Direction (horizontal unit).
FVector BlastLaunch(double D, double Reach, const FVector& Direction);
/// A flying item's push on the worker it hits: knocks (and how) by weight and charge.
bool ThrownKnocks(float WeightKg, bool bLitCharge);
FVector ThrownImpulse(const FVector& ItemVelocity, bool bKnock, bool bLitCharge);
/// A stagger's push: at most 550 cm/s long, then Z held to 100..250.
FVector StaggerPush(const FVector& Impulse);
} // namespace ZorvSlapstick
