// AZorvHUD's event panels: the KNOCKED OVER banner, the throw wind-up bar and the full-screen
// air overlays (the blackout fade and the pulsing air-low vignette).

#include "Zorvane/HUD/ZorvHUD.h"

#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvBulkContainer.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/UI/ZorvFonts.h"
#include "Zorvane/UI/ZorvHUDText.h"
#include "Zorvane/UI/ZorvPalette.h"
#include "Zorvane/Vehicles/ZorvVehicle.h"

#include <algorithm>
#include <cmath>

using namespace ZorvPalette;
using namespace ZorvHUDText;

// The two panels are independent and may show in the same frame. Both are centred on the content
// width, and without a pawn neither is drawn.
void AZorvHUD::DrawEventPanels(const AZorvCharacter* Pawn)
{
    if (!Pawn)
    {
        return;
    }
    FZorvUIContext& Ui = UIContext;
    const float CX = Ui.ContentWidth() / 2;
    if (Pawn->Knock.bDown)
    {
        Ui.DrawText("KNOCKED OVER", CX, 300, 66, Orange, Bold, 60, 1, 0.9f);
        Ui.DrawText(Format("GETTING UP IN %.1f S", double(Pawn->GetGetUpSecondsLeft())), CX, 384, 20, Times(Cream, 0.9f), Semi, 200, 1, 0.9f);
    }
    if (Pawn->bWindingUp)
    {
        // The clamp keeps the bar and the percentage within 0 to 100 whatever the pawn reports.
        const float Q = std::clamp(Pawn->GetThrowCharge(), 0.0f, 1.0f);
        Ui.DrawProgressBar(CX - 90, 596, 180, 7, Q, Q >= 1 ? Orange : Amber, 1);
        // The hint stands only while the charge is exactly 0. After that 0.374 reads as 37%, and
        // the bar above turns orange only at full charge.
        Ui.DrawText(Q > 0 ? Format("THROW %d%%", int32(std::lround(Q * 100))) : FString("HOLD Q TO WIND UP"), CX, 610, 16, Cream, Semi, 160, 1, 0.9f);
    }
}

void AZorvHUD::DrawVehiclePanel(const AZorvVehicle& Vehicle)
{
    FZorvUIContext& Ui = UIContext;
    const float W = Ui.ContentWidth();
    // The cargo line stands beside the bar when it fits there. A longer one (the machine with a
    // long resource name and full counts) takes rows of its own under the bar, across the
    // panel, and the panel grows upwards for any row beyond the two it has room for.
    const IZorvBulkContainer* Bulk = dynamic_cast<const IZorvBulkContainer*>(&Vehicle);
    // A vehicle that is no bulk container has an empty cargo line, while the bar is still drawn
    // from its litres.
    const FString Cargo = Bulk ? Bulk->GetBulkDescription().ToString() : FString();
    constexpr float CargoSize = 16, CargoStep = 19.52f;
    // The text starts at W - 226, so 170 units bring it to W - 56, the right edge that the speed
    // is aligned to.
    const bool bBeside = !(Ui.MeasureText(Cargo, CargoSize, Semi, 40) > 170);
    const TArray<FString> Under = bBeside ? TArray<FString>() : Ui.WrapText(Cargo, CargoSize, Semi, 400, 0, 40);
    // The bottom stays at 1050 and only the top moves. Three rows give 900 - 19.52 = 880.48, so
    // the last row stands at 1007.52, just where it does with two.
    const float Top = 900 - CargoStep * float(std::max<int32>(int32(Under.size()) - 2, 0));
    Ui.FillChamferedPanel(W - 476, Top, 440, 1050 - Top, 16, Times(Night, 0.62f), Times(Cream, 0.85f), 2, false);
    const UZorvToolDef* Tool = Vehicle.SourceTool.Get();
    Ui.DrawText(Tool ? Tool->DisplayName.ToString() : FString("VEHICLE"), W - 456, Top + 14, 28, Cream, Bold, 20, 0, 0);
    Ui.DrawText(Format("%.0f KM/H", double(Vehicle.GetSpeedKmh())), W - 56, Top + 12, 30, Amber, Bold, 20, 2, 0);
    Ui.DrawText("CARGO", W - 456, Top + 64, 15, Times(Cream, 0.6f), Semi, 140, 0, 0);
    // The lower bound of 1 litre keeps a vehicle without capacity from dividing by zero.
    Ui.DrawProgressBar(W - 390, Top + 70, 150, 7, Vehicle.CargoLitres / std::max(Vehicle.CapacityLitres, 1.f), Amber, 1);
    if (bBeside)
    {
        Ui.DrawText(Cargo, W - 226, Top + 62, CargoSize, Cream, Semi, 40, 0, 0);
    }
    for (size_t I = 0; I < Under.size(); ++I)
    {
        Ui.DrawText(Under[I], W - 456, Top + 88 + CargoStep * float(I), CargoSize, Cream, Semi, 40, 0, 0);
    }
    const FString Hint = Vehicle.GetControlHints();
    if (!Hint.empty())
    {
        Ui.DrawPromptBar(ZorvFonts::BracketKeyNames(Hint), W / 2, 723.34f, 18, 1);
    }
}

