/*
 * Works out how opaque a surface is at a distance, and which pixels of a repeating tile survive at
 * that opacity, both in C++ and as GLSL text. ShaderSource prints the shared threshold table but
 * spells out Opacity's tests again, so a change to either has to be made in both.
 */
#include "Engine/Render/RenderDistanceFade.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// The classic 4 x 4 ordered-dither (Bayer) ranks.
constexpr int32 Ranks[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
} // namespace

// The half step keeps thresholds strictly between 0 and 1, from 0.03125 to 0.96875. Since a pixel
// stays when opacity exceeds its threshold, 0 keeps none, 1 keeps all 16 and 0.5 keeps 8.
const float FRenderDistanceFade::Thresholds[TileSize * TileSize] = {
    (Ranks[0] + 0.5f) / 16.f,  (Ranks[1] + 0.5f) / 16.f,  (Ranks[2] + 0.5f) / 16.f,  (Ranks[3] + 0.5f) / 16.f,
    (Ranks[4] + 0.5f) / 16.f,  (Ranks[5] + 0.5f) / 16.f,  (Ranks[6] + 0.5f) / 16.f,  (Ranks[7] + 0.5f) / 16.f,
    (Ranks[8] + 0.5f) / 16.f,  (Ranks[9] + 0.5f) / 16.f,  (Ranks[10] + 0.5f) / 16.f, (Ranks[11] + 0.5f) / 16.f,
    (Ranks[12] + 0.5f) / 16.f, (Ranks[13] + 0.5f) / 16.f, (Ranks[14] + 0.5f) / 16.f, (Ranks[15] + 0.5f) / 16.f,
};

float FRenderDistanceFade::Opacity(float DistanceCm) const
{
    if (!IsSet())
    {
        return 1.f;
    }
    // Written as a negation so that a NaN distance also counts as gone.
    if (!(DistanceCm < EndCm))
    {
        return 0.f;
    }
    // A start at or past the end makes a hard cut at EndCm and never reaches the division below.
    if (DistanceCm <= StartCm || StartCm >= EndCm)
    {
        return 1.f;
    }
    // With a fade from 1000 to 2000, a distance of 1750 gives 0.25.
    return std::clamp((EndCm - DistanceCm) / (EndCm - StartCm), 0.f, 1.f);
}

float FRenderDistanceFade::Threshold(int32 PixelX, int32 PixelY)
{
    // The mask wraps negative pixels properly too: -1 becomes 3, where a remainder would stay
    // negative.
    const int32 X = PixelX & (TileSize - 1), Y = PixelY & (TileSize - 1);
    return Thresholds[Y * TileSize + X];
}

FString FRenderDistanceFade::ShaderSource()
{
    FString Table;
    for (int32 I = 0; I < TileSize * TileSize; ++I)
    {
        char Value[32];
        // Nine significant digits are enough to bring a float back exactly.
        std::snprintf(Value, sizeof(Value), "%s%.9g", I ? ", " : "", double(Thresholds[I]));
        Table += Value;
    }
    // The same steps as Opacity: whole before the start, gone from the end on.
    return "const float DistanceFadeTable[16] = float[16](" + Table +
           ");\n"
           "float DistanceFadeOpacity(vec2 Fade, float Distance)\n"
           "{\n"
           "    if (Fade.y <= 0.0) return 1.0;\n"
           "    if (!(Distance < Fade.y)) return 0.0;\n"
           "    if (Distance <= Fade.x || Fade.x >= Fade.y) return 1.0;\n"
           "    return clamp((Fade.y - Distance) / (Fade.y - Fade.x), 0.0, 1.0);\n"
           "}\n"
           "bool DistanceFadeKeeps(float Opacity, vec2 FragCoord)\n"
           "{\n"
           "    ivec2 P = ivec2(floor(FragCoord)) & 3;\n"
           "    return Opacity > DistanceFadeTable[P.y * 4 + P.x];\n"
           "}\n";
}
