/*
 * Gathers the state of play that field notes carry and holds the game still while the note form is
 * open. One constant reader is registered with the notes during static initialisation, and they
 * call it through its interface. ReadPlay fills a short record for each call and goes on to video,
 * site and position details only when a context is wanted. HoldFormInput is called on opening and
 * on closing the form, and its result on opening tells whether the form itself stopped the site.
 */
#include "Zorvane/Core/ZorvFieldNotesWorld.h"

#include "Engine/Net/NetDriver.h"
#include "Engine/Net/NetSubsystem.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/World/GameInstance.h"
#include "Engine/World/GameStateBase.h"
#include "Engine/World/PlayerState.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvDepth.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvGeoMaterial.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/FX/ZorvAttractScene.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Online/ZorvSessionSubsystem.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Player/ZorvProfile.h"
#include "Zorvane/Settings/ZorvEngineUserSettings.h"
#include "Zorvane/Settings/ZorvSettings.h"
#include "Zorvane/Settings/ZorvUserSettings.h"
#include "Zorvane/Settings/ZorvVideoSettings.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"

#include <cmath>

namespace
{
const FZorvFieldNotesWorld GReader;
// The comma expression gives the constant a value, so the registration runs as part of its
// initialisation. GReader must stay above it, since variables of one source file are initialised
// in the order they are written.
const bool GRegistered = (UZorvFieldNotes::SetWorldReader(&GReader), true);

// Rounds to the nearest whole number with halves going up: 2.5 becomes 3 and -2.5 becomes -2.
double Whole(double X) { return std::floor(X + 0.5); }

/// The places of the visit command, in its order (ties go to the earlier one).
const char* const VisitPlaces[] = {"pump", "adit", "station", "grotto", "cage", "lowdown", "pour", "floor", "blacksite", "marjorie"};

/// The display name of the first stratum whose depth range holds DepthM; empty for none.
FString StratumAt(const UWorld* World, float DepthM)
{
    const UZorvContentRegistry* Registry = UZorvContentRegistry::Get(World);
    if (!Registry)
    {
        return {};
    }
    for (const UZorvGeoMaterial* Material : Registry->GeoMaterials)
    {
        // The lower bound belongs to the range and the upper one does not, so touching strata
        // never both match: with ranges 0 to 10 and 10 to 25, a depth of 10 is in the second.
        // Where ranges overlap, the registry's order decides.
        if (Material && Material->Placement == EZorvGeoPlacement::Stratum && Material->DepthRange.Min <= DepthM && DepthM < Material->DepthRange.Max)
        {
            return Material->DisplayName.ToString();
        }
    }
    return {};
}

FZorvJson Video()
{
    const FZorvUserSettings& User = FZorvUserSettings::Get();
    // The order must match the numbers of the quality setting, which is used as the index.
    static const char* const Quality[] = {"low", "medium", "high", "epic"};
    const FIntPoint Resolution = FZorvVideoSettings::GetResolution();
    const FIntPoint Output = FZorvVideoSettings::GetViewportSize();
    FZorvJson Out;
    Out["window_mode"] = ZorvSettings::WindowModeText(FZorvVideoSettings::GetWindowMode());
    Out["resolution"] = Str::Printf("%dx%d", Resolution.X, Resolution.Y);
    Out["output"] = Str::Printf("%dx%d", Output.X, Output.Y);
    Out["viewport"] = Str::Printf("%dx%d", Output.X, Output.Y);
    // Clamping keeps a stored value outside the table from reading past its ends: 7 reads as epic
    // and -1 as low.
    Out["quality"] = Quality[std::clamp(User.Quality, 0, 3)];
    Out["render_scale"] = User.RenderScale;
    // Without engine settings this reports false rather than leaving the key out.
    Out["vsync"] = FZorvEngineUserSettings::Get() && FZorvEngineUserSettings::Get()->IsVSyncEnabled();
    Out["frame_cap"] = FZorvVideoSettings::GetFrameCap();
    Out["hud_width"] = ZorvSettings::HudWidthText(User.HudWidth);
    Out["fov"] = Whole(User.FieldOfView);
    return Out;
}
} // namespace

