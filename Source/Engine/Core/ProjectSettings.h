#pragma once
// FProjectSettings: the names and places of the product the engine runs - its name in the log
// and in save files, its folder in the user's data home, its folder inside the content, the map
// it opens first, its window title and its typefaces. The engine reads them from here and names
// no product itself.
//
// The game sets them at start (the launcher's main), before any other engine call; the defaults
// are the game's own, so tests and tools that run the engine without the launcher see the same
// names and files. Any thread may read them afterwards.

#include "Engine/Core/CoreTypes.h"

/// One typeface the interface names by asset path.
struct FProjectFont
{
    /// The asset's name in the font folder ("FF_Barlow_Medium").
    FString Asset;
    /// Font files tried in order, by name, in the font search folders.
    TArray<FString> Files;
};

struct FProjectSettings
{
    /// The product's name: the log file ("Zorvane.log") and the tag in save files.
    FString Name = "Zorvane";
    /// The product's folder in the user's data home and in /usr/local/share ("zorvane").
    FString DataFolder = "zorvane";
    /// The game's folder inside the content folder, the one "/Game/Zorvane/..." paths name.
    FString ContentFolder = "Zorvane";
    /// The content folder when neither -content= nor ContentDirVariable names one (the folder
    /// the build was configured with).
    FString DefaultContentDir;
    /// The environment variables that name another content folder and another font folder.
    FString ContentDirVariable = "ZORV_CONTENT_DIR";
    FString FontDirVariable = "ZORV_FONT_DIR";
    /// The map opened when none is named.
    FString DefaultMap = "/Game/Zorvane/Maps/L_Menu";
    FString WindowTitle = "ZORVANE";
    /// The interface's typefaces, in ContentFolder's UI/Fonts.
    TArray<FProjectFont> Fonts;

    FProjectSettings();

    /// "Zorvane.log".
    FString LogFileName() const { return Name + ".log"; }
    /// "Zorvane-backup-": the start of a kept log's name.
    FString LogBackupPrefix() const { return Name + "-backup-"; }
    /// "Zorvane/Maps": where a bare map name is looked for, inside the content folder.
    FString MapsFolder() const { return ContentFolder + "/Maps"; }
    /// "/Game/Zorvane/UI/Fonts/": the asset folder of the typefaces.
    FString FontAssetFolder() const { return "/Game/" + ContentFolder + "/UI/Fonts/"; }

    static const FProjectSettings& Get();
    /// Replaces the settings. Called once at start, before any other engine call.
    static void Set(FProjectSettings Settings);
};
