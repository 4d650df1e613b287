#include "ZorvContent/Icons/ZorvIconTexture.h"
#include "ZorvContent/Icons/ZorvTitleLogo.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Core/Crc.h"
#include "Engine/Image/ImageUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Inked pixels (alpha over a quarter) in the columns [X0, X1) and rows [Y0, Y1).
int32 InkIn(const FImage& Picture, int32 X0, int32 X1, int32 Y0, int32 Y1)
{
    int32 N = 0;
    for (int32 Y = Y0; Y < Y1; ++Y)
    {
        for (int32 X = X0; X < X1; ++X)
        {
            N += Picture.At(X, Y)[3] > 64 ? 1 : 0;
        }
    }
    return N;
}
} // namespace

TEST(ZorvTitleLogo, TheLogoLoadsByItsPathAndKeepsWithinThePiecesTheTitleCuts)
{
    ZorvTitleLogo::PaintAhead();
    const UZorvIconTexture* Logo =
        Cast<UZorvIconTexture>(FAssetRegistry::Get().LoadObjectByPath("/Game/Zorvane/UI/T_Logo_Zorvane.T_Logo_Zorvane"));
    ASSERT_TRUE(Logo && Logo->Texture);
    const FImage& Picture = Logo->Texture->GetImage();
    ASSERT_EQ(Picture.Width, 1024);
    ASSERT_EQ(Picture.Height, 512);
    if (const char* Path = std::getenv("ZORV_LOGO_SHOT"))
    {
        FImageUtils::SavePngFile(Picture, Path);
    }
    // Painted ahead on a worker or on the load: the same bytes.
    const FImage Again = ZorvTitleLogo::Paint();
    EXPECT_EQ(FCrc::MemCrc32(Again.Pixels.data(), int64(Again.Pixels.size())), FCrc::MemCrc32(Picture.Pixels.data(), int64(Picture.Pixels.size())));

    // The title shows 0.132..0.868 across and 0.055..0.922 down: nothing lies outside.
    const int32 Left = 135, Right = 889, Top = 28, Bottom = 472;
    EXPECT_EQ(InkIn(Picture, 0, Left, 0, 512) + InkIn(Picture, Right, 1024, 0, 512), 0);
    EXPECT_EQ(InkIn(Picture, 0, 1024, 0, Top) + InkIn(Picture, 0, 1024, Bottom, 512), 0);
    // Each piece holds its letters; only the middle one reaches up with the headframe.
    const int32 Pieces[4] = {135, 433, 609, 889};
    for (int32 I = 0; I < 3; ++I)
    {
        SCOPED_TRACE(I);
        EXPECT_GT(InkIn(Picture, Pieces[I], Pieces[I + 1], 240, 400), (Pieces[I + 1] - Pieces[I]) * 160 / 4) << "letters";
        EXPECT_GT(InkIn(Picture, Pieces[I], Pieces[I + 1], 404, 462), (Pieces[I + 1] - Pieces[I]) * 58 * 3 / 4) << "the ground under them";
        const int32 Above = InkIn(Picture, Pieces[I], Pieces[I + 1], Top, 220);
        if (I == 1)
        {
            EXPECT_GT(Above, 3000) << "the headframe and its wheel";
        }
        else
        {
            EXPECT_EQ(Above, 0);
        }
    }
    // No letter is cut where the pieces part: the columns there hold only the ground.
    for (const int32 X : {433, 609})
    {
        EXPECT_EQ(InkIn(Picture, X - 2, X + 2, Top, 400), 0) << X;
    }
    // The head of the word is cream, its tail wears the ground's beds: the foot of the Z's
    // lower bar against the A's left foot, in the lowest of the four bands.
    const uint8* Head = Picture.At(175, 390);
    const uint8* Tail = Picture.At(625, 390);
    EXPECT_GT(int32(Head[0]), 220) << "cream";
    EXPECT_LT(int32(Tail[0]), 120) << "slate";
}
