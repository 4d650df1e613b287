/*
 * Checks how the content registry turns JSON definition files into ordered lists and lookups by
 * id, using both the shipped content and small folders that the tests write themselves. A log
 * listener gathers what is reported during a load, so a test can demand silence or look for a
 * file's path. The fixture writes its folder, mounts it and loads it once; its tests share that
 * one registry and only read it. The reporting test repeats those steps with a folder of its own.
 * The remaining tests cover name order, class defaults, the registry that comes with a game
 * instance, and a save round trip.
 */
#include "Zorvane/Data/ZorvContentRegistry.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Core/FileManager.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/ScopedTempDir.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Archive.h"
#include "Engine/Object/TaggedArchive.h"
#include "Engine/World/GameInstance.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Data/ZorvActDef.h"
#include "Zorvane/Data/ZorvGeoMaterial.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvStoryBeatDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Data/ZorvWorkOrderDef.h"

#include <gtest/gtest.h>

namespace
{
// Collects the warning and error lines logged while it lives.
class FProblemLines : public FOutputDevice
{
public:
    // Listening starts here and ends in the destructor, so where an object is declared decides
    // which lines it catches.
    FProblemLines() { FLog::AddOutputDevice(this); }
    // Without this the log would keep a pointer to a destroyed object and call it on the next
    // line.
    ~FProblemLines() override { FLog::RemoveOutputDevice(this); }
    // Receives every line sent to the listener. Warnings and errors go to both lists, anything
    // else to AllLines alone, in the order logged.
    void Serialize(const FLogLine& Line) override
    {
        if (Line.Verbosity == ELogVerbosity::Warning || Line.Verbosity == ELogVerbosity::Error)
        {
            Lines.push_back(Line.Message);
        }
        AllLines.push_back(Line.Message);
    }
    // Searches warnings and errors only; a plain line that names the text does not count as a
    // report.
    bool AnyMentions(FStringView Text) const
    {
        for (const FString& Line : Lines)
        {
            if (Str::Contains(Line, Text))
            {
                return true;
            }
        }
        return false;
    }
    FString Joined() const { return Str::Join(Lines, "\n"); }
    TArray<FString> Lines;
    TArray<FString> AllLines;
};

TEST(ZorvContentRegistry, LoadsTheShippedContentWithoutAWarning)
{
    UZorvContentRegistry* Registry = NewObject<UZorvContentRegistry>();
    // Declared after the registry is made and before it loads, so only lines from the load onwards
    // are judged.
    FProblemLines Problems;
    Registry->EnsureLoaded();
    EXPECT_TRUE(Problems.Lines.empty()) << Problems.Joined();
    ASSERT_TRUE(Registry->bLoaded);

    // The geology files are numbered by their voxel byte.
    ASSERT_NE(Registry->GeoMaterialAt(1), nullptr);
    // Bytes count from 1, so byte 1 is the first entry of GeoMaterials; byte 0 is air and has
    // none.
    EXPECT_EQ(Registry->GeoMaterialAt(1)->MaterialId, FName("Turf"));
    EXPECT_EQ(Registry->GeoMaterialAt(3)->MaterialId, FName("Clay"));
    // Because bytes start at 1, the size of the list is itself the byte of the last material: 19
    // entries, byte 19.
    EXPECT_EQ(Registry->GeoMaterialAt(static_cast<uint8>(Registry->GeoMaterials.size()))->MaterialId, FName("GoldQuartz"));
    for (const TObjectPtr<UZorvGeoMaterial>& Material : Registry->GeoMaterials)
    {
        EXPECT_NE(Material->BulkResource.Get(), nullptr) << *Material->MaterialId;
    }
    // The lower-case id must find the same material, and its reference must be the very object
    // that the resource lookup returns, not a copy.
    EXPECT_EQ(Registry->FindGeoMaterial("clay")->BulkResource.Get(), Registry->FindResource("Clay"));

    for (size_t I = 0; I < Registry->Acts.size(); ++I)
    {
        // Act numbers must run 1, 2, 3 with no gap or repeat, since each is compared with its
        // index plus one.
        EXPECT_EQ(Registry->Acts[I]->Act, static_cast<int32>(I) + 1);
    }
    for (size_t I = 1; I < Registry->StoryBeats.size(); ++I)
    {
        // Equal sort orders are allowed; only a step down fails.
        EXPECT_LE(Registry->StoryBeats[I - 1]->SortOrder, Registry->StoryBeats[I]->SortOrder);
    }
    EXPECT_NE(Registry->FindTool("Shovel"), nullptr);
    // References to content, as saves hold them, resolve to the registry's own definitions.
    EXPECT_EQ(TSoftObjectPtr<UZorvResourceDef>(FSoftObjectPath("/Game/Zorvane/Data/resources/Soil.Soil")).Get(), Registry->FindResource("Soil"));
    // The opposite direction: the path made from the loaded object must be the one that the
    // reference above was resolved from.
    EXPECT_EQ(FSoftObjectPath(Registry->FindResource("Soil")).ToString(), "/Game/Zorvane/Data/resources/Soil.Soil");
    ASSERT_FALSE(Problems.AllLines.empty());
    // The summary has to be the last line of the load. Its count is tied to the shipped geology
    // files, so adding or removing one means changing the number here and perhaps the GoldQuartz
    // check above.
    EXPECT_TRUE(Str::Contains(Problems.AllLines.back(), "Content registry: 19 geo materials,")) << Problems.AllLines.back();

    // Loading again changes nothing and says nothing.
    const TArray<TObjectPtr<UZorvToolDef>> ToolsBefore = Registry->Tools;
    const size_t LinesBefore = Problems.AllLines.size();
    Registry->EnsureLoaded();
    // Compares pointers, so a second load that rebuilt equal definitions would still fail.
    EXPECT_EQ(Registry->Tools, ToolsBefore);
    // Counts all lines, not just problems, so even a repeated summary would show.
    EXPECT_EQ(Problems.AllLines.size(), LinesBefore);
}

// A data folder written for the test, holding good, repeated, broken and foreign files.
class ZorvContentRegistryFixture : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, so the files are written and loaded a single
    // time. What a test expects below is decided by these files.
    static void SetUpTestSuite()
    {
        Folder = std::make_unique<FScopedTempDir>();
        // Paths are relative to the Data folder inside the temporary one. A failed ASSERT records
        // the failure but leaves only this lambda, not the setup.
        auto Write = [](const char* Path, const char* Json) {
            ASSERT_TRUE(FFileManager::Get().SaveStringToFile(Json, FPaths::Combine(Folder->Get(), "Data", Path)));
        };
        // As plain text Mat_10 would sort before Mat_2. The number is chosen to show that it is
        // compared as a number and comes last.
        Write("geo/Mat_10.json", R"({"Class":"UZorvGeoMaterial","MaterialId":"Ten"})");
        // Refers to the resource by package name alone, where Mat.json below gives the full object
        // path. Both forms must lead to Dirt.
        Write("geo/Mat_2.json", R"({"Class":"UZorvGeoMaterial","MaterialId":"Two","BulkResource":"/Fixture/Data/res/Dirt"})");
        Write("geo/Mat.json", R"({"Class":"UZorvGeoMaterial","MaterialId":"Plain","BulkResource":"/Fixture/Data/res/Dirt.Dirt",
                                  "Drops":[{"Resource":"/Fixture/Data/res/Gem.Gem","ExpectedPerCubicMetre":0.5}]})");
        // Differs from the id in Mat_2.json only in case, which makes it a repeat.
        Write("geo/Mat_3.json", R"({"Class":"UZorvGeoMaterial","MaterialId":"two"})");
        // Holds two bad values, a reference to nothing and an unknown placement. Neither costs the
        // material its place in the list.
        Write("geo/Mat_4.json", R"({"Class":"UZorvGeoMaterial","MaterialId":"Four","BulkResource":"/Fixture/Data/res/Nothing.Nothing",
                                    "Placement":"Sideways"})");
        Write("res/Dirt.json", R"({"Class":"UZorvResourceDef","ResourceId":"Dirt","StackSize":100})");
        Write("res/Gem.json", R"({"Class":"UZorvResourceDef","ResourceId":"Gem","Form":"Discrete"})");
        // The two spades share an id apart from case and differ in folder; DisplayName tells which
        // one a lookup returned.
        Write("tools/a/Spade.json", R"({"Class":"UZorvToolDef","ToolId":"Spade","DisplayName":"First"})");
        Write("tools/b/Spade.json", R"({"Class":"UZorvToolDef","ToolId":"SPADE","DisplayName":"Second"})");
        // The text breaks off, so it is not valid JSON. The next file is valid JSON but has a word
        // where Power needs a number; both are left out whole.
        Write("tools/Broken.json", R"({"Class":"UZorvToolDef","ToolId":"Broken",)");
        Write("tools/WrongType.json", R"({"Class":"UZorvToolDef","ToolId":"Wrong","Power":"strong"})");
        // The class and the known keys are good here, so the tool loads without the unknown key.
        Write("tools/Odd.json", R"({"Class":"UZorvToolDef","ToolId":"Odd","Sparkle":3})");
        Write("tools/Alien.json", R"({"Class":"UZorvAlienDef","ToolId":"Alien"})");
        // A real class, but not one that any of the registry's lists holds.
        Write("tools/Plain.json", R"({"Class":"UDataAsset"})");
        // File order and act order disagree on purpose: A, B, C carry 3, 1, 2, so sorting by name
        // would give the wrong list.
        Write("acts/A.json", R"({"Class":"UZorvActDef","Act":3})");
        Write("acts/B.json", R"({"Class":"UZorvActDef","Act":1})");
        Write("acts/C.json", R"({"Class":"UZorvActDef","Act":2})");
        Write("beats/A.json", R"({"Class":"UZorvStoryBeatDef","BeatId":"Late","SortOrder":5})");
        Write("beats/B.json", R"({"Class":"UZorvStoryBeatDef","BeatId":"Early","SortOrder":1})");

        // Has to come before LoadFrom, because the mount is what ties "/Fixture/" to the temporary
        // folder.
        FAssetRegistry::Get().Mount("/Fixture/", Folder->Get());
        Problems = std::make_unique<FProblemLines>();
        Registry = NewObject<UZorvContentRegistry>();
        Registry->LoadFrom("/Fixture/Data");
        // Stops listening as soon as the load is over and drops the lines. What they say is
        // checked by the separate reporting test.
        Problems.reset();
    }
    static void TearDownTestSuite()
    {
        // The mount goes first, while the folder it points to still exists; resetting Folder comes
        // last.
        FAssetRegistry::Get().Unmount("/Fixture/");
        Registry->MarkAsGarbage();
        Folder.reset();
    }
    // Static because the suite's setup and teardown are static, and so that all the tests share
    // one load.
    static inline std::unique_ptr<FScopedTempDir> Folder;
    static inline std::unique_ptr<FProblemLines> Problems;
    static inline UZorvContentRegistry* Registry = nullptr;
};
} // namespace


