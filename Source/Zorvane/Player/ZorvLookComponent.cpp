/*
 * Dresses a worker's skeletal body from a look: it colours the body's material slots, hangs static
 * meshes on its bones and paints the hard hat. ApplyLook is the entry point; it stores the look,
 * body and hat, which the helpers and Reapply then read, so it has to run before them. Catalogue
 * rows pick the meshes, and outfit flags can suppress hat, hair or eyewear. Piece components are
 * made on first need, then reused and hidden rather than destroyed. Pieces 0 to 5 follow the slot
 * enum's values, and six outfit pieces start at FirstOutfitPiece.
 */
#include "Zorvane/Player/ZorvLookComponent.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/SkeletalMesh.h"
#include "Engine/Render/Components/SkeletalMeshComponent.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/Actor.h"
#include "Zorvane/Physics/ZorvClothCape.h"
#include "Zorvane/ZorvLog.h"

ZCLASS_IMPL(UZorvLookComponent)

namespace
{
// Used when the hat component arrives without a mesh. The path lies outside the looks folder, so
// it is loaded directly and not through LoadLookMesh.
constexpr const char* HardHatMeshPath = "/Game/Zorvane/Art/Props/SM_HardHat.SM_HardHat";

// The length test comes first so that a Text shorter than Prefix fails outright. "m_hairDark"
// matches "M_Hair", while "M_Ha" does not.
bool StartsWithNoCase(const FString& Text, const char* Prefix)
{
    const FString P(Prefix);
    return Text.size() >= P.size() && Str::EqualsIgnoreCase(FStringView(Text).substr(0, P.size()), P);
}

/// The slot's dynamic instance, made from what the slot shows when it has none.
UMaterialInstanceDynamic* SlotInstance(UMeshComponent* Mesh, int32 Slot, UObject* Owner)
{
    UMaterialInstanceDynamic* Instance = Cast<UMaterialInstanceDynamic>(Mesh->GetMaterial(Slot));
    if (!Instance)
    {
        Instance = UMaterialInstanceDynamic::Create(Mesh->GetMaterial(Slot), Owner);
        Mesh->SetMaterial(Slot, Instance);
    }
    return Instance;
}

/// Slot-colour step: the slot shows an instance of Base (the plain look material when asked
/// for and present) with "Color".
void ColourBodySlot(USkeletalMeshComponent* Body, FName Slot, const FLinearColor& Color, bool bPlain, UObject* Owner)
{
    // A body without the named slot is left alone, so a mesh may lack shirt or trousers slots.
    const int32 Index = Body->GetMaterialIndex(Slot);
    if (Index < 0)
    {
        return;
    }
    UMaterialInterface* Base = bPlain ? ZorvLookCatalog::LoadLookMaterial("M_WorkerPlain") : nullptr;
    UMaterialInstanceDynamic* Instance = Cast<UMaterialInstanceDynamic>(Body->GetMaterial(Index));
    // The body's own parts carry no material of their own (they draw with the default one), so
    // when the plain cloth is not asked for, a slot still showing it goes back to the default.
    const bool bLeavesPlainCloth = !bPlain && Instance && Instance->GetParent() &&
                                   Instance->GetParent() == ZorvLookCatalog::LoadLookMaterial("M_WorkerPlain");
    // Two cases replace the instance: plain cloth is wanted but the slot shows something else, or
    // the slot still shows plain cloth that is no longer wanted. In the second case Base is null,
    // which gives an instance of the default material. If plain cloth is wanted but fails to load,
    // neither case holds, and the slot keeps its material and only takes the colour.
    if ((Base && (!Instance || Instance->GetParent() != Base)) || bLeavesPlainCloth)
    {
        Instance = UMaterialInstanceDynamic::Create(Base, Owner);
        Body->SetMaterial(Index, Instance);
    }
    if (!Instance)
    {
        Instance = SlotInstance(Body, Index, Owner);
    }
    Instance->SetVectorParameterValue(FName("Color"), Color);
}
} // namespace

