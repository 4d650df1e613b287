#include "Engine/Render/TextRunCache.h"

#include "Engine/Core/StartTimes.h"
#include "Engine/Render/FontCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Keys seen once are forgotten in bulk past this many, so text that never repeats costs little.
constexpr size_t MaxSeenOnce = 16384;
// Far enough from the frame that a glyph there is a mistake, not text.
constexpr float MaxCoordinate = 1.0e6f;
} // namespace

bool FTextRunCache::FKeyGlyph::operator==(const FKeyGlyph& O) const
{
    static_assert(sizeof(FKeyGlyph) == sizeof(uint64) + 8 * sizeof(float), "no padding between the fields");
    return std::memcmp(this, &O, sizeof(FKeyGlyph)) == 0;
}

FTextRunCache& FTextRunCache::Get()
{
    // Never destroyed: canvases that outlive every other static release their pins into it.
    static FTextRunCache* Cache = new FTextRunCache();
    return *Cache;
}

FTextRunCache::FTextRunCache(int32 InPageSize)
    : PageSize(std::clamp(InPageSize, 64, 4096))
{
}

bool FTextRunCache::GetWhiteTexel(const FRenderTexture* Texture, float& OutU, float& OutV) const
{
    if (!Texture || Texture != Page.get())
    {
        return false;
    }
    OutU = OutV = float(FFontCache::WhiteBlockSize) * 0.5f / float(PageSize);
    return true;
}

FTextRunPin::FTextRunPin(const FTextRunPin& Other)
    : Pin(Other.Pin)
{
    if (Pin)
    {
        FTextRunCache::Get().AddPin(Pin);
    }
}

FTextRunPin& FTextRunPin::operator=(const FTextRunPin& Other)
{
    if (this != &Other)
    {
        Release();
        Pin = Other.Pin;
        if (Pin)
        {
            FTextRunCache::Get().AddPin(Pin);
        }
    }
    return *this;
}

void FTextRunPin::Hold()
{
    if (!Pin)
    {
        Pin = FTextRunCache::Get().TakePin();
    }
}

void FTextRunPin::Release()
{
    if (Pin)
    {
        FTextRunCache::Get().ReleasePin(Pin);
        Pin = 0;
    }
}

uint64 FTextRunCache::TakePin()
{
    Pins.push_back(++Epoch);
    return Epoch;
}

void FTextRunCache::ReleasePin(uint64 Pin)
{
    auto It = std::find(Pins.begin(), Pins.end(), Pin);
    if (It != Pins.end())
    {
        *It = Pins.back();
        Pins.pop_back();
    }
}

void FTextRunCache::Clear()
{
    Entries.clear();
    Shelves.clear();
    SeenOnce.clear();
    Page.reset();
    NextShelfY = 0;
}

const TSharedPtr<FRenderTexture>& FTextRunCache::GetOrMakePage()
{
    if (!Page)
    {
        MakePage();
    }
    return Page;
}

void FTextRunCache::MakePage()
{
    StartPage(std::make_shared<FRenderTexture>(FFontCache::MakeCoveragePage(PageSize)));
}

bool FTextRunCache::AdoptPage(const TSharedPtr<FRenderTexture>& NewPage)
{
    if (Page || !NewPage || NewPage->GetWidth() != PageSize || NewPage->GetHeight() != PageSize)
    {
        return false;
    }
    StartPage(NewPage);
    return true;
}

void FTextRunCache::StartPage(TSharedPtr<FRenderTexture> NewPage)
{
    Page = std::move(NewPage);
    Shelves.clear();
    // The first shelf starts below the white block and its gutter.
    NextShelfY = FFontCache::WhiteBlockSize + 1;
}

