/*
 * Builds the table of seven site traits and answers lookups by index, by key or by bit mask.
 * BuildTable fills the rows, Get keeps the result for the life of the program, and the other
 * lookups read that one copy through Get or Count. A mask is tested by shifting 1 by the row's
 * index, so a row's position in the table is its identity.
 */
#include "Zorvane/Site/ZorvSitePresets.h"

#include "Engine/Core/StringUtil.h"

namespace ZorvSitePresets
{
namespace
{
TArray<FZorvSitePreset> BuildTable()
{
    // The array gets its full size up front, so the references taken below stay valid; growing it
    // while one is held could move the rows. A field that a row doesn't set keeps the struct's
    // neutral default.
    TArray<FZorvSitePreset> Rows(7);

    FZorvSitePreset& RichCopper = Rows[0];
    RichCopper.Key = "RichCopper";
    RichCopper.Label = "RICH COPPER";
    RichCopper.Blurb = "Copper rock runs thick and long through the limestone and granite.";
    RichCopper.VeinMaterial = FName("CopperRock");
    RichCopper.VeinThresholdAdd = -0.025f;
    RichCopper.VeinElongateScale = 1.3f;

    FZorvSitePreset& WetKarst = Rows[1];
    WetKarst.Key = "WetKarst";
    WetKarst.Label = "WET KARST";
    WetKarst.Blurb = "The limestone is riddled with caves, and the Grotto's lake runs long.";
    WetKarst.KarstChambers = 4;
    WetKarst.GrottoScale = 1.35f;
    WetKarst.ExtraWetBandsM = {FVector2D(52.0, 53.5), FVector2D(68.0, 69.5), FVector2D(81.0, 82.5)};

    FZorvSitePreset& HardShield = Rows[2];
    HardShield.Key = "HardShield";
    HardShield.Label = "HARD SHIELD";
    HardShield.Blurb = "The granite starts ten metres early. Bring a mattock.";
    // The shift raises the bottom of the limestone, so the granite starts earlier because the bed
    // above it ends sooner.
    HardShield.StratumMaterial = FName("Limestone");
    HardShield.StratumShiftM = -10.f;

    FZorvSitePreset& Lucky = Rows[3];
    Lucky.Key = "Lucky";
    Lucky.Label = "LUCKY GROUND";
    Lucky.Blurb = "Finds turn up more often than the survey promised.";
    Lucky.FindsFactor = 1.6f;

    FZorvSitePreset& Broken = Rows[4];
    Broken.Key = "BrokenGround";
    Broken.Label = "BROKEN GROUND";
    Broken.Blurb = "Faults everywhere: the beds jump metres across a single crack.";
    Broken.MinFaultsFloor = 2;
    Broken.MaxFaultsFloor = 4;
    Broken.FaultThrowFloorM = 6.f;

    FZorvSitePreset& ThickCoal = Rows[5];
    ThickCoal.Key = "ThickCoal";
    ThickCoal.Label = "THICK COAL";
    ThickCoal.Blurb = "Fat coal seams through the sandstone. Fuel is cheap this year.";
    ThickCoal.VeinMaterial = FName("CoalSeam");
    ThickCoal.VeinThresholdAdd = -0.04f;
    ThickCoal.VeinFlattenScale = 0.7f;

    FZorvSitePreset& Buckled = Rows[6];
    Buckled.Key = "Buckled";
    Buckled.Label = "BUCKLED BEDS";
    Buckled.Blurb = "Big folds and a steep tilt. The layers never sit still.";
    Buckled.FoldAmplitudeScale = 1.35f;
    Buckled.DipScale = 1.6f;
    return Rows;
}
} // namespace

const TArray<FZorvSitePreset>& Get()
{
    // A function-local static is initialised once, thread-safely, on first use.
    static const TArray<FZorvSitePreset> Table = BuildTable();
    return Table;
}

int32 Count() { return static_cast<int32>(Get().size()); }

const FZorvSitePreset& At(int32 Index)
{
    // The struct's default Weight is 1, so the empty row sets 0 to keep it out of any roll.
    static const FZorvSitePreset Empty = [] { FZorvSitePreset Row; Row.Weight = 0.f; return Row; }();
    return Index >= 0 && Index < Count() ? Get()[static_cast<size_t>(Index)] : Empty;
}

int32 IndexOf(FStringView Key)
{
    for (int32 Index = 0; Index < Count(); ++Index)
    {
        if (Str::EqualsIgnoreCase(Get()[static_cast<size_t>(Index)].Key, Key))
        {
            return Index;
        }
    }
    return -1;
}

bool HasTrait(int32 Traits, FStringView Key)
{
    const int32 Index = IndexOf(Key);
    // The index is tested first because shifting by -1 is undefined; an unknown key gives false.
    return Index >= 0 && (Traits & (1 << Index)) != 0;
}

float FindsFactorOf(int32 Traits)
{
    float Factor = 1.0f;
    for (int32 Index = 0; Index < Count(); ++Index)
    {
        if (Traits & (1 << Index))
        {
            // Rows without a factor of their own hold 1.0 and change nothing: mask 9 (rows 0 and
            // 3) gives 1.0 * 1.6 = 1.6.
            Factor *= Get()[static_cast<size_t>(Index)].FindsFactor;
        }
    }
    return Factor;
}
} // namespace ZorvSitePresets
