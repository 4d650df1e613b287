// AZorvCharacter: what the worker looks at and what [E] does with it, and the scanner. The focus
// runs on the owner's machine 20 times a second: the actor in view, its one-line prompt, the
// ground material in view and its distance, a node to pry, a floor to tip the sack on, a downed
// workmate to toss. The interact key turns that into one request; the host checks it again. The
// scanner reads the site's ground on this machine alone: nothing goes to the host.

#include "Zorvane/Player/ZorvCharacter.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Physics/PrimitiveComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/PlayerState.h"
#include "Engine/World/World.h"
#include "Zorvane/Items/ZorvBuilder.h"
#include "Zorvane/Data/ZorvGeoMaterial.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/FX/ZorvFXSubsystem.h"
#include "Zorvane/Items/ZorvBulkContainer.h"
#include "Zorvane/Items/ZorvInteractable.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Physics/ZorvSlapstickSubsystem.h"
#include "Zorvane/Player/ZorvGroundFinds.h"
#include "Zorvane/Items/ZorvSiteFinds.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Player/ZorvWorkerFixtures.h"
#include "Zorvane/Items/ZorvWorkerSite.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace
{
// Lower limit for the view trace, so empty hands or a short tool still see 3.5 m. A longer tool
// lengthens the trace instead.
constexpr float FocusMinRangeCm = 350.f;
// Shorter than the shortest trace: ground hit at 340 cm still gets a material name but is no place
// to tip the sack.
constexpr float DumpReachCm = 330.f;
// Compared with a strict greater-than in the prompts and in HandleInteract, so a sack holding
// exactly half a litre counts as empty in both.
constexpr float SackLoadedLitres = 0.5f;

// One acceptable entry is enough, even if the bin refuses the rest. Entries without a resource are
// skipped and an empty sack gives false. UpdateFocus and HandleInteract both ask here, so the
// prompt and the key agree.
bool AcceptsAnySackEntry(const IZorvBulkContainer& Bin, const TArray<FZorvSackEntry>& Sack)
{
    return std::any_of(Sack.begin(), Sack.end(), [&Bin](const FZorvSackEntry& E) { return E.Resource && Bin.CanAcceptBulk(E.Resource.Get()); });
}

template <typename... TArgs> FText Fmt(const FText& Pattern, TArgs&&... Args)
{
    return FText::Format(Pattern, std::forward<TArgs>(Args)...);
}
} // namespace

// --- Focus ---

bool AZorvCharacter::IsPushingBarrow() const
{
    const TArray<IZorvPushable*> Barrows = ZorvWorkerFixtures::All<IZorvPushable>(GetWorld());
    return std::any_of(Barrows.begin(), Barrows.end(), [this](const IZorvPushable* Barrow) { return Barrow->IsPushedBy(this); });
}

