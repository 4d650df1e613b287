#include "Engine/Net/NetTestSite.h"
#include "Engine/Core/NameTableStats.h"
#include "Engine/Object/Archive.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Render/OffscreenTestRenderer.h"
#include "Engine/World/GameModeBase.h"
#include "Engine/World/PlayerState.h"
#include "Engine/World/World.h"
#include "Engine/Core/StringUtil.h"
#include "Zorvane/Automation/ZorvBotConfig.h"
#include "Zorvane/Blasting/ZorvBlast.h"
#include "Zorvane/Building/ZorvBlastingBox.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Engine/Physics/PhysicsRagdollComponent.h"
#include "Zorvane/Physics/ZorvGrabComponent.h"
#include "Zorvane/Physics/ZorvRagdollComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvLookComponent.h"
#include "Zorvane/Player/ZorvPlayerController.h"

#include "Engine/Render/Canvas.h"
#include "Engine/Render/Components/SkeletalMeshComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/WorldSceneGatherer.h"
#include "Zorvane/Core/ZorvTestGroundSlab.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace
{

/// The crew's controller for every player, no pawn of its own: the test hands out workers.
class AZorvNetTestGameMode : public AGameModeBase
{
    ZCLASS(AZorvNetTestGameMode, AGameModeBase, Zorvane)
public:
    AZorvNetTestGameMode()
    {
        PlayerControllerClass = AZorvPlayerController::StaticClass();
        PlayerStateClass = AZorvPlayerState::StaticClass();
        DefaultPawnClass = nullptr;
    }
    void PostLogin(APlayerController* NewPlayer) override
    {
        if (AZorvPlayerState* PS = NewPlayer->GetPlayerState<AZorvPlayerState>())
        {
            PS->EmployeeNumber = AZorvPlayerState::BadgeNumberFor(PS->GetPlayerName());
        }
        AGameModeBase::PostLogin(NewPlayer);
    }
};
} // namespace
ZCLASS_IMPL(AZorvNetTestGameMode)

namespace
{
constexpr float FrameSeconds = 1.f / 30.f;
const char* const Names[3] = {"Ann", "Bob", "Cy"};

/// A listen server and three joined clients, each with a worker of its own.
class ZorvCharacterNetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UWorld* HostWorld = UWorld::CreateWorld(nullptr, FName("L_WorkerNetHost"), NM_ListenServer);
        AGameModeBase* GameMode = HostWorld->SpawnActor<AZorvNetTestGameMode>();
        HostWorld->SetGameMode(GameMode);
        FString Error;
        GameMode->InitGame("L_WorkerNetHost", "", Error);
        GameMode->InitGameState();
        HostWorld->SpawnActor<AZorvTestGroundSlab>(nullptr, FVector(0, 0, -50), FRotator());
        HostWorld->BeginPlay();
        Net = std::make_unique<FNetTestSite>(HostWorld);
        Host.World = HostWorld;
        for (int32 I = 0; I < 3; ++I)
        {
            UWorld* ClientWorld = UWorld::CreateWorld(nullptr, FName(Str::Printf("L_WorkerNetClient%d", I)), NM_Client);
            ClientWorld->SpawnActor<AZorvTestGroundSlab>(nullptr, FVector(0, 0, -50), FRotator());
            ClientWorld->BeginPlay();
            Net->JoinWorld(ClientWorld, Names[I]);
            Clients[I].World = ClientWorld;
            Pump(4);
        }
        // Each joined player's controller, in the order they joined (a client sends its own
        // profile name once it starts, so the joining names do not last).
        TArray<APlayerController*> Joined;
        for (AActor* Actor : Host.World->GetActors())
        {
            if (auto* PC = Cast<APlayerController>(Actor); PC && IsValid(PC) && PC->GetPlayerState() && !PC->IsLocalController())
            {
                Joined.push_back(PC);
            }
        }
        ASSERT_EQ(Joined.size(), size_t(3));
        for (int32 I = 0; I < 3; ++I)
        {
            APlayerController* Controller = Joined[size_t(I)];
            HostWorkers[I] = Host.World->SpawnActor<AZorvCharacter>(nullptr, FVector(-600.0 + 600.0 * I, 0, 110), FRotator());
            Controller->Possess(HostWorkers[I]);
        }
        Pump(20);
    }

    void TearDown() override
    {
        Net.reset();
        FObjectTable::Get().PurgeGarbage();
    }

    AZorvCharacter* CopyOn(int32 Client, const AZorvCharacter* HostWorker) const
    {
        return Net->CopyOf<AZorvCharacter>(*Net->Clients[size_t(Client)], HostWorker);
    }
    /// A blasting box the hostile table puts down, and Cy's copy of it.
    AZorvBlastingBox* Box = nullptr;
    AZorvBlastingBox* BoxOnCys() const { return Box ? Net->CopyOf<AZorvBlastingBox>(*Net->Clients[2], Box) : nullptr; }
    /// Ann's worker as Cy's machine has it, and the name of her ragdoll's bodies there.
    AZorvCharacter* AnnOnCys() const { return CopyOn(2, HostWorkers[0]); }
    FName AnnsBodies() const
    {
        const AZorvCharacter* Ann = AnnOnCys();
        return Ann && Ann->Ragdoll->GetBodies() ? Ann->Ragdoll->GetBodies()->GetFName() : FName("RagdollBodies");
    }

    /// Frames of host then clients; Walker (or none) pushes Input on its own machine.
    void Pump(int32 Frames, int32 Walker = -1, const FVector& Input = FVector::ZeroVector)
    {
        for (int32 Frame = 0; Frame < Frames; ++Frame)
        {
            Host.World->Tick(LEVELTICK_All, FrameSeconds);
            for (int32 I = 0; I < 3 && Clients[I].World; ++I)
            {
                if (I == Walker)
                {
                    if (AZorvCharacter* Own = HostWorkers[I] ? CopyOn(I, HostWorkers[I]) : nullptr)
                    {
                        Own->AddMovementInput(Input);
                    }
                }
                Clients[I].World->Tick(LEVELTICK_All, FrameSeconds);
            }
        }
    }

    struct FPeer
    {
        UWorld* World = nullptr;
    };
    TUniquePtr<FNetTestSite> Net;
    FPeer Host;
    FPeer Clients[3];
    AZorvCharacter* HostWorkers[3] = {nullptr, nullptr, nullptr};
};
} // namespace

