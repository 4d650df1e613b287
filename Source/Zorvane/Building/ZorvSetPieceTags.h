#pragma once
// The tags that mark what the site map placed in an underground set piece: "SetPiece" on all of
// it, and "SetPiece.<Name>" for the set piece it belongs to ("SetPiece.Pump").

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Name.h"

class AActor;

namespace ZorvSetPieceTags
{
/// Adds both tags of set piece Name to Actor (each once); nothing for a none name.
void Apply(AActor& Actor, FName Name);
} // namespace ZorvSetPieceTags
