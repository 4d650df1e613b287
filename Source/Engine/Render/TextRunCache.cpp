#include "Engine/Render/TextRunCache.h"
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

bool IsWhole(double V)
{
    return std::floor(V) == V;
}
} // namespace

bool FTextRunCache::FKeyGlyph::operator==(const FKeyGlyph& O) const
{
    return AtlasId == O.AtlasId && AtlasX == O.AtlasX && AtlasY == O.AtlasY && AtlasW == O.AtlasW && AtlasH == O.AtlasH &&
           std::memcmp(&Left, &O.Left, sizeof(float)) == 0 && std::memcmp(&Right, &O.Right, sizeof(float)) == 0 && Top == O.Top;
}

FTextRunCache& FTextRunCache::Get()
{
    static FTextRunCache Cache;
    return Cache;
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
    Page = std::make_shared<FRenderTexture>(FFontCache::MakeCoveragePage(PageSize));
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
        const double AX0 = double(G.U0) * AW, AX1 = double(G.U1) * AW, AY0 = double(G.V0) * AH, AY1 = double(G.V1) * AH;
        // Only whole atlas rectangles at their own size, on whole rows: what the sampling below
        // reproduces. Anything else (scaled, clipped, between rows) is drawn glyph by glyph.
        if (!(std::fabs(Left) < MaxCoordinate && std::fabs(Right) < MaxCoordinate && std::fabs(Top) < MaxCoordinate &&
              std::fabs(Bottom) < MaxCoordinate) ||
            !IsWhole(AX0) || !IsWhole(AX1) || !IsWhole(AY0) || !IsWhole(AY1) || AX1 <= AX0 || AY1 <= AY0 ||
            double(G.W) != AX1 - AX0 || !IsWhole(Top) || double(Bottom) - double(Top) != AY1 - AY0)
        {
            return false;
        }
        FKeyGlyph& K = Scratch.emplace_back();
        K.AtlasId = G.Atlas->GetId();
        K.AtlasX = int32(AX0);
        K.AtlasY = int32(AY0);
        K.AtlasW = int32(AX1 - AX0);
        K.AtlasH = int32(AY1 - AY0);
        K.Left = Left;
        K.Right = Right;
        K.Top = int32(Top);
        MinLeft = Scratch.size() == 1 ? double(Left) : std::min(MinLeft, double(Left));
        MinTop = Scratch.size() == 1 ? double(Top) : std::min(MinTop, double(Top));
    }
    if (Scratch.empty())
    {
        return false;
    }
    OutCornerX = int32(std::floor(MinLeft));
    OutCornerY = int32(MinTop);
    const float CX = float(OutCornerX);
    for (FKeyGlyph& K : Scratch)
    {
        // Exact: the corner is a whole number at or left of every edge.
        K.Left -= CX;
        K.Right -= CX;
        K.Top -= OutCornerY;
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
        uint32 L = 0, R = 0;
        std::memcpy(&L, &K.Left, sizeof(L));
        std::memcpy(&R, &K.Right, sizeof(R));
        Mix(K.AtlasId);
        Mix((uint64(uint32(K.AtlasX)) << 32) | uint32(K.AtlasY));
        Mix((uint64(uint32(K.AtlasW)) << 32) | uint32(K.AtlasH));
        Mix((uint64(L) << 32) | R);
        Mix(uint64(uint32(K.Top)));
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
    // The run's box in pixels from its corner.
    int32 BoxW = 1, BoxH = 1;
    for (const FKeyGlyph& K : Entry.Glyphs)
    {
        BoxW = std::max(BoxW, int32(std::ceil(double(K.Right))) + 1);
        BoxH = std::max(BoxH, K.Top + K.AtlasH);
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
        // The rasteriser's pixels: centres at or right of the left edge and left of the right
        // edge, edges on its 1/256-pixel grid.
        const double L = double(K.Left), R = double(K.Right);
        const int64 LQ = std::llround(L * 256.0), RQ = std::llround(R * 256.0);
        Glyph.clear();
        bool bOverlap = false;
        const double Scale = double(K.AtlasW) / (R - L);
        for (int32 X = std::max(int32(std::floor(L)) - 1, 0); X < BoxW; ++X)
        {
            const int64 Centre = int64(X) * 256 + 128;
            if (Centre < LQ)
            {
                continue;
            }
            if (Centre >= RQ)
            {
                break;
            }
            // Bilinear between two texels along the row, the weight in 1/256 steps; rows are
            // whole, so the vertical weight is nought.
            const double S = double(K.AtlasX) + (double(X) + 0.5 - L) * Scale - 0.5;
            const double Floor = std::floor(S);
            int32 Weight = int32(std::lround((S - Floor) * 256.0));
            const int32 T0 = std::clamp(int32(Floor), 0, Source.Width - 1);
            const int32 T1 = std::clamp(int32(Floor) + 1, 0, Source.Width - 1);
            for (int32 Row = 0; Row < K.AtlasH; ++Row)
            {
                const int32 SY = K.AtlasY + Row;
                const int32 A = Source.At(T0, SY)[3], B = Source.At(T1, SY)[3];
                const int32 V = (A * (256 - Weight) + B * Weight + 128) >> 8;
                if (V == 0)
                {
                    continue;
                }
                const int32 Y = K.Top + Row;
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
