#pragma once
// ZorvOpBytes: the bytes a tool's terrain edit carries on the wire: a yaw in 1/256 of a turn and
// the five material-class affinities in percent. Every cut (a stroke, a blast) quantises them
// the same way, so host and clients dig the very same shape. Any thread.

#include "Engine/Core/CoreTypes.h"

class UZorvToolDef;

namespace ZorvOpBytes
{
/// Degrees (any range) to 1/256 of a turn, rounded to the nearest step; just below 360 wraps to 0.
uint8 YawToByte(double YawDeg);
/// The tool's ClassAffinity for Loose, Soft, Rock, Hard and Special as percent (1.0 when the
/// tool names no factor for a class), rounded and clamped to 0..255.
void QuantiseAffinity(const UZorvToolDef& Tool, uint8 OutQ[5]);
} // namespace ZorvOpBytes
