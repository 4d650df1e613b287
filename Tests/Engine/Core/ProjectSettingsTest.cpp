#include "Engine/Core/ProjectSettings.h"

#include <gtest/gtest.h>

// Without the launcher the engine keeps the game's own names and places, so tests and users see
// the same files as before the names became settings.
TEST(ProjectSettings, DefaultsAreTheGamesNamesAndPlaces)
{
    const FProjectSettings Defaults;
    const struct
    {
        FString Value;
        const char* Expected;
    } Cases[] = {
        {Defaults.Name, "Zorvane"},
        {Defaults.DataFolder, "zorvane"},
        {Defaults.LogFileName(), "Zorvane.log"},
        {Defaults.LogBackupPrefix(), "Zorvane-backup-"},
        {Defaults.MapsFolder(), "Zorvane/Maps"},
        {Defaults.FontAssetFolder(), "/Game/Zorvane/UI/Fonts/"},
        {Defaults.DefaultMap, "/Game/Zorvane/Maps/L_Menu"},
        {Defaults.WindowTitle, "ZORVANE"},
        {Defaults.ContentDirVariable, "ZORV_CONTENT_DIR"},
        {Defaults.FontDirVariable, "ZORV_FONT_DIR"},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(Case.Value, Case.Expected);
    }
    ASSERT_EQ(Defaults.Fonts.size(), 8u);
    EXPECT_EQ(Defaults.Fonts[4].Asset, "FF_Barlow_Medium");
    EXPECT_EQ(Defaults.Fonts[4].Files, (TArray<FString>{"barlow-latin-500-normal.woff2", "Barlow-Medium.ttf"}));
}