TEST_F(ZorvCharacterNetTest, EachWorkerWalksOnItsOwnMachineAndTheOthersSeeIt)
{
    for (int32 I = 0; I < 3; ++I)
    {
        for (int32 J = 0; J < 3; ++J)
        {
            AZorvCharacter* Copy = CopyOn(J, HostWorkers[I]);
            ASSERT_NE(Copy, nullptr) << Names[I] << " on " << Names[J];
            EXPECT_EQ(Copy->GetLocalRole(), I == J ? ROLE_AutonomousProxy : ROLE_SimulatedProxy);
        }
        // The owner's copy found the local controller and is locally controlled there.
        EXPECT_TRUE(CopyOn(I, HostWorkers[I])->IsLocallyControlled()) << Names[I];
        EXPECT_TRUE(CopyOn(I, HostWorkers[I])->InputContext != nullptr) << "controls built for " << Names[I];
    }
    const FVector Directions[3] = {FVector(0, 1, 0), FVector(1, 0, 0), FVector(0, -1, 0)};
    for (int32 Walker = 0; Walker < 3; ++Walker)
    {
        SCOPED_TRACE(Names[Walker]);
        const FVector Start = HostWorkers[Walker]->GetActorLocation();
        Pump(30, Walker, Directions[Walker]);
        Pump(10);
        const FVector Own = CopyOn(Walker, HostWorkers[Walker])->GetActorLocation();
        EXPECT_GT(FVector::DotProduct(Own - Start, Directions[Walker]), 150.0) << "walked on its own machine";
        EXPECT_TRUE(HostWorkers[Walker]->GetActorLocation().Equals(Own, 2.0))
            << HostWorkers[Walker]->GetActorLocation().ToString() << " vs " << Own.ToString();
        for (int32 Other = 0; Other < 3; ++Other)
        {
            if (Other == Walker)
            {
                continue;
            }
            const FVector Seen = CopyOn(Other, HostWorkers[Walker])->GetActorLocation();
            EXPECT_TRUE(Seen.Equals(Own, 2.0)) << Names[Other] << " sees " << Seen.ToString() << ", walker at " << Own.ToString();
        }
        // Nobody else moved.
        for (int32 Still = 0; Still < 3; ++Still)
        {
            if (Still != Walker)
            {
                EXPECT_NEAR(HostWorkers[Still]->GetVelocity().Size(), 0.0, 1.0);
            }
        }
    }
}

TEST_F(ZorvCharacterNetTest, TheLampAndAKnockDownReachEveryMachine)
{
    HostWorkers[1]->ServerSetLamp(true);
    HostWorkers[2]->KnockDown(FVector(0, 0, 300), 2.f, false);
    Pump(6);
    for (int32 J = 0; J < 3; ++J)
    {
        EXPECT_TRUE(CopyOn(J, HostWorkers[1])->bLampOn) << Names[J];
        EXPECT_TRUE(CopyOn(J, HostWorkers[2])->Knock.bDown) << Names[J];
        EXPECT_TRUE(CopyOn(J, HostWorkers[2])->bRagdolled) << Names[J];
    }
    Pump(200);
    for (int32 J = 0; J < 3; ++J)
    {
        EXPECT_FALSE(CopyOn(J, HostWorkers[2])->bRagdolled) << Names[J] << " sees him back on his feet";
    }
}