bool FTextRunCache::MakeKey(const FCanvasGlyph* Glyphs, int32 Count, float TX, float TY, int32& OutCornerX, int32& OutCornerY)
{
    Scratch.clear();
    if (Count <= 0)
    {
        return false;
    }
    const FFontCache& Fonts = FFontCache::Get();
    double MinLeft = 0, MinTop = 0;
    for (int32 I = 0; I < Count; ++I)
    {
        const FCanvasGlyph& G = Glyphs[I];
        if (G.W == 0 || G.H == 0)
        {
            continue; // the canvas draws nothing for it either
        }
        if (!Fonts.IsAtlasPage(G.Atlas.get()))
        {
            return false;
        }
        // The same sums the canvas makes for the tile's corners.
        const float Left = G.X + TX, Right = (G.X + G.W) + TX;
        const float Top = G.Y + TY, Bottom = (G.Y + G.H) + TY;
        const double AW = double(G.Atlas->GetWidth()), AH = double(G.Atlas->GetHeight());
        // Only glyphs at their own size (within float noise): what the sampling below is proven
        // on. Scaled ones are drawn glyph by glyph.
        if (!(std::fabs(Left) < MaxCoordinate && std::fabs(Right) < MaxCoordinate && std::fabs(Top) < MaxCoordinate &&
              std::fabs(Bottom) < MaxCoordinate) ||
            !(G.U1 > G.U0) || !(G.V1 > G.V0) || std::fabs(double(Right) - double(Left) - double(G.U1 - G.U0) * AW) > 0.01 ||
            std::fabs(double(Bottom) - double(Top) - double(G.V1 - G.V0) * AH) > 0.01)
        {
            return false;
        }
        FKeyGlyph& K = Scratch.emplace_back();
        K.AtlasId = G.Atlas->GetId();
        K.U0 = G.U0;
        K.V0 = G.V0;
        K.U1 = G.U1;
        K.V1 = G.V1;
        K.Left = Left;
        K.Right = Right;
        K.Top = Top;
        K.Bottom = Bottom;
        MinLeft = Scratch.size() == 1 ? double(Left) : std::min(MinLeft, double(Left));
        MinTop = Scratch.size() == 1 ? double(Top) : std::min(MinTop, double(Top));
    }
    if (Scratch.empty())
    {
        return false;
    }
    OutCornerX = int32(std::floor(MinLeft));
    OutCornerY = int32(std::floor(MinTop));
    const float CX = float(OutCornerX), CY = float(OutCornerY);
    for (FKeyGlyph& K : Scratch)
    {
        // Exact: the corner is a whole number at or above and left of every edge.
        K.Left -= CX;
        K.Right -= CX;
        K.Top -= CY;
        K.Bottom -= CY;
    }
    return true;
}

uint64 FTextRunCache::HashKey(const TArray<FKeyGlyph>& Key)
{
    uint64 H = 1469598103934665603ull;
    auto Mix = [&H](uint64 V) {
        H ^= V;
        H *= 1099511628211ull;
        H ^= H >> 29;
    };
    for (const FKeyGlyph& K : Key)
    {
        uint32 Words[8];
        std::memcpy(Words, &K.U0, sizeof(Words));
        Mix(K.AtlasId);
        for (int32 I = 0; I < 8; I += 2)
        {
            Mix((uint64(Words[I]) << 32) | Words[I + 1]);
        }
    }
    return H;
}

bool FTextRunCache::FindOrAdd(const FCanvasGlyph* Glyphs, int32 Count, float TX, float TY, int32& OutCornerX, int32& OutCornerY,
                              const FTextRunTile*& OutTiles, int32& OutTileCount)
{
    OutTiles = nullptr;
    OutTileCount = 0;
    if (!bEnabled || !MakeKey(Glyphs, Count, TX, TY, OutCornerX, OutCornerY))
    {
        return false;
    }
    const uint64 Hash = HashKey(Scratch);
    auto It = Entries.find(Hash);
    if (It != Entries.end())
    {
        FEntry& Entry = It->second;
        if (Entry.Glyphs != Scratch)
        {
            return false; // another run holds this key: draw this one glyph by glyph
        }
        for (int32 Shelf : Entry.ShelvesUsed)
        {
            Shelves[size_t(Shelf)].LastUse = Epoch;
        }
        OutTiles = Entry.Tiles.data();
        OutTileCount = int32(Entry.Tiles.size());
        return true;
    }
    // While the page has room a line goes on at once; making room takes a line seen before.
    const bool bSeenBefore = SeenOnce.erase(Hash) != 0;
    FEntry Entry;
    Entry.Glyphs = Scratch;
    Entry.Serial = ++NextSerial;
    if (!Build(Entry, bSeenBefore))
    {
        if (!bSeenBefore)
        {
            if (SeenOnce.size() >= MaxSeenOnce)
            {
                SeenOnce.clear();
            }
            SeenOnce.insert(Hash);
        }
        return false;
    }
    for (int32 Shelf : Entry.ShelvesUsed)
    {
        Shelves[size_t(Shelf)].Keys.push_back({Hash, Entry.Serial});
    }
    FEntry& Stored = Entries[Hash] = std::move(Entry);
    OutTiles = Stored.Tiles.data();
    OutTileCount = int32(Stored.Tiles.size());
    return true;
}

