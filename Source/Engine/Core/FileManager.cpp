/*
 * Loads, saves, copies, moves, links, lists and deletes files by path, on top of POSIX calls. New
 * contents take one route: the target's folder is made, OpenTemp creates a temporary beside the
 * target, WriteAll fills it, and FinishTemp flushes, closes and renames it into place.
 * MakeTempPath sets the form of temporary names and RemoveStaleTemporaries parses it, so the two
 * must change together. Where clean-up comes before the log line, errno is saved first, because
 * close() and unlink() can overwrite it.
 */
#include "Engine/Core/FileManager.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/PlatformProcess.h"
#include "Engine/Core/StringUtil.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Paths may hold text from outside; keep log lines on one line.
FString Shown(const FString& Path) { return Str::StripControlChars(Path); }

FString ErrorText(int Error) { return std::strerror(Error); }

void LogFailure(const char* What, const FString& Path, int Error)
{
    UE_LOG(LogCore, Warning, "File manager: could not %s '%s': %s.", What, Shown(Path).c_str(), ErrorText(Error).c_str());
}

// Closes a descriptor when it goes out of scope.
struct FScopedFd
{
    // A negative value means nothing is held, so a failed open can be wrapped directly.
    int Fd = -1;
    explicit FScopedFd(int InFd) : Fd(InFd) {}
    // A copy would close the same descriptor twice, and by then the number might belong to another
    // file.
    FScopedFd(const FScopedFd&) = delete;
    FScopedFd& operator=(const FScopedFd&) = delete;
    ~FScopedFd()
    {
        if (Fd >= 0)
        {
            ::close(Fd);
        }
    }
    int Release()
    {
        const int Result = Fd;
        Fd = -1;
        return Result;
    }
};

bool WriteAll(int Fd, const void* Data, size_t Size)
{
    const char* Bytes = static_cast<const char*>(Data);
    // write() may accept only part of the data, so the loop moves on by what was taken: if 60 of
    // 100 bytes went out, the next call starts at byte 60 with 40 left. An interrupted call wrote
    // nothing and is repeated unchanged.
    while (Size > 0)
    {
        const ssize_t Written = ::write(Fd, Bytes, Size);
        if (Written < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            return false;
        }
        Bytes += Written;
        Size -= static_cast<size_t>(Written);
    }
    return true;
}

FString FolderOf(const FString& Path)
{
    const FString Folder = FPaths::GetPath(Path);
    // A bare file name has no folder part; "." lets the callers create and sync in the current
    // folder.
    return Folder.empty() ? FString(".") : Folder;
}

// Makes a rename durable: the folder's entry list is flushed too.
void SyncFolder(const FString& Folder)
{
    const int Fd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd >= 0)
    {
        ::fsync(Fd);
        ::close(Fd);
    }
}

// For "Saves/a.sav" in process 123, the first call gives ".a.sav.123.0.tmp" in Saves. The process
// id keeps processes apart, the counter keeps threads and repeated calls apart. The file must
// share the target's folder because rename() cannot cross file systems.
FString MakeTempPath(const FString& Path)
{
    static std::atomic<uint32> Counter{0};
    return FPaths::Combine(FolderOf(Path), Str::Printf(".%s.%d.%u.tmp", FPaths::GetCleanFilename(Path).c_str(),
                                                       static_cast<int>(::getpid()), Counter.fetch_add(1)));
}

