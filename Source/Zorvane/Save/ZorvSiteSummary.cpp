// The site summary: a small JSON file beside each save, so the sites page can show a site
// without loading its save record.
#include "Engine/Core/FileManager.h"
#include "Zorvane/Save/ZorvSiteSummary.h"

#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Save/ZorvSaveWriter.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>

namespace ZorvSiteSummary
{
// Turns an FZorvSiteInfo into a JSON object and back. Both writers end in the overload that takes
// a checked slot; this one makes that slot from Info.Slot and returns false when the name gives
// none. Writing builds the object in memory, dumps it, turns its line ends into CRLF and saves the
// text in one call. Reading is lenient: once the text parses as an object, a member that is absent
// or of the wrong type falls back to a default or leaves its field alone, and the read still
// succeeds.
bool WriteSummary(const FZorvSiteInfo& Info)
{
    const TOptional<FZorvSaveSlot> Slot = FZorvSaveSlot::Make(Info.Slot);
    return Slot && WriteSummary(*Slot, Info);
}

bool WriteSummary(const FZorvSaveSlot& Slot, const FZorvSiteInfo& Info)
{
    const FString Path = Slot.SummaryPath();
    // Insertion order keeps the members in the order a reader of the file expects to see.
    nlohmann::ordered_json Json = nlohmann::ordered_json::object();
    Json["name"] = Info.DisplayName;
    Json["day"] = Info.Day;
    Json["deepest_m"] = double(Info.DeepestM);
    Json["balance_cents"] = Info.BalanceCents;
    Json["relaxed"] = Info.bRelaxed;
    Json["seed"] = Info.Seed;
    Json["gen"] = Info.Gen;
    Json["traits"] = Info.Traits;
    Json["last_played_utc"] = Info.LastPlayed.ToString("%Y-%m-%dT%H:%M:%S.%sZ");
    nlohmann::ordered_json Crew = nlohmann::ordered_json::array();
    for (const FString& Name : Info.Crew)
    {
        Crew.push_back(Name);
    }
    Json["crew"] = std::move(Crew);
    FString Text;
    try
    {
        // The replace handler swaps invalid UTF-8 in a site or crew name for U+FFFD, where the
        // default strict handler would throw and the summary would be lost.
        Text = Json.dump(1, '\t', false, nlohmann::ordered_json::error_handler_t::replace);
    }
    catch (const std::exception&)
    {
        return false;
    }
    FString WithCrLf;
    WithCrLf.reserve(Text.size() + 32);
    for (char C : Text)
    {
        // Line feeds inside names are already escaped by the dump, so a raw one here is only a
        // line end of the layout.
        if (C == '\n')
        {
            WithCrLf += '\r';
        }
        WithCrLf += C;
    }
    // Summaries are written where the save file's writes run, one at a time, so leftovers of a
    // killed write can go here as the save's own do.
    ZorvSaveWriter::RemoveStaleTemporaries(Path);
    return FFileManager::Get().SaveStringToFile(WithCrLf, Path);
}

bool ReadSummary(FStringView Slot, FZorvSiteInfo& OutInfo)
{
    const FString Path = ZorvSaveSlot::SummaryPath(Slot);
    FString Text;
    if (Path.empty() || !FFileManager::Get().FileExists(Path) || !FFileManager::Get().LoadFileToString(Text, Path, 1 << 20))
    {
        return false;
    }
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // test catches.
    const nlohmann::json Json = nlohmann::json::parse(Text, nullptr, false);
    if (Json.is_discarded() || !Json.is_object())
    {
        return false;
    }
    const auto String = [&Json](const char* Key) -> FString {
        const auto It = Json.find(Key);
        return It != Json.end() && It->is_string() ? It->get<FString>() : FString();
    };
    const auto Number = [&Json](const char* Key, double& Out) {
        const auto It = Json.find(Key);
        if (It == Json.end() || !It->is_number())
        {
            return false;
        }
        Out = It->get<double>();
        return true;
    };
    // Whole numbers are read as integers so large balances come back exactly.
    const auto Integer = [&Json](const char* Key, int64& Out) {
        const auto It = Json.find(Key);
        if (It == Json.end() || !It->is_number())
        {
            return false;
        }
        if (It->is_number_integer())
        {
            Out = It->get<int64>();
        }
        else
        {
            const double Value = It->get<double>();
            // Converting a double outside the int64 range is undefined, so 1e30 reads as 0 while
            // 12.7 reads as 12.
            Out = (Value > -9.2e18 && Value < 9.2e18) ? int64(Value) : 0;
        }
        return true;
    };
    // Clamps instead of wrapping: 3000000000 becomes 2147483647.
    const auto ToInt32 = [](int64 Value) { return int32(std::clamp<int64>(Value, INT32_MIN, INT32_MAX)); };

    OutInfo.Slot = FString(Slot);
    OutInfo.DisplayName = String("name");
    int64 Whole = 0;
    double Real = 0.0;
    OutInfo.Day = Integer("day", Whole) ? ToInt32(Whole) : 0;
    OutInfo.DeepestM = Number("deepest_m", Real) ? float(Real) : 0.f;
    OutInfo.BalanceCents = Integer("balance_cents", Whole) ? Whole : 0;
    const auto Relaxed = Json.find("relaxed");
    OutInfo.bRelaxed = Relaxed != Json.end() && Relaxed->is_boolean() && Relaxed->get<bool>();
    if (Integer("seed", Whole))
    {
        OutInfo.Seed = ToInt32(Whole);
    }
    if (Integer("gen", Whole))
    {
        OutInfo.Gen = ToInt32(Whole);
    }
    if (Integer("traits", Whole))
    {
        OutInfo.Traits = ToInt32(Whole);
    }
    FDateTime LastPlayed;
    if (FDateTime::ParseIso8601(String("last_played_utc"), LastPlayed))
    {
        OutInfo.LastPlayed = LastPlayed;
    }
    const auto Crew = Json.find("crew");
    if (Crew != Json.end() && Crew->is_array())
    {
        for (const auto& Name : *Crew)
        {
            // An entry that is not a string still adds an empty name, so the entries after it keep
            // their positions.
            OutInfo.Crew.push_back(Name.is_string() ? Name.get<FString>() : FString());
        }
    }
    return true;
}
} // namespace ZorvSiteSummary
