#include "Zorvane/Online/ZorvSessionSubsystem.h"

#include "Engine/World/GameInstance.h"
#include "Engine/World/GameplayStatics.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>

ZCLASS_IMPL(UZorvSessionSubsystem)

UZorvSessionSubsystem* UZorvSessionSubsystem::Get(const UObject* WorldContextObject)
{
    if (!WorldContextObject)
    {
        return nullptr;
    }
    const UGameInstance* GameInstance = Cast<UGameInstance>(WorldContextObject);
    if (!GameInstance)
    {
        GameInstance = UGameplayStatics::GetGameInstance(WorldContextObject);
    }
    return GameInstance ? GameInstance->GetSubsystem<UZorvSessionSubsystem>() : nullptr;
}

void UZorvSessionSubsystem::AdvertiseSite(const FString& SiteName, int32 Day, int32 Crew, int32 MaxCrew)
{
    bHosting = true;
    AdvertisedName = SiteName;
    AdvertisedDay = Day;
    AdvertisedCrew = std::max(Crew, 1);
    AdvertisedMaxCrew = std::max(MaxCrew, AdvertisedCrew);
    UE_LOG(LogZorvane, Log, "Hosting site '%s' (day %d, crew %d/%d)", AdvertisedName.c_str(), AdvertisedDay, AdvertisedCrew,
           AdvertisedMaxCrew);
}

void UZorvSessionSubsystem::UpdateAdvertisedSite(int32 Day, int32 Crew)
{
    if (!bHosting)
    {
        return;
    }
    AdvertisedDay = Day;
    AdvertisedCrew = std::max(Crew, 0);
}

void UZorvSessionSubsystem::EndHostedSession()
{
    if (bHosting)
    {
        UE_LOG(LogZorvane, Log, "Hosted site '%s' closed", AdvertisedName.c_str());
    }
    bHosting = false;
    AdvertisedName.clear();
    AdvertisedDay = 0;
    AdvertisedCrew = 0;
    AdvertisedMaxCrew = 0;
}
