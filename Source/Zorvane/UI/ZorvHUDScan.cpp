// AZorvHUD's scan markers: for 12 s after a scan, each find, gas pocket and ore pocket the
// scanner found is a small diamond at its place in the view with its label and distance.

#include "Zorvane/UI/ZorvHUD.h"

#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/UI/ZorvHUDText.h"

#include <algorithm>

namespace
{
using namespace ZorvHUDText;
} // namespace

void AZorvHUD::DrawScanMarkers(const AZorvCharacter& Pawn)
{
    const UWorld* World = GetWorld();
    APlayerController* Controller = GetOwningPlayerController();
    if (!World || !Controller || Pawn.ScanHits.empty() || World->GetTimeSeconds() >= Pawn.ScanUntil)
    {
        return;
    }
    // The markers fade over their last second.
    const float Alpha = float(std::clamp(Pawn.ScanUntil - World->GetTimeSeconds(), 0.0, 1.0));
    FVector Eye;
    FRotator View;
    Controller->GetPlayerViewPoint(Eye, View);
    for (const FZorvScanHit& Hit : Pawn.ScanHits)
    {
        FVector2D At;
        if (!ProjectToContent(Eye, View, Pawn.CameraFieldOfViewDeg, Hit.Location, At))
        {
            continue;
        }
        const FLinearColor C(std::min(Hit.Color.R, 1.f), std::min(Hit.Color.G, 1.f), std::min(Hit.Color.B, 1.f), 1.f);
        UIContext.FillPolygon({FVector2D(At.X, At.Y - 7), FVector2D(At.X + 7, At.Y), FVector2D(At.X, At.Y + 7), FVector2D(At.X - 7, At.Y)},
                              Times(C, 0.85f * Alpha));
        UIContext.DrawText(Hit.Label, float(At.X), float(At.Y) + 10, 14, Times(C, Alpha), Semi, 120, 1, 0.8f);
    }
}
