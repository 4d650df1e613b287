// "T_Icon_<ToolId>" and "T_Icon_Res_<ResourceId>": the item icons of the hotbar, the catalog and
// the journal, one small flat drawing per tool and resource of the content set, plus
// "T_Icon_Generic" for anything new. A tool is drawn as what it is (a shovel's handle and
// blade, a bucket, a drill, dynamite sticks, an upgrade card, a machine's gear); a resource as
// a rough lump, an ingot, a heap of concentrate, a cut crystal or a fossil in its own colours.

#include "Engine/Core/StringUtil.h"
#include "Engine/Core/Tasks/Task.h"
#include "ZorvContent/Icons/ZorvIconPainter.h"
#include "ZorvContent/Icons/ZorvIconTexture.h"
#include "ZorvContent/ZorvContentModule.h"
#include "ZorvContent/ZorvMeshColours.h"

#include <algorithm>
#include <cmath>

namespace
{
using V = FVector2D;

using ZorvMeshColours::Card;
using ZorvMeshColours::DarkSteelBlue;
using ZorvMeshColours::InkBlack;
using ZorvMeshColours::RedStick;
using ZorvMeshColours::SteelPale;
using ZorvMeshColours::WoodDark;
using ZorvMeshColours::YellowOrange;

// The enum is scoped because Card is also a colour brought into this namespace by a using
// declaration, and a plain enum would clash with it. DrawTool has a case for each kind and no
// default, so a new kind without its own case would get no shapes at all.
enum class EIconKind : uint8
{
    Shovel, Pick, Bucket, Drill, Explosive, Card, Rake, Canister, Cart, Ladder, Beam, Lamp, Bot, Scanner, Machine, Generic,
};

// Finds a word anywhere in an id, whatever its case: "Barrow" has to match "Wheelbarrow". Short
// words also match inside longer ones, so the order of the tests built on this matters.
bool Has(FStringView Id, FStringView Word)
{
    return Str::Contains(Id, Word, ESearchCase::IgnoreCase);
}

// Sorts a tool id into a drawing by the first rule whose word it contains. "BucketCart" holds two
// of the words and becomes a bucket, because "Bucket" is tried before "Cart".
EIconKind KindOf(FStringView Id)
{
    struct FRule
    {
        const char* Word;
        EIconKind Kind;
    };
    // The card words stay at the top because upgrade ids also name the thing they improve:
    // "UpgBot1" would come out as a bot and "CardShovelEdge1" as a shovel if those rules came
    // first. Check a new word against all of ToolIds for ids that hold it by accident.
    static const FRule Rules[] = {
        {"Card", EIconKind::Card}, {"Upg", EIconKind::Card}, {"Shovel", EIconKind::Shovel}, {"Spade", EIconKind::Shovel},
        {"Pick", EIconKind::Pick}, {"Mattock", EIconKind::Pick}, {"Bucket", EIconKind::Bucket}, {"Bin", EIconKind::Bucket},
        {"Silo", EIconKind::Bucket}, {"Drill", EIconKind::Drill}, {"hammer", EIconKind::Drill}, {"Breaker", EIconKind::Drill},
        {"Lance", EIconKind::Drill}, {"Compactor", EIconKind::Drill}, {"Dynamite", EIconKind::Explosive}, {"Charge", EIconKind::Explosive},
        {"Blasting", EIconKind::Explosive}, {"Rake", EIconKind::Rake}, {"Canister", EIconKind::Canister}, {"Cart", EIconKind::Cart},
        {"Barrow", EIconKind::Cart}, {"Dumper", EIconKind::Cart}, {"Excavator", EIconKind::Cart}, {"Ladder", EIconKind::Ladder},
        {"Rack", EIconKind::Ladder}, {"Beam", EIconKind::Beam}, {"Arch", EIconKind::Beam}, {"Rail", EIconKind::Beam},
        {"Scaffold", EIconKind::Beam}, {"Light", EIconKind::Lamp}, {"Beacon", EIconKind::Lamp}, {"Bot", EIconKind::Bot},
        {"Drone", EIconKind::Bot}, {"Scanner", EIconKind::Scanner},
    };
    for (const FRule& Rule : Rules)
    {
        if (Has(Id, Rule.Word))
        {
            return Rule.Kind;
        }
    }
    // An id that meets no rule, such as "Smelter" or "Conveyor", falls back to the gear, so a new
    // tool has a picture even before it has a rule.
    return Has(Id, "Generic") ? EIconKind::Generic : EIconKind::Machine;
}

/// A toothed wheel filling the icon, with its hub in Hub.
void DrawGear(FZorvIconPainter& P, const FLinearColor& Colour, const FLinearColor& Hub)
{
    // Eight spokes from the centre, 45 degrees apart: I = 2 gives 90 degrees and an end at (32,
    // 56). The disc of radius 18 swallows their inner part, so just the outer stretch reads as
    // teeth. The hub goes on last to lie on top.
    for (int32 I = 0; I < 8; ++I)
    {
        const double A = I * UE_DOUBLE_PI / 4;
        P.Line(V(32, 32), V(32 + 24 * std::cos(A), 32 + 24 * std::sin(A)), 8.5f, Colour);
    }
    P.Circle(V(32, 32), 18, Colour);
    P.Circle(V(32, 32), 6.5f, Hub);
}

// The coordinates are written for a side of 64 units, with y running down. Shapes are laid on from
// back to front, so the order of calls within a case decides what covers what.
void DrawTool(FZorvIconPainter& P, EIconKind Kind)
{
    switch (Kind)
    {
    case EIconKind::Shovel:
        // The shaft ends at (38, 36), the middle of the blade's upper edge from (34, 40) to (42,
        // 32). Move one and the other has to follow.
        P.Line(V(14, 12), V(38, 36), 5, WoodDark);
        P.Line(V(10, 8), V(18, 16), 6, DarkSteelBlue);
        P.Polygon({V(34, 40), V(42, 32), V(56, 44), V(58, 56), V(46, 56)}, SteelPale);
        break;
    case EIconKind::Pick:
        P.Line(V(16, 56), V(40, 20), 5, WoodDark);
        P.Polygon({V(10, 22), V(24, 12), V(40, 10), V(56, 16), V(58, 22), V(40, 17), V(24, 19)}, SteelPale);
        break;
    case EIconKind::Bucket:
        // Both lower ends of the handle lie at y 24, just under the body's top edge at 22, so the
        // body painted afterwards hides them.
        P.Line(V(16, 24), V(32, 8), 3, DarkSteelBlue);
        P.Line(V(32, 8), V(48, 24), 3, DarkSteelBlue);
        P.Polygon({V(12, 22), V(52, 22), V(46, 56), V(18, 56)}, SteelPale);
        P.Rect(12, 22, 40, 5, DarkSteelBlue);
        break;
    case EIconKind::Drill:
        P.Polygon({V(10, 20), V(40, 20), V(40, 36), V(10, 36)}, YellowOrange);
        P.Rect(18, 36, 10, 20, DarkSteelBlue);
        P.Line(V(40, 28), V(58, 28), 4, SteelPale);
        P.Rect(10, 24, 6, 8, DarkSteelBlue);
        break;
    case EIconKind::Explosive:
        // Sticks 10 wide at a step of 12 stand at 14 to 24, 26 to 36 and 38 to 48, with gaps of 2.
        // The band comes after them so that it lies across all three.
        for (int32 I = 0; I < 3; ++I)
        {
            P.Rect(14.0f + 12 * I, 22, 10, 34, RedStick);
        }
        P.Rect(12, 36, 40, 4, InkBlack);
        P.Line(V(32, 22), V(40, 10), 2, InkBlack);
        P.Circle(V(42, 8), 3.5f, YellowOrange);
        break;
    case EIconKind::Card:
        P.Polygon({V(14, 8), V(50, 8), V(50, 56), V(14, 56)}, Card);
        P.Rect(14, 8, 36, 10, YellowOrange);
        P.Rect(20, 26, 24, 3, InkBlack);
        P.Rect(20, 34, 18, 3, InkBlack);
        P.Polygon({V(32, 40), V(40, 50), V(24, 50)}, RedStick);
        break;
    case EIconKind::Rake:
        P.Line(V(32, 10), V(32, 44), 4, WoodDark);
        P.Rect(12, 44, 40, 5, SteelPale);
        // The teeth hang from the head's lower edge, 44 + 5 = 49. The step of 7.2 puts the sixth
        // tooth at 49 to 52, flush with the head's right end at 12 + 40 = 52.
        for (int32 I = 0; I < 6; ++I)
        {
            P.Rect(13.0f + 7.2f * I, 49, 3, 8, SteelPale);
        }
        break;
    case EIconKind::Canister:
        P.Polygon({V(20, 14), V(44, 14), V(46, 58), V(18, 58)}, FLinearColor(0.1f, 0.35f, 0.75f, 1));
        P.Rect(26, 6, 12, 8, DarkSteelBlue);
        P.Rect(18, 30, 28, 6, Card);
        break;
    case EIconKind::Cart:
        P.Polygon({V(8, 20), V(56, 20), V(50, 44), V(14, 44)}, YellowOrange);
        P.Circle(V(20, 50), 7, DarkSteelBlue);
        P.Circle(V(44, 50), 7, DarkSteelBlue);
        break;
    case EIconKind::Ladder:
        P.Line(V(20, 6), V(20, 58), 4, WoodDark);
        P.Line(V(44, 6), V(44, 58), 4, WoodDark);
        // Rungs at y 12, 23, 34, 45 and 56, the last still inside the stiles, which end at 58.
        for (int32 I = 0; I < 5; ++I)
        {
            P.Line(V(20, 12.0 + 11 * I), V(44, 12.0 + 11 * I), 3, WoodDark);
        }
        break;
    case EIconKind::Beam:
        P.Polygon({V(6, 42), V(46, 10), V(58, 22), V(18, 54)}, WoodDark);
        P.Line(V(12, 48), V(52, 16), 2, FLinearColor(0.25f, 0.12f, 0.04f, 1));
        break;
    case EIconKind::Lamp:
        P.Polygon({V(22, 20), V(42, 20), V(50, 40), V(14, 40)}, YellowOrange);
        // With its centre 4 below the shade's edge and a radius of 9, the bulb reaches up to y 35
        // and overlaps the shade, leaving no gap.
        P.Circle(V(32, 44), 9, FLinearColor(1.0f, 0.95f, 0.6f, 1));
        P.Rect(29, 6, 6, 14, DarkSteelBlue);
        break;
    case EIconKind::Bot:
        P.Polygon({V(12, 18), V(52, 18), V(52, 46), V(12, 46)}, SteelPale);
        P.Circle(V(24, 30), 5, YellowOrange);
        P.Circle(V(40, 30), 5, YellowOrange);
        P.Circle(V(20, 52), 6, DarkSteelBlue);
        P.Circle(V(44, 52), 6, DarkSteelBlue);
        P.Line(V(32, 18), V(32, 8), 2, DarkSteelBlue);
        break;
    case EIconKind::Scanner:
        P.Polygon({V(18, 10), V(46, 10), V(46, 56), V(18, 56)}, DarkSteelBlue);
        P.Rect(22, 14, 20, 18, FLinearColor(0.1f, 0.6f, 0.3f, 1));
        P.Circle(V(32, 44), 5, YellowOrange);
        break;
    case EIconKind::Generic:
        P.Line(V(14, 50), V(42, 22), 7, SteelPale);
        P.Circle(V(46, 18), 10, SteelPale);
        P.Circle(V(50, 14), 5, FLinearColor(0, 0, 0, 0));
        break;
    case EIconKind::Machine:
        DrawGear(P, SteelPale, DarkSteelBlue);
        break;
    }
}

struct FResourceLook
{
    // A word to look for, not a whole id: "Copper" serves the ore, the concentrate and the ingot
    // alike.
    const char* Id;
    FLinearColor Colour;
};

// The first match wins, as in KindOf. "BlackGlass" stands before "Glass" because its id contains
// the shorter word too and would otherwise take the pale glass colour.
FLinearColor ResourceColour(FStringView Id)
{
    static const FResourceLook Looks[] = {
        {"Gold", {0.9f, 0.62f, 0.08f, 1}},        {"Copper", {0.72f, 0.28f, 0.1f, 1}},     {"Cobalt", {0.12f, 0.2f, 0.7f, 1}},
        {"Iron", {0.38f, 0.2f, 0.14f, 1}},        {"Coal", {0.05f, 0.05f, 0.055f, 1}},     {"Clay", {0.55f, 0.28f, 0.14f, 1}},
        {"Soil", {0.3f, 0.17f, 0.07f, 1}},        {"Sand", {0.85f, 0.68f, 0.38f, 1}},      {"Gravel", {0.45f, 0.43f, 0.4f, 1}},
        {"Limestone", {0.78f, 0.74f, 0.62f, 1}},  {"Granite", {0.6f, 0.52f, 0.5f, 1}},     {"Basalt", {0.16f, 0.16f, 0.18f, 1}},
        {"Shale", {0.3f, 0.3f, 0.34f, 1}},        {"Greenstone", {0.18f, 0.38f, 0.22f, 1}}, {"Hearthrock", {0.6f, 0.16f, 0.06f, 1}},
        {"Garnet", {0.55f, 0.03f, 0.08f, 1}},     {"Quartz", {0.85f, 0.88f, 0.95f, 1}},    {"BlackGlass", {0.06f, 0.05f, 0.09f, 1}},
        {"Glass", {0.55f, 0.8f, 0.85f, 1}},       {"Alloy", {0.6f, 0.7f, 0.78f, 1}},       {"Geode", {0.5f, 0.3f, 0.7f, 1}},
        {"Rusted", {0.5f, 0.22f, 0.08f, 1}},      {"Badge", {0.85f, 0.7f, 0.2f, 1}},        {"Sandstone", {0.78f, 0.52f, 0.3f, 1}},
    };
    for (const FResourceLook& Look : Looks)
    {
        if (Has(Id, Look.Id))
        {
            return Look.Colour;
        }
    }
    // Reached by ids that name none of the words, such as "CrustRock". The ammonite, trilobite and
    // bone ids end here too, but their drawings bring their own colours.
    return {0.62f, 0.58f, 0.5f, 1};
}

// A factor above 1 lightens and one below 1 darkens; alpha is kept. Channels are capped at 1,
// which can shift the hue: gold at 1.5 has its red cut from 1.35 to 1 while its green rises from
// 0.62 to 0.93.
FLinearColor Shade(const FLinearColor& C, float F)
{
    return {std::min(C.R * F, 1.0f), std::min(C.G * F, 1.0f), std::min(C.B * F, 1.0f), C.A};
}

// Shape and colour are chosen separately from the same id, so "CopperOre" and "CopperIngot" share
// a colour but not a drawing. The first matching branch wins: "GlassBlock" is drawn as a block
// because "Block" is tested before "Glass".
void DrawResource(FZorvIconPainter& P, FStringView Id)
{
    const FLinearColor C = ResourceColour(Id);
    const FLinearColor Rock(0.4f, 0.37f, 0.33f, 1);
    if (Has(Id, "Ingot") || Has(Id, "Block"))
    {
        P.Polygon({V(8, 46), V(18, 26), V(50, 26), V(58, 46)}, C);
        // The lighter top face shares the edge from (18, 26) to (50, 26) with the front face, so
        // both must move together.
        P.Polygon({V(18, 26), V(50, 26), V(46, 20), V(22, 20)}, Shade(C, 1.5f));
    }
    else if (Has(Id, "Conc") || Has(Id, "Crushed") || (Has(Id, "Sand") && !Has(Id, "stone")) || Has(Id, "Gravel") || Has(Id, "Soil"))
    {
        // "Sand" makes a heap just when the id has no "stone" in it; "Sandstone" passes on and
        // ends as a lump.
        P.Polygon({V(6, 54), V(20, 30), V(32, 22), V(44, 30), V(58, 54)}, C);
        P.Circle(V(24, 44), 3, Shade(C, 1.4f));
        P.Circle(V(38, 38), 2.5f, Shade(C, 0.6f));
    }
    else if (Has(Id, "Crystal") || Has(Id, "Garnet") || Has(Id, "Glass") || Has(Id, "Geode") || Has(Id, "Shard"))
    {
        P.Polygon({V(32, 6), V(50, 24), V(42, 58), V(22, 58), V(14, 24)}, C);
        P.Polygon({V(32, 6), V(40, 24), V(32, 58), V(24, 24)}, Shade(C, 1.5f));
    }
    else if (Has(Id, "Ammonite"))
    {
        P.Circle(V(32, 32), 24, FLinearColor(0.72f, 0.62f, 0.45f, 1));
        // The dots wind outwards by 0.2 radians and 0.34 units a step. The last, I = 59, sits at
        // radius 22.06 after nearly two turns; with its own 1.4 it still fits inside the shell's
        // 24.
        for (int32 I = 0; I < 60; ++I)
        {
            const double A = I * 0.2, R = 2 + I * 0.34;
            P.Circle(V(32 + R * std::cos(A), 32 + R * std::sin(A)), 1.4f, FLinearColor(0.4f, 0.3f, 0.18f, 1));
        }
    }
    else if (Has(Id, "Trilobite"))
    {
        P.Polygon({V(32, 6), V(48, 16), V(50, 44), V(32, 58), V(14, 44), V(16, 16)}, FLinearColor(0.45f, 0.4f, 0.32f, 1));
        for (int32 I = 0; I < 6; ++I)
        {
            P.Rect(18, 20.0f + 6 * I, 28, 2, FLinearColor(0.25f, 0.2f, 0.15f, 1));
        }
    }
    else if (Has(Id, "Bone"))
    {
        P.Line(V(16, 48), V(48, 16), 8, FLinearColor(0.88f, 0.84f, 0.72f, 1));
        for (const V& End : {V(12, 46), V(18, 52), V(46, 12), V(52, 18)})
        {
            P.Circle(End, 6, FLinearColor(0.88f, 0.84f, 0.72f, 1));
        }
    }
    else if (Has(Id, "Gear"))
    {
        DrawGear(P, C, InkBlack);
    }
    else if (Has(Id, "Badge"))
    {
        P.Polygon({V(32, 6), V(54, 18), V(50, 46), V(32, 58), V(14, 46), V(10, 18)}, C);
        P.Circle(V(32, 30), 9, Shade(C, 0.6f));
    }
    else
    {
        // A rough lump: ore shows flecks of its metal in grey rock.
        const bool bOre = Has(Id, "Ore") || Has(Id, "Nugget");
        // Ids that matched no shape above land here. "Basalt" is painted wholly in its own colour,
        // while "CopperOre" gets a grey body and keeps the copper for the flecks.
        P.Polygon({V(8, 40), V(16, 18), V(34, 10), V(54, 20), V(58, 42), V(40, 56), V(18, 54)}, bOre ? Rock : C);
        P.Polygon({V(16, 18), V(34, 10), V(54, 20), V(34, 26)}, Shade(bOre ? Rock : C, 1.35f));
        if (bOre)
        {
            for (const V& Fleck : {V(22, 36), V(36, 32), V(44, 44), V(30, 46), V(46, 26)})
            {
                P.Circle(Fleck, 4, C);
            }
        }
    }
}

UObject* MakeIcon(UObject* Package, FName AssetName, FImage Image)
{
    return UZorvIconTexture::Make(Package, AssetName, std::move(Image));
}

// Runs on the workers as well as on the game thread, so it must keep to its own painter and
// read-only tables and create no objects. The picture depends on the id alone, which is why
// painting early or late gives the same result.
FImage PaintToolIcon(FStringView Id)
{
    FZorvIconPainter P(UZorvIconTexture::Size);
    DrawTool(P, KindOf(Id));
    // The outline comes after the last shape, so that it goes round the finished drawing.
    P.Outline(InkBlack);
    return P.TakeImage();
}

// Resource icons have no painting ahead: each is painted here, during its load.
UObject* BuildResourceIcon(UObject* Package, FName AssetName, FStringView Id)
{
    FZorvIconPainter P(UZorvIconTexture::Size);
    DrawResource(P, Id);
    P.Outline(InkBlack);
    return MakeIcon(Package, AssetName, P.TakeImage());
}

// An entry's position is also its slot in the tasks and pictures painted ahead, and its text ends
// the asset path, so renaming one changes the path it loads by. KindOf picks the drawing from the
// same text.
const char* const ToolIds[] = {
    "AirCanister", "BigBin", "BigBucket", "BlastingBox", "Bucket", "BucketCart", "CagedLadderway", "CardCage1", "CardCrusher1",
    "CardCrusher2", "CardDrillCell1", "CardDrillCell2", "CardDrone1", "CardDrone2", "CardGen1", "CardGen2", "CardHoist1", "CardHoist2",
    "CardKiln1", "CardLamp1", "CardLamp2", "CardLamp3", "CardMiner1", "CardPickTemper1", "CardPickTemper2", "CardShovelEdge1",
    "CardShovelEdge2", "CardSmelter1", "CardSmelter2", "CardSmelter3", "CardVent1", "CardWasher1", "CardWasher2", "CardWinch1",
    "CardWinch2", "CargoLift", "Charge", "Charger", "CollectorBot", "Conveyor", "ConveyorBlack", "ConveyorBlue", "ConveyorGreen",
    "ConveyorYellow", "Crusher", "DeliveryDrone", "Drill", "Dumper", "Dynamite", "DynamiteBundle", "ElevatorBlue", "ElevatorYellow",
    "Excavator", "ForgedMattock", "GardenRake", "Generator", "GlassKiln", "Headframe", "HeadframeBin", "HeadframeElectric",
    "HeirloomPick", "HydraulicBreaker", "InclineRed", "InclineWinch", "InclineYellow", "Jackhammer", "Ladder", "Ladderway",
    "LandscapeRake", "Mattock", "MineCart", "MiningBot", "MuckCannon", "OrePassBin", "OreWasher", "PartsBin", "Pickaxe",
    "PlateCompactor", "PneumaticBreaker", "PowerSpade", "RackClimber", "Rail", "RecallBeacon", "ScaffoldKit", "Scanner", "Scanner2",
    "ShapedCharge", "Shovel", "Silo", "SinkingRound", "SinkingStage", "Smelter", "Spade2", "SplitterRed", "SteelArch", "StorageBin",
    "SupportBeam", "ThermalLance", "TimberLadder", "TrenchSpade", "TungstenMattock", "UpgAir1", "UpgAir2", "UpgAir3", "UpgAir4",
    "UpgBelt1", "UpgBelt2", "UpgBelt3", "UpgBelt4", "UpgBelt5", "UpgBot1", "UpgBot2", "UpgBot3", "UpgBot4", "UpgHopper1",
    "UpgHopper2", "UpgHopper3", "UpgHopper4", "UpgSack1", "UpgSack2", "UpgSack3", "UpgSack4", "UpgSack5", "VentFan", "Wheelbarrow",
    "WorkLight", "Generic",
};

// Each entry is loaded as "T_Icon_Res_" plus its text; DrawResource and ResourceColour read shape
// and colour out of that text.
const char* const ResourceIds[] = {
    "AlloyShard", "Ammonite", "Basalt", "BlackGlass", "BoneFragment", "Clay", "Coal", "CobaltConc", "CobaltIngot", "CobaltOre",
    "CopperConc", "CopperIngot", "CopperOre", "CrushedIron", "CrustRock", "Garnet", "Geode", "GlassBlock", "GoldNugget", "GoldOre",
    "Granite", "Gravel", "Greenstone", "Hearthrock", "IronConc", "IronIngot", "IronOre", "Limestone", "OldBadge", "QuartzCrystal",
    "RustedGear", "Sand", "Sandstone", "Shale", "Soil", "Trilobite",
};

// The tool icons painted ahead (PaintToolIconsAhead): one task and one picture per entry of
// ToolIds. The tasks are launched and taken on the game thread; each picture is written by its
// task only, and read once that task is done.
struct FToolIconsAhead
{
    bool bLaunched = false;
    TArray<FTask> Tasks;
    TArray<FImage> Pictures;
    // A process may end before every picture was taken: the workers finish theirs first.
    ~FToolIconsAhead()
    {
        // Members are destroyed after this body has run, so Pictures still exists for a worker in
        // the middle of writing to it.
        for (const FTask& Task : Tasks)
        {
            Task.Wait();
        }
    }
};

// Built on first use and shared by the launch, the tasks, the loads and the count.
FToolIconsAhead& ToolIconsAhead()
{
    static FToolIconsAhead Ahead;
    return Ahead;
}

// Takes the picture painted ahead if there is one, and otherwise paints it now. The second path
// serves loads before PaintToolIconsAhead was called, when Tasks is empty, and repeated loads of
// an icon whose picture is already gone.
UObject* BuildToolIcon(UObject* Package, FName AssetName, size_t Index)
{
    FToolIconsAhead& Ahead = ToolIconsAhead();
    if (Index < Ahead.Tasks.size() && Ahead.Tasks[Index].IsValid())
    {
        // The picture may be moved out just after its task is done, as the worker writes to that
        // slot until then.
        Ahead.Tasks[Index].Wait();
        // Clearing the handle marks the slot as taken: the next load of this icon paints afresh
        // instead of using the moved-from image, and CountToolIconsPaintedAhead drops by one.
        Ahead.Tasks[Index] = FTask();
        return MakeIcon(Package, AssetName, std::move(Ahead.Pictures[Index]));
    }
    return MakeIcon(Package, AssetName, PaintToolIcon(ToolIds[Index]));
}

// Registers a builder for each icon path from its constructor. Nothing is painted at this point;
// the builders do that when they are called.
struct FRegisterAll
{
    TArray<FZorvContentRegistration> Registrations;
    FRegisterAll()
    {
        // Room for both lists up front, so that no registration is moved once it has been built.
        Registrations.reserve(std::size(ToolIds) + std::size(ResourceIds));
        for (size_t Index = 0; Index < std::size(ToolIds); ++Index)
        {
            const FString Path = FString("/Game/Zorvane/UI/Icons/T_Icon_") + ToolIds[Index];
            // The index is captured by value, since the builder runs long after the loop has
            // ended.
            Registrations.emplace_back(Path.c_str(), [Index](UObject* Package, FName Name) { return BuildToolIcon(Package, Name, Index); });
        }
        for (const char* Id : ResourceIds)
        {
            const FString Path = FString("/Game/Zorvane/UI/Icons/T_Icon_Res_") + Id;
            const FString Key = Id;
            Registrations.emplace_back(Path.c_str(), [Key](UObject* Package, FName Name) { return BuildResourceIcon(Package, Name, Key); });
        }
    }
};
// Nothing refers to this object by name, yet constructing it at program start is what makes the
// icons loadable.
const FRegisterAll GItemIcons;
} // namespace

