/*
 * Turns a map name into placed actors in three steps: ResolveMapFile finds the file, ReadMapFile
 * parses it into an FMapData without touching a world, and PlaceActors spawns from that data. A
 * fault in the file as a whole fails the read with a reason, while a fault in one actor entry is
 * logged and costs only that entry.
 */
#include "Engine/World/MapLoader.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/ProjectSettings.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/PropertyJson.h"
#include "Engine/World/World.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <system_error>

using nlohmann::json;

DEFINE_LOG_CATEGORY_STATIC(LogMap, Log, All)

namespace
{
bool IsSafeMapName(const FString& Name)
{
    // The character list below has no '.', so a name with an extension is refused as well; callers
    // pass "L_Site", not "L_Site.json". Backslashes, colons and inner spaces fail too.
    if (Name.empty() || Name.size() > 256 || Name.find("..") != FString::npos)
    {
        return false;
    }
    for (char C : Name)
    {
        const bool bOk = (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '_' || C == '-' || C == '/';
        if (!bOk)
        {
            return false;
        }
    }
    return true;
}
} // namespace

FString FMapLoader::GetContentDir()
{
    return FPaths::ContentDir();
}

FString FMapLoader::ResolveMapFile(const FString& MapName)
{
    FString Name(Str::Trim(MapName));
    if (!IsSafeMapName(Name))
    {
        return FString();
    }
    FString Relative;
    if (Str::StartsWith(Name, "/Game/", ESearchCase::IgnoreCase))
    {
        // Six characters are "/Game/", so "/Game/Zorvane/Maps/L_Site" becomes
        // "Zorvane/Maps/L_Site", relative to the content folder.
        Relative = Name.substr(6);
    }
    else if (Name.find('/') != FString::npos)
    {
        Relative = Name[0] == '/' ? Name.substr(1) : Name;
    }
    else
    {
        // A bare name is looked up in the project's maps folder only; subfolders are not searched.
        Relative = FProjectSettings::Get().MapsFolder() + "/" + Name;
    }
    const FString Path = GetContentDir() + "/" + Relative + ".json";
    std::error_code Error;
    // The error_code overload reports a failed lookup as false instead of throwing, so a missing
    // file simply gives an empty path.
    return std::filesystem::is_regular_file(Path, Error) ? Path : FString();
}

bool FMapLoader::ReadMapFile(const FString& FilePath, FMapData& OutMap, FString& OutError)
{
    std::ifstream In(FilePath);
    if (!In)
    {
        OutError = "cannot open " + FilePath;
        return false;
    }
    // With exceptions turned off by the last argument, malformed text gives a discarded value,
    // which the next check catches together with a root that is no object.
    const json Root = json::parse(In, nullptr, false);
    if (Root.is_discarded() || !Root.is_object())
    {
        OutError = FilePath + " is not a JSON object";
        return false;
    }
    // Filled locally and moved out at the end, so OutMap keeps its old content whenever the read
    // fails.
    FMapData Map;
    // The file name without folder or extension: ".../Maps/L_Site.json" gives "L_Site".
    Map.MapName = std::filesystem::path(FilePath).stem().string();
    // The key is optional and its absence leaves the class path empty, but a value of the wrong
    // type rejects the whole map.
    if (Root.contains("GameMode"))
    {
        if (!Root["GameMode"].is_string())
        {
            OutError = FilePath + ": GameMode must be a class path";
            return false;
        }
        Map.GameModeClassPath = Root["GameMode"].get<std::string>();
    }
    if (Root.contains("Actors"))
    {
        const json& Actors = Root["Actors"];
        if (!Actors.is_array())
        {
            OutError = FilePath + ": Actors must be an array";
            return false;
        }
        for (size_t I = 0; I < Actors.size(); ++I)
        {
            const json& Entry = Actors[I];
            if (!Entry.is_object() || !Entry.contains("Class") || !Entry["Class"].is_string())
            {
                UE_LOG(LogMap, Warning, "%s: actor %d has no class; skipped.", FilePath.c_str(), static_cast<int32>(I));
                continue;
            }
            FPlacedActor Placed;
            Placed.ClassPath = Entry["Class"].get<std::string>();
            if (Entry.contains("Name") && Entry["Name"].is_string())
            {
                Placed.Name = Entry["Name"].get<std::string>();
            }
            // An entry without a transform keeps the FTransform default; one that is present but
            // unreadable drops the actor rather than placing it somewhere unintended.
            if (Entry.contains("Transform"))
            {
                FString Error;
                if (!TPropertyTypeOf<FTransform>::Get()->FromJson(Entry["Transform"], &Placed.Transform, Error))
                {
                    UE_LOG(LogMap, Warning, "%s: actor %d has a bad transform (%s); skipped.", FilePath.c_str(), static_cast<int32>(I), Error.c_str());
                    continue;
                }
            }
            if (Entry.contains("Properties"))
            {
                if (!Entry["Properties"].is_object())
                {
                    UE_LOG(LogMap, Warning, "%s: actor %d has properties that are no object; skipped.", FilePath.c_str(), static_cast<int32>(I));
                    continue;
                }
                // Kept as text because the values can only be applied once PlaceActors has an
                // actor to receive them.
                Placed.PropertiesJson = Entry["Properties"].dump();
            }
            Map.Actors.push_back(std::move(Placed));
        }
    }
    OutMap = std::move(Map);
    return true;
}

int32 FMapLoader::PlaceActors(UWorld* World, const FMapData& Map)
{
    int32 Placed = 0;
    for (const FPlacedActor& Entry : Map.Actors)
    {
        UClass* Class = UClass::FindClass(Entry.ClassPath);
        if (!Class || !Class->IsChildOf(AActor::StaticClass()) || !Class->CanInstantiate())
        {
            UE_LOG(LogMap, Warning, "Map %s: no actor class %s; skipped.", Map.MapName.c_str(), Entry.ClassPath.c_str());
            continue;
        }
        FActorSpawnParameters Params;
        // Holds construction back until FinishSpawning, which leaves room to apply the map's
        // properties first.
        Params.bDeferConstruction = true;
        Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
        // An empty or purely numeric name, such as "12", is not passed on, so Params.Name keeps
        // its default.
        if (!Entry.Name.empty() && Str::IsNumeric(Entry.Name) == false)
        {
            Params.Name = FName(Entry.Name);
        }
        AActor* Actor = World->SpawnActor(Class, &Entry.Transform, Params);
        if (!Actor)
        {
            continue;
        }
        if (!Entry.PropertiesJson.empty())
        {
            FString Errors;
            // A property error is only logged; the actor is still finished and counted as placed.
            if (!FJsonObjectConverter::JsonStringToObject(Entry.PropertiesJson, Actor, Errors))
            {
                UE_LOG(LogMap, Warning, "Map %s: actor %s: %s", Map.MapName.c_str(), Actor->GetName().c_str(), FString(Str::Trim(Errors)).c_str());
            }
        }
        // The order matters: PostLoad sees the properties from the map, and construction then
        // finishes with whatever PostLoad made of them.
        Actor->PostLoad();
        Actor->FinishSpawning(Entry.Transform);
        ++Placed;
    }
    return Placed;
}
