#pragma once
// ZorvMeshColours: the named vertex colours the content builders paint their meshes and icons
// with, in linear light. One name, one value: shades that look alike but were tuned apart (the
// kits' steels, the timbers) keep names of their own, so a built mesh keeps its exact colours.
// Values above 1 glow (the renderer reads them as emissive).

#include "Engine/Core/Math/LinearColor.h"

namespace ZorvMeshColours
{
// --- Steels, lightest first ---
inline constexpr FLinearColor SteelPale(0.55f, 0.58f, 0.62f, 1.f);   ///< the item icons' steel
inline constexpr FLinearColor SteelBright(0.55f, 0.56f, 0.6f, 1.f);  ///< look pieces: buckles, frames
inline constexpr FLinearColor Steel(0.52f, 0.54f, 0.57f, 1.f);       ///< hand tools and haulage kits
inline constexpr FLinearColor SteelDim(0.5f, 0.52f, 0.55f, 1.f);     ///< camp and access kits
inline constexpr FLinearColor SteelGrey(0.3f, 0.31f, 0.33f, 1.f);    ///< the site office's fittings
inline constexpr FLinearColor DarkSteel(0.22f, 0.23f, 0.25f, 1.f);
inline constexpr FLinearColor DarkSteelBlue(0.2f, 0.22f, 0.25f, 1.f);
inline constexpr FLinearColor DarkSteelDeep(0.18f, 0.19f, 0.21f, 1.f);
inline constexpr FLinearColor DarkSteelDeepest(0.16f, 0.17f, 0.19f, 1.f);
inline constexpr FLinearColor Iron = DarkSteel; ///< cast bearing blocks, painted like dark steel
inline constexpr FLinearColor GalvanisedBright(0.74f, 0.76f, 0.78f, 1.f); ///< scaffold tube
inline constexpr FLinearColor Galvanised(0.7f, 0.72f, 0.74f, 1.f);
inline constexpr FLinearColor GalvanisedDull(0.6f, 0.63f, 0.64f, 1.f);
inline constexpr FLinearColor GalvanisedDark(0.52f, 0.54f, 0.56f, 1.f);
inline constexpr FLinearColor Zinc(0.66f, 0.69f, 0.72f, 1.f);
inline constexpr FLinearColor PlankSteel(0.66f, 0.68f, 0.70f, 1.f); ///< scaffold boards
inline constexpr FLinearColor Grey(0.36f, 0.38f, 0.4f, 1.f);
inline constexpr FLinearColor Pale(0.55f, 0.55f, 0.55f, 1.f);

// --- Timber and wood ---
inline constexpr FLinearColor TimberLight(0.62f, 0.44f, 0.24f, 1.f);
inline constexpr FLinearColor Plank(0.62f, 0.46f, 0.26f, 1.f);
inline constexpr FLinearColor Wood(0.55f, 0.36f, 0.18f, 1.f);           ///< tool shafts
inline constexpr FLinearColor WoodDark(0.42f, 0.22f, 0.08f, 1.f);       ///< the item icons' wood
inline constexpr FLinearColor Timber(0.5f, 0.33f, 0.17f, 1.f);
inline constexpr FLinearColor TimberWeathered(0.46f, 0.31f, 0.17f, 1.f); ///< headframes
inline constexpr FLinearColor TimberDark(0.33f, 0.22f, 0.12f, 1.f);
inline constexpr FLinearColor OfficeTimber(0.33f, 0.22f, 0.13f, 1.f);   ///< the site office's frame
inline constexpr FLinearColor BoardA(0.56f, 0.39f, 0.22f, 1.f);
inline constexpr FLinearColor BoardB(0.5f, 0.34f, 0.19f, 1.f);
inline constexpr FLinearColor PlankA(0.47f, 0.34f, 0.21f, 1.f);
inline constexpr FLinearColor PlankB(0.42f, 0.3f, 0.18f, 1.f);
inline constexpr FLinearColor Rope(0.62f, 0.54f, 0.38f, 1.f);

// --- Paints ---
inline constexpr FLinearColor YellowOrange(1.0f, 0.62f, 0.02f, 1.f); ///< the item icons' yellow
inline constexpr FLinearColor Yellow(0.95f, 0.72f, 0.08f, 1.f);
inline constexpr FLinearColor SafetyYellow(0.95f, 0.7f, 0.08f, 1.f);
inline constexpr FLinearColor DeepYellow(0.8f, 0.55f, 0.05f, 1.f);
inline constexpr FLinearColor Coupler(0.86f, 0.62f, 0.12f, 1.f);
inline constexpr FLinearColor RedBright(0.78f, 0.1f, 0.07f, 1.f);
inline constexpr FLinearColor Red(0.75f, 0.1f, 0.08f, 1.f);
inline constexpr FLinearColor RedStick(0.75f, 0.06f, 0.04f, 1.f);
inline constexpr FLinearColor SignRed(0.62f, 0.12f, 0.08f, 1.f);
inline constexpr FLinearColor SheaveRed(0.48f, 0.11f, 0.07f, 1.f);
inline constexpr FLinearColor Rust(0.45f, 0.21f, 0.12f, 1.f);
inline constexpr FLinearColor Olive(0.27f, 0.32f, 0.2f, 1.f);
inline constexpr FLinearColor MotorGreen(0.18f, 0.4f, 0.26f, 1.f);
inline constexpr FLinearColor DoorGreen(0.2f, 0.36f, 0.27f, 1.f);
inline constexpr FLinearColor FeltGreen(0.16f, 0.3f, 0.2f, 1.f);
inline constexpr FLinearColor StrapBlue(0.12f, 0.25f, 0.6f, 1.f);
inline constexpr FLinearColor RoofSheet(0.32f, 0.37f, 0.36f, 1.f);
inline constexpr FLinearColor RoofRib(0.4f, 0.45f, 0.44f, 1.f);
inline constexpr FLinearColor ConcreteGrey(0.56f, 0.56f, 0.54f, 1.f);

// The belt colours, as the kits tint their placed belts.
inline constexpr FLinearColor BeltRed(0.8f, 0.1f, 0.05f, 1.f);
inline constexpr FLinearColor BeltBlack(0.12f, 0.12f, 0.12f, 1.f);
inline constexpr FLinearColor BeltBlue(0.1f, 0.3f, 0.9f, 1.f);
inline constexpr FLinearColor BeltGreen(0.2f, 0.7f, 0.2f, 1.f);
inline constexpr FLinearColor BeltYellow(1.f, 0.75f, 0.05f, 1.f);

// --- Rubber, grips, glass ---
inline constexpr FLinearColor Grip(0.12f, 0.12f, 0.12f, 1.f);
inline constexpr FLinearColor GripBlack(0.10f, 0.10f, 0.10f, 1.f);
inline constexpr FLinearColor RubberDim(0.08f, 0.08f, 0.09f, 1.f);
inline constexpr FLinearColor Rubber(0.07f, 0.07f, 0.08f, 1.f);
inline constexpr FLinearColor Glass(0.5f, 0.7f, 0.82f, 1.f);
inline constexpr FLinearColor GlassDim(0.45f, 0.6f, 0.7f, 1.f);
inline constexpr FLinearColor GlassTint(0.4f, 0.53f, 0.6f, 1.f);

// --- Whites, papers, inks ---
inline constexpr FLinearColor White(1.f, 1.f, 1.f, 1.f);
inline constexpr FLinearColor OffWhite(0.95f, 0.95f, 0.95f, 1.f);
inline constexpr FLinearColor LightShade(0.82f, 0.82f, 0.82f, 1.f); ///< shading on white look pieces
inline constexpr FLinearColor TrimWhite(0.86f, 0.83f, 0.75f, 1.f);
inline constexpr FLinearColor FittingCream(0.9f, 0.86f, 0.7f, 1.f);
inline constexpr FLinearColor Paper(0.92f, 0.9f, 0.82f, 1.f);
inline constexpr FLinearColor Card(0.92f, 0.85f, 0.66f, 1.f);
inline constexpr FLinearColor Ink(0.1f, 0.1f, 0.12f, 1.f);
inline constexpr FLinearColor InkBlack(0.02f, 0.018f, 0.015f, 1.f);
inline constexpr FLinearColor NearBlack(0.05f, 0.05f, 0.06f, 1.f);

// --- The worker's shading (multiplied into the slot colours) ---
inline constexpr FLinearColor BootShade(0.28f, 0.24f, 0.2f, 1.f);
inline constexpr FLinearColor BandShade(1.6f, 1.6f, 1.6f, 1.f); ///< reflective bands glow
inline constexpr FLinearColor Amber(2.2f, 1.1f, 0.15f, 1.f);    ///< a beacon's glow
} // namespace ZorvMeshColours
