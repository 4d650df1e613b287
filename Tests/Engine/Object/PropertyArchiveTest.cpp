/*
 * Builds a record object holding a wide range of property types, pushes it through the binary save
 * format, JSON and text, and compares what comes back field by field through reflection.
 * MakeFilledRecord supplies the values and ExpectSameSavedProperties does the comparing, skipping
 * transient fields. MakeFile writes a save file by hand from a different struct under a chosen
 * class path, which lets the tests imitate files from older and newer builds. Objects live in the
 * shared object table, so the tests end by handing theirs to Purge, after which those pointers
 * must not be used.
 */
#include "Engine/Core/Math/MathTypes.h"
#include "Engine/Core/Text.h"
#include "Engine/Object/Archive.h"
#include "Engine/Object/Class.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/Object/PropertyJson.h"
#include "Engine/Object/ScriptStruct.h"
#include "Engine/Object/TaggedArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

enum class EArchiveTestKind : uint8
{
    Loose,
    Rock,
    // The gap after Rock makes the value (7) differ from the position in the list (2), so code
    // that mixes up the two fails the round trips.
    Ore = 7,
};
ZENUM(EArchiveTestKind, Loose, Rock, Ore)

struct FArchiveTestItem
{
    ZSTRUCT(FArchiveTestItem)
    FName ToolId;
    float Amount = 0.f;
    TArray<int32> Marks;
    static void DeclareProperties(TPropertyBuilder<FArchiveTestItem>& P)
    {
        ZPROP(P, ToolId);
        ZPROP(P, Amount);
        ZPROP(P, Marks);
    }
};

// Has no properties of its own. It serves as the object and class that a record refers to, and as
// an unrelated class that a record file must not load as.
class UArchiveTestTarget : public UObject
{
    ZCLASS(UArchiveTestTarget, UObject, Engine)
};
ZCLASS_IMPL(UArchiveTestTarget)

// One property of every kind the save format carries.
class UArchiveTestRecord : public UObject
{
    ZCLASS(UArchiveTestRecord, UObject, Engine)
public:
    bool bFlag = false;
    int8 I8 = 0;
    int16 I16 = 0;
    int32 I32 = 0;
    int64 I64 = 0;
    uint8 U8 = 0;
    uint16 U16 = 0;
    uint32 U32 = 0;
    uint64 U64 = 0;
    float F = 0.f;
    double D = 0.0;
    EArchiveTestKind Kind = EArchiveTestKind::Loose;
    FString Text;
    FName Name;
    FText Label;
    FVector Location = FVector::ZeroVector;
    FVector3f Location3f;
    FVector2D Band;
    FIntVector Cell;
    FIntPoint Pixel;
    FRotator Rotation;
    FQuat Quat;
    FTransform Transform;
    FBox Box;
    FColor Color;
    FLinearColor Tint;
    TArray<FName> Unlocks;
    TArray<FArchiveTestItem> Items;
    TMap<FName, float> Sack;
    TMap<FIntVector, uint32> Looks;
    TSortedMap<FString, int32> Sorted;
    TSet<FName> Flags;
    FArchiveTestItem Single;
    TSubclassOf<UObject> ClassRef;
    FSoftObjectPath SoftPath;
    FSoftClassPath SoftClass;
    TSoftClassPtr<UObject> SoftClassPtr;
    TObjectPtr<UArchiveTestTarget> Target;
    // The one transient field. It is filled like the others, so a loaded 0 shows that it was left
    // out of the file.
    int32 Scratch = 0;

    static void DeclareProperties(TPropertyBuilder<UArchiveTestRecord>& P)
    {
        ZPROP(P, bFlag);
        ZPROP(P, I8);
        ZPROP(P, I16);
        ZPROP(P, I32);
        ZPROP(P, I64);
        ZPROP(P, U8);
        ZPROP(P, U16);
        ZPROP(P, U32);
        ZPROP(P, U64);
        ZPROP(P, F);
        ZPROP(P, D);
        ZPROP(P, Kind);
        ZPROP(P, Text);
        ZPROP(P, Name);
        ZPROP(P, Label);
        ZPROP(P, Location);
        ZPROP(P, Location3f);
        ZPROP(P, Band);
        ZPROP(P, Cell);
        ZPROP(P, Pixel);
        ZPROP(P, Rotation);
        ZPROP(P, Quat);
        ZPROP(P, Transform);
        ZPROP(P, Box);
        ZPROP(P, Color);
        ZPROP(P, Tint);
        ZPROP(P, Unlocks);
        ZPROP(P, Items);
        ZPROP(P, Sack);
        ZPROP(P, Looks);
        ZPROP(P, Sorted);
        ZPROP(P, Flags);
        ZPROP(P, Single);
        ZPROP(P, ClassRef);
        ZPROP(P, SoftPath);
        ZPROP(P, SoftClass);
        ZPROP(P, SoftClassPtr);
        ZPROP(P, Target);
        ZPROP(P, Scratch).Transient();
    }
};
ZCLASS_IMPL(UArchiveTestRecord)

