// The mine cart as players and machines see it: the [E] actions, the prompt and the status
// line, the load it carries and tips at the end of the line, the bumps, the rolling sound, the
// runaway warning and the settings text.

#include "Zorvane/Rails/ZorvMineCart.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Audio/AudioComponent.h"
#include "Engine/Audio/SoundWave.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/FX/ZorvFXSubsystem.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Rails/ZorvRail.h"
#include "Zorvane/Shift/ZorvWorkingDay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#define LOCTEXT_NAMESPACE "ZorvRail"

namespace
{
FText ResourceName(const UZorvResourceDef* Resource) { return Resource ? Resource->DisplayName : FText(); }

bool BeginsWithNoCase(const FString& Text, const char* Prefix) { return Str::StartsWith(Text, Prefix, ESearchCase::IgnoreCase); }
} // namespace

// A clod is 12 litres, rounded to the nearest whole one, and any load above 0.01 L counts as at
// least one, so a small remainder still shows. 5 L gives 1, 17 L gives 1 and 18 L gives 2.
int32 AZorvMineCart::ClodCount(float Litres)
{
    if (Litres <= 0.01f)
    {
        return 0;
    }
    return std::max(1, int32(std::floor(Litres / 12.f + 0.5f)));
}

// --- [E] ---

void AZorvMineCart::Interact(IZorvWorker* Worker)
{
    if (!HasAuthority() || IsActorBeingDestroyed())
    {
        return;
    }
    // A worker that is not a character leaves By null: the crouch actions are then skipped and a
    // push goes forward along the track.
    AZorvCharacter* By = dynamic_cast<AZorvCharacter*>(Worker);
    if (By && By->bIsCrouched)
    {
        // Crouch+E on a powered cart that is not holding flips how it treats switches. In the
        // other crouched cases the press tries to pick the cart up, and when that is refused it
        // falls through to the plain [E] handling below.
        if (bPowered && !bHold && !bOnCage && !Winch.Get())
        {
            bWorkSwitches = !bWorkSwitches;
            ForceNetUpdate();
            return;
        }
        if (CanPickUp(By))
        {
            AZorvPoweredPlaceable::Interact(Worker);
            return;
        }
    }
    if (Winch.Get())
    {
        return;
    }
    const AZorvRail* Rail = Segment.Get();
    const FVector T = Rail ? Rail->GetDirectionAtDistance(Distance) : GetActorForwardVector();
    // The push goes away from the player: the sign of the cart-minus-player offset along the track
    // picks the direction. With the track along +X, the cart at 0 and the player at -100, the dot
    // product is +100 and D is 1; from the other side it is -1.
    const int32 D = !By || ((GetActorLocation() - By->GetActorLocation()) | T) >= 0.0 ? 1 : -1;
    const bool bRunning = ShuttleDir != 0 || std::fabs(Speed) > 1.f;
    if (bPowered && !bOnCage && !bHold && bRunning)
    {
        // Hold is set along with the brake, so the next press no longer matches this branch and
        // goes on to PushFrom, which is the "go" the prompt offers.
        bBrake = true;
        bHold = true;
        ShuttleDir = 0;
        ForceNetUpdate();
        return;
    }
    // A hand cart that rolls takes the first press as brake on. With the brake already on, a press
    // above 30 releases it again, while at 30 or less it falls through and pushes the cart.
    if (!bPowered && !bOnCage && std::fabs(Speed) > 1.f)
    {
        if (!bBrake)
        {
            bBrake = true;
            ForceNetUpdate();
            return;
        }
        if (std::fabs(Speed) > 30.f)
        {
            bBrake = false;
            ForceNetUpdate();
            return;
        }
    }
    PushFrom(D, By);
}

void AZorvMineCart::PushFrom(int32 Dir, AZorvCharacter* By)
{
    if (!HasAuthority())
    {
        return;
    }
    ResnapToTrack(Dir);
    // The pusher may be null here; the time is stamped either way, and is 0 without a world.
    LastPusher = By;
    const UWorld* World = GetWorld();
    LastPushTime = World ? World->GetTimeSeconds() : 0.0;
}

