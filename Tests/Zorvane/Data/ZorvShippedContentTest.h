#pragma once
// A test suite over the shipped content: one registry, loaded once for the suite from the
// content folder, let go when the suite ends.

#include "Engine/Object/ObjectTable.h"
#include "Zorvane/Data/ZorvContentRegistry.h"

#include <gtest/gtest.h>

class FZorvShippedContentTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Registry = NewObject<UZorvContentRegistry>();
        Registry->EnsureLoaded();
    }
    static void TearDownTestSuite()
    {
        Registry->MarkAsGarbage();
        Registry = nullptr;
        FObjectTable::Get().PurgeGarbage();
    }
    static inline UZorvContentRegistry* Registry = nullptr;
};