UZorvLookComponent::UZorvLookComponent() = default;

// Colours one slot without reading any look state, so it works before ApplyLook. The instance is
// created with Body as its owner, and a null body or an unknown slot name is ignored.
void UZorvLookComponent::SetSlotColor(USkeletalMeshComponent* Body, FName Slot, const FLinearColor& Color)
{
    const int32 Index = Body ? Body->GetMaterialIndex(Slot) : -1;
    if (Index >= 0)
    {
        SlotInstance(Body, Index, Body)->SetVectorParameterValue(FName("Color"), Color);
    }
}

// Remembers the look first and draws second: body colours, then the numbered pieces, then the
// outfit, then the hard hat. TintPiece reads hair and skin colours from Look, and ApplyHardHat
// reads BodyMesh, so both must be stored before any helper runs.
void UZorvLookComponent::ApplyLook(const FZorvLook& InLook, USkeletalMeshComponent* Body, UStaticMeshComponent* HardHat)
{
    // Reapply passes the Look member itself as InLook, so the copy has to come before anything
    // that alters Look. Sanitizing works on the stored copy, and all later lookups use that one.
    Look = InLook;
    FZorvLook::Sanitize(Look);
    bHasLook = true;
    BodyMesh = Body;
    HardHatMesh = HardHat;
    // Holds pointers to catalogue rows, which are constant data. It is emptied on each call so
    // that the tint search in ApplyPiece sees only rows of the current look.
    AppliedPieces.clear();
    // A body without a mesh or an M_Skin slot is not dressed: the look is still stored, but the
    // components stay as they were.
    if (!Body || !Body->GetSkeletalMesh() || Body->GetMaterialIndex(FName("M_Skin")) < 0)
    {
        return;
    }
    using namespace ZorvLookCatalog;
    const FZorvLookPiece& OutfitRow = GetPiece(EZorvLookSlot::Outfit, Look.Outfit);
    const FZorvLookPiece& HatRow = GetPiece(EZorvLookSlot::Hat, Look.Hat);
    const FZorvLookPiece& HairRow = GetPiece(EZorvLookSlot::Hair, Look.Hair);

    ColourBodySlot(Body, FName("M_Skin"), GetPaletteColor(EZorvLookPalette::Skin, Look.Skin), false, this);
    // Alpha serves as a flag here: 0 means the outfit sets no colour and the player's palette
    // choice shows. Any other alpha takes the outfit's colour and asks for the plain cloth
    // material as well.
    const bool bShirt = OutfitRow.OutfitShirtColor.A != 0;
    ColourBodySlot(Body, FName("M_Shirt"), bShirt ? ToLinear(OutfitRow.OutfitShirtColor) : GetPaletteColor(EZorvLookPalette::Shirt, Look.Shirt),
                   bShirt, this);
    const bool bTrousers = OutfitRow.OutfitTrousersColor.A != 0;
    ColourBodySlot(Body, FName("M_Trousers"),
                   bTrousers ? ToLinear(OutfitRow.OutfitTrousersColor) : GetPaletteColor(EZorvLookPalette::Trousers, Look.Trousers), bTrousers, this);
    // The eye slot draws with the hair material and so carries two colours. EyeColor is fixed and
    // set only when the instance is made, while Color follows the hair colour on every call. If
    // the hair material can't be loaded, the slot's present material is kept and receives Color
    // alone.
    if (const int32 Eyes = Body->GetMaterialIndex(FName("M_Eyes")); Eyes >= 0)
    {
        UMaterialInterface* HairMaterial = LoadLookMaterial("M_WorkerHair");
        UMaterialInstanceDynamic* Instance = Cast<UMaterialInstanceDynamic>(Body->GetMaterial(Eyes));
        if (HairMaterial && (!Instance || Instance->GetParent() != HairMaterial))
        {
            Instance = UMaterialInstanceDynamic::Create(HairMaterial, this);
            Instance->SetVectorParameterValue(FName("EyeColor"), FLinearColor(0.061246052f, 0.027320892f, 0.014443844f, 1.0f));
            Body->SetMaterial(Eyes, Instance);
        }
        if (!Instance)
        {
            Instance = SlotInstance(Body, Eyes, this);
        }
        Instance->SetVectorParameterValue(FName("Color"), GetPaletteColor(EZorvLookPalette::HairColor, Look.HairColor));
    }

    // The id is turned into a string so that its text is compared, not its pointer. The row with
    // id "none" counts as a bare head.
    const bool bHatWorn = !OutfitRow.bHidesHat && Str::Printf("%s", HatRow.Id) != "none";
    // An outfit that hides the hat counts as headgear itself. With hat "none" and such an outfit,
    // bHatWorn is false, yet hair marked bHiddenUnderHeadgear is still hidden.
    const bool bHairHidden = OutfitRow.bHidesHair || (HairRow.bHiddenUnderHeadgear && (bHatWorn || OutfitRow.bHidesHat));
    ApplyPiece(0, bHairHidden ? nullptr : &HairRow, Body);
    ApplyPiece(1, &GetPiece(EZorvLookSlot::FacialHair, Look.FacialHair), Body);
    ApplyPiece(2, &GetPiece(EZorvLookSlot::Face, Look.Face), Body);
    // A hat takes one of two routes. With HardHatColor alpha 0 it is an ordinary piece here;
    // otherwise piece 3 is hidden and ApplyHardHat shows the hat, so the two never appear
    // together.
    ApplyPiece(3, bHatWorn && HatRow.HardHatColor.A == 0 ? &HatRow : nullptr, Body);
    ApplyPiece(4, OutfitRow.bHidesEyewear ? nullptr : &GetPiece(EZorvLookSlot::Eyewear, Look.Eyewear), Body);
    ApplyPiece(5, &GetPiece(EZorvLookSlot::Extras, Look.Extra), Body);
    ApplyOutfit(OutfitRow, Body);
    ApplyHardHat(HatRow, bHatWorn, HardHat);
}

