#pragma once
// The scaffold's rules as plain values: the eleven piece kinds and their table, the 50 cm cell
// lattice of a structure frame, the support levels of a tower, and the placement check that
// answers Ready, Hold or Blocked for a piece against the other pieces of its structure. The
// check sees the world only through IZorvScafWorld (the terrain's solidity and one ground
// trace), so the actors, the builder and the tests share one set of rules. Any thread.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/IntVector.h"
#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Math/Transform.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Text.h"
#include "Engine/Object/EnumInfo.h"
#include "Engine/Object/ScriptStruct.h"
#include "Engine/Object/WeakObjectPtr.h"

class AActor;

enum class EZorvScafPiece : uint8
{
    BaseJack = 0,
    Pole = 1,
    PoleShort = 2,
    Beam = 3,
    BeamShort = 4,
    Deck = 5,
    DeckSmall = 6,
    Ladder = 7,
    Rail = 8,
    RailShort = 9,
    WallTie = 10,
    Num = 11,
};
ZENUM(EZorvScafPiece, BaseJack, Pole, PoleShort, Beam, BeamShort, Deck, DeckSmall, Ladder, Rail, RailShort, WallTie, Num)

enum class EZorvScafCheckState : uint8
{
    Ready = 0,
    Hold = 1,
    Blocked = 2,
};

struct FZorvScafPieceDef
{
    const char* DisplayName;
    const char* Mesh;
    int32 BoltCount;
    int64 PriceCents;
    int32 SpanCells;
    FVector SizeCm;
    /// The localisation key of DisplayName.
    const char* NameKey;
    FText GetDisplayName() const;
};

/// A structure's frame: every piece of one structure shares it.
struct FZorvScafFrame
{
    ZSTRUCT(FZorvScafFrame)

    FVector Origin = FVector::ZeroVector;
    float Yaw = 0.f;

    static void DeclareProperties(TPropertyBuilder<FZorvScafFrame>& P)
    {
        ZPROP(P, Origin);
        ZPROP(P, Yaw);
    }
};

/// A piece as the checks see it. Piece is none for a candidate that is not built yet.
struct FZorvScafEntry
{
    EZorvScafPiece Type = EZorvScafPiece::Pole;
    FIntVector Cell = FIntVector::ZeroValue;
    uint8 Rot = 0;
    bool bAllTight = false;
    float ExtentCm = 0.f;
    TWeakObjectPtr<AActor> Piece;
};

struct FZorvScafCheck
{
    EZorvScafCheckState State = EZorvScafCheckState::Blocked;
    FText Reason;
    int32 Level = 0;
    float ExtentCm = 0.f;
    float GroundZ = 0.f;
};

/// The builder's best placement of the last snap search.
struct FZorvScafCandidate
{
    int32 bValid = 0;
    int32 StructureId = 0;
    FZorvScafFrame Frame;
    FZorvScafEntry Entry;
    FZorvScafCheck Check;
};

/// What the placement check asks of the world.
class IZorvScafWorld
{
public:
    virtual ~IZorvScafWorld() = default;
    /// The site's terrain exists (wall ties and rock need it).
    virtual bool HasTerrain() const = 0;
    /// Solid ground at a world point; false without terrain.
    virtual bool IsSolidAt(const FVector& WorldPoint) const = 0;
    /// One trace against static geometry; true with a blocking hit, bOnTerrain when what it
    /// hit is the terrain itself.
    virtual bool TraceGround(const FVector& Start, const FVector& End, FVector& OutImpact, FVector& OutNormal, bool& bOnTerrain) const = 0;
};

/// Everything a piece writes to its settings text.
struct FZorvScafSettings
{
    int32 StructureId = 0;
    EZorvScafPiece Type = EZorvScafPiece::Pole;
    FIntVector Cell = FIntVector::ZeroValue;
    uint8 Rot = 0;
    float ExtentCm = 0.f;
    TArray<uint8> Bolts;
    FZorvScafFrame Frame;
    bool bPaid = false;
    /// The piece's completion was counted once; kept so that a restored piece bolted up again
    /// is not counted a second time. Written only when set ("sdone=1").
    bool bCompletionNoted = false;
};

