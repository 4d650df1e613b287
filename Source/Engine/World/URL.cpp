/*
 * Splits travel text at '?' into a first part, stored as either a server address or a map name,
 * and a list of options, and joins them back into text. Option lookup, replacement and removal all
 * compare keys through OptionKey, ignoring case, so they agree on what counts as the same option.
 */
#include "Engine/World/URL.h"

#include "Engine/Core/StringUtil.h"

namespace
{
FString OptionKey(FStringView Option)
{
    // "seed=42" gives "seed"; a bare "listen" is its own key.
    const size_t Eq = Option.find('=');
    return FString(Str::Trim(Eq == FStringView::npos ? Option : Option.substr(0, Eq)));
}

bool IsAddress(FStringView Text)
{
    // A server address is digits and dots (or "localhost"), optionally with ":port".
    const FStringView HostPart = Text.substr(0, Text.find(':'));
    if (Str::EqualsIgnoreCase(HostPart, "localhost"))
    {
        return true;
    }
    if (HostPart.empty())
    {
        return false;
    }
    int32 Dots = 0;
    for (char C : HostPart)
    {
        if (C == '.')
        {
            ++Dots;
        }
        else if (C < '0' || C > '9')
        {
            return false;
        }
    }
    return Dots == 3;
}
} // namespace

FURL::FURL(FStringView Text)
{
    const FString Trimmed(Str::Trim(Text));
    TArray<FString> Parts = Str::Split(Trimmed, "?", false);
    if (Parts.empty())
    {
        return;
    }
    const FString First = FString(Str::Trim(Parts[0]));
    if (IsAddress(First))
    {
        const size_t Colon = First.find(':');
        Host = First.substr(0, Colon);
        if (Colon != FString::npos)
        {
            TOptional<int32> ParsedPort = Str::ToInt32(First.substr(Colon + 1));
            // Port 0 or 70000 makes the whole URL invalid, and the early return leaves the options
            // unread.
            if (!ParsedPort || *ParsedPort <= 0 || *ParsedPort > 65535)
            {
                Valid = false;
                Host.clear();
                return;
            }
            Port = *ParsedPort;
        }
    }
    else
    {
        Map = First;
    }
    for (size_t I = 1; I < Parts.size(); ++I)
    {
        const FString Option(Str::Trim(Parts[I]));
        if (!Option.empty())
        {
            Op.push_back(Option);
        }
    }
}

FString FURL::GetOptionsString() const
{
    FString Result;
    for (const FString& Option : Op)
    {
        Result += "?" + Option;
    }
    return Result;
}

FString FURL::GetOption(FStringView Key, FStringView Default) const
{
    for (const FString& Option : Op)
    {
        if (Str::EqualsIgnoreCase(OptionKey(Option), Key))
        {
            const size_t Eq = Option.find('=');
            // The value runs from the first '=' to the end, so "a=b=c" gives "b=c" for key a.
            return Eq == FString::npos ? FString() : Option.substr(Eq + 1);
        }
    }
    return FString(Default);
}

bool FURL::HasOption(FStringView Key) const
{
    for (const FString& Option : Op)
    {
        if (Str::EqualsIgnoreCase(OptionKey(Option), Key))
        {
            return true;
        }
    }
    return false;
}

void FURL::AddOption(FStringView Option)
{
    // Removing by key first keeps one entry per key; a replaced option moves to the end of the
    // list.
    RemoveOption(OptionKey(Option));
    Op.emplace_back(Option);
}

void FURL::RemoveOption(FStringView Key)
{
    std::erase_if(Op, [&](const FString& Option) { return Str::EqualsIgnoreCase(OptionKey(Option), Key); });
}

FString FURL::ToString() const
{
    FString Result = Host.empty() ? Map : Host + ":" + std::to_string(Port);
    return Result + GetOptionsString();
}