void UZorvLookComponent::ApplyHardHat(const FZorvLookPiece& HatRow, bool bHatWorn, UStaticMeshComponent* HardHat)
{
    if (!HardHat)
    {
        return;
    }
    // Set up only while the component has no mesh; a hat that already has one keeps its attachment
    // and placement. If the load fails, the next call tries again.
    if (!HardHat->GetStaticMesh())
    {
        if (UStaticMesh* Mesh = Cast<UStaticMesh>(FSoftObjectPath(HardHatMeshPath).TryLoad()))
        {
            HardHat->SetStaticMesh(Mesh);
        }
        if (USkeletalMeshComponent* Body = BodyMesh.Get(); Body && (HardHat->GetAttachParent() != Body || HardHat->GetAttachSocketName() != FName("head")))
        {
            HardHat->AttachToComponent(Body, FAttachmentTransformRules::KeepRelativeTransform, FName("head"));
        }
        HardHat->SetRelativeLocationAndRotation(FVector(19.2, -1.3, 0.0), FRotator(0.0, 90.0, -90.0));
    }
    UStaticMesh* OverlayMesh = nullptr;
    UStaticMesh* HatMesh = HardHat->GetStaticMesh();
    if (bHatWorn && HatRow.HardHatColor.A != 0 && HatMesh)
    {
        // The second argument passes visibility on to attached children, the overlay among them.
        // The overlay's own visibility is therefore settled further down, after this call.
        HardHat->SetVisibility(true, true);
        const int32 Named = HatMesh->FindMaterialSlot(FName("M_SafetyYellow"));
        const int32 Slot = Named >= 0 ? Named : 0;
        UMaterialInterface* Gold = HatRow.bGoldFinish ? ZorvLookCatalog::LoadLookMaterial("MI_Look_Gold") : nullptr;
        if (Gold)
        {
            HardHat->SetMaterial(Slot, Gold);
        }
        else
        {
            // The hat mesh has no material of its own (it draws with the default one): a slot
            // showing the gold, or an instance of it, gets a fresh instance of the default.
            UMaterialInstanceDynamic* Instance = Cast<UMaterialInstanceDynamic>(HardHat->GetMaterial(Slot));
            // An instance without a parent is one of the default material, so it can be recoloured
            // in place on later calls.
            if (!Instance || Instance->GetParent())
            {
                Instance = UMaterialInstanceDynamic::Create(nullptr, this);
                HardHat->SetMaterial(Slot, Instance);
            }
            // The hat's vertex colours are its safety yellow with the shading in them; the
            // material colour turns that yellow into the row's colour.
            const FLinearColor Color = ZorvLookCatalog::ToLinear(HatRow.HardHatColor);
            const FLinearColor Yellow(1.0f, 0.78f, 0.08f, 1.0f);
            // Dividing by the yellow cancels it when the vertex colour multiplies back in. A row
            // green of 0.39 gives 0.39 / 0.78 = 0.5, and 0.5 * 0.78 is 0.39 again. Results may
            // exceed 1: a blue of 1.0 gives 1 / 0.08 = 12.5.
            Instance->SetVectorParameterValue(FName("Color"), FLinearColor(Color.R / Yellow.R, Color.G / Yellow.G, Color.B / Yellow.B, 1.f));
        }
        AppliedPieces.push_back(&HatRow);
        if (HatRow.HatOverlayMesh)
        {
            OverlayMesh = ZorvLookCatalog::LoadLookMesh(HatRow.HatOverlayMesh);
        }
    }
    else
    {
        HardHat->SetVisibility(false, true);
    }
    // OverlayMesh stays null when the hat is not shown, the row names no overlay or its mesh fails
    // to load; in each case an existing overlay is hidden.
    if (OverlayMesh)
    {
        if (!HatOverlay)
        {
            UStaticMeshComponent* Made = NewObject<UStaticMeshComponent>(GetOwner(), nullptr, FName("LookHatOverlay"));
            Made->SetCollisionProfileName(FName("NoCollision"));
            Made->SetCanEverAffectNavigation(false);
            Made->SetupAttachment(HardHat);
            Made->RegisterComponent();
            HatOverlay = Made;
        }
        // The overlay outlives a single look, so it has to be moved when a later call brings a
        // different hat component.
        if (HatOverlay->GetAttachParent() != HardHat)
        {
            HatOverlay->AttachToComponent(HardHat, FAttachmentTransformRules::KeepRelativeTransform);
        }
        HatOverlay->SetRelativeTransform(FTransform::Identity);
        HatOverlay->SetStaticMesh(OverlayMesh);
        HatOverlay->SetOwnerNoSee(bPiecesOwnerNoSee);
        HatOverlay->SetVisibility(true);
    }
    else if (HatOverlay)
    {
        HatOverlay->SetVisibility(false);
    }
}

