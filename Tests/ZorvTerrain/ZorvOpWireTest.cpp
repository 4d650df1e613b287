/*
 * Pins the byte form of edit batches in both directions. One fixed batch must encode to a fixed
 * hex string, and that string must decode and re-encode to the same bytes, so matching mistakes in
 * encoder and decoder can't cancel out. A wider batch then makes the round trip, and damaged
 * copies of it must be refused with an empty result. Changing the field order, a field's width or
 * an enum value used here breaks the pinned string.
 */
#include "ZorvGroundFixtures.h"

#include "ZorvTerrain/Public/ZorvOpWire.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace ZorvGroundFixtures;

namespace
{
FString ToHex(const TArray<uint8>& Bytes)
{
    FString Hex;
    for (uint8 Byte : Bytes)
    {
        // Room for two digits and the terminator. The leading zero matters: without it a byte such
        // as 04 would shift the digits after it.
        char Pair[3];
        std::snprintf(Pair, sizeof(Pair), "%02x", Byte);
        Hex += Pair;
    }
    return Hex;
}

// Two edits with every field off its default, in numbers whose bit patterns read plainly (1.5 is
// 3ff8000000000000, 30.5f is 41f40000), so the pinned bytes can be checked field by field.
TArray<FZorvOp> MakePinnedBatch()
{
    FZorvOp Scoop;
    Scoop.Seq = 0x01020304;
    Scoop.Mode = EZorvOpMode::Subtract;
    Scoop.Center = FVector(1.5, -2.0, 0.25);
    Scoop.Radius = 30.5f;
    Scoop.Shape = EZorvOpShape::Ellipsoid;
    Scoop.HalfExtents = FVector(40.0, 20.0, 12.5);
    Scoop.Yaw = 64;
    Scoop.NoiseCm = 6;
    Scoop.Strength = 254.0f;
    Scoop.Power = 200.0f;
    Scoop.Tier = 3;
    Scoop.ToolClass = 2;
    const uint8 ScoopAffinity[5] = {100, 80, 60, 40, 20};
    std::copy(std::begin(ScoopAffinity), std::end(ScoopAffinity), Scoop.AffinityQ);
    Scoop.FillMaterial = 1;
    Scoop.MaxLitres = 0.0f;

    FZorvOp Pad;
    Pad.Seq = 7;
    Pad.Mode = EZorvOpMode::Flatten;
    Pad.Center = FVector(-100.0, 300.0, -25.0);
    Pad.Radius = 75.0f;
    Pad.Shape = EZorvOpShape(7); // an unknown shape travels as it is and digs as a sphere
    Pad.HalfExtents = FVector(75.0, 75.0, 50.0);
    Pad.Yaw = 255;
    Pad.NoiseCm = 0;
    Pad.Strength = 16.0f;
    Pad.Power = 40.0f;
    Pad.Tier = 1;
    Pad.ToolClass = 5;
    // AffinityQ isn't set on this edit, so its five 64 bytes in the pinned string, 100 each, hold
    // the field's default.
    Pad.FillMaterial = 4;
    Pad.MaxLitres = 12.5f;
    return {Scoop, Pad};
}

// The wire form of MakePinnedBatch, little-endian, 80 bytes an edit: Seq, Mode, Center (three
// doubles), Radius, Shape, HalfExtents (three doubles), Yaw, NoiseCm, Strength, Power, Tier,
// ToolClass, AffinityQ (five bytes), FillMaterial, MaxLitres.
constexpr const char* PinnedBatchHex =
    "0403020100000000000000f83f00000000000000c0000000000000d03f"
    "0000f44102000000000000444000000000000034400000000000002940"
    "400600007e4300004843030264503c28140100000000"
    "070000000300000000000059c00000000000c0724000000000000039c0"
    "00009642070000000000c052400000000000c052400000000000004940"
    "ff000000804100002042010564646464640400004841";
} // namespace

