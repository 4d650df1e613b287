/*
 * Reduces a site's rails or belts to a 32-bit fingerprint and handles the text lines that carry
 * it. HashLayout walks the world's spline segments, hashes the chosen kind through HashSegment and
 * folds the results together; TrackLayoutLine and BeltLayoutLine print that as one line.
 * KeepLayoutLine and KeptLayoutLine carry such a line through a file from one process to another,
 * while FindLayoutMessage picks one out of the company messages. WriteBeltListing spells the belts
 * out as text, which shows where two belt fingerprints part.
 */
#include "Zorvane/Test/ZorvAutoTestLayoutHash.h"

#include "Engine/Core/Crc.h"
#include "Engine/Core/FileManager.h"
#include "Engine/Core/HashCombine.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Processing/ZorvConveyor.h"
#include "Zorvane/Rails/ZorvRail.h"
#include "Zorvane/Rails/ZorvSplineSegment.h"
#include "Zorvane/Rails/ZorvLiftRail.h"

#include <algorithm>
#include <cmath>

namespace ZorvAutoTestLayoutHash
{
uint32 HashBlock(int32 X, int32 Y, int32 Z)
{
    uint8 Bytes[12];
    const int32 Values[3] = {X, Y, Z};
    for (int32 I = 0; I < 3; ++I)
    {
        const uint32 V = uint32(Values[I]);
        for (int32 B = 0; B < 4; ++B)
        {
            // Shifting the bytes out keeps the result independent of the machine's byte order: 258
            // gives 2, 1, 0, 0.
            Bytes[I * 4 + B] = uint8(V >> (8 * B));
        }
    }
    return FCrc::MemCrc32Bzip2(Bytes, sizeof(Bytes));
}

uint32 Hash64(int64 Value)
{
    const uint64 Bits = uint64(Value);
    // Values from 0 up to 2^32 - 1 come out unchanged; -1 has both halves full and gives
    // 0xFFFFFFE8.
    return uint32(Bits) + 23u * uint32(Bits >> 32);
}

// The two arguments are not interchangeable, so the order in which HashSegment feeds its values is
// part of the fingerprint. Changing that order makes lines kept earlier stop matching.
uint32 Combine(uint32 A, uint32 C) { return HashCombine(A + 0x9E3779B9u, C); }

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3.
int32 Round(double Value) { return int32(std::floor(Value + 0.5)); }

uint32 HashSegment(const AZorvSplineSegment& Segment, bool bWithKit)
{
    const FTransform Xf = Segment.GetActorTransform();
    const FVector At = Xf.GetLocation();
    uint32 H = HashBlock(Round(At.X), Round(At.Y), Round(At.Z));
    // The yaw is hashed in whole tenths of a degree: 90.04 becomes 900 and 90.06 becomes 901.
    H = Combine(H, Hash64(int64(std::floor(double(Xf.Rotator().Yaw) * 10.0 + 0.5))));
    if (bWithKit)
    {
        const UZorvToolDef* Kit = Segment.SourceTool.Get();
        H = Combine(H, FCrc::Strihash_DEPRECATED(Kit ? Kit->ToolId.ToString() : FString()));
    }
    // Knots are mixed in array order, so the same knots stored in reverse give a different hash.
    for (const FZorvSplineKnot& Knot : Segment.Knots)
    {
        const uint32 P = HashBlock(Round(Knot.P.X * 10.0), Round(Knot.P.Y * 10.0), Round(Knot.P.Z * 10.0));
        const uint32 T = HashBlock(Round(Knot.T.X * 10.0), Round(Knot.T.Y * 10.0), Round(Knot.T.Z * 10.0));
        H = Combine(Combine(H, P), T);
    }
    return H;
}

FString HashLine(const char* Prefix, uint32 Fingerprint, int32 Segments) { return Str::Printf("%s %08x %d", Prefix, Fingerprint, Segments); }
} // namespace ZorvAutoTestLayoutHash

namespace
{
// Lift rails ride on cages and are no part of the track layout.
bool IsLiftRail(const AZorvSplineSegment& Segment)
{
    return Segment.IsA(AZorvLiftRail::StaticClass());
}

// The counters are cleared before the world is tested, so a null world yields zero for the
// fingerprint and both counts. bBelts chooses the filter and also whether the kit id enters the
// hash.
uint32 HashLayout(UWorld* World, bool bBelts, int32& OutSegments, int32& OutPieces)
{
    OutSegments = 0;
    OutPieces = 0;
    uint32 Fingerprint = 0;
    if (!World)
    {
        return 0;
    }
    for (AZorvSplineSegment* Segment : TActorRange<AZorvSplineSegment>(World))
    {
        const bool bBelt = dynamic_cast<AZorvConveyor*>(static_cast<AActor*>(Segment)) != nullptr;
        const bool bTrack = Cast<AZorvRail>(Segment) && !IsLiftRail(*Segment);
        if (bBelts ? !bBelt : !bTrack)
        {
            continue;
        }
        OutSegments += 1;
        OutPieces += int32(Segment->Pieces.size());
        Fingerprint ^= ZorvAutoTestLayoutHash::HashSegment(*Segment, bBelts);
    }
    return Fingerprint;
}

FString VectorText(const FVector& V) { return Str::Printf("X=%.3f Y=%.3f Z=%.3f", V.X, V.Y, V.Z); }
} // namespace