// Does nothing for a piece that was never created. Number is not range checked, so callers must
// pass a valid index into Pieces.
void UZorvLookComponent::HidePiece(int32 Number)
{
    if (UStaticMeshComponent* Piece = Pieces[Number].Get())
    {
        Piece->SetVisibility(false);
    }
}

// Creates the component on first use, then gives it the mesh, bone and offset. Returns null, with
// the piece hidden, when Body has no bone of that name. Body must have a skeletal mesh, which
// ApplyLook checks beforehand.
UStaticMeshComponent* UZorvLookComponent::PlacePiece(int32 Number, UStaticMesh* Mesh, USkeletalMeshComponent* Body, FName Bone)
{
    const int32 BoneIndex = Body->GetBoneIndex(Bone);
    if (!Pieces[Number])
    {
        UStaticMeshComponent* Made = NewObject<UStaticMeshComponent>(GetOwner(), nullptr, FName(Str::Printf("LookPiece%d", Number)));
        Made->SetCollisionProfileName(FName("NoCollision"));
        Made->SetCanEverAffectNavigation(false);
        Made->SetOwnerNoSee(bPiecesOwnerNoSee);
        Made->SetVisibility(false);
        Made->SetupAttachment(Body);
        Made->RegisterComponent();
        Pieces[Number] = Made;
    }
    UStaticMeshComponent* Piece = Pieces[Number].Get();
    if (BoneIndex < 0)
    {
        Piece->SetVisibility(false);
        return nullptr;
    }
    Piece->SetStaticMesh(Mesh);
    if (Piece->GetAttachParent() != Body || Piece->GetAttachSocketName() != Bone)
    {
        Piece->AttachToComponent(Body, FAttachmentTransformRules::KeepRelativeTransform, Bone);
    }
    const TArray<FTransform> RefPose = Body->GetSkeletalMesh()->ComputeRefPose();
    // The inverse of the bone's reference transform cancels the bone's own offset, so a mesh
    // modelled in body space lands where it was modelled and then follows the bone. With an
    // unrotated bone at height 160, the offset is -160; when the bone rises to 170, the piece
    // rises by 10.
    Piece->SetRelativeTransform(RefPose[size_t(BoneIndex)].Inverse());
    Piece->SetOwnerNoSee(bPiecesOwnerNoSee);
    Piece->SetVisibility(true);
    // A cape hangs as cloth where it is seen; the rigid piece stays for far away.
    if (UZorvClothCape::IsCapeMesh(Piece))
    {
        UZorvClothCape::AttachToBody(Piece, Body);
    }
    return Piece;
}

