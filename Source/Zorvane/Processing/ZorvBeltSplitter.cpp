/*
 * Takes parcels of bulk material into a small queue and feeds them out through a left and a right
 * outlet at the kit's rate. AddBulk fills the back of Held, and Tick empties it from the front,
 * choosing a side by filter or by turns and spending a litre budget that grows with time. Both run
 * on the server; the filter and the counters replicate, so lamp and status text can follow them
 * elsewhere. The settings methods write and read the same state as key=value text, and
 * OnRep_Source rebuilds looks and power draw from the kit.
 */
#include "Zorvane/Processing/ZorvBeltSplitter.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/Character.h"
#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvWorker.h"
#include "Zorvane/Items/ZorvWorkerSite.h"
#include "Zorvane/Processing/ZorvBeltKind.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Processing/ZorvConveyor.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

ZCLASS_IMPL(AZorvBeltSplitter)

#define LOCTEXT_NAMESPACE "ZorvBelts"

namespace
{
// The draw until OnRep_Source finds a kit with a positive BeltPowerKW of its own.
constexpr float DefaultPowerKW = 0.3f;
// An outlet target must be nearer than this; exactly 80 cm away is already out of reach.
constexpr float TargetReachCm = 80.f;

// A bucket of a material in Worker's active slot, or none.
UZorvResourceDef* BucketResource(IZorvWorker* Worker)
{
    const UZorvInventoryComponent* Hotbar = Worker ? Worker->GetHotbar() : nullptr;
    if (!Hotbar)
    {
        return nullptr;
    }
    const FZorvItemInstance& Item = Hotbar->GetActiveItem();
    const UZorvToolDef* Tool = Item.Tool.Get();
    // An empty bucket counts as no bucket, so pressing E with one in hand cycles the modes instead
    // of choosing a material.
    return Tool && Tool->ToolClass == EZorvToolClass::Container && Item.Resource && Item.Amount > 0.f ? Item.Resource.Get() : nullptr;
}
} // namespace

AZorvBeltSplitter::AZorvBeltSplitter()
{
    BoxSizeCm = FVector(100.0, 130.0, 90.0);
    PowerDemandKW = DefaultPowerKW;
    // The lamp has no mesh yet: OnRep_Source gives it a dome and a place, or hides it.
    Lamp = CreateDefaultSubobject<UStaticMeshComponent>("Lamp");
    Lamp->SetupAttachment(Mesh.Get());
    Lamp->SetMobility(EComponentMobility::Movable);
    // The placeable's body box is what a look at the splitter finds.
    Lamp->SetCollisionProfileName(FName("NoCollision"));
}

void AZorvBeltSplitter::DeclareProperties(TPropertyBuilder<AZorvBeltSplitter>& P)
{
    // The filter and the counters travel to clients, but Held does not, so HeldLitres,
    // CanAcceptBulk and CanPickUp give a meaningful answer only on the server.
    ZPROP(P, FilterMode).Replicated();
    ZPROP(P, FilterResource).Replicated();
    ZPROP(P, LitresLeft).Replicated();
    ZPROP(P, LitresRight).Replicated();
    ZPROP(P, BufferLitres).Edit();
}

float AZorvBeltSplitter::Rate() const { return UZorvBeltKind::RateOf(SourceTool.Get()); }

float AZorvBeltSplitter::HeldLitres() const
{
    float Sum = 0.f;
    for (const FZorvParcel& Load : Held)
    {
        Sum += Load.Litres;
    }
    return Sum;
}

// Every category but Common counts as ore; null is not ore.
bool AZorvBeltSplitter::IsOre(const UZorvResourceDef* Resource) { return Resource && Resource->Category != EZorvResourceCategory::Common; }

bool AZorvBeltSplitter::MatchesFilter(const UZorvResourceDef* Resource) const
{
    // Null has to be refused before the switch, because IsOre is false for null and mode 2 would
    // otherwise report a match.
    if (!Resource)
    {
        return false;
    }
    switch (FilterMode)
    {
    case 1:
        return IsOre(Resource);
    case 2:
        return !IsOre(Resource);
    case 3:
        return FilterResource && FilterResource.Get() == Resource;
    default:
        return false;
    }
}