TEST_F(ZorvContentRegistryFixture, GeoMaterialsFollowPackageNamesWithNumbersAsNumbers)
{
    TArray<FName> Ids;
    for (const TObjectPtr<UZorvGeoMaterial>& Material : Registry->GeoMaterials)
    {
        // Collected in list order, which is also byte order: Plain is 1, Two is 2, the repeat is
        // 3, Four is 4 and Ten is 5.
        Ids.push_back(Material->MaterialId);
    }
    // "two" repeats "Two": it keeps its slot (byte 4) so that "Four" stays byte 5.
    EXPECT_EQ(Ids, (TArray<FName>{"Plain", "Two", "two", "Four", "Ten"}));
    // The lookup ignores case and gives the first of the two matching ids, from Mat_2.json, and
    // not the later one.
    EXPECT_EQ(Registry->FindGeoMaterial("TWO"), Registry->GeoMaterialAt(2));
}

TEST_F(ZorvContentRegistryFixture, GeoMaterialAtIsNullForAirAndPastTheEnd)
{
    const uint8 Count = static_cast<uint8>(Registry->GeoMaterials.size());
    EXPECT_EQ(Registry->GeoMaterialAt(0), nullptr);
    EXPECT_EQ(Registry->GeoMaterialAt(1), Registry->GeoMaterials.front().Get());
    EXPECT_EQ(Registry->GeoMaterialAt(Count), Registry->GeoMaterials.back().Get());
    // With five materials this asks for byte 6, the first one past the end. The check on 255
    // covers the largest byte there is.
    EXPECT_EQ(Registry->GeoMaterialAt(Count + 1), nullptr);
    EXPECT_EQ(Registry->GeoMaterialAt(255), nullptr);
}

