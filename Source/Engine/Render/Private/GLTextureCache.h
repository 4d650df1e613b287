#pragma once
// GPU copies of FRenderTexture pictures, uploaded on first use and after each change, freed
// once the texture itself is gone.

#include "Engine/Render/Private/GL.h"
#include "Engine/Render/RenderTexture.h"

class FGLTextureCache
{
public:
    ~FGLTextureCache();
    /// The GL texture for a texture (0 for null or an empty picture).
    GLuint Get(const TSharedPtr<FRenderTexture>& Texture);
    /// Frees copies of textures that no longer exist.
    void Collect();
    /// How many GPU copies are held.
    size_t Num() const { return Entries.size(); }

private:
    struct FEntry
    {
        TWeakPtr<FRenderTexture> Source;
        uint64 Revision = 0;
        GLuint Name = 0;
        int32 Width = 0, Height = 0;
    };
    TMap<uint64, FEntry> Entries;
};
