#include "Engine/Render/ClosedSurface.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

bool ClosedSurface::Wind(const FRenderMeshSection& Section, TArray<uint32>& Triangles, TArray<FPiece>& OutPieces)
{
    OutPieces.clear();
    const size_t NumCorners = Section.Positions.size();
    if (Triangles.empty() || Section.Normals.size() != NumCorners)
    {
        return false;
    }
    // Corners at the same place are one point of the surface: a box's faces each have corners
    // of their own (for their flat normals) that meet their neighbours' exactly.
    struct FPlaceHash
    {
        size_t operator()(const FRenderVec3& P) const
        {
            // Plus zero makes a negative zero the zero it equals.
            const float Place[3] = {P.X + 0.0f, P.Y + 0.0f, P.Z + 0.0f};
            uint32 Bits[3];
            std::memcpy(Bits, Place, sizeof(Bits));
            return size_t(((uint64(Bits[0]) * 0x9E3779B97F4A7C15ull) ^ (uint64(Bits[1]) * 0xBF58476D1CE4E5B9ull)) + Bits[2] * 0x94D049BB133111EBull);
        }
    };
    struct FPlaceEqual
    {
        bool operator()(const FRenderVec3& A, const FRenderVec3& B) const { return A.X == B.X && A.Y == B.Y && A.Z == B.Z; }
    };
    std::unordered_map<FRenderVec3, uint32, FPlaceHash, FPlaceEqual> Places;
    Places.reserve(NumCorners);
    TArray<uint32> PointOf(NumCorners);
    for (size_t I = 0; I < NumCorners; ++I)
    {
        PointOf[I] = Places.emplace(Section.Positions[I], uint32(Places.size())).first->second;
    }
    // Each triangle wound so that it is a front face (counter-clockwise on screen in the
    // world's left-handed frame) seen from the side its corners' normals point to. One whose
    // normals lie along its plane, or that has no area, has no side to face, and the surface
    // is left alone.
    TArray<uint32> Wound = Triangles;
    for (size_t T = 0; T + 2 < Wound.size(); T += 3)
    {
        const FRenderVec3& A = Section.Positions[Wound[T]];
        const FRenderVec3 Across = (Section.Positions[Wound[T + 1]] - A).Cross(Section.Positions[Wound[T + 2]] - A);
        const FRenderVec3 Normal = Section.Normals[Wound[T]] + Section.Normals[Wound[T + 1]] + Section.Normals[Wound[T + 2]];
        const float Along = Across.Dot(Normal);
        if (!(std::fabs(Along) > 0.01f * Across.Length() * Normal.Length()))
        {
            return false;
        }
        if (Along > 0.0f)
        {
            std::swap(Wound[T + 1], Wound[T + 2]);
        }
    }
    // Closed and facing one way all round: every edge is run along as often one way as the
    // other by the triangles that share it.
    std::unordered_map<uint64, int32> EdgeRuns;
    EdgeRuns.reserve(Wound.size());
    for (size_t T = 0; T + 2 < Wound.size(); T += 3)
    {
        for (int32 K = 0; K < 3; ++K)
        {
            const uint32 From = PointOf[Wound[T + size_t(K)]], To = PointOf[Wound[T + size_t((K + 1) % 3)]];
            if (From == To)
            {
                return false;
            }
            EdgeRuns[From < To ? (uint64(From) << 32 | To) : (uint64(To) << 32 | From)] += From < To ? 1 : -1;
        }
    }
    for (const auto& [Edge, Runs] : EdgeRuns)
    {
        if (Runs != 0)
        {
            return false;
        }
    }
    // The pieces the surface falls into, by the points their triangles join, each with its
    // bounds and the volume it closes, which is positive where its normals point outwards.
    TArray<uint32> Parent(Places.size());
    for (uint32 I = 0; I < uint32(Parent.size()); ++I)
    {
        Parent[I] = I;
    }
    const auto Root = [&Parent](uint32 I) {
        while (Parent[I] != I)
        {
            Parent[I] = Parent[Parent[I]];
            I = Parent[I];
        }
        return I;
    };
    for (size_t T = 0; T + 2 < Wound.size(); T += 3)
    {
        const uint32 First = Root(PointOf[Wound[T]]);
        for (int32 K = 1; K < 3; ++K)
        {
            const uint32 Other = Root(PointOf[Wound[T + size_t(K)]]);
            Parent[Other] = First;
        }
    }
    std::unordered_map<uint32, size_t> PieceOf;
    TArray<double> Volumes;
    for (size_t T = 0; T + 2 < Wound.size(); T += 3)
    {
        const auto [It, bNew] = PieceOf.emplace(Root(PointOf[Wound[T]]), OutPieces.size());
        if (bNew)
        {
            OutPieces.push_back({{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}});
            Volumes.push_back(0.0);
        }
        FPiece& Piece = OutPieces[It->second];
        for (int32 K = 0; K < 3; ++K)
        {
            const FRenderVec3& P = Section.Positions[Wound[T + size_t(K)]];
            Piece.Min = {std::min(Piece.Min.X, P.X), std::min(Piece.Min.Y, P.Y), std::min(Piece.Min.Z, P.Z)};
            Piece.Max = {std::max(Piece.Max.X, P.X), std::max(Piece.Max.Y, P.Y), std::max(Piece.Max.Z, P.Z)};
        }
        // Wound against the normals above, so the plain triple product is negated.
        const FRenderVec3& A = Section.Positions[Wound[T]];
        const FRenderVec3& B = Section.Positions[Wound[T + 1]];
        const FRenderVec3& C = Section.Positions[Wound[T + 2]];
        Volumes[It->second] -= double(A.X) * (double(B.Y) * C.Z - double(B.Z) * C.Y) - double(A.Y) * (double(B.X) * C.Z - double(B.Z) * C.X) +
                               double(A.Z) * (double(B.X) * C.Y - double(B.Y) * C.X);
    }
    for (const double Volume : Volumes)
    {
        if (!(Volume > 0.0))
        {
            OutPieces.clear();
            return false;
        }
    }
    Triangles = std::move(Wound);
    return true;
}