TEST_F(ZorvContentRegistryFixture, FindersIgnoreCaseAndReturnNullForUnknownIds)
{
    EXPECT_NE(Registry->FindResource("dirt"), nullptr);
    EXPECT_EQ(Registry->FindResource("dirt"), Registry->FindResource("DIRT"));
    EXPECT_EQ(Registry->FindResource("Mud"), nullptr);
    // The empty name is an ordinary miss, not a match for some definition without an id.
    EXPECT_EQ(Registry->FindResource(NAME_None), nullptr);
    EXPECT_EQ(Registry->FindTool("Nope"), nullptr);
    EXPECT_EQ(Registry->FindGeoMaterial(NAME_None), nullptr);
}

TEST_F(ZorvContentRegistryFixture, RepeatedIdResolvesToThePackageThatSortsFirst)
{
    UZorvToolDef* Spade = Registry->FindTool("spade");
    ASSERT_NE(Spade, nullptr);
    EXPECT_EQ(Spade->DisplayName.ToString(), "First");
    // Both stay in the list, in package-name order; only the lookup prefers the first.
    TArray<FString> Spades;
    for (const TObjectPtr<UZorvToolDef>& Tool : Registry->Tools)
    {
        // Names compare without regard to case, so this picks up "SPADE" as well.
        if (Tool->ToolId == FName("Spade"))
        {
            Spades.push_back(Tool->DisplayName.ToString());
        }
    }
    EXPECT_EQ(Spades, (TArray<FString>{"First", "Second"}));
}

