#include "Engine/Core/ProjectSettings.h"

#ifndef ZORV_CONTENT_DIR
#define ZORV_CONTENT_DIR "Content"
#endif

namespace
{
FProjectSettings& Current()
{
    static FProjectSettings Settings;
    return Settings;
}
} // namespace

FProjectSettings::FProjectSettings()
    : DefaultContentDir(ZORV_CONTENT_DIR)
{
    // The setup script installs these faces under the names their packages use; a
    // hand-installed TrueType file with the family's usual name works as well.
    Fonts = {
        {"FF_AlfaSlabOne", {"alfa-slab-one-latin-400-normal.woff2", "AlfaSlabOne-Regular.ttf"}},
        {"FF_BarlowCondensed_SemiBold", {"barlow-condensed-latin-600-normal.woff2", "BarlowCondensed-SemiBold.ttf"}},
        {"FF_BarlowCondensed_ExtraBold", {"barlow-condensed-latin-800-normal.woff2", "BarlowCondensed-ExtraBold.ttf"}},
        {"FF_BarlowCondensed_Medium", {"barlow-condensed-latin-500-normal.woff2", "BarlowCondensed-Medium.ttf"}},
        {"FF_Barlow_Medium", {"barlow-latin-500-normal.woff2", "Barlow-Medium.ttf"}},
        // Coustard Black when installed; otherwise Alfa Slab One, the closest heavy slab face we ship.
        {"FF_Coustard_Black",
         {"coustard-latin-900-normal.woff2", "Coustard-Black.ttf", "alfa-slab-one-latin-400-normal.woff2", "AlfaSlabOne-Regular.ttf"}},
        {"FF_SpecialElite", {"special-elite-latin-400-normal.woff2", "SpecialElite-Regular.ttf"}},
        {"FF_PermanentMarker", {"permanent-marker-latin-400-normal.woff2", "PermanentMarker-Regular.ttf"}},
    };
}

const FProjectSettings& FProjectSettings::Get() { return Current(); }

void FProjectSettings::Set(FProjectSettings Settings) { Current() = std::move(Settings); }
