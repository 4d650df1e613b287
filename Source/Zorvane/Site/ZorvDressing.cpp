/*
 * Scatters small dressing pieces over the dug triangles of one chunk's render section. MakeProfile
 * turns a material into a tint and densities; BuildPieces picks a triangle's profile by its
 * heaviest material slot and appends pieces to the caller's list. A triangle seeds its own counter
 * from its rounded centre and the salt, and the counts, places, sizes and turns are drawn from
 * that counter in a fixed order. That order is part of the result: adding, dropping or moving a
 * draw changes the pieces that follow in the triangle. SurfaceRotation and FromAxes turn the draws
 * and directions into orientations.
 */
#include "Zorvane/Site/ZorvDressing.h"

#include "Engine/Core/Name.h"
#include "Engine/Render/RenderMesh.h"
#include "Zorvane/Data/ZorvGeoMaterial.h"
#include "Zorvane/Site/ZorvChunkKey.h"
#include "Zorvane/Site/ZorvCounterDraw.h"
#include "Engine/Core/SeedMix.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

namespace
{
constexpr double DegToRad = 3.14159265358979 / 180.0;

// Pebble colours: sRGB rows taken as linear colours.
const FLinearColor PebbleColours[5] = {
    FLinearColor(0.2705f, 0.2346f, 0.1845f, 1.f), FLinearColor(0.3712f, 0.3095f, 0.2789f, 1.f), FLinearColor(0.1559f, 0.1441f, 0.1221f, 1.f),
    FLinearColor(0.4452f, 0.2747f, 0.1441f, 1.f), FLinearColor(0.1022f, 0.0931f, 0.0802f, 1.f)};

// Expected pieces per square metre at an input density of 1, before the reductions BuildPieces
// applies for slope and depth.
struct FRow
{
    const char* Id;
    float Pebbles, Knuckles, Roots, Clods;
    bool bSlabs;
};
// Matched by id without regard to case. A material that is not listed falls back to the row of its
// class in MakeProfile.
const FRow IdRows[] = {
    {"Turf", 2.f, 0.f, 3.f, 14.f, false},     {"Clay", 0.5f, 0.f, 0.f, 12.f, false},      {"Sand", 0.3f, 0.f, 0.f, 16.f, false},
    {"GravelLens", 25.f, 0.f, 0.f, 6.f, false}, {"Shale", 4.f, 0.f, 0.f, 4.f, true},       {"Sandstone", 0.4f, 1.f, 0.f, 3.f, false},
    {"Limestone", 0.3f, 0.6f, 0.f, 2.f, false}, {"Granite", 0.f, 0.4f, 0.f, 1.5f, false},  {"Greenstone", 0.f, 0.4f, 0.f, 1.5f, false},
    {"Basalt", 0.f, 0.5f, 0.f, 1.5f, false},    {"Crust", 0.f, 0.5f, 0.f, 1.5f, false},    {"Hearthrock", 0.f, 0.5f, 0.f, 1.5f, false},
    {"CoalSeam", 0.5f, 0.f, 0.f, 4.f, false},
};

// A vector shorter than 0.0001 has no usable direction, so the fallback is returned as it stands,
// without normalizing.
FVector SafeNormal(const FVector& V, const FVector& Fallback)
{
    const double Sq = V.SizeSquared();
    return Sq < 1e-8 ? Fallback : V / std::sqrt(Sq);
}

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3.
double RoundHalfUp(double V) { return std::floor(V + 0.5); }

// One triangle corner gathered from the section's separate streams, with P already moved by the
// chunk origin and Weights on a 0 to 255 scale.
struct FCorner
{
    FVector P, N;
    float Dug, Ridge, Depth;
    float Weights[4];
};
} // namespace

