// The site's own signs, the boards the crew reads on the way round the claim. Every face faces
// +x; its lettering stands proud of the board in a blocky 5 x 7 stencil type, so the words read
// in any light without a texture. Standing signs rise from their feet at the origin on two posts
// (their feet 10 cm either side of the post line is what the site map gives them); wall plates
// hang with their back on the origin's x 0 plane, centred on it.
//   "SM_Sign_Welcome"   the company board at the gate          "ZORVANE" / "DIGGING CO."
//   "SM_Sign_Office"    by the office door                     "SITE" / "OFFICE"
//   "SM_Sign_HardHats"  yellow and black, on the way out       "HARD HATS" / "ON SITE"
//   "SM_Sign_Delivery"  points the barrows at the hopper       "DELIVERY" / "HOPPER >"
//   "SM_Sign_Camp"      the camp round the fire                "CAMP"
//   "SM_Sign_Blasting"  red and white, at the meadow           "DANGER" / "BLASTING"
//   "SM_Sign_Speed"     the haul road's limit                  "SLOW" / "5 KM/H"
//   "SM_Sign_Holes"     where the ground is dug                "MIND THE" / "HOLES"
//   "SM_Sign_PumpRoom"  wall plate in the old pump room        "PUMP ROOM"
//   "SM_Sign_OldAdit"   wall plate in the old adit             "OLD ADIT" / "KEEP OUT"
//   "SM_Sign_Station"   wall plate at the survey station       "SURVEY" / "STATION 3"

#include "ZorvContent/Meshes/ZorvMeshKit.h"
#include "ZorvContent/ZorvContentModule.h"
#include "ZorvContent/ZorvMeshColours.h"

#include <algorithm>
#include <cstring>

