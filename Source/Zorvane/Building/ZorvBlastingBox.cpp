/*
 * Arms nearby charges together and runs the countdown that warns the crew. Interact leads to Fire
 * on the authority, which gathers the wired charges, arms them for one shared moment and stores
 * that moment in FireAt. FireAt above zero means counting; Tick puts it back to zero shortly after
 * the moment has passed. OnRep_FireAt starts and stops the siren, and the authority calls it by
 * hand after each change. Tick draws the LEDs and beacon on machines with a picture, using the
 * segments that BeginPlay built.
 */
#include "Zorvane/Building/ZorvBlastingBox.h"

#include "Engine/Audio/AudioComponent.h"
#include "Engine/Core/Math/Color.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Render/Components/MaterialInstanceDynamic.h"
#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Render/Components/PointLightComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Blasting/ZorvBlast.h"
#include "Zorvane/Blasting/ZorvExplosive.h"
#include "Zorvane/Items/ZorvWorker.h"
#include "Zorvane/Shift/ZorvWorkingDay.h"
#include "Zorvane/Data/ZorvHandedClass.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(AZorvBlastingBox)

// The charges, a floor below, find boxes by this class.
static const bool GBoxClassHandedIn = (TZorvHandedClass<FZorvBlastingBoxSlot>::Set(&AZorvBlastingBox::StaticClass), true);

namespace
{
// The prompt in GetPromptText names 30 m as fixed text, so the two must change together.
constexpr float WireReachCm = 3000.f;
// Two plates of two digits with seven segments each.
constexpr int32 SegmentCount = 28;

bool Draws(const UWorld* World) { return World && World->GetNetMode() != NM_DedicatedServer; }

const char* Plural(int32 Count) { return Count == 1 ? "" : "s"; }
} // namespace

AZorvBlastingBox::AZorvBlastingBox()
{
    PrimaryActorTick.bCanEverTick = true;
    BoxSizeCm = FVector(50.0, 36.0, 42.0);
    LedPlateA = CreateDefaultSubobject<UStaticMeshComponent>("LedPlateA");
    LedPlateB = CreateDefaultSubobject<UStaticMeshComponent>("LedPlateB");
    // The plates sit on opposite sides of the box, turned half a circle from each other, so the
    // digits can be read from both.
    for (auto [Plate, Y, Yaw] : {std::tuple{LedPlateA.Get(), 12.45, 90.0}, std::tuple{LedPlateB.Get(), -12.45, -90.0}})
    {
        Plate->SetupAttachment(Mesh.Get());
        Plate->SetRelativeLocationAndRotation(FVector(0, Y, 13.5), FRotator(0, Yaw, 0));
        Plate->SetCollisionProfileName(FName("NoCollision"));
        Plate->SetCastShadow(false);
    }
    Beacon = CreateDefaultSubobject<UPointLightComponent>("Beacon");
    Beacon->SetupAttachment(Mesh.Get());
    Beacon->SetRelativeLocation(FVector(0, 0, 70));
    Beacon->SetIntensity(0.f);
    Beacon->SetAttenuationRadius(900.f);
    Beacon->SetLightColor(FLinearColor::FromSRGBColor(FColor(255, 20, 10)));
}

void AZorvBlastingBox::DeclareProperties(TPropertyBuilder<AZorvBlastingBox>& P)
{
    // Only FireAt has a notify, as it alone starts and ends the countdown; the other two are plain
    // replicated values.
    ZPROP(P, FireAt).RepNotify(&AZorvBlastingBox::OnRep_FireAt);
    ZPROP(P, FiredBy).Replicated();
    ZPROP(P, ArmedCount).Replicated();
}

AZorvBlastingBox* AZorvBlastingBox::FindFor(const AZorvExplosive* Charge) { return Cast<AZorvBlastingBox>(ZorvBlast::FindBoxFor(Charge)); }

void AZorvBlastingBox::GatherWiredCharges(TArray<AZorvExplosive*>& OutCharges) const
{
    for (TActorIterator<AZorvExplosive> It(GetWorld()); It; ++It)
    {
        AZorvExplosive* Charge = *It;
        // Compares squares to spare the root; a charge at exactly 3000 cm still counts. Lit
        // charges and those with a firing time already set are left out, so another box's charges
        // are not armed again.
        if (Charge->bPlaced && !Charge->bLit && Charge->FireAt <= 0.0 && Charge->Item.Tool &&
            FVector::DistSquared(Charge->GetActorLocation(), GetActorLocation()) <= double(WireReachCm) * WireReachCm)
        {
            OutCharges.push_back(Charge);
        }
    }
}

