/*
 * Hashes the eight corners of the two-voxel lattice cell around a voxel, blends them by the
 * voxel's place in the cell, then adds a hash of the voxel itself, keeping no state between calls.
 */
#include "ZorvTerrain/Private/ZorvValueNoise.h"

#include <algorithm>

namespace
{
uint32 Finish(uint32 N)
{
    N ^= N >> 13;
    N *= 1540483477u;
    N ^= N >> 15;
    return N & 0xFFFFu;
}

float Corner(uint32 A, uint32 B, uint32 C)
{
    return static_cast<float>(Finish((A * 73856093u) ^ (B * 19349663u) ^ (C * 83492791u))) * 3.0518044e-5f - 1.0f;
}

int32 FloorHalf(int32 V) { return V >> 1; }
} // namespace

float ZorvTerrain::ValueNoise(int32 X, int32 Y, int32 Z)
{
    const int32 I = FloorHalf(X);
    const int32 J = FloorHalf(Y);
    const int32 K = FloorHalf(Z);
    const float FX = static_cast<float>(X - 2 * I) * 0.5f;
    const float FY = static_cast<float>(Y - 2 * J) * 0.5f;
    const float FZ = static_cast<float>(Z - 2 * K) * 0.5f;

    const uint32 UI = static_cast<uint32>(I);
    const uint32 UJ = static_cast<uint32>(J);
    const uint32 UK = static_cast<uint32>(K);
    // Column corners in the order (i, j), (i+1, j), (i, j+1), (i+1, j+1).
    const uint32 CA[4] = {UI, UI + 1, UI, UI + 1};
    const uint32 CB[4] = {UJ, UJ, UJ + 1, UJ + 1};
    const float WX[4] = {1.0f - FX, FX, 1.0f - FX, FX};
    const float WY[4] = {1.0f - FY, 1.0f - FY, FY, FY};
    float T[4];
    for (int32 P = 0; P < 4; ++P)
    {
        const float W = WY[P] * WX[P];
        T[P] = Corner(CA[P], CB[P], UK) * (W * (1.0f - FZ)) + Corner(CA[P], CB[P], UK + 1) * (W * FZ);
    }
    const float S = (T[0] + T[2]) + (T[1] + T[3]);

    const uint32 UX = static_cast<uint32>(X);
    const uint32 UY = static_cast<uint32>(Y);
    const uint32 UZ = static_cast<uint32>(Z);
    const float White = static_cast<float>(Finish((UX * 73856093u + 750848211u) ^ (UY * 19349663u + 753707385u) ^ (UZ * 83492791u - 311802917u))) * 7.629511e-6f;
    // White spans 0 to 0.5, so less 0.25 it adds at most 0.25 either way to the blend's 0.75; the
    // clamp catches rounding.
    return std::clamp((White + 0.75f * S) - 0.25f, -1.0f, 1.0f);
}
