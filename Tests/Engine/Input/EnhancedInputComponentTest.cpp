/*
 * Checks that an input component passes a local player's keys to handlers on the actor that owns
 * it. The test maps two keys in a context on the player's subsystem, binds two member functions
 * through the component, then feeds keys to the subsystem's device state and ticks it. Device
 * events have to come before the tick that is to see them.
 */
#include "Engine/Input/EnhancedInputComponent.h"
#include "Engine/Input/EnhancedInputLocalPlayerSubsystem.h"
#include "Engine/Object/Class.h"
#include "Engine/World/PlayerController.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/World/World.h"

#include <gtest/gtest.h>

namespace
{
class AInputTestActor : public AActor
{
    ZCLASS(AInputTestActor, AActor, Engine)
public:
    int32 Jumps = 0;
    float LastAxis = 0;
    void Jump() { ++Jumps; }
    void Steer(const FInputActionValue& Value) { LastAxis = Value.GetAxis1D(); }
};
ZCLASS_IMPL(AInputTestActor)
} // namespace

TEST(EnhancedInputComponent, BindsHandlersOfItsOwnerToThePlayersInput)
{
    UWorld* World = UWorld::CreateWorld(nullptr, FName("L_InputTest"), NM_ListenServer);
    // Cleans up in a destructor because a failed ASSERT_TRUE returns from the middle of the test;
    // the world is ended before the garbage is purged.
    struct FEnd
    {
        UWorld* World;
        ~FEnd()
        {
            World->EndWorld(EEndPlayReason::Quit, true);
            FObjectTable::Get().PurgeGarbage();
        }
    } EndAtExit{World};
    APlayerController* Local = World->SpawnActor<APlayerController>(FVector(0, 0, 0), FRotator(0, 0, 0));
    APlayerController* Remote = World->SpawnActor<APlayerController>(FVector(0, 0, 0), FRotator(0, 0, 0));
    ASSERT_TRUE(Local && Remote);
    Local->SetIsLocalPlayerController(true);
    Remote->SetIsLocalPlayerController(false);
    UEnhancedInputLocalPlayerSubsystem* Player = UEnhancedInputLocalPlayerSubsystem::Get(Local);
    ASSERT_TRUE(Player);
    EXPECT_EQ(UEnhancedInputLocalPlayerSubsystem::Get(Local), Player);
    // A controller that is not local gets null, so callers must check the result.
    EXPECT_FALSE(UEnhancedInputLocalPlayerSubsystem::Get(Remote));

    auto Jump = std::make_shared<UInputAction>("IA_Jump", EInputActionValueType::Boolean);
    auto Steer = std::make_shared<UInputAction>("IA_Steer", EInputActionValueType::Axis1D);
    auto Context = std::make_shared<UInputMappingContext>("IMC_Zorv");
    Context->MapKey(Jump, EKeys::SpaceBar);
    Context->MapKey(Steer, EKeys::D);
    Player->AddMappingContext(Context, 10);

    AInputTestActor* Pawn = World->SpawnActor<AInputTestActor>(FVector(0, 0, 0), FRotator(0, 0, 0));
    UEnhancedInputComponent* Input = NewObject<UEnhancedInputComponent>(Pawn, nullptr, FName("InputComponent"));
    Input->RegisterComponent();
    Input->BindAction(Jump, ETriggerEvent::Started, Pawn, &AInputTestActor::Jump);
    Input->BindAction(Steer, ETriggerEvent::Triggered, Pawn, &AInputTestActor::Steer);
    Input->SetInputSystem(&Player->GetInputSystem()); // bindings made before are applied now

    Player->GetDeviceState().InputKey(EKeys::SpaceBar, true);
    Player->GetDeviceState().InputKey(EKeys::D, true);
    Player->Tick(0.016f);
    Player->Tick(0.016f);
    // Space was held over both ticks, but Started fires on the first one only.
    EXPECT_EQ(Pawn->Jumps, 1);
    EXPECT_FLOAT_EQ(Pawn->LastAxis, 1);

    Input->ClearActionBindings();
    // Releases Space and ticks once, so that the next press is a fresh start which a binding still
    // in place would count.
    Player->GetDeviceState().InputKey(EKeys::SpaceBar, false);
    Player->Tick(0.016f);
    Player->GetDeviceState().InputKey(EKeys::SpaceBar, true);
    Player->Tick(0.016f);
    EXPECT_EQ(Pawn->Jumps, 1) << "cleared bindings hear nothing";
}
