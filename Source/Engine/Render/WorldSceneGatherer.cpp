/*
 * Fills a render scene from the actors of a world, once for the main view and once for each scene
 * capture. Gather takes back the previous frame's material lists, settles the camera, then hands
 * each actor that is neither hidden nor a capture stage to GatherActor, which sorts its components
 * into primitives and local lights. The camera has to come first, because both the distance
 * culling and the last-render-time stamps are measured from it. RenderCaptures calls the same
 * GatherActor on a scene of its own, with no viewer, culling or stamping. The spare material lists
 * are shared state: Gather refills them and NewPrimitive draws on them.
 */
#include "Engine/Render/WorldSceneGatherer.h"

#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Render/Components/MeshComponent.h"
#include "Engine/Render/Components/SceneCaptureComponent.h"
#include "Engine/Render/Components/SplineMeshComponent.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/RenderTexture.h"
#include "Engine/Render/Components/SpotLightComponent.h"
#include "Engine/Render/RenderConversions.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/Pawn.h"
#include "Engine/World/PlayerController.h"

#include <algorithm>
#include <cmath>

namespace
{
using FMaterialList = TArray<TSharedPtr<FRenderMaterial>>;
// The material lists of the last gathered frame, emptied but keeping their room: a site frame
// holds thousands of primitives, and each would otherwise allocate its list anew every frame.
TArray<FMaterialList>& SpareMaterialLists()
{
    // One list for the whole process, living across calls. It is handed out by reference, so
    // callers push to and pop from the same store.
    static TArray<FMaterialList> Spare;
    return Spare;
}

// Marks the primitives a component adds, however its gathering ends, with the component they
// came from, so the renderer can follow each piece from frame to frame.
struct FSourceStamp
{
    // The array is held by reference and the start as an index, since appending may move the
    // elements and would leave a pointer or iterator dangling.
    TArray<FRenderPrimitive>& Primitives;
    size_t First;
    uint64 Source;
    ~FSourceStamp()
    {
        // Runs on each way out of a component's turn, including the early continues. A component
        // that added nothing leaves First equal to the size, and the loop does nothing.
        for (size_t I = First; I < Primitives.size(); ++I)
        {
            Primitives[I].SourceId = Source;
        }
    }
};

// Primitives here start from this rather than from a plain FRenderPrimitive. The material list it
// returns is empty but may already have room, so callers can push slot 0 first without clearing.
// With no spare list left, the primitive simply allocates its own on the first push.
FRenderPrimitive NewPrimitive()
{
    FRenderPrimitive Fresh;
    TArray<FMaterialList>& Spare = SpareMaterialLists();
    if (!Spare.empty())
    {
        Fresh.Materials = std::move(Spare.back());
        Spare.pop_back();
    }
    return Fresh;
}

// How far an instanced component's instances are drawn: to the end of their fade, no farther
// than the component's own draw distance; 0: no limit.
float InstancedDrawDistance(const UInstancedStaticMeshComponent& Instanced)
{
    // Zero means no limit on either side, so the two cannot just go through a minimum. Own 900
    // with a fade ending at 600 gives 600; own 0 with the same fade also gives 600; own 900 with
    // no fade gives 900; 0 and 0 stay 0.
    const float Own = Instanced.CachedMaxDrawDistance;
    const float FadeEnd = Instanced.GetDistanceFade().EndCm;
    if (FadeEnd > 0)
    {
        return Own > 0 ? std::min(Own, FadeEnd) : FadeEnd;
    }
    return Own;
}
// The owner flags: whether the local viewer is not to see this mesh.
bool HiddenFromViewer(const UMeshComponent& Mesh, const AActor* Actor, const AActor* Viewer)
{
    // Most meshes set neither flag, and this answers for them without looking at owners.
    if (!Mesh.bOwnerNoSee && !Mesh.bOnlyOwnerSee)
    {
        return false;
    }
    // Ownership reaches one step: the actor is the viewer, or its direct owner is. A null viewer
    // owns nothing, so for captures the meshes marked only-owner-see are left out and those marked
    // owner-no-see are drawn. A mesh with both flags set is hidden from everyone.
    const bool bViewerOwns = Viewer && (Actor == Viewer || Actor->GetOwner() == Viewer);
    return bViewerOwns ? Mesh.bOwnerNoSee : Mesh.bOnlyOwnerSee;
}

// A mesh component's materials, custom data, shadow and draw distance.
void FillFromMeshComponent(const UMeshComponent& Mesh, FRenderPrimitive& P)
{
    // Appends, so the list must arrive empty, as NewPrimitive leaves it. A slot without a material
    // still pushes a null entry; skipping it would shift the later slots down by one.
    for (int32 Slot = 0; Slot < Mesh.GetNumMaterials(); ++Slot)
    {
        UMaterialInterface* Material = Mesh.GetMaterial(Slot);
        P.Materials.push_back(Material ? Material->GetRenderMaterial() : nullptr);
    }
    for (int32 I = 0; I < UMeshComponent::MaxCustomData; ++I)
    {
        P.CustomData[I] = Mesh.GetCustomPrimitiveDataFloat(I);
    }
    P.bCastShadow = Mesh.bCastShadow;
    P.MaxDrawDistanceCm = Mesh.CachedMaxDrawDistance;
}

// Whether a laid piece is drawn as a copy the renderer bends: every material it wears opaque
// and not the ground's, and no coarser mesh of its own.
bool DrawsBentOnGpu(const USplineMeshComponent& Piece)
{
    // A piece refused here is not lost: GatherActor then takes it through the ordinary mesh
    // branch, which does carry the coarser meshes.
    if (Piece.LodRenderMesh)
    {
        return false;
    }
    // At least slot 0 is looked at, even when the piece reports no materials. An unset slot is
    // judged by the default material.
    const int32 Slots = std::max(Piece.GetNumMaterials(), 1);
    for (int32 Slot = 0; Slot < Slots; ++Slot)
    {
        const UMaterialInterface* Material = Piece.GetMaterial(Slot);
        const TSharedPtr<FRenderMaterial>& Render = Material && Material->GetRenderMaterial() ? Material->GetRenderMaterial() : FRenderMaterial::Default();
        if (Render->Shader == EMaterialShader::Translucent || Render->Shader == EMaterialShader::Terrain)
        {
            return false;
        }
    }
    return true;
}
} // namespace

