#pragma once
// Font assets: the game names fonts by asset path ("/Game/Zorvane/UI/Fonts/FF_Barlow_Medium.
// FF_Barlow_Medium"); this table maps them to font files on disk. The setup script installs
// the faces into the user's data folder; the content folder and the system font folders are
// searched too. Game thread only.

#include "Engine/Render/FontFace.h"

class FFontAssets
{
public:
    /// Adds or replaces the file for an asset path (the object part after "." may be left out).
    static void MapAsset(const FString& AssetPath, const FString& FilePath);
    /// The font file for an asset path, or empty when none of its candidate files exists.
    static FString ResolveFile(const FString& AssetPath);
    /// Opens the face of an asset path (cached, so every caller shares one face); null quietly
    /// when the asset has no file.
    static TSharedPtr<FFontFace> LoadAsset(const FString& AssetPath);
    /// The engine's default font in a typeface ("Regular", "Bold", "Black"; others are
    /// "Regular"): Debian's DejaVu Sans. Null only when even that is not installed.
    static TSharedPtr<FFontFace> DefaultFont(const FString& Typeface = "Regular");
    /// Folders searched for font files, in order.
    static TArray<FString> SearchFolders();
};
