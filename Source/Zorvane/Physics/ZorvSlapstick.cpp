/*
 * Turns a worker's accident into text and into launch velocities. The text comes in two forms
 * chosen from the same cause and flags: a short line with one fixed template per case, and a
 * longer report picked by number from a group of variants. Both finish in the same placeholder
 * step, which puts in the names. The rest is vector maths: distances between simple shapes, and
 * the velocity a vehicle, blast or thrown item gives the body. Nothing is kept between calls, so
 * equal arguments give equal results.
 */
#include "Zorvane/Physics/ZorvSlapstick.h"

#include "Engine/Core/Math/Box.h"
#include "Engine/Core/Math/Transform.h"
#include "Engine/Core/StringUtil.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
using FLines = std::vector<const char*>;

// The report groups, in the order of the lines within each.
const FLines NearlyLines = {
    "{V} was nearly involved in an incident involving {C} and a {W}. Logged anyway.",
    "{C} and a {W} shoved {V}. Friendly slapstick rules applied. Everyone is disappointed.",
};
const FLines VehicleDrivenLines = {
    "{V} was struck by the {W} operated by {C}. {C} has been reminded that the horn exists.",
    "{V} was relocated several metres by {C} using the {W}. The {W} is fine.",
    "{C} ran over {V} with the {W}. Both parties describe it as \"a misunderstanding\".",
    "{V} briefly became a hood ornament on the {W}. Driver: {C}. Logged.",
    "{V} reports being hit by the {W}. {C} reports \"not seeing anyone there\". Investigation closed.",
};
const FLines VehicleEmptyLines = {
    "{V} was hit by an unoccupied {W}. Nobody was driving. Nobody is to blame. Nobody is satisfied.",
    "A {W} with no one at the wheel knocked {V} over. The parking brake has been added to the training.",
};
const FLines CartPushedLines = {
    "{V} was delivered by mine cart. {V} did not consent. Sender: {C}.",
    "{C} pushed a {W} into {V}. The cart was not damaged.",
    "{V} has been reclassified as cargo. Shipped by: {C}. No signature was obtained.",
    "{V} was struck by a {W} pushed by {C}. Please keep all limbs inside the safety culture.",
};
const FLines CartAloneLines = {
    "{V} was struck by an unattended {W}. The cart has been spoken to.",
    "A {W} completed its route through {V}. The schedule was not affected.",
};
const FLines BlastByOtherLines = {
    "{C} set off a {W} near {V}. {V} has been promoted to Airborne Employee.",
    "{V} was inside the blast radius of {C}'s {W}. The blast radius has been reviewed and found accurate.",
    "{V} was launched by a controlled detonation. Controlled by: {C}.",
    "{C} shouted \"fire in the hole\" about half a second after the fire was in the hole. {V} affected.",
    "{V} has filed a noise complaint about {C}'s {W}, from a lying-down position.",
};
// These lines name only {V}, because the group is also used when no instigator is known and {C}
// would read "nobody".
const FLines OwnBlastLines = {
    "{V} detonated a {W} on {V}. Self-reported. Self-inflicted. Self-evident.",
    "{V} stood next to the {W} {V} had just set. Training has been scheduled for {V}.",
    "{V} tested the {W} personally. It works.",
    "Fire in the hole. Also {V}, in the hole.",
};
const FLines HeldLines = {
    "{V} held the lit {W} to see what would happen. It happened.",
    "{V} was holding a {W} when it stopped being a {W}. Self-reported. Mostly by the {W}.",
    "{V} counted to four. The {W} counted faster.",
    "{V} kept a firm grip on the {W}. Davozezu admires the commitment. Davozezu does not admire the rest.",
    "Hot potato. Not a real potato. {V} is fine. The eyebrows are under review.",
};
const FLines ReturnedLines = {
    "{V}'s {W} was returned to sender by {C}. Postage was not paid. Logged.",
    "{C} caught {V}'s lit {W} and threw it back. {V} is now {C}'s ex-coworker, emotionally.",
    "{V} lit a {W}. {C} gave it back. Everyone learned something, mainly {V}.",
    "Return to sender: one {W}, lit. Recipient {V}. Courier {C}. Delivery was on time.",
};
// {W} carries the height of the fall as a number here, not the name of a thing; the templates add
// the unit themselves.
const FLines FallLines = {
    "{V} fell {W} m. Gravity worked as designed.",
    "{V} chose the fast way down ({W} m). The ladder was right there.",
    "{V} descended {W} m without authorisation. The descent was completed successfully.",
    "{V} tested the floor from {W} m up. The floor passed.",
    "{V} arrived {W} m lower than planned. Arrival was on time.",
    "{V} fell {W} m. The ground broke {V}'s fall. The ground is fine.",
};
const FLines ThrownKnockLines = {
    "{V} was struck by a {W} thrown by {C}. Tools are not for throwing. The {W} was not for throwing.",
    "{C} passed a {W} to {V} at an unsafe velocity.",
    "{V} caught a {W} thrown by {C}. With the face.",
    "{C} threw a {W} at {V}. {C} claims it was a pass. The {W} declined to comment.",
};
const FLines ThrownBonkLines = {
    "{V} was bonked by a {W} thrown by {C}. First Aid has been notified. First Aid is Rozo. Rozo has a plaster.",
    "{C} threw a {W} at {V}. Minor bonk. Logged.",
    "{V} received a {W} from {C}, by airmail.",
    "{V} was hit by a flying {W}. Flight operator: {C}.",
};
const FLines TossLines = {
    "{C} helped {V} up by throwing {V}. This is not what helping up means.",
    "{V} was already down, so {C} picked {V} up and threw {V}. HR has questions.",
    "{C} relocated a resting {V} by hand. {V} was not consulted.",
};
const FLines ClayLines = {
    "{V} sprinted on wet clay. Cause of incident: floor was clay.",
    "{V} slipped on clay. Clay doesn't care. Clay has never cared.",
    "{V} found the clay layer with their back. Floor was clay. Logged.",
    "{V} ran on clay. The clay won. Workplace incident: floor was clay.",
};
const FLines OtherLines = {
    "{V} was knocked over by the job. The job continues.",
    "Incident report: {V} became briefly horizontal.",
    "Ragdoll detected. Dignity not detected. Employee: {V}.",
    "{V} was knocked over. Days without incident: zero. It has always been zero.",
};