FText AZorvBeltSplitter::GetFilterText() const
{
    switch (FilterMode)
    {
    case 1:
        return LOCTEXT("FOre", "all ore left, waste right");
    case 2:
        return LOCTEXT("FWaste", "all waste left, ore right");
    case 3:
        return FText::Format(LOCTEXT("FRes", "{0} left, the rest right"), FilterResource ? FilterResource->DisplayName : FText());
    default:
        return LOCTEXT("FNone", "alternating left / right");
    }
}

FVector AZorvBeltSplitter::GetOutletPoint(bool bLeft) const
{
    // Local space: 100 cm ahead of the actor's origin, 90 cm up and 45 cm to either side, negative
    // Y being left. The transform makes it follow the actor's rotation.
    return GetActorTransform().TransformPosition(FVector(100.0, bLeft ? -45.0 : 45.0, 90.0));
}

AActor* AZorvBeltSplitter::FindOutputTarget(bool bLeft) const
{
    UWorld* World = GetWorld();
    if (!World)
    {
        return nullptr;
    }
    const FVector P = GetOutletPoint(bLeft);
    // Belts are measured from the outlet itself, other containers from a point 60 cm further on,
    // since their origin lies somewhere inside their body.
    const FVector Ahead = P + GetActorForwardVector() * 60.0;
    AActor* Best = nullptr;
    double BestDistance = TargetReachCm;
    for (AActor* Actor : TActorRange<AActor>(World))
    {
        // Loose piles are never targets; material for the ground goes through SpawnOrTopUp in
        // SendToOutlet instead.
        if (Actor == this || Actor->IsActorBeingDestroyed() || Cast<AZorvPileActor>(Actor) || !dynamic_cast<IZorvBulkContainer*>(Actor))
        {
            continue;
        }
        double Distance = 0.0;
        if (const AZorvConveyor* Belt = Cast<AZorvConveyor>(Actor))
        {
            // Measured in full 3D to a point 10 cm along the belt, or to its end if it is shorter,
            // so a belt counts only when its start is near the outlet.
            Distance = FVector::Dist(P, Belt->GetLocationAtDistance(std::min(10.f, Belt->GetLength())));
        }
        else
        {
            const FVector At = Actor->GetActorLocation();
            // The distance below ignores height, so this window does that part: with the outlet at
            // Z 90, origins from -260 to 240 qualify.
            if (At.Z > P.Z + 150.0 || At.Z < P.Z - 350.0)
            {
                continue;
            }
            Distance = FVector::Dist2D(Ahead, At);
        }
        // Strictly less, so of two equally near actors the one visited first stays chosen.
        if (Distance < BestDistance)
        {
            BestDistance = Distance;
            Best = Actor;
        }
    }
    return Best;
}

// Load is left unchanged; the caller takes the returned litres off it, off the budget and onto a
// counter. A target that refuses gives 0 and nothing spills: only an outlet with no target drops
// onto the ground.
float AZorvBeltSplitter::SendToOutlet(const FZorvParcel& Load, bool bLeft)
{
    const float Amount = std::min(Load.Litres, SendBudgetLitres);
    if (!(Amount > 0.f))
    {
        return 0.f;
    }
    // The targets are weak pointers, so one destroyed since the last search reads as null and the
    // outlet pours onto the ground until a search finds another.
    if (AActor* Target = (bLeft ? LeftTarget : RightTarget).Get())
    {
        IZorvBulkContainer* Container = dynamic_cast<IZorvBulkContainer*>(Target);
        return Container ? std::max(0.f, Container->AddBulk(Load.Resource.Get(), Amount, nullptr)) : 0.f;
    }
    AZorvPileActor::SpawnOrTopUp(GetWorld(), Load.Resource.Get(), Amount, GetOutletPoint(bLeft) + GetActorForwardVector() * 40.0, true);
    return Amount;
}