// Creates a fresh temporary file beside Path; -1 (logged) on failure.
int OpenTemp(const FString& Path, FString& OutTemp)
{
    OutTemp = MakeTempPath(Path);
    // O_EXCL makes the open fail when the name exists, even as a symbolic link, so no existing
    // file is written through it.
    const int Fd = ::open(OutTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (Fd < 0)
    {
        LogFailure("create a temporary file for", Path, errno);
    }
    return Fd;
}

// Renames Src to Dest only when Dest does not exist, atomically. Returns 0 or -1 with errno.
int RenameNoReplace(const FString& Src, const FString& Dest)
{
    // The flag makes the check and the rename one step, so nobody can create Dest in between.
    if (::renameat2(AT_FDCWD, Src.c_str(), AT_FDCWD, Dest.c_str(), RENAME_NOREPLACE) == 0)
    {
        return 0;
    }
    // These two errors mean the call or its flag is unsupported, so link() is tried instead.
    // Others, such as EEXIST, are the real answer and go back to the caller in errno.
    if (errno != EINVAL && errno != ENOSYS)
    {
        return -1;
    }
    // File systems without that rename still refuse link() onto an existing name.
    if (::link(Src.c_str(), Dest.c_str()) != 0)
    {
        return -1;
    }
    ::unlink(Src.c_str());
    return 0;
}

// Flushes and closes the temporary file and renames it onto Path. Removes the temporary on failure.
bool FinishTemp(int Fd, const FString& Temp, const FString& Path, bool bReplace)
{
    // The data must reach the disk before the rename, or a power cut could leave the final name on
    // an incomplete file. This function owns Fd from here and closes it on success and failure
    // alike, so callers must not.
    if (::fsync(Fd) != 0)
    {
        const int Error = errno;
        ::close(Fd);
        ::unlink(Temp.c_str());
        LogFailure("flush", Path, Error);
        return false;
    }
    // close() can still report a write error, so the rename waits for it. After a failure it is
    // not repeated, since Linux has already released the descriptor.
    if (::close(Fd) != 0)
    {
        const int Error = errno;
        ::unlink(Temp.c_str());
        LogFailure("close", Path, Error);
        return false;
    }
    int Result = 0;
    if (bReplace)
    {
        Result = ::rename(Temp.c_str(), Path.c_str());
    }
    else
    {
        Result = RenameNoReplace(Temp, Path);
    }
    if (Result != 0)
    {
        const int Error = errno;
        ::unlink(Temp.c_str());
        LogFailure("put in place", Path, Error);
        return false;
    }
    SyncFolder(FolderOf(Path));
    return true;
}

// stat() follows symbolic links, so a link to a regular file counts and a dangling one does not.
// OutStat is filled only on success.
bool IsRegularFile(const FString& Path, struct stat* OutStat = nullptr)
{
    struct stat Info{};
    if (::stat(Path.c_str(), &Info) != 0 || !S_ISREG(Info.st_mode))
    {
        return false;
    }
    if (OutStat)
    {
        *OutStat = Info;
    }
    return true;
}

// On a mismatch the last star swallows one more character and matching resumes just after it. With
// "aab" and "*ab", the star first takes nothing, 'a' matches, then 'b' meets the second 'a'; StarN
// becomes 1, and "ab" matches from there.
bool MatchFrom(FStringView Name, FStringView Pattern, bool bIgnoreCase)
{
    // Iterative matcher with single-star backtracking: linear in practice.
    size_t N = 0, P = 0, StarP = FStringView::npos, StarN = 0;
    while (N < Name.size())
    {
        if (P < Pattern.size() && Pattern[P] == '*')
        {
            StarP = P++;
            StarN = N;
        }
        else if (P < Pattern.size() &&
                 (Pattern[P] == '?' || Pattern[P] == Name[N] ||
                  (bIgnoreCase && Str::ToLowerChar(Pattern[P]) == Str::ToLowerChar(Name[N]))))
        {
            ++P;
            ++N;
        }
        else if (StarP != FStringView::npos)
        {
            P = StarP + 1;
            N = ++StarN;
        }
        else
        {
            return false;
        }
    }
    // Name is used up, and trailing stars may match nothing: "ab" fits "ab**" but not "ab*c".
    while (P < Pattern.size() && Pattern[P] == '*')
    {
        ++P;
    }
    return P == Pattern.size();
}

TArray<FString> ListFolder(const FString& Folder, FStringView Pattern, bool bDirectories)
{
    TArray<FString> Names;
    DIR* Dir = ::opendir(Folder.c_str());
    if (!Dir)
    {
        return Names;
    }
    while (const dirent* Entry = ::readdir(Dir))
    {
        const FString Name = Entry->d_name;
        if (Name == "." || Name == ".." || !FFileManager::MatchesWildcard(Name, Pattern))
        {
            continue;
        }
        struct stat Info{};
        // Links are judged by their target here. A dangling link, or an entry that vanished since
        // readdir(), is left out.
        if (::stat((Folder + "/" + Name).c_str(), &Info) != 0)
        {
            continue;
        }
        if (bDirectories ? S_ISDIR(Info.st_mode) : S_ISREG(Info.st_mode))
        {
            Names.push_back(Name);
        }
    }
    ::closedir(Dir);
    std::sort(Names.begin(), Names.end());
    return Names;
}
} // namespace