// NumIncidentReportLines counts through this table, while ReportGroup returns the groups directly.
// A new group therefore has to be entered in both places, or its lines are used but not counted.
const FLines* const AllGroups[] = {&NearlyLines,    &VehicleDrivenLines, &VehicleEmptyLines, &CartPushedLines, &CartAloneLines,
                                   &BlastByOtherLines, &OwnBlastLines,   &HeldLines,         &ReturnedLines,   &FallLines,
                                   &ThrownKnockLines, &ThrownBonkLines,  &TossLines,         &ClayLines,       &OtherLines};

/// Somebody other than the victim is to blame.
bool IsNamed(bool bSelf, const FString& InstigatorName) { return !InstigatorName.empty() && !bSelf; }

// Chooses the variants for a report. Each group must keep at least one line, since
// MakeIncidentReport takes a remainder by its size.
const FLines& ReportGroup(EZorvSlapCause Cause, bool bKnocked, bool bNamed)
{
    // A named culprit who did not knock the victim down gets the mild group, whatever the cause.
    // Thrown is exempt because it has its own lines for a hit without a fall. Without a named
    // culprit a mere shove falls through to the cause's normal group.
    if (!bKnocked && Cause != EZorvSlapCause::Thrown && bNamed)
    {
        return NearlyLines;
    }
    switch (Cause)
    {
    case EZorvSlapCause::Vehicle: return bNamed ? VehicleDrivenLines : VehicleEmptyLines;
    case EZorvSlapCause::Cart: return bNamed ? CartPushedLines : CartAloneLines;
    // A blast with nobody else to blame is put down to the victim, so an empty instigator name
    // reads as the victim's own charge.
    case EZorvSlapCause::Blast: return bNamed ? BlastByOtherLines : OwnBlastLines;
    case EZorvSlapCause::Fall: return FallLines;
    case EZorvSlapCause::Thrown: return bKnocked ? ThrownKnockLines : ThrownBonkLines;
    case EZorvSlapCause::Toss: return TossLines;
    case EZorvSlapCause::HeldBlast: return HeldLines;
    case EZorvSlapCause::ReturnBlast: return bNamed ? ReturnedLines : OwnBlastLines;
    case EZorvSlapCause::Slip: return ClayLines;
    // Catches Other and any value without a case of its own.
    default: return OtherLines;
    }
}