namespace
{
// Moves the fields away from their defaults, because a property lost on the way would otherwise
// still compare equal. Target may be null, for tests that don't look at object references. The
// caller must purge the returned record.
UArchiveTestRecord* MakeFilledRecord(UArchiveTestTarget* Target)
{
    UArchiveTestRecord* R = NewObject<UArchiveTestRecord>();
    R->bFlag = true;
    R->I8 = -8;
    R->I16 = -1600;
    R->I32 = -320000;
    // The wide values don't fit the next smaller or the signed type: -(2^40) needs more than 32
    // bits, 4000000000 is above the int32 maximum of 2147483647, and 2^63 is one above the int64
    // maximum.
    R->I64 = -(int64(1) << 40);
    R->U8 = 200;
    R->U16 = 60000;
    R->U32 = 4000000000u;
    R->U64 = uint64(1) << 63;
    R->F = 1.25f;
    R->D = -2.5e100;
    R->Kind = EArchiveTestKind::Ore;
    // The inner quotes have to be escaped in JSON and restored on reading.
    R->Text = "Zorvane_site \"one\"";
    R->Name = "Shovel";
    R->Label = FText::MakeLocalized("ZorvItem", "Reserved", "Reserved for {0}");
    R->Location = FVector(1.5, -2.25, 1e6);
    R->Location3f = FVector3f(0.5f, 1.f, 2.f);
    R->Band = FVector2D(3.8, 4.3);
    R->Cell = FIntVector(-1, 2, 3);
    R->Pixel = FIntPoint(1920, 1080);
    R->Rotation = FRotator(10.0, 90.0, -5.0);
    R->Quat = FRotator(0.0, 45.0, 0.0).Quaternion();
    R->Transform = FTransform(FRotator(0.0, 30.0, 0.0), FVector(100.0, 200.0, 300.0), FVector(2.0));
    R->Box = FBox(FVector(-1.0), FVector(5.0));
    R->Color = FColor(1, 2, 3, 4);
    R->Tint = FLinearColor(0.9f, 0.7f, 0.1f, 1.f);
    R->Unlocks = {FName("Tool.Pick"), FName("Level.2")};
    FArchiveTestItem Item;
    Item.ToolId = "Bucket";
    Item.Amount = 12.f;
    Item.Marks = {1, 2, 3};
    // The second element is all defaults, which covers an empty name and an empty nested array
    // inside an array of structs.
    R->Items = {Item, FArchiveTestItem()};
    R->Sack = {{FName("Clay"), 30.f}, {FName("Sand"), 4.5f}};
    // The key is a struct, so a map can't rely on its keys being plain strings.
    R->Looks = {{FIntVector(0, 0, -1), 0x01020304u}};
    R->Sorted = {{"b", 2}, {"a", 1}};
    R->Flags = {FName("Read.Poster")};
    R->Single = Item;
    R->ClassRef = UArchiveTestTarget::StaticClass();
    R->SoftPath = FSoftObjectPath("/Game/Zorvane/Data/Tools/DA_Shovel.DA_Shovel");
    R->SoftClass = FSoftClassPath(UArchiveTestTarget::StaticClass());
    R->SoftClassPtr = TSoftClassPtr<UObject>(UArchiveTestTarget::StaticClass());
    R->Target = Target;
    R->Scratch = 99;
    return R;
}

// Walks the class's reflected properties, so a field newly declared with ZPROP is compared without
// a change here. EXPECT rather than ASSERT lets one run name all the properties that differ.
void ExpectSameSavedProperties(const UArchiveTestRecord* A, const UArchiveTestRecord* B)
{
    for (const FProperty* Property : UArchiveTestRecord::StaticClass()->GetProperties())
    {
        if (Property->HasAnyPropertyFlags(CPF_Transient))
        {
            continue;
        }
        EXPECT_TRUE(Property->GetType()->Identical(Property->ContainerPtrToValuePtr(static_cast<const void*>(A)),
                                                   Property->ContainerPtrToValuePtr(static_cast<const void*>(B))))
            << Property->GetName() << " (" << Property->GetType()->GetTypeName() << ")";
    }
}

// A save file naming ClassPath whose property stream is that of Writer's fields.
template <typename S> TArray<uint8> MakeFile(const FString& ClassPath, const S& Fields)
{
    // The order of these writes is the file layout: four magic bytes, an int32, two strings, then
    // the tagged properties. MalformedFilesAreRefused damages bytes 0 and 4 by offset, so it
    // depends on the magic and the int32 staying in front.
    TArray<uint8> Bytes;
    FArchiveWriter Ar(Bytes);
    Ar.WriteBytes("GVAS", 4);
    Ar.Write<int32>(1);
    Ar.WriteString("Zorvane");
    Ar.WriteString(ClassPath);
    // The properties come from S while the header names ClassPath. That mismatch is what makes the
    // file look like another build's output.
    FTaggedArchive::WriteProperties(Ar, S::StaticStruct()->GetPropertyList(), &Fields);
    return Bytes;
}

struct FOlderRecord // the record as an older build wrote it: no Text, I32 as before
{
    ZSTRUCT(FOlderRecord)
    int32 I32 = 0;
    FName Name;
    static void DeclareProperties(TPropertyBuilder<FOlderRecord>& P)
    {
        ZPROP(P, I32);
        ZPROP(P, Name);
    }
};

struct FNewerRecord // a newer build's record: an extra property and one whose type changed
{
    ZSTRUCT(FNewerRecord)
    int32 I32 = 0;
    TArray<FString> FutureList;
    FString U8; // was a byte
    FName Name;
    static void DeclareProperties(TPropertyBuilder<FNewerRecord>& P)
    {
        ZPROP(P, I32);
        // FutureList and U8 must stay ahead of Name. Name can only load if the reader steps over
        // exactly the bytes of the two values it can't use.
        ZPROP(P, FutureList);
        ZPROP(P, U8);
        ZPROP(P, Name);
    }
};

// Marks the objects first and sweeps once at the end. Null entries are skipped. The sweep covers
// the whole table, so it also takes objects marked elsewhere.
void Purge(std::initializer_list<UObject*> Objects)
{
    for (UObject* Object : Objects)
    {
        if (Object)
        {
            Object->MarkAsGarbage();
        }
    }
    FObjectTable::Get().PurgeGarbage();
}
} // namespace