int32 AZorvBlastingBox::Fire(AActor* Firer)
{
    // Both refusals return 0, the same as finding nothing wired, so a caller that must tell them
    // apart has to check first, as Interact does.
    if (!HasAuthority() || IsCountingDown())
    {
        return 0;
    }
    TArray<AZorvExplosive*> Charges;
    GatherWiredCharges(Charges);
    if (Charges.empty())
    {
        return 0;
    }
    // The clock is read once, so the charges and the box's own countdown share exactly the same
    // moment.
    const double Now = ZorvBlast::ServerSeconds(GetWorld());
    for (AZorvExplosive* Charge : Charges)
    {
        Charge->Arm(Now + CountdownSeconds, Firer);
    }
    const int32 Count = int32(Charges.size());
    FireAt = Now + CountdownSeconds;
    FiredBy = Firer ? ZorvBlast::CrewName(Firer) : FString("Somebody");
    ArmedCount = Count;
    // Forgets the last countdown's final number, so that each number of this one is announced.
    LastAnnouncedSecond = -1;
    OnRep_FireAt();
    ForceNetUpdate();
    ZorvBlast::MessageCrewNear(GetWorld(), GetActorLocation(), 0.0,
                               Str::Printf("%s: FIRE IN THE HOLE! %d charge%s, %.0f seconds.", FiredBy.c_str(), Count, Plural(Count), CountdownSeconds),
                               nullptr);
    if (IZorvWorkingDay* Day = IZorvWorkingDay::FindSite(GetWorld()))
    {
        Day->PostEvent(Str::Printf("FIRE IN THE HOLE: %s fired the blasting box (%d charge%s).", FiredBy.c_str(), Count, Plural(Count)));
    }
    return Count;
}

float AZorvBlastingBox::GetSecondsToFire() const
{
    // The clamp matters because FireAt stays set for 0.4 s after its moment; the time left would
    // be negative then.
    return IsCountingDown() ? float(std::max(FireAt - ZorvBlast::ServerSeconds(GetWorld()), 0.0)) : 0.f;
}

FString AZorvBlastingBox::IdleLedText(int32 Wired) { return Wired <= 0 ? FString("--") : Str::Printf("%02d", std::min(Wired, 99)); }

FString AZorvBlastingBox::CountdownLedText(float SecondsLeft)
{
    // Rounds up, so 4.2 s shows \" 5\" and \" 0\" appears only when no time is left. Large values
    // stop at 99 to fit two digits.
    const int32 Left = SecondsLeft > 98.f ? 99 : std::max(int32(std::ceil(SecondsLeft)), 0);
    return Str::Printf("%2d", Left);
}