void FWorldSceneGatherer::Gather(const UWorld* World, FRenderScene& OutScene, bool bSetCamera, float FovDeg)
{
    // The lists must be rescued before the primitives are cleared, which would free them. Clearing
    // each list first lets go of its material references, so a spare list keeps no material alive,
    // only its room.
    TArray<FMaterialList>& Spare = SpareMaterialLists();
    for (FRenderPrimitive& Old : OutScene.Primitives)
    {
        if (Old.Materials.capacity() > 0)
        {
            Old.Materials.clear();
            Spare.push_back(std::move(Old.Materials));
        }
    }
    OutScene.Primitives.clear();
    OutScene.LocalLights.clear();
    // Without a world the scene ends up with no primitives or lights, rather than with last
    // frame's; its time and camera stay as they were.
    if (!World)
    {
        return;
    }
    OutScene.WorldSeconds = World->GetTimeSeconds();
    bool bCameraSet = false;
    // The actor whose owner flags apply: the local player's pawn (the view target).
    const AActor* Viewer = nullptr;
    // Only the first controller is asked. If it is not local, or has no pawn, Viewer stays null
    // and HiddenFromViewer treats the local viewer as owning nothing.
    if (APlayerController* Local = World->GetFirstPlayerController(); Local && Local->IsLocalController())
    {
        Viewer = Local->GetPawn();
    }
    // The camera first: with the view known, merged meshes past their draw distance are not
    // gathered at all (a site holds tens of thousands of them).
    for (TActorIterator<AActor> It(World); It && bSetCamera && !bCameraSet; ++It)
    {
        APlayerController* PC = Cast<APlayerController>(*It);
        if (!PC || PC->IsHidden() || !PC->IsLocalController())
        {
            continue;
        }
        FVector Location;
        FRotator Rotation;
        PC->GetPlayerViewPoint(Location, Rotation);
        const FRenderCamera Camera = RenderConvert::MakeCamera(Location, Rotation, FovDeg);
        // Copied field by field so that the camera's other settings, such as the near distance,
        // remain the caller's.
        OutScene.Camera.Location = Camera.Location;
        OutScene.Camera.Forward = Camera.Forward;
        OutScene.Camera.Up = Camera.Up;
        OutScene.Camera.HorizontalFovDeg = FovDeg;
        bCameraSet = true;
    }
    // Points into OutScene, whose camera must not change while actors are gathered. It stays null
    // when no camera was set here, and that turns off the distance culling below.
    const FRenderVec3* CullOrigin = bCameraSet ? &OutScene.Camera.Location : nullptr;
    // Made even when no camera was set above; the stamps then follow the camera the caller left in
    // the scene. It holds a copy, so it has to be made after the camera is final.
    const FRenderView View{OutScene.Camera, World->GetTimeSeconds()};
    for (TActorIterator<AActor> It(World); It; ++It)
    {
        AActor* Actor = *It;
        // Hiding is checked here and not in GatherActor. A hidden actor loses its lights as well
        // as its meshes.
        if (Actor->IsHidden())
        {
            continue;
        }
        if (Actor->FindComponentByClass<USceneCaptureComponent>())
        {
            continue; // a capture stage is drawn only by its captures
        }
        GatherActor(Actor, Viewer, OutScene, CullOrigin, OutScene.Fog.FullyHiddenBeyondCm(OutScene.bDrawSky), &View);
    }
}

