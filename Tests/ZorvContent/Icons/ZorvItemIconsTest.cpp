#include "ZorvContent/Icons/ZorvIconTexture.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Core/Crc.h"

#include <gtest/gtest.h>

namespace
{
uint32 PictureCrc(const FString& Id)
{
    const FString Path = "/Game/Zorvane/UI/Icons/T_Icon_" + Id + ".T_Icon_" + Id;
    const UZorvIconTexture* Icon = Cast<UZorvIconTexture>(FAssetRegistry::Get().LoadObjectByPath(Path));
    if (!Icon || !Icon->Texture)
    {
        ADD_FAILURE() << "no icon " << Id;
        return 0;
    }
    const FImage& Picture = Icon->Texture->GetImage();
    EXPECT_EQ(Picture.Width, UZorvIconTexture::Size);
    return FCrc::MemCrc32(Picture.Pixels.data(), int64(Picture.Pixels.size()));
}
} // namespace

TEST(ZorvItemIcons, ToolIconsPaintedAheadAreTakenByTheirFirstLoadAndLookTheSame)
{
    // Painted on its load, before anything was painted ahead.
    EXPECT_EQ(PictureCrc("Pickaxe"), 0x80414c82u);
    UZorvIconTexture::PaintToolIconsAhead();
    const int32 Waiting = UZorvIconTexture::CountToolIconsPaintedAhead();
    EXPECT_GT(Waiting, 100) << "every tool icon not loaded yet";
    // Painted on a worker, taken by its first load: the same picture as painted on the load.
    EXPECT_EQ(PictureCrc("Shovel"), 0x6796f17du);
    EXPECT_EQ(UZorvIconTexture::CountToolIconsPaintedAhead(), Waiting - 1);
    // A second load is the same object; a second call paints nothing more.
    EXPECT_EQ(PictureCrc("Shovel"), PictureCrc("Shovel"));
    UZorvIconTexture::PaintToolIconsAhead();
    EXPECT_EQ(UZorvIconTexture::CountToolIconsPaintedAhead(), Waiting - 1);
}
