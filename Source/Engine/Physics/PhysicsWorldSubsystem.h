#pragma once
// UPhysicsWorldSubsystem: a world's physics. It owns the world's FPhysicsScene, steps it between
// the start- and end-physics tick groups (moving characters first, then simulating bodies, then
// handing simulated transforms and hit notifications back to their components), and answers
// the world's traces, sweeps and overlaps with FHitResults that name actors and components.
// In a networked world a client moves only its own character (and reports the moves), the
// server moves a remote player's character only by that player's checked moves, and copies of
// other players' characters stand where the server's transform puts them.
// One per world, created with it. Game thread only.

#include "Engine/Physics/HitResult.h"
#include "Engine/World/EngineTypes.h"
#include "Engine/World/WorldSubsystem.h"

#include <map>

class ACharacter;
class FPhysicsScene;
class FCharacterMover;
class FProceduralMeshCollision;
class UCharacterMovementComponent;
class UPrimitiveComponent;
struct FPhysicsHit;

class UPhysicsWorldSubsystem : public UWorldSubsystem
{
    ZCLASS(UPhysicsWorldSubsystem, UWorldSubsystem, Engine)
public:
    UPhysicsWorldSubsystem();
    ~UPhysicsWorldSubsystem() override;

    /// The physics of World, or null (no world, or a world without physics).
    static UPhysicsWorldSubsystem* Get(const UWorld* World);

    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;
    /// Gives the map's procedural meshes their colliders before the first frame.
    void OnWorldBeginPlay(UWorld& InWorld) override;

    FPhysicsScene& GetScene() { return *Scene; }
    const FPhysicsScene& GetScene() const { return *Scene; }
    /// One physics frame: characters, the simulation, then the write-back. The world calls it.
    void StepPhysics(float DeltaSeconds);
    /// Colliders of the world's procedural mesh components (terrain chunks).
    FProceduralMeshCollision& GetMeshColliders() { return *MeshColliders; }
    /// The mover of a character's movement component, or null before its first frame.
    FCharacterMover* FindMover(const UCharacterMovementComponent* Movement) const;

    /// The spawn check the world asks: may move SpawnTransform to a free spot nearby (the
    /// "adjust" methods); false refuses the spawn. Actors whose root has no simple shape pass.
    bool CheckSpawn(AActor* Actor, ESpawnActorCollisionHandlingMethod Handling, FTransform& SpawnTransform) const;

    /// Fills a world hit from a scene hit (actor and component from the body's owner).
    static void ToHitResult(const FPhysicsHit& In, FHitResult& Out);
    /// Crouches or stands Mover as Character's movement wishes (where there is room), and
    /// gives the character and its capsule the result.
    static void ApplyCrouchWish(ACharacter& Character, FCharacterMover& Mover);

    // Engine use: components with bodies that simulate report here so their transforms follow.
    void AddSimulatedComponent(UPrimitiveComponent* Component);
    void RemoveSimulatedComponent(UPrimitiveComponent* Component);
    /// The components whose bodies simulate (entries may have gone).
    const TArray<TWeakObjectPtr<UPrimitiveComponent>>& GetSimulatedComponents() const { return Simulated; }
    /// A component waits for a collider cook; the step swaps it in once done.
    void AddPendingCook(UPrimitiveComponent* Component);
    /// Waits for every collider still cooking and puts each in now (a reproducible run's
    /// frames must not depend on how busy the workers were).
    void FinishPendingCooks();

private:
    void TickCharacters(float DeltaSeconds);
    void DispatchHits();

    TUniquePtr<FPhysicsScene> Scene;
    TUniquePtr<FProceduralMeshCollision> MeshColliders;
    TArray<TWeakObjectPtr<UPrimitiveComponent>> Simulated;
    TArray<TWeakObjectPtr<UPrimitiveComponent>> PendingCooks;
    struct FMoverEntry
    {
        TWeakObjectPtr<UCharacterMovementComponent> Movement;
        TUniquePtr<FCharacterMover> Mover;
        FVector LastLocation = FVector::ZeroVector;
        FVector LastVelocity = FVector::ZeroVector;
        uint8 LastMode = 0;
    };
    std::map<int32, FMoverEntry> Movers;
};