namespace ZorvScaffold
{
inline constexpr int32 NumKinds = 11;
inline constexpr double CellCm = 50.0;

/// The table row of a kind; values above 10 read as the wall tie.
const FZorvScafPieceDef& GetPieceDef(EZorvScafPiece Kind);
/// The asset path of a kind's mesh ("/Game/Zorvane/Art/Props/%s.%s").
FString PieceMeshPath(EZorvScafPiece Kind);
bool IsPole(EZorvScafPiece Kind);
bool IsBeam(EZorvScafPiece Kind);
bool IsDeck(EZorvScafPiece Kind);
bool IsRail(EZorvScafPiece Kind);

// --- Geometry ---
/// The cell direction of a rotation step (only its lowest two bits count).
FIntVector RotToDir(int32 Rot);
/// The side vector p = (d.y, -d.x).
FIntVector RotToSide(int32 Rot);
FVector FrameToWorld(const FZorvScafFrame& Frame, const FVector& CellPoint);
FVector CellToWorld(const FZorvScafFrame& Frame, const FIntVector& Cell);
/// A world point in the space of ToWorld (its inverse; a scale of nearly 0 on an axis gives 0).
FVector WorldToLocalSafe(const FTransform& ToWorld, const FVector& WorldPoint);
/// A horizontal unit vector of a yaw in degrees.
FVector YawDir(double YawDeg);
/// The world centre of a piece.
FVector GetEntryCentre(const FZorvScafFrame& Frame, const FZorvScafEntry& Entry);
/// The far end: cell + span x d.
FIntVector FarEnd(const FZorvScafEntry& Entry);
/// The cells where a piece must be carried.
TArray<FIntVector> GetNodeCells(const FZorvScafEntry& Entry);

// --- Structure queries over entries ---
int32 FindSupportAt(const TArray<FZorvScafEntry>& Entries, const FIntVector& Node);
int32 FindBeamThrough(const TArray<FZorvScafEntry>& Entries, const FIntVector& A, const FIntVector& B);
void GetDeckCorners(const FZorvScafEntry& Deck, FIntVector& A, FIntVector& A2, FIntVector& B, FIntVector& B2);
void GetDeckBounds(const FZorvScafEntry& Deck, FIntVector& Min, FIntVector& Max);
bool SegmentsOverlap(const FIntVector& A, const FIntVector& B, const FIntVector& C, const FIntVector& D);
bool IsLadderBayBlocked(const TArray<FZorvScafEntry>& Entries, const FIntVector& A, const FIntVector& B, int32 Lo, int32 Hi);
bool IsRockBetween(const IZorvScafWorld& World, const FZorvScafFrame& Frame, const FVector& First, const FVector& Last);
/// One support level per entry: 3 at a base jack or a wall tie, one less per pole above it.
void ComputeSupportLevels(const TArray<FZorvScafEntry>& Entries, TArray<int32>& OutLevels, bool bTightTiesOnly);

/// The placement check of one candidate against the other entries of its structure.
FZorvScafCheck Validate(const IZorvScafWorld& World, const FZorvScafFrame& Frame, const TArray<FZorvScafEntry>& Entries,
                        const FZorvScafEntry& Candidate, bool bBoltMode);
/// Whether the piece Self (built or not) may be loosened from built or taken down, with the
/// reason when another entry of Others depends on it.
bool CanRemove(const IZorvScafWorld& World, const FZorvScafFrame& Frame, const TArray<FZorvScafEntry>& Others, const FZorvScafEntry& Self,
               FText* OutReason);

// --- Looks ---
/// The relative transform of a piece's mesh under its node.
FTransform PieceMeshTransform(EZorvScafPiece Kind, float ExtentCm);
/// Bolt n's position in the mesh's space and the axis along which a loose bolt stands out.
void GetBoltPlacement(EZorvScafPiece Kind, int32 Bolt, float ExtentCm, FVector& OutPosition, FVector& OutAxis);
FLinearColor BoltColor(int32 State);
float BoltEmissiveStrength(int32 State);
/// The hint under a piece kind while nothing is aimed at.
FText PieceHint(int32 Kind);

// --- Settings text ---
FString CaptureSettings(const FZorvScafSettings& S);
/// Reads every key present; missing or malformed keys keep the current values.
void ApplySettings(FZorvScafSettings& S, const TMap<FString, FString>& Settings);
} // namespace ZorvScaffold
