#pragma once
// The bytes of a save file with its save time replaced by a fixed one of the same length, so
// two saves of one site made at different times compare equal (and sealed again, so the
// check at the end still matches).

#include "Engine/Core/CoreTypes.h"
#include "Zorvane/Save/ZorvSaveCheck.h"
#include "Zorvane/Save/ZorvSaveGame.h"
#include "Zorvane/Save/ZorvSiteList.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace ZorvSaveBytes
{
inline TArray<uint8> WithFixedSaveTime(TArray<uint8> Bytes)
{
    UZorvSaveGame* Record = ZorvSiteList::ReadSaveFile(Bytes, "pinned");
    EXPECT_NE(Record, nullptr);
    if (!Record)
    {
        return Bytes;
    }
    const FString Stamp = Record->SavedAtUtc;
    Record->MarkAsGarbage();
    const FString Fixed = "2026-12-19T00:00:00.000Z";
    EXPECT_EQ(Stamp.size(), Fixed.size()) << Stamp;
    const auto At = std::search(Bytes.begin(), Bytes.end(), Stamp.begin(), Stamp.end());
    EXPECT_NE(At, Bytes.end());
    if (At != Bytes.end() && Stamp.size() == Fixed.size())
    {
        std::copy(Fixed.begin(), Fixed.end(), At);
    }
    // The check at the end covers the save time too: seal the pinned bytes again.
    int64 PayloadBytes = 0;
    EXPECT_EQ(ZorvSaveCheck::Open(Bytes, PayloadBytes), EZorvSaveCheck::Damaged) << "the stamp lies inside the checked bytes";
    Bytes.resize(Bytes.size() - ZorvSaveCheck::FooterBytes);
    ZorvSaveCheck::Seal(Bytes);
    return Bytes;
}
} // namespace ZorvSaveBytes
