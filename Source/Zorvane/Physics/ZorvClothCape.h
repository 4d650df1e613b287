#pragma once
// UZorvClothCape: a worker's cape near the camera as a small simulated cloth that stands in for
// the rigid cape piece of the look. A grid of 10 rows by 8 columns hangs from the shoulder bone
// (the top row pinned), stepped at a fixed 90 Hz by position-based dynamics: a breeze, air drag
// and gravity, 392 distance links, a leash and a 65-degree cone per particle from its column's
// pinned one, spheres on the wearer's bones and the floor. Frames are banked and at most 12
// steps run a frame (the rest of a long frame's shoulder motion is carried rigidly); teleports
// restart it at rest. The mesh is two-sided: the rigid piece's material outside, a dark lining
// inside. Far from the camera, with "zorv.ClothCapes" 0, or when it cannot be built, the rigid
// piece shows instead. Cosmetic and local: never replicated, never on a dedicated server. Game
// thread only.

#include "Engine/Core/Math/Box.h"
#include "Engine/Core/Math/Transform.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/Render/Components/ProceduralMeshComponent.h"

class UMaterialInstanceDynamic;
class USkeletalMeshComponent;
class UStaticMeshComponent;

/// A distance constraint between two particles.
struct FZorvClothLink
{
    int32 A = 0;
    int32 B = 0;
    float RestLength = 0.f;
    float Stiffness = 1.f;
};

/// A collision sphere on a bone of the wearer.
struct FZorvClothSphere
{
    FName Bone;
    /// In the bone's reference-pose frame, cm.
    FVector Offset = FVector::ZeroVector;
    float Radius = 0.f;
};

class UZorvClothCape : public UProceduralMeshComponent
{
    ZCLASS(UZorvClothCape, UProceduralMeshComponent, Zorvane)
public:
    UZorvClothCape();
    static void DeclareProperties(TPropertyBuilder<UZorvClothCape>& P);

    static constexpr int32 Rows = 10;
    static constexpr int32 Columns = 8;
    static constexpr int32 NumParticles = Rows * Columns;
    static constexpr float StepSeconds = 1.f / 90.f;
    static constexpr float MaxOwedSeconds = 0.13333334f;
    static constexpr float ConeCos = 0.42261824f;
    static constexpr float ConeSin = 0.90630782f;
    /// Farther than this from the camera the rigid piece shows (cm, squared).
    static constexpr double CameraReachSquared = 6250000.0;

    /// The lining's material (transient).
    TObjectPtr<UMaterialInstanceDynamic> Lining;

    TWeakObjectPtr<UStaticMeshComponent> RigidPiece;
    TWeakObjectPtr<USkeletalMeshComponent> Body;
    FName AnchorBone = FName("spine_05");

    // --- The particle model ---
    TArray<FVector> RestLocal;
    TArray<FVector> Positions;
    TArray<FVector> PrevPositions;
    TArray<float> LeashLengths;
    TArray<FZorvClothLink> Links;
    TArray<FZorvClothSphere> BodySpheres;

    // --- Time and anchors ---
    FTransform LastAnchor = FTransform::Identity;
    FTransform SimAnchor = FTransform::Identity;
    FTransform MeshAnchor = FTransform::Identity;
    TArray<FVector> PrevSphereCentres;
    float TimeBank = 0.f;
    float AnchorSpeed = 0.f;
    float AnchorTurnRate = 0.f;
    float SimClock = 0.f;
    float StatTimer = 0.f;
    /// Largest displacement put in by integration, links, leash, cone, body and floor (cm/step).
    float StepStats[6] = {0, 0, 0, 0, 0, 0};
    bool bBuilt = false;
    bool bHasHistory = false;
    bool bClothOn = false;
    bool bHidRigid = false;
    bool bSectionsCreated = false;
    int32 RestartCount = 0;
    int32 LogCount = 0;
    int32 WhipLogCount = 0;
    /// Steps taken by the last tick (tests read it).
    int32 LastSteps = 0;
    /// The fastest a free particle moved into a step since the last TakePeakParticleSpeed, cm/s.
    float PeakParticleSpeed = 0.f;
    /// PeakParticleSpeed, which then starts again from 0.
    float TakePeakParticleSpeed();

    /// A static mesh component showing a mesh whose name begins with "SM_Look_Cape" (any case).
    static bool IsCapeMesh(const UStaticMeshComponent* Piece);
    /// The cape standing in for Piece on Body (made and attached the first time); none on a
    /// dedicated server, outside a game world or without either.
    static UZorvClothCape* AttachToBody(UStaticMeshComponent* Piece, USkeletalMeshComponent* InBody);
    /// The cape standing in for Piece, or none.
    static UZorvClothCape* FindCape(const UStaticMeshComponent* Piece);

    // --- The model (see the source for the rules) ---
    /// The rest shape, links and leashes from the rigid mesh's local bounds and the anchor
    /// bone's reference pose (component space).
    void BuildRestShape(const FBox& MeshBounds, const FTransform& AnchorRefPose);
    /// The whole model from the body and the rigid piece; false (nothing changed) without them
    /// or without the anchor bone.
    bool BuildFromBody();
    /// Every particle at rest on Anchor; the history starts again.
    void ResetToRest(const FTransform& Anchor);
    /// One step of Dt with the anchor at the blend of Start and End by Alpha.
    void StepCloth(float Dt, const FTransform& Start, const FTransform& End, float Alpha);
    /// Free particles out of the spheres and above FloorZ.
    void CollideCloth(const TArray<FVector>& Centres, const TArray<float>& Radii, double FloorZ);
    /// The rest point of column C, row R in the mesh's (component) space.
    FVector RestPoint(int32 C, int32 R) const;
    /// Appends a link of Stiffness between particles A and B at their rest distance.
    void AddLink(int32 A, int32 B, float Stiffness);

    /// Translation, rotation and scale blended by Alpha.
    static FTransform Blend(const FTransform& A, const FTransform& B, double Alpha);
    /// The unit direction to put an off-cone particle on, at the cone's edge: off with its part
    /// along Dir taken away, or any direction square to Dir when off lies on Dir's line.
    static FVector ConeSide(const FVector& Off, const FVector& Dir);

    /// Whether the cloth should show, and why not.
    bool DecideCloth(FString& OutReason) const;
    void SetClothActive(bool bOn, const FString& Reason);
    /// The cloth's frame: restarts, carries, the time bank and the fixed steps, then the mesh.
    void TickCloth(float DeltaTime);
    void RebuildMesh();

    void OnUnregister() override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

private:
    /// The rest-shape figures of the last build (cm).
    double HalfWidth = 0.0;
    double TopHalfWidth = 0.0;
    double Depth = 0.0;
    double EdgeDepth = 0.0;
    double Side = 1.0;
    double TopZ = 0.0;
    double BottomZ = 0.0;
    FTransform AnchorRef = FTransform::Identity;
    double EdgeDepthAt(double V) const;
    double CentreDepthAt(double V) const;
    void AddBodySphere(const TArray<FTransform>& RefPose, int32 BoneIndex, FName Bone, const FVector& PointCs, float Radius);
};