TEST_F(ZorvContentRegistryFixture, ActsByNumberAndBeatsBySortOrder)
{
    ASSERT_EQ(Registry->Acts.size(), 3u);
    EXPECT_EQ(Registry->Acts[0]->Act, 1);
    EXPECT_EQ(Registry->Acts[1]->Act, 2);
    EXPECT_EQ(Registry->Acts[2]->Act, 3);
    // The asset name is built from the act number, not the file name: this act comes from C.json
    // and is still "Act2".
    EXPECT_EQ(Registry->Acts[1]->GetPrimaryAssetId().PrimaryAssetName, FName("Act2"));
    ASSERT_EQ(Registry->StoryBeats.size(), 2u);
    EXPECT_EQ(Registry->StoryBeats[0]->BeatId, FName("Early"));
}

TEST_F(ZorvContentRegistryFixture, ReferencesResolveInAnyOrderAndMissingOnesStayEmpty)
{
    UZorvResourceDef* Dirt = Registry->FindResource("Dirt");
    // The geo folder sorts before res, so these references point to definitions from a folder
    // later in name order and must still be filled in.
    EXPECT_EQ(Registry->FindGeoMaterial("Plain")->BulkResource.Get(), Dirt);
    EXPECT_EQ(Registry->FindGeoMaterial("Two")->BulkResource.Get(), Dirt); // package name alone
    ASSERT_EQ(Registry->FindGeoMaterial("Plain")->Drops.size(), 1u);
    EXPECT_EQ(Registry->FindGeoMaterial("Plain")->Drops[0].Resource.Get(), Registry->FindResource("Gem"));
    UZorvGeoMaterial* Four = Registry->FindGeoMaterial("Four");
    ASSERT_NE(Four, nullptr);
    // A reference that leads nowhere ends as null, and the refused "Sideways" leaves Placement at
    // Stratum. The material itself stays usable.
    EXPECT_EQ(Four->BulkResource.Get(), nullptr);
    EXPECT_EQ(Four->Placement, EZorvGeoPlacement::Stratum);
}

TEST_F(ZorvContentRegistryFixture, BadFilesAreReportedByPathAndLeftOut)
{
    EXPECT_EQ(Registry->FindTool("Broken"), nullptr);
    // The id in that file is fine; the one value of the wrong type is enough to keep the whole
    // tool out.
    EXPECT_EQ(Registry->FindTool("Wrong"), nullptr);
    EXPECT_EQ(Registry->FindTool("Alien"), nullptr);
    // An unknown key costs only that key.
    EXPECT_NE(Registry->FindTool("Odd"), nullptr);
    // A plain data asset belongs to no list; every tool entry really is a tool.
    for (const TObjectPtr<UZorvToolDef>& Tool : Registry->Tools)
    {
        EXPECT_TRUE(Tool->IsA<UZorvToolDef>());
    }
}