void AZorvHUD::DrawAirOverlay(const AZorvCharacter& Pawn)
{
    FZorvUIContext& Ui = UIContext;
    const double Now = GetWorld() ? GetWorld()->GetTimeSeconds() : 0.0;
    // Content coordinates start ContentOffsetX pixels in from the screen's edge. Going back by
    // that offset, in interface units, lets the overlay cover the side margins too: 240 pixels at
    // a scale of 1.5 give -160.
    const float Left = -Ui.ContentOffsetX / Ui.UIScale, Width = Ui.ScreenWidth();
    const double SinceBlackout = Now - Pawn.BlackoutAt;
    // The black fades out over three seconds, with half of it left after 1.5. The lower bound
    // rejects a time stamp still ahead of the clock, which would give an opacity above 1.
    if (SinceBlackout >= 0 && SinceBlackout < 3)
    {
        Ui.FillRect(Left, 0, Width, 1080, Black(float(1 - SinceBlackout / 3)));
    }
    // Guards the division below. It comes after the fade, so a pawn without an air supply still
    // gets the blackout.
    if (Pawn.AirMax <= 0)
    {
        return;
    }
    const float R = Pawn.Air / Pawn.AirMax;
    if (R >= 0.3f)
    {
        return;
    }
    // The pulse swings between 0.1 and 1, about once in 0.9 seconds.
    const float L = 0.55f + 0.45f * float(std::sin(7 * Now));
    // The opacity starts from zero at the 0.3 limit, so the vignette does not pop in: 0.15 of the
    // air gives 0.25 and an empty supply 0.5, before the pulse. Clear keeps the same red so that
    // only the opacity changes across a band.
    const FLinearColor Edge(0.45f, 0, 0, std::max(0.5f - 1.6666666f * R, 0.0f) * L), Clear(0.45f, 0, 0, 0);
    // Corner colours run top left, top right, bottom left, bottom right. The four bands overlap in
    // the corners, which therefore come out stronger.
    Ui.FillGradientRect(Left, 0, Width, 260, Edge, Edge, Clear, Clear);
    Ui.FillGradientRect(Left, 820, Width, 260, Clear, Clear, Edge, Edge);
    Ui.FillGradientRect(Left, 0, 260, 1080, Edge, Clear, Edge, Clear);
    Ui.FillGradientRect(Left + Width - 260, 0, 260, 1080, Clear, Edge, Clear, Edge);
    Ui.DrawText("AIR LOW  \xE2\x80\x94  GET TO FRESH AIR", Ui.ContentWidth() / 2, 290, 32, Times(Red, 0.6f + 0.4f * L), Bold, 80, 1, 0.9f);
}
