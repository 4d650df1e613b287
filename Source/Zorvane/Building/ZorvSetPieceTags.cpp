/*
 * Adds a shared tag and a name-specific tag to an actor, looking through its tag list first so a
 * repeated call adds no duplicates.
 */
#include "Zorvane/Building/ZorvSetPieceTags.h"

#include "Engine/World/Actor.h"

#include <algorithm>

namespace ZorvSetPieceTags
{
void Apply(AActor& Actor, FName Name)
{
    if (Name.IsNone())
    {
        return;
    }
    for (const FName& Tag : {FName("SetPiece"), FName("SetPiece." + Name.ToString())})
    {
        if (std::find(Actor.Tags.begin(), Actor.Tags.end(), Tag) == Actor.Tags.end())
        {
            Actor.Tags.push_back(Tag);
        }
    }
}
} // namespace ZorvSetPieceTags
