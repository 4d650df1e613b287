#include "Zorvane/Player/ZorvLook.h"

#include "Engine/Core/StringUtil.h"

namespace
{
void ClampIndex(uint8& Index, uint8 Count)
{
    if (Index >= Count)
    {
        Index = 0;
    }
}
} // namespace

void FZorvLook::Sanitize(FZorvLook& Look)
{
    ClampIndex(Look.Skin, 8);
    ClampIndex(Look.Shirt, 10);
    ClampIndex(Look.Trousers, 8);
    ClampIndex(Look.HairColor, 9);
    ClampIndex(Look.Hair, 6);
    ClampIndex(Look.FacialHair, 7);
    ClampIndex(Look.Hat, 16);
    ClampIndex(Look.Eyewear, 5);
    ClampIndex(Look.Extra, 6);
    ClampIndex(Look.Face, 4);
    ClampIndex(Look.Outfit, 7);
    FString Name(Str::Trim(Str::StripControlChars(Look.DisplayName)));
    if (Name.size() > 16)
    {
        // Cut on a character boundary so the name stays valid UTF-8.
        size_t Cut = 16;
        while (Cut > 0 && (static_cast<unsigned char>(Name[Cut]) & 0xC0) == 0x80)
        {
            --Cut;
        }
        Name.resize(Cut);
    }
    Look.DisplayName = Name;
}

void FZorvLook::DeclareProperties(TPropertyBuilder<FZorvLook>& P)
{
    ZPROP(P, Skin);
    ZPROP(P, Shirt);
    ZPROP(P, Trousers);
    ZPROP(P, HairColor);
    ZPROP(P, Hair);
    ZPROP(P, FacialHair);
    ZPROP(P, Hat);
    ZPROP(P, Eyewear);
    ZPROP(P, Extra);
    ZPROP(P, Face);
    ZPROP(P, Outfit);
    ZPROP(P, DisplayName);
}