TEST(ZorvOpWire, ABatchEncodesToItsPinnedBytes)
{
    TArray<uint8> Bytes;
    ZorvOpWire::EncodeOps(MakePinnedBatch(), Bytes);
    ASSERT_EQ(Bytes.size(), size_t(2 * ZorvOpWire::OpBytes));
    EXPECT_EQ(ToHex(Bytes), FString(PinnedBatchHex));
}

TEST(ZorvOpWire, ThePinnedBytesDecodeToTheBatch)
{
    const FString Hex = PinnedBatchHex;
    TArray<uint8> Bytes;
    for (size_t At = 0; At + 1 < Hex.size(); At += 2)
    {
        Bytes.push_back(uint8(std::stoul(Hex.substr(At, 2), nullptr, 16)));
    }
    TArray<FZorvOp> Ops;
    ASSERT_TRUE(ZorvOpWire::DecodeOps(Bytes, Ops));
    ASSERT_EQ(Ops.size(), 2u);
    EXPECT_EQ(Ops[0].Seq, 0x01020304u);
    EXPECT_EQ(Ops[0].Center, FVector(1.5, -2.0, 0.25));
    EXPECT_EQ(Ops[0].Shape, EZorvOpShape::Ellipsoid);
    EXPECT_EQ(Ops[0].AffinityQ[4], 20);
    EXPECT_EQ(Ops[1].Mode, EZorvOpMode::Flatten);
    EXPECT_EQ(Ops[1].Shape, EZorvOpShape(7));
    EXPECT_EQ(Ops[1].Yaw, 255);
    EXPECT_EQ(Ops[1].MaxLitres, 12.5f);
    // Encoding again covers the fields that aren't checked one by one above.
    TArray<uint8> Again;
    ZorvOpWire::EncodeOps(Ops, Again);
    EXPECT_EQ(Again, Bytes);
}

TEST(ZorvOpWire, EditsTravelBitExactAndBrokenBatchesAreRefused)
{
    TArray<FZorvOp> Ops = MakeRandomOps(20, 3);
    Ops.push_back(MakeThumpOp(FVector(1.25, -7.5, 3), 75, 200));
    Ops.back().MaxLitres = 12.5f;
    Ops.back().ToolClass = 3;
    for (size_t I = 0; I < Ops.size(); ++I)
    {
        Ops[I].Seq = uint32(I + 100);
    }
    TArray<uint8> Bytes;
    ZorvOpWire::EncodeOps(Ops, Bytes);
    TArray<FZorvOp> Back;
    ASSERT_TRUE(ZorvOpWire::DecodeOps(Bytes, Back));
    TArray<uint8> Again;
    ZorvOpWire::EncodeOps(Back, Again);
    // Bytes are compared instead of fields, since == on floating point takes 0.0 and -0.0 as
    // equal.
    EXPECT_EQ(Again, Bytes);
    EXPECT_EQ(Back.back().Seq, Ops.back().Seq);
    EXPECT_EQ(Back.back().Mode, EZorvOpMode::Flatten);

    struct FCase
    {
        const char* What;
        TFunction<void(TArray<uint8>&)> Damage;
    };
    // The offsets lie in the first edit: byte 4 is Mode, after the four of Seq, and Center.X fills
    // bytes 5 to 12 with its highest byte last. Setting 12 to 7F and 11 to F8 gives an all-ones
    // exponent and a set fraction bit, a NaN whatever the other six bytes hold. Dropping one byte
    // leaves a length that isn't a multiple of 80.
    const FCase Cases[] = {
        {"cut short", [](TArray<uint8>& B) { B.pop_back(); }},
        {"unknown mode", [](TArray<uint8>& B) { B[4] = 9; }},
        {"not a number", [](TArray<uint8>& B) { B[5 + 7] = 0x7F, B[5 + 6] = 0xF8; }},
    };
    for (const FCase& Case : Cases)
    {
        TArray<uint8> Broken = Bytes;
        Case.Damage(Broken);
        // Starts out filled, so the empty check proves that a refused decode clears the output.
        TArray<FZorvOp> Out = Ops;
        EXPECT_FALSE(ZorvOpWire::DecodeOps(Broken, Out)) << Case.What;
        EXPECT_TRUE(Out.empty()) << Case.What;
    }
}
