/*
 * Turns a batch of terrain ops into a flat byte array and back. Fields are packed back to back
 * without padding, tags or a count, so the number of ops follows from the byte length alone.
 * EncodeOps and DecodeOps must therefore handle the same fields in the same order and widths, and
 * OpBytes must equal their sum. The reader checks no bounds itself; DecodeOps checks the total
 * length before the first read.
 */
#include "ZorvTerrain/Public/ZorvOpWire.h"

#include <bit>
#include <cmath>

namespace
{
struct FWriter
{
    TArray<uint8>& Out;
    void U8(uint8 V) { Out.push_back(V); }
    void U32(uint32 V)
    {
        for (int32 B = 0; B < 4; ++B)
        {
            // Shifting sends the lowest byte first whatever the host's byte order: 0x01020304 goes
            // out as 04 03 02 01.
            Out.push_back(uint8(V >> (8 * B)));
        }
    }
    void U64(uint64 V)
    {
        for (int32 B = 0; B < 8; ++B)
        {
            Out.push_back(uint8(V >> (8 * B)));
        }
    }
    void F32(float V) { U32(std::bit_cast<uint32>(V)); }
    void F64(double V) { U64(std::bit_cast<uint64>(V)); }
};

struct FReader
{
    const uint8* At;
    // Drops to false at the first NaN or infinity and stays there, so one test covers every float
    // read so far.
    bool bFinite = true;
    uint8 U8() { return *At++; }
    uint32 U32()
    {
        uint32 V = 0;
        for (int32 B = 0; B < 4; ++B)
        {
            V |= uint32(*At++) << (8 * B);
        }
        return V;
    }
    uint64 U64()
    {
        uint64 V = 0;
        for (int32 B = 0; B < 8; ++B)
        {
            // Widened before the shift, which reaches 56 bits and would overrun a promoted int.
            V |= uint64(*At++) << (8 * B);
        }
        return V;
    }
    float F32()
    {
        const float V = std::bit_cast<float>(U32());
        bFinite = bFinite && std::isfinite(V);
        return V;
    }
    double F64()
    {
        const double V = std::bit_cast<double>(U64());
        bFinite = bFinite && std::isfinite(V);
        return V;
    }
};
} // namespace

namespace ZorvOpWire
{
void EncodeOps(const TArray<FZorvOp>& Ops, TArray<uint8>& OutBytes)
{
    OutBytes.clear();
    OutBytes.reserve(Ops.size() * size_t(OpBytes));
    FWriter W{OutBytes};
    for (const FZorvOp& Op : Ops)
    {
        W.U32(Op.Seq);
        W.U8(uint8(Op.Mode));
        W.F64(Op.Center.X), W.F64(Op.Center.Y), W.F64(Op.Center.Z);
        W.F32(Op.Radius);
        W.U8(uint8(Op.Shape));
        W.F64(Op.HalfExtents.X), W.F64(Op.HalfExtents.Y), W.F64(Op.HalfExtents.Z);
        W.U8(Op.Yaw);
        W.U8(Op.NoiseCm);
        W.F32(Op.Strength);
        W.F32(Op.Power);
        W.U8(Op.Tier);
        W.U8(Op.ToolClass);
        for (uint8 A : Op.AffinityQ)
        {
            W.U8(A);
        }
        W.U8(Op.FillMaterial);
        W.F32(Op.MaxLitres);
    }
}

bool DecodeOps(const TArray<uint8>& Bytes, TArray<FZorvOp>& OutOps)
{
    OutOps.clear();
    // Refuses a partial op or an oversized batch before anything is allocated. Empty input passes
    // and decodes to zero ops.
    if (Bytes.size() % size_t(OpBytes) != 0 || Bytes.size() / size_t(OpBytes) > size_t(MaxOpsPerBatch))
    {
        return false;
    }
    FReader R{Bytes.data()};
    const size_t Count = Bytes.size() / size_t(OpBytes);
    OutOps.resize(Count);
    for (FZorvOp& Op : OutOps)
    {
        Op.Seq = R.U32();
        const uint8 Mode = R.U8();
        Op.Mode = EZorvOpMode(Mode);
        Op.Center.X = R.F64(), Op.Center.Y = R.F64(), Op.Center.Z = R.F64();
        Op.Radius = R.F32();
        Op.Shape = EZorvOpShape(R.U8());
        Op.HalfExtents.X = R.F64(), Op.HalfExtents.Y = R.F64(), Op.HalfExtents.Z = R.F64();
        Op.Yaw = R.U8();
        Op.NoiseCm = R.U8();
        Op.Strength = R.F32();
        Op.Power = R.F32();
        Op.Tier = R.U8();
        Op.ToolClass = R.U8();
        for (uint8& A : Op.AffinityQ)
        {
            A = R.U8();
        }
        Op.FillMaterial = R.U8();
        Op.MaxLitres = R.F32();
        // One bad op discards the whole batch, including the ops already decoded, so a caller
        // never sees part of it.
        if (Mode > uint8(EZorvOpMode::Flatten) || !R.bFinite)
        {
            OutOps.clear();
            return false;
        }
    }
    return true;
}
} // namespace ZorvOpWire