TEST_F(ZorvCharacterNetTest, AClientSeesTheHostsTumbleOfItsOwnWorker)
{
    // Ann's worker, knocked down by the host: her own machine runs its own ragdoll and is pulled
    // towards the host's pelvis samples; after the first samples it stays close.
    AZorvCharacter* HostAnn = HostWorkers[0];
    HostAnn->KnockDown(FVector(500, 200, 450), 3.f, false);
    AZorvCharacter* AnnsOwn = CopyOn(0, HostAnn);
    AZorvCharacter* BobsView = CopyOn(1, HostAnn);
    ASSERT_TRUE(AnnsOwn && BobsView);
    double WorstAfterStart = 0.0;
    double Travel = 0.0;
    FVector Start;
    Pump(2);
    ASSERT_TRUE(HostAnn->Ragdoll->GetPelvisLocation(Start));
    for (int32 Frame = 0; Frame < 75 && HostAnn->Knock.bDown; ++Frame)
    {
        Pump(1);
        FVector HostPelvis;
        FVector ClientPelvis;
        FVector OtherPelvis;
        ASSERT_TRUE(HostAnn->Ragdoll->GetPelvisLocation(HostPelvis));
        ASSERT_TRUE(AnnsOwn->bRagdolled && AnnsOwn->Ragdoll->GetPelvisLocation(ClientPelvis)) << "frame " << Frame;
        ASSERT_TRUE(BobsView->Ragdoll->GetPelvisLocation(OtherPelvis)) << "frame " << Frame;
        Travel = std::max(Travel, FVector::Dist(HostPelvis, Start));
        if (Frame >= 15)
        {
            WorstAfterStart = std::max({WorstAfterStart, FVector::Dist(HostPelvis, ClientPelvis), FVector::Dist(HostPelvis, OtherPelvis)});
        }
    }
    EXPECT_GT(Travel, 150.0) << "the body really tumbled";
    // The pull leaves at most about a body's thickness between them (26 cm seen at 30 frames a second).
    EXPECT_LT(WorstAfterStart, 30.0) << "every client's body stays with the host's";
    EXPECT_GT(AnnsOwn->Ragdoll->MaxNetError, 0.f) << "the client compared itself with the samples";
}

TEST_F(ZorvCharacterNetTest, AClientGrabsADownedCrewmateThroughTheHost)
{
    // Bob stands beside Ann and she is knocked down; Bob's machine asks the host to grab her.
    HostWorkers[1]->SetActorLocation(HostWorkers[0]->GetActorLocation() + FVector(150, 0, 0), false, nullptr, ETeleportType::TeleportPhysics);
    HostWorkers[0]->KnockDown(FVector::ZeroVector, 4.f, false);
    Pump(30);
    AZorvCharacter* BobsOwn = CopyOn(1, HostWorkers[1]);
    AZorvCharacter* AnnOnBobs = CopyOn(1, HostWorkers[0]);
    ASSERT_TRUE(BobsOwn && AnnOnBobs && AnnOnBobs->Ragdoll->GetBodies());
    FVector Pelvis;
    ASSERT_TRUE(AnnOnBobs->Ragdoll->GetPelvisLocation(Pelvis));
    // A stale or hostile ask is refused: a point that is not a number, a component she has not.
    BobsOwn->Grab->ServerGrab(AnnOnBobs, FName("RagdollBodies"), FName("pelvis"), FVector(NAN, 0, 0));
    BobsOwn->Grab->ServerGrab(AnnOnBobs, FName("NoSuchPart"), FName("pelvis"), Pelvis);
    Pump(4);
    EXPECT_FALSE(HostWorkers[1]->Grab->IsGrabbing());
    BobsOwn->Grab->ServerGrab(AnnOnBobs, AnnOnBobs->Ragdoll->GetBodies()->GetFName(), FName("pelvis"), Pelvis);
    Pump(4);
    EXPECT_TRUE(HostWorkers[1]->Grab->IsGrabbing()) << "the host holds her";
    EXPECT_EQ(BobsOwn->Grab->HeldActor.Get(), AnnOnBobs) << "and Bob's machine knows";
    BobsOwn->Grab->ServerRelease(false);
    Pump(4);
    EXPECT_FALSE(HostWorkers[1]->Grab->IsGrabbing());
    EXPECT_FALSE(BobsOwn->Grab->IsGrabbing());
}

namespace
{
/// A server call as a client's machine writes it, with argument bytes made beforehand.
TArray<uint8> CallBytes(uint32 NetId, const FString& Part, const char* Function, const TArray<uint8>& Arguments)
{
    TArray<uint8> Bytes;
    FArchiveWriter Ar(Bytes);
    Ar.Write<uint8>(20);
    Ar.Write<uint32>(NetId);
    Ar.WriteString(Part);
    Ar.WriteString(Function);
    Ar.WriteBytes(Arguments.data(), Arguments.size());
    return Bytes;
}

/// A kilobyte of text no machine has seen: a name a hostile client makes up for each call.
FString FreshText(const char* Kind, int32 Index)
{
    return Str::Printf("%s%05d", Kind, Index) + FString(1000, 'q');
}
} // namespace