bool AZorvMineCart::CanPickUp(AZorvCharacter* By) const
{
    (void)By;
    // The load is compared with exactly zero. That works because TakeBulk and UnloadAtEnd set
    // remainders of 0.01 L or less to 0; a leftover trace would otherwise keep an emptied cart
    // from being picked up.
    return LoadLitres <= 0.f && std::fabs(Speed) <= 1.f && !bOnCage && !Winch.Get();
}

FText AZorvMineCart::GetPromptText(IZorvWorker* Viewer) const
{
    (void)Viewer;
    FString Action;
    // The winch and holding cases are recognised by the opening words of StatusText, so the texts
    // in UpdateStatus and these prefixes must change together. The "On the" test further down
    // likewise covers both the winch and the cage.
    if (BeginsWithNoCase(StatusText, "On the winch"))
    {
        Action = "- the winch has it";
    }
    else if (bPowered)
    {
        Action = bHold || BeginsWithNoCase(StatusText, "Powered - holding") ? "go" : "stop";
    }
    else
    {
        Action = Direction != 0 && !bBrake ? "brake" : "push";
    }
    FString Extra;
    if (bPowered && !bHold)
    {
        Extra = bWorkSwitches ? "  [crouch+E] switches: it takes turns (throws them)" : "  [crouch+E] switches: it follows the lever";
    }
    else if (LoadLitres <= 0.f && Direction == 0 && !BeginsWithNoCase(StatusText, "On the"))
    {
        Extra = "  [crouch+E] pick up";
    }
    return FText::FromString(
        Str::Printf("%s - %s  [E] %s%s", GetBulkDescription().ToString().c_str(), StatusText.c_str(), Action.c_str(), Extra.c_str()));
}

// --- Status ---

void AZorvMineCart::SetStatus(const FString& Status)
{
    if (StatusText != Status)
    {
        StatusText = Status;
    }
}

// The first match wins: winch, cage, power, then speed, then the reason for the last stop. A
// powered cart therefore does not read "RUNAWAY!" at any speed, and StopReason shows only once a
// hand cart has slowed to 1 or less. A speed of exactly 500 still reads "Rolling".
void AZorvMineCart::UpdateStatus()
{
    const float Moving = std::fabs(Speed);
    if (Winch.Get())
    {
        SetStatus("On the winch rope");
    }
    else if (bOnCage)
    {
        SetStatus("On the cage");
    }
    else if (bPowered && !bHold)
    {
        SetStatus(ShuttleDir != 0 ? "Powered - shuttling" : "Powered - waiting at the end of the line");
    }
    else if (bPowered)
    {
        SetStatus("Powered - holding (E to go)");
    }
    else if (Moving > 500.f)
    {
        SetStatus("RUNAWAY!");
    }
    else if (Moving > 1.f)
    {
        SetStatus(bBrake ? "Braking" : "Rolling");
    }
    else if (!StopReason.empty())
    {
        SetStatus(StopReason);
    }
    else
    {
        SetStatus(bBrake ? "Parked, brake on - E to push" : "Stopped - E to push");
    }
}

// Warns about a loaded cart above 500 that is off the winch, with more than 20 seconds between two
// warnings. An empty cart raises none.
void AZorvMineCart::WarnRunaway()
{
    const UWorld* World = GetWorld();
    const double Now = World ? World->GetTimeSeconds() : 0.0;
    if (std::fabs(Speed) <= 500.f || LoadLitres <= 0.f || Winch.Get() || Now - LastRunawayTime <= 20.0)
    {
        return;
    }
    // The time is stamped before the working day is looked up, so the pause starts even when there
    // is no day to post to.
    LastRunawayTime = Now;
    if (IZorvWorkingDay* Day = IZorvWorkingDay::FindSite(World))
    {
        const FString What = LoadResource ? LoadResource->DisplayName.ToString() : FString("spoil");
        Day->PostEvent(Str::Printf("RUNAWAY CART! %d clods of %s heading down the line on its own.", ClodCount(LoadLitres), What.c_str()));
    }
}