void AZorvBeltSplitter::Tick(float DeltaSeconds)
{
    AZorvPoweredPlaceable::Tick(DeltaSeconds);
    // Lamp and belt animation come before the authority check because clients have to draw them
    // too.
    UpdateLamp();
    // The speed is written only when power flips. Whatever else changes the rate must reset
    // bWasPowered, as OnRep_Source does, or the old speed stays.
    if (bPowered != bWasPowered)
    {
        bWasPowered = bPowered;
        ZorvBelts::SetSpeedParam(AnimMids, bPowered ? Rate() / 0.3f : 0.f);
    }
    if (!HasAuthority())
    {
        return;
    }
    if (!bPowered || Held.empty())
    {
        // Dropping the budget keeps an idle or unpowered splitter from saving up litres and
        // releasing them in one burst later.
        SendBudgetLitres = 0.f;
        return;
    }
    // A search walks every actor in the world, so it runs about once a second, and only while
    // there is material to send.
    TargetSearchTimer -= DeltaSeconds;
    if (TargetSearchTimer <= 0.f)
    {
        TargetSearchTimer = 1.f;
        LeftTarget = FindOutputTarget(true);
        RightTarget = FindOutputTarget(false);
    }
    // Unspent budget carries over, which lets slow rates add up over frames; the cap limits the
    // burst after a blocked outlet clears. At 6 litres a second a 0.1 s frame adds 0.6.
    SendBudgetLitres = std::min(SendBudgetLitres + Rate() * DeltaSeconds, BudgetCapLitres);
    bool bChanged = false;
    // One pass sends at most one load, or as much of it as the budget allows: with 4 litres of
    // budget a 15-litre load shrinks to 11 and the loop ends.
    for (int32 Attempt = 0; Attempt < MaxSendsPerFrame && !Held.empty() && SendBudgetLitres > 0.f; ++Attempt)
    {
        FZorvParcel& Load = Held.front();
        bool bLeft = FilterMode == 0 ? bSendLeftNext : MatchesFilter(Load.Resource.Get());
        float Sent = SendToOutlet(Load, bLeft);
        if (!(Sent > 0.f))
        {
            // A filtered load never takes the wrong side. It waits at the front and holds back
            // everything behind it, while in alternating mode the other outlet is tried.
            if (FilterMode != 0)
            {
                break;
            }
            bLeft = !bLeft;
            Sent = SendToOutlet(Load, bLeft);
            if (!(Sent > 0.f))
            {
                break;
            }
        }
        (bLeft ? LitresLeft : LitresRight) += Sent;
        SendBudgetLitres -= Sent;
        Load.Litres -= Sent;
        bChanged = true;
        // The remainder at or below EmptyLitres goes with the load, so crumbs do not use up sends.
        // Load refers into Held and must not be used after the erase.
        if (Load.Litres <= AZorvConveyor::EmptyLitres)
        {
            Held.erase(Held.begin());
            // The turn passes only when a load is finished, so a load split over several frames
            // keeps its preferred side. bLeft is the side really used: if left refused and right
            // took the last of it, the next load tries left.
            bSendLeftNext = !bLeft;
        }
    }
    if (bChanged)
    {
        ForceNetUpdate();
    }
}

// --- Bulk container ---

bool AZorvBeltSplitter::CanAcceptBulk(UZorvResourceDef* Resource) const { return Resource && HeldLitres() < BufferLitres - 0.5f; }

// Returns the litres taken; the caller keeps the rest. CanAcceptBulk wants more than half a litre
// of room, but an accepted delivery may fill the intake to the brim: with 29 of 30 held, an offer
// of 5 gives 1, and with 29.6 held it gives 0.
float AZorvBeltSplitter::AddBulk(UZorvResourceDef* Resource, float Litres, IZorvWorker* Instigator)
{
    (void)Instigator;
    if (!HasAuthority() || !(Litres > 0.f) || !std::isfinite(Litres) || !CanAcceptBulk(Resource))
    {
        return 0.f;
    }
    const float Taken = std::min(Litres, BufferLitres - HeldLitres());
    float Rest = Taken;
    // Only the newest load may be topped up, which keeps the order of arrival. With 12 litres of
    // the same material at the back, 5 more become 3 on top and a new load of 2.
    if (!Held.empty() && Held.back().Resource.Get() == Resource && Held.back().Litres < LoadLitres)
    {
        const float Top = std::min(LoadLitres - Held.back().Litres, Rest);
        Held.back().Litres += Top;
        Rest -= Top;
    }
    if (Rest > 0.f)
    {
        // The rest goes in as one load, even above LoadLitres: 25 litres into an empty intake make
        // a single load of 25.
        Held.push_back(FZorvParcel{Resource, Rest, 0.f, 0});
    }
    return Taken;
}