TEST_F(ZorvCharacterNetTest, ClientsCannotMakeTheHostKeepNamesTheyMakeUp)
{
    // Bob's machine floods every server call that carries a name or a text, each time with a
    // kilobyte the host has never seen. The arguments are written as strings (a name travels
    // as its text), so this process never makes the names itself and the name table counts
    // what the host kept.
    AZorvCharacter* HostBob = HostWorkers[1];
    AController* BobsController = HostBob->GetController();
    ASSERT_TRUE(BobsController);
    FNetPeerId BobsPeer = 0;
    for (FNetConnection* Connection : Net->Server->GetConnections())
    {
        BobsPeer = Connection->PlayerController.Get() == BobsController ? Connection->Peer : BobsPeer;
    }
    ASSERT_NE(BobsPeer, 0u);
    const uint32 Worker = Net->Server->GetNetId(HostBob);
    const uint32 Controller = Net->Server->GetNetId(BobsController);
    ASSERT_TRUE(Worker && Controller);
    FNetDriver& BobsDriver = *Net->Clients[1]->Driver;
    AActor* AnnOnBobs = CopyOn(1, HostWorkers[0]);
    const FString Grab = HostBob->Grab->GetName();

    // Grabs name a component and a bone; each refused call is a strike, so the flood stays
    // below the count that closes Bob's connection, and the calls of texts do not strike.
    constexpr int32 Grabs = 30, Cheats = 10, Texts = 200;
    TArray<TArray<uint8>> Calls;
    TArray<FString> Made;
    for (int32 I = 0; I < std::max(Grabs, Texts); ++I)
    {
        const auto Arguments = [&BobsDriver](const auto&... Values) {
            TArray<uint8> Bytes;
            FArchiveWriter Ar(Bytes);
            const FScopedObjectReferenceMap References(BobsDriver.GetCallReferenceMap());
            NetPrivate::WriteArguments(Ar, Values...);
            return Bytes;
        };
        if (I < Grabs)
        {
            Made.push_back(FreshText("GrabPart", I));
            Calls.push_back(CallBytes(Worker, Grab, "ServerGrab", Arguments(AnnOnBobs, Made.back(), FreshText("GrabBone", I), FVector(0, 0, 100))));
        }
        if (I < Cheats)
        {
            Calls.push_back(CallBytes(Controller, "", "ServerCheat", Arguments(FString("give"), FreshText("CheatTool", I))));
        }
        if (I < Texts)
        {
            Made.push_back(FreshText("Look", I));
            Calls.push_back(CallBytes(Controller, "", "ServerSetLook", Arguments("v=1;hat=" + Made.back() + ";name=" + FreshText("LookName", I))));
            Calls.push_back(CallBytes(Controller, "", "ServerSetCrewName", Arguments(FreshText("Crew", I).substr(0, 40))));
            Calls.push_back(CallBytes(Controller, "", "ServerSave", Arguments(FreshText("SaveSlot", I))));
            Calls.push_back(CallBytes(Controller, "", "ServerLoad", Arguments(FreshText("LoadSlot", I))));
        }
    }
    Pump(30); // whatever the site makes of its own while it runs is made before the count
    const size_t NamesBefore = NameTableStats::NumNames();
    for (TArray<uint8>& Call : Calls)
    {
        Net->ServerTransport->InjectReceived(BobsPeer, ENetChannelType::Reliable, std::move(Call));
    }
    Pump(30);
    EXPECT_EQ(NameTableStats::NumNames(), NamesBefore) << "names the flood made the host keep";
    for (const FString& Text : Made)
    {
        EXPECT_TRUE(FName::Find(Text).IsNone()) << Text.substr(0, 12);
    }
    // The calls of texts were heard (the crew name is Bob's last one), and Bob is still on the site.
    EXPECT_EQ(HostBob->GetPlayerState()->GetPlayerName().rfind(Str::Printf("Crew%05d", Texts - 1), 0), 0u)
        << HostBob->GetPlayerState()->GetPlayerName();
    EXPECT_TRUE(Net->Clients[1]->Driver->IsConnectedToServer());
}