TEST(PropertyArchiveTest, EveryKindRoundTripsThroughTheSaveFormat)
{
    // The target is named and stays alive across the load, so the saved reference can lead back to
    // this same object.
    UArchiveTestTarget* Target = NewObject<UArchiveTestTarget>(nullptr, FName("ArchiveTarget"));
    UArchiveTestRecord* Saved = MakeFilledRecord(Target);
    TArray<uint8> Bytes;
    ASSERT_TRUE(FTaggedArchive::SaveObject(Saved, Bytes));
    ASSERT_GE(Bytes.size(), 4u);
    EXPECT_EQ(FString(reinterpret_cast<const char*>(Bytes.data()), 4), "GVAS");
    // The path is built from the module given to ZCLASS and the class name without its leading U.
    EXPECT_EQ(FTaggedArchive::PeekClassPath(Bytes), "/Script/Engine.ArchiveTestRecord");

    UArchiveTestRecord* Loaded = Cast<UArchiveTestRecord>(FTaggedArchive::LoadObject(Bytes, UObject::StaticClass()));
    ASSERT_NE(Loaded, nullptr);
    ExpectSameSavedProperties(Saved, Loaded);
    EXPECT_EQ(Loaded->Target.Get(), Target) << "object references resolve by path";
    EXPECT_EQ(Loaded->Scratch, 0) << "transient properties are not saved";
    EXPECT_EQ(Loaded->Label.GetKey(), "Reserved");
    Purge({Saved, Loaded, Target});
}

TEST(PropertyArchiveTest, EveryKindRoundTripsThroughJson)
{
    UArchiveTestTarget* Target = NewObject<UArchiveTestTarget>(nullptr, FName("JsonTarget"));
    UArchiveTestRecord* Saved = MakeFilledRecord(Target);
    const FString Json = FJsonObjectConverter::ObjectToJsonString(Saved);
    EXPECT_NE(Json.find("\"Kind\": \"Ore\""), FString::npos) << "enums are written by name";
    // Unlike LoadObject, the JSON reader fills an object the caller provides. A fresh one makes
    // sure the values come from the text.
    UArchiveTestRecord* Loaded = NewObject<UArchiveTestRecord>();
    FString Errors;
    ASSERT_TRUE(FJsonObjectConverter::JsonStringToObject(Json, Loaded, Errors)) << Errors;
    ExpectSameSavedProperties(Saved, Loaded);
    Purge({Saved, Loaded, Target});
}