// Picks the short line. Unlike ReportGroup it has no shared mild group: Vehicle, Cart, Blast and
// ReturnBlast each have their own wording for a shove, and Fall, Toss, HeldBlast and Slip read the
// same whether or not the victim went down.
const char* LineTemplate(EZorvSlapCause Cause, bool bKnocked, bool bNamed)
{
    // Rows of three: named and down, named and only shoved, nobody else to blame.
    auto Pick = [&](const char* NamedDown, const char* NamedShoved, const char* Alone) { return bNamed ? (bKnocked ? NamedDown : NamedShoved) : Alone; };
    switch (Cause)
    {
    case EZorvSlapCause::Vehicle: return Pick("{V} run over by {C} ({W})", "{V} shoved by {C}'s {W}", "{V} hit by a runaway {W}");
    case EZorvSlapCause::Cart:
        return Pick("{V} hit by a {W} pushed by {C}", "{V} nudged by a {W} pushed by {C}", "{V} hit by an unattended {W}");
    case EZorvSlapCause::Blast: return Pick("{V} launched by {C}'s {W}", "{V} rattled by {C}'s {W}", "{V} launched by their own {W}");
    case EZorvSlapCause::ReturnBlast:
        return Pick("{V}'s own {W} returned to sender by {C}", "{V} rattled by their own {W}, returned by {C}", "{V} launched by their own {W}");
    case EZorvSlapCause::Thrown: return bKnocked ? "{V} flattened by a {W} thrown by {C}" : "{V} bonked by a {W} thrown by {C}";
    case EZorvSlapCause::Fall: return "{V} fell {W} m";
    case EZorvSlapCause::Toss: return "{V} tossed by {C} while already down";
    case EZorvSlapCause::HeldBlast: return "{V} held a lit {W} too long";
    case EZorvSlapCause::Slip: return "{V} slipped on clay (floor was clay)";
    default: return "{V} knocked over";
    }
}
} // namespace

// Replaces the placeholders one after another, so a template may use them in any order, repeat
// them or leave them out. An empty instigator becomes "nobody", which keeps a line with {C}
// readable.
FString ZorvSlapstick::FillIncidentTemplate(const FString& Template, const FString& VictimName, const FString& InstigatorName, const FString& What)
{
    const FString By = InstigatorName.empty() ? FString("nobody") : InstigatorName;
    FString Out = Str::Replace(Template, "{V}", VictimName);
    Out = Str::Replace(Out, "{C}", By);
    return Str::Replace(Out, "{W}", What);
}

FString ZorvSlapstick::MakeIncidentLine(EZorvSlapCause Cause, bool bKnocked, bool bSelf, const FString& VictimName,
                                        const FString& InstigatorName, const FString& What)
{
    // IsNamed decides only which template is used; the instigator's name is passed on unchanged
    // even when victim and instigator are the same.
    return FillIncidentTemplate(LineTemplate(Cause, bKnocked, IsNamed(bSelf, InstigatorName)), VictimName, InstigatorName, What);
}

FString ZorvSlapstick::MakeIncidentReport(int32 Number, EZorvSlapCause Cause, bool bKnocked, bool bSelf, const FString& VictimName,
                                          const FString& InstigatorName, const FString& What)
{
    const FLines& Group = ReportGroup(Cause, bKnocked, IsNamed(bSelf, InstigatorName));
    // The number walks through the group and wraps round: with the six fall lines, number 7 gives
    // index 1, and so does -7. Widening to 64 bits first matters for the lowest int32, whose
    // absolute value does not fit in 32 bits.
    const int64 Index = std::llabs(int64(Number)) % int64(Group.size());
    return FillIncidentTemplate(Group[size_t(Index)], VictimName, InstigatorName, What);
}

int32 ZorvSlapstick::NumIncidentReportLines()
{
    size_t Count = 0;
    for (const FLines* Group : AllGroups)
    {
        Count += Group->size();
    }
    return int32(Count);
}

// Approximates the distance from a capsule's axis to an oriented box by testing five evenly spaced
// points, both ends included. For an axis 180 cm long they lie 45 cm apart. The capsule's radius
// is not subtracted, so the caller has to compare the result with it.
double ZorvSlapstick::CapsuleAxisToBoxDistance(const FVector& Bottom, const FVector& Top, const FTransform& BoxToWorld, const FBox& LocalBox,
                                               FVector& OutContact)
{
    double Best = DBL_MAX;
    for (int32 I = 0; I < 5; ++I)
    {
        const FVector Sample = Bottom + (Top - Bottom) * (double(I) / 4.0);
        const FVector Local = BoxToWorld.InverseTransformPosition(Sample);
        // The nearest point is found in box space, where the box is axis-aligned, then taken back
        // to the world so that the distance includes the transform's scale.
        const FVector OnBox = BoxToWorld.TransformPosition(LocalBox.GetClosestPointTo(Local));
        const double D = FVector::Dist(Sample, OnBox);
        // The strict comparison keeps the sample nearer Bottom on a tie, so the contact point
        // stays low on the body when an upright face is equally far from several samples.
        if (D < Best)
        {
            Best = D;
            OutContact = OnBox;
        }
    }
    return Best;
}