TEST_F(ZorvCharacterNetTest, EveryoneWearsTheWorkerAndSeesTheOthersButNotHimself)
{
    for (int32 J = 0; J < 3; ++J)
    {
        for (int32 I = 0; I < 3; ++I)
        {
            const AZorvCharacter* Copy = CopyOn(J, HostWorkers[I]);
            ASSERT_TRUE(Copy->bAppearanceApplied) << Names[I] << " on " << Names[J];
            EXPECT_NE(Copy->Body->GetSkeletalMesh(), nullptr);
            EXPECT_EQ(Copy->CrewColor, AZorvCharacter::CrewColorFor(AZorvPlayerState::BadgeNumberFor(Names[I])));
        }
    }
    // Bob and Cy step in front of Ann and face her.
    HostWorkers[1]->SetActorLocationAndRotation(FVector(-300, -70, 95), FRotator(0, 180, 0));
    HostWorkers[2]->SetActorLocationAndRotation(FVector(-300, 70, 95), FRotator(0, 160, 0));
    Pump(10);
    FRenderScene Scene;
    FWorldSceneGatherer::Gather(Clients[0].World, Scene, true, 95.f);
    int32 Bodies = 0;
    for (const FRenderPrimitive& P : Scene.Primitives)
    {
        for (int32 I = 0; I < 3; ++I)
        {
            Bodies += P.Mesh == CopyOn(0, HostWorkers[I])->Body->GetRenderMesh() ? (I == 0 ? 100 : 1) : 0;
        }
    }
    EXPECT_EQ(Bodies, 2) << "Ann sees Bob's and Cy's bodies, not her own";

    // With ZORV_CREW_SHOT set to a file name, Ann's view is written there (offscreen rendering).
    const char* Path = std::getenv("ZORV_CREW_SHOT");
    if (!Path)
    {
        return;
    }
    ZORV_OWN_OFFSCREEN(Renderer, 640, 360)
    Renderer->RequestScreenshot(Path);
    UCanvas Canvas;
    Canvas.Reset(640, 360);
    Renderer->RenderFrame(Scene, &Canvas);
    Renderer->Flush();
}

// An idle client costs the link a move and a view a second; walking, it sends its 30 moves a
// second again, and the host ends where it stopped.
TEST_F(ZorvCharacterNetTest, AWorkerStandingStillSendsAboutOneMoveASecondAndWalkingSendsThemAll)
{
    Pump(60);
    const FNetDriver& Link = *Net->Clients[0]->Driver;
    const uint64 Idle = Link.GetStats().MessagesSent;
    Pump(90);
    const uint64 IdleSent = Link.GetStats().MessagesSent - Idle;
    EXPECT_LE(IdleSent, 8u) << "3 s standing still";
    EXPECT_GE(IdleSent, 2u) << "a move still goes now and then";
    const uint64 Walking = Link.GetStats().MessagesSent;
    Pump(90, 0, FVector(1, 0, 0));
    EXPECT_GE(Link.GetStats().MessagesSent - Walking, 80u) << "3 s walking";
    Pump(15);
    const FVector Own = CopyOn(0, HostWorkers[0])->GetActorLocation();
    EXPECT_TRUE(HostWorkers[0]->GetActorLocation().Equals(Own, 2.0)) << HostWorkers[0]->GetActorLocation().ToString() << " vs " << Own.ToString();
}

TEST_F(ZorvCharacterNetTest, ALookChosenLaterReachesTheCrewmatesCopiesOfThatWorker)
{
    // Bob changes his look once the crew is on site: only the host holds his controller, so each
    // client must find his worker by its own link to his record.
    const FZorvLook Chosen = FZorvLook::Parse("hair=mullet;beard=full;hat=party");
    ASSERT_NE(Chosen.FacialHair, FZorvLook().FacialHair);
    HostWorkers[1]->GetPlayerState<AZorvPlayerState>()->SetLook(Chosen, true);
    Pump(10);
    for (const int32 J : {0, 2})
    {
        const AZorvCharacter* Copy = CopyOn(J, HostWorkers[1]);
        EXPECT_EQ(Copy->AppliedLook.FacialHair, Chosen.FacialHair) << "on " << Names[J];
        EXPECT_EQ(Copy->AppliedLook.Hat, Chosen.Hat) << "on " << Names[J];
    }
}

// A crewmate nobody plays has no record with a look: on the host and on every client he wears
// what a new hire wears, the yellow hard hat on his head; the players' workers wear it too.
TEST_F(ZorvCharacterNetTest, AWorkerWithoutAChosenLookWearsTheDefaultHardHatOnEveryMachine)
{
    AZorvCharacter* Mate = Host.World->SpawnActor<AZorvCharacter>(nullptr, FVector(0, 600, 110), FRotator());
    ASSERT_NE(Mate, nullptr);
    Pump(10);
    auto HatOn = [](const AZorvCharacter* Worker) -> FString {
        const UStaticMesh* Hat = Worker && Worker->LookComp ? Worker->LookComp->GetPieceMesh(EZorvLookSlot::Hat) : nullptr;
        return Hat ? Hat->GetName() : FString("none");
    };
    const AZorvCharacter* Copies[4] = {Mate, CopyOn(0, Mate), CopyOn(1, Mate), CopyOn(2, Mate)};
    for (int32 I = 0; I < 4; ++I)
    {
        ASSERT_NE(Copies[I], nullptr) << "copy " << I;
        EXPECT_EQ(HatOn(Copies[I]), "SM_HardHat") << (I == 0 ? "on the host" : Names[I - 1]);
        EXPECT_TRUE(Copies[I]->HardHat->GetAttachParent() == Copies[I]->Body.Get() && Copies[I]->HardHat->GetAttachSocketName() == FName("head"));
        EXPECT_EQ(Copies[I]->AppliedLook.Hat, 0);
    }
    // Ann chose nothing either: the host and Bob see her in the same hat.
    EXPECT_EQ(HatOn(HostWorkers[0]), "SM_HardHat");
    EXPECT_EQ(HatOn(CopyOn(1, HostWorkers[0])), "SM_HardHat");
}

