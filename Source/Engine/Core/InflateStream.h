#pragma once
// FInflateStream: a zlib stream inflated piece by piece, as the reader asks for bytes, so a
// stream that declares (or really holds) far more than its reader wants never becomes one
// large allocation. Corrupt or truncated input ends the stream with Failed(); nothing is ever
// written past the caller's buffer. One stream per thread; any thread.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Compression.h"

#include <memory>

class FInflateStream
{
public:
    /// Inflates the stream in In (InSize bytes, not owned: it must outlive this object).
    FInflateStream(const void* In, int64 InSize, ECompressionFormat Format = ECompressionFormat::Zlib);
    ~FInflateStream();
    FInflateStream(const FInflateStream&) = delete;
    FInflateStream& operator=(const FInflateStream&) = delete;

    /// Inflates up to Count bytes into Out; returns how many were produced. Fewer than Count
    /// only at the end of the stream or on a failure.
    int64 Read(uint8* Out, int64 Count);
    /// The stream reached its proper end (its checksum included).
    bool Ended() const { return bEnded; }
    /// The input is no valid stream, or ends before the stream does.
    bool Failed() const { return bFailed; }

private:
    struct FState;
    std::unique_ptr<FState> State;
    bool bEnded = false;
    bool bFailed = false;
};