FString FZorvFieldNotesWorld::SiteClock(float ShiftSecondsRemaining, float ShiftLengthSeconds)
{
    // The elapsed share of the shift. The floor of one second for the length prevents a division
    // by zero before a shift length is set, and the clamp holds the clock at its end points when
    // the remaining time is negative or longer than the shift.
    const double Part = std::clamp(1.0 - double(ShiftSecondsRemaining) / std::max(double(ShiftLengthSeconds), 1.0), 0.0, 1.0);
    // A shift of any length is spread over 720 clock minutes, starting at minute 420. With 900 of
    // 1200 seconds left the share is 0.25, so 180 + 420 = 600 minutes, shown as 10:00.
    const int32 Minutes = int32(std::floor(720 * Part)) + 420;
    return Str::Printf("%02d:%02d", Minutes / 60, Minutes % 60);
}

double FZorvFieldNotesWorld::FoldPitch(double Degrees)
{
    // The remainder keeps the sign of its input, so negative results are lifted by a full turn
    // before the fold. For example, -450 leaves -90, becomes 270 and folds to -90, while 350 folds
    // to -10; both 180 and -180 end at 180.
    double P = std::fmod(Degrees, 360.0);
    if (P < 0)
    {
        P += 360;
    }
    return P > 180 ? P - 360 : P;
}

