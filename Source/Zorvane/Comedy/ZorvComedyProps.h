#pragma once
// The helpers every comedy prop is built with: the mesh loader with its box fallback, the text
// label builder, the aim box a worker's view meets on a prop he may use, the ground finder the
// critters stand on, and the clay test of the clay slip.
// The board colours are the company's paint. Game thread only.

#include "Engine/Core/Math/Color.h"
#include "Engine/Core/Math/Vector.h"

class AActor;
class AZorvCharacter;
class UObject;
class USceneComponent;
class UBoxComponent;
class UStaticMesh;
class UStaticMeshComponent;
class UTextRenderComponent;

namespace ZorvComedy
{
/// Dark board text, cream text and warning red (8-bit sRGB).
inline const FColor DarkInk(30, 42, 36, 255);
inline const FColor Cream(237, 228, 208, 255);
inline const FColor WarningRed(150, 30, 24, 255);

/// The comedy mesh "/Game/Zorvane/Art/Comedy/<Name>.<Name>", or none.
UStaticMesh* LoadPropMesh(const char* Name);
/// Puts the comedy mesh Name on Mesh; without it an engine cube FallbackSize cm large, moved
/// by FallbackOffset cm from where the component stands.
void SetPropMesh(UStaticMeshComponent* Mesh, const char* Name, const FVector& FallbackSize, const FVector& FallbackOffset);
/// A centred text label on Parent (constructor time), WorldSize cm tall, without collision.
UTextRenderComponent* AddPropText(AActor* Owner, const char* ComponentName, USceneComponent* Parent, const FVector& RelativeLocation,
                                  float WorldSize, const FColor& Colour, const FString& Text);
/// A box on Parent (constructor time), Size cm large and centred Centre cm from it, that only
/// view traces meet: a worker looking at the prop focuses it and gets its [E], while nothing
/// walks, rolls or stands on the box. A prop's mesh alone gives no collision at all.
UBoxComponent* AddAimBox(AActor* Owner, USceneComponent* Parent, const FVector& Size, const FVector& Centre);
/// The ground under Point: a trace from Up cm above to Down cm below it, ignoring Ignored;
/// Point itself when nothing is hit or there is no world.
FVector GroundPoint(const UObject* WorldContext, const FVector& Point, float Up, float Down, const AActor* Ignored);
/// Whether the worker stands on the site's clay.
bool IsOnClay(const AZorvCharacter* Worker);
} // namespace ZorvComedy