uint8 AZorvBlastingBox::SegmentPattern(char C)
{
    static const uint8 Digits[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    if (C == '-')
    {
        return 0x40;
    }
    // A character without a pattern gives 0, all segments dark; the leading space of a countdown
    // below 10 relies on this.
    return C >= '0' && C <= '9' ? Digits[C - '0'] : 0;
}

void AZorvBlastingBox::SetLedText(const FString& Text, uint8 Mode)
{
    // Also covers machines where BeginPlay built no segments. Unchanged text returns early, which
    // spares setting 28 materials each frame of the countdown.
    if (LedSegs.size() != size_t(SegmentCount) || (Text == LedText && Mode == LedMode))
    {
        return;
    }
    LedText = Text;
    LedMode = Mode;
    for (int32 S = 0; S < SegmentCount; ++S)
    {
        // Relies on the order in which BeginPlay filled LedSegs: plate, then digit, then segment.
        // S = 16 gives 16 / 7 = 2, so digit 0 of the second plate, and 16 % 7 = 2, its segment 2.
        // Both plates thus show the same text.
        const size_t Digit = size_t((S / 7) % 2);
        const char C = Digit < Text.size() ? Text[Digit] : ' ';
        const bool bOn = (SegmentPattern(C) >> (S % 7)) & 1;
        UStaticMeshComponent* Seg = LedSegs[size_t(S)].Get();
        Seg->SetMaterial(0, bOn ? (Mode == 1 ? LedRed.Get() : LedAmber.Get()) : LedOff.Get());
        Seg->SetVisibility(bOn);
    }
}

void AZorvBlastingBox::BeginPlay()
{
    Super::BeginPlay();
    UStaticMesh* Panel = Cast<UStaticMesh>(FSoftObjectPath("/Game/Zorvane/Art/Signs/SM_Sign_BlastPanel.SM_Sign_BlastPanel").TryLoad());
    LedPlateA->SetStaticMesh(Panel);
    LedPlateB->SetStaticMesh(Panel);
    UStaticMesh* SegMesh = Cast<UStaticMesh>(FSoftObjectPath("/Game/Zorvane/Art/Signs/SM_Sign_LedSegment.SM_Sign_LedSegment").TryLoad());
    UMaterialInterface* Base = Cast<UMaterialInterface>(FSoftObjectPath("/Game/Zorvane/Art/PropMaterials/MM_Prop.MM_Prop").TryLoad());
    // Leaves LedSegs empty, which turns SetLedText into a no-op; the rest of the box works without
    // its display.
    if (!Draws(GetWorld()) || !Panel || !SegMesh || !Base)
    {
        return;
    }
    auto Look = [&](const FLinearColor& Colour, const FLinearColor& Emissive, float Strength)
    {
        UMaterialInstanceDynamic* M = UMaterialInstanceDynamic::Create(Base, this);
        M->SetVectorParameterValue(FName("BaseColor"), Colour);
        M->SetVectorParameterValue(FName("EmissiveColor"), Emissive);
        M->SetScalarParameterValue(FName("EmissiveStrength"), Strength);
        M->SetScalarParameterValue(FName("Roughness"), 0.35f);
        // The renderer's own names for the same look: the tint, and the glow scaled down from
        // the strength to its linear range.
        M->SetVectorParameterValue(FName("Color"), Colour);
        M->SetVectorParameterValue(FName("Emissive"), Emissive * (Strength / 160.f));
        return M;
    };
    // These three instances are shared by all segments, so SetLedText only swaps pointers and
    // creates nothing. The glow is scaled from the strength: 320 becomes 2 for red, 110 about 0.69
    // for amber.
    LedOff = Look(FLinearColor(0.02f, 0.01f, 0.01f, 1.f), FLinearColor(0.f, 0.f, 0.f, 1.f), 0.f);
    LedRed = Look(FLinearColor(1.0f, 0.15f, 0.06f, 1.f), FLinearColor(1.0f, 0.12f, 0.04f, 1.f), 320.f);
    LedAmber = Look(FLinearColor(1.0f, 0.5f, 0.05f, 1.f), FLinearColor(1.0f, 0.4f, 0.02f, 1.f), 110.f);
    struct FSeg
    {
        double X;
        double Z;
        bool bVertical;
    };
    // Index k here is bit k of SegmentPattern, so the order must not change: top, upper right,
    // lower right, bottom, lower left, upper left, middle.
    static const FSeg Segs[7] = {{0, 2.3, false},     {1.25, 1.15, true},   {1.25, -1.15, true}, {0, -2.3, false},
                                 {-1.25, -1.15, true}, {-1.25, 1.15, true}, {0, 0, false}};
    for (UStaticMeshComponent* Plate : {LedPlateA.Get(), LedPlateB.Get()})
    {
        for (int32 Digit = 0; Digit < 2; ++Digit)
        {
            const double O = Digit == 0 ? -2.2 : 2.2;
            for (const FSeg& Seg : Segs)
            {
                UStaticMeshComponent* C = NewObject<UStaticMeshComponent>(this, FName("LedSegment"));
                C->SetStaticMesh(SegMesh);
                C->SetupAttachment(Plate);
                // The sideways offset is negated for the plate's own axis: digit 0 lands at Y =
                // 2.2 and digit 1 at -2.2.
                C->SetRelativeLocationAndRotation(FVector(0.72, -(O + Seg.X), Seg.Z - 1.4), FRotator(0, 0, Seg.bVertical ? 90.0 : 0.0));
                C->SetCollisionProfileName(FName("NoCollision"));
                C->SetCastShadow(false);
                C->SetMaterial(0, LedOff.Get());
                C->SetVisibility(false);
                C->RegisterComponent();
                LedSegs.push_back(C);
            }
        }
    }
    LedMode = 1; // differs from the amber idle look, so the first text is always drawn
    SetLedText("--", 0);
}

void AZorvBlastingBox::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    UWorld* World = GetWorld();
    const double Now = ZorvBlast::ServerSeconds(World);
    if (HasAuthority() && IsCountingDown())
    {
        // Rounds up: with 3.7 s left this is 4. Fire has already announced the full five seconds,
        // so only 4 to 1 are called here, each once thanks to LastAnnouncedSecond.
        const int32 Left = int32(std::ceil(FireAt - Now));
        if (Left >= 1 && Left <= 4 && Left != LastAnnouncedSecond)
        {
            LastAnnouncedSecond = Left;
            ZorvBlast::MessageCrewNear(World, GetActorLocation(), AnnounceReachCm, Str::Printf("FIRE IN THE HOLE - %d", Left), nullptr);
        }
        // Until this passes the box still counts as counting down: the LEDs show zero and it can
        // be neither fired nor picked up through Interact.
        if (Now > FireAt + 0.4)
        {
            FireAt = 0.0;
            ArmedCount = 0;
            OnRep_FireAt();
            ForceNetUpdate();
        }
    }
    if (!Draws(World))
    {
        return;
    }
    if (!IsCountingDown())
    {
        LedTimer -= DeltaSeconds;
        // The search over all charges runs only twice a second. Mode 1 means the red countdown is
        // still on show, and that is replaced at once.
        if (LedTimer <= 0.f || LedMode == 1)
        {
            LedTimer = 0.5f;
            TArray<AZorvExplosive*> Wired;
            GatherWiredCharges(Wired);
            SetLedText(IdleLedText(int32(Wired.size())), 0);
        }
        Beacon->SetIntensity(0.f);
        return;
    }
    const float Left = GetSecondsToFire();
    SetLedText(CountdownLedText(Left), 1);
    // Three flashes a second: 4.9 s left gives 14.7, whose fraction 0.7 picks the dim 3; 4.8 s
    // gives 14.4 and the bright 60.
    const float E = 3.f * Left;
    // In this renderer's unitless scale, as the bots' beacons: the full figures lit the box's
    // whole surroundings white on every flash.
    Beacon->SetIntensity(E - std::floor(E) >= 0.5f ? 300.f * 0.01f : 6000.f * 0.01f);
    LedTimer = 0.f;
}

