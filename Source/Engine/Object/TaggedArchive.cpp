/*
 * Saves an object's reflected properties as self-describing bytes and rebuilds an object from
 * them. A header of magic, format version, project name and class path comes first, then one entry
 * per saved property with its name, type name, byte size and value, closed by an end tag. The size
 * lets ReadProperties step over entries it cannot use, so a changed property list does not make a
 * file unreadable. Nesting depth and skip count are kept per thread.
 */
#include "Engine/Object/TaggedArchive.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/ProjectSettings.h"
#include "Engine/Object/Archive.h"
#include "Engine/Object/Class.h"
#include "Engine/Object/Property.h"

#include <cstring>

DEFINE_LOG_CATEGORY_STATIC(LogSaveArchive, Log, All)

namespace
{
constexpr char Magic[4] = {'G', 'V', 'A', 'S'};
constexpr const char* EndTag = "None";
// Nesting deeper than this is no save of ours; refusing it keeps a crafted file from
// exhausting the stack.
constexpr int32 MaxDepth = 64;
// Counts the ReadProperties calls active on this thread, so 64 may nest and the 65th is refused.
thread_local int32 GReadDepth = 0;
// Properties skipped by the loads of this thread; LoadObject hands its own count out.
thread_local int32 GSkipped = 0;
} // namespace

void FTaggedArchive::WriteProperties(FArchiveWriter& Ar, const FPropertyList& List, const void* Container)
{
    for (const FProperty* Property : List.GetProperties())
    {
        if (Property->HasAnyPropertyFlags(CPF_Transient))
        {
            continue;
        }
        Ar.WriteString(Property->GetName());
        Ar.WriteString(Property->GetType()->GetTypeName());
        // The size is unknown until the value is written, so a zero holds its place. With SizeAt
        // 36 and Start 40, a value ending at 52 patches 12 into offset 36.
        const size_t SizeAt = Ar.Tell();
        Ar.Write<int32>(0);
        const size_t Start = Ar.Tell();
        Property->GetType()->Write(Ar, Property->ContainerPtrToValuePtr(Container));
        Ar.PatchInt32(SizeAt, static_cast<int32>(Ar.Tell() - Start));
    }
    Ar.WriteString(EndTag);
}

// Returns true once the end tag is reached. On false, Container may already hold some of the saved
// values, so the caller must discard it.
bool FTaggedArchive::ReadProperties(FArchiveReader& Ar, const FPropertyList& List, void* Container)
{
    if (GReadDepth >= MaxDepth)
    {
        UE_LOG(LogSaveArchive, Warning, "Save data nests too deeply; refused.");
        Ar.SetError();
        return false;
    }
    // Lowers the depth on every return path; otherwise failed loads would use up the limit for
    // later ones on this thread.
    struct FDepthGuard
    {
        FDepthGuard() { ++GReadDepth; }
        ~FDepthGuard() { --GReadDepth; }
    } Guard;

    for (;;)
    {
        FString Name;
        if (!Ar.ReadString(Name, 1024))
        {
            return false;
        }
        if (Name == EndTag)
        {
            return true;
        }
        FString TypeName;
        if (!Ar.ReadString(TypeName, 4096))
        {
            return false;
        }
        const int32 Size = Ar.Read<int32>();
        if (Ar.IsError() || Size < 0 || !Ar.HasBytes(static_cast<size_t>(Size)))
        {
            Ar.SetError();
            return false;
        }
        // Fixed before the value is read, so skipped and loaded entries both resume at the next
        // name: position 40 with Size 12 gives 52.
        const size_t End = Ar.Tell() + static_cast<size_t>(Size);
        const FProperty* Property = List.FindProperty(FName::Find(Name));
        if (!Property || Property->HasAnyPropertyFlags(CPF_Transient))
        {
            // Written by another build: it had a property this one does not.
            UE_LOG(LogSaveArchive, Verbose, "Skipped unknown saved property %s (%s).", Name.c_str(), TypeName.c_str());
            ++GSkipped;
        }
        else if (TypeName != Property->GetType()->GetTypeName())
        {
            // No conversion is tried, so a property whose type changed between builds loses its
            // saved value while the load goes on.
            UE_LOG(LogSaveArchive, Warning, "Saved property %s has type %s, expected %s; it keeps its default.", Name.c_str(),
                   TypeName.c_str(), Property->GetType()->GetTypeName().c_str());
            ++GSkipped;
        }
        else
        {
            // The value must use exactly its recorded bytes: with Size 12, a read that stops after
            // 8 fails the whole load.
            FArchiveReader Value = Ar.SubReader(static_cast<size_t>(Size));
            if (!Property->GetType()->Read(Value, Property->ContainerPtrToValuePtr(Container)) || Value.IsError() ||
                Value.Tell() != static_cast<size_t>(Size))
            {
                UE_LOG(LogSaveArchive, Warning, "Saved property %s is malformed.", Name.c_str());
                Ar.SetError();
                return false;
            }
        }
        Ar.Seek(End);
    }
}

