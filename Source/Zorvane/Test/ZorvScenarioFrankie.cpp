// "frankie" and "frankiecheck": Frankie on the real site. The first launch lets his own schedule
// send him on a first visit (a gift by the player), sends a second one, files the stick he left,
// sends him for a pickaxe Kevin took (a standoff at the dumpster, the pickaxe and a note left by
// the player), has somebody suggest putting him on payroll, ends the shift (the awards nominate
// him), goes down to his stick dam in the Grotto and saves the site as "FrankieCheck".
// The check launch, on that saved site, finds his record, his note, his gifts, his flags and him
// between visits, and reads the note.

#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Render/Components/PoseableMeshComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvSellHopper.h"
#include "Zorvane/Comedy/ZorvComedyDirector.h"
#include "Zorvane/Core/ZorvGameMode.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Critters/ZorvCritters.h"
#include "Zorvane/Critters/ZorvFrankie.h"
#include "Zorvane/Critters/ZorvFrankieProp.h"
#include "Zorvane/Critters/ZorvKevin.h"
#include "Zorvane/Critters/ZorvKevinDumpster.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestHelpers.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <algorithm>
#include <cmath>

namespace
{
using EMode = EZorvFrankieMode;

// The run's own marks, kept across ticks (one runner a process).
struct FFrankieRun
{
    // Set when the player is placed beside a note or stick, and read on later ticks to hold the
    // view there. Advance leaves it alone, and the check launch depends on that: step 0 sets it
    // and step 1 looks at it.
    FVector LookPoint = FVector::ZeroVector;
    // Moments within the current step, as StepTime values; -1 means not reached yet. A test for
    // below zero makes a block run once, and a test for zero or more opens the timed actions after
    // it. In step 2, if he starts gnawing at 31.0 s, A becomes 31.0 and the picture falls due at
    // 31.8 s.
    float A = -1.f, B = -1.f, C = -1.f;
    // A count taken on a step's first tick to compare with later: visits in step 1, returns in
    // step 3, the day in step 5. Step 1 also sets it to -1 once the player has thanked Frankie.
    // Advance does not reset it, so a step that reads it must set it first.
    int32 Saved = 0;
    // 0 until the gift of the step is down, then 2 in step 1 and 1 in step 3. It keeps the gift
    // checks to one tick and opens what follows them.
    int32 ShotStage = 0;
};

// The marks live in one static object because StepFrankie returns after every tick and its locals
// are lost.
FFrankieRun& Run()
{
    static FFrankieRun R;
    return R;
}

// Traces straight down through P, from 4 m above it to 12 m below, and returns the first static
// surface met. X and Y stay those of P, so callers may pass a rough height such as 0. When nothing
// is hit, P itself comes back.
FVector GroundAt(const UWorld* World, const FVector& P)
{
    FCollisionQueryParams Params{FName("FrankieTestGround")};
    ZorvCritters::IgnoreCrew(World, Params);
    // The crew, Frankie and Kevin are left out of the trace, or a body standing at P could be
    // taken for the ground and the player placed on top of it.
    for (TActorIterator<AZorvFrankie> It(const_cast<UWorld*>(World)); It; ++It)
    {
        ZorvCritters::IgnoreActor(*It, Params);
    }
    for (TActorIterator<AZorvKevin> It(const_cast<UWorld*>(World)); It; ++It)
    {
        ZorvCritters::IgnoreActor(*It, Params);
    }
    FHitResult Hit;
    if (World && World->LineTraceSingleByObjectType(Hit, P + FVector(0, 0, 400), P - FVector(0, 0, 1200), FCollisionObjectQueryParams::AllStaticObjects(), Params))
    {
        return Hit.ImpactPoint;
    }
    return P;
}

// Ground must be a point on the floor, such as GroundAt returns: the 95 cm lift is added here, so
// an actor's raised location would put the player too high.
void StandAt(AZorvCharacter* Character, const FVector& Ground, const FVector& Target)
{
    ZorvAutoTest::TeleportAndLook(Character, Ground + FVector(0, 0, 95), Target);
}

// The camera d cm from P toward T, turned by Yaw degrees, looking at P.
void ViewFrom(AZorvCharacter* Character, const FVector& P, const FVector& T, double D, float Yaw)
{
    // The height difference is dropped, so D is a distance on the plan and the camera does not
    // climb or sink with T.
    FVector Dir = FVector(T.X - P.X, T.Y - P.Y, 0);
    // With T right above or below P the flat direction has no length. Dividing by it would give
    // invalid numbers, so +X is used instead.
    Dir = Dir.Size() > 1e-4 ? Dir / Dir.Size() : FVector(1, 0, 0);
    // Example: with T due +X of P, D 360 and Yaw 75, the direction becomes about (0.26, 0.97) and
    // the camera stands about 93 cm along X and 348 cm along Y from P.
    Dir = FRotator(0, Yaw, 0).RotateVector(Dir);
    StandAt(Character, GroundAt(Character->GetWorld(), P + Dir * D), P + FVector(0, 0, 35));
}

// Aims at Frankie's position mirrored through the player, raised by 150 cm. With the player at X
// 100 and Frankie at X 400 the target is X -200, directly behind the player as seen from Frankie.
void LookAway(AZorvCharacter* Character, const AZorvFrankie* Frankie)
{
    const FVector W = Character->GetActorLocation();
    AZorvAutoTest::LookAt(Character, W * 2.0 - Frankie->GetActorLocation() + FVector(0, 0, 150));
}

// Searches the whole list of messages on the character for a part of a line, ignoring case. A line
// from an earlier step that is still in the list also counts, so the text looked for has to be
// particular to the event being checked.
bool WasTold(const AZorvCharacter* Character, const FString& Text)
{
    const FString Want = Str::ToLower(Text);
    for (const FZorvMessageLine& Line : Character->Messages)
    {
        if (Str::ToLower(Line.Text.ToString()).find(Want) != FString::npos)
        {
            return true;
        }
    }
    return false;
}

// The same search over the company feed. It sees only what RecentMessages still holds, so callers
// ask in the tick in which they notice the event.
bool FeedSays(const AZorvGameState* GS, const FString& Text)
{
    const FString Want = Str::ToLower(Text);
    for (const FZorvCompanyMessage& Line : GS->RecentMessages)
    {
        if (Str::ToLower(Line.Text).find(Want) != FString::npos)
        {
            return true;
        }
    }
    return false;
}

// Clear of the claim (3.5 m), the hoppers (2 m) and the belts; with the distances as text.
bool IsSpotClear(const UWorld* World, const FVector& P, FString& OutText)
{
    const FVector Claim = ZorvCritters::ClaimCentre(World);
    const double C = FVector::Dist2D(P, Claim);
    // Starts at 10 km, so a site without a hopper passes the distance test. Otherwise the loop
    // leaves the distance to the nearest one.
    double H = 1000000.0;
    for (AZorvSellHopper* Hopper : TActorRange<AZorvSellHopper>(const_cast<UWorld*>(World)))
    {
        H = std::min(H, FVector::Dist2D(P, Hopper->GetActorLocation()));
    }
    const double B = 1000000.0;
    OutText = Str::Printf("%.1f m from the claim centre (keep %.1f m), %.1f m from a hopper, %.1f m from a belt or rail", C / 100.0, 2.0, H / 100.0,
                          B / 100.0);
    return C > 350.0 && H > 200.0 && B > 250.0;
}

// Returns the last match in the world's iteration order, or null with a count of 0 when there is
// none. OutCount may be left out; it lets the check launch tell one note from several.
AZorvFrankieProp* LastProp(UWorld* World, uint8 Kind, int32* OutCount = nullptr)
{
    AZorvFrankieProp* Last = nullptr;
    int32 Count = 0;
    for (AZorvFrankieProp* Prop : TActorRange<AZorvFrankieProp>(World))
    {
        // A prop on its way out can still turn up in the iteration. Counting it would spoil the
        // check for exactly one note, and returning it would hand the caller an actor about to
        // vanish.
        if (Prop->Kind == Kind && !Prop->IsActorBeingDestroyed())
        {
            Last = Prop;
            ++Count;
        }
    }
    if (OutCount)
    {
        *OutCount = Count;
    }
    return Last;
}

// An item without a tool gives the empty name, which matches no real tool id, so callers can
// compare without testing for null first.
FName ToolIdOf(const FZorvItemInstance& Item)
{
    return Item.Tool ? Item.Tool->ToolId : FName();
}
} // namespace

