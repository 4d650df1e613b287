// "tools" and "anim": look tours of the tools in the worker's hands. "tools" checks that every
// hand tool shows its own mesh in first person and on a worker seen from outside, with shots
// at rest and in mid-use, a line-up of fifteen workers, close-ups and all of them working.
// "anim" photographs six held tools at six moments of the use animation and checks that the
// third-person dig swing plays on a worker's body, logging the hand socket's grip frames.

#include "Engine/Core/StringUtil.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Render/Components/SkeletalMeshComponent.h"
#include "Engine/Render/Components/TextRenderComponent.h"
#include "Engine/Render/Components/SkeletalMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/HUD.h"
#include "Engine/World/World.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvLookComponent.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestProbes.h"
#include "Zorvane/Test/ZorvAutoTestQueries.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/ZorvLog.h"

namespace
{
// Middle of the worker line along Y. Row index 7 stands here, and the cameras measure their
// offsets from the same point, so moving it moves line and cameras together.
const FVector ToolsBase(-2300.0, 300.0, 0.0);
// Steps 1 to 30 read the tool table at two steps a row, so it must have at least 15 rows, and the
// line-up check demands exactly this many workers.
constexpr int32 LineUpSize = 15;

struct FAnimPose
{
    const char* ToolId;
    bool bFull;
};
// Six entries by six phases make the 36 photo steps of Anim. Adding an entry or a phase means
// moving its limits 36 and 37 as well.
const FAnimPose AnimTools[] = {{"Shovel", false}, {"Pickaxe", false}, {"Bucket", false}, {"Bucket", true}, {"Drill", false}, {"Jackhammer", false}};
// Index 0 is the rest pose. The rest run downwards from 0.85 to 0.15, and the index, not the
// value, ends up in the photo's name.
const float HeldPhases[] = {0.f, 0.85f, 0.7f, 0.5f, 0.3f, 0.15f};

// Kept outside the functions because a worker spawned on one tick is needed on many later ones.
// The pointers are weak, so a destroyed worker reads as null.
TArray<TWeakObjectPtr<AZorvCharacter>> GLineUp;
TWeakObjectPtr<AZorvCharacter> GAnimWorker;


/// Step 0 of both tours: once the terrain is ready, the worker stands on the meadow.
void StandOnMeadow(FZorvScenarioContext& C)
{
    // The terrain must be ready as well as the time passed, since the pawn's height is taken from
    // the surface point found here.
    if (C.Runner.After(4.0f) && C.IsTerrainReady())
    {
        ZorvAutoTest::PlacePawn(C.Character, ZorvAutoTest::SurfacePoint(C.World, -2600.0, 900.0) + FVector(0.0, 0.0, 95.0));
        C.Runner.NextStep();
    }
}

void LineUpVantage(FZorvScenarioContext& C)
{
    ZorvAutoTest::PlacePawn(C.Character, ToolsBase + FVector(980.0, 0.0, 170.0));
    AZorvAutoTest::LookAt(C.Character, ToolsBase + FVector(0.0, 0.0, 30.0));
}

// Pitch, yaw and roll as plain text for the grip log line.
FString RotatorText(const FRotator& R) { return Str::Printf("P=%f Y=%f R=%f", R.Pitch, R.Yaw, R.Roll); }
} // namespace