FText AZorvBeltSplitter::GetBulkDescription() const
{
    const UZorvToolDef* Kit = SourceTool.Get();
    return FText::Format(LOCTEXT("SplDesc", "{0} - {1} clods/min: {2}{3}. Sent {4} clods left, {5} right"),
                         Kit ? Kit->DisplayName : LOCTEXT("Splitter", "Belt Splitter"), ZorvBelts::ClodsPerMinuteText(Rate()), GetFilterText(),
                         bPowered ? FText() : LOCTEXT("SplNoPower", " - NO POWER"), ZorvBelts::ClodCount(LitresLeft),
                         ZorvBelts::ClodCount(LitresRight));
}

// --- Interactable ---

FText AZorvBeltSplitter::GetPromptText(IZorvWorker* Viewer) const
{
    return FText::Format(LOCTEXT("SplPrompt", "{0}  [E] change filter (hold a bucket of a material to filter it)  [crouch + E] pick up{1}"),
                         GetBulkDescription(), ZorvBelts::GetUpgradeHint(this, Viewer));
}

void AZorvBeltSplitter::CycleFilter(IZorvWorker* Worker)
{
    UZorvResourceDef* Bucket = BucketResource(Worker);
    // Pressing E again with the bucket already chosen falls through to the cycle, so the same
    // bucket can also leave the material filter.
    if (Bucket && !(FilterMode == 3 && FilterResource.Get() == Bucket))
    {
        FilterMode = 3;
        FilterResource = Bucket;
        return;
    }
    FilterResource = nullptr;
    // Runs 0, 1, 2, 0. From the material filter it goes to 1, as (3 + 1) % 3 = 1; mode 3 is
    // reached only with a bucket.
    FilterMode = uint8((FilterMode + 1) % 3);
}

void AZorvBeltSplitter::Interact(IZorvWorker* Worker)
{
    if (!HasAuthority() || !Worker || IsActorBeingDestroyed())
    {
        return;
    }
    // A worker that is not an ACharacter cannot crouch here, so it always changes the filter.
    if (const ACharacter* Body = dynamic_cast<const ACharacter*>(Worker); Body && Body->bIsCrouched)
    {
        AZorvPoweredPlaceable::Interact(Worker);
        return;
    }
    // The filter changes first, because the message below reads it back through GetFilterText.
    CycleFilter(Worker);
    ForceNetUpdate();
    Worker->ClientMessage(FText::Format(LOCTEXT("SplSet", "Splitter: {0}."), GetFilterText()));
}

// --- Placeable ---

bool AZorvBeltSplitter::TryApplyKit(UZorvToolDef* Kit, AZorvCharacter* By)
{
    return ZorvBelts::ApplyKitUpgrade(this, Kit, dynamic_cast<IZorvWorker*>(By));
}

FString AZorvBeltSplitter::CaptureFilterSettings() const
{
    return Str::Printf("mode=%d;filter=%s", int32(FilterMode), FilterResource ? FilterResource->ResourceId.ToString().c_str() : "");
}

// A key that is absent leaves its field as it was; a filter key with an empty value clears the
// material.
void AZorvBeltSplitter::ApplyFilterSettings(const TMap<FString, FString>& Settings)
{
    if (const auto Mode = Settings.find(FString("mode")); Mode != Settings.end())
    {
        // Clamped before narrowing, since 256 would otherwise wrap to 0 in a uint8. "7" becomes 3,
        // "-2" becomes 0, and text without a number reads as 0.
        FilterMode = uint8(std::clamp<long>(std::strtol(Mode->second.c_str(), nullptr, 10), 0, 3));
    }
    if (const auto Filter = Settings.find(FString("filter")); Filter != Settings.end())
    {
        const UZorvContentRegistry* Registry = ZorvWorkerSite::Content(this);
        FilterResource = Filter->second.empty() || !Registry ? nullptr : Registry->FindResource(FName(Filter->second));
    }
    // Mode 3 without a material would match nothing and send everything right, so it falls back to
    // alternating. This has to come after both keys are read.
    if (FilterMode == 3 && !FilterResource)
    {
        FilterMode = 0;
    }
}