TEST(PropertyArchiveTest, BadJsonValuesAreReportedAndLeaveTheirPropertyUnchanged)
{
    UArchiveTestRecord* R = NewObject<UArchiveTestRecord>();
    R->I8 = 5;
    R->Unlocks = {FName("Keep")};
    FString Errors;
    const char* Json = R"({"I8": 300, "Unlocks": ["A", 3], "Kind": "Lava", "Nope": 1, "I32": 42, "Location": [1, 2, 3]})";
    // False means that at least one entry was refused, not that nothing was loaded: I32 and
    // Location are still applied. Here 300 is beyond the int8 maximum of 127, 3 is no name, Lava
    // is no enumerator and Nope is no property.
    EXPECT_FALSE(FJsonObjectConverter::JsonStringToObject(Json, R, Errors));
    EXPECT_EQ(R->I8, 5);
    // The array is all or nothing: "A" was readable, but the bad second element keeps the old
    // contents in place.
    EXPECT_EQ(R->Unlocks, TArray<FName>{FName("Keep")});
    EXPECT_EQ(R->Kind, EArchiveTestKind::Loose);
    EXPECT_EQ(R->I32, 42) << "good values still load";
    EXPECT_EQ(R->Location, FVector(1.0, 2.0, 3.0));
    for (const char* Word : {"I8", "Unlocks", "Kind", "Nope"})
    {
        EXPECT_NE(Errors.find(Word), FString::npos) << Word;
    }
    FString NotJsonErrors;
    EXPECT_FALSE(FJsonObjectConverter::JsonStringToObject("{not json", R, NotJsonErrors));
    Purge({R});
}

TEST(PropertyArchiveTest, AFileWithOnePropertyFewerKeepsTheDefault)
{
    FOlderRecord Old;
    Old.I32 = 17;
    Old.Name = "Pick";
    // The null class argument sets no required base class, and the file's own class path decides
    // what is created.
    UArchiveTestRecord* Loaded = Cast<UArchiveTestRecord>(FTaggedArchive::LoadObject(MakeFile("/Script/Engine.ArchiveTestRecord", Old), nullptr));
    ASSERT_NE(Loaded, nullptr);
    EXPECT_EQ(Loaded->I32, 17);
    EXPECT_EQ(Loaded->Name, FName("Pick"));
    EXPECT_EQ(Loaded->Text, "") << "absent in the file: the default";
    Purge({Loaded});
}

TEST(PropertyArchiveTest, AFileWithOnePropertyMoreSkipsItAndARetypedOne)
{
    FNewerRecord Newer;
    Newer.I32 = -3;
    Newer.FutureList = {"x", "y"};
    Newer.U8 = "not a byte any more";
    Newer.Name = "Drill";
    UArchiveTestRecord* Loaded = Cast<UArchiveTestRecord>(FTaggedArchive::LoadObject(MakeFile("/Script/Engine.ArchiveTestRecord", Newer), nullptr));
    ASSERT_NE(Loaded, nullptr);
    EXPECT_EQ(Loaded->I32, -3);
    EXPECT_EQ(Loaded->U8, 0) << "a property of another type keeps its default";
    EXPECT_EQ(Loaded->Name, FName("Drill")) << "properties after the unknown one still load";
    Purge({Loaded});
}