namespace ZorvScenarios
{
// Called again and again, with Runner.Step picking the stage: 0 waits for terrain, 1 to 30 show
// single tools, 31 builds the line-up, 32 to 35 are close-ups and 36 is the group at work. The
// stages lean on each other: the workers of step 31 serve until 36, and the view hidden there
// comes back only at the end.
void Tools(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvCharacter* Pawn = C.Character;
    const TArray<FZorvToolRow>& Rows = ZorvAutoTest::ToolsTable();
    if (!C.Registry)
    {
        return;
    }
    if (Runner.Step == 0)
    {
        StandOnMeadow(C);
        return;
    }
    if (Runner.Step >= 1 && Runner.Step <= 30)
    {
        // Two steps share a row. Step 8 gives (8 - 1) / 2 = 3 and (8 - 1) % 2 = 1, so the fourth
        // tool is shown in mid-use.
        const int32 RowIndex = (Runner.Step - 1) / 2;
        const int32 Variant = (Runner.Step - 1) % 2;
        const FZorvToolRow& Row = Rows[RowIndex];
        AZorvAutoTest::LookAt(Pawn, Pawn->GetActorLocation() + FVector(200.0, 0.0, -140.0));
        if (C.bFirstTickOfStep)
        {
            if (Variant == 0)
            {
                // The item is made on the rest step alone; the mid-use step that follows
                // photographs the same one, still in slot 3.
                const FZorvItemInstance Item = ZorvAutoTest::MakeRowItem(C.Registry, Row);
                ZorvAutoTest::HoldItem(Pawn, 3, Item);
                Runner.Check(!Item.IsEmpty(), Str::Printf("tool %s exists", Row.ToolId));
            }
            // Set on the first tick, so the pose has 0.4 seconds to take hold before the photo.
            Pawn->ForcedSwingPhase = Variant == 0 ? 0.f : 0.55f;
        }
        if (Variant == 0 && Runner.AtTime(0.3f))
        {
            const FString Shown = ZorvAutoTest::MeshName(Pawn->ViewModel.Get());
            // Letter case is ignored in the mesh name. The check runs once per tool, as the second
            // step does not change what is held.
            Runner.Check(Str::EqualsIgnoreCase(Shown, Row.ExpectedMesh),
                         Str::Printf("first person: %s shows %s (got %s)", Row.ToolId, Row.ExpectedMesh, Shown.c_str()));
        }
        if (Runner.AtTime(0.4f))
        {
            Runner.Shot(Str::Printf("fp_%02d_%s_%d", RowIndex, Row.ToolId, Variant));
        }
        if (Runner.After(0.7f))
        {
            Runner.NextStep();
        }
        return;
    }
    if (Runner.Step >= 31 && Runner.Step <= 36)
    {
        // Takes the place of the 0.55 left by step 30, so that the pawn is no longer held in
        // mid-use. It is written on each tick of these steps.
        Pawn->ForcedSwingPhase = -1.f;
    }
    if (Runner.Step == 31)
    {
        if (C.bFirstTickOfStep)
        {
            GLineUp.clear();
            for (int32 I = 0; I < int32(Rows.size()); ++I)
            {
                // Workers stand 100 cm apart and centred on row 7: row 0 is at -700, row 14 at
                // +700. The ground is looked up for each one, so the line follows uneven terrain.
                const FVector Ground = ZorvAutoTest::SurfacePoint(C.World, ToolsBase.X, ToolsBase.Y + double(I - 7) * 100.0);
                AZorvCharacter* Worker = ZorvAutoTest::SpawnCrewWorker(C.World, Ground + FVector(0.0, 0.0, 95.0), I % 2 == 1 ? 8.f : -8.f);
                if (!Worker)
                {
                    // A failed spawn shortens the list, and the workers after it then sit one
                    // index off their table row. The check at 1.6 seconds asks for the full 15, so
                    // such a run fails instead of passing by luck.
                    continue;
                }
                if (Worker->Body)
                {
                    // Seeds of 1000, 1037, 1074 and so on give the workers different numbers to
                    // draw their vest colour from.
                    UZorvLookComponent::SetSlotColor(Worker->Body.Get(), FName("M_HiVis"), AZorvCharacter::CrewColorFor(I * 37 + 1000));
                }
                if (Worker->NameTag)
                {
                    // The tag carries the tool's id in place of a name, so the photograph itself
                    // tells which tool should be in the hand.
                    Worker->NameTag->SetText(FText::FromString(Rows[I].ToolId));
                }
                ZorvAutoTest::HoldItem(Worker, 0, ZorvAutoTest::MakeRowItem(C.Registry, Rows[I]));
                GLineUp.push_back(Worker);
            }
            // Without gravity the pawn can hang at the camera point, 170 cm above the base,
            // instead of dropping between ticks.
            ZorvAutoTest::SetGravityScale(Pawn, 0.f);
            // Leaves slot 3, where the single-tool steps put their item.
            Pawn->Inventory->SetActiveSlot(2);
            ZorvAutoTest::ShowViewModelAndHud(C.Character, C.Controller, false);
        }
        LineUpVantage(C);
        if (Runner.AtTime(1.6f))
        {
            int32 Matches = 0;
            for (int32 I = 0; I < int32(GLineUp.size()) && I < LineUpSize; ++I)
            {
                const AZorvCharacter* Worker = GLineUp[I].Get();
                // A worker that has vanished counts as the text "gone", which goes down the
                // mismatch path and is logged with the tool it should have held.
                const FString Shown = Worker ? ZorvAutoTest::MeshName(Worker->HeldThirdPerson.Get()) : FString("gone");
                if (Str::EqualsIgnoreCase(Shown, Rows[I].ExpectedMesh))
                {
                    ++Matches;
                }
                else
                {
                    UE_LOG(LogZorvane, Display, "AUTOTEST note: %s third person shows %s", Rows[I].ToolId, Shown.c_str());
                }
            }
            // Both halves matter: the size catches workers that did not spawn, the matches catch
            // wrong meshes. 14 out of 15 is a failure.
            Runner.Check(int32(GLineUp.size()) == LineUpSize && Matches == LineUpSize,
                         Str::Printf("third person: %d/%d employees hold their own v2 tool mesh", Matches, LineUpSize));
        }
        if (Runner.AtTime(2.0f))
        {
            Runner.Shot("tp_00_lineup");
        }
        if (Runner.After(2.3f))
        {
            Runner.NextStep();
        }
        return;
    }
    if (Runner.Step >= 32 && Runner.Step <= 35)
    {
        // Places along the line in units of the row index. 1.5 lies between workers 1 and 2, at Y
        // = 300 + (1.5 - 7) * 100 = -250, while 12.0 is straight in front of worker 12.
        static const double Positions[] = {1.5, 5.5, 8.5, 12.0};
        const int32 K = Runner.Step - 31;
        const double Y = ToolsBase.Y + (Positions[K - 1] - 7.0) * 100.0;
        ZorvAutoTest::PlacePawn(Pawn, FVector(ToolsBase.X + 300.0, Y, ToolsBase.Z + 120.0));
        AZorvAutoTest::LookAt(Pawn, FVector(ToolsBase.X, Y, ToolsBase.Z + 20.0));
        if (Runner.AtTime(1.0f))
        {
            Runner.Shot(Str::Printf("tp_%02d_closeup", K));
        }
        if (Runner.After(1.3f))
        {
            Runner.NextStep();
        }
        return;
    }
    if (Runner.Step == 36)
    {
        LineUpVantage(C);
        for (int32 I = 0; I < int32(GLineUp.size()); ++I)
        {
            // Swings start 0.05 seconds apart, from 0.2 for worker 0 to 0.9 for worker 14, so all
            // have begun by the photo at 1.0 and they are caught at different moments.
            if (Runner.AtTime(0.2f + 0.05f * float(I)))
            {
                if (AZorvCharacter* Worker = GLineUp[I].Get())
                {
                    Worker->PlayToolSwing();
                }
            }
        }
        if (Runner.AtTime(1.0f))
        {
            Runner.Shot("tp_05_working");
        }
        if (Runner.After(1.6f))
        {
            // Undoes the hiding done in step 31, before the run is declared finished.
            ZorvAutoTest::ShowViewModelAndHud(C.Character, C.Controller, true);
            Runner.Finish();
        }
    }
}

// Steps 1 to 36 hold the pawn in fixed poses, and step 37 runs one real swing on a second worker
// against a timetable: hand frames at 0.9 seconds, swing at 1.0, montage check at 1.4, end at 2.5.
void Anim(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvCharacter* Pawn = C.Character;
    if (Runner.Step == 0)
    {
        StandOnMeadow(C);
        return;
    }
    if (Runner.Step >= 1 && Runner.Step <= 36)
    {
        // Six steps share a tool. Step 20 gives 19 / 6 = 3 and 19 % 6 = 1: the full bucket at
        // phase 0.85.
        const FAnimPose& Tool = AnimTools[(Runner.Step - 1) / 6];
        const int32 Phase = (Runner.Step - 1) % 6;
        AZorvAutoTest::LookAt(Pawn, Pawn->GetActorLocation() + FVector(200.0, 0.0, -140.0));
        if (C.bFirstTickOfStep)
        {
            // The tool is handed over on its first phase and kept for the other five. With no
            // definition found, the hand keeps what it held before.
            if (Phase == 0 && ZorvAutoTest::FindToolDef(C.Registry, FName(Tool.ToolId)))
            {
                ZorvAutoTest::HoldItem(Pawn, 3, ZorvAutoTest::MakeFilledItem(C.Registry, FName(Tool.ToolId), FName("Soil"), Tool.bFull ? 18.f : 0.f));
            }
            Pawn->ForcedSwingPhase = HeldPhases[Phase];
        }
        if (Runner.AtTime(0.4f))
        {
            // The "Full" suffix keeps the two bucket entries from writing the same photo name.
            Runner.Shot(Str::Printf("%s%s_%d", Tool.ToolId, Tool.bFull ? "Full" : "", Phase));
        }
        if (Runner.After(0.7f))
        {
            Runner.NextStep();
        }
        return;
    }
    if (Runner.Step != 37)
    {
        return;
    }
    Pawn->ForcedSwingPhase = -1.f;
    if (C.bFirstTickOfStep)
    {
        AZorvCharacter* Worker = ZorvAutoTest::SpawnCrewWorker(C.World, Pawn->GetActorLocation() + FVector(300.0, 0.0, 0.0), 180.f);
        if (Worker && ZorvAutoTest::FindToolDef(C.Registry, FName("Shovel")))
        {
            ZorvAutoTest::GiveTool(C.Registry, Worker, FName("Shovel"), 0);
        }
        // Stored even when the spawn failed: a null here makes the later ticks skip the hand log,
        // the swing and the montage check.
        GAnimWorker = Worker;
    }
    AZorvCharacter* Worker = GAnimWorker.Get();
    if (Worker)
    {
        AZorvAutoTest::LookAt(Pawn, Worker->GetActorLocation() + FVector(0.0, 0.0, 20.0));
    }
    if (Worker && Worker->Body && Runner.AtTime(0.9f))
    {
        // Read at 0.9 seconds, before the swing starts, because the grip frames are wanted from
        // the idle hand.
        const FTransform Hand = Worker->Body->GetSocketTransform(FName("hand_r"));
        const FVector Forward = Worker->GetActorForwardVector();
        // The two directions are the wished X and Z axes of the held tool, turned into a rotation
        // relative to the hand socket.
        const FRotator HangDown = ZorvAutoTest::RelativeRotation(FVector(0.0, 0.0, -1.0), Forward, Hand);
        const FRotator CarryForward = ZorvAutoTest::RelativeRotation(Forward, FVector(0.0, 0.0, 1.0), Hand);
        // A plain difference in world axes, not turned into the worker's own frame. This worker is
        // spawned with 180, facing back at the pawn.
        const FVector Rel = Hand.GetLocation() - Worker->GetActorLocation();
        UE_LOG(LogZorvane, Display, "AUTOTEST hand_r idle: hang-down (X down, Z fwd) = %s ; carry-forward (X fwd, Z up) = %s ; bail (X fwd, Z up) same ; hand loc rel actor %s",
               RotatorText(HangDown).c_str(), RotatorText(CarryForward).c_str(), Str::Printf("X=%3.3f Y=%3.3f Z=%3.3f", Rel.X, Rel.Y, Rel.Z).c_str());
    }
    if (Worker && Runner.AtTime(1.0f))
    {
        Worker->PlayToolSwing();
    }
    if (Runner.AtTime(1.1f))
    {
        Runner.Shot("tp_rest");
    }
    if (Runner.AtTime(1.25f))
    {
        Runner.Shot("tp_shovel_a");
    }
    if (Worker && Runner.AtTime(1.4f))
    {
        const USkeletalMeshComponent* Body = Worker->Body.Get();
        // Needs a body, a mesh on it and a playing montage together, 0.4 seconds after the swing
        // was asked for.
        Runner.Check(Body && Body->GetSkeletalMesh() && Body->IsMontagePlaying(), "third-person dig swing plays on the body");
    }
    if (Runner.AtTime(1.5f))
    {
        Runner.Shot("tp_shovel_b");
    }
    if (Runner.After(2.5f))
    {
        Runner.Finish();
    }
}
} // namespace ZorvScenarios