FString AZorvBeltSplitter::CaptureSettings() const
{
    FString Text = AZorvPoweredPlaceable::CaptureSettings();
    Text += (Text.empty() ? "" : ";") + CaptureFilterSettings();
    FString Intake;
    for (const FZorvParcel& Load : Held)
    {
        // ApplySettings turns down such loads with a warning, so they are not written in the first
        // place.
        if (Load.Resource && Load.Litres > AZorvConveyor::EmptyLitres)
        {
            Intake += Str::Printf("%s%s:%.3f", Intake.empty() ? "" : "|", Load.Resource->ResourceId.ToString().c_str(), Load.Litres);
        }
    }
    // Without a held key ApplySettings does not touch the intake, so an empty one is simply left
    // out of the text.
    if (!Intake.empty())
    {
        Text += ";held=" + Intake;
    }
    return Text + ";" + CaptureCounterSettings();
}

FString AZorvBeltSplitter::CaptureCounterSettings() const { return Str::Printf("ll=%.3f;lr=%.3f", LitresLeft, LitresRight); }

void AZorvBeltSplitter::ApplyCounterSettings(const TMap<FString, FString>& Settings)
{
    const auto ReadCounter = [&Settings](const char* Key, float& Out) {
        if (const auto Found = Settings.find(FString(Key)); Found != Settings.end())
        {
            const float Value = std::strtof(Found->second.c_str(), nullptr);
            // Infinite, NaN and negative values become 0, so the counters stay finite and never
            // start below zero.
            Out = std::isfinite(Value) ? std::max(0.f, Value) : 0.f;
        }
    };
    ReadCounter("ll", LitresLeft);
    ReadCounter("lr", LitresRight);
}

void AZorvBeltSplitter::ApplySettings(const TMap<FString, FString>& Settings)
{
    AZorvPoweredPlaceable::ApplySettings(Settings);
    ApplyFilterSettings(Settings);
    ApplyCounterSettings(Settings);
    const auto Found = Settings.find(FString("held"));
    const UZorvContentRegistry* Registry = ZorvWorkerSite::Content(this);
    if (Found == Settings.end() || !Registry)
    {
        return;
    }
    // The saved intake replaces the present one, and Room then counts down so that the total stays
    // within BufferLitres.
    Held.clear();
    float Room = BufferLitres;
    for (const FString& Part : Str::Split(Found->second, "|"))
    {
        const TArray<FString> Fields = Str::Split(Part, ":");
        UZorvResourceDef* Resource = Fields.size() == 2 ? Registry->FindResource(FName(Fields[0])) : nullptr;
        const float Litres = Fields.size() == 2 ? std::strtof(Fields[1].c_str(), nullptr) : 0.f;
        if (!Resource || !std::isfinite(Litres) || !(Litres > AZorvConveyor::EmptyLitres) || !(Room > 0.f))
        {
            UE_LOG(LogZorvane, Warning, "A saved splitter dropped an unreadable intake load '%s'.", Str::StripControlChars(Part).c_str());
            continue;
        }
        // Oldest first, as saved. With 30 litres of room, saved loads of 20 and 15 come back as 20
        // and 10, and a third is dropped because Room is 0.
        Held.push_back(FZorvParcel{Resource, std::min(Litres, Room), 0.f, 0});
        Room -= Held.back().Litres;
    }
}

