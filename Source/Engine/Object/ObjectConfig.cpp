// Config properties of objects: read from and written to the class's section of the game's
// config file ("[/Script/Zorvane.ZorvGameMode]" in Game.ini).
#include "Engine/Core/ConfigCache.h"
#include "Engine/Core/Log.h"
#include "Engine/Object/Class.h"
#include "Engine/Object/Object.h"

DEFINE_LOG_CATEGORY_STATIC(LogObjectConfig, Log, All)

void UObject::LoadConfig()
{
    if (!GConfig || !Class)
    {
        return;
    }
    const FString Section = GetConfigSection();
    for (const FProperty* Property : Class->GetProperties())
    {
        if (!Property->HasAnyPropertyFlags(CPF_Config))
        {
            continue;
        }
        FString Text;
        if (GConfig->GetString(Section, Property->GetName(), Text, GGameIni) && !Property->ImportText(Text, static_cast<void*>(this)))
        {
            // A broken line keeps the default: config files are edited by hand.
            UE_LOG(LogObjectConfig, Warning, "[%s] %s: '%s' is not a value of this setting; the default stays.", Section.c_str(),
                   Property->GetName().c_str(), Text.c_str());
        }
    }
}

void UObject::SaveConfig()
{
    if (!GConfig || !Class)
    {
        return;
    }
    const FString Section = GetConfigSection();
    for (const FProperty* Property : Class->GetProperties())
    {
        if (Property->HasAnyPropertyFlags(CPF_Config))
        {
            GConfig->SetString(Section, Property->GetName(), Property->ExportText(static_cast<const void*>(this)), GGameIni);
        }
    }
}
