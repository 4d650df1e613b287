#pragma once
// UZorvLookComponent: puts a worker's look on a body: the palette colours on the body's
// material slots, the catalogue pieces (hair, beards, hats, eyewear, extras) on the body's bones,
// the real hard hat in its colour or gold with its sticker overlay, and the outfit meshes. The
// worker character and the look preview figure own one each. Pieces are modelled in the body's
// reference pose and hang on their bone by the inverse of that bone's reference transform, so
// they follow the bone wherever it goes. Not replicated: every machine dresses the workers it
// shows. Game thread only.

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/World/ActorComponent.h"
#include "Zorvane/Player/ZorvLook.h"

class UMeshComponent;
class USkeletalMeshComponent;
class UStaticMesh;
class UStaticMeshComponent;

class UZorvLookComponent : public UActorComponent
{
    ZCLASS(UZorvLookComponent, UActorComponent, Zorvane)
public:
    UZorvLookComponent();

    /// Index 0..5: the single pieces of the slots Hair..Extras; 10..15: the outfit meshes.
    static constexpr int32 PieceCount = 16;
    static constexpr int32 FirstOutfitPiece = 10;

    /// Sets "Color" on the named slot's own dynamic instance (made when the slot has none).
    static void SetSlotColor(USkeletalMeshComponent* Body, FName Slot, const FLinearColor& Color);
    /// Puts Look on Body and (when given) the hard hat.
    void ApplyLook(const FZorvLook& InLook, USkeletalMeshComponent* Body, UStaticMeshComponent* HardHat);
    /// Applies the stored look again to the stored body and hard hat.
    void Reapply();
    /// The look pieces and the overlay hidden from (true) or shown to the owner.
    void SetPiecesOwnerNoSee(bool bOwnerNoSee);
    /// What a slot shows now: the hard hat's mesh for a worn hard hat, else the slot's piece
    /// (for the outfit, its first mesh); none when nothing shows.
    UStaticMesh* GetPieceMesh(EZorvLookSlot Slot) const;

    TObjectPtr<UStaticMeshComponent> Pieces[PieceCount];
    TObjectPtr<UStaticMeshComponent> HatOverlay;
    TWeakObjectPtr<USkeletalMeshComponent> BodyMesh;
    TWeakObjectPtr<UStaticMeshComponent> HardHatMesh;
    FZorvLook Look;
    bool bHasLook = false;
    bool bPiecesOwnerNoSee = true;
    /// The rows the last apply showed (single pieces and the hard-hat row).
    TArray<const FZorvLookPiece*> AppliedPieces;

private:
    void ApplyPiece(int32 Number, const FZorvLookPiece* Row, USkeletalMeshComponent* Body);
    void ApplyOutfit(const FZorvLookPiece& Row, USkeletalMeshComponent* Body);
    /// The piece component, made on first use; hangs it on Bone of Body; false without the bone.
    UStaticMeshComponent* PlacePiece(int32 Number, UStaticMesh* Mesh, USkeletalMeshComponent* Body, FName Bone);
    void HidePiece(int32 Number);
    /// Colours a piece's "M_Hair", "M_Skin" and "M_Tint" slots.
    void TintPiece(UStaticMeshComponent* Piece, const FLinearColor& Tint) const;
    void ApplyHardHat(const FZorvLookPiece& HatRow, bool bHatWorn, UStaticMeshComponent* HardHat);
};