void AZorvBlastingBox::OnRep_FireAt()
{
    if (!Draws(GetWorld()))
    {
        return;
    }
    if (!IsCountingDown())
    {
        if (Siren)
        {
            Siren->Stop();
        }
        return;
    }
    // Made on the first countdown and kept for later ones; if it cannot be made, the next
    // countdown tries again.
    if (!Siren)
    {
        Siren = ZorvBlast::MakeKitSound(this, GetRootComponent(), "SFX_BlastSiren", 6000.f, FVector(0, 0, 50));
        if (!Siren)
        {
            return;
        }
    }
    // Stopping first makes the siren start from its beginning even if it is still sounding.
    Siren->Stop();
    Siren->Play();
}

FText AZorvBlastingBox::GetPromptText(IZorvWorker*) const
{
    if (IsCountingDown())
    {
        return FText::Format(NSLOCTEXT("ZorvExplosive", "Counting", "FIRE IN THE HOLE - {0} s. Davozezu recommends being elsewhere."),
                             int32(std::ceil(GetSecondsToFire())));
    }
    TArray<AZorvExplosive*> Wired;
    GatherWiredCharges(Wired);
    if (Wired.empty())
    {
        return NSLOCTEXT("ZorvExplosive", "Nothing", "Blasting box - nothing wired (place charges within 30 m).  [E] pick up");
    }
    return FText::Format(NSLOCTEXT("ZorvExplosive", "Fire", "[E] FIRE {0} wired charge(s): siren, then {1} s"), int32(Wired.size()),
                         int32(CountdownSeconds));
}

void AZorvBlastingBox::Interact(IZorvWorker* Worker)
{
    if (!HasAuthority() || !Worker)
    {
        return;
    }
    // Must come before Fire, whose 0 for a running countdown would otherwise lead to the base
    // interaction below.
    if (IsCountingDown())
    {
        Worker->ClientMessage(NSLOCTEXT("ZorvExplosive", "Already", "It's already counting down. Davozezu recommends being elsewhere."));
        return;
    }
    // With authority and countdown already checked, 0 can only mean that nothing is wired, so the
    // press goes to the placeable's own interaction, the pick-up.
    if (Fire(dynamic_cast<AActor*>(Worker)) == 0)
    {
        Super::Interact(Worker);
    }
}
