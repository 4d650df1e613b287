/*
 * Saves a small record to memory and to a named slot, reads it back, and checks that slot names
 * which could lead outside the save directory are refused. The slot test walks one slot through
 * save, lookup, load and delete, so its steps depend on their order. Both tests mark the objects
 * they made as garbage and purge them at the end.
 */
#include "Engine/Core/FileManager.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/World/GameplayStatics.h"
#include "Engine/World/SaveGame.h"

#include <gtest/gtest.h>

class USaveGameTestRecord : public USaveGame
{
    ZCLASS(USaveGameTestRecord, USaveGame, Engine)
public:
    int32 Version = 1;
    FString SiteName;
    TArray<uint8> TerrainBytes;
    static void DeclareProperties(TPropertyBuilder<USaveGameTestRecord>& P)
    {
        ZPROP(P, Version);
        ZPROP(P, SiteName);
        ZPROP(P, TerrainBytes);
    }
};
ZCLASS_IMPL(USaveGameTestRecord)

TEST(SaveGameTest, SlotsAndMemoryRoundTrip)
{
    auto* Save = Cast<USaveGameTestRecord>(UGameplayStatics::CreateSaveGameObject(USaveGameTestRecord::StaticClass()));
    ASSERT_NE(Save, nullptr);
    Save->SiteName = "Quarry Hill";
    // The 0 and 255 bytes show whether data is cut at a null or altered as text.
    Save->TerrainBytes = {'Z', 'O', 'V', 'K', 0, 255};

    TArray<uint8> Bytes;
    ASSERT_TRUE(UGameplayStatics::SaveGameToMemory(Save, Bytes));
    auto* FromMemory = Cast<USaveGameTestRecord>(UGameplayStatics::LoadGameFromMemory(Bytes));
    ASSERT_NE(FromMemory, nullptr);
    EXPECT_EQ(FromMemory->SiteName, "Quarry Hill");

    ASSERT_TRUE(UGameplayStatics::SaveGameToSlot(Save, "Zorvane_Site 1"));
    EXPECT_TRUE(UGameplayStatics::DoesSaveGameExist("Zorvane_Site 1"));
    EXPECT_TRUE(FFileManager::Get().FileExists(UGameplayStatics::GetSaveGamesDir() + "/Zorvane_Site 1.sav"));
    auto* FromSlot = Cast<USaveGameTestRecord>(UGameplayStatics::LoadGameFromSlot("Zorvane_Site 1"));
    ASSERT_NE(FromSlot, nullptr);
    EXPECT_EQ(FromSlot->TerrainBytes, Save->TerrainBytes);
    EXPECT_TRUE(UGameplayStatics::DeleteGameInSlot("Zorvane_Site 1"));
    EXPECT_FALSE(UGameplayStatics::DoesSaveGameExist("Zorvane_Site 1"));
    // With the file deleted, loading gives null and not a copy kept from before.
    EXPECT_EQ(UGameplayStatics::LoadGameFromSlot("Zorvane_Site 1"), nullptr);

    for (UObject* Object : {static_cast<UObject*>(Save), static_cast<UObject*>(FromMemory), static_cast<UObject*>(FromSlot)})
    {
        Object->MarkAsGarbage();
    }
    FObjectTable::Get().PurgeGarbage();
}

TEST(SaveGameTest, UnsafeSlotNamesAreRefused)
{
    auto* Save = UGameplayStatics::CreateSaveGameObject(USaveGameTestRecord::StaticClass());
    // Saving and loading each refuse these names themselves, so a caller need not ask
    // IsSafeSlotName first. A space is refused only in some places: " lead" fails, while
    // "Zorvane_Site 1" above is accepted.
    for (const char* Slot : {"", "../Escape", "a/b", "..", ".hidden", "back\\slash", "semi;colon", "tab\tname", " lead"})
    {
        EXPECT_FALSE(UGameplayStatics::IsSafeSlotName(Slot)) << Slot;
        EXPECT_FALSE(UGameplayStatics::SaveGameToSlot(Save, Slot)) << Slot;
        EXPECT_EQ(UGameplayStatics::LoadGameFromSlot(Slot), nullptr) << Slot;
    }
    EXPECT_TRUE(UGameplayStatics::IsSafeSlotName("Autosave"));
    // UObject does not derive from USaveGame, so nothing is created.
    EXPECT_EQ(UGameplayStatics::CreateSaveGameObject(UObject::StaticClass()), nullptr);
    Save->MarkAsGarbage();
    FObjectTable::Get().PurgeGarbage();
}
