#pragma once
// FZorvBlastRequest: one blast as its caller describes it: the charge's tool, where and on what
// surface it went off, the sinking round's footprint, who is held responsible and who lit it.
// ZorvBlast::Detonate resolves it on the server.

#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Math/Vector2D.h"
#include "Engine/Object/WeakObjectPtr.h"

class AActor;
class UZorvToolDef;

struct FZorvBlastRequest
{
    /// The charge's tool; no blast without it.
    const UZorvToolDef* Tool = nullptr;
    /// The centre of the blast, world cm.
    FVector Location = FVector(0, 0, 0);
    /// The normal of the surface the charge sat on: straight up for loose and hand-held charges.
    FVector Normal = FVector(0, 0, 1);
    /// The charge's yaw in degrees: how a sinking round's footprint is turned.
    float Yaw = 0.f;
    /// A sinking round's footprint corners in its yaw frame (x forward, y right), cm.
    FVector2D FootMin = FVector2D(-150, -150);
    FVector2D FootMax = FVector2D(150, 150);
    /// Who is held responsible (messages, credit, slapstick), and who lit the fuse.
    TWeakObjectPtr<AActor> Instigator;
    TWeakObjectPtr<AActor> LitBy;
    /// The charge went off in the instigator's hand.
    bool bInHand = false;
};