namespace ZorvAutoTest
{
uint32 HashTrackLayout(UWorld* World, int32& OutSegments, int32& OutPieces) { return HashLayout(World, false, OutSegments, OutPieces); }

uint32 HashBeltLayout(UWorld* World, int32& OutSegments, int32& OutPieces) { return HashLayout(World, true, OutSegments, OutPieces); }

void WriteBeltListing(UWorld* World, const FString& FileName)
{
    // Without a world the list stays empty and the file is still written, with no lines in it.
    TArray<FString> Lines;
    if (World)
    {
        for (AZorvSplineSegment* Segment : TActorRange<AZorvSplineSegment>(World))
        {
            if (!dynamic_cast<AZorvConveyor*>(static_cast<AActor*>(Segment)))
            {
                continue;
            }
            const FTransform Xf = Segment->GetActorTransform();
            const UZorvToolDef* Kit = Segment->SourceTool.Get();
            FString Line = Str::Printf("%s yaw %.2f %s cpm %lld:", VectorText(Xf.GetLocation()).c_str(), double(Xf.Rotator().Yaw),
                                       Kit ? Kit->ToolId.ToString().c_str() : "-", (long long)Segment->CostPerMetreCents);
            for (const FZorvSplineKnot& K : Segment->Knots)
            {
                Line += Str::Printf(" (%.2f,%.2f,%.2f|%.2f,%.2f,%.2f)", K.P.X, K.P.Y, K.P.Z, K.T.X, K.T.Y, K.T.Z);
            }
            Lines.push_back(std::move(Line));
        }
    }
    // Actor order can differ between two worlds, so the lines are sorted to make listings
    // comparable. The order is that of text, not of numbers: "X=10.000" comes before "X=9.000".
    std::sort(Lines.begin(), Lines.end(), [](const FString& A, const FString& B) { return Str::CompareIgnoreCase(A, B) < 0; });
    FString Text;
    for (const FString& Line : Lines)
    {
        Text += Line + "\n";
    }
    const FString Folder = FPaths::AutoTestDir();
    FFileManager::Get().MakeDirectory(Folder, true);
    FFileManager::Get().SaveStringToFile(Text, FPaths::Combine(Folder, FPaths::MakeSafeFileName(FileName)));
}

FString TrackLayoutLine(UWorld* World)
{
    int32 Segments = 0;
    // The piece count is needed for the call but is not printed; the line carries the fingerprint
    // and the number of segments.
    int32 Pieces = 0;
    const uint32 Fingerprint = HashTrackLayout(World, Segments, Pieces);
    return ZorvAutoTestLayoutHash::HashLine("TRACKHASH", Fingerprint, Segments);
}

FString BeltLayoutLine(UWorld* World)
{
    int32 Segments = 0;
    int32 Pieces = 0;
    const uint32 Fingerprint = HashBeltLayout(World, Segments, Pieces);
    return ZorvAutoTestLayoutHash::HashLine("BELTHASH", Fingerprint, Segments);
}

FString FindLayoutMessage(const AZorvGameState* GameState, const char* Prefix)
{
    if (!GameState)
    {
        return FString();
    }
    // The added space makes the prefix match a whole word, so "TRACKHASH" does not match a text
    // beginning "TRACKHASHES".
    const FString Lead = FString(Prefix) + " ";
    for (const FZorvCompanyMessage& Message : GameState->RecentMessages)
    {
        if (Str::StartsWith(Message.Text, Lead, ESearchCase::IgnoreCase))
        {
            return Message.Text;
        }
    }
    return FString();
}

FString LayoutLineTail(const FString& Line)
{
    const size_t Space = Line.find(' ');
    // "TRACKHASH 0a1b2c3d 14" becomes "0a1b2c3d 14"; a line without a space comes back whole.
    return Space == FString::npos ? Line : Line.substr(Space + 1);
}

bool KeepLayoutLine(const FString& FileName, const FString& Line)
{
    const FString Folder = FPaths::AutoTestDir();
    FFileManager::Get().MakeDirectory(Folder, true);
    // KeptLayoutLine builds its path the same way and trims the newline added here, so the line
    // reads back equal to the one a world produces.
    return FFileManager::Get().SaveStringToFile(Line + "\n", FPaths::Combine(Folder, FPaths::MakeSafeFileName(FileName)));
}

FString KeptLayoutLine(const FString& FileName)
{
    FString Text;
    if (!FFileManager::Get().LoadFileToString(Text, FPaths::Combine(FPaths::AutoTestDir(), FPaths::MakeSafeFileName(FileName))))
    {
        return FString();
    }
    return FString(Str::Trim(Text));
}
} // namespace ZorvAutoTest
