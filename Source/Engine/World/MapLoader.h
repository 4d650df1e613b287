#pragma once
// Maps: JSON files under Content/ naming the game mode and the placed actors.
//
//     {
//       "GameMode": "/Script/Zorvane.ZorvGameMode",
//       "Actors": [
//         { "Class": "/Script/Engine.PlayerStart", "Name": "PlayerStart_0",
//           "Transform": { "Location": { "X": 0, "Y": 0, "Z": 100 }, "Rotation": { "Yaw": 90 } },
//           "Properties": { "PlayerStartTag": "Host" } }
//       ]
//     }
//
// "/Game/Zorvane/Maps/L_Site", "Zorvane/Maps/L_Site" and "L_Site" all name
// Content/Zorvane/Maps/L_Site.json. A broken entry is logged and skipped; the rest loads.

#include "Engine/Core/Math/Transform.h"

class UWorld;

struct FPlacedActor
{
    FString ClassPath;
    FString Name;
    FTransform Transform;
    /// The "Properties" object as JSON text (empty when none).
    FString PropertiesJson;
};

struct FMapData
{
    FString MapName;
    FString GameModeClassPath;
    TArray<FPlacedActor> Actors;
};

class FMapLoader
{
public:
    /// The content folder (FPaths::ContentDir).
    static FString GetContentDir();
    /// The JSON file of a map name or path; empty when the name is unsafe (anything but
    /// letters, digits, '_', '-' and '/' separators, or a "..") or no such file exists.
    static FString ResolveMapFile(const FString& MapName);
    /// Reads and checks a map file. False (with the reason) when it cannot be used at all.
    static bool ReadMapFile(const FString& FilePath, FMapData& OutMap, FString& OutError);
    /// Spawns the placed actors into World, each with its properties applied before its
    /// construction finishes. Returns how many were placed.
    static int32 PlaceActors(UWorld* World, const FMapData& Map);
};
