#pragma once
// Binary archives over byte arrays, little-endian. The reader never reads past its end: a
// short or malformed input sets the error flag, and every later read fails and yields zeros.

#include "Engine/Core/CoreTypes.h"

#include <cstring>
#include <type_traits>

class FArchiveWriter
{
public:
    explicit FArchiveWriter(TArray<uint8>& InBytes) : Bytes(InBytes) {}

    void WriteBytes(const void* Data, size_t Size)
    {
        const uint8* Src = static_cast<const uint8*>(Data);
        Bytes.insert(Bytes.end(), Src, Src + Size);
    }
    template <typename T> void Write(T Value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        WriteBytes(&Value, sizeof(T));
    }
    /// Length (int32) then the UTF-8 bytes.
    void WriteString(FStringView Text)
    {
        Write<int32>(static_cast<int32>(Text.size()));
        WriteBytes(Text.data(), Text.size());
    }
    size_t Tell() const { return Bytes.size(); }
    /// Overwrites an int32 written earlier (sizes known only afterwards).
    void PatchInt32(size_t Offset, int32 Value) { std::memcpy(Bytes.data() + Offset, &Value, sizeof(Value)); }

private:
    TArray<uint8>& Bytes;
};

class FArchiveReader
{
public:
    FArchiveReader(const uint8* InData, size_t InSize) : Data(InData), Size(InSize) {}
    explicit FArchiveReader(const TArray<uint8>& InBytes) : Data(InBytes.data()), Size(InBytes.size()) {}

    bool ReadBytes(void* Out, size_t Count)
    {
        if (bError || Count > Size - Pos)
        {
            bError = true;
            std::memset(Out, 0, Count);
            return false;
        }
        std::memcpy(Out, Data + Pos, Count);
        Pos += Count;
        return true;
    }
    template <typename T> T Read()
    {
        static_assert(std::is_trivially_copyable_v<T>);
        T Value{};
        ReadBytes(&Value, sizeof(T));
        return Value;
    }
    /// Reads a string written by WriteString; longer than MaxLength is an error.
    bool ReadString(FString& Out, size_t MaxLength = 1u << 24)
    {
        const int32 Length = Read<int32>();
        if (bError || Length < 0 || static_cast<size_t>(Length) > MaxLength || static_cast<size_t>(Length) > Size - Pos)
        {
            bError = true;
            Out.clear();
            return false;
        }
        Out.assign(reinterpret_cast<const char*>(Data + Pos), static_cast<size_t>(Length));
        Pos += static_cast<size_t>(Length);
        return true;
    }
    /// True when Count more bytes are there (used to refuse absurd element counts early).
    bool HasBytes(size_t Count) const { return !bError && Count <= Size - Pos; }
    size_t Tell() const { return Pos; }
    size_t TotalSize() const { return Size; }
    size_t Remaining() const { return bError ? 0 : Size - Pos; }
    /// Moves to an absolute offset within the data; beyond the end is an error.
    bool Seek(size_t Offset)
    {
        if (Offset > Size)
        {
            bError = true;
            return false;
        }
        Pos = Offset;
        return true;
    }
    bool IsError() const { return bError; }
    /// A reader over the next Count bytes (which this reader does not consume).
    FArchiveReader SubReader(size_t Count) const
    {
        if (bError || Count > Size - Pos)
        {
            FArchiveReader Empty(nullptr, 0);
            Empty.bError = true;
            return Empty;
        }
        return FArchiveReader(Data + Pos, Count);
    }
    void SetError() { bError = true; }
    /// Clears the error flag (after a nested value failed and was skipped by its size).
    void ClearError() { bError = false; }

private:
    const uint8* Data = nullptr;
    size_t Size = 0;
    size_t Pos = 0;
    bool bError = false;
};
