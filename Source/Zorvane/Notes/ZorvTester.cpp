/*
 * Holds one record per process, loaded on first use and mirrored in a JSON file. Get goes through
 * Load, which reads what the file offers and creates and saves an id when none is valid.
 * IsSignInDue merges answers from disk into memory without writing them back, and code that
 * changes fields through Get has to call Save itself.
 */
#include "Zorvane/Notes/ZorvTester.h"

#include "Engine/Core/FileManager.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/StringUtil.h"
#include "Zorvane/Data/ZorvRunMode.h"
#include "Zorvane/ZorvLog.h"

#include <random>

namespace
{
// Kept apart from Get so that ResetForTests can reach the record without triggering a load.
FZorvTester& Record()
{
    static FZorvTester Tester;
    return Tester;
}

bool IsHex(char C) { return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F'); }
} // namespace

FZorvTester& FZorvTester::Get()
{
    FZorvTester& Tester = Record();
    if (!Tester.bLoaded)
    {
        Tester.Load();
    }
    return Tester;
}

bool FZorvTester::HasName() { return !Str::Trim(Get().Name).empty(); }

FString FZorvTester::GetFilePath()
{
    // A self-test signs in under a name of its own; it must never rename the real tester.
    const FString Folder = FZorvRunMode::Get().bMentionsSelfTest ? FPaths::AutoTestDir() : FPaths::ProjectSavedDir();
    return FPaths::Combine(Folder, "Playtester.json");
}

bool FZorvTester::ReadFile()
{
    FString Text;
    if (!FFileManager::Get().FileExists(GetFilePath()) || !FFileManager::Get().LoadFileToString(Text, GetFilePath(), 1 << 20, FFileManager::ELinks::Refuse))
    {
        return false;
    }
    // With exceptions turned off, malformed text yields a discarded value, which the object check
    // below rejects.
    const nlohmann::json Object = nlohmann::json::parse(Text, nullptr, false);
    if (!Object.is_object())
    {
        return false;
    }
    const auto Take = [&Object](const char* Key, auto& Field) {
        const auto It = Object.find(Key);
        using T = std::decay_t<decltype(Field)>;
        // The field's type decides which JSON type is accepted: a number under "asked_f8" leaves
        // the flag as it was.
        if constexpr (std::is_same_v<T, bool>)
        {
            if (It != Object.end() && It->is_boolean())
            {
                Field = It->template get<bool>();
            }
        }
        else if (It != Object.end() && It->is_string())
        {
            Field = It->template get<FString>();
        }
    };
    Take("id", Id);
    Take("name", Name);
    Take("asked_launch", bAskedLaunch);
    Take("asked_f8", bAskedF8);
    return true;
}

void FZorvTester::Load()
{
    // Set before reading, so a missing or unreadable file is not tried again on every Get.
    bLoaded = true;
    ReadFile();
    if (!IsGuid(Id))
    {
        Id = NewGuid();
        Save();
    }
}

bool FZorvTester::IsSignInDue(bool bFirstNote)
{
    FZorvTester& Tester = Get();
    // Captures the record by reference, so asking again after the merge sees the new values. A
    // name settles both questions; without one, each flag settles only its own.
    const auto Due = [&Tester, bFirstNote] { return Str::Trim(Tester.Name).empty() && !(bFirstNote ? Tester.bAskedF8 : Tester.bAskedLaunch); };
    if (!Due())
    {
        return false;
    }
    // What the other copy wrote only adds to this record: a name where there is none, an
    // answer where there was none. The id stays this record's.
    FZorvTester OnDisk;
    // ReadFile is used rather than Load, which could make an id for this temporary record and
    // write it over the shared file.
    if (OnDisk.ReadFile())
    {
        if (Str::Trim(Tester.Name).empty())
        {
            Tester.Name = OnDisk.Name;
        }
        Tester.bAskedLaunch = Tester.bAskedLaunch || OnDisk.bAskedLaunch;
        Tester.bAskedF8 = Tester.bAskedF8 || OnDisk.bAskedF8;
        if (!Due())
        {
            UE_LOG(LogZorvane, Log, "Playtester: the sign-in was answered in another copy of the game on this machine; not asking again");
        }
    }
    return Due();
}

bool FZorvTester::Save() const
{
    nlohmann::ordered_json Object;
    Object["id"] = Id;
    Object["name"] = Name;
    Object["asked_launch"] = bAskedLaunch;
    Object["asked_f8"] = bAskedF8;
    const FString Path = GetFilePath();
    FFileManager::Get().MakeDirectory(FPaths::GetPath(Path), true);
    if (!FFileManager::Get().SaveStringToFile(ToStoredJson(Object), Path))
    {
        UE_LOG(LogZorvane, Warning, "Playtester: could not write %s", Path.c_str());
        return false;
    }
    return true;
}

nlohmann::ordered_json FZorvTester::ToJson() const
{
    nlohmann::ordered_json Object;
    Object["id"] = Id;
    Object["name"] = FString(Str::Trim(Name));
    return Object;
}

FString FZorvTester::NewGuid()
{
    // One generator per thread, so concurrent callers need no lock.
    static thread_local std::mt19937_64 Random{std::random_device{}()};
    const uint64 High = Random();
    const uint64 Low = Random();
    // Zero padding keeps the length at 36. A High of 0x0123456789abcdef gives 01234567-89ab-cdef,
    // and Low supplies the last two groups.
    return Str::Printf("%08x-%04x-%04x-%04x-%012llx", uint32(High >> 32), uint32((High >> 16) & 0xFFFF), uint32(High & 0xFFFF),
                       uint32(Low >> 48), static_cast<unsigned long long>(Low & 0xFFFFFFFFFFFFull));
}

bool FZorvTester::IsGuid(FStringView Text)
{
    // Only a matching pair is removed, and only once; 36 characters between "{" and ")" stay 38
    // long and fail the length check. The size test also protects front and back from empty text.
    if (Text.size() >= 2 && ((Text.front() == '{' && Text.back() == '}') || (Text.front() == '(' && Text.back() == ')')))
    {
        Text = Text.substr(1, Text.size() - 2);
    }
    if (Text.size() == 32)
    {
        return std::all_of(Text.begin(), Text.end(), IsHex);
    }
    if (Text.size() != 36)
    {
        return false;
    }
    for (size_t I = 0; I < Text.size(); ++I)
    {
        const bool bDash = I == 8 || I == 13 || I == 18 || I == 23;
        if (bDash ? Text[I] != '-' : !IsHex(Text[I]))
        {
            return false;
        }
    }
    return true;
}

// Invalid UTF-8 in a typed name is written as replacement characters, where the default handler
// would throw.
FString FZorvTester::ToStoredJson(const nlohmann::ordered_json& Object)
{
    // Raw line breaks only come from the pretty-printer (strings escape theirs), so every one
    // of them is a line end.
    return Str::Replace(Object.dump(1, '\t', false, nlohmann::json::error_handler_t::replace), "\n", "\r\n");
}

// Assigns over the static object, so references from Get stay valid, but unsaved changes are lost.
void FZorvTester::ResetForTests() { Record() = FZorvTester(); }
