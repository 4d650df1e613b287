#pragma once
// The content module: builders for the art the game's asset paths name (meshes, skeletons,
// animations, sounds, icons). Every asset here is made in code, deterministically, and
// registered with the asset registry under its path, so the game loads "/Game/Zorvane/..."
// art the same way it loads data.
//
// A builder registers itself from a static initialiser in the source that builds it:
//
//     static const FZorvContentRegistration GShovel("/Game/Zorvane/Meshes/SM_Shovel", &BuildShovel);

#include "Engine/Asset/AssetRegistry.h"

/// Registers one built asset with the asset registry when the program starts.
struct FZorvContentRegistration
{
    FZorvContentRegistration(const char* PackageName, FAssetBuilder Builder);
};

namespace ZorvContent
{
/// The content root every built asset lives under.
inline constexpr const char* RootPath = "/Game/Zorvane/";
/// How many assets this module registered (for the start-up log line).
int32 NumRegistered();
/// Paths that more than one builder registered, in the order the second came. Which builder a
/// load then gets depends on the order static initialisers run, so this must stay empty.
const TArray<FString>& PathsRegisteredTwice();
} // namespace ZorvContent
