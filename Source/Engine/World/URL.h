#pragma once
// FURL: a travel address with options. "L_Site?listen?new?seed=42" names the map L_Site with
// the options listen, new and seed=42; "127.0.0.1:7777" names a server to join. Options are
// what game modes read with UGameplayStatics::ParseOption / HasOption.

#include "Engine/Core/CoreTypes.h"

struct FURL
{
    /// Map name or path ("L_Site", "/Game/Zorvane/Maps/L_Site"); empty for a server address.
    FString Map;
    /// A server to join ("127.0.0.1"); empty for a local map.
    FString Host;
    int32 Port = 7777;
    /// Options in order, without '?' ("listen", "seed=42").
    TArray<FString> Op;

    FURL() = default;
    /// Parses a URL; Valid is false (and the fields empty) for text that is no URL.
    explicit FURL(FStringView Text);
    bool Valid = true;

    /// "?listen?new?seed=42" (with the leading '?'), the form InitGame receives.
    FString GetOptionsString() const;
    /// The value of Key= (case-insensitive key), or Default when absent; a bare option
    /// "listen" gives the empty string.
    FString GetOption(FStringView Key, FStringView Default = "") const;
    bool HasOption(FStringView Key) const;
    /// Adds or replaces an option ("seed=42" or "listen").
    void AddOption(FStringView Option);
    void RemoveOption(FStringView Key);
    FString ToString() const;
};