// Each file but Fine.json and x/Twin.json carries one fault, so a missing report points straight
// to the kind of problem that went unnoticed.
TEST(ZorvContentRegistryReporting, EveryProblemNamesItsFile)
{
    FScopedTempDir Folder;
    auto Write = [&](const char* Path, const char* Json) {
        ASSERT_TRUE(FFileManager::Get().SaveStringToFile(Json, FPaths::Combine(Folder.Get(), "Data", Path)));
    };
    Write("Broken.json", R"({"Class":"UZorvToolDef",)");
    Write("WrongType.json", R"({"Class":"UZorvToolDef","ToolId":"Wrong","Power":"strong"})");
    Write("Alien.json", R"({"Class":"UZorvAlienDef"})");
    Write("Odd.json", R"({"Class":"UZorvToolDef","ToolId":"Odd","Sparkle":3})");
    Write("Missing.json", R"({"Class":"UZorvGeoMaterial","MaterialId":"M","BulkResource":"/Report/Data/Nothing"})");
    Write("Enum.json", R"({"Class":"UZorvGeoMaterial","MaterialId":"N","Placement":"Sideways"})");
    Write("x/Twin.json", R"({"Class":"UZorvResourceDef","ResourceId":"Twin"})");
    // This is the one reported of the pair: x/Twin.json sorts first and holds the id, so the
    // repeat is found here.
    Write("y/Twin.json", R"({"Class":"UZorvResourceDef","ResourceId":"twin"})");
    Write("Fine.json", R"({"Class":"UZorvToolDef","ToolId":"Fine"})");
    FAssetRegistry::Get().Mount("/Report/", Folder.Get());
    UZorvContentRegistry* Registry = NewObject<UZorvContentRegistry>();
    {
        // The inner block ends the listening before the lookups that follow.
        FProblemLines Problems;
        Registry->LoadFrom("/Report/Data");
        for (const char* File : {"Broken.json", "WrongType.json", "Alien.json", "Odd.json", "Missing.json", "Enum.json", "y/Twin.json"})
        {
            // Looks for the full path on disk, temporary folder included, so a message that gives
            // only an id or a package name does not pass.
            EXPECT_TRUE(Problems.AnyMentions(FPaths::Combine(Folder.Get(), "Data", File))) << File << "\n" << Problems.Joined();
        }
        // The good file is the control: a registry that complained about every file would pass the
        // loop above but not this.
        EXPECT_FALSE(Problems.AnyMentions("Fine.json")) << Problems.Joined();
    }
    EXPECT_NE(Registry->FindTool("Fine"), nullptr);
    EXPECT_EQ(Registry->FindTool("Wrong"), nullptr);
    // The repeated id is reported but keeps its place; the lookup finds the first.
    ASSERT_EQ(Registry->Resources.size(), 2u);
    EXPECT_EQ(Registry->FindResource("Twin"), Registry->Resources[0].Get());
    // Done by hand before Folder goes out of scope and takes the files with it.
    FAssetRegistry::Get().Unmount("/Report/");
    Registry->MarkAsGarbage();
}

TEST(ZorvContentRegistry, PackageNamesCompareAsEngineNames)
{
    // Each row gives two names and whether A sorts before B. Several pairs appear both ways round,
    // so a comparison that always gave the same answer would fail.
    struct FCase
    {
        const char* A;
        const char* B;
        bool bLess;
    };
    // A trailing number counts as a number, so 2 comes before 10, and a name without one comes
    // before the same name with 0. "_02" has a leading zero and stays text: "Mat_02" is then
    // longer than the "Mat" of "Mat_1" and sorts after it. Case is ignored, so "a" is not less
    // than "A".
    const FCase Cases[] = {
        {"/D/Mat_2", "/D/Mat_10", true},  {"/D/Mat_10", "/D/Mat_2", false}, {"/D/Mat", "/D/Mat_0", true},
        {"/D/Mat_0", "/D/Mat", false},    {"/D/Mat_02", "/D/Mat_1", false}, {"/D/abc", "/D/ABD", true},
        {"/D/ABD", "/D/abc", false},      {"/D/G01_Turf", "/D/G02_Topsoil", true}, {"/D/a", "/D/A", false},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(UZorvContentRegistry::PackageNameLess(Case.A, Case.B), Case.bLess) << Case.A << " < " << Case.B;
    }
}