// Works with whatever exists: a missing world, controller, game state or pawn leaves its fields at
// their defaults or at a fallback. The order matters, as the pawn found for the short record is
// used again for the context.
FZorvNotesPlay FZorvFieldNotesWorld::ReadPlay(UWorld* World, APlayerController* Controller, bool bForContext) const
{
    FZorvNotesPlay Play;
    Play.Version = UZorvSessionSubsystem::GetGameVersion();
    Play.Build = UZorvSessionSubsystem::GetBuildId();
    Play.bSteam = UZorvSessionSubsystem::IsSteamOnline();
    AZorvPlayerController* Game = Cast<AZorvPlayerController>(Controller);
    AZorvGameState* State = World ? Cast<AZorvGameState>(World->GetGameState()) : nullptr;
    Play.bGameController = Game != nullptr;
    Play.bClient = World && World->GetNetMode() == NM_Client;
    // The crew counts at least one, even before the game state exists or lists a player.
    Play.Crew = State ? std::max(1, int32(State->PlayerArray.size())) : 1;
    APlayerState* PlayerState = Game ? Game->GetPlayerState() : nullptr;
    // The name in the player's record wins; the local profile's name stands in when there is no
    // record or its name is empty.
    Play.PlayerName = PlayerState && !PlayerState->GetPlayerName().empty() ? PlayerState->GetPlayerName() : ZorvProfile::GetPlayerName();
    if (PlayerState)
    {
        Play.PingMs = PlayerState->GetPingInMilliseconds();
    }
    // A client measures its own round trip to the host; its record's ping is the host's to fill.
    const UGameInstance* Instance = World && Play.bClient ? World->GetGameInstance() : nullptr;
    const UNetSubsystem* Net = Instance ? Instance->GetSubsystem<UNetSubsystem>() : nullptr;
    // A negative round trip is no measurement, so the ping from the player's record then stays.
    if (const FNetDriver* Driver = Net ? Net->GetDriver() : nullptr; Driver && Driver->GetServerRoundTripMs() >= 0)
    {
        Play.PingMs = Driver->GetServerRoundTripMs();
    }
    if (Game)
    {
        Play.OpenUi = FZorvJson::array();
        UZorvFieldNotes::AddOpenPanel(Play.OpenUi, Game->bPauseMenuOpen, "pause");
        UZorvFieldNotes::AddOpenPanel(Play.OpenUi, Game->bPauseSettingsOpen, "settings");
        UZorvFieldNotes::AddOpenPanel(Play.OpenUi, Game->bJournalOpen, "journal");
        UZorvFieldNotes::AddOpenPanel(Play.OpenUi, Game->bHandbookOpen, "handbook");
        UZorvFieldNotes::AddOpenPanel(Play.OpenUi, Game->bCrewBoardOpen, "crew_board");
        UZorvFieldNotes::AddOpenPanel(Play.OpenUi, Game->OpenTerminalActor.IsValid(), "catalog");
        UZorvFieldNotes::AddOpenPanel(Play.OpenUi, Game->BotPanelBot.IsValid(), "collector_bot");
        UZorvFieldNotes::AddOpenPanel(Play.OpenUi, Game->bLockerOpen, "locker");
        UZorvFieldNotes::AddOpenPanel(Play.OpenUi, Game->bCursorForShiftReport, "shift_report");
    }
    if (Game && State)
    {
        // A game state alone does not count as being on a site; its site name must be filled in as
        // well.
        Play.bOnSite = !State->SiteName.empty();
        Play.SiteName = State->SiteName;
        Play.HostName = State->HostName;
        Play.Seed = State->SiteGen.Seed;
    }
    APawn* Pawn = Game ? Game->GetPawn() : nullptr;
    if (Cast<AZorvCharacter>(Pawn))
    {
        // Standing above site zero counts as depth 0 here, whereas depth_m in the context below
        // keeps its sign.
        Play.DepthM = std::max(0.f, ZorvDepth::GetActorDepthBelowZeroM(Pawn));
    }
    // Everything after this point is only for a note's context, so the short record skips the
    // renderer query and the search for nearby places.
    if (!bForContext)
    {
        return Play;
    }
    Play.Video = Video();
    Play.Rhi = "OpenGL";
    if (FGameViewport* Viewport = FGameViewport::GetActive())
    {
        Play.Gpu = Viewport->GetRenderer().GetDescription();
    }
    if (Game && State)
    {
        Play.Site = {{"name", State->SiteName},
                     {"host", State->HostName},
                     {"seed", State->SiteGen.Seed},
                     {"traits_bits", State->SiteGen.Traits},
                     {"traits", AZorvSiteTerrain::DescribeSiteTraits(State->SiteGen.Traits)},
                     {"day", State->Day},
                     {"clock", SiteClock(State->ShiftSecondsRemaining, State->ShiftLengthSeconds)},
                     {"shift_seconds_left", Whole(State->ShiftSecondsRemaining)},
                     {"deepest_m", UZorvFieldNotes::RoundTo(State->DeepestM, 1)},
                     {"relaxed", State->bRelaxed}};
    }
    Play.Extra = FZorvJson::object();
    AZorvCharacter* Worker = Cast<AZorvCharacter>(Pawn);
    if (const UZorvInventoryComponent* Inventory = Worker ? Worker->GetHotbar() : nullptr)
    {
        const FZorvItemInstance& Item = Inventory->GetActiveItem();
        // A tool is named before a resource, and an item with neither reads as nothing.
        Play.Extra["holding"] = Item.Tool ? Item.Tool->DisplayName.ToString() : Item.Resource ? Item.Resource->DisplayName.ToString() : FString("nothing");
        // Slots count from 0 in the inventory and from 1 in the note.
        Play.Extra["hotbar_slot"] = Inventory->ActiveSlot + 1;
    }
    // The pawn was taken from Game, so a pawn here means Game is set too, and the control rotation
    // can be read without another check.
    if (Pawn)
    {
        const FVector At = Pawn->GetActorLocation();
        const FRotator View = Game->GetControlRotation();
        FZorvJson Where = {{"x", Whole(At.X)}, {"y", Whole(At.Y)}, {"z", Whole(At.Z)}, {"yaw", Whole(View.Yaw)}, {"pitch", Whole(FoldPitch(View.Pitch))},
                           {"pawn", Pawn->GetClass()->GetName()}};
        if (Cast<AZorvCharacter>(Pawn))
        {
            Where["depth_m"] = UZorvFieldNotes::RoundTo(ZorvDepth::GetActorDepthBelowZeroM(Pawn), 1);
            // Strata are looked up by depth below the local surface, not below site zero, so on
            // high ground this differs from depth_m. The key is left out when no stratum matches.
            if (const FString Layer = StratumAt(World, ZorvDepth::GetActorDepthBelowSurfaceM(Pawn)); !Layer.empty())
            {
                Where["layer"] = Layer;
            }
        }
        // Only places nearer than 4000 cm (40 m) count. Each closer one lowers the limit: with the
        // pump at 12 m and the adit at 9 m, the adit is kept and near_m is 9.
        double Best = 4000;
        FString Near;
        for (const char* Place : VisitPlaces)
        {
            FVector Spot;
            // A place that cannot be found is passed over, and Spot is not read for it.
            if (AZorvPlayerController::FindVisitPlace(Place, Spot) && FVector::Dist(At, Spot) < Best)
            {
                Best = FVector::Dist(At, Spot);
                Near = Place;
            }
        }
        if (!Near.empty())
        {
            Where["near"] = Near;
            Where["near_m"] = UZorvFieldNotes::RoundTo(Best / 100.0, 1);
        }
        Play.Extra["where"] = std::move(Where);
    }
    return Play;
}