bool FTextRunCache::Build(FEntry& Entry, bool bMayEvict)
{
    FScopedStartSpan Span("text runs built");
    // The run's box in pixels from its corner.
    int32 BoxW = 1, BoxH = 1;
    for (const FKeyGlyph& K : Entry.Glyphs)
    {
        BoxW = std::max(BoxW, int32(std::ceil(double(K.Right))) + 1);
        BoxH = std::max(BoxH, int32(std::ceil(double(K.Bottom))) + 1);
    }
    if (BoxW + 2 > PageSize || BoxH + 2 > PageSize - FFontCache::WhiteBlockSize - 1)
    {
        return false;
    }
    const FFontCache& Fonts = FFontCache::Get();
    TArray<uint8> Coverage(size_t(BoxW) * size_t(BoxH), 0);
    struct FPixel
    {
        int32 X, Y;
        uint8 Value;
    };
    TArray<FPixel> Glyph;
    int32 MinX = BoxW, MinY = BoxH, MaxX = -1, MaxY = -1;

    // Puts the tile gathered so far on the page and starts the next one empty.
    auto Flush = [&]() -> bool {
        if (MaxX < MinX)
        {
            return true;
        }
        const int32 W = MaxX - MinX + 1, H = MaxY - MinY + 1;
        int32 Shelf = -1, PX = 0, PY = 0;
        if (!Allocate(W + 2, H + 2, bMayEvict, Shelf, PX, PY))
        {
            return false;
        }
        FImage& Image = Page->EditImage();
        for (int32 Y = 0; Y < H + 2; ++Y)
        {
            uint8* Row = Image.At(PX, PY + Y);
            for (int32 X = 0; X < W + 2; ++X)
            {
                const bool bInside = X > 0 && Y > 0 && X <= W && Y <= H;
                Row[X * 4 + 3] = bInside ? Coverage[size_t(MinY + Y - 1) * size_t(BoxW) + size_t(MinX + X - 1)] : 0;
            }
        }
        Page->MarkChanged(PX, PY, W + 2, H + 2);
        Entry.Tiles.push_back({PX + 1, PY + 1, W, H, MinX, MinY});
        if (std::find(Entry.ShelvesUsed.begin(), Entry.ShelvesUsed.end(), Shelf) == Entry.ShelvesUsed.end())
        {
            Entry.ShelvesUsed.push_back(Shelf);
        }
        std::fill(Coverage.begin(), Coverage.end(), 0);
        MinX = BoxW;
        MinY = BoxH;
        MaxX = MaxY = -1;
        return true;
    };

    GetOrMakePage();
    for (const FKeyGlyph& K : Entry.Glyphs)
    {
        const FRenderTexture* Atlas = nullptr;
        for (const TSharedPtr<FRenderTexture>& P : Fonts.GetAtlases())
        {
            if (P->GetId() == K.AtlasId)
            {
                Atlas = P.get();
            }
        }
        if (!Atlas)
        {
            return false;
        }
        const FImage& Source = Atlas->GetImage();
        // The tile's texture corners in texels, as the sampler maps them over the tile.
        const double TU0 = double(K.U0) * Source.Width, TU1 = double(K.U1) * Source.Width;
        const double TV0 = double(K.V0) * Source.Height, TV1 = double(K.V1) * Source.Height;
        // The rasteriser's pixels: centres on its 1/256-pixel grid at or right of the left
        // edge and left of the right one, below the top edge and at or above the bottom one
        // (the frame's rows run upwards on the GPU).
        const double L = double(K.Left), R = double(K.Right), T = double(K.Top), B = double(K.Bottom);
        const int64 LQ = std::llround(L * 256.0), RQ = std::llround(R * 256.0);
        const int64 TQ = std::llround(T * 256.0), BQ = std::llround(B * 256.0);
        const double ScaleX = (TU1 - TU0) / (R - L), ScaleY = (TV1 - TV0) / (B - T);
        const int32 FirstX = std::max(int32(std::floor(L)) - 1, 0), FirstY = std::max(int32(std::floor(T)) - 1, 0);
        Glyph.clear();
        bool bOverlap = false;
        for (int32 Y = FirstY; Y < BoxH; ++Y)
        {
            const int64 CentreY = int64(Y) * 256 + 128;
            if (CentreY <= TQ)
            {
                continue;
            }
            if (CentreY > BQ)
            {
                break;
            }
            // Bilinear: across each of two texel rows, then down between them, each weight in
            // 1/256 steps and each step rounded.
            const double SY = TV0 + (double(Y) + 0.5 - T) * ScaleY - 0.5;
            const double FloorY = std::floor(SY);
            const int32 WY = int32(std::lround((SY - FloorY) * 256.0));
            const int32 R0 = std::clamp(int32(FloorY), 0, Source.Height - 1);
            const int32 R1 = std::clamp(int32(FloorY) + 1, 0, Source.Height - 1);
            for (int32 X = FirstX; X < BoxW; ++X)
            {
                const int64 CentreX = int64(X) * 256 + 128;
                if (CentreX < LQ)
                {
                    continue;
                }
                if (CentreX >= RQ)
                {
                    break;
                }
                const double SX = TU0 + (double(X) + 0.5 - L) * ScaleX - 0.5;
                const double FloorX = std::floor(SX);
                const int32 WX = int32(std::lround((SX - FloorX) * 256.0));
                const int32 C0 = std::clamp(int32(FloorX), 0, Source.Width - 1);
                const int32 C1 = std::clamp(int32(FloorX) + 1, 0, Source.Width - 1);
                const int32 Upper = (Source.At(C0, R0)[3] * (256 - WX) + Source.At(C1, R0)[3] * WX + 128) >> 8;
                const int32 Lower = (Source.At(C0, R1)[3] * (256 - WX) + Source.At(C1, R1)[3] * WX + 128) >> 8;
                const int32 V = (Upper * (256 - WY) + Lower * WY + 128) >> 8;
                if (V == 0)
                {
                    continue;
                }
                Glyph.push_back({X, Y, uint8(V)});
                bOverlap = bOverlap || Coverage[size_t(Y) * size_t(BoxW) + size_t(X)] != 0;
            }
        }
        if (bOverlap && !Flush())
        {
            return false;
        }
        for (const FPixel& P : Glyph)
        {
            Coverage[size_t(P.Y) * size_t(BoxW) + size_t(P.X)] = P.Value;
            MinX = std::min(MinX, P.X);
            MinY = std::min(MinY, P.Y);
            MaxX = std::max(MaxX, P.X);
            MaxY = std::max(MaxY, P.Y);
        }
    }
    return Flush();
}

