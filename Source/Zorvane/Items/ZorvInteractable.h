#pragma once
// IZorvInteractable: anything a player uses with the interact key (loose items, placeables,
// machines, vehicles). The player's interaction finds it on the actor in view, shows
// GetPromptText, and on the key tests CanInteract and then calls Interact with the same
// character. Interact is called on the server. Game thread only.

#include "Engine/Core/Text.h"

class IZorvWorker;

class IZorvInteractable
{
public:
    virtual ~IZorvInteractable() = default;

    /// The prompt shown to Viewer (the character looking at the actor; may be null); empty by
    /// default.
    virtual FText GetPromptText(IZorvWorker* Viewer) const
    {
        (void)Viewer;
        return FText();
    }
    /// Whether the interact key applies now; true unless an implementer says otherwise.
    virtual bool CanInteract(IZorvWorker* Character) const
    {
        (void)Character;
        return true;
    }
    /// Performs the action for Character (nothing by default). Server only.
    virtual void Interact(IZorvWorker* Character) { (void)Character; }
};
