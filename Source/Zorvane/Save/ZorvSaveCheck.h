#pragma once
// ZorvSaveCheck: the integrity check at the end of a site save file. The writer seals the
// serialised record with a 12-byte footer: the CRC-32 of every byte before it (uint32,
// little-endian), the number of those bytes (uint32, little-endian) and the tag "ZCRC". The
// reader opens the file through Open: a sealed file whose length or CRC does not match is
// damaged and must not be loaded. Files of earlier builds carry no footer; they are read as
// they are and sealed by the next save of their slot. A lost footer or a damaged tag would make
// a sealed file look like one of those, so the record itself says it was sealed too
// (UZorvSaveGame::SealMark holds RecordSealMark) and the reader refuses such a record without
// a footer. Pure; any thread.

#include "Engine/Core/CoreTypes.h"

enum class EZorvSaveCheck : uint8
{
    /// The footer is there and matches: the payload is what the writer wrote.
    Sealed,
    /// No footer (a file of an earlier build): the whole file is the payload.
    Unsealed,
    /// A footer whose length or CRC does not match the bytes before it.
    Damaged,
};

namespace ZorvSaveCheck
{
/// Bytes of the footer Seal appends.
constexpr int64 FooterBytes = 12;
/// What a sealed record keeps to say so: "ZCRC" read as a little-endian number.
constexpr int32 RecordSealMark = 0x4352435A;

/// Appends the footer over Bytes as they are.
void Seal(TArray<uint8>& Bytes);
/// What Bytes hold; OutPayloadBytes is how many leading bytes are the record (all of them
/// unless sealed, 0 when damaged).
EZorvSaveCheck Open(const TArray<uint8>& Bytes, int64& OutPayloadBytes);
} // namespace ZorvSaveCheck
