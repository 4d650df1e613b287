#include "Zorvane/Save/ZorvSettingsText.h"

namespace ZorvSettingsText
{
TMap<FString, FString> Parse(FStringView Text)
{
    TMap<FString, FString> Pairs;
    size_t Start = 0;
    while (Start <= Text.size())
    {
        size_t End = Text.find(';', Start);
        if (End == FStringView::npos)
        {
            End = Text.size();
        }
        const FStringView Part = Text.substr(Start, End - Start);
        const size_t Equals = Part.find('=');
        if (!Part.empty() && Equals != FStringView::npos)
        {
            Pairs[FString(Part.substr(0, Equals))] = FString(Part.substr(Equals + 1));
        }
        Start = End + 1;
    }
    return Pairs;
}

FString Join(FStringView Text, FStringView More)
{
    if (More.empty())
    {
        return FString(Text);
    }
    if (Text.empty())
    {
        return FString(More);
    }
    FString Result(Text);
    Result += ';';
    Result += More;
    return Result;
}
} // namespace ZorvSettingsText