namespace
{
using ZorvMeshKit::AddBox;
using ZorvMeshKit::SectionAsset;
using ZorvMeshColours::DarkSteelDeepest;
using ZorvMeshColours::Ink;
using ZorvMeshColours::OffWhite;
using ZorvMeshColours::Timber;

constexpr int32 GlyphColumns = 5;
constexpr int32 GlyphRows = 7;

struct FGlyph
{
    char Letter;
    const char* Rows[GlyphRows];
};

// Top row first; '#' is a lit cell.
constexpr FGlyph Glyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {'/', {"....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."}},
    {'>', {".#...", "..#..", "...#.", "....#", "...#.", "..#..", ".#..."}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
};

const FGlyph* FindGlyph(char Letter)
{
    for (const FGlyph& Glyph : Glyphs)
    {
        if (Glyph.Letter == Letter)
        {
            return &Glyph;
        }
    }
    return nullptr; // a blank
}

/// Letters one cell apart, each 5 cells wide: a line of N letters is 6N - 1 cells.
double LineWidthCells(const char* Text) { return std::strlen(Text) > 0 ? 6.0 * double(std::strlen(Text)) - 1.0 : 0.0; }

/// One line of lettering on a face at x FaceX, centred on y 0 with its middle at z MidZ, Cell cm
/// a cell. A reader in front of the face looks down -x, so the text runs from +y to -y. The lit
/// cells of a row merge into one bar per run, which keeps a board to a few hundred boxes.
void AddLine(FRenderMeshSection& S, const char* Text, double FaceX, double MidZ, double Cell, const FLinearColor& Colour)
{
    const double Left = 0.5 * LineWidthCells(Text) * Cell;
    const double Top = MidZ + 0.5 * GlyphRows * Cell;
    for (size_t I = 0; Text[I] != '\0'; ++I)
    {
        const FGlyph* Glyph = FindGlyph(Text[I]);
        if (!Glyph)
        {
            continue;
        }
        const double GlyphLeft = Left - 6.0 * double(I) * Cell;
        for (int32 Row = 0; Row < GlyphRows; ++Row)
        {
            const char* Cells = Glyph->Rows[Row];
            for (int32 C = 0; C < GlyphColumns;)
            {
                if (Cells[C] != '#')
                {
                    ++C;
                    continue;
                }
                int32 End = C;
                while (End < GlyphColumns && Cells[End] == '#')
                {
                    ++End;
                }
                const double Y0 = GlyphLeft - double(C) * Cell, Y1 = GlyphLeft - double(End) * Cell;
                const double Z = Top - (double(Row) + 0.5) * Cell;
                AddBox(S, FVector(FaceX + 0.3, 0.5 * (Y0 + Y1), Z), FVector(0.3, 0.5 * (Y0 - Y1), 0.5 * Cell), Colour);
                C = End;
            }
        }
    }
}

struct FBoard
{
    double HalfWidth = 60.0;
    double HalfHeight = 30.0;
    /// Standing signs: the board's middle height above the feet; wall plates hang at 0.
    double MidZ = 0.0;
    FLinearColor Face = OffWhite;
    FLinearColor Border = Ink;
    FLinearColor Letters = Ink;
    TArray<const char*> Lines;
    /// Stripes of Border colour across the top and bottom bands (hazard boards).
    bool bHazardBands = false;
};

/// The board, 3 cm thick with its back on x 0, a border 3 cm wide, and its lines of lettering
/// spread over the face at the largest cell that fits both ways.
void AddBoard(FRenderMeshSection& S, const FBoard& B)
{
    AddBox(S, FVector(1.5, 0, B.MidZ), FVector(1.5, B.HalfWidth, B.HalfHeight), B.Border);
    const double Inner = 3.0;
    AddBox(S, FVector(3.1, 0, B.MidZ), FVector(0.1, B.HalfWidth - Inner, B.HalfHeight - Inner), B.Face);
    double Band = 0.0;
    if (B.bHazardBands)
    {
        // Slanted-looking stripes: short blocks stepping along the top and bottom bands.
        Band = 0.16 * B.HalfHeight;
        for (double Y = -B.HalfWidth + Inner + Band; Y < B.HalfWidth - Inner; Y += 4.0 * Band)
        {
            for (double Z : {B.MidZ + B.HalfHeight - Inner - 0.5 * Band, B.MidZ - B.HalfHeight + Inner + 0.5 * Band})
            {
                AddBox(S, FVector(3.3, Y, Z), FVector(0.1, Band, 0.5 * Band), B.Border);
            }
        }
        Band += 1.0;
    }
    double Widest = 1.0;
    for (const char* Line : B.Lines)
    {
        Widest = std::max(Widest, LineWidthCells(Line));
    }
    const int32 Count = int32(B.Lines.size());
    // A line is 7 cells tall with 3 cells between lines, inside a margin of 2 cells.
    const double FitWide = 2.0 * (B.HalfWidth - Inner) / (Widest + 4.0);
    const double FitTall = 2.0 * (B.HalfHeight - Inner - Band) / (10.0 * Count + 1.0);
    const double Cell = std::min(FitWide, FitTall);
    double Z = B.MidZ + 0.5 * (10.0 * Count - 3.0) * Cell - 3.5 * Cell;
    for (const char* Line : B.Lines)
    {
        AddLine(S, Line, 3.2, Z, Cell, B.Letters);
        Z -= 10.0 * Cell;
    }
}

/// Two posts 10 cm in from the board's ends, from 20 cm under the feet (the part that stands in
/// the ground) up to the board's top.
void AddPosts(FRenderMeshSection& S, const FBoard& B, const FLinearColor& Post)
{
    const double Top = B.MidZ + B.HalfHeight;
    for (double Y : {-(B.HalfWidth - 10.0), B.HalfWidth - 10.0})
    {
        AddBox(S, FVector(-2.5, Y, 0.5 * (Top - 20.0)), FVector(2.5, 2.5, 0.5 * (Top + 20.0)), Post);
    }
}

FZorvContentRegistration StandingSign(const char* Path, const FBoard& Board, const FLinearColor& Post)
{
    return SectionAsset(Path, [Board, Post](FRenderMeshSection& S) {
        AddPosts(S, Board, Post);
        AddBoard(S, Board);
    });
}

FZorvContentRegistration WallPlate(const char* Path, const FBoard& Board)
{
    return SectionAsset(Path, [Board](FRenderMeshSection& S) {
        // Four bolt heads hold it to the rock.
        for (double Y : {-(Board.HalfWidth - 4.0), Board.HalfWidth - 4.0})
        {
            for (double Z : {-(Board.HalfHeight - 4.0), Board.HalfHeight - 4.0})
            {
                AddBox(S, FVector(3.6, Y, Z), FVector(0.4, 1.0, 1.0), DarkSteelDeepest);
            }
        }
        AddBoard(S, Board);
    });
}

const FLinearColor Navy(0.06f, 0.16f, 0.4f, 1.f);
const FLinearColor Forest(0.1f, 0.36f, 0.18f, 1.f);
const FLinearColor SignRed(0.72f, 0.08f, 0.06f, 1.f);
const FLinearColor Enamel(0.9f, 0.9f, 0.86f, 1.f);

const FZorvContentRegistration GWelcome =
    StandingSign("/Game/Zorvane/Art/Signs/SM_Sign_Welcome", {90, 42, 170, Navy, OffWhite, OffWhite, {"ZORVANE", "DIGGING CO."}}, Timber);
const FZorvContentRegistration GOffice =
    StandingSign("/Game/Zorvane/Art/Signs/SM_Sign_Office", {55, 32, 140, Forest, OffWhite, OffWhite, {"SITE", "OFFICE"}}, Timber);
const FZorvContentRegistration GHardHats = StandingSign("/Game/Zorvane/Art/Signs/SM_Sign_HardHats",
                                                        {55, 38, 135, ZorvMeshColours::SafetyYellow, Ink, Ink, {"HARD HATS", "ON SITE"}, true},
                                                        DarkSteelDeepest);
const FZorvContentRegistration GDelivery =
    StandingSign("/Game/Zorvane/Art/Signs/SM_Sign_Delivery", {60, 30, 125, Forest, OffWhite, OffWhite, {"DELIVERY", "HOPPER >"}}, DarkSteelDeepest);
const FZorvContentRegistration GCamp =
    StandingSign("/Game/Zorvane/Art/Signs/SM_Sign_Camp", {50, 20, 130, ZorvMeshColours::TimberLight, Timber, Ink, {"CAMP"}}, Timber);
const FZorvContentRegistration GBlasting = StandingSign("/Game/Zorvane/Art/Signs/SM_Sign_Blasting",
                                                        {60, 40, 140, Enamel, SignRed, SignRed, {"DANGER", "BLASTING"}, true}, DarkSteelDeepest);
const FZorvContentRegistration GSpeed =
    StandingSign("/Game/Zorvane/Art/Signs/SM_Sign_Speed", {40, 36, 150, Enamel, SignRed, Ink, {"SLOW", "5 KM/H"}}, DarkSteelDeepest);
const FZorvContentRegistration GHoles = StandingSign("/Game/Zorvane/Art/Signs/SM_Sign_Holes",
                                                     {50, 34, 110, ZorvMeshColours::SafetyYellow, Ink, Ink, {"MIND THE", "HOLES"}, true}, Timber);
const FZorvContentRegistration GPumpRoom = WallPlate("/Game/Zorvane/Art/Signs/SM_Sign_PumpRoom", {50, 14, 0, Enamel, Navy, Navy, {"PUMP ROOM"}});
const FZorvContentRegistration GOldAdit =
    WallPlate("/Game/Zorvane/Art/Signs/SM_Sign_OldAdit", {48, 26, 0, Enamel, SignRed, SignRed, {"OLD ADIT", "KEEP OUT"}});
const FZorvContentRegistration GStation =
    WallPlate("/Game/Zorvane/Art/Signs/SM_Sign_Station", {50, 24, 0, Enamel, Navy, Navy, {"SURVEY", "STATION 3"}});
} // namespace