void AZorvBeltSplitter::OnRep_Source()
{
    AZorvPoweredPlaceable::OnRep_Source();
    UStaticMeshComponent* Body = Mesh.Get();
    UStaticMesh* Own = LoadPropMesh("SM_BeltSplitter");
    if (Body && Own)
    {
        // The splitter's own housing is built to its placed size; the carried kit would have to
        // be stretched to it.
        Body->SetStaticMesh(Own);
        Body->SetRelativeScale3D(FVector(1.0, 1.0, 1.0));
        FitBodyToMesh();
        // Its steel and its flap wear their own materials, not the paint of the first slot.
        const char* SlotMaterials[] = {"MI_SteelDark", "MI_SafetyYellow"};
        for (int32 Slot = 1; Slot <= 2; ++Slot)
        {
            if (UMaterialInterface* Material = LoadPropMaterial(SlotMaterials[Slot - 1]))
            {
                Body->SetMaterial(Slot, Material);
            }
        }
    }
    else if (Body && Body->GetStaticMesh() && Body->GetStaticMesh() != DefaultCubeMesh())
    {
        // Without the splitter's own housing, the mesh already on the body is stretched to shape,
        // unless it is the default cube, which keeps its scale.
        Body->SetRelativeScale3D(FVector(0.5, 1.65, 1.0));
    }
    if (UStaticMeshComponent* Light = Lamp.Get())
    {
        // The lamp's position below is fixed for the splitter's own housing, so it is hidden when
        // that mesh did not load.
        UStaticMesh* Dome = Own ? LoadPropMesh("SM_BeltFilterLamp") : nullptr;
        Light->SetVisibility(Dome != nullptr);
        if (Dome)
        {
            Light->SetStaticMesh(Dome);
            Light->SetRelativeLocation(FVector(-38.0, -50.0, 151.0));
        }
    }
    PrepareLamp();
    if (const UZorvToolDef* Kit = SourceTool.Get(); Kit && Kit->BeltPowerKW > 0.f)
    {
        PowerDemandKW = Kit->BeltPowerKW;
    }
    // Comes after the mesh and slot materials are set, so the tier look is applied to the final
    // body.
    ZorvBelts::ApplyTierMaterials(Body, SourceTool.Get(), AnimMids);
    ZorvBelts::SetSpeedParam(AnimMids, 0.f);
    // Agrees with the speed of 0 just set: the next powered Tick sees a change and starts the
    // animation at the new kit's rate.
    bWasPowered = false;
}

bool AZorvBeltSplitter::CanPickUp(AZorvCharacter* By) const
{
    (void)By;
    // Anything still in the intake blocks the pickup, so its material is not lost with the
    // splitter.
    return Held.empty();
}

void AZorvBeltSplitter::PrepareLamp()
{
    UStaticMeshComponent* Light = Lamp.Get();
    if (!Light)
    {
        return;
    }
    UMaterialInterface* Steel = LoadPropMaterial("MI_SteelDark");
    LampMID = Steel ? UMaterialInstanceDynamic::Create(Steel, this) : nullptr;
    if (UMaterialInstanceDynamic* Mid = LampMID.Get())
    {
        Light->SetMaterial(0, Mid);
    }
    // No FilterMode equals -1, so UpdateLamp cannot return early and paints the fresh material.
    LampMode = -1;
    UpdateLamp();
}

void AZorvBeltSplitter::UpdateLamp()
{
    // The material is compared too, because going from one bucket's material to another leaves the
    // mode at 3.
    if (int32(FilterMode) == LampMode && FilterResource.Get() == LampResource.Get())
    {
        return;
    }
    // Checked before the mode is recorded, so a lamp without a material is not taken for lit and
    // is tried again on the next call.
    UMaterialInstanceDynamic* Mid = LampMID.Get();
    if (!Mid)
    {
        return;
    }
    LampMode = int32(FilterMode);
    LampResource = FilterResource.Get();
    // Grey also covers mode 3 while its material is not known.
    FLinearColor Colour(0.55f, 0.55f, 0.55f, 1.f);
    if (FilterMode == 1)
    {
        Colour = FLinearColor(1.0f, 0.62f, 0.08f, 1.f);
    }
    else if (FilterMode == 2)
    {
        Colour = FLinearColor(0.32f, 0.18f, 0.07f, 1.f);
    }
    else if (FilterMode == 3 && FilterResource)
    {
        Colour = FilterResource->PileColor;
    }
    Mid->SetVectorParameterValue(FName("BaseColor"), Colour);
    Mid->SetVectorParameterValue(FName("EmissiveColor"), Colour);
    Mid->SetScalarParameterValue(FName("EmissiveStrength"), 1.2f);
    // The renderer's own names for the same look.
    Mid->SetVectorParameterValue(FName("Color"), Colour);
    // This name has no separate strength, so the 1.2 is multiplied in: amber becomes 1.2, 0.744,
    // 0.096.
    Mid->SetVectorParameterValue(FName("Emissive"), FLinearColor(Colour.R * 1.2f, Colour.G * 1.2f, Colour.B * 1.2f, 1.f));
}

#undef LOCTEXT_NAMESPACE