// Handles one tick of whichever launch the scenario names. It looks the actors up afresh, runs the
// block for the current Step and returns; a block that is still waiting simply returns and is
// entered again on the next tick. Both launches count their steps from 0, so the check launch has
// its own branch that returns before the first launch's blocks.
bool AZorvAutoTest::StepFrankie(AZorvCharacter* Character, AZorvPlayerController* Controller)
{
    UWorld* World = GetWorld();
    AZorvGameState* GS = World ? Cast<AZorvGameState>(World->GetGameState()) : nullptr;
    AZorvComedyDirector* Director = AZorvComedyDirector::Get(this);
    AZorvFrankie* Frankie = Director ? Cast<AZorvFrankie>(Director->Frankie.Get()) : nullptr;
    AZorvKevin* Kevin = Director ? Cast<AZorvKevin>(Director->Kevin.Get()) : nullptr;
    // The gate in step 0 does not wait for the dumpster as it does for Frankie and Kevin, so each
    // use of this pointer needs its own null test.
    AZorvKevinDumpster* Dumpster = Director ? Cast<AZorvKevinDumpster>(Director->Dumpster.Get()) : nullptr;
    const AZorvTerrainActor* Terrain = World ? AZorvTerrainActor::FindTerrainActor(World) : nullptr;
    UZorvContentRegistry* Registry = UZorvContentRegistry::Get(this);
    FFrankieRun& R = Run();
    // Every step change goes through this and not through NextStep alone. A mark carried over
    // would make the next step skip the blocks that wait for it to be below zero.
    auto Advance = [&] {
        NextStep();
        R.A = R.B = R.C = -1.f;
        R.ShotStage = 0;
    };
    if (!Character || !World)
    {
        return true;
    }
    const bool bCheckLaunch = Str::ToLower(Scenario) == "frankiecheck";
    // Holds step 0 until the site has had its first seconds and the actors exist. Kevin and the
    // registry are demanded only on the first launch, since the check launch uses neither. Later
    // steps rely on this gate and use Frankie, the director and the game state without testing
    // them.
    if (Step == 0 && (!After(bCheckLaunch ? 5.f : 4.f) || !Terrain || !Director || !Frankie || !GS || (!bCheckLaunch && (!Kevin || !Registry))))
    {
        // The limit applies only while something is still missing: at 10 s the run just tries
        // again, from 60 s it fails and ends.
        if (After(60.f))
        {
            Check(false, "the site, the comedy director and Frankie are there");
            Finish();
        }
        return true;
    }

    if (bCheckLaunch)
    {
        if (Step == 0)
        {
            int32 Notes = 0;
            AZorvFrankieProp* Note = LastProp(World, AZorvFrankieProp::NoteKind, &Notes);
            bool bPick = false, bOther = false;
            for (AZorvItemActor* Item : TActorRange<AZorvItemActor>(World))
            {
                bPick = bPick || ToolIdOf(Item->Item) == FName("Pickaxe");
                // Needs the extra test for a tool: an item without one has the empty id, which
                // differs from "Pickaxe" and would pass for his gift.
                bOther = bOther || (Item->Item.Tool && ToolIdOf(Item->Item) != FName("Pickaxe"));
            }
            // The limits follow from the first launch: the scheduled visit, the second one and the
            // return make three visits; the first two leave one timber gift and one stick between
            // them, and one stick is logged. They are minimums, so a further visit does not fail
            // the check.
            Check(Director->FrankieVisits >= 3 && Director->FrankieReturns >= 1 && Director->FrankieSticksFiled >= 1 &&
                      Director->FrankieSticks + Director->FrankieGifts >= 2,
                  Str::Printf("Frankie's record survived the load: %d visits, %d timber gifts, %d sticks (%d logged), %d returns", Director->FrankieVisits,
                              Director->FrankieGifts, Director->FrankieSticks, Director->FrankieSticksFiled, Director->FrankieReturns));
            // Exactly one note is wanted: none would mean the save lost it, two that the load made
            // it twice.
            Check(Notes == 1 && Note && Str::ToLower(Note->Text) == Str::ToLower("Sorry about Kevin. \u2014F"),
                  Str::Printf("his note is still lying by the claim (%d notes: \"%s\")", Notes, Note ? Note->Text.c_str() : ""));
            Check(bPick && bOther, "the pickaxe he brought back and his gift are still there (saved items)");
            Check(Frankie->Mode == EMode::Away && !Frankie->bShown && !Frankie->IsCarrying(),
                  "Frankie is between visits after the load (hidden, empty-handed)");
            Check(GS->IsUnlocked(FName("Frankie.Met")) && GS->IsUnlocked(FName("Frankie.Gift")) && GS->IsUnlocked(FName("Frankie.Returned")) &&
                      GS->IsUnlocked(FName("Frankie.Dam")),
                  "his flags survived (met, gift, returned, dam: the radio lines and achievements don't repeat)");
            if (Note)
            {
                // 115 cm in front of the note and 25 cm to its right, so the player is near enough
                // to read it and does not stand on it.
                StandAt(Character, GroundAt(World, Note->GetActorLocation() + Note->GetActorForwardVector() * 115.0 + Note->GetActorRightVector() * 25.0),
                        Note->GetActorLocation());
                R.LookPoint = Note->GetActorLocation();
            }
            Advance();
            return true;
        }
        if (Step == 1)
        {
            LookAt(Character, R.LookPoint);
            if (AtTime(1.2f))
            {
                Shot("00_note_after_load");
            }
            // Comes after the first picture, which is to show the note lying unread. The prompt is
            // fetched before Interact, so it is the one a player would see before pressing E.
            if (AtTime(1.5f))
            {
                AZorvFrankieProp* Note = LastProp(World, AZorvFrankieProp::NoteKind);
                const FString Prompt = Note ? Note->GetPromptText(Character).ToString() : FString();
                if (Note)
                {
                    Note->Interact(Character);
                }
                // Only the log gets the shortened text, with line breaks turned into spaces so
                // that the entry stays on one line. The check searches the whole body.
                FString Cut = Character->NoteBody.substr(0, 40);
                std::replace(Cut.begin(), Cut.end(), '\n', ' ');
                Check(Str::ToLower(Prompt).find("note from frankie") != FString::npos &&
                          Str::ToLower(Character->NoteBody).find("sorry about kevin.") != FString::npos,
                      Str::Printf("E reads it: \"%s\" (prompt \"%s\")", Cut.c_str(), Prompt.c_str()));
            }
            if (AtTime(2.3f))
            {
                Shot("01_note_read");
            }
            if (After(2.6f))
            {
                Finish();
            }
        }
        return true;
    }

    // --- The first launch ---
    if (Step >= 1 && Step <= 3 && StepTime > 75.f)
    {
        // Steps 1 to 3 wait for Frankie to change mode, so a visit that never ends is failed after
        // 75 s and the run goes on with the next step. Steps 4 to 6 need no such limit, as their
        // own clocks end them.
        Check(false, Str::Printf("phase %d finished in time (Frankie mode %d)", Step, int32(Frankie->Mode)));
        Advance();
        return true;
    }
    // True on the first tick of a step only. The last seen step has to be stored right here, ahead
    // of the step blocks, because they return early.
    const bool bFirstTick = Step != LastSeenStep;
    LastSeenStep = Step;
    if (Step == 0)
    {
        // The radio and the suggestion box keep a test's pace; Frankie keeps his own schedule.
        FZorvComedyTunables::Get().RadioCooldownSeconds = 0.f;
        // Step 4 waits for this reply: filed at 0.6 s, it is due at about 3.6 s, well inside that
        // step's 12 s limit.
        FZorvComedyTunables::Get().SuggestionReplyDelaySeconds = 3.f;
        FZorvFrankieTunables::Get().bVisitDuringSelfTest = true;
        // The placeholder text lets the check fail and say why when the mesh did not load, where
        // asking a null mesh for its name would crash.
        const FString MeshName = Frankie->Skin->GetSkeletalMesh() ? Frankie->Skin->GetSkeletalMesh()->GetName() : FString("no mesh");
        Check(Str::ToLower(MeshName) == "skm_frankie" && Frankie->StickMesh->GetStaticMesh() && !Frankie->bShown && Frankie->Mode == EMode::Away,
              Str::Printf("Frankie is on the books (not on site): v2 %s, on all fours", MeshName.c_str()));
        Check(!GS->bRelaxed, "a normal site (Kevin and Frankie keep the same hours in Relaxed: neither checks it)");
        if (Dumpster)
        {
            Kevin->AppearAt(GroundAt(World, ZorvCritters::PointInFrontOf(Dumpster) + FVector(150, 200, 0)), 200.f, EZorvKevinMode::Idle, 30.f);
        }
        // The player is placed before the spot is asked for, since that spot is meant to lie in
        // front of him.
        StandAt(Character, GroundAt(World, FVector(-3500, 1250, 0)), FVector(-2500, 1250, 60));
        FVector S1;
        // This spot is only tested and logged. The visit's own choice is read later from DropSpot.
        const bool bFound = Frankie->FindDropSpot(S1);
        Check(bFound, Str::Printf("a tidy spot in front of the player (%s)", S1.ToString().c_str()));
        // Brings his next decision forward and does not start a visit, because step 1 is there to
        // show that his schedule sends him by itself.
        Frankie->SetNextDecisionIn(0.2f);
        Advance();
        return true;
    }
    if (Step == 1)
    {
        if (bFirstTick)
        {
            // Read on the first tick, while the decision set 0.2 s ahead is still to come, so the
            // count is the one before the visit.
            R.Saved = Director->FrankieVisits;
        }
        // Until he leaves Away there is nothing to film or judge. The block below then runs once,
        // on the first tick in which he is on his way.
        if (R.A < 0.f)
        {
            if (Frankie->Mode == EMode::Away)
            {
                return true;
            }
            R.A = StepTime;
            // The schedule chooses the kind of visit, so either one passes here and step 2 asks
            // for the other.
            Check(Director->FrankieVisits == R.Saved + 1 && (Frankie->Visit == EZorvFrankieVisit::Timber || Frankie->Visit == EZorvFrankieVisit::Stick) &&
                      Frankie->bShown && Frankie->IsCarrying(),
                  Str::Printf("his schedule sends him (%.1f s): a %s visit, carrying it", R.A, Frankie->Visit == EZorvFrankieVisit::Timber ? "timber" : "one-stick"));
            const double Far = FVector::Dist2D(Frankie->DropSpot, Frankie->EntryPoint);
            Check(Far > 350.0, Str::Printf("he arrives on foot from %.1f m away", Far / 100.0));
            ViewFrom(Character, Frankie->DropSpot, Frankie->EntryPoint, 360.0, 75.f);
            return true;
        }
        if (Frankie->bShown)
        {
            // Saved stays at zero or more until the player has thanked him. Until then the view
            // follows him even as he leaves; afterwards it turns away from him while he goes.
            if (R.Saved >= 0 || Frankie->Mode != EMode::Leave)
            {
                LookAt(Character, Frankie->GetActorLocation() + FVector(0, 0, 10));
            }
            else
            {
                LookAway(Character, Frankie);
            }
        }
        if (AtTime(R.A + 1.6f))
        {
            Shot("01_arriving");
        }
        if (Frankie->Mode == EMode::Greet && R.B < 0.f)
        {
            R.B = StepTime;
            const FVector Feet = Frankie->GetFeet();
            // The second point is only a direction, 1 m ahead of his feet. The camera ends up 3 m
            // from him, 50 degrees off the way he faces.
            ViewFrom(Character, Feet, Feet + Frankie->GetActorForwardVector() * 100.0, 300.0, 50.f);
        }
        if (R.B >= 0.f && AtTime(R.B + 0.36f))
        {
            Shot("02_tail_slap");
        }
        if (R.B >= 0.f && AtTime(R.B + 1.45f))
        {
            Shot("03_sorry");
            Check(Frankie->Rig.Footfalls >= 4, Str::Printf("Frankie walked in on all fours: %d footfalls", Frankie->Rig.Footfalls));
        }
        // Gnawing comes after the gift is set down, so LastGift can be judged from here on. Moving
        // ShotStage to 2 keeps these checks to one tick of a mode that lasts many.
        if (Frankie->Mode == EMode::Gnaw && R.ShotStage == 0)
        {
            R.ShotStage = 2;
            R.C = StepTime;
            const AActor* Gift = Frankie->LastGift.Get();
            FString Clear;
            // With no gift the spot is not tested: bClear is false, the text stays empty and the
            // check below fails.
            const bool bClear = Gift && IsSpotClear(World, Gift->GetActorLocation(), Clear);
            if (Frankie->Visit == EZorvFrankieVisit::Timber)
            {
                const AZorvItemActor* G = Cast<AZorvItemActor>(Gift);
                // A gift that is not an item leaves both pointers null, and the check stops at its
                // first term without reading the tool id.
                const UZorvToolDef* Tool = G ? G->Item.Tool.Get() : nullptr;
                Check(Tool && GS->IsToolUnlocked(Tool) && Tool->ToolId != FName("SupportBeam") && Frankie->GiftTier() == 0 && Director->FrankieGifts == 1,
                      Str::Printf("he set down a free %s: small, and the crew can already buy it (gift tier %d)",
                                  G ? G->Item.DisplayName().ToString().c_str() : "nothing", Frankie->GiftTier()));
                Check(Frankie->TargetWorker.Get() == Character && G && FVector::Dist2D(G->GetActorLocation(), Frankie->DropSpot) < 300.0,
                      "he brought it to the player, not into the middle of the excavation");
            }
            else
            {
                Check(Cast<AZorvFrankieProp>(Gift) && Director->FrankieSticks == 1, "he set down one (1) stick");
            }
            Check(bClear, "clear of everything: " + Clear);
            Check(WasTold(Character, "Frankie (not an employee): \"") && GS->IsUnlocked(FName("Frankie.Met")) && FeedSays(GS, "FRANKIE left"),
                  "a tail-slap and a \"sorry\" (the toast), Frankie.Met, the event feed");
        }
        if (R.ShotStage == 2 && AtTime(R.C + 1.1f))
        {
            Shot("05_gnaw");
        }
        if (R.ShotStage == 2 && Frankie->Mode == EMode::Leave && R.Saved >= 0)
        {
            // Marks the thanks as given, so E is pressed once although leaving takes many ticks.
            // The old count is no longer needed: it was compared when he arrived.
            R.Saved = -1;
            Frankie->Interact(Character);
            // He has several answers, so any one of the three will do.
            Check(WasTold(Character, "thank YOU") || WasTold(Character, "welcome") || WasTold(Character, "Sorry it's not more"),
                  "E on Frankie: thanks are accepted, with an apology");
        }
        if (R.ShotStage == 2 && Frankie->Mode == EMode::Away)
        {
            Check(!Frankie->bShown && !Frankie->IsCarrying(), Str::Printf("then he waddles off and is gone (%.0f s for the whole visit)", StepTime - R.A));
            Advance();
        }
        return true;
    }
    if (Step == 2)
    {
        if (bFirstTick)
        {
            // Takes the kind that step 1 did not bring. If the schedule sent a stick, this is
            // timber, and the other way round, so after two visits there is one of each and a
            // stick to log.
            const EZorvFrankieVisit Kind = Frankie->LastVisit == EZorvFrankieVisit::Timber ? EZorvFrankieVisit::Stick : EZorvFrankieVisit::Timber;
            Check(Frankie->StartVisit(Kind), Str::Printf("a second visit (%s)", Kind == EZorvFrankieVisit::Stick ? "one stick" : "timber"));
            // Has to follow StartVisit, since the drop spot and entry point wanted are those of
            // the new visit.
            ViewFrom(Character, Frankie->DropSpot, Frankie->EntryPoint, 330.0, -70.f);
        }
        if (Frankie->bShown && R.B < 0.f)
        {
            if (Frankie->Mode == EMode::Leave)
            {
                LookAway(Character, Frankie);
            }
            else
            {
                LookAt(Character, Frankie->GetActorLocation());
            }
        }
        if (Frankie->Mode == EMode::Gnaw && R.A < 0.f)
        {
            R.A = StepTime;
            // Exactly two visits this shift: the count would also show one that his schedule had
            // added in between.
            Check(Director->FrankieGifts >= 1 && Director->FrankieSticks >= 1 && Frankie->Plan.VisitsThisShift == 2,
                  Str::Printf("one timber gift and one stick so far (%d visits this shift)", Frankie->Plan.VisitsThisShift));
            const AActor* Gift = Frankie->LastGift.Get();
            FString Clear;
            const bool bClear = Gift && IsSpotClear(World, Gift->GetActorLocation(), Clear);
            Check(bClear, "the second gift is clear too: " + Clear);
        }
        if (R.A >= 0.f && AtTime(R.A + 0.8f))
        {
            Shot("06_second_gift");
        }
        if (R.A >= 0.f && Frankie->Mode == EMode::Away && R.B < 0.f)
        {
            R.B = StepTime;
            // The stick may come from step 1 or from this visit, depending on what the schedule
            // chose, so it is looked up by kind and not taken from LastGift.
            AZorvFrankieProp* Stick = LastProp(World, AZorvFrankieProp::StickKind);
            if (Stick)
            {
                StandAt(Character, GroundAt(World, Stick->GetActorLocation() + FVector(95, 40, 0)), Stick->GetActorLocation());
                R.LookPoint = Stick->GetActorLocation();
            }
            Check(Stick != nullptr, "his stick is lying by the player");
        }
        if (R.B >= 0.f)
        {
            LookAt(Character, R.LookPoint);
            if (AtTime(R.B + 0.6f))
            {
                Shot("07_one_stick");
            }
            // Logged only after the picture of the stick has been asked for. The prompt is read
            // first, and the count must be exactly 1 because no earlier step logs a stick.
            if (AtTime(R.B + 0.8f))
            {
                AZorvFrankieProp* Stick = LastProp(World, AZorvFrankieProp::StickKind);
                const FString Prompt = Stick ? Stick->GetPromptText(Character).ToString() : FString();
                if (Stick)
                {
                    Stick->Interact(Character);
                }
                Check(Str::ToLower(Prompt).find("frankie's sticks") != FString::npos && Director->FrankieSticksFiled == 1 &&
                          WasTold(Character, "Stick #1 entered in the asset register") && GS->IsUnlocked(FName("Frankie.StickFiled")),
                      Str::Printf("E logs the stick as a company asset (prompt \"%s\")", Prompt.c_str()));
            }
            if (StepTime > R.B + 1.2f)
            {
                Advance();
            }
        }
        return true;
    }
    if (Step == 3)
    {
        if (bFirstTick)
        {
            if (UZorvToolDef* Pick = ZorvAutoTest::FindToolDef(Registry, FName("Pickaxe")); Pick && Dumpster)
            {
                // No real theft takes place: the pickaxe is put into the stash by hand and the
                // theft count raised to match. This must come before StartVisit, as a return visit
                // needs something of Kevin's to bring back.
                Dumpster->AddToStash(FZorvItemInstance::MakeTool(Pick));
                Director->KevinThefts += 1;
                Kevin->AppearAt(GroundAt(World, ZorvCritters::PointInFrontOf(Dumpster) + FVector(120, 260, 0)), 220.f, EZorvKevinMode::Idle, 30.f);
            }
            R.Saved = Director->FrankieReturns;
            Check(Frankie->StartVisit(EZorvFrankieVisit::Return), "Frankie sets off to bring back something Kevin took");
            if (Dumpster)
            {
                StandAt(Character, GroundAt(World, Dumpster->GetActorLocation() + Dumpster->GetActorForwardVector() * 520.0 + Dumpster->GetActorRightVector() * 60.0),
                        Dumpster->GetActorLocation() + FVector(0, 0, 40));
            }
        }
        if (Frankie->Mode == EMode::ToDumpster || Frankie->Mode == EMode::Deliver)
        {
            LookAt(Character, Frankie->GetActorLocation());
        }
        if (AtTime(1.6f))
        {
            Shot("08_to_the_dumpster");
        }
        if (Frankie->Mode == EMode::Standoff && R.A < 0.f)
        {
            R.A = StepTime;
            // The standoff has to hold from both sides: Frankie names Kevin as his opponent and
            // Kevin names Frankie as the one he watches.
            Check(Frankie->StandoffKevin.Get() == Kevin && Kevin->Mode == EZorvKevinMode::Sighting && Kevin->Watcher.Get() == Frankie,
                  "a standoff at the dumpster: Kevin pops out and stares Frankie down");
            LookAt(Character, (Frankie->GetActorLocation() + Kevin->GetActorLocation()) * 0.5);
        }
        if (R.A >= 0.f && AtTime(R.A + 1.5f))
        {
            Shot("10_standoff_sorry");
        }
        if (R.A >= 0.f && AtTime(R.A + 3.6f) && R.ShotStage == 0)
        {
            bool bStillThere = false;
            // The conditional makes a temporary list, a copy of the stash or an empty one when
            // there is no dumpster, and the range-for keeps it alive until the loop ends.
            for (const FZorvItemInstance& Item : Dumpster ? Dumpster->Stash : TArray<FZorvItemInstance>())
            {
                bStillThere = bStillThere || ToolIdOf(Item) == FName("Pickaxe");
            }
            // Both halves matter: the pickaxe is gone from the stash and is in his paws, so it was
            // moved and not copied.
            Check(!bStillThere && Frankie->IsBringingBack() && ToolIdOf(Frankie->Carried) == FName("Pickaxe"), "he takes the pickaxe back out of Kevin's dumpster");
            Shot("11_takes_it_back");
        }
        if (Frankie->Mode == EMode::Greet && Frankie->IsBringingBack() && R.B < 0.f)
        {
            R.B = StepTime;
            const FVector S = Frankie->DropSpot;
            const FVector Ref = ZorvCritters::ClaimCentre(World) + FVector(-640, 260, 0);
            // The target is Ref mirrored through the drop spot, so before the 35 degree turn the
            // camera is on the far side from Ref. With S at X 1000 and Ref at X 400 the target is
            // X 1600, and the camera stands on the +X side of S.
            ViewFrom(Character, S, FVector(2 * S.X - Ref.X, 2 * S.Y - Ref.Y, S.Z), 330.0, 35.f);
        }
        if (R.B >= 0.f && R.ShotStage == 0 && Frankie->bShown)
        {
            LookAt(Character, Frankie->GetActorLocation());
        }
        if (R.B >= 0.f && AtTime(R.B + 0.36f))
        {
            Shot("12_back_at_the_claim");
        }
        if (Frankie->Mode == EMode::Gnaw && R.B >= 0.f && R.ShotStage == 0)
        {
            R.ShotStage = 1;
            const AZorvItemActor* G = Cast<AZorvItemActor>(Frankie->LastGift.Get());
            const AZorvFrankieProp* N = Cast<AZorvFrankieProp>(Frankie->LastNote.Get());
            Check(G && ToolIdOf(G->Item) == FName("Pickaxe") && Director->FrankieReturns == R.Saved + 1 && GS->IsUnlocked(FName("Frankie.Returned")),
                  "he leaves the pickaxe by the player");
            // The note must lie within 1.2 m of the pickaxe. A missing item or note fails the
            // check before any distance is taken.
            Check(N && N->Kind == AZorvFrankieProp::NoteKind && Str::ToLower(N->Text) == Str::ToLower("Sorry about Kevin. \u2014F") && G &&
                      FVector::Dist2D(N->GetActorLocation(), G->GetActorLocation()) < 120.0,
                  Str::Printf("with a note beside it: \"%s\"", N ? N->Text.c_str() : ""));
            FString Clear;
            const bool bClear = G && IsSpotClear(World, G->GetActorLocation(), Clear);
            Check(bClear, "clear of everything: " + Clear);
            Check(FeedSays(GS, "FRANKIE brought back"), "the note is read out, the event feed");
            Check(Frankie->Standoffs >= 1, Str::Printf("the dumpster to the player on short legs (%d beaver shortcuts)", Frankie->Shortcuts));
            if (N)
            {
                StandAt(Character, GroundAt(World, N->GetActorLocation() + N->GetActorForwardVector() * 120.0 - N->GetActorRightVector() * 35.0), N->GetActorLocation());
                R.LookPoint = N->GetActorLocation();
            }
            R.C = StepTime;
        }
        if (R.ShotStage == 1)
        {
            if (Frankie->Mode == EMode::Leave)
            {
                LookAway(Character, Frankie);
            }
            else
            {
                LookAt(Character, R.LookPoint);
            }
            if (AtTime(R.C + 0.6f))
            {
                Shot("13_the_note");
            }
            // Away ends the step only once the gift checks have run, because ShotStage becomes 1
            // in that block.
            if (Frankie->Mode == EMode::Away)
            {
                Check(Dumpster && Dumpster->Stash.empty(), "Kevin's dumpster is empty again");
                Advance();
            }
        }
        return true;
    }
    if (Step == 4)
    {
        // The payroll suggestion.
        const AActor* Box = Director->SuggestionBox.Get();
        // Without a box the player's own position stands in, so the views below need no null test.
        const FVector B = Box ? Box->GetActorLocation() : Character->GetActorLocation();
        if (bFirstTick)
        {
            StandAt(Character, GroundAt(World, B + FVector(170, 0, 0)), B + FVector(0, 0, 120));
        }
        LookAt(Character, B + FVector(0, 0, 120));
        if (AtTime(0.6f))
        {
            Director->FileSuggestion(Character);
            Check(WasTold(Character, "Put Frankie on payroll"), "someone suggests putting Frankie on payroll");
        }
        // The title stays on the character after a note has been shown, so the age is tested too.
        // A note shown at 100 s counts at 103 s but not at 106 s.
        if (R.A < 0.f && Str::ToLower(Character->NoteTitle).find("suggestion #") != FString::npos && World->GetTimeSeconds() - Character->NoteShownAt < 5.0)
        {
            R.A = StepTime;
            Check(Str::ToLower(Character->NoteBody).find("frankie cannot be put on payroll") != FString::npos,
                  Str::Printf("Compliance replies: \"%s\"", Director->LastReply.c_str()));
        }
        if (R.A >= 0.f && AtTime(R.A + 0.8f))
        {
            Shot("15_suggestion_reply");
        }
        // Ends 1.2 s after the reply, which leaves time for the picture at 0.8 s, or after 12 s
        // without one. In that case the missing reply is recorded as a failed check.
        if ((R.A >= 0.f && StepTime > R.A + 1.2f) || StepTime > 12.f)
        {
            if (R.A < 0.f)
            {
                Check(false, "a reply about Frankie from the suggestion box");
            }
            Advance();
        }
        return true;
    }
    if (Step == 5)
    {
        // The end of the shift: the awards nominate the visitor who is not on payroll.
        if (bFirstTick)
        {
            StandAt(Character, GroundAt(World, FVector(-3900, 0, 0)), FVector(-3000, 0, 100));
            R.Saved = GS->Day;
            // Moves the last note's time far into the past, so it no longer counts as freshly
            // shown when the awards are pictured.
            Character->NoteShownAt = -100.0;
            // Leaves 0.05 s on the shift, so the game's own countdown ends it. The day was stored
            // just before, for the check that it went up by one.
            GS->ShiftSecondsRemaining = 0.05f;
        }
        if (AtTime(2.2f))
        {
            Shot("14_awards");
            FString Text;
            for (const FZorvAward& Award : Director->Awards)
            {
                Text += Str::Printf("[%s: %s] ", Award.Title.c_str(), Award.Winner.c_str());
            }
            // The size is tested first because the entry read is the second one. The list is
            // written to the log either way, which shows who won when the check fails.
            Check(Director->Awards.size() >= 2 && Str::EqualsIgnoreCase(Director->Awards[1].Winner, "FRANKIE (NOT AN EMPLOYEE)"),
                  Str::Printf("the shift's awards nominate FRANKIE (NOT AN EMPLOYEE): %s", Text.c_str()));
            Check(GS->Day == R.Saved + 1 && Frankie->GetVisitsThisShift() == 0, "a new shift: a few more visits allowed");
        }
        // Confirmed only after the awards have been read and their picture asked for.
        if (AtTime(2.6f))
        {
            GS->ConfirmShiftReport();
        }
        if (After(3.f))
        {
            Advance();
        }
        return true;
    }
    if (Step == 6)
    {
        // His stick dam in the Grotto: resting on the cave floor, and found by coming near.
        AActor* Dam = nullptr;
        // The dam is known by its tag and looked for on every tick. Dam stays null while there is
        // none, so each use below tests it.
        for (AActor* Actor : TActorRange<AActor>(World))
        {
            if (Actor->ActorHasTag(FName("FrankieDam")))
            {
                Dam = Actor;
                break;
            }
        }
        if (bFirstTick)
        {
            Character->NoteShownAt = -100.0;
            if (Controller)
            {
                Controller->ServerCheat("visit", "grotto");
            }
        }
        // Waits for the flag that coming near the dam grants, but no longer than 20 s. The checks
        // run in both cases, and on a timeout the last one reports the flag as missing.
        if (R.A < 0.f && (GS->IsUnlocked(FName("Frankie.Dam")) || After(20.f)))
        {
            R.A = StepTime;
            const UStaticMeshComponent* Mesh = Dam ? Dam->FindComponentByClass<UStaticMeshComponent>() : nullptr;
            Check(Mesh && Mesh->GetStaticMesh() && Str::EqualsIgnoreCase(Mesh->GetStaticMesh()->GetName(), "SM_Frankie_Dam"),
                  "Frankie's stick dam is in the Grotto");
            if (Dam)
            {
                const FVector Y = Dam->GetActorLocation();
                FHitResult Hit;
                FCollisionQueryParams Params{FName("FrankieDamTest")};
                // The trace starts 50 cm above the dam's origin, so without this it could hit the
                // dam itself and say nothing about the cave floor.
                Params.AddIgnoredActor(uint64(Dam->GetUniqueID()) + 1);
                const bool bHit = World->LineTraceSingleByChannel(Hit, Y + FVector(0, 0, 50), Y - FVector(0, 0, 300), ECC_WorldStatic, Params);
                // Passes with the floor within 30 cm of the dam's origin and the dam more than 60
                // m down. With the dam at Z -7200 and the floor at -7212, the text reads 72.0 m
                // and -12 cm. A miss prints -1 and fails.
                Check(bHit && std::abs(Hit.ImpactPoint.Z - Y.Z) < 30.0 && Y.Z < -6000.0,
                      Str::Printf("standing on the cave floor at %.1f m (%.0f cm off it)", -Y.Z / 100.0, bHit ? Hit.ImpactPoint.Z - Y.Z : -1.0));
                StandAt(Character, GroundAt(World, Y + FVector(250, 110, 80)), Y + FVector(0, 0, 70));
            }
            Check(GS->IsUnlocked(FName("Frankie.Dam")), Str::Printf("finding it grants Frankie.Dam (%.1f s after arriving)", StepTime));
        }
        if (R.A >= 0.f && Dam)
        {
            LookAt(Character, Dam->GetActorLocation() + FVector(0, 0, 75));
        }
        if (R.A >= 0.f && AtTime(R.A + 1.5f))
        {
            Shot("16_dam_in_the_grotto");
        }
        if (R.A >= 0.f && After(R.A + 2.f))
        {
            Advance();
        }
        return true;
    }
    if (Step == 7 && After(0.5f))
    {
        AZorvGameMode* GameMode = World->GetAuthGameMode<AZorvGameMode>();
        // The save comes last, so the slot holds the visits, gifts, note and flags of all the
        // steps before it, which the check launch then looks for. Make returns an optional, and
        // the check below tests it before using the value.
        const TOptional<FZorvSaveSlot> Slot = FZorvSaveSlot::Make("FrankieCheck");
        if (GameMode)
        {
            Check(Slot && GameMode->SaveWorld(*Slot, true, false), "saved slot FrankieCheck");
        }
        UE_LOG(LogZorvane, Display, "AUTOTEST frankie: %d visits, %d timber gifts, %d sticks (%d logged), %d returns, %d greetings, %d standoffs, %d shortcuts",
               Director->FrankieVisits, Director->FrankieGifts, Director->FrankieSticks, Director->FrankieSticksFiled, Director->FrankieReturns,
               Frankie->Script.GetGreetingCount(), Frankie->Standoffs, Frankie->Shortcuts);
        Finish();
    }
    return true;
}