FFileManager& FFileManager::Get()
{
    static FFileManager Instance;
    return Instance;
}

bool FFileManager::MakeDirectory(const FString& Path, bool bTree)
{
    if (Path.empty())
    {
        return false;
    }
    if (DirectoryExists(Path))
    {
        return true;
    }
    std::error_code Error;
    if (bTree)
    {
        std::filesystem::create_directories(Path, Error);
    }
    else
    {
        std::filesystem::create_directory(Path, Error);
    }
    // Success means the folder exists now, whatever Error says, so losing a race to another
    // process that made it is no failure. ENOTDIR is logged when the library gave no error yet no
    // folder is there.
    if (!DirectoryExists(Path))
    {
        LogFailure("make the folder", Path, Error ? Error.value() : ENOTDIR);
        return false;
    }
    return true;
}

bool FFileManager::FileExists(const FString& Path) const { return IsRegularFile(Path); }

bool FFileManager::DirectoryExists(const FString& Path) const
{
    struct stat Info{};
    return ::stat(Path.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
}

int64 FFileManager::FileSize(const FString& Path) const
{
    struct stat Info{};
    return IsRegularFile(Path, &Info) ? static_cast<int64>(Info.st_size) : -1;
}

bool FFileManager::LoadFileToArray(TArray<uint8>& Out, const FString& Path, int64 MaxBytes, ELinks Links)
{
    // O_NOFOLLOW concerns only the last part of the path; linked folders before it are still
    // followed.
    FScopedFd File(::open(Path.c_str(), O_RDONLY | O_CLOEXEC | (Links == ELinks::Refuse ? O_NOFOLLOW : 0)));
    if (File.Fd < 0)
    {
        LogFailure("open", Path, errno);
        return false;
    }
    struct stat Info{};
    // Testing the open descriptor instead of the path ensures that the file checked is the file
    // read, even if the name is replaced meanwhile.
    if (::fstat(File.Fd, &Info) != 0 || !S_ISREG(Info.st_mode))
    {
        LogFailure("read", Path, EISDIR);
        return false;
    }
    if (Info.st_size > MaxBytes)
    {
        UE_LOG(LogCore, Warning, "File manager: '%s' is %lld bytes, more than the %lld allowed; not read.",
               Shown(Path).c_str(), static_cast<long long>(Info.st_size), static_cast<long long>(MaxBytes));
        return false;
    }
    TArray<uint8> Data;
    Data.reserve(static_cast<size_t>(Info.st_size));
    uint8 Buffer[65536];
    while (true)
    {
        const ssize_t Got = ::read(File.Fd, Buffer, sizeof(Buffer));
        if (Got < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            LogFailure("read", Path, errno);
            return false;
        }
        if (Got == 0)
        {
            break;
        }
        // The file may grow after fstat(), so each block is checked too: with MaxBytes 100 and 80
        // bytes held, a block of 30 would make 110 and is refused.
        if (static_cast<int64>(Data.size()) + Got > MaxBytes)
        {
            UE_LOG(LogCore, Warning, "File manager: '%s' grew past the %lld bytes allowed while read; not read.",
                   Shown(Path).c_str(), static_cast<long long>(MaxBytes));
            return false;
        }
        Data.insert(Data.end(), Buffer, Buffer + Got);
    }
    // Out is touched only once the whole read has succeeded; on failure it keeps its old contents.
    Out = std::move(Data);
    return true;
}

bool FFileManager::LoadFileToString(FString& Out, const FString& Path, int64 MaxBytes, ELinks Links)
{
    TArray<uint8> Data;
    if (!LoadFileToArray(Data, Path, MaxBytes, Links))
    {
        return false;
    }
    Out.assign(reinterpret_cast<const char*>(Data.data()), Data.size());
    return true;
}

bool FFileManager::SaveArrayToFile(const TArray<uint8>& Data, const FString& Path)
{
    return WriteFileAtomic(Data.data(), Data.size(), Path);
}

bool FFileManager::SaveStringToFile(FStringView Text, const FString& Path)
{
    return WriteFileAtomic(Text.data(), Text.size(), Path);
}

bool FFileManager::WriteFileAtomic(const void* Data, size_t Size, const FString& Path)
{
    if (Path.empty() || Path.back() == '/')
    {
        UE_LOG(LogCore, Warning, "File manager: '%s' is no file name; nothing written.", Shown(Path).c_str());
        return false;
    }
    if (!MakeDirectory(FolderOf(Path)))
    {
        return false;
    }
    FString Temp;
    const int Fd = OpenTemp(Path, Temp);
    if (Fd < 0)
    {
        return false;
    }
    // With Size 0, Data is not read and may be null; an empty file is still put in place.
    if (Size > 0 && !WriteAll(Fd, Data, Size))
    {
        const int Error = errno;
        ::close(Fd);
        ::unlink(Temp.c_str());
        LogFailure("write", Path, Error);
        return false;
    }
    return FinishTemp(Fd, Temp, Path, true);
}

bool FFileManager::Move(const FString& Dest, const FString& Src, bool bReplace)
{
    if (!FileExists(Src))
    {
        LogFailure("move", Src, ENOENT);
        return false;
    }
    if (!MakeDirectory(FolderOf(Dest)))
    {
        return false;
    }
    int Result = 0;
    if (bReplace)
    {
        Result = ::rename(Src.c_str(), Dest.c_str());
    }
    else
    {
        Result = RenameNoReplace(Src, Dest);
    }
    if (Result == 0)
    {
        SyncFolder(FolderOf(Dest));
        return true;
    }
    // errno still comes from the failed rename, as nothing has run since. EXDEV means Src and Dest
    // lie on different file systems. If Delete then fails, both files exist and the result is
    // false.
    if (errno == EXDEV)
    {
        return Copy(Dest, Src, bReplace) && Delete(Src);
    }
    const int Error = errno;
    UE_LOG(LogCore, Warning, "File manager: could not move '%s' to '%s': %s.", Shown(Src).c_str(), Shown(Dest).c_str(),
           ErrorText(Error).c_str());
    return false;
}

bool FFileManager::Copy(const FString& Dest, const FString& Src, bool bReplace)
{
    FScopedFd In(::open(Src.c_str(), O_RDONLY | O_CLOEXEC));
    if (In.Fd < 0)
    {
        LogFailure("open", Src, errno);
        return false;
    }
    // This early refusal saves a pointless copy; should Dest appear later, the no-replace rename
    // in FinishTemp still refuses it.
    if (!bReplace && FileExists(Dest))
    {
        LogFailure("copy onto", Dest, EEXIST);
        return false;
    }
    if (!MakeDirectory(FolderOf(Dest)))
    {
        return false;
    }
    FString Temp;
    const int Out = OpenTemp(Dest, Temp);
    if (Out < 0)
    {
        return false;
    }
    char Buffer[65536];
    while (true)
    {
        const ssize_t Got = ::read(In.Fd, Buffer, sizeof(Buffer));
        if (Got < 0 && errno == EINTR)
        {
            continue;
        }
        if (Got < 0 || (Got > 0 && !WriteAll(Out, Buffer, static_cast<size_t>(Got))))
        {
            const int Error = errno;
            ::close(Out);
            ::unlink(Temp.c_str());
            LogFailure("copy", Src, Error);
            return false;
        }
        if (Got == 0)
        {
            break;
        }
    }
    return FinishTemp(Out, Temp, Dest, bReplace);
}

// Both names share one file: a later save to either renames a new file over that name and leaves
// the other on the old bytes, whereas SetTimeStamp through one shows through both.
bool FFileManager::Link(const FString& Dest, const FString& Src, bool bReplace)
{
    if (!FileExists(Src))
    {
        LogFailure("link", Src, ENOENT);
        return false;
    }
    if (!bReplace && FileExists(Dest))
    {
        LogFailure("link onto", Dest, EEXIST);
        return false;
    }
    if (!MakeDirectory(FolderOf(Dest)))
    {
        return false;
    }
    // The link is made under a temporary name, then renamed over Dest, so Dest is always
    // either the old file or Src's.
    const FString Temp = MakeTempPath(Dest);
    if (::link(Src.c_str(), Temp.c_str()) != 0)
    {
        // A hard link cannot be made here: it is not supported or permitted, crosses file systems,
        // or Src has too many links already. No temporary exists yet, so Copy can start afresh.
        if (errno == EPERM || errno == EXDEV || errno == EOPNOTSUPP || errno == EMLINK)
        {
            return Copy(Dest, Src, bReplace);
        }
        LogFailure("link", Dest, errno);
        return false;
    }
    const int Result = bReplace ? ::rename(Temp.c_str(), Dest.c_str()) : RenameNoReplace(Temp, Dest);
    if (Result != 0)
    {
        const int Error = errno;
        ::unlink(Temp.c_str());
        LogFailure("put in place", Dest, Error);
        return false;
    }
    SyncFolder(FolderOf(Dest));
    return true;
}

TArray<FString> FFileManager::RemoveStaleTemporaries(const FString& Path)
{
    const FString Folder = FolderOf(Path);
    const FString Name = FPaths::GetCleanFilename(Path);
    const long Self = long(::getpid());
    TArray<FString> Removed;
    for (const FString& Stale : FindFiles(Folder, "." + Name + ".*.tmp"))
    {
        // The process id follows ".<name>."; a name without one is no temporary of ours.
        const char* Digits = Stale.c_str() + Name.size() + 2;
        char* End = nullptr;
        // For "a.sav" and ".a.sav.123.0.tmp", Digits starts at index 5 + 2 = 7 and yields 123,
        // stopping at the dot. ".a.sav.bak.77.0.tmp" belongs to "a.sav.bak" but fits the pattern
        // too; it has no digits there and is skipped.
        const long Pid = std::strtol(Digits, &End, 10);
        if (End == Digits || *End != '.' || (Pid != Self && FPlatformProcess::IsProcessAlive(Pid)))
        {
            continue;
        }
        if (::unlink(FPaths::Combine(Folder, Stale).c_str()) == 0)
        {
            Removed.push_back(Stale);
        }
    }
    return Removed;
}

bool FFileManager::Delete(const FString& Path)
{
    if (::unlink(Path.c_str()) == 0 || errno == ENOENT)
    {
        return true;
    }
    LogFailure("delete", Path, errno);
    return false;
}

bool FFileManager::DeleteDirectory(const FString& Path, bool bTree)
{
    if (!DirectoryExists(Path))
    {
        return true;
    }
    std::error_code Error;
    if (bTree)
    {
        std::filesystem::remove_all(Path, Error);
    }
    else
    {
        // Without bTree, a folder that still has entries is not removed and the call fails.
        std::filesystem::remove(Path, Error);
    }
    if (Error)
    {
        LogFailure("delete the folder", Path, Error.value());
        return false;
    }
    return true;
}

TArray<FString> FFileManager::FindFiles(const FString& Folder, FStringView Pattern) const
{
    return ListFolder(Folder, Pattern, false);
}

TArray<FString> FFileManager::FindDirectories(const FString& Folder, FStringView Pattern) const
{
    return ListFolder(Folder, Pattern, true);
}

FDateTime FFileManager::GetTimeStamp(const FString& Path) const
{
    struct stat Info{};
    if (::stat(Path.c_str(), &Info) != 0)
    {
        return FDateTime::MinValue();
    }
    // Adding the Unix epoch's own tick count moves the time onto FDateTime's scale. A tick is 100
    // nanoseconds, so finer detail is dropped: 1999 ns gives 19 ticks.
    return FDateTime(FDateTime::UnixEpochTicks + static_cast<int64>(Info.st_mtim.tv_sec) * FTimespan::TicksPerSecond +
                     Info.st_mtim.tv_nsec / 100);
}

bool FFileManager::SetTimeStamp(const FString& Path, FDateTime TimeUtc)
{
    const int64 Since = TimeUtc.GetTicks() - FDateTime::UnixEpochTicks;
    int64 Seconds = Since / FTimespan::TicksPerSecond;
    int64 Rest = Since % FTimespan::TicksPerSecond;
    // Division rounds toward zero, so a time before 1970 can leave a negative Rest, which tv_nsec
    // does not allow. For Since = -1, Seconds 0 and Rest -1 become Seconds -1 and Rest
    // TicksPerSecond - 1.
    if (Rest < 0)
    {
        Rest += FTimespan::TicksPerSecond;
        --Seconds;
    }
    timespec Times[2];
    Times[0].tv_sec = static_cast<time_t>(Seconds);
    Times[0].tv_nsec = static_cast<long>(Rest * 100);
    Times[1] = Times[0];
    if (::utimensat(AT_FDCWD, Path.c_str(), Times, 0) != 0)
    {
        LogFailure("set the time of", Path, errno);
        return false;
    }
    return true;
}

bool FFileManager::MatchesWildcard(FStringView Name, FStringView Pattern, bool bIgnoreCase)
{
    return MatchFrom(Name, Pattern, bIgnoreCase);
}
