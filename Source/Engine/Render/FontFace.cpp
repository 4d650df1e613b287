/*
 * Opens the file's first face with FreeType and keeps it in an FFontFaceImpl, which the name
 * getters read, giving an empty string for a missing name.
 */
#include "Engine/Render/FontFace.h"
#include "Engine/Render/Private/FreeTypeFace.h"

TSharedPtr<FFontFace> FFontFace::LoadFromFile(const FString& Path)
{
    FT_Library Library = FFontFaceImpl::Library();
    if (!Library)
    {
        return nullptr;
    }
    FT_Face Face = nullptr;
    if (FT_New_Face(Library, Path.c_str(), 0, &Face) != 0 || !Face)
    {
        return nullptr;
    }
    // Nothing owns the face yet, so refusing it means releasing it by hand.
    if (!FT_IS_SCALABLE(Face))
    {
        FT_Done_Face(Face);
        return nullptr;
    }
    TSharedPtr<FFontFace> Result(new FFontFace());
    Result->Path = Path;
    Result->Impl = std::make_unique<FFontFaceImpl>();
    Result->Impl->Face = Face;
    return Result;
}

// Defined here, where FFontFaceImpl is complete, as the unique pointer's deleter requires.
FFontFace::~FFontFace() = default;

FString FFontFace::GetFamilyName() const
{
    return Impl && Impl->Face->family_name ? FString(Impl->Face->family_name) : FString();
}

FString FFontFace::GetStyleName() const
{
    return Impl && Impl->Face->style_name ? FString(Impl->Face->style_name) : FString();
}
