/*
 * Checks how objects live and are found: handles that turn null when an object is marked, memory
 * freed at the purge, classes and objects looked up by name, class defaults and typed class
 * pointers. An object ends in two steps, first marked as garbage and then freed by PurgeGarbage.
 * The tests share one global object table, so those that count purge it first.
 */
#include "Engine/Object/Class.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/Object/ObjectTable.h"

#include <gtest/gtest.h>

// Making one of these adds two objects to the table, the thing and its Part. Only Count is
// declared as a property; Child is a plain pointer.
class UObjectTestThing : public UObject
{
    ZCLASS(UObjectTestThing, UObject, Engine)
public:
    UObjectTestThing() { Child = CreateDefaultSubobject<UObject>("Part"); }
    int32 Count = 7;
    UObject* Child = nullptr;
    static void DeclareProperties(TPropertyBuilder<UObjectTestThing>& P) { ZPROP(P, Count); }
};
ZCLASS_IMPL(UObjectTestThing)

class UObjectTestDerived : public UObjectTestThing
{
    ZCLASS(UObjectTestDerived, UObjectTestThing, Engine)
public:
    // Runs after the base constructor has set Count to 7, so new objects and the class default
    // both end at 9.
    UObjectTestDerived() { Count = 9; }
};
ZCLASS_IMPL(UObjectTestDerived)

class UObjectTestAbstract : public UObject
{
    // Exists to be refused: asking for a new object of this class gives null.
    ZCLASS_ABSTRACT(UObjectTestAbstract, UObject, Engine)
};
ZCLASS_IMPL(UObjectTestAbstract)

TEST(ObjectTest, HandlesReadNullOnceMarkedAndTheObjectIsFreedAtPurge)
{
    FObjectTable& Table = FObjectTable::Get();
    // Tests before this one may leave marked objects behind; only ours are counted below.
    Table.PurgeGarbage();
    UObjectTestThing* Thing = NewObject<UObjectTestThing>();
    TWeakObjectPtr<UObjectTestThing> Weak(Thing);
    TObjectPtr<UObjectTestThing> Strong(Thing);
    // Watches the inner object without marking it directly, to show that marking reaches it
    // through its outer.
    TWeakObjectPtr<UObject> Part(Thing->Child);
    ASSERT_TRUE(Weak.IsValid());
    ASSERT_EQ(Strong.Get(), Thing);
    // Taken after the thing and its part were made, so both are in this number.
    const int32 Before = Table.Num();

    Thing->MarkAsGarbage();
    EXPECT_EQ(Weak.Get(), nullptr);
    EXPECT_EQ(Strong.Get(), nullptr);
    EXPECT_EQ(Part.Get(), nullptr) << "objects inside a marked object are marked with it";
    EXPECT_TRUE(Weak.IsStale());
    EXPECT_EQ(Table.Num(), Before) << "marking frees nothing yet";
    // The object is still in memory between marking and purging. Ordinary reads hide it, and only
    // this call reaches it.
    EXPECT_NE(Weak.GetUntyped().GetEvenIfGarbage(), nullptr);

    // The purge returns how many objects it freed: the thing and its part.
    EXPECT_EQ(Table.PurgeGarbage(), 2);
    EXPECT_EQ(Table.Num(), Before - 2);
    EXPECT_EQ(Weak.GetUntyped().GetEvenIfGarbage(), nullptr);

    // A new object reusing the slot is not reachable through the old handle.
    UObjectTestThing* Next = NewObject<UObjectTestThing>();
    EXPECT_EQ(Weak.Get(), nullptr);
    EXPECT_EQ(Strong.Get(), nullptr);
    // Leaves no live object behind for the tests that follow.
    Next->MarkAsGarbage();
    Table.PurgeGarbage();
}

TEST(ObjectTest, EndingsCountEveryMarkingAndFreeingAndNothingElse)
{
    FObjectTable& Table = FObjectTable::Get();
    Table.PurgeGarbage();
    // Read after the purge, so leftovers from earlier tests cannot raise it later on.
    const uint64 Start = Table.GetEndings();
    UObjectTestThing* Thing = NewObject<UObjectTestThing>();
    TWeakObjectPtr<UObjectTestThing> Weak(Thing);
    Thing->Count = 3;
    EXPECT_TRUE(Weak.IsValid());
    EXPECT_EQ(Table.GetEndings(), Start) << "making, reading and changing an object ends nothing";
    Thing->MarkAsGarbage();
    // Compared only as greater, since marking the thing marks its part as well and the exact step
    // is not the point.
    const uint64 Marked = Table.GetEndings();
    EXPECT_GT(Marked, Start) << "a marked object's handles read null from here on";
    Thing->MarkAsGarbage();
    EXPECT_EQ(Table.GetEndings(), Marked) << "marking twice changes nothing";
    Table.PurgeGarbage();
    // Freeing raises the count again, separately from the marking before it. Code that remembers
    // this number can tell that some object ended since it last looked.
    EXPECT_GT(Table.GetEndings(), Marked) << "freeing the thing and its part";
}

