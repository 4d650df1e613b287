#pragma once
// The wire form of terrain edits: how a frame's batch of FZorvOp travels from the server to the
// clients. Every field is written bit-exact (floats and doubles by their bit patterns), so a
// client applies exactly the edit the server applied.

#include "Engine/Core/CoreTypes.h"
#include "ZorvTerrain/Public/ZorvOp.h"

namespace ZorvOpWire
{
/// Bytes of one encoded edit.
inline constexpr int32 OpBytes = 4 + 1 + 24 + 4 + 1 + 24 + 1 + 1 + 4 + 4 + 1 + 1 + 5 + 1 + 4;
/// Most edits one batch may carry (a frame holds far fewer).
inline constexpr int32 MaxOpsPerBatch = 65536;

/// Replaces OutBytes with the encoding of Ops (their order kept). Any thread.
void EncodeOps(const TArray<FZorvOp>& Ops, TArray<uint8>& OutBytes);
/// Decodes a batch into OutOps (replaced). False, with OutOps empty, when the bytes are not a
/// whole number of edits, hold too many, or carry an unknown mode or a non-finite number.
bool DecodeOps(const TArray<uint8>& Bytes, TArray<FZorvOp>& OutOps);
} // namespace ZorvOpWire