// Slot name prefixes choose the colour: hair and skin slots follow the look, tint slots take the
// argument, and other slots keep their material.
void UZorvLookComponent::TintPiece(UStaticMeshComponent* Piece, const FLinearColor& Tint) const
{
    const UStaticMesh* Mesh = Piece->GetStaticMesh();
    if (!Mesh)
    {
        return;
    }
    const FLinearColor HairColor = ZorvLookCatalog::GetPaletteColor(EZorvLookPalette::HairColor, Look.HairColor);
    const FLinearColor SkinColor = ZorvLookCatalog::GetPaletteColor(EZorvLookPalette::Skin, Look.Skin);
    for (int32 Slot = 0; Slot < int32(Mesh->MaterialSlotNames.size()); ++Slot)
    {
        const FString Name = Mesh->MaterialSlotNames[size_t(Slot)].ToString();
        const FLinearColor* Color = StartsWithNoCase(Name, "M_Hair") ? &HairColor
                                    : StartsWithNoCase(Name, "M_Skin") ? &SkinColor
                                    : StartsWithNoCase(Name, "M_Tint") ? &Tint
                                                                        : nullptr;
        if (Color)
        {
            // The method is const, but a new instance needs a non-const owner, hence the cast.
            SlotInstance(Piece, Slot, const_cast<UZorvLookComponent*>(this))->SetVectorParameterValue(FName("Color"), *Color);
        }
    }
}

// A null row, a row without a mesh and a mesh that fails to load all hide the piece, so nothing
// from the previous look stays visible.
void UZorvLookComponent::ApplyPiece(int32 Number, const FZorvLookPiece* Row, USkeletalMeshComponent* Body)
{
    if (!Row || !Row->Mesh)
    {
        HidePiece(Number);
        return;
    }
    UStaticMesh* Mesh = ZorvLookCatalog::LoadLookMesh(Row->Mesh);
    if (!Mesh)
    {
        UE_LOG(LogZorvane, Verbose, "Look: %s not imported yet", Row->Mesh);
        HidePiece(Number);
        return;
    }
    UStaticMeshComponent* Piece = PlacePiece(Number, Mesh, Body, FName(Row->Socket ? Row->Socket : "head"));
    if (!Piece)
    {
        return;
    }
    AppliedPieces.push_back(Row);
    // The tint of the last shown row with this mesh (two face rows share one mask).
    FLinearColor Tint(1, 1, 1, 1);
    // The row just added is examined first, so its own tint wins if its Mesh matches the loaded
    // mesh's name, ignoring case. Without any match the tint stays white.
    for (auto It = AppliedPieces.rbegin(); It != AppliedPieces.rend(); ++It)
    {
        if ((*It)->Mesh && Str::EqualsIgnoreCase((*It)->Mesh, Mesh->GetName()))
        {
            Tint = ZorvLookCatalog::ToLinear((*It)->Tint);
            break;
        }
    }
    TintPiece(Piece, Tint);
}

