#pragma once
// Fingerprints of a site's line layout, so two copies of the site (a host and its client, or
// one process before a save and after the load) can be compared in one line: "TRACKHASH %08x %d"
// or "BELTHASH %08x %d". Each covered segment hashes its world location (1 cm), yaw (0.1
// degree), a belt's kit id (case-insensitive) and every knot's point and tangent (1 mm); the
// layout is the XOR of its segments, so actor order does not matter and two identical segments
// cancel (both still count). Computed from replicated state only. Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/MathFwd.h"

class AZorvGameState;
class AZorvSplineSegment;
class UWorld;

namespace ZorvAutoTestLayoutHash
{
/// CRC-32/BZIP2 of the 12 little-endian bytes of three signed 32-bit integers (X, Y, Z).
uint32 HashBlock(int32 X, int32 Y, int32 Z);
/// A signed 64-bit integer: its low 32 bits plus 23 times its high 32 bits, wrapping.
uint32 Hash64(int64 Value);
/// The lookup2 mix of a = A + 0x9E3779B9, b = 0x9E3779B9, c = C; returns c.
uint32 Combine(uint32 A, uint32 C);
/// Nearest integer, halves up (floor(v + 0.5)).
int32 Round(double Value);
/// One segment's hash; bWithKit adds its kit's id (the empty text without a kit).
uint32 HashSegment(const AZorvSplineSegment& Segment, bool bWithKit);
/// The host's line for a fingerprint: "<Prefix> %08x %d".
FString HashLine(const char* Prefix, uint32 Fingerprint, int32 Segments);
} // namespace ZorvAutoTestLayoutHash

namespace ZorvAutoTest
{
/// Every track rail of World except lift rails; OutSegments and OutPieces count them and their
/// pieces. 0 for an empty layout.
uint32 HashTrackLayout(UWorld* World, int32& OutSegments, int32& OutPieces);
/// Every conveyor belt of World (incline belts included), with their kit ids.
uint32 HashBeltLayout(UWorld* World, int32& OutSegments, int32& OutPieces);
/// Writes one line per belt, "<location> yaw %.2f <kit or -> cpm %lld:" and " (P|T)" per knot,
/// sorted without regard to case, to AutoTest/<FileName> in the saved folder. An unwritable
/// file is not reported.
void WriteBeltListing(UWorld* World, const FString& FileName);
inline void WriteBeltList(UWorld* World, const FString& FileName) { WriteBeltListing(World, FileName); }

/// The world's track line, "TRACKHASH %08x %d" (fingerprint and rails), and belt line,
/// "BELTHASH %08x %d" (fingerprint and belts): what a host posts and a save keeps.
FString TrackLayoutLine(UWorld* World);
FString BeltLayoutLine(UWorld* World);
/// The first of the site's recent company messages that begins with Prefix and a space, in
/// any letter case; empty while none has come.
FString FindLayoutMessage(const AZorvGameState* GameState, const char* Prefix);
/// A layout line without its first word ("%08x %d"), for a check's label.
FString LayoutLineTail(const FString& Line);
/// Keeps a layout line in AutoTest/<FileName> for the process that loads the site; whether it
/// was written.
bool KeepLayoutLine(const FString& FileName, const FString& Line);
/// The line kept in AutoTest/<FileName>; empty when there is none.
FString KeptLayoutLine(const FString& FileName);
} // namespace ZorvAutoTest
