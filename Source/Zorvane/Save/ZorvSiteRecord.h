#pragma once
// IZorvSiteRecord: the site's own state as a site save sees it: the company's money and
// records, the shift, the work orders and the depth records, and the ground the site was
// generated from. The site game state implements it, so the save never depends on the game
// state's own class. Server, game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Zorvane/Site/ZorvSiteGen.h"

class UZorvSaveGame;

class IZorvSiteRecord
{
public:
    virtual ~IZorvSiteRecord() = default;

    /// The site generation record the site was started from.
    virtual const FZorvSiteGen& GetSiteGen() const = 0;
    /// Writes the company, shift, order and depth state into Record. bPackLater leaves the
    /// costly packing of what was copied (the depth survey's compression) to the record's
    /// finishing steps (UZorvSaveGame::RunFinishSteps), which the save runs where it serialises.
    virtual void WriteCompanyRecord(UZorvSaveGame& Record, bool bPackLater = false) const = 0;
    /// Restores the company, shift, order and depth state from Record, bringing an older record
    /// up to date (and telling the crew of any refund that brings).
    virtual void ReadCompanyRecord(const UZorvSaveGame& Record) = 0;
    /// A company message to the whole crew.
    virtual void PostEvent(const FString& Message) = 0;
};
