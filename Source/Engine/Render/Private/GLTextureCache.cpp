/*
 * Keeps one GL texture per FRenderTexture id and brings it up to date at the moment it is asked
 * for. Get takes one of two paths: a render target is given storage once and no pixels, while a
 * picture is uploaded whenever its revision differs from the one its entry recorded. Entries refer
 * to their textures weakly, so being cached keeps none alive, and Collect sweeps out the expired
 * ones. All of this issues GL calls, the destructor included, so the owning context has to be
 * current.
 */
#include "Engine/Render/Private/GLTextureCache.h"

#include "Engine/Core/StartTimes.h"

FGLTextureCache::~FGLTextureCache()
{
    for (auto& [Id, Entry] : Entries)
    {
        glDeleteTextures(1, &Entry.Name);
    }
}

GLuint FGLTextureCache::Get(const TSharedPtr<FRenderTexture>& Texture)
{
    if (!Texture)
    {
        return 0;
    }
    if (Texture->IsRenderTarget())
    {
        // Looking up an unknown id inserts an empty entry, whose Name of 0 marks the GL texture as
        // not made yet.
        FEntry& Target = Entries[Texture->GetId()];
        if (!Target.Name)
        {
            glGenTextures(1, &Target.Name);
            Target.Source = Texture;
            Target.Width = Texture->GetWidth();
            Target.Height = Texture->GetHeight();
            glBindTexture(GL_TEXTURE_2D, Target.Name);
            // Null pixels reserve storage only; the contents are undefined until something is
            // drawn into it.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Target.Width, Target.Height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        return Target.Name;
    }
    if (!Texture->GetImage().IsValid())
    {
        return 0;
    }
    FEntry& Entry = Entries[Texture->GetId()];
    if (Entry.Name && Entry.Revision == Texture->GetRevision())
    {
        return Entry.Name;
    }
    FScopedStartSpan Span("textures uploaded");
    const FImage& Image = Texture->GetImage();
    if (!Entry.Name)
    {
        glGenTextures(1, &Entry.Name);
        Entry.Source = Texture;
    }
    // An upload leaves this texture bound on the active unit, whereas the early return above
    // leaves the binding alone.
    glBindTexture(GL_TEXTURE_2D, Entry.Name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    int32 RX = 0, RY = 0, RW = 0, RH = 0;
    // A partial update needs storage of the same size and an earlier upload to measure the change
    // from, which a Revision of 0 rules out. An empty rectangle uploads nothing, yet the revision
    // below still moves on.
    if (Entry.Width == Image.Width && Entry.Height == Image.Height && Entry.Revision &&
        Texture->GetChangedRect(Entry.Revision, RX, RY, RW, RH))
    {
        // Only what changed since the last upload goes up: a new glyph or text run is a few
        // hundred bytes, where the whole page is megabytes.
        if (RW > 0 && RH > 0)
        {
            // The source pointer lies inside the full picture, so GL must step a whole picture row
            // each time: a 20 pixel wide rectangle in a 1024 wide page starts each row 1024 pixels
            // after the last. The setting belongs to the context, and the full uploads below need
            // it back at 0.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, Image.Width);
            glTexSubImage2D(GL_TEXTURE_2D, 0, RX, RY, RW, RH, GL_RGBA, GL_UNSIGNED_BYTE, Image.At(RX, RY));
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        }
    }
    else if (Entry.Width == Image.Width && Entry.Height == Image.Height)
    {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, Image.Width, Image.Height, GL_RGBA, GL_UNSIGNED_BYTE, Image.Pixels.data());
    }
    else
    {
        // A first upload or a new size allocates storage under the same name, so names handed out
        // earlier stay usable.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Image.Width, Image.Height, 0, GL_RGBA, GL_UNSIGNED_BYTE, Image.Pixels.data());
    }
    const GLint Filter = Texture->IsLinearFilter() ? GL_LINEAR : GL_NEAREST;
    // GL's default minifying filter expects mipmaps; with level 0 alone the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, Filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, Filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    Entry.Width = Image.Width;
    Entry.Height = Image.Height;
    Entry.Revision = Texture->GetRevision();
    return Entry.Name;
}

void FGLTextureCache::Collect()
{
    for (auto It = Entries.begin(); It != Entries.end();)
    {
        if (It->second.Source.expired())
        {
            glDeleteTextures(1, &It->second.Name);
            It = Entries.erase(It);
        }
        else
        {
            ++It;
        }
    }
}