// --- Load ---

bool AZorvMineCart::CanAcceptBulk(UZorvResourceDef* Resource) const
{
    if (LoadLitres >= CapacityLitres)
    {
        return false;
    }
    // An empty cart takes any resource; a loaded one only more of the same, since a single
    // LoadResource describes the whole load.
    return LoadLitres <= 0.f || Resource == LoadResource.Get();
}

// Returns the litres really taken, which can be less than offered: with 10 L of room, an offer of
// 25 returns 10 and the caller keeps 15. A refusal returns 0 and changes nothing.
float AZorvMineCart::AddBulk(UZorvResourceDef* Resource, float Litres, IZorvWorker* Instigator)
{
    (void)Instigator;
    // The finite test is needed besides the sign test: NaN <= 0 is false, and std::min below would
    // then return the free room and fill the cart from nothing.
    if (!HasAuthority() || !Resource || !std::isfinite(Litres) || Litres <= 0.f || !CanAcceptBulk(Resource))
    {
        return 0.f;
    }
    LoadResource = Resource;
    const float Taken = std::min(CapacityLitres - LoadLitres, Litres);
    LoadLitres += Taken;
    // Called directly so the heap on this side follows the new load at once; TakeBulk and
    // UnloadAtEnd do the same.
    OnRep_Load();
    ForceNetUpdate();
    return Taken;
}

// Returns the litres handed over, at most what is loaded. OutResource is written only when
// something is taken, so after a return of 0 it still holds the caller's value.
float AZorvMineCart::TakeBulk(UZorvResourceDef*& OutResource, float Litres, IZorvWorker* Instigator)
{
    (void)Instigator;
    if (!HasAuthority() || LoadLitres <= 0.f || !std::isfinite(Litres) || Litres <= 0.f)
    {
        return 0.f;
    }
    // Read before the load is reduced, because emptying the cart clears LoadResource a few lines
    // down.
    OutResource = LoadResource.Get();
    const float Taken = std::min(LoadLitres, Litres);
    LoadLitres -= Taken;
    // Float remainders of up to 0.01 L are dropped together with the resource, so the cart counts
    // as empty and can take another kind next.
    if (LoadLitres <= 0.01f)
    {
        LoadLitres = 0.f;
        LoadResource = nullptr;
    }
    OnRep_Load();
    ForceNetUpdate();
    return Taken;
}

UZorvResourceDef* AZorvMineCart::GetBulkResource() const { return LoadLitres > 0.f ? LoadResource.Get() : nullptr; }

FText AZorvMineCart::GetBulkDescription() const
{
    if (LoadLitres <= 0.f)
    {
        return FText::Format(LOCTEXT("CartEmpty", "Mine cart (empty, holds {0} clods)"), ClodCount(CapacityLitres));
    }
    // Both figures are rounded clods, so a nearly full cart can read as full: 115 L in a 120 L
    // cart shows 10/10.
    return FText::Format(LOCTEXT("CartLoad", "Mine cart: {0}/{1} clods of {2}"), ClodCount(LoadLitres), ClodCount(CapacityLitres),
                         ResourceName(LoadResource.Get()));
}

// Rebuilds the heap's look from load, resource and tip state alone, so it can be called repeatedly
// and after any change to one of them.
void AZorvMineCart::OnRep_Load()
{
    UStaticMeshComponent* Heap = LoadMesh.Get();
    if (!Heap)
    {
        return;
    }
    // The lower bound of 1 on the capacity keeps the division valid when it is zero.
    const float Fill = std::clamp(LoadLitres / std::max(CapacityLitres, 1.f), 0.f, 1.f);
    // The heap pours out with the tipped tub and shows again once it stands upright.
    const bool bShown = Fill > 0.f && LoadResource && TipSign == 0;
    Heap->SetVisibility(bShown, true);
    if (!bShown)
    {
        return;
    }
    Heap->SetRelativeLocation(FVector(0.0, 0.0, 37.5));
    // Only the height follows the load, from just above 0.3 for a trace to 1.3 when full; a
    // half-full cart gets 0.8.
    Heap->SetRelativeScale3D(FVector(1.15, 0.78, double(Fill) + 0.3));
    UMaterialInstanceDynamic* Tint = Cast<UMaterialInstanceDynamic>(Heap->GetMaterial(0));
    if (!Tint)
    {
        // The first call wraps the slot's material in an instance created for this cart, and later
        // calls find and reuse it. Colouring the shared material instead would tint other users of
        // it too.
        Tint = UMaterialInstanceDynamic::Create(Heap->GetMaterial(0), this);
        Heap->SetMaterial(0, Tint);
    }
    Tint->SetVectorParameterValue(FName("Color"), LoadResource->PileColor);
}

