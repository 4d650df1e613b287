/*
 * Checks what property flags do on a class and its base: which properties get a replication index,
 * how a notify handler is called, and how config values reach an object. The replication test
 * reads the derived class's property list, which includes the base's entries. The config test
 * swaps the global GConfig for a cache in a temporary directory and puts it back before that cache
 * goes away.
 */
#include "Engine/Core/ConfigCache.h"
#include "Engine/Core/ScopedTempDir.h"
#include "Engine/Object/Class.h"
#include "Engine/Object/ObjectTable.h"

#include <gtest/gtest.h>

class UFlagsTestBase : public UObject
{
    ZCLASS(UFlagsTestBase, UObject, Engine)
public:
    int32 Health = 100;
    float Unreplicated = 0.f;
    static void DeclareProperties(TPropertyBuilder<UFlagsTestBase>& P)
    {
        ZPROP(P, Health).Replicated();
        ZPROP(P, Unreplicated);
    }
};
ZCLASS_IMPL(UFlagsTestBase)

class UFlagsTestDerived : public UFlagsTestBase
{
    ZCLASS(UFlagsTestDerived, UFlagsTestBase, Engine)
public:
    FName Held;
    FName OldHeldSeen;
    int32 Notifies = 0;
    float WalkSpeed = 600.f;
    bool bLampOn = false;
    void OnRep_Held(const FName& Old)
    {
        OldHeldSeen = Old;
        ++Notifies;
    }
    static void DeclareProperties(TPropertyBuilder<UFlagsTestDerived>& P)
    {
        // No Replicated() call here, yet the test expects Held among the replicated properties:
        // RepNotify is enough.
        ZPROP(P, Held).RepNotify(&UFlagsTestDerived::OnRep_Held);
        ZPROP(P, WalkSpeed).Config();
        ZPROP(P, bLampOn).Config().Replicated(COND_OwnerOnly);
    }
};
ZCLASS_IMPL(UFlagsTestDerived)

TEST(PropertyFlagsTest, ReplicatedPropertiesAreIndexedInDeclarationOrderBaseFirst)
{
    const FPropertyList& List = UFlagsTestDerived::StaticClass()->GetPropertyList();
    TArray<FString> Names;
    for (const FProperty* Property : List.GetReplicatedProperties())
    {
        Names.push_back(Property->GetName());
        // The name was pushed just before, so size minus one is this property's position.
        // Unflagged properties leave no gap: Health is 0, Held 1 and bLampOn 2.
        EXPECT_EQ(Property->GetRepIndex(), static_cast<int32>(Names.size()) - 1);
    }
    EXPECT_EQ(Names, (TArray<FString>{"Health", "Held", "bLampOn"}));
    EXPECT_EQ(List.FindProperty("bLampOn")->GetRepCondition(), COND_OwnerOnly);
    EXPECT_EQ(List.FindProperty("Unreplicated")->GetRepIndex(), INDEX_NONE);

    UFlagsTestDerived* Object = NewObject<UFlagsTestDerived>();
    const FProperty* Held = List.FindProperty("Held");
    ASSERT_TRUE(Held->HasRepNotify());
    // Copied before the assignment, because the handler receives the old value through a pointer.
    const FName Old = Object->Held;
    Object->Held = "Pick";
    Held->CallRepNotify(Object, &Old);
    EXPECT_EQ(Object->Notifies, 1);
    EXPECT_EQ(Object->OldHeldSeen, FName());
    Object->MarkAsGarbage();
    FObjectTable::Get().PurgeGarbage();
}

TEST(PropertyFlagsTest, ConfigPropertiesLoadFromTheClassSectionAndBadLinesKeepDefaults)
{
    const FScopedTempDir Dir;
    FConfigCache Config(Dir.Get() + "/Config", Dir.Get() + "/Default");
    FConfigCache* Previous = GConfig;
    GConfig = &Config;
    const FString Section = UFlagsTestDerived::StaticClass()->GetPathName();
    // The values must be in place before NewObject, as the object picks them up on creation.
    Config.SetString(Section, "WalkSpeed", "450.5", GGameIni);
    Config.SetString(Section, "bLampOn", "not a switch", GGameIni);

    UFlagsTestDerived* Object = NewObject<UFlagsTestDerived>();
    EXPECT_FLOAT_EQ(Object->WalkSpeed, 450.5f);
    EXPECT_FALSE(Object->bLampOn);

    Object->bLampOn = true;
    Object->SaveConfig();
    FString Written;
    ASSERT_TRUE(Config.GetString(Section, "bLampOn", Written, GGameIni));
    EXPECT_EQ(Written, "True");

    // Config is a local, so GConfig would dangle after the return if it were not restored.
    GConfig = Previous;
    Object->MarkAsGarbage();
    FObjectTable::Get().PurgeGarbage();
}
