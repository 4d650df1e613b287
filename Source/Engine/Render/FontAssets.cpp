/*
 * Turns asset paths into open font faces in two steps: a table seeded from the project settings
 * gives candidate file names, then the search folders give the first that exists. Opened faces are
 * kept by resolved file, so two assets that name one file share a face. DefaultFont skips the
 * table and looks for a DejaVu file directly.
 */
#include "Engine/Render/FontAssets.h"

#include "Engine/Core/ProjectSettings.h"
#include "Engine/Core/StringUtil.h"

#include <cstdlib>
#include <filesystem>

namespace
{
struct FFontAssetTable
{
    TMap<FString, TArray<FString>> Candidates; ///< lower-case package path -> file names
    TMap<FString, TSharedPtr<FFontFace>> Loaded;  ///< resolved file -> face
};

// "/Game/Zorvane/UI/Fonts/FF_X.FF_X" and "/Game/Zorvane/UI/Fonts/FF_X" name the same asset.
FString PackageKey(const FString& AssetPath)
{
    const size_t Slash = AssetPath.rfind('/');
    // The search for the dot starts at the last slash, so a dot in a folder name does not cut the
    // path: "/Game/v1.2/FF_X" stays whole, while "/Game/UI/FF_X.FF_X" becomes "/game/ui/ff_x".
    const size_t Dot = AssetPath.find('.', Slash == FString::npos ? 0 : Slash);
    return Str::ToLower(Dot == FString::npos ? FStringView(AssetPath) : FStringView(AssetPath).substr(0, Dot));
}

FFontAssetTable& Table()
{
    // Filled once, on first use; fonts added to the project settings after that are not picked up
    // and need MapAsset.
    static FFontAssetTable T = [] {
        FFontAssetTable Init;
        const FProjectSettings& Project = FProjectSettings::Get();
        for (const FProjectFont& Font : Project.Fonts)
        {
            Init.Candidates[PackageKey(Project.FontAssetFolder() + Font.Asset)] = Font.Files;
        }
        return Init;
    }();
    return T;
}

TSharedPtr<FFontFace> OpenShared(const FString& File)
{
    FFontAssetTable& T = Table();
    auto It = T.Loaded.find(File);
    if (It != T.Loaded.end())
    {
        return It->second;
    }
    TSharedPtr<FFontFace> Face = FFontFace::LoadFromFile(File);
    if (Face)
    {
        // Only successes are kept, so a file that failed to open is tried again on the next
        // request.
        T.Loaded[File] = Face;
    }
    return Face;
}
} // namespace

TArray<FString> FFontAssets::SearchFolders()
{
    const FProjectSettings& Project = FProjectSettings::Get();
    TArray<FString> Folders;
    // Folder order is priority, so the environment variable overrides the rest. HOME is consulted
    // only when XDG_DATA_HOME is unset or empty.
    if (const char* Env = std::getenv(Project.FontDirVariable.c_str()); Env && *Env)
    {
        Folders.emplace_back(Env);
    }
    Folders.emplace_back(Project.DefaultContentDir + "/" + Project.ContentFolder + "/UI/Fonts");
    if (const char* Xdg = std::getenv("XDG_DATA_HOME"); Xdg && *Xdg)
    {
        Folders.emplace_back(FString(Xdg) + "/" + Project.DataFolder + "/Fonts");
    }
    else if (const char* Home = std::getenv("HOME"); Home && *Home)
    {
        Folders.emplace_back(FString(Home) + "/.local/share/" + Project.DataFolder + "/Fonts");
    }
    Folders.emplace_back("/usr/local/share/" + Project.DataFolder + "/fonts");
    Folders.emplace_back("/usr/share/fonts/truetype/dejavu");
    return Folders;
}

void FFontAssets::MapAsset(const FString& AssetPath, const FString& FilePath)
{
    // Replaces the whole candidate list, not just its first name.
    Table().Candidates[PackageKey(AssetPath)] = {FilePath};
}

FString FFontAssets::ResolveFile(const FString& AssetPath)
{
    const FFontAssetTable& T = Table();
    const auto It = T.Candidates.find(PackageKey(AssetPath));
    if (It == T.Candidates.end())
    {
        return {};
    }
    // The error code overload reports failures here instead of throwing, so a path that cannot be
    // examined counts as absent.
    std::error_code Ec;
    // Name order outranks folder order: the first name is tried in every folder before the second
    // is considered. Absolute names bypass the folders.
    for (const FString& Name : It->second)
    {
        if (!Name.empty() && Name[0] == '/')
        {
            if (std::filesystem::is_regular_file(Name, Ec))
            {
                return Name;
            }
            continue;
        }
        for (const FString& Folder : SearchFolders())
        {
            const FString Candidate = Folder + "/" + Name;
            if (std::filesystem::is_regular_file(Candidate, Ec))
            {
                return Candidate;
            }
        }
    }
    return {};
}

TSharedPtr<FFontFace> FFontAssets::LoadAsset(const FString& AssetPath)
{
    const FString File = ResolveFile(AssetPath);
    return File.empty() ? nullptr : OpenShared(File);
}

TSharedPtr<FFontFace> FFontAssets::DefaultFont(const FString& Typeface)
{
    const FString Lower = Str::ToLower(Typeface);
    const bool bBold = Lower == "bold" || Lower == "black";
    const char* Name = bBold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    std::error_code Ec;
    for (const FString& Folder : SearchFolders())
    {
        const FString Candidate = Folder + "/" + Name;
        if (std::filesystem::is_regular_file(Candidate, Ec))
        {
            return OpenShared(Candidate);
        }
    }
    return nullptr;
}