// OutfitMeshes is a comma-separated list of mesh names, each with an optional "@bone".
// "Coat@spine,Hood" puts Coat on the bone spine as the first outfit piece and Hood on head as the
// second.
void UZorvLookComponent::ApplyOutfit(const FZorvLookPiece& Row, USkeletalMeshComponent* Body)
{
    const TArray<FString> Entries = Row.OutfitMeshes ? Str::Split(Row.OutfitMeshes, ",") : TArray<FString>();
    // Runs through all six pieces even for a shorter list, which hides leftovers of a previous
    // outfit. Entries after the sixth are ignored.
    for (int32 I = 0; I < 6; ++I)
    {
        const int32 Number = FirstOutfitPiece + I;
        if (I >= int32(Entries.size()))
        {
            HidePiece(Number);
            continue;
        }
        FString MeshName = Entries[size_t(I)];
        FString Bone = "head";
        if (const size_t At = MeshName.find('@'); At != FString::npos)
        {
            Bone = MeshName.substr(At + 1);
            MeshName = MeshName.substr(0, At);
        }
        UStaticMesh* Mesh = ZorvLookCatalog::LoadLookMesh(MeshName);
        UStaticMeshComponent* Piece = Mesh ? PlacePiece(Number, Mesh, Body, FName(Bone)) : nullptr;
        if (!Piece)
        {
            HidePiece(Number);
            continue;
        }
        TintPiece(Piece, ZorvLookCatalog::ToLinear(Row.Tint));
    }
}

// Dresses the same body again from the stored look; without a look or a body it does nothing.
void UZorvLookComponent::Reapply()
{
    if (bHasLook && BodyMesh.Get())
    {
        ApplyLook(Look, BodyMesh.Get(), HardHatMesh.Get());
    }
}

void UZorvLookComponent::SetPiecesOwnerNoSee(bool bOwnerNoSee)
{
    // Stored as well as applied, because pieces and the overlay created later read this flag. The
    // hard hat component itself is not changed here.
    bPiecesOwnerNoSee = bOwnerNoSee;
    for (const TObjectPtr<UStaticMeshComponent>& Piece : Pieces)
    {
        if (Piece)
        {
            Piece->SetOwnerNoSee(bOwnerNoSee);
        }
    }
    if (HatOverlay)
    {
        HatOverlay->SetOwnerNoSee(bOwnerNoSee);
    }
}

// Answers with what is visible now, not what the look asks for, so a suppressed or hidden piece
// gives null.
UStaticMesh* UZorvLookComponent::GetPieceMesh(EZorvLookSlot Slot) const
{
    auto Shown = [](const UStaticMeshComponent* C) { return C && C->IsVisible() ? C->GetStaticMesh() : nullptr; };
    // A visible hard hat wins; otherwise the code falls through to piece 3, where the other hats
    // are shown.
    if (Slot == EZorvLookSlot::Hat)
    {
        if (UStaticMesh* Hat = Shown(HardHatMesh.Get()))
        {
            return Hat;
        }
    }
    if (Slot == EZorvLookSlot::Outfit)
    {
        // Only the first outfit piece is asked, so the result is null when that one is hidden,
        // even if later ones show.
        return Shown(Pieces[FirstOutfitPiece].Get());
    }
    // Relies on enum values 0 to 5 matching the piece numbers ApplyLook passes to ApplyPiece;
    // change both together.
    const int32 Number = int32(Slot);
    return Number >= 0 && Number < 6 ? Shown(Pieces[Number].Get()) : nullptr;
}