bool FWorldSceneGatherer::FRenderView::Sees(const FRenderVec3& Center, float Radius) const
{
    // A cone around the view direction as wide as the picture's corners would be were it
    // square: every picture at least as wide as it is tall lies inside.
    const FRenderVec3 To = Center - Camera.Location;
    const float Distance = To.Length();
    // Covers a camera inside or almost touching the sphere, where a direction to its centre says
    // little. With nonnegative sizes it also catches a distance of zero before the division below.
    if (Distance <= Radius + Camera.NearCm)
    {
        return true;
    }
    // The clamp keeps the tangent finite and positive. For a field of view of 90 degrees the half
    // angle is 45, its tangent 1, and the widened cone's half angle atan(1.414), about 54.7
    // degrees.
    const float HalfFov = std::clamp(Camera.HorizontalFovDeg, 1.0f, 179.0f) * 0.5f * UE_PI / 180.0f;
    const float ConeHalf = std::atan(std::tan(HalfFov) * 1.41421356f);
    const float Along = To.Dot(Camera.Forward.Normalized()) / Distance;
    // Rounding can push the cosine slightly past 1, for which acos would return NaN; hence the
    // clamp.
    const float Angle = std::acos(std::clamp(Along, -1.0f, 1.0f));
    // The sphere's angular radius is taken off before comparing. A radius of 100 at distance 200
    // spans asin(0.5), 30 degrees, so with the 54.7 degree cone its centre may lie up to about
    // 84.7 degrees off the view direction. The test is generous: a sphere outside the picture but
    // inside the cone counts as seen, and neither draw distance nor anything standing in front is
    // considered.
    return Angle - std::asin(std::min(Radius / Distance, 1.0f)) <= ConeHalf;
}