void AZorvMineCart::UnloadAtEnd(int32 EndSign)
{
    // Set ahead of the checks, so an empty cart also reports the end of the line; the text is
    // replaced below only when the load is gone completely.
    StopReason = "End of the line";
    const AZorvRail* Rail = Segment.Get();
    if (!(LoadLitres > 0.f) || !LoadResource || !Rail)
    {
        return;
    }
    // The point 1.2 m on, where the cart was heading: whatever takes its load within 2 m of it
    // gets it, nearest first. Spoil piles and other carts are not tipped into.
    const FVector Ahead = GetActorLocation() + Rail->GetDirectionAtDistance(Distance) * (double(EndSign) * 120.0);
    struct FCandidate
    {
        IZorvBulkContainer* Container;
        double Across;
    };
    TArray<FCandidate> Candidates;
    for (AActor* Actor : TActorRange<AActor>(GetWorld()))
    {
        IZorvBulkContainer* Container = dynamic_cast<IZorvBulkContainer*>(Actor);
        // Reach is measured in 3D, while the sort below uses the distance in plan, so height can
        // rule a container out but does not affect its rank.
        if (!Container || Actor == this || Actor->IsActorBeingDestroyed() || Cast<AZorvPileActor>(Actor) || Cast<AZorvMineCart>(Actor) ||
            FVector::Dist(Actor->GetActorLocation(), Ahead) >= 200.0 || !Container->CanAcceptBulk(LoadResource.Get()))
        {
            continue;
        }
        Candidates.push_back({Container, FVector::Dist2D(Actor->GetActorLocation(), Ahead)});
    }
    // The stable sort keeps containers at equal distance in the order the world listed them.
    std::stable_sort(Candidates.begin(), Candidates.end(), [](const FCandidate& A, const FCandidate& B) { return A.Across < B.Across; });
    const float Before = LoadLitres;
    for (const FCandidate& Candidate : Candidates)
    {
        // Each container is offered what the ones before it left: of 100 L, if the first takes 60,
        // the second is offered 40. What nobody takes stays in the cart.
        LoadLitres -= Candidate.Container->AddBulk(LoadResource.Get(), LoadLitres, nullptr);
        if (LoadLitres <= 0.01f)
        {
            LoadLitres = 0.f;
            LoadResource = nullptr;
            StopReason = "Unloaded at the end of the line";
            break;
        }
    }
    // The tub tips only if some load went over; with no taker the cart just stands there loaded.
    if (LoadLitres < Before)
    {
        StartTip(EndSign);
    }
    // StartTip refreshes the heap too, but only if it ran and its mesh loaded, so the refresh is
    // repeated here for the other cases.
    OnRep_Load();
    ForceNetUpdate();
}

void AZorvMineCart::StartTip(int32 EndSign)
{
    // Only the sign counts, and 0 is treated as forward.
    TipSign = EndSign < 0 ? -1 : 1;
    TipSeconds = TipShowSeconds;
    OnRep_Tip();
    ForceNetUpdate();
}

void AZorvMineCart::OnRep_Tip()
{
    UStaticMesh* Look = LoadPropMesh(TipSign == 0 ? "SM_MineCartBody" : (TipSign > 0 ? "SM_MineCartTipped" : "SM_MineCartTippedBack"));
    if (!Look || !Mesh)
    {
        return;
    }
    // Only the look changes: the body box keeps the upright cart's size.
    Mesh->SetStaticMesh(Look);
    // The heap's visibility depends on TipSign, so it has to be refreshed on tipping and on
    // standing up again.
    OnRep_Load();
}

