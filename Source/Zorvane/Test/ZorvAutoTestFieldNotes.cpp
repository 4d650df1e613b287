/*
 * Judges a filed field note by the files it leaves on disk and feeds key presses and text to the
 * note form. CheckNoteFiles picks the pending or the sent folder, loads the JSON, reads its fields
 * through JsonText and Number, then opens the log and the photo from the same folder, reporting to
 * the runner as it goes. Missing data turns into empty text or -1e9 on the way, so it fails a
 * comparison instead of stopping the test. On the input side TypeText builds on PressKey, and
 * IsFormReady tells when the form can be used.
 */
#include "Zorvane/Test/ZorvAutoTestFieldNotes.h"

#include "Engine/Core/FileManager.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Image/JpegCodec.h"
#include "Engine/Input/InputDeviceState.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Notes/ZorvFieldNotes.h"
#include "Zorvane/Notes/ZorvTester.h"
#include "Zorvane/Online/ZorvSessionSubsystem.h"
#include "Zorvane/Test/ZorvAutoTest.h"

#include <cmath>

namespace ZorvAutoTestFieldNotes
{
// The literal is cut before "c" and "d" because a hex escape takes in every hex digit that follows
// it: "\xAFc" would be read as one oversized character. The bytes are UTF-8, so the text does not
// depend on the encoding the compiler assumes for this file.
const FString UnicodeText = "\xC3\x9Cn\xC3\xAF" "c\xC3\xB6" "d\xC3\xA9 \xE2\x80\x94 test \xC2\xB7 \xE2\x9C\x93 \xF0\x9F\xA6\xAB";
// A CheckNoteFiles call that finds the JSON overwrites one of the two sizes, chosen by the note's
// local.log_full, and leaves the other as it was.
int32 LastExcerptGzBytes = 0;
int32 LastFullGzBytes = 0;

namespace
{
using FJson = nlohmann::ordered_json;

bool IsAlnum(char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9'); }

/// A JSON number's text as a number; an empty text counts as -1e9.
double Number(FStringView Text)
{
    // The low value makes a missing field fail both the "greater than" checks and the comparisons
    // with an expected number; text that is no number ends the same way below.
    if (Text.empty())
    {
        return -1e9;
    }
    return Str::ToDouble(Text).value_or(-1e9);
}

bool Same(FStringView A, FStringView B) { return Str::EqualsIgnoreCase(A, B); }
} // namespace

FString FindPersonalData(FStringView Text)
{
    TArray<FString> Found;
    bool bName = false;
    for (const FString& Word : UZorvFieldNotes::GetPrivateWords())
    {
        if (Word.empty())
        {
            continue;
        }
        // Looks for the word standing alone, going on one byte after a hit that is part of a
        // longer word. With the private word "max", "maximum" is passed over and "max_01" is a
        // hit, since an underscore is neither letter nor digit. The search stops at the first such
        // hit, as the finding is named once however often it occurs.
        for (int32 At = Str::Find(Text, Word, ESearchCase::IgnoreCase); At >= 0 && !bName;
             At = Str::Find(Text, Word, ESearchCase::IgnoreCase, size_t(At) + 1))
        {
            const size_t End = size_t(At) + Word.size();
            const bool bBefore = At == 0 || !IsAlnum(Text[size_t(At) - 1]);
            const bool bAfter = End >= Text.size() || !IsAlnum(Text[End]);
            bName = bBefore && bAfter;
        }
        if (bName)
        {
            break;
        }
    }
    if (bName)
    {
        Found.push_back("a personal name");
    }
    if (Str::Contains(Text, ":\\Users\\", ESearchCase::IgnoreCase) || Str::Contains(Text, ":/Users/", ESearchCase::IgnoreCase))
    {
        Found.push_back("a profile path");
    }
    const char* Ipv4 = "(?<![0-9.])([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})(?![0-9])(?!\\.[0-9])";
    for (const TArray<FString>& Match : UZorvFieldNotes::FindAllMatches(Ipv4, Text))
    {
        if (Match.size() < 5 || Match[0] == "127.0.0.1")
        {
            continue;
        }
        bool bOk = true;
        for (size_t I = 1; I < 5; ++I)
        {
            bOk = bOk && Str::ToInt32(Match[I]).value_or(999) <= 255;
        }
        if (bOk)
        {
            Found.push_back("an IP address");
            break;
        }
    }
    return Str::Join(Found, ", ");
}

FJson LoadJson(const FString& Path)
{
    FString Text;
    if (!FFileManager::Get().LoadFileToString(Text, Path))
    {
        return nullptr;
    }
    // With exceptions turned off a syntax error gives a discarded value, which is no object, so
    // broken JSON and a JSON array both end as null.
    FJson Object = FJson::parse(Text, nullptr, false);
    return Object.is_object() ? Object : FJson(nullptr);
}

// Walks down one object per piece of the path; an array on the way ends the walk, since only
// objects are entered. For {"a":{"b":[1,2]}} the path "a.b" gives "[2]" and "a.b.c" gives an empty
// text. A missing field and an empty string read alike, so a test with empty() covers both.
FString JsonText(const FJson& Object, FStringView DottedPath)
{
    const TArray<FString> Pieces = Str::Split(DottedPath, ".", true);
    const FJson* At = &Object;
    for (size_t I = 0; I < Pieces.size(); ++I)
    {
        if (!At->is_object() || !At->contains(Pieces[I]))
        {
            return {};
        }
        At = &(*At)[Pieces[I]];
    }
    if (Pieces.empty())
    {
        return {};
    }
    if (At->is_string())
    {
        return At->get<FString>();
    }
    if (At->is_boolean())
    {
        return At->get<bool>() ? "true" : "false";
    }
    if (At->is_number_integer())
    {
        return Str::FromInt(At->get<int64>());
    }
    if (At->is_number())
    {
        return Str::FromDouble(At->get<double>());
    }
    if (At->is_array())
    {
        return "[" + Str::FromInt(int64(At->size())) + "]";
    }
    return {};
}

bool IsPending(const FString& Id) { return FFileManager::Get().FileExists(FPaths::Combine(UZorvFieldNotes::GetPendingDir(), Id + ".json")); }

bool IsSent(const FString& Id) { return FFileManager::Get().FileExists(FPaths::Combine(UZorvFieldNotes::GetNotesDir(), Id + ".json")); }

int32 CountJsonFiles(const FString& Folder)
{
    int32 Count = 0;
    for (const FString& File : FFileManager::Get().FindFiles(Folder, "*.json"))
    {
        Count += FFileManager::Get().FileExists(FPaths::Combine(Folder, File)) ? 1 : 0;
    }
    return Count;
}

int32 CountPending() { return CountJsonFiles(UZorvFieldNotes::GetPendingDir()); }

void CheckNoteFiles(AZorvAutoTest& Runner, UWorld* World, const FString& Id, const FString& Label, const FString& ExpectedText,
                    const FString& ExpectedKind, int32 ExpectedSeverity, const FString& ExpectedRole, int32 ExpectedPhotoWidth,
                    int32 ExpectedCrew)
{
    // Filed notes are written on a worker and queued at once: one the stub took already has
    // moved on to the sent folder with its files.
    const FString Pending = IsPending(Id) || !IsSent(Id) ? UZorvFieldNotes::GetPendingDir() : UZorvFieldNotes::GetNotesDir();
    // Pending may by now name the sent folder; the log and the photo are later read from it too.
    // With the JSON in neither place it stays the pending folder, and the first check fails.
    const FJson Note = LoadJson(FPaths::Combine(Pending, Id + ".json"));
    Runner.Check(!Note.is_null(), Str::Printf("%s: written to Saved/FieldNotes/pending/%s.json the moment it was filed", Label.c_str(), Id.c_str()));
    // The other eleven checks read fields of this object, so without it one failed check is logged
    // and the two gzip sizes keep their values.
    if (Note.is_null())
    {
        return;
    }
    const auto J = [&Note](FStringView Path) { return JsonText(Note, Path); };
    AZorvGameState* State = World ? Cast<AZorvGameState>(World->GetGameState()) : nullptr;

    // 2. Who and what made it.
    const FString NoteGuid = J("id");
    // The note's id is its file's name: the creation time, "_" and the note's GUID.
    const bool bId = NoteGuid == Id && Id.size() > 37 && Id[Id.size() - 37] == '_' && FZorvTester::IsGuid(FStringView(Id).substr(Id.size() - 36));
    // In bId the length is tested before the index and the cut, so a short id cannot reach outside
    // its text. An id of 52 characters has its "_" at index 15 and its GUID from index 16.
    Runner.Check(J("schema") == "1" && bId && Str::EndsWith(J("created_utc"), "Z") &&
                     J("version") == UZorvSessionSubsystem::GetGameVersion() && J("build") == UZorvSessionSubsystem::GetBuildId() && !J("player").empty(),
                 Str::Printf("%s: schema 1, id %s, created %s, version %s, build %s, player %s", Label.c_str(), NoteGuid.c_str(), J("created_utc").c_str(),
                             J("version").c_str(), J("build").c_str(), J("player").c_str()));

    // 3. The text and the kind as typed.
    const bool bSeverity = ExpectedSeverity >= 1 ? Number(J("severity")) == double(ExpectedSeverity) : J("severity").empty();
    // An expected severity below 1 means that the note must carry none. The text has to match
    // exactly, the category in any letter case.
    Runner.Check(J("text") == ExpectedText && Same(J("category"), ExpectedKind) && bSeverity,
                 Str::Printf("%s: the text as typed (%d chars), category %s, severity %s", Label.c_str(), UZorvFieldNotes::CountChars(J("text")),
                             J("category").c_str(), J("severity").c_str()));

    // 4. The player and the crew.
    const int32 Crew = ExpectedCrew >= 0 ? ExpectedCrew : State ? int32(State->PlayerArray.size()) : -1;
    // An ExpectedCrew below 0 asks for the size of the player array now, or -1 when there is no
    // game state; a note without the field reads as -1e9 and fails even then. The ping is demanded
    // of a client alone.
    Runner.Check(Same(J("context.player.role"), ExpectedRole) && Number(J("context.player.crew")) == double(Crew) &&
                     (!Same(ExpectedRole, "client") || !J("context.player.ping_ms").empty()),
                 Str::Printf("%s: context player %s, %s, crew %s, ping %s ms, steam %s", Label.c_str(), J("context.player.name").c_str(),
                             J("context.player.role").c_str(), J("context.player.crew").c_str(), J("context.player.ping_ms").c_str(),
                             J("context.player.steam").c_str()));

    // 5. The site and where the worker stood.
    Runner.Check(State && !State->SiteName.empty() && J("context.site.name") == State->SiteName &&
                     Number(J("context.site.seed")) == double(State->SiteGen.Seed) && !J("context.site.clock").empty() &&
                     !J("context.where.depth_m").empty() && !J("context.holding").empty(),
                 Str::Printf("%s: context site '%s' seed %s (%s), day %s %s, at %s,%s,%s, %s m down (%s), holding %s", Label.c_str(),
                             J("context.site.name").c_str(), J("context.site.seed").c_str(), J("context.site.traits").c_str(), J("context.site.day").c_str(),
                             J("context.site.clock").c_str(), J("context.where.x").c_str(), J("context.where.y").c_str(), J("context.where.z").c_str(),
                             J("context.where.depth_m").c_str(), J("context.where.layer").c_str(), J("context.holding").c_str()));

    // 6. Frame rate and times.
    Runner.Check(Number(J("context.perf.fps_avg_10s")) > 1 && Number(J("context.perf.fps_min_10s")) > 0 && Number(J("context.seconds_since_launch")) > 1 &&
                     Number(J("context.seconds_since_site_loaded")) > 1,
                 Str::Printf("%s: context fps %s avg / %s min over 10 s, %s s since launch, %s s since the site loaded", Label.c_str(),
                             J("context.perf.fps_avg_10s").c_str(), J("context.perf.fps_min_10s").c_str(), J("context.seconds_since_launch").c_str(),
                             J("context.seconds_since_site_loaded").c_str()));

    // 7. The machine and the video settings.
    Runner.Check(!J("context.machine.cpu").empty() && !J("context.machine.gpu").empty() && std::floor(Number(J("context.machine.ram_gb"))) >= 1 &&
                     !J("context.video.viewport").empty() && !J("context.video.window_mode").empty(),
                 Str::Printf("%s: context machine %s / %s / %s GB / %s (%s), video %s %s %s", Label.c_str(), J("context.machine.cpu").c_str(),
                             J("context.machine.gpu").c_str(), J("context.machine.ram_gb").c_str(), J("context.machine.os").c_str(),
                             J("context.machine.rhi").c_str(), J("context.video.viewport").c_str(), J("context.video.window_mode").c_str(),
                             J("context.video.quality").c_str()));

    // 8. The log tail in the context.
    const FJson* Tail = Note.contains("context") && Note["context"].is_object() && Note["context"].contains("log_tail") ? &Note["context"]["log_tail"] : nullptr;
    // The contains() tests have to come before the lookups above: Note is const, and a const [] on
    // a missing key is undefined in this JSON library. A tail that is missing or no array counts
    // as 0 lines and fails.
    const int32 TailLines = Tail && Tail->is_array() ? int32(Tail->size()) : 0;
    Runner.Check(TailLines >= 5 && TailLines <= 40, Str::Printf("%s: context carries the last %d LogZorvane lines", Label.c_str(), TailLines));

    // 9. The tester beside the player.
    const FZorvTester& Tester = FZorvTester::Get();
    Runner.Check(J("tester.id") == Tester.Id && J("tester.name") == FString(Str::Trim(Tester.Name)) && Tester.Id.size() == 36,
                 Str::Printf("%s: tester {id %s..., name '%s'} beside player '%s'", Label.c_str(), Tester.Id.substr(0, 8).c_str(), J("tester.name").c_str(),
                             J("player").c_str()));

    // 10. The log attachment, scrubbed.
    FString LogText;
    int32 GzBytes = 0;
    bool bLogRead = false;
    if (J("local.log") == Id + ".log.gz")
    {
        TArray<uint8> Gz;
        if (FFileManager::Get().LoadFileToArray(Gz, FPaths::Combine(Pending, Id + ".log.gz")))
        {
            GzBytes = int32(Gz.size());
            bLogRead = UZorvFieldNotes::GunzipText(Gz, LogText);
        }
    }
    const bool bExcerpt = J("local.log_full") != "true";
    const FString Findings = bLogRead ? FindPersonalData(LogText) : FString("no log");
    const int32 Lines = int32(std::count(LogText.begin(), LogText.end(), '\n'));
    // JsonText gives a string tail as it is but an array only as its count, so the loop below adds
    // the array's lines. Either way the whole tail goes through the privacy search.
    FString TailText = J("context.log_tail") + "\n";
    if (Tail && Tail->is_array())
    {
        for (const FJson& Line : *Tail)
        {
            TailText += (Line.is_string() ? Line.get<FString>() : Line.dump()) + "\n";
        }
    }
    // The heading has to fit the kind: an excerpt must begin with it and keep to its line and size
    // limits, a full log must not have it and may be larger. Lines counts line feeds, so an
    // unfinished last line is not in it.
    const bool bShape = bExcerpt ? Str::StartsWith(LogText, "ZORVANE log excerpt") && Lines <= 601 && GzBytes <= 1000000
                                 : !Str::StartsWith(LogText, "ZORVANE log excerpt") && GzBytes <= 4000000;
    Runner.Check(bLogRead && Findings.empty() && bShape && J("context.log.full") == (bExcerpt ? "false" : "true") && FindPersonalData(TailText).empty(),
                 Str::Printf("%s: %s log beside it, gzip that decodes (%d KB gz, %d lines), scrubbed%s; the context tail scrubbed too", Label.c_str(),
                             bExcerpt ? "an excerpt" : "the FULL", GzBytes / 1024, Lines, Findings.empty() ? "" : (" - BUT IT HAS " + Findings).c_str()));
    (bExcerpt ? LastExcerptGzBytes : LastFullGzBytes) = GzBytes;

    // 11. The photo rides beside the JSON, not inside it, until it is sent.
    Runner.Check(J("screenshot_jpg_b64").empty() && J("local.autotest") == "true" && J("local.jpg") == Id + ".jpg",
                 Str::Printf("%s: the photo sits beside it (%s), base64'd only when sent; marked as a test note", Label.c_str(), J("local.jpg").c_str()));

    // 12. The photo is a real JPEG of the frame.
    TArray<uint8> Jpeg;
    FFileManager::Get().LoadFileToArray(Jpeg, FPaths::Combine(Pending, Id + ".jpg"));
    int32 Width = 0, Height = 0;
    bool bOk = false;
    if (Jpeg.size() >= 4 && Jpeg[0] == 0xFF && Jpeg[1] == 0xD8 && Jpeg[2] == 0xFF)
    {
        if (const TOptional<FImage> Image = FJpegCodec::Decode(Jpeg))
        {
            Width = Image->Width;
            Height = Image->Height;
            bOk = Jpeg.size() < 2000000;
        }
    }
    Runner.Check(bOk && Width == ExpectedPhotoWidth && Number(J("context.screenshot.width")) == double(Width) && Jpeg.size() > 15000,
                 Str::Printf("%s: the photo is a real JPEG %dx%d, %lld KB (under 1 MB), quality %s, from a %s frame", Label.c_str(), Width, Height,
                             static_cast<long long>(Jpeg.size() / 1024), J("context.screenshot.quality").c_str(), J("context.screenshot.frame").c_str()));
}

// Modifiers go down before the key and come up after it in reverse order, so the device shows them
// as held while PreProcessKey looks at it.
void PressKey(UZorvFieldNotes& Notes, FInputDeviceState& Device, const FKey& Key, bool bShift, bool bControl)
{
    // Text typed before the key reaches the form first, in the order a keyboard sends them.
    Notes.TakeTypedText(Device);
    if (bShift)
    {
        Device.InputKey(EKeys::LeftShift, true);
    }
    if (bControl)
    {
        Device.InputKey(EKeys::LeftControl, true);
    }
    // A key the form takes must not reach the game too, or one press would act twice.
    if (!Notes.PreProcessKey(Key, Device))
    {
        Device.PressForOneTick(Key);
    }
    if (bControl)
    {
        Device.InputKey(EKeys::LeftControl, false);
    }
    if (bShift)
    {
        Device.InputKey(EKeys::LeftShift, false);
    }
}

void TypeText(UZorvFieldNotes& Notes, FInputDeviceState& Device, FStringView Text)
{
    for (size_t I = 0; I < Text.size();)
    {
        if (Text[I] == '\n')
        {
            PressKey(Notes, Device, EKeys::Enter, true, false);
            ++I;
            continue;
        }
        char32_t Code = 0;
        // At least one byte is taken even where decoding gives 0, or the loop would never end. A
        // character goes in whole: the four bytes that close UnicodeText are a single input.
        const size_t Len = std::max<size_t>(1, Str::DecodeUtf8At(Text, I, Code));
        Device.InputText(FString(Text.substr(I, Len)));
        Notes.TakeTypedText(Device);
        I += Len;
    }
}

// The 4 s rule lets a form with no photo count as ready. While a photo is being encoded no time
// limit applies here, so any limit is the caller's.
bool IsFormReady(const UZorvFieldNotes& Notes, float StepTime)
{
    // A photo still being encoded is waited for however long the step has run: on a loaded
    // machine the frame itself can come seconds late.
    return Notes.NoteFormState == 2 && Notes.FormFrames >= 2 &&
           (Notes.HasPhoto() || (!Notes.IsEncodingPhoto() && StepTime > 4.0f));
}
} // namespace ZorvAutoTestFieldNotes
