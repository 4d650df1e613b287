#pragma once
// The site office the crew starts its day in: a small wooden cabin on a raised floor with a
// veranda and steps at the front, a door gap in the front wall (the office door actor fills
// it), a window either side of the door, a window in each side wall, a pair of locked back
// doors with the clock-in board beside them, a stockroom in the back corner and a gable
// roof of corrugated sheet. One plan serves both the building's look ("SM_SiteOffice") and
// its collision, so what a worker sees is what stops him.
//
// Coordinates are centimetres in the office frame: the origin lies on the ground below the
// middle of the room's front part, +x leads out of the front door into the yard, z is up. The
// floor's top is at FloorTop; the door's hinge stands on the floor at DoorHinge.

#include "Engine/Core/Math/Box.h"
#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Render/RenderMesh.h"

namespace ZorvSiteOffice
{
/// What a solid of the plan is made of: how it is drawn.
enum class EPieceKind : uint8
{
    Boards,     ///< horizontal weatherboards (walls)
    Floor,      ///< floor planks running along x
    Timber,     ///< plain dark timber (posts, frames, steps)
    Trim,       ///< painted window and door trims
    Glass,      ///< a window pane
    Steel,      ///< a steel bar or fitting
    Concrete,   ///< foundation blocks
    Paint,      ///< painted boards (the back doors)
    Board,      ///< the clock-in board's felt
    Fitting,    ///< small fittings (lamps, the time clock)
};

/// The parts the office stands as, each drawn as its own mesh "SM_Camp_Office<part>".
enum class EOfficePart : uint8
{
    Frame,      ///< the room's floor, its foundation blocks and corner posts
    Veranda,    ///< the deck, the steps, the veranda's posts and rails
    FrontWall,  ///< the front wall with its windows, the door frame and the sign board
    BackWall,   ///< the back wall with the locked double doors
    WallLeft,   ///< the side wall at -y with its window
    WallRight,  ///< the side wall at +y with its window
    Stockroom,  ///< the stockroom's wall and shelving in the back corner
    Desk,       ///< the foreman's desk
    ClockBoard, ///< the clock-in board, the time clock and the card rack
    Roof,       ///< the ceiling, its lamps, the gables and the corrugated roof
    Count
};

/// One axis-aligned solid of the building.
struct FPiece
{
    FBox Box;
    EPieceKind Kind = EPieceKind::Timber;
    bool bCollides = true;
    EOfficePart Part = EOfficePart::Frame;
};

constexpr double FloorTop = 20.0;    ///< top of the office floor and the veranda
constexpr double WallTop = 320.0;    ///< top of the walls (the ceiling's underside)
constexpr double FrontInner = 278.0; ///< inner face of the front wall
constexpr double FrontOuter = 292.0; ///< outer face of the front wall
constexpr double BackInner = -520.0;
constexpr double BackOuter = -534.0;
constexpr double SideInner = 440.0; ///< inner face of each side wall (|y|)
constexpr double SideOuter = 454.0;
constexpr double DoorHalfGap = 60.0;   ///< the front door gap, |y| below this
constexpr double DoorTop = 245.0;      ///< underside of the door's lintel
constexpr double VerandaEnd = 432.0;   ///< front edge of the veranda deck
constexpr double VerandaHalf = 250.0;  ///< half the veranda's width
/// Where the door actor's hinge stands, office frame: the door's own offset to the office
/// point is (-287, 59.4, -20), so its hinge is at (287, -59.4, 20).
inline FVector DoorHinge() { return FVector(287.0, -59.4, FloorTop); }
/// Where the clock-in poster hangs (its back on the board), on the back wall to the left of the
/// back doors, facing +x into the room: the crew reads it with the room at their backs, and
/// once clocked in steps back along it towards the door, clear of those still coming to read.
inline FVector PosterSpot() { return FVector(BackInner + 6.0, -220.0, 170.0); }

/// Every solid of the building, in a fixed order.
const TArray<FPiece>& Pieces();
/// The building's look: the pieces drawn by kind, plus the roof, ridge and trims that only
/// show; every part together.
void BuildShell(FRenderMeshSection& Section);
/// One part of the building's look, in the office frame.
void BuildPart(EOfficePart Part, FRenderMeshSection& Section);
/// The room the building's parts close, office frame: the floor, the four walls with their
/// glazed windows and locked back doors, and the ceiling boards, open only at the front door's
/// gap (whose leaf swings). Carried by the frame's mesh, which stands with the other parts.
FRenderRoom Room();
/// The asset name of a part's mesh, "SM_Camp_Office" and the part ("SM_Camp_OfficeRoof").
const char* PartMeshName(EOfficePart Part);
/// Where the office's lamps hang, office frame: two over the room's back half, one over its
/// front half, one in the stockroom, one over the door outside and one under the veranda roof.
const TArray<FVector>& LampSpots();
/// The front door's leaf in its hinge frame: a panelled timber door from the hinge along +y,
/// 117 cm wide, 218 cm tall, 8 cm thick, with a small window and a handle on each face.
void BuildDoorLeaf(FRenderMeshSection& Section);
} // namespace ZorvSiteOffice
