#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it at scope end.

#include "Engine/Core/CoreTypes.h"

#include <cstdlib>
#include <filesystem>

class FScopedTempDir
{
public:
    FScopedTempDir()
    {
        const char* Base = std::getenv("TMPDIR");
        FString Template = FString(Base && Base[0] ? Base : "/tmp") + "/zorv_test_XXXXXX";
        if (::mkdtemp(Template.data()))
        {
            Path = Template;
        }
    }
    ~FScopedTempDir()
    {
        if (!Path.empty())
        {
            std::error_code Error;
            std::filesystem::remove_all(Path, Error);
        }
    }
    FScopedTempDir(const FScopedTempDir&) = delete;
    FScopedTempDir& operator=(const FScopedTempDir&) = delete;

    const FString& Get() const { return Path; }

private:
    FString Path;
};