// Clears the last result, traces once along the view and stops at the first case that fits: node,
// ground, then any other actor. FocusActor is set only in the last case. UpdateTossTarget and
// HandleInteract read a null FocusActor as nothing usable in view, so a new branch must keep to
// that.
void AZorvCharacter::UpdateFocus()
{
    FocusActor = nullptr;
    // Pushing a barrow, the prompt is the barrow's own (how to tip it and let go).
    if (!IsPushingBarrow())
    {
        FocusPrompt = FText();
    }
    // Cleared before the trace, because the early return below would otherwise leave the last
    // material and distance standing.
    FocusMaterialName = FText();
    FocusDistance = 0.f;
    // A node or a floor seen earlier is no longer in view: [E] must not pry or tip there.
    bPryAvailable = false;
    bDumpSpotValid = false;
    const FZorvItemInstance& Held = Inventory->GetActiveItem();
    const UZorvToolDef* Tool = Held.Tool.Get();
    // A tool reaching 200 cm traces 350, one reaching 600 traces 600.
    const float Range = Tool ? std::max(ZorvWorkerSite::ToolRangeCm(GetWorld(), Tool), FocusMinRangeCm) : FocusMinRangeCm;
    FHitResult Hit;
    if (IsPushingBarrow() || !TraceView(Range, Hit))
    {
        return;
    }
    FocusDistance = Hit.Distance;
    bPryAvailable = false;
    bDumpSpotValid = false;
    // Not cleared when the trace misses, so it has meaning only while bDumpSpotValid is true.
    DumpPoint = Hit.ImpactPoint;
    AActor* HitActor = Hit.GetActor();
    const float SackLitres = GetSackLitres();
    const FText Clods = FText::AsNumber(ClodCount(SackLitres));

    // A node in the rock first.
    if (IZorvSiteFinds* Finds = IZorvSiteFinds::Find(GetWorld());
        Finds && HitActor == dynamic_cast<AActor*>(Finds) && Finds->IsNodeMeshComponent(Hit.Component.Get()))
    {
        // The ground actor can itself be the finds object, as RunScan's cast shows, so the
        // component test above is what tells a node's mesh from plain rock.
        FVector NodeAt;
        bool bExposed = false;
        // Searches 60 around the point hit. If no node is that close, control falls through and
        // the hit is handled as ground or as an ordinary actor.
        if (const UZorvResourceDef* Node = Finds->FindNearestNode(Hit.ImpactPoint, 60.f, NodeAt, bExposed))
        {
            bPryAvailable = true;
            // The node's own position, not the point hit; HandleInteract sends this to the host.
            PryLocation = NodeAt;
            const FText Name = Node->DisplayName;
            FocusPrompt = bExposed ? Fmt(NSLOCTEXT("ZorvCharacter", "PryNode", "{0} embedded in the rock  [E] pry it out"), Name)
                                        : Fmt(NSLOCTEXT("ZorvCharacter", "BuriedNode", "{0} - dig around it to free it"), Name);
            return;
        }
    }

    if (const AZorvTerrainActor* Ground = Cast<AZorvTerrainActor>(HitActor))
    {
        // Steps 10 cm into the ground against the surface normal. The hit lies right on the
        // boundary, where a sample could read the air side.
        const uint8 Palette = Ground->GetMaterialAt(Hit.ImpactPoint - Hit.ImpactNormal * 10.0);
        // Palette 255 is bedrock and is named here without a material lookup. For other values a
        // failed lookup leaves the name empty.
        if (Palette == 255)
        {
            FocusMaterialName = NSLOCTEXT("ZorvCharacter", "Bedrock", "Site boundary bedrock");
        }
        else if (const UZorvGeoMaterial* Geo = ZorvGroundFinds::GeoMaterialAt(GetWorld(), Palette))
        {
            FocusMaterialName = Geo->DisplayName;
        }
        // A normal with Z above 0.5 means a slope of less than 60 degrees, so walls and ceilings
        // are never tipping spots.
        if (Hit.ImpactNormal.Z > 0.5 && Hit.Distance < DumpReachCm)
        {
            bDumpSpotValid = true;
            // A loaded sack outranks the bucket, rake and compactor prompts, because [E] would tip
            // it here.
            if (SackLitres > SackLoadedLitres)
            {
                FocusPrompt = Fmt(NSLOCTEXT("ZorvCharacter", "DumpSack", "[E] Tip the spoil sack out here ({0} clods)   [R] pack it into the ground"),
                                  Clods);
                return;
            }
        }
        const EZorvToolClass Class = Tool ? Tool->ToolClass : EZorvToolClass::None;
        if (bDumpSpotValid && Held.IsContainer() && Held.Amount > 0.f)
        {
            FocusPrompt = NSLOCTEXT("ZorvCharacter", "BucketOnGround", "[LMB] Tip it out here   [R] Pack it into the ground (fills holes)");
        }
        else if ((Class == EZorvToolClass::Rake || Class == EZorvToolClass::Compactor) && Hit.ImpactNormal.Z > 0.45 &&
                 Hit.Distance <= ZorvWorkerSite::ToolRangeCm(GetWorld(), Tool) && Ground->VoxelWorld)
        {
            // The pad is as wide as the upgraded tool makes it.
            IZorvWorkerSite* Site = IZorvWorkerSite::Find(GetWorld());
            // Without a site, or if it returns no upgraded tool, the held tool's own brush is
            // used.
            const UZorvToolDef* Upgraded = Site ? Site->GetUpgradedToolDef(Tool) : Tool;
            const float E = std::max((Upgraded ? Upgraded : Tool)->BrushRadiusCm, 20.f);
            float Mean = 0.f;
            float Rough = 0.f;
            // The surface is sampled in the ground actor's own space, so the world hit point is
            // converted first.
            const FVector Local = Ground->GetActorTransform().InverseTransformPosition(Hit.ImpactPoint);
            // Reads only the inner 80% of the pad: a 100 cm radius samples 80 cm, which keeps the
            // rim out of the roughness.
            Ground->VoxelWorld->SampleSurfaceDisc(Local, 0.8f * E, 120.f, Mean, Rough);
            const FText R = FText::AsNumber(int32(std::lround(Rough)));
            // Radius in centimetres to width in metres: 75 gives "1.5".
            const FText Pad = FText::FromString(Str::Printf("%.1f", 2.0 * E / 100.0));
            if (Class == EZorvToolClass::Compactor)
            {
                if (bPrimaryHeld && bCompactLockedHeight)
                {
                    // Both heights are in the ground's own space. With 120 here and 135 locked,
                    // Delta is -15 and the prompt says 15 cm below.
                    const float Delta = float(Local.Z) - CompactHeight;
                    FocusPrompt = Fmt(NSLOCTEXT("ZorvCharacter", "CompactHold",
                                                "Compacting to the locked level ({0} cm {1} here). Let go of LMB to pick a new level."),
                                      FText::AsNumber(int32(std::lround(std::fabs(Delta)))),
                                      Delta < 0.f ? NSLOCTEXT("ZorvCharacter", "Below", "below") : NSLOCTEXT("ZorvCharacter", "Above", "above"));
                }
                else
                {
                    FocusPrompt = Fmt(NSLOCTEXT("ZorvCharacter", "CompactAim",
                                                "[Hold LMB] Thump a {0} m pad flat at this height (+/-{1} cm now). Dirt it shaves off comes out as chunks."),
                                      Pad, R);
                }
            }
            else if (Rough > 12.f)
            {
                // The bands use the unrounded roughness: above 12 is deep holes, 2.5 to 12 is
                // bumpy, less is smooth. A reading of 12.3 therefore shows as 12 but still gets
                // this warning.
                FocusPrompt = Fmt(NSLOCTEXT("ZorvCharacter", "RakeHole",
                                            "Deep holes here (+/-{0} cm). A rake only moves the bumps into them - pack dirt in first (bucket of dirt, [R]). [LMB] Rake"),
                                  R);
            }
            else if (Rough >= 2.5f)
            {
                FocusPrompt = Fmt(NSLOCTEXT("ZorvCharacter", "RakeBumpy", "Bumpy ground (+/-{0} cm). [LMB] Rake a {1} m patch smooth."), R, Pad);
            }
            else
            {
                FocusPrompt = Fmt(NSLOCTEXT("ZorvCharacter", "RakeSmooth", "Smooth enough here (+/-{0} cm). Raking won't change much."), R);
            }
        }
        // Leaves without setting FocusActor, which is what lets HandleInteract tip the sack on the
        // ground.
        return;
    }

    if (!HitActor)
    {
        return;
    }
    // Any actor hit takes the focus, even one with no prompt, and so keeps a toss from being
    // offered.
    FocusActor = HitActor;
    const IZorvBulkContainer* Bin = dynamic_cast<const IZorvBulkContainer*>(HitActor);
    if (const IZorvInteractable* Usable = dynamic_cast<const IZorvInteractable*>(HitActor))
    {
        FocusPrompt = Usable->GetPromptText(this);
    }
    else if (Bin)
    {
        FocusPrompt = Bin->GetBulkDescription();
    }
    // Replaces the actor's own prompt, in step with HandleInteract, which tries the sack before
    // the ordinary use.
    if (Bin && SackLitres > SackLoadedLitres && AcceptsAnySackEntry(*Bin, Sack))
    {
        FocusPrompt = Fmt(NSLOCTEXT("ZorvCharacter", "EmptySack", "[E] Empty the spoil sack here ({0} clods)"), Clods);
    }
}

