#pragma once
// FPlatformClipboard: the system clipboard's text, for text fields that paste (Control+V) and
// tests that put text there. With a window the desktop's clipboard is used; a process without
// one (offscreen, headless) keeps a clipboard of its own, so paste behaves the same everywhere.
// Game thread only.

#include "Engine/Core/CoreTypes.h"

class FPlatformClipboard
{
public:
    /// The clipboard's text (UTF-8); empty when it holds none.
    static FString Get();
    /// Puts Text on the clipboard.
    static void Set(const FString& Text);
};
