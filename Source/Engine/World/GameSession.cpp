/*
 * Reads the player cap from the travel options and keeps the current value unless the option is a
 * whole number from 1 to 64.
 */
#include "Engine/World/GameSession.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/World/GameplayStatics.h"

DEFINE_LOG_CATEGORY_STATIC(LogGameSession, Log, All)

ZCLASS_IMPL(AGameSession)

AGameSession::AGameSession()
{
}

void AGameSession::InitOptions(const FString& Options)
{
    if (!UGameplayStatics::HasOption(Options, "MaxPlayers"))
    {
        return;
    }
    const FString Value = UGameplayStatics::ParseOption(Options, "MaxPlayers");
    TOptional<int32> Parsed = Str::ToInt32(Value);
    // Both ends are allowed: 1 and 64 are accepted, 0 and 65 are logged and ignored.
    if (!Parsed || *Parsed < 1 || *Parsed > 64)
    {
        UE_LOG(LogGameSession, Warning, "Ignored travel option MaxPlayers=%s (expected 1 to 64).", Str::StripControlChars(Value).c_str());
        return;
    }
    MaxPlayers = *Parsed;
}
