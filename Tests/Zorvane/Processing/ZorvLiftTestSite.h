#pragma once
// The lift tests' site: the rail test site with a level or inclined line, a fuelled generator
// placed where the test wants power, workers that stand in the way, walls that keep them there,
// and the settings text parsed as the site save parses it.

#include "../Rails/ZorvRailTestSite.h"
#include "Engine/Core/StringUtil.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Processing/ZorvGenerator.h"

namespace ZorvLiftTest
{
/// "a=1;b=2" as a key/value map, empty items skipped.
inline TMap<FString, FString> ParseSettings(const FString& Text)
{
    TMap<FString, FString> Out;
    size_t From = 0;
    while (From <= Text.size())
    {
        const size_t To = std::min(Text.find(';', From), Text.size());
        const FString Item = Text.substr(From, To - From);
        if (const size_t Eq = Item.find('='); Eq != FString::npos)
        {
            Out[Item.substr(0, Eq)] = Item.substr(Eq + 1);
        }
        From = To + 1;
    }
    return Out;
}

/// A fuelled generator at At (its range is 25 m).
inline AZorvGenerator* Generator(FRailSite& Site, const FVector& At)
{
    AZorvGenerator* Gen = Site.World->SpawnActor<AZorvGenerator>(AZorvGenerator::StaticClass(), FTransform(At));
    Gen->FuelKWh = 100.f;
    return Gen;
}

/// A worker standing on the ground (z = 0) at X, Y.
inline AZorvCharacter* Worker(FRailSite& Site, double X, double Y)
{
    return Site.World->SpawnActor<AZorvCharacter>(nullptr, FVector(X, Y, 93.0), FRotator());
}

/// A wall along +X whose face towards the origin lies at Y = At (its thickness beyond), or along
/// +Y with its face at X = At.
inline void Wall(FRailSite& Site, double At, bool bAlongY = false)
{
    const double Centre = At + (At < 0.0 ? -1.0 : 1.0) * AZorvTestGroundSlab::HalfThicknessCm;
    const FVector Where = bAlongY ? FVector(Centre, 0.0, 0.0) : FVector(0.0, Centre, 0.0);
    Site.World->SpawnActor<AZorvTestGroundSlab>(nullptr, Where, bAlongY ? FRotator(90.0, 0.0, 0.0) : FRotator(0.0, 0.0, 90.0));
}
} // namespace ZorvLiftTest