TEST(ObjectTest, ClassesAreFoundByPathNameAndCppName)
{
    UClass* Class = UObjectTestDerived::StaticClass();
    EXPECT_EQ(Class->GetPathName(), "/Script/Engine.ObjectTestDerived");
    // Three spellings of one class: the full path, the bare name in any case, and the C++ name
    // with its U prefix.
    for (const char* Key : {"/Script/Engine.ObjectTestDerived", "objecttestderived", "UObjectTestDerived"})
    {
        EXPECT_EQ(UClass::FindClass(Key), Class) << Key;
    }
    EXPECT_EQ(UClass::FindClass("/Script/Engine.NoSuchThing"), nullptr);
    EXPECT_TRUE(Class->IsChildOf(UObjectTestThing::StaticClass()));
    EXPECT_FALSE(UObjectTestThing::StaticClass()->IsChildOf(Class));
    // The derived class lists its base's properties first, under the same index.
    ASSERT_NE(Class->FindProperty("Count"), nullptr);
    // The derived class declares no properties of its own, so Count is found through the base and
    // keeps index 0.
    EXPECT_EQ(Class->FindProperty("Count")->GetIndex(), 0);
}

TEST(ObjectTest, CreateByClassGivesDefaultsAndRefusesWrongClasses)
{
    UObject* Made = NewObjectOfClass(nullptr, UClass::FindClass("ObjectTestDerived"));
    ASSERT_NE(Made, nullptr);
    EXPECT_TRUE(Made->IsA<UObjectTestThing>());
    // The 9 shows that the constructor of the class passed in ran, though the call itself only
    // knows UObject.
    EXPECT_EQ(Cast<UObjectTestThing>(Made)->Count, 9);
    EXPECT_EQ(GetDefault<UObjectTestDerived>()->Count, 9);
    // The default object is marked as a template, which sets it apart from ordinary objects of the
    // class.
    EXPECT_TRUE(GetDefault<UObjectTestDerived>()->IsTemplate());
    EXPECT_EQ(NewObject<UObjectTestAbstract>(), nullptr);
    // The class passed at run time must be T or derive from it; otherwise nothing is made.
    EXPECT_EQ(NewObject<UObjectTestDerived>(nullptr, UObjectTestThing::StaticClass()), nullptr) << "a base class is no child of T";
    // The new object is placed inside Made, so it is cleaned up together with it below.
    EXPECT_EQ(Cast<UObjectTestDerived>(NewObject<UObjectTestThing>(Made)), nullptr);

    UObject* Named = NewObject<UObject>(Made, FName("Inner"));
    EXPECT_EQ(Named->GetOuter(), Made);
    // Made has no outer, so its path is just its name and the inner path is that name, a dot and
    // Inner.
    EXPECT_EQ(Named->GetPathName(), Made->GetName() + ".Inner");
    EXPECT_EQ(FindObjectByPath(Named->GetPathName()), Named);
    // Copied out now, because Named is freed with its outer before the path is used again.
    const FString InnerPath = Named->GetPathName();
    Made->MarkAsGarbage();
    FObjectTable::Get().PurgeGarbage();
    EXPECT_EQ(FindObjectByPath(InnerPath), nullptr);
}

// A path names an object by its outers' names and its own, dots between; an asset's own name
// may hold dots of its own. Paths that only end like an object's, or end with its name after
// something else than a dot, name nothing.
TEST(ObjectTest, FindByPathTakesWholeNamesAtEveryDepthAndNothingThatOnlyEndsAlike)
{
    // One object without an outer whose single name holds slashes and a dot; no object called
    // M_FindMe exists by itself.
    UObject* Asset = NewObject<UObject>(nullptr, FName("/Game/Test/Looks/M_FindMe.M_FindMe"));
    UObject* Inner = NewObject<UObject>(Asset, FName("Inner"));
    UObject* Deeper = NewObject<UObject>(Inner, FName("Deeper"));
    // The first rows differ only in case, so lookup ignores it. The Inner row matches as the
    // asset's whole name, a dot and Inner. XInner ends alike but is another name, and a colon does
    // not stand in for the dot. An empty path finds nothing.
    const struct
    {
        const char* Path;
        UObject* Expected;
    } Cases[] = {
        {"/Game/Test/Looks/M_FindMe.M_FindMe", Asset},
        {"/game/test/looks/m_findme.m_findme", Asset},
        {"/Game/Test/Looks/M_FindMe.M_FindMe.Inner", Inner},
        {"/Game/Test/Looks/M_FindMe.M_FindMe.Inner.Deeper", Deeper},
        {"M_FindMe", nullptr},
        {"M_FindMe.Inner", nullptr},
        {"/Game/Test/Looks/M_FindMe.M_FindMe.XInner", nullptr},
        {"/Game/Test/Looks/M_FindMe.M_FindMe:Inner", nullptr},
        {"Inner.Deeper", nullptr},
        {"", nullptr},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(FindObjectByPath(Case.Path), Case.Expected) << Case.Path;
    }
    // Marking the asset takes Inner and Deeper with it, so the inner path finds nothing after the
    // purge.
    Asset->MarkAsGarbage();
    FObjectTable::Get().PurgeGarbage();
    EXPECT_EQ(FindObjectByPath("/Game/Test/Looks/M_FindMe.M_FindMe.Inner"), nullptr);
}

TEST(ObjectTest, SubclassOfAcceptsOnlyItsKind)
{
    TSubclassOf<UObjectTestThing> Class = UObjectTestDerived::StaticClass();
    EXPECT_EQ(Class.Get(), UObjectTestDerived::StaticClass());
    // This compiles, since the check is made at run time. The base class is not kept, and neither
    // is the derived class held before: the pointer reads null.
    Class = UObject::StaticClass();
    EXPECT_EQ(Class.Get(), nullptr);
}