bool FTaggedArchive::SaveObject(const UObject* Object, TArray<uint8>& OutBytes)
{
    if (!Object || !Object->GetClass())
    {
        return false;
    }
    OutBytes.clear();
    FArchiveWriter Ar(OutBytes);
    Ar.WriteBytes(Magic, sizeof(Magic));
    Ar.Write<int32>(FileVersion);
    Ar.WriteString(FProjectSettings::Get().Name);
    Ar.WriteString(Object->GetClass()->GetPathName());
    // The container is the UObject address here and in LoadObject; the two must match for property
    // offsets to agree.
    WriteProperties(Ar, Object->GetClass()->GetPropertyList(), static_cast<const void*>(Object));
    return true;
}

namespace
{
bool ReadHeader(FArchiveReader& Ar, FString& OutClassPath, bool bLog)
{
    char FileMagic[4] = {};
    Ar.ReadBytes(FileMagic, sizeof(FileMagic));
    if (Ar.IsError() || std::memcmp(FileMagic, Magic, sizeof(Magic)) != 0)
    {
        if (bLog)
        {
            UE_LOG(LogSaveArchive, Warning, "Not a save file (bad magic).");
        }
        return false;
    }
    const int32 Version = Ar.Read<int32>();
    if (Ar.IsError() || Version < 1 || Version > FTaggedArchive::FileVersion)
    {
        if (bLog)
        {
            UE_LOG(LogSaveArchive, Warning, "Save file format %d is not readable by this build (reads up to %d).", Version,
                   FTaggedArchive::FileVersion);
        }
        return false;
    }
    FString Tag;
    if (!Ar.ReadString(Tag, 256) || !Ar.ReadString(OutClassPath, 1024))
    {
        if (bLog)
        {
            UE_LOG(LogSaveArchive, Warning, "Save file header is truncated.");
        }
        return false;
    }
    return true;
}
} // namespace

FString FTaggedArchive::PeekClassPath(const TArray<uint8>& Bytes)
{
    FArchiveReader Ar(Bytes);
    FString ClassPath;
    return ReadHeader(Ar, ClassPath, false) ? ClassPath : FString();
}

UObject* FTaggedArchive::LoadObject(const TArray<uint8>& Bytes, UClass* ExpectedBase, UObject* Outer, int32* OutSkipped)
{
    GSkipped = 0;
    // Fills OutSkipped on every return: 0 after a bad header, or the skips counted so far when an
    // entry is corrupt.
    struct FSkippedOut
    {
        int32* Out;
        ~FSkippedOut()
        {
            if (Out)
            {
                *Out = GSkipped;
            }
        }
    } SkippedOut{OutSkipped};
    FArchiveReader Ar(Bytes);
    FString ClassPath;
    if (!ReadHeader(Ar, ClassPath, true))
    {
        return nullptr;
    }
    UClass* Class = UClass::FindClass(ClassPath);
    // Checked before an object is created. A null ExpectedBase accepts any class that can be
    // instantiated.
    if (!Class || (ExpectedBase && !Class->IsChildOf(ExpectedBase)) || !Class->CanInstantiate())
    {
        UE_LOG(LogSaveArchive, Warning, "Save file names class %s, which is not a loadable %s.", ClassPath.c_str(),
               ExpectedBase ? ExpectedBase->GetName().c_str() : "object");
        return nullptr;
    }
    UObject* Object = NewObjectOfClass(Outer, Class);
    if (!Object)
    {
        return nullptr;
    }
    if (!ReadProperties(Ar, Class->GetPropertyList(), static_cast<void*>(Object)))
    {
        UE_LOG(LogSaveArchive, Warning, "Save file of class %s is truncated or corrupt.", ClassPath.c_str());
        Object->MarkAsGarbage();
        return nullptr;
    }
    // Runs after the end tag is reached, so PostLoad sees the loaded values; properties absent
    // from the file keep what construction gave them.
    Object->PostLoad();
    return Object;
}