// --- Feedback ---

void AZorvMineCart::MulticastBump_Implementation(float Impact)
{
    UZorvFXSubsystem* FX = GetNetMode() == NM_DedicatedServer ? nullptr : UZorvFXSubsystem::Get(this);
    if (!FX)
    {
        return;
    }
    // The strength grows with the impact between fixed limits: 150 or less gives 0.3, 500 gives
    // 1.0, and 800 or more gives 1.6.
    FX->PlaySfx(EZorvSfx::Drop, GetActorLocation(), std::clamp(0.002f * Impact, 0.3f, 1.6f));
    if (Impact > 300.f)
    {
        // Debris grows with the blow: 600 throws 15 pieces, and the cap of 24 is reached at 960.
        const int32 Count = std::max(6, std::min(int32(0.025f * Impact), 24));
        FX->SpawnDebris(GetActorLocation() + FVector(0.0, 0.0, 60.0), FVector(0.0, 0.0, 1.0), FLinearColor(0.42f, 0.36f, 0.28f, 1.f), Count, 250.f,
                        1.2f);
    }
}

// Starts one looping sound on first use and leaves it playing; afterwards only volume and pitch
// change, with 0.0001 as the resting volume. If the asset does not load, the next call tries
// again.
void AZorvMineCart::UpdateRollSound()
{
    if (GetNetMode() == NM_DedicatedServer)
    {
        return;
    }
    if (!RollAudio.Get())
    {
        USoundBase* Loop = Cast<USoundBase>(FAssetRegistry::Get().LoadObjectByPath("/Game/Zorvane/Audio/AMB_RailRoll.AMB_RailRoll"));
        if (!Loop)
        {
            return;
        }
        UAudioComponent* Audio = NewObject<UAudioComponent>(this, FName("RollAudio"));
        Audio->SetSound(Loop);
        Audio->SetupAttachment(GetRootComponent());
        Audio->RegisterComponent();
        Audio->SetVolumeMultiplier(0.0001f);
        Audio->Play();
        RollAudio = Audio;
    }
    UAudioComponent* Audio = RollAudio.Get();
    // The authority uses its own Speed; other machines go by the size of NetVelocity.
    const float Moving = HasAuthority() ? std::fabs(Speed) : float(NetVelocity.Size());
    // On a client, a cart attached to another actor is kept quiet, whatever NetVelocity says.
    if (!HasAuthority() && GetAttachParentActor())
    {
        Audio->SetVolumeMultiplier(0.0001f);
        return;
    }
    if (Moving >= 5.f)
    {
        // At 600 an empty cart plays at volume 0.9, a loaded one at 1.05, both at pitch 1.47.
        // Pitch stops rising at 900; volume tops out at 900 loaded and 1080 empty.
        Audio->SetVolumeMultiplier(std::clamp(Moving / 1200.f + (LoadLitres > 0.f ? 0.55f : 0.4f), 0.f, 1.3f));
        Audio->SetPitchMultiplier(std::clamp(Moving / 900.f + 0.8f, 0.8f, 1.8f));
    }
    else
    {
        Audio->SetVolumeMultiplier(0.0001f);
    }
}

// --- Settings ---

bool AZorvMineCart::ParseVector3(const FString& Text, FVector& Out)
{
    // Zeroed first and filled only at the end, so a failed parse leaves the zero vector, which
    // ApplySettings relies on by ignoring the result.
    Out = FVector::ZeroVector;
    TArray<FString> Parts;
    for (const FString& Part : Str::Split(Text, ","))
    {
        // Empty parts are dropped before the count, so "1,,2,3" still reads as three numbers.
        if (!Part.empty())
        {
            Parts.push_back(Part);
        }
    }
    if (Parts.size() != 3)
    {
        return false;
    }
    double Read[3];
    for (int32 I = 0; I < 3; ++I)
    {
        Read[I] = std::strtod(Parts[size_t(I)].c_str(), nullptr);
        // strtod accepts "nan" and "inf", which must not reach the cart's motion.
        if (!std::isfinite(Read[I]))
        {
            return false;
        }
    }
    Out = FVector(Read[0], Read[1], Read[2]);
    return true;
}