// Picks the downed worker closest to the line of sight within 3 m. Call it after UpdateFocus: it
// reads FocusActor and may overwrite the prompt.
void AZorvCharacter::UpdateTossTarget()
{
    TossTarget = nullptr;
    const UZorvSlapstickSubsystem* Slapstick = UZorvSlapstickSubsystem::Get(this);
    // No toss while this worker is limp himself or while the site mode is not 0. A missing
    // subsystem does not forbid it.
    if (bRagdolled || (Slapstick && Slapstick->GetSiteMode() != 0))
    {
        return;
    }
    const FVector Eye = Camera->GetComponentLocation();
    const FVector View = GetControlRotation().Vector().GetSafeNormal();
    AZorvCharacter* Best = nullptr;
    // Cosine of about 32 degrees, the widest angle off the view that still counts.
    double BestCos = 0.85;
    for (AZorvCharacter* Other : TActorRange<AZorvCharacter>(GetWorld()))
    {
        if (Other == this || !Other->Knock.bDown)
        {
            continue;
        }
        const FVector To = Other->GetBodyLocation() - Eye;
        const double Distance = To.Size();
        // The lower bound protects the division by Distance below.
        if (Distance > 300.0 || Distance < 1e-3)
        {
            continue;
        }
        // Both vectors have length one, so this is the cosine of the angle between them. A body
        // 200 cm ahead and 100 to the side gives 0.89 and passes; at 150 to the side it gives 0.8
        // and fails.
        const double Cos = FVector::DotProduct(To / Distance, View);
        if (Cos > BestCos)
        {
            // Raising the bar leaves the best aimed body at the end; which one is nearer plays no
            // part.
            BestCos = Cos;
            Best = Other;
        }
    }
    // Kept even when an actor is in focus. The prompt below and HandleInteract each test
    // FocusActor, so the focused actor wins in both.
    TossTarget = Best;
    if (Best && !FocusActor.Get())
    {
        const APlayerState* Other = Best->GetPlayerState();
        FString Name = Other ? Other->GetPlayerName() : FString("them");
        Str::CutUtf8Chars(Name, 20);
        FocusPrompt = FText::FromString(Str::Printf("[E] Toss %s (they're down anyway)", Name.c_str()));
    }
}

