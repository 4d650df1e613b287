#pragma once
// The tagged archive: the save-game format. Every property is written with its name, its type
// tag and the size of its value, so a newer build reads an older file (a property the file
// lacks keeps its default) and an unknown or retyped property is skipped by its size.
//
// A save file: the magic "GVAS", the format version (int32), the engine tag, the class path
// of the saved object, then its tagged properties ending with the name "None".
// Structs nest the same tagged form, so their fields may change between builds too.
// Any thread may use it on objects no other thread is changing.

#include "Engine/Core/CoreTypes.h"

class FArchiveReader;
class FArchiveWriter;
class FPropertyList;
class UClass;
class UObject;

class FTaggedArchive
{
public:
    /// The format version this build writes; files with a higher one are refused.
    static constexpr int32 FileVersion = 1;

    /// Writes the non-transient properties of Container (an object as UObject*, or a struct).
    static void WriteProperties(FArchiveWriter& Ar, const FPropertyList& List, const void* Container);
    /// Reads properties written by WriteProperties into Container. Unknown and retyped
    /// properties are skipped (logged at Verbose / Warning). Returns false on malformed input;
    /// Container may then be partly changed, so read into a fresh object or struct.
    static bool ReadProperties(FArchiveReader& Ar, const FPropertyList& List, void* Container);

    /// The whole save file of Object.
    static bool SaveObject(const UObject* Object, TArray<uint8>& OutBytes);
    /// Creates an object of the saved class (which must derive from ExpectedBase) inside Outer
    /// and reads its properties. Null (with a log line) when the bytes are no valid file.
    /// OutSkipped, when given, counts the saved properties (nested ones too) that were skipped
    /// as unknown, transient or retyped: 0 when the file read back whole into this build.
    static UObject* LoadObject(const TArray<uint8>& Bytes, UClass* ExpectedBase, UObject* Outer = nullptr, int32* OutSkipped = nullptr);
    /// The class path a save file names, without loading it; empty when the header is invalid.
    static FString PeekClassPath(const TArray<uint8>& Bytes);
};
