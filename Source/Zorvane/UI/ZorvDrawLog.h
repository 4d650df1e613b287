#pragma once
// FZorvDrawLog: a record of what the UI kit drew, in the kit's own terms (virtual units, font
// slots, colours after the paper remap), for tests and self-tests that check a layout without
// reading pixels. Nothing is recorded unless a log is installed with FZorvDrawLog::FScope.
// Game thread only.

#include "Engine/Core/Math/LinearColor.h"
#include "Zorvane/UI/ZorvUIFont.h"

enum class EZorvDrawKind : uint8
{
    Text,        ///< DrawText, DrawMenuText
    Rect,        ///< FillRect, FillRectThemed
    RoundedRect, ///< FillRoundedRect
    Stroke,      ///< StrokeRoundedRect
    Polygon,     ///< FillPolygon, chamfered panels, folder tabs, highlighter strokes
    Line,        ///< DrawLine
    Gradient,    ///< FillGradientRect, corner gradients
    Icon,        ///< DrawIcon, DrawTexture
};

struct FZorvDrawRecord
{
    EZorvDrawKind Kind = EZorvDrawKind::Text;
    FString Text;             ///< texts only
    float X = 0, Y = 0;       ///< virtual units as the caller gave them (a line's start)
    float W = 0, H = 0;       ///< box size; for text the drawn width and the size
    float Size = 0;           ///< text size; radius for rounded shapes; thickness for strokes
    EZorvUIFont Font = EZorvUIFont::AlfaSlab;
    int32 Spacing = 0;
    uint8 Alignment = 0;
    FLinearColor Colour;      ///< after the paper remap
};

class FZorvDrawLog
{
public:
    TArray<FZorvDrawRecord> Records;

    /// Installs a log for as long as the scope lives (scopes nest; the innermost records).
    class FScope
    {
    public:
        explicit FScope(FZorvDrawLog& Log);
        ~FScope();
        FScope(const FScope&) = delete;
        FScope& operator=(const FScope&) = delete;

    private:
        FZorvDrawLog* Previous;
    };

    /// The installed log, or null.
    static FZorvDrawLog* Active();
    static void Add(const FZorvDrawRecord& Record);

    /// Texts recorded, in order.
    TArray<FZorvDrawRecord> TextRecords() const;
    /// The first text record with exactly this text, or null.
    const FZorvDrawRecord* FindText(FStringView Text) const;

private:
    static FZorvDrawLog*& Current();
};
