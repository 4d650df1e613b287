/*
 * Checks Base64 encoding against known pairs and a round trip over all byte values, and that
 * decoding is strict.
 */
#include "Engine/Core/Base64.h"

#include <gtest/gtest.h>

TEST(Base64Test, KnownEncodingsRoundTrip)
{
    struct FCase
    {
        const char* Plain;
        const char* Encoded;
    };
    const FCase Cases[] = {{"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
                           {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(FBase64::Encode(FStringView(C.Plain)), C.Encoded);
        EXPECT_EQ(FBase64::DecodeToString(C.Encoded), FString(C.Plain));
    }
    TArray<uint8> All(256);
    for (int32 i = 0; i < 256; ++i)
    {
        All[i] = uint8(255 - i);
    }
    TArray<uint8> Back;
    ASSERT_TRUE(FBase64::Decode(FBase64::Encode(All), Back));
    EXPECT_EQ(Back, All);
    // The bits split into 62, 63 and 60, which brings in both special characters.
    EXPECT_EQ(FBase64::Encode(TArray<uint8>{0xFB, 0xFF}), "+/8=");
}

TEST(Base64Test, MalformedInputIsRejected)
{
    // "Zh==" has the right shape but leaves non-zero bits under the padding, where "Zg==" has
    // zeros.
    for (const char* Bad : {"Zg", "Zg=", "Zm9v\n", "Zm 9v", "Z===", "=Zm9", "Zm=v", "Zm9v====", "Zh==", "Zm9=",
                            "Zm-v", "Zm9v\xC3\xA4"})
    {
        // Filled beforehand to show that a failed decode empties the output.
        TArray<uint8> Out{1, 2, 3};
        EXPECT_FALSE(FBase64::Decode(Bad, Out)) << Bad;
        EXPECT_TRUE(Out.empty()) << Bad;
    }
}
