#pragma once
// FTextRunCache: lines of text drawn once into a shared coverage page and then drawn as a few
// tiles instead of one tile a glyph. The software rasteriser charges the game thread for every
// quad it is handed, so a HUD of two thousand glyphs costs far more as glyphs than as the
// sixty-odd lines they make.
//
// A run is keyed by what it looks like, not by its text: the atlas rectangles of its glyphs and
// where each lands relative to the run's whole-pixel corner, sub-pixel phase included. Colour is
// not part of the key; the page holds coverage only (white, coverage in alpha, like the glyph
// atlas pages) and the run is tinted when it is drawn. An entry keeps its glyph list, so two
// runs whose keys collide never show each other.
//
// The page's pixels are worked out on the CPU exactly as the software rasteriser samples the
// glyph atlas (pixel centres inside the tile on its 1/256-pixel grid, bilinear weights in 1/256
// steps, rounded across then down), so a cached run covers exactly the pixels, with exactly the
// coverage, its glyphs would, at any sub-pixel phase. Glyphs whose ink shares a pixel go into
// separate tiles drawn in glyph order, because two blends onto an 8-bit frame are not one blend
// of their sum.
//
// A run goes into the page when first drawn while the page has room; once it is full, only a
// run seen before may make room (a line that moves every frame is never worth the copy), and
// the least recently used shelf of runs is dropped for it, but never one that a canvas still
// holding its drawing list draws from: each canvas that drew a run holds a pin (FTextRunPin)
// until it is reset or destroyed. Game thread only.

#include "Engine/Render/RenderTexture.h"

/// One glyph tile as the canvas would draw it: canvas pixels before the translation, and the
/// tile's corners in its coverage atlas page.
struct FCanvasGlyph
{
    float X = 0, Y = 0, W = 0, H = 0;
    float U0 = 0, V0 = 0, U1 = 0, V1 = 0;
    TSharedPtr<FRenderTexture> Atlas;
};

/// A canvas's hold on the runs it drew: taken on its first cached run, released when the
/// canvas is reset or destroyed; a copy of the canvas holds its own.
class FTextRunPin
{
public:
    FTextRunPin() = default;
    FTextRunPin(const FTextRunPin& Other);
    FTextRunPin& operator=(const FTextRunPin& Other);
    ~FTextRunPin() { Release(); }
    void Hold();
    void Release();

private:
    uint64 Pin = 0;
};

/// A piece of a cached run: the page rectangle (pixels) and where it goes relative to the
/// run's corner.
struct FTextRunTile
{
    int32 PageX = 0, PageY = 0, W = 0, H = 0;
    int32 OffsetX = 0, OffsetY = 0;
};

class FTextRunCache
{
public:
    /// The process-wide cache.
    static FTextRunCache& Get();

    explicit FTextRunCache(int32 InPageSize = 2048);

    /// Finds or makes the run for glyphs already moved by the canvas translation (TX, TY).
    /// True with the run's corner and tiles when it can be drawn from the page; false when the
    /// glyphs are to be drawn one by one (not cacheable, first sighting, or no room).
    bool FindOrAdd(const FCanvasGlyph* Glyphs, int32 Count, float TX, float TY, int32& OutCornerX, int32& OutCornerY,
                   const FTextRunTile*& OutTiles, int32& OutTileCount);

    /// The page, or null before the first run.
    const TSharedPtr<FRenderTexture>& GetPage() const { return Page; }
    /// The page, made (empty) when there is none yet.
    const TSharedPtr<FRenderTexture>& GetOrMakePage();
    /// Takes Page (an empty coverage page GetPageSize() square, FFontCache::MakeCoveragePage's)
    /// as the page the first run would otherwise make: a start makes it beside the map's load.
    /// False, and Page unused, once there is a page or for a page of another size.
    bool AdoptPage(const TSharedPtr<FRenderTexture>& NewPage);
    /// True when Texture is the page; OutU/OutV then name the centre of its white block.
    bool GetWhiteTexel(const FRenderTexture* Texture, float& OutU, float& OutV) const;

    /// Pins: runs used since a pin was taken stay on the page until it is released.
    uint64 TakePin();
    void AddPin(uint64 Pin) { Pins.push_back(Pin); }
    void ReleasePin(uint64 Pin);
    /// Forgets every run (the fonts or the interface scale changed). The page is replaced, so
    /// a canvas still holding the old one draws what it recorded.
    void Clear();

    /// Off: every run is drawn glyph by glyph (for comparisons).
    void SetEnabled(bool bOn) { bEnabled = bOn; }
    bool IsEnabled() const { return bEnabled; }

    int32 GetRunCount() const { return int32(Entries.size()); }
    int32 GetEvictionCount() const { return Evictions; }
    /// Page size in pixels (square).
    int32 GetPageSize() const { return PageSize; }

private:
    /// One glyph of a key: its atlas page and corners, and its tile's edges relative to the
    /// run's corner (pixels, sub-pixel phase kept). Compared bit for bit.
    struct FKeyGlyph
    {
        uint64 AtlasId = 0;
        float U0 = 0, V0 = 0, U1 = 0, V1 = 0;
        float Left = 0, Right = 0, Top = 0, Bottom = 0;
        bool operator==(const FKeyGlyph& O) const;
    };
    struct FEntry
    {
        TArray<FKeyGlyph> Glyphs;
        TArray<FTextRunTile> Tiles;
        TArray<int32> ShelvesUsed;
        uint64 Serial = 0; ///< tells a later run under the same key from this one
    };
    struct FShelf
    {
        int32 Y = 0, Height = 0, PenX = 0;
        uint64 LastUse = 0;
        TArray<std::pair<uint64, uint64>> Keys; ///< key and serial of each run with tiles here
    };

    bool MakeKey(const FCanvasGlyph* Glyphs, int32 Count, float TX, float TY, int32& OutCornerX, int32& OutCornerY);
    static uint64 HashKey(const TArray<FKeyGlyph>& Key);
    /// Works the run's coverage out and puts its tiles on the page; false when there is no room
    /// (without dropping runs unless bMayEvict).
    bool Build(FEntry& Entry, bool bMayEvict);
    /// A shelf rectangle W x H for a tile; false when there is no room, even after dropping old
    /// runs where bMayEvict.
    bool Allocate(int32 W, int32 H, bool bMayEvict, int32& OutShelf, int32& OutX, int32& OutY);
    void DropShelf(int32 Shelf);
    void MakePage();
    /// Puts runs on NewPage from now on, its first shelf below the white block.
    void StartPage(TSharedPtr<FRenderTexture> NewPage);

    int32 PageSize;
    TSharedPtr<FRenderTexture> Page;
    TMap<uint64, FEntry> Entries;
    TArray<FShelf> Shelves;
    int32 NextShelfY = 0;
    /// Keys seen once and not yet worth a place on the page.
    TSet<uint64> SeenOnce;
    uint64 Epoch = 1;
    uint64 NextSerial = 0;
    TArray<uint64> Pins;
    int32 Evictions = 0;
    bool bEnabled = true;
    /// The key being looked up (reused between calls).
    TArray<FKeyGlyph> Scratch;
};