namespace ZorvDressing
{
// The index is the slot number that BuildPieces hands to Add: 0 to 2 pebbles, 3 and 4 clods, 5 and
// 6 roots, 7 and 8 knuckles, 9 the turf lip. Reordering the names means changing those numbers
// too.
const char* const MeshNames[NumSlots] = {"SM_Pebble_A", "SM_Pebble_B", "SM_Pebble_C", "SM_Clod_A",        "SM_Clod_B",
                                         "SM_Root_A",   "SM_Root_B",   "SM_RockKnuckle_A", "SM_RockKnuckle_B", "SM_TurfLip_A"};

// A null material gives the default profile. Otherwise the class row applies, a row with a
// matching id replaces it whole, and the Topsoil and Turf cases adjust the outcome.
FZorvDressingProfile MakeProfile(const UZorvGeoMaterial* Material)
{
    FZorvDressingProfile P;
    if (!Material)
    {
        return P;
    }
    const FLinearColor Base = Material->BaseColor;
    const float L = Base.GetLuminance();
    // Pulls the channel 30 percent towards the luminance, then darkens it to three quarters. With
    // L = 0.4 a channel of 0.6 becomes 0.54 and then 0.405.
    auto Channel = [L](float C) { return (L + 0.7f * (C - L)) * 0.75f; };
    P.Tint = FLinearColor(Channel(Base.R), Channel(Base.G), Channel(Base.B), 0.75f);

    const FString Id = Material->MaterialId.ToString();
    const bool bLoose = Material->MaterialClass == EZorvMaterialClass::Loose || Material->MaterialClass == EZorvMaterialClass::Soft;
    const FRow ClassRow = bLoose ? FRow{"", 0.5f, 0.f, 0.f, 6.f, false} : FRow{"", 0.3f, 0.5f, 0.f, 1.5f, false};
    FRow Row = ClassRow;
    for (const FRow& Candidate : IdRows)
    {
        if (strcasecmp(Candidate.Id, Id.c_str()) == 0)
        {
            Row = Candidate;
        }
    }
    // Topsoil has no row of its own: it keeps the other densities of its class and gains roots.
    if (strcasecmp(Id.c_str(), "Topsoil") == 0)
    {
        Row.Roots = 3.f;
    }
    if (strcasecmp(Id.c_str(), "Turf") == 0)
    {
        P.Tint = FLinearColor(0.085f, 0.055f, 0.035f, 1.f);
    }
    P.PebbleDensity = Row.Pebbles;
    P.KnuckleDensity = Row.Knuckles;
    P.RootDensity = Row.Roots;
    P.ClodDensity = Row.Clods;
    P.bSlabs = Row.bSlabs;
    return P;
}

// Under the usual quaternion order the rightmost factor acts first: the piece spins about its own
// Z, tilts, and is then stood along N. Spin is a fraction of a full turn. The tilt draws are
// centred, so with a 15 degree limit 0.5 gives no tilt and 0.75 gives 7.5 degrees.
FQuat SurfaceRotation(const FVector& N, float Spin, float TiltX, float TiltY, float MaxTiltDeg)
{
    const FQuat Align = FQuat::FindBetweenNormals(FVector(0, 0, 1), N);
    const FQuat AboutX(FVector(1, 0, 0), (2.0 * TiltX - 1.0) * MaxTiltDeg * DegToRad);
    const FQuat AboutY(FVector(0, 1, 0), (2.0 * TiltY - 1.0) * MaxTiltDeg * DegToRad);
    const FQuat AboutZ(FVector(0, 0, 1), 360.0 * Spin * DegToRad);
    return Align * AboutX * AboutY * AboutZ;
}

// The axes must be unit length, perpendicular and right-handed; nothing here corrects other input
// beyond normalizing the quaternion.
FQuat FromAxes(const FVector& X, const FVector& Y, const FVector& Z)
{
    // Rotation matrix with columns X, Y, Z to a quaternion.
    const double M00 = X.X, M11 = Y.Y, M22 = Z.Z;
    const double Trace = M00 + M11 + M22;
    FQuat Q;
    // The branches pick a quaternion component that is well away from zero to divide by. The
    // identity has trace 3 and gives W = 1; a half turn about X has trace -1, falls to the next
    // branch and gives X = 1.
    if (Trace > 0.0)
    {
        const double S = 0.5 / std::sqrt(Trace + 1.0);
        Q = FQuat((Y.Z - Z.Y) * S, (Z.X - X.Z) * S, (X.Y - Y.X) * S, 0.25 / S);
    }
    else if (M00 > M11 && M00 > M22)
    {
        const double S = 2.0 * std::sqrt(1.0 + M00 - M11 - M22);
        Q = FQuat(0.25 * S, (Y.X + X.Y) / S, (Z.X + X.Z) / S, (Y.Z - Z.Y) / S);
    }
    else if (M11 > M22)
    {
        const double S = 2.0 * std::sqrt(1.0 + M11 - M00 - M22);
        Q = FQuat((Y.X + X.Y) / S, 0.25 * S, (Z.Y + Y.Z) / S, (Z.X - X.Z) / S);
    }
    else
    {
        const double S = 2.0 * std::sqrt(1.0 + M22 - M00 - M11);
        Q = FQuat((Z.X + X.Z) / S, (Z.Y + Y.Z) / S, 0.25 * S, (X.Y - Y.X) / S);
    }
    return Q.GetNormalized();
}

FIntVector RoundCm(const FVector& P) { return FIntVector(int32(RoundHalfUp(P.X)), int32(RoundHalfUp(P.Y)), int32(RoundHalfUp(P.Z))); }

// Appends to Out and keeps what is already there. The section needs a second UV set as long as its
// positions, since that carries the ridge and dug values; without it no pieces are made.
void BuildPieces(const FZorvDressingInput& Input, TArray<FZorvDressingPiece>& Out)
{
    const FRenderMeshSection* S = Input.Section;
    if (!S || S->Positions.empty() || S->UV[1].size() != S->Positions.size())
    {
        return;
    }
    // One cheap pass over the vertices lets an undug chunk leave before its triangles are walked.
    bool bAnyDug = false;
    for (const FRenderVec2& UV : S->UV[1])
    {
        bAnyDug = bAnyDug || UV.Y > 0.3f;
    }
    if (!bAnyDug)
    {
        return;
    }
    const size_t NumVerts = S->Positions.size();
    auto Corner = [&](uint32 Index) {
        FCorner C;
        const FRenderVec3& P = S->Positions[Index];
        C.P = FVector(P.X, P.Y, P.Z) + Input.ChunkOrigin;
        // Streams of a different length count as absent: the normal then points up, the depth is 0
        // and the full weight goes to slot 0.
        C.N = S->Normals.size() == NumVerts ? FVector(S->Normals[Index].X, S->Normals[Index].Y, S->Normals[Index].Z) : FVector(0, 0, 1);
        C.Ridge = S->UV[1][Index].X;
        C.Dug = S->UV[1][Index].Y;
        C.Depth = S->UV[2].size() == NumVerts ? S->UV[2][Index].X : 0.f;
        const FRenderColor K = S->Colors.size() == NumVerts ? S->Colors[Index] : FRenderColor{1, 0, 0, 0};
        C.Weights[0] = K.R * 255.f;
        C.Weights[1] = K.G * 255.f;
        C.Weights[2] = K.B * 255.f;
        C.Weights[3] = K.A * 255.f;
        return C;
    };
    // The cap counts from here, so pieces already in Out do not use up this chunk's share.
    const int32 Start = int32(Out.size());
    auto Count = [&]() { return int32(Out.size()) - Start; };
    auto Add = [&](int32 Slot, const FQuat& Rotation, const FVector& Position, const FVector& Scale, const FLinearColor& Colour) {
        // Pieces past the cap are dropped while the current triangle finishes its draws; the check
        // at the top of the loop then ends the walk.
        if (Count() < MaxPiecesPerChunk)
        {
            Out.push_back({Slot, FTransform(Rotation, Position, Scale), Colour});
        }
    };
    for (size_t T = 0; T + 2 < S->Triangles.size(); T += 3)
    {
        if (Count() >= MaxPiecesPerChunk)
        {
            break;
        }
        const uint32 IA = S->Triangles[T], IB = S->Triangles[T + 1], IC = S->Triangles[T + 2];
        if (IA >= NumVerts || IB >= NumVerts || IC >= NumVerts)
        {
            continue;
        }
        // Most of a dug chunk's triangles are still undug ground: they are turned away on their
        // dug weights alone, before their corners are gathered.
        const float MeanDug = (S->UV[1][IA].Y + S->UV[1][IB].Y + S->UV[1][IC].Y) / 3.f;
        if (MeanDug < 0.3f)
        {
            continue;
        }
        const FCorner V[3] = {Corner(IA), Corner(IB), Corner(IC)};
        const FVector& A = V[0].P;
        const FVector& B = V[1].P;
        const FVector& C = V[2].P;
        const FVector Cross = FVector::CrossProduct(B - A, C - A);
        const double Length = Cross.Size();
        // Drops triangles under half a square centimetre and keeps the division below away from
        // zero.
        if (Length < 1.0)
        {
            continue;
        }
        FVector N = Cross / Length;
        // The vertex normals decide which side is outside, whatever the winding. If they cancel
        // out, the dot product is 0 and the winding's normal stays.
        const FVector NormalSum = SafeNormal(V[0].N + V[1].N + V[2].N, FVector::ZeroVector);
        if (FVector::DotProduct(N, NormalSum) < 0.0)
        {
            N = -N;
        }
        // Half the cross product is the area in square centimetres, and dividing by 10000 makes it
        // square metres. Two perpendicular 25 cm edges give 625 and 0.03125.
        const float Area = float(Length * 0.00005);
        const float MeanDepth = (V[0].Depth + V[1].Depth + V[2].Depth) / 3.f;
        const float LeastDepth = std::min({V[0].Depth, V[1].Depth, V[2].Depth});
        const float MeanRidge = (V[0].Ridge + V[1].Ridge + V[2].Ridge) / 3.f;
        float SurfaceWeight = 0.f;
        int32 Dominant = 0;
        float Best = -1.f;
        for (int32 Slot = 0; Slot < 4; ++Slot)
        {
            const float Sum = V[0].Weights[Slot] + V[1].Weights[Slot] + V[2].Weights[Slot];
            if (Input.bSurfaceSlot[Slot])
            {
                SurfaceWeight += Sum;
            }
            // Strictly greater, so a tie goes to the lower slot, and starting from -1 gives a
            // triangle without weights slot 0.
            if (Sum > Best)
            {
                Best = Sum;
                Dominant = Slot;
            }
        }
        // 765 is three corners at full weight. Surface weights of 255, 128 and 0 give a share of
        // about 0.5.
        const float SurfaceShare = SurfaceWeight / 765.f;
        const FZorvDressingProfile& P = Input.Profiles[Dominant];
        // The limit of 0.6 lies about 53 degrees from level. An overhang with N.Z below -0.6 is
        // neither steep nor facing up.
        const bool bSteep = std::fabs(N.Z) < 0.6;
        const bool bFacesUp = N.Z > 0.6;

        const FVector Sum = A + B + C;
        // The corner sum divided by 9 is the centre in steps of 3 cm; an X sum of 50 gives 6.
        // Seeding by place rather than by triangle index keeps the draws the same when the section
        // lists its triangles in another order.
        const FIntVector Key(int32(RoundHalfUp(Sum.X / 9.0)), int32(RoundHalfUp(Sum.Y / 9.0)), int32(RoundHalfUp(Sum.Z / 9.0)));
        uint32 State = SeedMix(ZorvChunkKey::Hash(Key), Input.Salt);
        auto Draw = [&State]() { return ZorvCounterDraw::Draw(State); };
        auto Point = [&]() {
            float U1 = Draw(), U2 = Draw();
            // Folds the far half of the parallelogram back into the triangle, so points spread
            // evenly: 0.8 and 0.7 become 0.2 and 0.3.
            if (U1 + U2 > 1.f)
            {
                U1 = 1.f - U1;
                U2 = 1.f - U2;
            }
            return A + (B - A) * double(U1) + (C - A) * double(U2);
        };

        // Turf lips along the cut rim of the top soil.
        if (SurfaceShare > 0.25f && LeastDepth < 0.1f && std::fabs(N.Z) < 0.8)
        {
            // Seven lips per square metre: a triangle of 0.03125 expects 0.22, so about one in
            // five gets a lip.
            const int32 Pieces = ZorvCounterDraw::StochasticCount(Area * Input.Density * 7.f, State);
            for (int32 I = 0; I < Pieces; ++I)
            {
                const FVector Q = Point();
                // Declarators are evaluated from left to right, so each name gets a fixed place in
                // the sequence. Arguments of a single call would have no such guaranteed order.
                const float Size = Draw(), Turn = Draw(), Stretch = Draw();
                const double Sc = 0.85 + 0.35 * Size;
                // The corner with the least depth lies nearest the rim and anchors the lip.
                int32 AnchorIndex = 0;
                for (int32 K = 1; K < 3; ++K)
                {
                    AnchorIndex = V[K].Depth < V[AnchorIndex].Depth ? K : AnchorIndex;
                }
                const FVector Anchor = V[AnchorIndex].P;
                const FVector M = SafeNormal(FVector(N.X, N.Y, 0.0), FVector(1, 0, 0));
                // Stays within 30 percent of the way from the anchor to the drawn point, then
                // steps back against the wall's outward direction by 13 to 18 cm, growing with the
                // lip's scale.
                const FVector XY = Anchor + (Q - Anchor) * 0.3 - M * (2.0 + 13.05 * Sc);
                // The height comes from the anchor alone, so lips follow the rim however far down
                // the wall the point was drawn.
                const FVector Position(XY.X, XY.Y, Anchor.Z + 1.0);
                const FQuat Frame = FromAxes(M, FVector::CrossProduct(FVector(0, 0, 1), M), FVector(0, 0, 1));
                const FQuat Rotation = Frame * FQuat(FVector(0, 0, 1), 0.5 * Turn - 0.25);
                Add(9, Rotation, Position, FVector(0.45 * Sc, Sc * (0.8 + 0.4 * Stretch), Sc), FLinearColor(1, 1, 1, 1));
            }
        }
        // Lips accept ground that is 30 percent dug; the loose pieces below need 60 percent.
        if (MeanDug < 0.6f)
        {
            continue;
        }
        // Pebbles, flat slabs in shale.
        {
            const float Expected = Area * Input.Density * P.PebbleDensity * (bSteep || bFacesUp ? 1.f : 0.5f);
            const int32 Pieces = ZorvCounterDraw::StochasticCount(Expected, State);
            for (int32 I = 0; I < Pieces; ++I)
            {
                const FVector Q = Point();
                const float Size = Draw();
                // Drawn for slabs alone, like SlabTurn, so the later draws of the triangle fall
                // differently for a slab material.
                const float SlabSize = P.bSlabs ? Draw() : 0.f;
                const float Embed = Draw(), Row = Draw(), Brightness = Draw(), TiltY = Draw(), TiltX = Draw(), Spin = Draw(), Stretch = Draw();
                const float SlabTurn = P.bSlabs ? Draw() : 0.f;
                const float Mesh = Draw();
                // Cubing the draw favours small pebbles: 0.5 gives 0.575 in a range from 0.4 to
                // 1.8.
                const double K = P.bSlabs ? 1.0 + 1.2 * SlabSize : 0.4 + 1.4 * double(Size) * Size * Size;
                const double E = bSteep ? 0.5 + 0.25 * Embed : 0.4 + 0.3 * Embed;
                const FLinearColor& RowColour = PebbleColours[std::min(int32(5.f * Row), 4)];
                const float Bright = 0.85f + 0.3f * Brightness;
                const FLinearColor Colour(0.5f * (0.6f * RowColour.R + P.Tint.R) * Bright, 0.5f * (0.6f * RowColour.G + P.Tint.G) * Bright,
                                          0.5f * (0.6f * RowColour.B + P.Tint.B) * Bright, 0.5f * (0.6f * RowColour.A + P.Tint.A) * Bright);
                FQuat Rotation;
                FVector Scale;
                if (P.bSlabs)
                {
                    // A level direction along the wall. On flat ground the cross product vanishes
                    // and Y takes its place.
                    const FVector Tn = SafeNormal(FVector::CrossProduct(N, FVector(0, 0, 1)), FVector(0, 1, 0));
                    Rotation = FromAxes(N, FVector::CrossProduct(Tn, N), Tn) * FQuat(FVector(1, 0, 0), 0.4 * SlabTurn - 0.2);
                    Scale = FVector(0.5 * K, 1.6 * K, 0.45 * K);
                }
                else
                {
                    Rotation = SurfaceRotation(N, Spin, TiltX, TiltY, 15.f);
                    Scale = FVector(K, K * (0.8 + 0.4 * Stretch), K);
                }
                // An E of 0.5 leaves the centre on the surface, less raises it and more sinks it.
                // Steep walls start at 0.5, so their pebbles are never lifted off.
                Add(std::min(int32(3.f * Mesh), 2), Rotation, Q - N * ((E - 0.5) * 4.5 * K), Scale, Colour);
            }
        }
        // Rock knuckles standing out of rock.
        if (P.KnuckleDensity > 0.f && (bSteep || bFacesUp))
        {
            const int32 Pieces = ZorvCounterDraw::StochasticCount(Area * Input.Density * P.KnuckleDensity, State);
            for (int32 I = 0; I < Pieces; ++I)
            {
                const FVector Q = Point();
                const float Size = Draw(), Embed = Draw(), Brightness = Draw(), TiltY = Draw(), TiltX = Draw(), Spin = Draw(), Mesh = Draw();
                // Together these sink a knuckle by 0.75 to 7.5 cm, deeper for larger ones.
                const double Sc = 0.6 + 0.9 * Size, E = 0.05 + 0.15 * Embed;
                const float Bright = 0.9f + 0.25f * Brightness;
                Add(Mesh < 0.5f ? 7 : 8, SurfaceRotation(N, Spin, TiltX, TiltY, 15.f), Q - N * (25.0 * E * Sc), FVector(Sc, Sc, Sc),
                    FLinearColor(P.Tint.R * Bright, P.Tint.G * Bright, P.Tint.B * Bright, P.Tint.A * Bright));
            }
        }
        // Roots out of shallow earth walls, thinning out from 0.6 m down.
        if (bSteep && P.RootDensity > 0.f && MeanDepth > 0.12f && MeanDepth < 1.1f)
        {
            float Fade = 1.f;
            if (MeanDepth >= 0.6f)
            {
                // A smooth step from full density at 0.6 m to none at 1.1 m: at 0.85 m G is 0.5
                // and half the roots remain.
                const float G = 2.f * (MeanDepth - 0.6f);
                Fade = 1.f - G * G * (3.f - 2.f * G);
            }
            const int32 Pieces = ZorvCounterDraw::StochasticCount(Area * Input.Density * P.RootDensity * Fade, State);
            for (int32 I = 0; I < Pieces; ++I)
            {
                const FVector Q = Point();
                const float Size = Draw(), Turn = Draw(), Mesh = Draw();
                const double Sc = 0.5 + 0.7 * Size;
                // The upward direction laid into the wall's plane. The wall is steep here, so its
                // length is above 0.8 and the fallback is not reached.
                const FVector W = SafeNormal(FVector(0, 0, 1) - N * N.Z, FVector(0, 0, 1));
                const FQuat Rotation = FromAxes(N, FVector::CrossProduct(W, N), W) * FQuat(FVector(1, 0, 0), 0.5 * Turn - 0.25);
                Add(Mesh < 0.5f ? 5 : 6, Rotation, Q - N * 0.6, FVector(Sc, Sc, Sc), FLinearColor(1, 1, 1, 1));
            }
        }
        // Clods in the hollows of the floor.
        if (bFacesUp && MeanRidge < -0.12f)
        {
            const int32 Pieces = ZorvCounterDraw::StochasticCount(Area * Input.Density * P.ClodDensity, State);
            for (int32 I = 0; I < Pieces; ++I)
            {
                const FVector Q = Point();
                const float SizeA = Draw(), SizeB = Draw(), Brightness = Draw(), TiltY = Draw(), TiltX = Draw(), Spin = Draw(), Mesh = Draw();
                // The product of two draws leans towards small clods: two halves give 0.84 in a
                // range from 0.55 to 1.7.
                const double Sc = 0.55 + 1.15 * double(SizeA) * SizeB;
                const float Bright = 0.85f + 0.25f * Brightness;
                // Unlike knuckles and roots, a clod is lifted along the normal, in step with its
                // scale, and may tilt up to 25 degrees.
                Add(Mesh < 0.5f ? 3 : 4, SurfaceRotation(N, Spin, TiltX, TiltY, 25.f), Q + N * (1.6 * Sc), FVector(Sc, Sc, Sc),
                    FLinearColor(P.Tint.R * Bright, P.Tint.G * Bright, P.Tint.B * Bright, P.Tint.A * Bright));
            }
        }
    }
}
} // namespace ZorvDressing