bool FTextRunCache::Allocate(int32 W, int32 H, bool bMayEvict, int32& OutShelf, int32& OutX, int32& OutY)
{
    if (W > PageSize)
    {
        return false;
    }
    const int32 Height = (H + 3) & ~3;
    auto Take = [&](int32 Index) {
        FShelf& S = Shelves[size_t(Index)];
        OutShelf = Index;
        OutX = S.PenX;
        OutY = S.Y;
        S.PenX += W;
        S.LastUse = Epoch;
        return true;
    };
    // The tightest shelf with room, not more than half as tall again as needed.
    int32 Best = -1;
    for (int32 I = 0; I < int32(Shelves.size()); ++I)
    {
        const FShelf& S = Shelves[size_t(I)];
        if (S.Height >= Height && S.Height <= Height + Height / 2 + 4 && S.PenX + W <= PageSize &&
            (Best < 0 || S.Height < Shelves[size_t(Best)].Height))
        {
            Best = I;
        }
    }
    if (Best >= 0)
    {
        return Take(Best);
    }
    if (NextShelfY + Height <= PageSize)
    {
        Shelves.push_back({NextShelfY, Height, 0, Epoch, {}});
        NextShelfY += Height;
        return Take(int32(Shelves.size()) - 1);
    }
    if (!bMayEvict)
    {
        return false;
    }
    // Full: the least recently used shelf tall enough gives its runs up, unless a pinned canvas
    // may draw from it (used since the oldest pin, or in this epoch).
    uint64 Keep = Epoch;
    for (uint64 Pin : Pins)
    {
        Keep = std::min(Keep, Pin);
    }
    int32 Oldest = -1;
    for (int32 I = 0; I < int32(Shelves.size()); ++I)
    {
        const FShelf& S = Shelves[size_t(I)];
        if (S.Height >= Height && S.LastUse < Keep && (Oldest < 0 || S.LastUse < Shelves[size_t(Oldest)].LastUse))
        {
            Oldest = I;
        }
    }
    if (Oldest < 0)
    {
        return false;
    }
    DropShelf(Oldest);
    return Take(Oldest);
}

void FTextRunCache::DropShelf(int32 Index)
{
    FShelf& S = Shelves[size_t(Index)];
    for (const auto& [Hash, Serial] : S.Keys)
    {
        auto It = Entries.find(Hash);
        if (It != Entries.end() && It->second.Serial == Serial)
        {
            Entries.erase(It);
            ++Evictions;
        }
    }
    S.Keys.clear();
    S.PenX = 0;
}