// Each component goes to the first branch that fits: instanced meshes, then spline pieces the
// renderer can bend, then other meshes, then lights. The order matters, since a spline piece is a
// mesh component too and would otherwise be taken by the general branch. Primitives and lights are
// appended, so one scene can collect several actors.
void FWorldSceneGatherer::GatherActor(const AActor* Actor, const AActor* Viewer, FRenderScene& OutScene, const FRenderVec3* CullOrigin,
                                      float FogHiddenBeyondCm, const FRenderView* View)
{
    for (UActorComponent* Component : const_cast<AActor*>(Actor)->GetComponents())
    {
        if (!Component || !Component->IsRegistered())
        {
            continue;
        }
        // The id goes through uint32 first so that a negative one is not sign-extended, and the
        // added one keeps the stamp from ever being 0. An id of 0 becomes 1, and -1 becomes
        // 4294967296 instead of wrapping round to 0.
        const FSourceStamp Stamp{OutScene.Primitives, OutScene.Primitives.size(), uint64(uint32(Component->GetUniqueID())) + 1};
        if (UInstancedStaticMeshComponent* Instanced = Cast<UInstancedStaticMeshComponent>(Component))
        {
            const UStaticMesh* Mesh = Instanced->GetStaticMesh();
            if (!Mesh || !Mesh->GetRenderMesh() || !Instanced->IsVisible() || Mesh->GetRenderMesh()->Sections.empty())
            {
                continue;
            }
            if (Instanced->bMergeInstances)
            {
                // Still scatter: never stamped as seen (nothing asks whether it was drawn).
                const UMaterialInterface* Slot0 = Instanced->GetMaterial(0);
                const FRenderDistanceFade Fade = Instanced->GetDistanceFade();
                const float DrawDistance = InstancedDrawDistance(*Instanced);
                // A draw distance of 0 means unlimited, so it must stay out of the minimum;
                // otherwise the limit would be 0 and nearly everything would be culled. The fog
                // limit serves only this test: the primitive below is given DrawDistance alone.
                const float MaxDistance = DrawDistance > 0 ? std::min(DrawDistance, FogHiddenBeyondCm) : FogHiddenBeyondCm;
                for (const TSharedPtr<FRenderMesh>& Merged : Instanced->GetMergedRenderMeshes())
                {
                    if (CullOrigin && Merged)
                    {
                        // Merged meshes are in world space: their bounds are where they stand.
                        FRenderVec3 Min, Max;
                        Merged->GetRevisionBounds(Min, Max);
                        const FRenderVec3 Center = (Min + Max) * 0.5f;
                        // Measures to the near side of the sphere around the bounds. With a
                        // diagonal of 1000 and a limit of 5000, a mesh centred 5400 away counts as
                        // 4900 and stays, while one at 5600 counts as 5100 and is dropped.
                        if ((Center - *CullOrigin).Length() - (Max - Min).Length() * 0.5f > MaxDistance)
                        {
                            continue;
                        }
                    }
                    FRenderPrimitive P = NewPrimitive();
                    P.Mesh = Merged;
                    P.Materials.push_back(Slot0 ? Slot0->GetRenderMaterial() : nullptr);
                    P.bCastShadow = Instanced->bCastShadow;
                    P.MaxDrawDistanceCm = DrawDistance;
                    P.Fade = Fade;
                    OutScene.Primitives.push_back(std::move(P));
                }
                continue;
            }
            const FRenderDistanceFade Fade = Instanced->GetDistanceFade();
            const float DrawDistance = InstancedDrawDistance(*Instanced);
            if (Instanced->CanDrawInstanced())
            {
                // One primitive for all the copies: the renderer culls them one by one and
                // draws them with every other component's copies of this mesh and material.
                TSharedPtr<const TArray<FRenderInstance>> Copies = Instanced->GetRenderInstances();
                if (!Copies || Copies->empty())
                {
                    continue;
                }
                if (View)
                {
                    // One copy in view is enough to stamp the component, so the search ends there.
                    // It has to run before Copies is moved into the primitive below, which leaves
                    // the pointer null.
                    for (const FRenderInstance& Copy : *Copies)
                    {
                        if (View->Sees(Copy.Center, Copy.Radius))
                        {
                            Instanced->LastRenderTime = View->Time;
                            break;
                        }
                    }
                }
                FRenderPrimitive P = NewPrimitive();
                P.Mesh = Mesh->GetRenderMesh();
                const UMaterialInterface* Slot0 = Instanced->GetMaterial(0);
                P.Materials.push_back(Slot0 ? Slot0->GetRenderMaterial() : nullptr);
                // Shares the component's array instead of copying it. LocalToWorld is left at its
                // default here, as the copies carry their own places.
                P.Instances = std::move(Copies);
                P.LodMesh = Instanced->LodRenderMesh;
                P.LodDistanceCm = Instanced->LodDistanceCm;
                P.FarLodMesh = Instanced->FarLodRenderMesh;
                P.FarLodDistanceCm = Instanced->FarLodDistanceCm;
                P.bCastShadow = Instanced->bCastShadow;
                P.MaxDrawDistanceCm = DrawDistance;
                P.Fade = Fade;
                OutScene.Primitives.push_back(std::move(P));
                continue;
            }
            const float MaxDistance = DrawDistance > 0 ? std::min(DrawDistance, FogHiddenBeyondCm) : FogHiddenBeyondCm;
            // The mesh's bounds are the same for each instance, so they are worked out once and
            // only moved and scaled inside the loop.
            FRenderVec3 LocalMin, LocalMax;
            Mesh->GetRenderMesh()->GetRevisionBounds(LocalMin, LocalMax);
            const FVector LocalCenter((LocalMin.X + LocalMax.X) * 0.5, (LocalMin.Y + LocalMax.Y) * 0.5, (LocalMin.Z + LocalMax.Z) * 0.5);
            const float LocalRadius = (LocalMax - LocalMin).Length() * 0.5f;
            const bool bOwnMaterials = Instanced->HasInstanceMaterials();
            bool bStamped = false;
            for (int32 I = 0; I < Instanced->GetInstanceCount(); ++I)
            {
                if (Instanced->IsInstanceHidden(I))
                {
                    continue;
                }
                const FTransform Placed = Instanced->GetInstanceWorldTransform(I);
                // Once the component is stamped and there is no culling to do, the sphere is no
                // longer needed and its work is skipped.
                if (CullOrigin || (View && !bStamped))
                {
                    const FVector C = Placed.TransformPosition(LocalCenter);
                    const FVector S = Placed.GetScale3D();
                    // The largest scale of the three axes, sign ignored because a mirrored
                    // instance has a negative one. A scale of (1, -3, 2) on a radius of 50 gives
                    // 150, which still encloses the stretched mesh.
                    const double Scale = std::max(std::fabs(S.X), std::max(std::fabs(S.Y), std::fabs(S.Z)));
                    const FRenderVec3 Center{float(C.X), float(C.Y), float(C.Z)};
                    // Culling comes before the stamp, so an instance that is too far away does not
                    // mark the component as drawn.
                    if (CullOrigin && (Center - *CullOrigin).Length() - LocalRadius * float(Scale) > MaxDistance)
                    {
                        continue;
                    }
                    if (View && !bStamped && View->Sees(Center, LocalRadius * float(Scale)))
                    {
                        Instanced->LastRenderTime = View->Time;
                        bStamped = true;
                    }
                }
                FRenderPrimitive P = NewPrimitive();
                P.Mesh = Mesh->GetRenderMesh();
                P.LocalToWorld = RenderConvert::ToRender(Placed);
                P.Materials.push_back(Instanced->GetInstanceMaterial(I));
                P.bCastShadow = Instanced->bCastShadow;
                P.MaxDrawDistanceCm = DrawDistance;
                P.Fade = Fade;
                // Instances tinted one by one each wear a material of their own and gain nothing.
                P.bMergeable = !bOwnMaterials;
                OutScene.Primitives.push_back(std::move(P));
            }
        }
        else if (USplineMeshComponent* Piece = Cast<USplineMeshComponent>(Component); Piece && DrawsBentOnGpu(*Piece))
        {
            // The unbent source mesh goes out with one instance that places and bends it, so
            // LocalToWorld is not set. Both pointers are checked, and the instance's sphere read,
            // before they are moved into the primitive.
            TSharedPtr<FRenderMesh> Mesh = Piece->GetSourceRenderMesh();
            TSharedPtr<const TArray<FRenderInstance>> Copy = Piece->GetRenderInstances();
            if (!Mesh || !Copy || Copy->empty() || Mesh->Sections.empty() || !Piece->IsVisible() || HiddenFromViewer(*Piece, Actor, Viewer))
            {
                continue;
            }
            if (View && View->Sees(Copy->front().Center, Copy->front().Radius))
            {
                Piece->LastRenderTime = View->Time;
            }
            FRenderPrimitive P = NewPrimitive();
            P.Mesh = std::move(Mesh);
            P.Instances = std::move(Copy);
            FillFromMeshComponent(*Piece, P);
            OutScene.Primitives.push_back(std::move(P));
        }
        else if (UMeshComponent* MeshComponent = Cast<UMeshComponent>(Component))
        {
            TSharedPtr<FRenderMesh> Mesh = MeshComponent->GetRenderMesh();
            if (!Mesh || !MeshComponent->IsVisible() || Mesh->Sections.empty())
            {
                continue;
            }
            if (HiddenFromViewer(*MeshComponent, Actor, Viewer))
            {
                continue;
            }
            FRenderPrimitive P = NewPrimitive();
            P.LocalToWorld = RenderConvert::ToRender(MeshComponent->GetComponentTransform());
            // Only stamps: a mesh out of view is still added, and CullOrigin is not consulted in
            // this branch. The draw distance goes along with the primitive instead. The bounds
            // must be read before Mesh is moved away below.
            if (View)
            {
                FRenderVec3 Min, Max;
                Mesh->GetRevisionBounds(Min, Max);
                const FRenderVec3 Center = P.LocalToWorld.TransformPoint((Min + Max) * 0.5f);
                const FRenderVec3 Half = P.LocalToWorld.TransformVector((Max - Min) * 0.5f);
                if (View->Sees(Center, Half.Length()))
                {
                    MeshComponent->LastRenderTime = View->Time;
                }
            }
            P.Mesh = std::move(Mesh);
            FillFromMeshComponent(*MeshComponent, P);
            P.LodMesh = MeshComponent->LodRenderMesh;
            P.LodDistanceCm = MeshComponent->LodDistanceCm;
            P.FarLodMesh = MeshComponent->FarLodRenderMesh;
            P.FarLodDistanceCm = MeshComponent->FarLodDistanceCm;
            P.CoarseMesh = MeshComponent->CoarseRenderMesh;
            P.CoarsestMesh = MeshComponent->CoarsestRenderMesh;
            OutScene.Primitives.push_back(std::move(P));
        }
        else if (UPointLightComponent* Light = Cast<UPointLightComponent>(Component))
        {
            // Lights are neither culled by distance nor tested against the view; visibility is the
            // one condition.
            if (!Light->IsVisible())
            {
                continue;
            }
            FRenderLocalLight L;
            L.Position = RenderConvert::ToRender(Light->GetComponentLocation());
            L.Color = RenderConvert::ToRender(Light->LightColor);
            L.Intensity = Light->Intensity;
            L.Units = Light->IntensityUnits;
            L.RadiusCm = Light->AttenuationRadius;
            // A spot light is also a point light, so the shared fields are filled first and the
            // cone and direction added on top.
            if (USpotLightComponent* Spot = Cast<USpotLightComponent>(Light))
            {
                L.Type = ELocalLightType::Spot;
                L.Direction = RenderConvert::ToRender(Spot->GetForwardVector());
                L.InnerConeDeg = Spot->InnerConeAngle;
                L.OuterConeDeg = Spot->OuterConeAngle;
            }
            OutScene.LocalLights.push_back(L);
        }
    }
}

