/*
 * Keeps one frame's rectangles in the order they were registered and works out which names lie
 * under a point. The hovered names are held apart from the boxes and outlive Clear, so UpdateHover
 * can compare a freshly drawn frame with the result of its previous call.
 */
#include "Engine/World/HitBoxList.h"

#include "Engine/Core/StringUtil.h"

#include <algorithm>

void FHitBoxList::Add(const FHudHitBox& Box)
{
    if (Box.Name.empty() || Box.W < 0 || Box.H < 0)
    {
        return;
    }
    Boxes.push_back(Box);
}

const FHudHitBox* FHitBoxList::Find(FStringView Name) const
{
    for (const FHudHitBox& Box : Boxes)
    {
        if (Str::EqualsIgnoreCase(Box.Name, Name))
        {
            return &Box;
        }
    }
    return nullptr;
}

TArray<FString> FHitBoxList::RouteClick(float X, float Y) const
{
    // Walked from the last registered, so among equal priorities the box drawn on top hears first.
    TArray<const FHudHitBox*> Under;
    for (auto It = Boxes.rbegin(); It != Boxes.rend(); ++It)
    {
        if (It->Contains(X, Y))
        {
            Under.push_back(&*It);
        }
    }
    // The sort must be stable to keep the last-registered-first order among equals. With A
    // (priority 0), B (1) and C (0) under the point, the walk gives C, B, A and the sort B, C, A;
    // if B lets input through and C consumes it, the result is B, C.
    std::stable_sort(Under.begin(), Under.end(), [](const FHudHitBox* A, const FHudHitBox* B) { return A->Priority > B->Priority; });
    TArray<FString> Names;
    for (const FHudHitBox* Box : Under)
    {
        Names.push_back(Box->Name);
        if (Box->bConsumesInput)
        {
            break;
        }
    }
    return Names;
}

void FHitBoxList::UpdateHover(float X, float Y, TArray<FString>& OutEntered, TArray<FString>& OutLeft)
{
    TArray<FString> Now;
    if (X >= 0 && Y >= 0)
    {
        for (const FHudHitBox& Box : Boxes)
        {
            // Boxes that share a name count as one, so moving between them reports neither an
            // enter nor a leave.
            const bool bKnown = std::any_of(Now.begin(), Now.end(), [&](const FString& N) { return Str::EqualsIgnoreCase(N, Box.Name); });
            if (!bKnown && Box.Contains(X, Y))
            {
                Now.push_back(Box.Name);
            }
        }
    }
    for (const FString& Name : Now)
    {
        if (!IsHovered(Name))
        {
            OutEntered.push_back(Name);
        }
    }
    for (const FString& Name : Hovered)
    {
        if (std::none_of(Now.begin(), Now.end(), [&](const FString& N) { return Str::EqualsIgnoreCase(N, Name); }))
        {
            OutLeft.push_back(Name);
        }
    }
    // Replaced only after both comparisons, which need the previous names. A hovered box that is
    // no longer registered has been reported as left.
    Hovered = std::move(Now);
}

bool FHitBoxList::IsHovered(FStringView Name) const
{
    return std::any_of(Hovered.begin(), Hovered.end(), [&](const FString& N) { return Str::EqualsIgnoreCase(N, Name); });
}