void UZorvIconTexture::PaintToolIconsAhead()
{
    FToolIconsAhead& Ahead = ToolIconsAhead();
    // A second launch would append another set of tasks behind the first and have workers write to
    // pictures that may already have been taken.
    if (Ahead.bLaunched)
    {
        return;
    }
    Ahead.bLaunched = true;
    // Sized before the first task starts: growing the array later would move the pictures while
    // workers write to them. Tasks can still grow in the loop, because the workers don't touch it.
    Ahead.Pictures.resize(std::size(ToolIds));
    Ahead.Tasks.reserve(std::size(ToolIds));
    for (size_t Index = 0; Index < std::size(ToolIds); ++Index)
    {
        Ahead.Tasks.push_back(LaunchTask("PaintToolIcon", [Index] { ToolIconsAhead().Pictures[Index] = PaintToolIcon(ToolIds[Index]); }));
    }
}

// Counts the handles BuildToolIcon has not cleared yet, without waiting for any task; before the
// launch there are none and the result is 0.
int32 UZorvIconTexture::CountToolIconsPaintedAhead()
{
    const FToolIconsAhead& Ahead = ToolIconsAhead();
    return int32(std::count_if(Ahead.Tasks.begin(), Ahead.Tasks.end(), [](const FTask& Task) { return Task.IsValid(); }));
}