TEST(PropertyArchiveTest, MalformedFilesAreRefused)
{
    UArchiveTestRecord* Saved = MakeFilledRecord(nullptr);
    TArray<uint8> Good;
    ASSERT_TRUE(FTaggedArchive::SaveObject(Saved, Good));
    struct FCase
    {
        const char* What;
        TArray<uint8> Bytes;
    };
    TArray<FCase> Cases;
    Cases.push_back({"empty", {}});
    // Each damaged file starts from its own copy of Good, so a case carries one fault and Good
    // stays intact for the class check at the end.
    TArray<uint8> BadMagic = Good;
    BadMagic[0] = 'X';
    Cases.push_back({"bad magic", BadMagic});
    TArray<uint8> Newer = Good;
    Newer[4] = 9;
    Cases.push_back({"newer format", Newer});
    // The cuts fall shortly after the magic and the int32 (4 + 4 = 8 bytes), in the middle, and
    // one byte before the end, where nearly everything has already been read.
    for (size_t Cut : {size_t(10), Good.size() / 2, Good.size() - 1})
    {
        Cases.push_back({"truncated", TArray<uint8>(Good.begin(), Good.begin() + static_cast<std::ptrdiff_t>(Cut))});
    }
    TArray<uint8> HugeCount = Good;
    // Corrupt the size of the first property's value into something enormous.
    const FString Marker = "BoolProperty";
    const auto Found = std::search(Good.begin(), Good.end(), Marker.begin(), Marker.end());
    // Without a match SizeAt would lie beyond the buffer and the memset below would write out of
    // bounds, so the test has to stop here.
    ASSERT_NE(Found, Good.end());
    const size_t SizeAt = static_cast<size_t>(Found - Good.begin()) + Marker.size();
    // Four 0x7f bytes read as 2139062143 in either byte order. As an int32 that is still positive,
    // so a check for negative sizes alone would not catch it.
    std::memset(HugeCount.data() + SizeAt, 0x7f, 4);
    Cases.push_back({"oversized value", HugeCount});
    Cases.push_back({"wrong class", MakeFile("/Script/Engine.NoSuchClass", FOlderRecord())});
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(FTaggedArchive::LoadObject(Case.Bytes, nullptr), nullptr) << Case.What;
    }
    // A file of another class is refused when a base class is asked for.
    EXPECT_EQ(FTaggedArchive::LoadObject(Good, UArchiveTestTarget::StaticClass()), nullptr);
    Purge({Saved});
}

TEST(PropertyArchiveTest, PropertiesCompareCopyAndExportAsText)
{
    UArchiveTestRecord* A = MakeFilledRecord(nullptr);
    UArchiveTestRecord* B = NewObject<UArchiveTestRecord>();
    const FProperty* Items = UArchiveTestRecord::StaticClass()->FindProperty("Items");
    ASSERT_NE(Items, nullptr);
    EXPECT_FALSE(Items->GetType()->Identical(Items->ContainerPtrToValuePtr(static_cast<void*>(A)), Items->ContainerPtrToValuePtr(static_cast<void*>(B))));
    // The destination comes first and the source second, so this copies A's items into B.
    Items->GetType()->Copy(Items->ContainerPtrToValuePtr(static_cast<void*>(B)), Items->ContainerPtrToValuePtr(static_cast<void*>(A)));
    EXPECT_TRUE(Items->GetType()->Identical(Items->ContainerPtrToValuePtr(static_cast<void*>(A)), Items->ContainerPtrToValuePtr(static_cast<void*>(B))));

    struct FTextCase
    {
        const char* Property;
        const char* Text;
        bool bAccepted;
    };
    const FTextCase Cases[] = {
        {"bFlag", "True", true},   {"bFlag", "maybe", false}, {"I32", "-12", true},  {"I32", "twelve", false},
        {"Kind", "Rock", true},    {"Kind", "Lava", false},   {"Text", " spaced ", true}, {"Location", "{\"X\":1,\"Y\":2,\"Z\":3}", true},
        {"Location", "[1,2]", false},
    };
    // B is shared by the cases and keeps what earlier ones imported. A refused text only has to
    // return false here.
    for (const FTextCase& Case : Cases)
    {
        const FProperty* Property = UArchiveTestRecord::StaticClass()->FindProperty(Case.Property);
        ASSERT_NE(Property, nullptr) << Case.Property;
        EXPECT_EQ(Property->ImportText(Case.Text, static_cast<void*>(B)), Case.bAccepted) << Case.Property << " = " << Case.Text;
        if (Case.bAccepted)
        {
            // Exporting from B and importing into a fresh object shows that the exported text
            // alone carries the value.
            UArchiveTestRecord* C = NewObject<UArchiveTestRecord>();
            ASSERT_TRUE(Property->ImportText(Property->ExportText(static_cast<void*>(B)), static_cast<void*>(C)));
            EXPECT_TRUE(Property->GetType()->Identical(Property->ContainerPtrToValuePtr(static_cast<void*>(B)),
                                                       Property->ContainerPtrToValuePtr(static_cast<void*>(C))))
                << Case.Property;
            // Only marked here; the Purge at the end of the test sweeps it up.
            C->MarkAsGarbage();
        }
    }
    EXPECT_EQ(B->Text, " spaced ");
    Purge({A, B});
}