FString AZorvMineCart::CaptureSettings() const
{
    const FVector V = GetVelocity();
    const AZorvRail* Rail = Segment.Get();
    // The shuttle direction is saved as a world vector, because its sign means something only
    // relative to the direction of the current segment. A cart that is not shuttling, or has no
    // segment, saves zeros.
    const FVector Run = Rail ? Rail->GetDirectionAtDistance(Distance) * double(ShuttleDir) : FVector::ZeroVector;
    return AZorvPoweredPlaceable::CaptureSettings() + Str::Printf("cvel=%.1f,%.1f,%.1f;cmot=%.3f,%.3f,%.3f;cbrake=%d;chold=%d;cwork=%d", V.X, V.Y,
                                                                  V.Z, Run.X, Run.Y, Run.Z, bBrake ? 1 : 0, bHold ? 1 : 0, bWorkSwitches ? 1 : 0);
}

void AZorvMineCart::ApplySettings(const TMap<FString, FString>& Settings)
{
    AZorvPoweredPlaceable::ApplySettings(Settings);
    // A missing key leaves the flag as it was; the two saved vectors below go back to zero
    // instead.
    const auto Flag = [&Settings](const char* Key, bool& Out) {
        if (const auto Found = Settings.find(FString(Key)); Found != Settings.end())
        {
            Out = std::strtol(Found->second.c_str(), nullptr, 10) != 0;
        }
    };
    Flag("cbrake", bBrake);
    Flag("chold", bHold);
    Flag("cwork", bWorkSwitches);
    SavedVelocity = SavedMotion = FVector::ZeroVector;
    if (const auto Found = Settings.find(FString("cvel")); Found != Settings.end())
    {
        ParseVector3(Found->second, SavedVelocity);
    }
    if (const auto Found = Settings.find(FString("cmot")); Found != Settings.end())
    {
        ParseVector3(Found->second, SavedMotion);
    }
    bHasSavedMotion = true;
    if (HasAuthority())
    {
        // The old segment is dropped so the track is searched for afresh, after the flags and
        // saved vectors are in place.
        Segment = nullptr;
        FindTrack();
    }
    ForceNetUpdate();
}

// --- Life ---

void AZorvMineCart::OnRep_Source()
{
    if (UStaticMesh* Body = LoadPropMesh("SM_MineCartBody"))
    {
        Mesh->SetStaticMesh(Body);
        Mesh->SetRelativeScale3D(FVector::OneVector);
        // The box is fitted while the upright mesh is set; the tipped look is put back only
        // afterwards, so a tipped cart does not change the box.
        FitBodyToMesh();
        if (TipSign != 0)
        {
            OnRep_Tip();
        }
        return;
    }
    AZorvPoweredPlaceable::OnRep_Source();
}

void AZorvMineCart::BeginPlay()
{
    AZorvPoweredPlaceable::BeginPlay();
    if (UStaticMesh* Heap = Cast<UStaticMesh>(FAssetRegistry::Get().LoadObjectByPath("/Game/Zorvane/Art/Props/SM_DirtPile.SM_DirtPile")))
    {
        LoadMesh->SetStaticMesh(Heap);
        if (UMaterialInterface* Pile = Cast<UMaterialInterface>(FAssetRegistry::Get().LoadObjectByPath("/Game/Zorvane/Terrain/M_Pile.M_Pile")))
        {
            LoadMesh->SetMaterial(0, Pile);
        }
    }
    if (HasAuthority())
    {
        FindTrack();
        SetStatus(Segment.Get() ? "Parked, brake on - E to push" : "Not on a track - place it on one");
    }
    // Comes after the mesh and material are set, because setting slot 0 would replace a tinted
    // instance made earlier.
    OnRep_Load();
}

#undef LOCTEXT_NAMESPACE