// Tries the uses of [E] in a fixed order and stops at the first that applies: close a screen, let
// go, step off, finish a line, toss, pry, sack, plain use. True means the press was used up. Keep
// the order in step with the prompts, or the key will do something other than what the screen
// says.
bool AZorvCharacter::HandleInteract()
{
    AZorvPlayerController* PC = GetController<AZorvPlayerController>();
    if (PC && PC->bLockerOpen)
    {
        // While the name is typed, E is a letter of it.
        if (!PC->LookEditor.bTypingName)
        {
            PC->CloseLocker();
        }
        // Used up even while typing, so the letter does not also act on the world.
        return true;
    }
    if (PC && (PC->OpenTerminalActor.Get() || PC->BotPanelBot.Get() || PC->bHandbookOpen || PC->bPauseMenuOpen || PC->bJournalOpen))
    {
        // The press only leaves the screen; whatever stands behind it needs a second press.
        PC->RestoreGameInput();
        return true;
    }
    if (const IZorvWorkerSite* Site = IZorvWorkerSite::Find(GetWorld()); PC && Site && Site->IsShiftReportShowing())
    {
        PC->RestoreGameInput();
        return true;
    }
    // Tested after the screens above, so blocked input cannot stop [E] from leaving them.
    if (IsInputBlocked())
    {
        return false;
    }
    // Letting go of a barrow comes first.
    for (AActor* Actor : TActorRange<AActor>(GetWorld()))
    {
        // Searches the actors instead of using the view, because UpdateFocus sets no FocusActor
        // while a barrow is pushed.
        if (const IZorvPushable* Pushed = dynamic_cast<const IZorvPushable*>(Actor); Pushed && Pushed->IsPushedBy(this))
        {
            ServerInteract(Actor);
            return true;
        }
    }
    // A rider's [E] steps off the machine he rides, wherever he looks from its step.
    if (AActor* Ridden = GetAttachParentActor(); Ridden && dynamic_cast<IZorvInteractable*>(Ridden))
    {
        // Being attached is not enough: the parent must be interactable, otherwise the press goes
        // on to the cases below.
        ServerInteract(Ridden);
        return true;
    }
    // A line being laid is finished by the interact key before anything else is used.
    if (GetBuilder() && GetBuilder()->TryFinishLine())
    {
        return true;
    }
    // The periodic focus can be a moment old, so it is taken again at the press. UpdateTossTarget
    // must come second because it reads the new FocusActor.
    UpdateFocus();
    UpdateTossTarget();
    if (AZorvCharacter* Target = TossTarget.Get(); Target && !FocusActor.Get())
    {
        ServerToss(Target);
        return true;
    }
    if (bPryAvailable)
    {
        ServerPryNode(PryLocation);
        return true;
    }
    // A loaded sack with no fitting bin and no floor in reach falls through, so it does not block
    // ordinary use of the focused actor.
    if (GetSackLitres() > SackLoadedLitres)
    {
        AActor* Focus = FocusActor.Get();
        const IZorvBulkContainer* Bin = dynamic_cast<const IZorvBulkContainer*>(Focus);
        if (Bin && AcceptsAnySackEntry(*Bin, Sack))
        {
            ServerSackAction(Focus, Focus->GetActorLocation());
            return true;
        }
        if (!Focus && bDumpSpotValid)
        {
            // A null actor with a point means the ground; the bin case above passes the actor and
            // its location.
            ServerSackAction(nullptr, DumpPoint);
            return true;
        }
    }
    if (AActor* Focus = FocusActor.Get(); Focus && dynamic_cast<IZorvInteractable*>(Focus))
    {
        // At a hand winch the held key goes on cranking through the builder.
        if (IZorvBuilder* Build = GetBuilder())
        {
            Build->BeginCrank(Focus);
        }
        ServerInteract(Focus);
        return true;
    }
    return false;
}

