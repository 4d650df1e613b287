/*
 * Keeps one lazily created subsystem per local controller in a function-static list, keyed by weak
 * pointer. Get searches the list, and on a miss first drops entries whose controller is gone, then
 * appends a new one.
 */
#include "Engine/Input/EnhancedInputLocalPlayerSubsystem.h"

#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/World/PlayerController.h"

namespace
{
struct FEntry
{
    TWeakObjectPtr<APlayerController> Controller;
    TUniquePtr<UEnhancedInputLocalPlayerSubsystem> Subsystem;
};

TArray<FEntry>& Entries()
{
    static TArray<FEntry> List;
    return List;
}
} // namespace

UEnhancedInputLocalPlayerSubsystem* UEnhancedInputLocalPlayerSubsystem::Get(const APlayerController* Controller)
{
    if (!Controller || !Controller->IsLocalController())
    {
        return nullptr;
    }
    for (FEntry& E : Entries())
    {
        if (E.Controller.Get() == Controller)
        {
            return E.Subsystem.get();
        }
    }
    CollectGarbage();
    Entries().push_back({TWeakObjectPtr<APlayerController>(const_cast<APlayerController*>(Controller)),
                         std::make_unique<UEnhancedInputLocalPlayerSubsystem>()});
    // The entry owns the subsystem through a unique pointer, so the returned address survives when
    // the list grows or shifts.
    return Entries().back().Subsystem.get();
}

void UEnhancedInputLocalPlayerSubsystem::CollectGarbage()
{
    TArray<FEntry>& List = Entries();
    for (auto It = List.begin(); It != List.end();)
    {
        It = It->Controller.Get() ? std::next(It) : List.erase(It);
    }
}