bool FZorvFieldNotesWorld::ShowFirstNoteLine(UWorld* World) const
{
    AZorvGameState* State = World ? Cast<AZorvGameState>(World->GetGameState()) : nullptr;
    // The menu's quiet site behind the title has a site's game state too, but nobody works there:
    // the first note's line waits for the first note filed on a site of one's own.
    const IZorvAttractScene* Attract = IZorvAttractScene::Find(World);
    if (!State || (Attract && Attract->IsAttractScene()))
    {
        return false;
    }
    // The implementation is called directly, not through the multicast, so the line plays here and
    // is not sent to the rest of the crew.
    State->MulticastRadioLine_Implementation(EZorvRadioSpeaker::Duruda, FName("FieldNote"), AZorvGameState::SpeakerLabel(EZorvRadioSpeaker::Duruda),
                                             "Field note received. It goes in the binder marked READ EVENTUALLY. It's a big binder. Keep them coming.", false);
    return true;
}

bool FZorvFieldNotesWorld::IsSiteController(const APlayerController* Controller) const { return Cast<AZorvPlayerController>(Controller) != nullptr; }

// Returns true only when this call paused the site. That answer belongs in bPausedByForm when the
// form closes, so that a pause made by something else is not lifted.
bool FZorvFieldNotesWorld::HoldFormInput(UWorld* World, APlayerController* Controller, bool bHold, bool bPausedByForm) const
{
    AZorvPlayerController* Game = Cast<AZorvPlayerController>(Controller);
    if (!Game)
    {
        return false;
    }
    // Set before any pause decision, so the form's input hold also applies on a co-op site, where
    // nothing is paused.
    Game->bFieldNoteOpen = bHold;
    // Only a solo site stops for the form: on a co-op site the crew keeps working.
    const AGameStateBase* State = World ? World->GetGameState() : nullptr;
    // Needs authority as well as a crew of one; without a game state the site does not count as
    // solo.
    const bool bSolo = Game->HasAuthority() && State && State->PlayerArray.size() <= 1;
    if (bHold)
    {
        // A site that is already paused falls through to false, so closing the form leaves that
        // earlier pause alone.
        if (bSolo && !Game->IsPaused())
        {
            Game->SetPause(true);
            // Reads the state back instead of assuming success, so a refused pause is not claimed
            // as the form's.
            return Game->IsPaused();
        }
        return false;
    }
    // If the site was already resumed while the form was open, there is nothing left to lift.
    if (bPausedByForm && Game->IsPaused())
    {
        if (Game->bPauseMenuOpen)
        {
            // The form closes back to the pause menu, which keeps the site stopped: its pause is
            // now the menu's, so RESUME ends it (left as the form's, nothing ever would).
            Game->bPausedBySelf = true;
        }
        else
        {
            Game->SetPause(false);
        }
    }
    return false;
}