namespace
{
/// What a refused call must leave as it was: where the worker stands and looks, what he holds,
/// and what stands on the site.
struct FWorkerSnapshot
{
    FVector Location;
    FRotator View;
    int32 Active = 0;
    TArray<FString> Slots;
    size_t Actors = 0;
    bool bGrabbing = false;

    static FWorkerSnapshot Of(const AZorvCharacter& Worker)
    {
        FWorkerSnapshot S;
        S.Location = Worker.GetActorLocation();
        S.View = Worker.GetControlRotation();
        S.Active = Worker.Inventory->ActiveSlot;
        for (int32 Slot = 0; Slot < UZorvInventoryComponent::SlotCapacity; ++Slot)
        {
            const FZorvItemInstance& Item = Worker.Inventory->GetSlot(Slot);
            S.Slots.push_back(Item.IsEmpty() ? FString("-") : Str::Printf("%s:%.3f:%d", Item.DisplayName().ToString().c_str(), Item.Amount, Item.Durability));
        }
        S.Actors = Worker.GetWorld()->GetActors().size();
        S.bGrabbing = Worker.Grab->IsGrabbing();
        return S;
    }
    void ExpectSame(const FWorkerSnapshot& Before) const
    {
        EXPECT_TRUE(Location.Equals(Before.Location, 0.5)) << Location.ToString() << " was " << Before.Location.ToString();
        EXPECT_TRUE(View.Equals(Before.View, 1e-3)) << View.ToString() << " was " << Before.View.ToString();
        EXPECT_EQ(Active, Before.Active);
        EXPECT_EQ(Slots, Before.Slots);
        EXPECT_EQ(Actors, Before.Actors) << "nothing was spawned or removed";
        EXPECT_EQ(bGrabbing, Before.bGrabbing);
    }
};
} // namespace

