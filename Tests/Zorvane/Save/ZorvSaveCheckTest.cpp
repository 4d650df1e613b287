// The check at the end of a site save file: what the writer seals, the reader tells apart.

#include "Zorvane/Save/ZorvSaveCheck.h"

#include <gtest/gtest.h>

namespace
{
TEST(ZorvSaveCheck, SealAppendsTheCrcTheLengthAndTheTag)
{
    const FString Text = "123456789";
    TArray<uint8> Bytes(Text.begin(), Text.end());
    ZorvSaveCheck::Seal(Bytes);
    // CRC-32 of "123456789" is 0xCBF43926; then 9 and "ZCRC", all little-endian.
    const TArray<uint8> Footer(Bytes.begin() + 9, Bytes.end());
    EXPECT_EQ(Footer, (TArray<uint8>{0x26, 0x39, 0xF4, 0xCB, 9, 0, 0, 0, 'Z', 'C', 'R', 'C'}));
    int64 Payload = -1;
    EXPECT_EQ(ZorvSaveCheck::Open(Bytes, Payload), EZorvSaveCheck::Sealed);
    EXPECT_EQ(Payload, 9);
}

TEST(ZorvSaveCheck, AnyFlippedBitOfASealedFileIsDamageOrAFileWithoutTheCheck)
{
    const FString Text = "GVAS and the record after it";
    TArray<uint8> Sealed(Text.begin(), Text.end());
    ZorvSaveCheck::Seal(Sealed);
    for (size_t Byte = 0; Byte < Sealed.size(); ++Byte)
    {
        for (int32 Bit = 0; Bit < 8; ++Bit)
        {
            TArray<uint8> Flipped = Sealed;
            Flipped[Byte] ^= uint8(1 << Bit);
            int64 Payload = -1;
            const EZorvSaveCheck Check = ZorvSaveCheck::Open(Flipped, Payload);
            if (Byte >= Sealed.size() - 4)
            {
                // The tag itself: the file no longer claims a check; its record is whole.
                EXPECT_EQ(Check, EZorvSaveCheck::Unsealed) << Byte << ":" << Bit;
                EXPECT_EQ(Payload, int64(Sealed.size()));
            }
            else
            {
                EXPECT_EQ(Check, EZorvSaveCheck::Damaged) << Byte << ":" << Bit;
                EXPECT_EQ(Payload, 0);
            }
        }
    }
}

TEST(ZorvSaveCheck, FilesWithoutTheCheckAreReadWhole)
{
    const TArray<TArray<uint8>> Files = {
        {},
        {'G', 'V', 'A', 'S'},
        {'G', 'V', 'A', 'S', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
        {'Z', 'C', 'R', 'C'}, // the tag alone, shorter than a footer
    };
    for (const TArray<uint8>& Bytes : Files)
    {
        int64 Payload = -1;
        EXPECT_EQ(ZorvSaveCheck::Open(Bytes, Payload), EZorvSaveCheck::Unsealed) << Bytes.size();
        EXPECT_EQ(Payload, int64(Bytes.size()));
    }
    // A footer whose length does not fit the file is damage, even with a matching CRC of nothing.
    TArray<uint8> Short = {0, 0, 0, 0, 5, 0, 0, 0, 'Z', 'C', 'R', 'C'};
    int64 Payload = -1;
    EXPECT_EQ(ZorvSaveCheck::Open(Short, Payload), EZorvSaveCheck::Damaged);
}
} // namespace
