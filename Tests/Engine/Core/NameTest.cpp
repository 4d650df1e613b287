/*
 * Checks that names differing only in case share one entry, whether they are made, looked up,
 * sorted, hashed or created by several threads at once. Entries outlive the test that made them,
 * so most cases use spellings of their own.
 */
#include "Engine/Core/Name.h"
#include "Engine/Core/StringUtil.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <thread>

TEST(Name, CaseInsensitiveAndInterned)
{
    const FName First("ZorvTestCrate");
    const FName Second("zorvtestCRATE");
    EXPECT_EQ(First, Second);
    EXPECT_EQ(Second.ToString(), "ZorvTestCrate"); // first spelling wins
    // Equal addresses show that both names refer to the same stored text, not to equal copies.
    EXPECT_EQ(&First.ToString(), &Second.ToString());
    EXPECT_EQ(std::hash<FName>()(First), std::hash<FName>()(Second));
    EXPECT_NE(First, FName("ZorvTestCrates"));
    EXPECT_TRUE(First.IsEqual("ZORVTESTCRATE"));
}

TEST(Name, NoneAndFind)
{
    EXPECT_TRUE(FName().IsNone());
    EXPECT_TRUE(FName("").IsNone());
    EXPECT_TRUE(FName("none").IsNone());
    EXPECT_EQ(NAME_None.ToString(), "None");
    EXPECT_TRUE(FName::Find("ZorvNeverCreatedName").IsNone());
    const FName Made("ZorvFindMe");
    EXPECT_EQ(FName::Find("zorvfindme"), Made);
}

TEST(Name, SortsAndHashesInContainers)
{
    TArray<FName> Names = {FName("bravo"), FName("Alpha"), FName("charlie")};
    // Sorting follows the text and not the order of creation, in which bravo came first.
    std::sort(Names.begin(), Names.end());
    EXPECT_EQ(Names[0].ToString(), "Alpha");
    EXPECT_EQ(Names[2].ToString(), "charlie");

    TSet<FName> Set = {FName("Dirt"), FName("DIRT"), FName("Rock")};
    EXPECT_EQ(Set.size(), 2u);
    TSortedSet<FName> Sorted = {FName("Dirt"), FName("dirt")};
    EXPECT_EQ(Sorted.size(), 1u);
}

TEST(Name, ThreadsAgreeOnOneEntry)
{
    // Sized up front so that each thread writes its own element and nothing is reallocated
    // meanwhile.
    TArray<FName> Results(8);
    TArray<std::thread> Threads;
    for (int32 I = 0; I < 8; ++I)
    {
        // The index is captured by value because the loop goes on changing it.
        Threads.emplace_back([&Results, I] {
            for (int32 J = 0; J < 200; ++J)
            {
                FName(Str::Printf("ZorvThreadName%d", J).c_str());
            }
            // Either spelling may be registered first, so only equality is checked later.
            Results[I] = FName(I % 2 ? "ZorvRaceName" : "ZORVRACENAME");
        });
    }
    for (std::thread& Thread : Threads)
    {
        // Results may be read only after every thread has finished.
        Thread.join();
    }
    for (const FName& Result : Results)
    {
        EXPECT_EQ(Result, Results[0]);
    }
}