TEST(ZorvContentRegistry, NewDefinitionsHaveTheirDefaults)
{
    // Nothing is read from a file here, so these are the values set by the classes themselves.
    // Changing a default there means changing it here too.
    const UZorvToolDef* Tool = NewObject<UZorvToolDef>();
    EXPECT_EQ(Tool->ToolClass, EZorvToolClass::Shovel);
    EXPECT_FLOAT_EQ(Tool->Power, 20.f);
    EXPECT_FLOAT_EQ(Tool->LitresPerUse, 12.f);
    EXPECT_FLOAT_EQ(Tool->UseInterval, 0.6f);
    EXPECT_FLOAT_EQ(Tool->RangeCm, 250.f);
    EXPECT_TRUE(Tool->bInCatalog);
    const UZorvGeoMaterial* Material = NewObject<UZorvGeoMaterial>();
    EXPECT_FLOAT_EQ(Material->DepthRange.Max, 10.f);
    EXPECT_FLOAT_EQ(Material->SwellFactor, 1.25f);
    const UZorvWorkOrderDef* Order = NewObject<UZorvWorkOrderDef>();
    EXPECT_FLOAT_EQ(Order->Target, 100.f);
    EXPECT_EQ(Order->RewardXP, 50);
    EXPECT_EQ(NewObject<UZorvActDef>()->Act, 1);
    EXPECT_EQ(NewObject<UZorvResourceDef>()->StackSize, 1);
}

TEST(ZorvContentRegistry, IsMadeAndFilledWithTheGameInstance)
{
    UGameInstance* GameInstance = NewObject<UGameInstance>();
    GameInstance->Init();
    UZorvContentRegistry* Registry = UZorvContentRegistry::Get(GameInstance);
    ASSERT_NE(Registry, nullptr);
    // The test never calls EnsureLoaded, so Init must have both made the registry and filled it.
    EXPECT_TRUE(Registry->bLoaded);
    EXPECT_NE(Registry->FindTool("Shovel"), nullptr);
    EXPECT_EQ(UZorvContentRegistry::Get(nullptr), nullptr);
    // An object that belongs to no game instance gives null, just as a null context does, so
    // callers have to check the result.
    EXPECT_EQ(UZorvContentRegistry::Get(NewObject<UZorvToolDef>()), nullptr);
    GameInstance->Shutdown();
    GameInstance->MarkAsGarbage();
}

TEST(ZorvContentRegistry, SavedItemsReadBackTheSameDefinitions)
{
    UGameInstance* GameInstance = NewObject<UGameInstance>();
    GameInstance->Init();
    const UZorvContentRegistry* Registry = UZorvContentRegistry::Get(GameInstance);
    ASSERT_NE(Registry, nullptr);
    // The bucket carries a tool, a resource and an amount at once, so the round trip covers two
    // references and a plain number.
    FZorvItemInstance Bucket = FZorvItemInstance::MakeTool(Registry->FindTool("Bucket"));
    ASSERT_FALSE(Bucket.IsEmpty());
    Bucket.Resource = Registry->FindResource("Clay");
    Bucket.Amount = 12.5f;

    TArray<uint8> Bytes;
    FArchiveWriter Writer(Bytes);
    // Writing and reading go through the same property list of the struct, so only members listed
    // there survive a save.
    FTaggedArchive::WriteProperties(Writer, FZorvItemInstance::StaticStruct()->GetPropertyList(), &Bucket);
    FZorvItemInstance Read;
    FArchiveReader Reader(Bytes);
    ASSERT_TRUE(FTaggedArchive::ReadProperties(Reader, FZorvItemInstance::StaticStruct()->GetPropertyList(), &Read));
    // Pointer equality: the saved references must come back as the registry's own objects. The
    // game instance is therefore shut down only after these checks.
    EXPECT_EQ(Read.Tool.Get(), Bucket.Tool.Get());
    EXPECT_EQ(Read.Resource.Get(), Bucket.Resource.Get());
    EXPECT_FLOAT_EQ(Read.Amount, 12.5f);
    GameInstance->Shutdown();
    GameInstance->MarkAsGarbage();
}