void FWorldSceneGatherer::RenderCaptures(const UWorld* World, IRenderer& Renderer)
{
    if (!World)
    {
        return;
    }
    for (TActorIterator<AActor> It(World); It; ++It)
    {
        AActor* Actor = *It;
        USceneCaptureComponent* Capture = Actor->FindComponentByClass<USceneCaptureComponent>();
        // An actor contributes at most one capture, the one FindComponentByClass returns. It needs
        // a target that can be rendered into.
        if (!Capture || !Capture->bCaptureEveryFrame || !Capture->TextureTarget || !Capture->TextureTarget->IsRenderTarget())
        {
            continue;
        }
        // A fresh scene for each capture, so nothing carries over from the main view or from the
        // capture before.
        FRenderScene Scene;
        Scene.bDrawSky = false;
        Scene.bSunEnabled = false;
        Scene.Sky.AmbientIntensity = Capture->AmbientIntensity;
        Scene.ClearColor = RenderConvert::ToRender(Capture->ClearColor);
        Scene.Camera = RenderConvert::MakeCamera(Capture->GetComponentLocation(), Capture->GetComponentRotation(), Capture->FOVAngle);
        Scene.Camera.HorizontalFovDeg = Capture->FOVAngle;
        Scene.Camera.NearCm = 1.0f;
        // The capture's own actor is gathered first, whether or not it is hidden. Without a view
        // nothing is stamped, so being drawn in a capture does not count as having been seen.
        GatherActor(Actor, nullptr, Scene);
        for (const TWeakObjectPtr<AActor>& Other : Capture->ShowOnlyActors)
        {
            // The list holds weak pointers, and an actor that is gone yields null and is passed
            // over. The capture's own actor is skipped because it is already in the scene and
            // would be drawn twice.
            if (const AActor* Shown = Other.Get(); Shown && Shown != Actor)
            {
                GatherActor(Shown, nullptr, Scene);
            }
        }
        Renderer.RenderToTexture(Scene, nullptr, Capture->TextureTarget);
    }
}
