#pragma once
// The enumerations of the content definitions. Every one is a byte whose values are stored in
// saves and sent to peers, so a value never changes its number; data files spell them by name.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Object/EnumInfo.h"

/// The kind of a tool (and of a kit or card sold like one).
enum class EZorvToolClass : uint8
{
    None = 0,
    Shovel = 1,
    Pickaxe = 2,
    Drill = 3,
    Jackhammer = 4,
    Explosive = 5,
    Excavator = 6,
    Scanner = 7,
    Container = 8,
    Construction = 9,
    Utility = 10,
    Rake = 11,
    Compactor = 12,
};
ZENUM(EZorvToolClass, None, Shovel, Pickaxe, Drill, Jackhammer, Explosive, Excavator, Scanner, Container, Construction, Utility, Rake,
      Compactor)

/// How a geological material digs.
enum class EZorvMaterialClass : uint8
{
    Loose = 0,
    Soft = 1,
    Rock = 2,
    Hard = 3,
    Special = 4,
};
ZENUM(EZorvMaterialClass, Loose, Soft, Rock, Hard, Special)

/// The market category of a resource.
enum class EZorvResourceCategory : uint8
{
    Common = 0,
    Industrial = 1,
    Rare = 2,
    Discovery = 3,
    Processed = 4,
};
ZENUM(EZorvResourceCategory, Common, Industrial, Rare, Discovery, Processed)

/// Loose bulk (amounts in litres) or discrete pieces (amounts are counts).
enum class EZorvResourceForm : uint8
{
    Bulk = 0,
    Discrete = 1,
};
ZENUM(EZorvResourceForm, Bulk, Discrete)

enum class EZorvRarity : uint8
{
    Common = 0,
    Uncommon = 1,
    Rare = 2,
    Epic = 3,
    Unique = 4,
};
ZENUM(EZorvRarity, Common, Uncommon, Rare, Epic, Unique)

/// How the ground generator places a geological material.
enum class EZorvGeoPlacement : uint8
{
    Stratum = 0,
    Vein = 1,
    Deep = 2,
    SetPiece = 3,
    Surface = 4,
};
ZENUM(EZorvGeoPlacement, Stratum, Vein, Deep, SetPiece, Surface)

/// What a work order counts.
enum class EZorvWorkOrderType : uint8
{
    DeliverResource = 0,
    DeliverValue = 1,
    ReachDepth = 2,
    ExcavateVolume = 3,
    BuyEquipment = 4,
    Discover = 5,
    Construct = 6,
    HaveFlag = 7,
    HavePlaced = 8,
    CrewDepth = 9,
    Stat = 10,
};
ZENUM(EZorvWorkOrderType, DeliverResource, DeliverValue, ReachDepth, ExcavateVolume, BuyEquipment, Discover, Construct, HaveFlag,
      HavePlaced, CrewDepth, Stat)

/// What fires a radio story line.
enum class EZorvBeatTrigger : uint8
{
    Depth = 0,
    OrderComplete = 1,
    Flag = 2,
    Stat = 3,
    ShiftStart = 4,
    ShiftEnd = 5,
    Always = 6,
};
ZENUM(EZorvBeatTrigger, Depth, OrderComplete, Flag, Stat, ShiftStart, ShiftEnd, Always)

/// The voice of a radio line.
enum class EZorvRadioSpeaker : uint8
{
    Dispatch = 0,
    Duruda = 1,
    Band3 = 2,
    Vale = 3,
    Compliance = 4,
    Harold = 5,
};
ZENUM(EZorvRadioSpeaker, Dispatch, Duruda, Band3, Vale, Compliance, Harold)