double ZorvSlapstick::SegmentDistance(const FVector& A0, const FVector& A1, const FVector& B0, const FVector& B1)
{
    // The classic closest-points of two segments, clamped to both.
    const FVector D1 = A1 - A0;
    // S runs along the first segment and T along the second, both from 0 to 1. A and E are squared
    // lengths, and a value of Tiny or less means that segment is treated as a point, which avoids
    // dividing by zero below.
    const FVector D2 = B1 - B0;
    const FVector R = A0 - B0;
    const double A = D1 | D1;
    const double E = D2 | D2;
    const double F = D2 | R;
    double S = 0.0;
    double T = 0.0;
    constexpr double Tiny = 1e-9;
    if (A <= Tiny && E <= Tiny)
    {
        return FVector::Dist(A0, B0);
    }
    if (A <= Tiny)
    {
        T = std::clamp(F / E, 0.0, 1.0);
    }
    else
    {
        const double C = D1 | R;
        if (E <= Tiny)
        {
            S = std::clamp(-C / A, 0.0, 1.0);
        }
        else
        {
            const double B = D1 | D2;
            const double Denom = A * E - B * B;
            // Denom falls to zero for parallel segments, where many pairs are equally close; S
            // then starts at 0 and T is worked out from it.
            S = Denom > Tiny ? std::clamp((B * F - C * E) / Denom, 0.0, 1.0) : 0.0;
            T = (B * S + F) / E;
            // When T leaves its segment it is pinned to that end and S is solved again for the end
            // point. Take (0,0)-(10,0) against (4,2)-(10,8): S is first 0.2 and T -1/3; T becomes
            // 0, S becomes 0.4, and the distance is 2.
            if (T < 0.0)
            {
                T = 0.0;
                S = std::clamp(-C / A, 0.0, 1.0);
            }
            else if (T > 1.0)
            {
                T = 1.0;
                S = std::clamp((B - C) / A, 0.0, 1.0);
            }
        }
    }
    return FVector::Dist(A0 + D1 * S, B0 + D2 * T);
}

// Throws the body mostly along the mover's travel and partly aside. The weights set only the
// direction, because the sum is normalised: a unit Away at right angles to the travel turns the
// launch by about 25 degrees. At 1000 cm/s the result is 1050 along the ground and 500 up.
FVector ZorvSlapstick::MoverLaunch(const FVector& Velocity, const FVector& Away)
{
    const double Speed = Velocity.Size();
    const FVector Travel = FVector(Velocity.X, Velocity.Y, 0.0).GetSafeNormal();
    FVector Dir = Travel * 0.75 + Away * 0.35;
    Dir.Z = 0.0;
    Dir = Dir.GetSafeNormal();
    // Speed includes vertical motion. The caps take hold at about 1278 cm/s here and at 1600 cm/s
    // for the upward part; a mover at rest still gives 150 and 250.
    const double Horizontal = std::min(0.9 * Speed + 150.0, 1300.0);
    const double Up = std::min(0.25 * Speed + 250.0, 650.0);
    return Dir * Horizontal + FVector(0, 0, Up);
}

FVector ZorvSlapstick::BlastLaunch(double D, double Reach, const FVector& Direction)
{
    // T is 1 at the centre and 0 at the edge of Reach. Anything farther out, or a Reach of zero or
    // less, also gives 0, which is the weakest launch and not none, so the range has to be tested
    // by the caller. Halfway out the launch is 400 along Direction and 640 up.
    const double T = 1.0 - std::clamp(Reach > 0.0 ? D / Reach : 1.0, 0.0, 1.0);
    return Direction * (200.0 + 400.0 * T) + FVector(0, 0, 380.0 + 520.0 * T);
}

// Exactly 4 kg already knocks a worker down, while a lit charge never does, however heavy it is.
bool ZorvSlapstick::ThrownKnocks(float WeightKg, bool bLitCharge) { return WeightKg >= 4.f && !bLitCharge; }

FVector ZorvSlapstick::ThrownImpulse(const FVector& ItemVelocity, bool bKnock, bool bLitCharge)
{
    const FVector Dir = FVector(ItemVelocity.X, ItemVelocity.Y, 0.0).GetSafeNormal();
    if (bKnock)
    {
        // The push follows 30 percent of the item's full speed: 1500 cm/s gives 450, anything
        // below 1000 gives 300, and the ceiling is reached near 2167. An item falling straight
        // down has no ground direction, so only the upward part remains.
        return Dir * std::clamp(0.3 * ItemVelocity.Size(), 300.0, 650.0) + FVector(0, 0, 280);
    }
    return bLitCharge ? Dir * 90.0 + FVector(0, 0, 100) : Dir * 380.0 + FVector(0, 0, 150);
}

// Limits a launch to a stagger. The size is cut first, keeping the direction, and the height is
// clamped afterwards: (1200, 0, 500) has length 1300 and becomes about (508, 0, 212).
FVector ZorvSlapstick::StaggerPush(const FVector& Impulse)
{
    FVector Push = Impulse;
    if (Push.Size() > 550.0)
    {
        Push = Push.GetSafeNormal() * 550.0;
    }
    // The lower bound gives even a level or downward hit some lift. As it is applied after the
    // cut, a level push of 550 ends slightly longer, at about 559.
    Push.Z = std::clamp(Push.Z, 100.0, 250.0);
    return Push;
}