// --- Scanner ---

float AZorvCharacter::ScanRadiusFor(float RangeCm)
{
    // At least 6 m, which also keeps the ore grid in RunScan from shrinking below four steps each
    // way.
    return std::max(RangeCm, 600.f);
}

// Fills ScanHits in the order finds, gas, ore. The counts in the summary are taken from the list's
// size between these stages, so a new kind of hit needs its own count.
void AZorvCharacter::RunScan(const FZorvItemInstance& Scanner)
{
    // Emptied before the checks, so a scan on other ground removes the old marks too.
    ScanHits.clear();
    // Only the site's own ground knows its finds and veins: other ground shows nothing.
    const AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(GetWorld());
    const IZorvSiteFinds* Finds = dynamic_cast<const IZorvSiteFinds*>(Terrain);
    if (!Terrain || !Terrain->VoxelWorld || !Finds)
    {
        return;
    }
    const UZorvToolDef* Tool = Scanner.Tool.Get();
    const float R = ScanRadiusFor(ZorvWorkerSite::ToolRangeCm(GetWorld(), Tool));
    // Tier 2 and up show real names; lower tiers, or no tool, show only general words.
    const bool bNamed = Tool && Tool->Tier >= 2;
    const FVector P = GetActorLocation();
    auto Metres = [&P](const FVector& At) { return FVector::Dist(P, At) / 100.0; };

    // Finds: Rare and better first, nearest first, at most 14.
    TArray<TPair<UZorvResourceDef*, FVector>> Nodes;
    TArray<FVector> Gas;
    Finds->GatherNodesNear(P, R, Nodes);
    Finds->GatherGasPocketsNear(P, R, Gas);
    using FNode = TPair<UZorvResourceDef*, FVector>;
    // An entry without a resource counts as not rare.
    auto IsRare = [](const FNode& N) { return N.first && int32(N.first->Rarity) >= 2; };
    std::stable_sort(Nodes.begin(), Nodes.end(), [&](const FNode& A, const FNode& B) {
        if (IsRare(A) != IsRare(B))
        {
            return IsRare(A);
        }
        return FVector::DistSquared(P, A.second) < FVector::DistSquared(P, B.second);
    });
    // Cut only after sorting, so a distant rare find stays while near common ones drop out.
    if (int32(Nodes.size()) > MaxScanFinds)
    {
        Nodes.resize(size_t(MaxScanFinds));
    }
    for (const FNode& Node : Nodes)
    {
        FString Name = "Mineral";
        if (Node.first && bNamed)
        {
            Name = Node.first->DisplayName.ToString();
        }
        else if (Node.first && Node.first->Category == EZorvResourceCategory::Discovery)
        {
            Name = "Object";
        }
        const FLinearColor Color = IsRare(Node) ? FLinearColor(1.0f, 0.4f, 1.0f, 1.0f) : FLinearColor(0.4f, 1.0f, 0.9f, 1.0f);
        ScanHits.push_back({Node.second, Str::Printf("%s %.0fm", Name.c_str(), Metres(Node.second)), Color});
    }
    // Taken before the gas is added; OreCount is later worked out by subtracting it.
    const int32 FindCount = int32(ScanHits.size());
    int32 GasCount = 0;
    for (const FVector& Pocket : Gas)
    {
        ScanHits.push_back({Pocket, Str::Printf("GAS %.0fm", Metres(Pocket)), FLinearColor(0.6f, 1.0f, 0.1f, 1.0f)});
        ++GasCount;
    }

    // Ore pockets: vein samples every 1.5 m within R, counted in cells of 6 m.
    const FTransform& ToWorld = Terrain->GetActorTransform();
    // Voxels are 25 cm wide, so this turns the worker's position into voxel units.
    const FVector Local = ToWorld.InverseTransformPosition(P) / 25.0;
    // Adding a half before floor rounds to the nearest voxel below zero as well: -0.6 becomes -1,
    // where a plain cast would give 0.
    const FIntVector C(int32(std::floor(Local.X + 0.5)), int32(std::floor(Local.Y + 0.5)), int32(std::floor(Local.Z + 0.5)));
    // Rounded up to cover the whole radius: 600 cm gives 4 steps, 700 gives 5.
    const int32 M = int32(std::ceil(R / 150.f));
    struct FCell
    {
        int32 Count = 0;
        uint8 Material = 0;
    };
    std::map<std::tuple<int32, int32, int32>, FCell> Cells;
    // Division that rounds down: -1 and -4 give -1, -5 gives -2. Plain division would put -3 to 3
    // all in cell 0 and make the cells around the worker too wide.
    auto FloorDiv4 = [](int32 V) { return V >= 0 ? V / 4 : -((-V + 3) / 4); };
    for (int32 I = -M; I <= M; ++I)
    {
        for (int32 J = -M; J <= M; ++J)
        {
            for (int32 K = -M; K <= M; ++K)
            {
                // Trims the cube to a ball, in whole steps. With M at 4, (4,0,0) stays at 16 and
                // (3,3,0) goes at 18.
                if (I * I + J * J + K * K > M * M)
                {
                    continue;
                }
                int8 Density = 0;
                uint8 Material = 0;
                // Six voxels of 25 cm make the 1.5 m step.
                Terrain->VoxelWorld->GetVoxel(C.X + 6 * I, C.Y + 6 * J, C.Z + 6 * K, Density, Material);
                const UZorvGeoMaterial* Geo = Density > 0 ? ZorvGroundFinds::GeoMaterialAt(GetWorld(), Material) : nullptr;
                if (!Geo || Geo->Placement != EZorvGeoPlacement::Vein)
                {
                    continue;
                }
                // The first vein sample creates the cell with a zero count, so cells without vein
                // are not in the map at all.
                FCell& Cell = Cells[{FloorDiv4(I), FloorDiv4(J), FloorDiv4(K)}];
                ++Cell.Count;
                // The last sample decides: a cell with two vein materials takes the name and
                // colour of the one read last.
                Cell.Material = Material;
            }
        }
    }
    TArray<std::pair<std::tuple<int32, int32, int32>, FCell>> Pockets;
    for (const auto& Entry : Cells)
    {
        // A cell holds up to 4 x 4 x 4 = 64 samples; fewer than four are dropped as too little to
        // mark.
        if (Entry.second.Count > 3)
        {
            Pockets.push_back(Entry);
        }
    }
    auto Len2 = [](const std::tuple<int32, int32, int32>& T) {
        return std::get<0>(T) * std::get<0>(T) + std::get<1>(T) * std::get<1>(T) + std::get<2>(T) * std::get<2>(T);
    };
    // Orders by cell index, so only roughly by distance. Ties keep the map's key order, which
    // makes repeated scans from one spot list them alike.
    std::stable_sort(Pockets.begin(), Pockets.end(), [&](const auto& A, const auto& B) { return Len2(A.first) < Len2(B.first); });
    if (int32(Pockets.size()) > MaxOrePockets)
    {
        Pockets.resize(size_t(MaxOrePockets));
    }
    for (const auto& [Key, Cell] : Pockets)
    {
        // A cell is 4 steps of 6 voxels, so 24 voxels or 600 cm, and 300 moves to its middle. Key
        // 1 with C.X at 10 gives 34 * 25 + 300 = 1150. The mark is the cell's middle, not a spot
        // where ore was read.
        const FVector Centre((24.0 * std::get<0>(Key) + C.X) * 25.0 + 300.0, (24.0 * std::get<1>(Key) + C.Y) * 25.0 + 300.0,
                             (24.0 * std::get<2>(Key) + C.Z) * 25.0 + 300.0);
        const FVector At = ToWorld.TransformPosition(Centre);
        const UZorvGeoMaterial* Geo = ZorvGroundFinds::GeoMaterialAt(GetWorld(), Cell.Material);
        const FString Name = bNamed && Geo ? Geo->DisplayName.ToString() : FString("Ore");
        FLinearColor Color = Geo ? Geo->BaseColor : FLinearColor(0.4f, 0.3f, 0.2f, 1.f);
        // Brightens dark rock colours so the mark stands out: 0.3 becomes 0.8. Values may go above
        // 1.
        Color = FLinearColor(Color.R * 2.f + 0.2f, Color.G * 2.f + 0.2f, Color.B * 2.f + 0.2f, Color.A * 2.f + 1.f);
        ScanHits.push_back({At, Str::Printf("%s %.0fm", Name.c_str(), Metres(At)), Color});
    }
    // Correct only because finds, gas and ore are the only things added to the list since it was
    // cleared.
    const int32 OreCount = int32(ScanHits.size()) - FindCount - GasCount;
    ScanTime = GetNow();
    ScanUntil = ScanTime + ScanShowSeconds;
    // Gas pockets are not ore: the line counts them apart.
    FString Summary = Str::Printf("Scan: %d finds, %d ore pockets", FindCount, OreCount);
    if (GasCount > 0)
    {
        Summary += Str::Printf(", %d gas pockets", GasCount);
    }
    Summary += Str::Printf(" within %.0f m", R / 100.0);
    // Also reached when nothing was found, so the worker then reads a count of zero instead of
    // getting no answer.
    ZorvWorkerLines::AddMessage(Messages, GetNow(), FText::FromString(Summary), MaxMessages);
    if (UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(this))
    {
        FX->PlaySfx(EZorvSfx::Purchase, P, 0.5f);
    }
}
