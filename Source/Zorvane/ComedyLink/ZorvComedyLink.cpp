/*
 * Reaches the director through its handed-in class alone, so this code needs no include of the
 * director itself. Find looks for a live one in the world, and Spawn asks Find first and creates
 * one only on a miss.
 */
#include "Zorvane/ComedyLink/ZorvComedyLink.h"

#include "Engine/Core/CommandLine.h"
#include "Engine/Object/Class.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvHandedClass.h"

namespace
{
UClass* DirectorClass() { return TZorvHandedClass<FZorvComedyDirectorSlot>::Get(); }
} // namespace

IZorvComedyLink* IZorvComedyLink::Find(const UObject* WorldContext)
{
    UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
    UClass* Class = DirectorClass();
    if (!World || !Class)
    {
        return nullptr;
    }
    for (TActorIterator<AActor> It(World, Class); It; ++It)
    {
        // The handed class is only a UClass, so the cast checks that the actor has the link
        // interface.
        if (IZorvComedyLink* Link = dynamic_cast<IZorvComedyLink*>(*It))
        {
            return Link;
        }
    }
    return nullptr;
}

IZorvComedyLink* IZorvComedyLink::Spawn(UWorld* World)
{
    if (!World || World->GetNetMode() == NM_Client || FParse::Param(FCommandLine::Get(), "ZorvNoComedy"))
    {
        return nullptr;
    }
    // Returning here also skips SpawnCampProps, so a second call doesn't put up the props twice.
    if (IZorvComedyLink* Existing = Find(World))
    {
        return Existing;
    }
    UClass* Class = DirectorClass();
    if (!Class)
    {
        return nullptr;
    }
    FActorSpawnParameters Params;
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    IZorvComedyLink* Link = dynamic_cast<IZorvComedyLink*>(World->SpawnActor(Class, nullptr, Params));
    if (Link)
    {
        Link->SpawnCampProps();
    }
    return Link;
}