TEST_F(ZorvCharacterNetTest, EachOfTheWorkersServerCallsRefusesHostileArgumentsAndChangesNothing)
{
    const float NanF = std::numeric_limits<float>::quiet_NaN();
    const float InfF = std::numeric_limits<float>::infinity();
    const double Nan = std::numeric_limits<double>::quiet_NaN();
    const double Inf = std::numeric_limits<double>::infinity();
    struct FHostile
    {
        const char* Name;
        TFunction<void(AZorvCharacter& Own, const FVector& Eye)> Send;
        /// Dropped by the host's check of its numbers: a strike against the caller's connection.
        bool bStrike = true;
        /// Refused by the call's body: what the host writes down (its start).
        const char* Refusal = nullptr;
    };
    struct FCallTable
    {
        const char* Call;
        /// The client whose own worker sends it; the strikes are spread so none is closed.
        int32 Client;
        TArray<FHostile> Cases;
        /// What the site needs before this call's cases.
        TFunction<void()> Before = nullptr;
    };
    // The hostile views every aiming call gets: numbers out of range and directions not of unit
    // length, then a view start the worker's camera is nowhere near.
    const auto ViewCases = [&](TFunction<void(AZorvCharacter&, const FVector&, const FVector&)> Aim, bool bEmptyHandedChecksTheStart) {
        TArray<FHostile> Cases = {
            {"start NaN", [=](AZorvCharacter& W, const FVector& Eye) { Aim(W, FVector(Nan, Eye.Y, Eye.Z), FVector(1, 0, 0)); }},
            {"start minus infinity", [=](AZorvCharacter& W, const FVector& Eye) { Aim(W, FVector(Eye.X, -Inf, Eye.Z), FVector(1, 0, 0)); }},
            {"start 1e30", [=](AZorvCharacter& W, const FVector& Eye) { Aim(W, FVector(Eye.X, Eye.Y, 1e30), FVector(1, 0, 0)); }},
            {"direction zero", [=](AZorvCharacter& W, const FVector& Eye) { Aim(W, Eye, FVector::ZeroVector); }},
            {"direction twice unit length", [=](AZorvCharacter& W, const FVector& Eye) { Aim(W, Eye, FVector(2, 0, 0)); }},
            {"direction half unit length", [=](AZorvCharacter& W, const FVector& Eye) { Aim(W, Eye, FVector(0, 0.5, 0)); }},
            {"direction NaN", [=](AZorvCharacter& W, const FVector& Eye) { Aim(W, Eye, FVector(Nan, 0, 0)); }},
            {"start 9 m from the camera", [=](AZorvCharacter& W, const FVector& Eye) { Aim(W, Eye + FVector(900, 0, 0), FVector(0, 0, -1)); }, false,
             bEmptyHandedChecksTheStart ? "view: view start too far" : nullptr},
        };
        return Cases;
    };
    const FCallTable Tables[] = {
        {"ServerThrow",
         0,
         {
             {"charge NaN", [=](AZorvCharacter& W, const FVector&) { W.ServerThrow(NanF); }},
             {"charge infinite", [=](AZorvCharacter& W, const FVector&) { W.ServerThrow(InfF); }},
             {"charge minus infinity", [=](AZorvCharacter& W, const FVector&) { W.ServerThrow(-InfF); }},
             {"charge 1e30", [](AZorvCharacter& W, const FVector&) { W.ServerThrow(1e30f); }},
             {"charge below 0", [](AZorvCharacter& W, const FVector&) { W.ServerThrow(-0.01f); }},
             {"charge above 1", [](AZorvCharacter& W, const FVector&) { W.ServerThrow(1.01f); }},
         }},
        {"ServerSetSlot",
         0,
         {
             {"slot -1", [](AZorvCharacter& W, const FVector&) { W.ServerSetSlot(-1); }},
             {"slot one past the last", [](AZorvCharacter& W, const FVector&) { W.ServerSetSlot(UZorvInventoryComponent::SlotCapacity); }},
             {"slot the largest number", [](AZorvCharacter& W, const FVector&) { W.ServerSetSlot(std::numeric_limits<int32>::max()); }},
             {"slot the smallest number", [](AZorvCharacter& W, const FVector&) { W.ServerSetSlot(std::numeric_limits<int32>::min()); }},
         }},
        {"ServerSetView",
         0,
         {
             {"pitch NaN", [=](AZorvCharacter& W, const FVector&) { W.ServerSetView(FRotator(Nan, 0, 0)); }},
             {"yaw infinite", [=](AZorvCharacter& W, const FVector&) { W.ServerSetView(FRotator(0, Inf, 0)); }},
             {"yaw 1e30", [](AZorvCharacter& W, const FVector&) { W.ServerSetView(FRotator(0, 1e30, 0)); }},
             {"roll 1e9", [](AZorvCharacter& W, const FVector&) { W.ServerSetView(FRotator(0, 0, 1e9)); }},
             {"pitch 1e4", [](AZorvCharacter& W, const FVector&) { W.ServerSetView(FRotator(1e4, 0, 0)); }},
         }},
        {"ServerPrimary", 0, ViewCases([](AZorvCharacter& W, const FVector& S, const FVector& D) { W.ServerPrimary(S, D); }, true)},
        {"ServerSecondary", 1, ViewCases([](AZorvCharacter& W, const FVector& S, const FVector& D) { W.ServerSecondary(S, D); }, false)},
        {"ServerGroundwork", 1, ViewCases([](AZorvCharacter& W, const FVector& S, const FVector& D) { W.ServerGroundwork(S, D, true); }, true)},
        {"ServerBackfill", 1, ViewCases([](AZorvCharacter& W, const FVector& S, const FVector& D) { W.ServerBackfill(S, D); }, false)},
        {"ServerSackAction",
         2,
         {
             {"at NaN", [=](AZorvCharacter& W, const FVector& Eye) { W.ServerSackAction(nullptr, FVector(Eye.X, Nan, Eye.Z)); }},
             {"at infinity", [=](AZorvCharacter& W, const FVector& Eye) { W.ServerSackAction(nullptr, FVector(Inf, Eye.Y, Eye.Z)); }},
             {"at 1e30", [](AZorvCharacter& W, const FVector&) { W.ServerSackAction(nullptr, FVector(0, 0, -1e30)); }},
         }},
        {"ServerPryNode",
         2,
         {
             {"point NaN", [=](AZorvCharacter& W, const FVector& Eye) { W.ServerPryNode(FVector(Eye.X, Eye.Y, Nan)); }},
             {"point infinite", [=](AZorvCharacter& W, const FVector&) { W.ServerPryNode(FVector(Inf, Inf, Inf)); }},
             {"point 1e30", [](AZorvCharacter& W, const FVector&) { W.ServerPryNode(FVector(1e30, 0, 0)); }},
             {"point 8 m away", [](AZorvCharacter& W, const FVector& Eye) { W.ServerPryNode(Eye + FVector(0, 800, 0)); }, false,
              "ServerPryNode: out of reach"},
         }},
        {"ServerConfigureBot",
         2,
         {
             {"an action past the last", [](AZorvCharacter& W, const FVector&) { W.ServerConfigureBot(nullptr, uint8(IZorvBotConfig::MaxConfigAction + 1)); }},
             {"an action of 255", [](AZorvCharacter& W, const FVector&) { W.ServerConfigureBot(nullptr, 255); }},
         }},
        // A blasting box 10 m from Cy, wired to a charge beside it.
        {"ServerInteract",
         2,
         {
             {"a blasting box 10 m away", [this](AZorvCharacter& W, const FVector&) { W.ServerInteract(BoxOnCys()); }, false, "ServerInteract: out of reach"},
             {"nothing at all", [](AZorvCharacter& W, const FVector&) { W.ServerInteract(nullptr); }, false},
         },
         [this] {
             Box = Host.World->SpawnActor<AZorvBlastingBox>(nullptr, HostWorkers[2]->GetActorLocation() + FVector(1000, 0, -80), FRotator());
             UZorvToolDef* Shaped = NewObject<UZorvToolDef>();
             Shaped->ToolClass = EZorvToolClass::Explosive;
             Shaped->UseEffect = FName("Shaped");
             ZorvBlast::SpawnCharge(Host.World, Shaped, FTransform(Box->GetActorLocation() + FVector(200, 0, 0)), true, FVector(0, 0, 1), FVector::ZeroVector,
                                    nullptr);
             Pump(20);
             ASSERT_NE(BoxOnCys(), nullptr);
         }},
        // Ann lies knocked down 12 m from Cy.
        {"ServerGrab",
         2,
         {
             {"a point NaN", [=, this](AZorvCharacter& W, const FVector&) { W.Grab->ServerGrab(AnnOnCys(), AnnsBodies(), FName("pelvis"), FVector(Nan, 0, 0)); }},
             {"a point infinite", [=, this](AZorvCharacter& W, const FVector&) { W.Grab->ServerGrab(AnnOnCys(), AnnsBodies(), FName("pelvis"), FVector(0, 0, Inf)); }},
             {"a crewmate 12 m away", [this](AZorvCharacter& W, const FVector&) { W.Grab->ServerGrab(AnnOnCys(), AnnsBodies(), FName("pelvis"), AnnOnCys()->GetActorLocation()); },
              false},
             {"a part she has not", [this](AZorvCharacter& W, const FVector& Eye) { W.Grab->ServerGrab(AnnOnCys(), FName("NoSuchPart"), FName("pelvis"), Eye); }, false},
             {"nothing at all", [](AZorvCharacter& W, const FVector& Eye) { W.Grab->ServerGrab(nullptr, FName("RagdollBodies"), FName("pelvis"), Eye); }, false},
             {"letting go of nothing", [](AZorvCharacter& W, const FVector&) { W.Grab->ServerRelease(true); }, false},
         },
         [this] {
             HostWorkers[0]->KnockDown(FVector::ZeroVector, 6.f, false);
             Pump(10);
             ASSERT_TRUE(AnnOnCys() && AnnOnCys()->Ragdoll->GetBodies());
         }},
    };
    const uint64 StrikesAtStart = Net->Server->GetStats().RefusedCalls;
    uint64 Expected = StrikesAtStart;
    for (const FCallTable& Table : Tables)
    {
        AZorvCharacter* Host = HostWorkers[Table.Client];
        AZorvCharacter* Own = CopyOn(Table.Client, Host);
        ASSERT_TRUE(Host && Own) << Table.Call;
        if (Table.Before)
        {
            Table.Before();
        }
        for (const FHostile& C : Table.Cases)
        {
            SCOPED_TRACE(Str::Printf("%s: %s", Table.Call, C.Name));
            Host->LastRefusal.clear();
            const FWorkerSnapshot Before = FWorkerSnapshot::Of(*Host);
            C.Send(*Own, Host->GetServerCameraLocation());
            Pump(3);
            Expected += C.bStrike ? 1u : 0u;
            EXPECT_EQ(Net->Server->GetStats().RefusedCalls, Expected) << (C.bStrike ? "not counted as refused" : "counted against the caller");
            FWorkerSnapshot::Of(*Host).ExpectSame(Before);
            if (C.Refusal)
            {
                EXPECT_EQ(Host->LastRefusal.rfind(C.Refusal, 0), 0u) << Host->LastRefusal;
            }
        }
    }
    EXPECT_GT(Expected, StrikesAtStart + 40u);
    ASSERT_NE(Box, nullptr);
    EXPECT_EQ(Box->GetFireAt(), 0.0) << "the far box was not fired";
    // Every caller is still connected, and his honest calls go through.
    for (int32 Client = 0; Client < 3; ++Client)
    {
        AZorvCharacter* Own = CopyOn(Client, HostWorkers[Client]);
        ASSERT_NE(Own, nullptr);
        Own->ServerSetSlot(1);
        Own->ServerSetView(FRotator(-10, 25, 0));
    }
    Pump(4);
    for (int32 Client = 0; Client < 3; ++Client)
    {
        EXPECT_EQ(HostWorkers[Client]->Inventory->ActiveSlot, 1) << Names[Client];
        EXPECT_NEAR(HostWorkers[Client]->GetControlRotation().Yaw, 25.0, 1e-3) << Names[Client];
    }
    EXPECT_EQ(Net->Server->GetStats().RefusedCalls, Expected);
}
