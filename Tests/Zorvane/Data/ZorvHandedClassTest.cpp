/*
 * Checks that a lookup keyed by tag type, TZorvHandedClass, gives back the right UClass for each
 * slot listed here. The test fills no slot itself: it asks the template for the class held under a
 * tag and compares that with what StaticClass() returns for the concrete type. The slots must
 * therefore be filled before the test body runs. One extra tag, local to this file, covers the
 * empty case.
 */
#include "Zorvane/Data/ZorvHandedClass.h"

#include "Zorvane/Building/ZorvBlastingBox.h"
#include "Zorvane/Comedy/ZorvComedyDirector.h"
#include "Zorvane/Comedy/ZorvFlyingHat.h"
#include "Zorvane/Critters/ZorvFrankie.h"
#include "Zorvane/Critters/ZorvKevin.h"
#include "Zorvane/Critters/ZorvKevinDumpster.h"
#include "Zorvane/FrontEnd/ZorvLockerHUD.h"
#include "Zorvane/HUD/ZorvHUD.h"
#include "Zorvane/Processing/ZorvConveyor.h"
#include "Zorvane/Processing/ZorvGenerator.h"
#include "Zorvane/Processing/ZorvProcessor.h"
#include "Zorvane/Scaffold/ZorvBuilderComponent.h"
#include "Zorvane/Scaffold/ZorvScaffoldSubsystem.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"
#include "Zorvane/Vehicles/ZorvStorageBin.h"
#include "Zorvane/Vehicles/ZorvWheelbarrow.h"

#include <gtest/gtest.h>

namespace
{
// Declared but never defined, since the tag serves only as a template argument. The unnamed
// namespace makes it a distinct type that no other source file can name, so nothing elsewhere can
// fill its slot.
struct FUnusedSlot;
} // namespace

TEST(ZorvHandedClass, EveryHigherFloorHandsInItsOwnClass)
{
    struct FCase
    {
        const char* Slot;
        UClass* Handed;
        UClass* Own;
    };
    // Both columns are read while this array is built, so a slot filled any later would show up as
    // null in Handed.
    const FCase Cases[] = {
        {"comedy director", TZorvHandedClass<FZorvComedyDirectorSlot>::Get(), AZorvComedyDirector::StaticClass()},
        {"Kevin", TZorvHandedClass<FZorvKevinSlot>::Get(), AZorvKevin::StaticClass()},
        {"Kevin's dumpster", TZorvHandedClass<FZorvKevinDumpsterSlot>::Get(), AZorvKevinDumpster::StaticClass()},
        {"Frankie", TZorvHandedClass<FZorvFrankieSlot>::Get(), AZorvFrankie::StaticClass()},
        {"blasting box", TZorvHandedClass<FZorvBlastingBoxSlot>::Get(), AZorvBlastingBox::StaticClass()},
        {"dig guard", TZorvHandedClass<FZorvDigGuardSlot>::Get(), UZorvScaffoldSubsystem::StaticClass()},
        {"builder", TZorvHandedClass<FZorvBuilderSlot>::Get(), UZorvBuilderComponent::StaticClass()},
        {"locker HUD", TZorvHandedClass<FZorvLockerHUDSlot>::Get(), AZorvLockerHUD::StaticClass()},
        {"site HUD", TZorvHandedClass<FZorvSiteHUDSlot>::Get(), AZorvHUD::StaticClass()},
        {"site terrain", TZorvHandedClass<FZorvSiteTerrainSlot>::Get(), AZorvSiteTerrain::StaticClass()},
        {"conveyor", TZorvHandedClass<FZorvConveyorSlot>::Get(), AZorvConveyor::StaticClass()},
        {"generator", TZorvHandedClass<FZorvGeneratorSlot>::Get(), AZorvGenerator::StaticClass()},
        {"processor", TZorvHandedClass<FZorvProcessorSlot>::Get(), AZorvProcessor::StaticClass()},
        {"flying hat", TZorvHandedClass<FZorvFlyingHatSlot>::Get(), AZorvFlyingHat::StaticClass()},
        {"storage bin", TZorvHandedClass<FZorvStorageBinSlot>::Get(), AZorvStorageBin::StaticClass()},
        {"wheelbarrow", TZorvHandedClass<FZorvWheelbarrowSlot>::Get(), AZorvWheelbarrow::StaticClass()},
    };
    for (const FCase& C : Cases)
    {
        // Keeps the comparison below honest: if both sides were null they would compare equal, and
        // an empty slot would pass.
        EXPECT_NE(C.Own, nullptr) << C.Slot;
        EXPECT_EQ(C.Handed, C.Own) << C.Slot;
    }
    EXPECT_EQ(TZorvHandedClass<FUnusedSlot>::Get(), nullptr) << "a slot nobody fills is empty";
}
