#include "Engine/Render/FontAssets.h"

#include <cstdlib>
#include <filesystem>

namespace
{
struct FFontAssetTable
{
    TMap<FString, TArray<FString>> Candidates; ///< lower-case package path -> file names
    TMap<FString, TSharedPtr<FFontFace>> Loaded;  ///< resolved file -> face
};

FString ToLower(FString S)
{
    for (char& C : S)
    {
        if (C >= 'A' && C <= 'Z')
        {
            C = char(C - 'A' + 'a');
        }
    }
    return S;
}

// "/Game/Zorvane/UI/Fonts/FF_X.FF_X" and "/Game/Zorvane/UI/Fonts/FF_X" name the same asset.
FString PackageKey(const FString& AssetPath)
{
    const size_t Slash = AssetPath.rfind('/');
    const size_t Dot = AssetPath.find('.', Slash == FString::npos ? 0 : Slash);
    return ToLower(Dot == FString::npos ? AssetPath : AssetPath.substr(0, Dot));
}

FFontAssetTable& Table()
{
    static FFontAssetTable T = [] {
        FFontAssetTable Init;
        auto Add = [&Init](const char* Asset, std::initializer_list<const char*> Files) {
            TArray<FString>& List = Init.Candidates[PackageKey(Asset)];
            for (const char* F : Files)
            {
                List.emplace_back(F);
            }
        };
        // The setup script installs these faces under the names their packages use; a
        // hand-installed TrueType file with the family's usual name works as well.
        const char* Dir = "/Game/Zorvane/UI/Fonts/";
        Add((FString(Dir) + "FF_AlfaSlabOne").c_str(), {"alfa-slab-one-latin-400-normal.woff2", "AlfaSlabOne-Regular.ttf"});
        Add((FString(Dir) + "FF_BarlowCondensed_SemiBold").c_str(),
            {"barlow-condensed-latin-600-normal.woff2", "BarlowCondensed-SemiBold.ttf"});
        Add((FString(Dir) + "FF_BarlowCondensed_ExtraBold").c_str(),
            {"barlow-condensed-latin-800-normal.woff2", "BarlowCondensed-ExtraBold.ttf"});
        Add((FString(Dir) + "FF_BarlowCondensed_Medium").c_str(),
            {"barlow-condensed-latin-500-normal.woff2", "BarlowCondensed-Medium.ttf"});
        Add((FString(Dir) + "FF_Barlow_Medium").c_str(), {"barlow-latin-500-normal.woff2", "Barlow-Medium.ttf"});
        // Coustard Black when installed; otherwise Alfa Slab One, the closest heavy slab face we ship.
        Add((FString(Dir) + "FF_Coustard_Black").c_str(),
            {"coustard-latin-900-normal.woff2", "Coustard-Black.ttf", "alfa-slab-one-latin-400-normal.woff2",
             "AlfaSlabOne-Regular.ttf"});
        Add((FString(Dir) + "FF_SpecialElite").c_str(), {"special-elite-latin-400-normal.woff2", "SpecialElite-Regular.ttf"});
        Add((FString(Dir) + "FF_PermanentMarker").c_str(),
            {"permanent-marker-latin-400-normal.woff2", "PermanentMarker-Regular.ttf"});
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
        T.Loaded[File] = Face;
    }
    return Face;
}
} // namespace

TArray<FString> FFontAssets::SearchFolders()
{
    TArray<FString> Folders;
    if (const char* Env = std::getenv("ZORV_FONT_DIR"); Env && *Env)
    {
        Folders.emplace_back(Env);
    }
#ifdef ZORV_CONTENT_DIR
    Folders.emplace_back(FString(ZORV_CONTENT_DIR) + "/Zorvane/UI/Fonts");
#endif
    if (const char* Xdg = std::getenv("XDG_DATA_HOME"); Xdg && *Xdg)
    {
        Folders.emplace_back(FString(Xdg) + "/zorvane/Fonts");
    }
    else if (const char* Home = std::getenv("HOME"); Home && *Home)
    {
        Folders.emplace_back(FString(Home) + "/.local/share/zorvane/Fonts");
    }
    Folders.emplace_back("/usr/local/share/zorvane/fonts");
    Folders.emplace_back("/usr/share/fonts/truetype/dejavu");
    return Folders;
}

void FFontAssets::MapAsset(const FString& AssetPath, const FString& FilePath)
{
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
    std::error_code Ec;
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
    const FString Lower = ToLower(Typeface);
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
