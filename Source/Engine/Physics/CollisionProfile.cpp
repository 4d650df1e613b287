/*
 * Builds the table of named collision presets and looks them up by name. The one shared instance
 * fills its table on construction; after that, AddProfile replaces or appends entries, and
 * GetProfileSettings goes through FindProfile to copy one out as body settings. Channel name
 * parsing stands apart and uses no table state.
 */
#include "Engine/Physics/CollisionProfile.h"

#include "Engine/Core/StringUtil.h"

DEFINE_LOG_CATEGORY(LogPhysics)

namespace
{
// Every channel first gets the response All, then the pairs in Except overwrite single channels.
// The order matters: SetAllChannels after the loop would wipe the exceptions.
FCollisionProfileTemplate MakeProfile(const char* Name, ECollisionEnabled::Type Enabled, ECollisionChannel ObjectType,
                                      ECollisionResponse All,
                                      std::initializer_list<std::pair<ECollisionChannel, ECollisionResponse>> Except = {})
{
    FCollisionProfileTemplate P;
    P.Name = FName(Name);
    P.CollisionEnabled = Enabled;
    P.ObjectType = ObjectType;
    P.Responses.SetAllChannels(All);
    for (const auto& [Channel, Response] : Except)
    {
        P.Responses.SetResponse(Channel, Response);
    }
    return P;
}
} // namespace

FCollisionProfile& FCollisionProfile::Get()
{
    static FCollisionProfile Instance;
    return Instance;
}

FCollisionProfile::FCollisionProfile()
{
    using namespace ECollisionEnabled;
    // Each row reads name, enabled state, object type, default response, exceptions. "Spectator",
    // for example, ignores every channel except WorldStatic and WorldDynamic, which it blocks.
    Profiles = {
        MakeProfile("NoCollision", NoCollision, ECC_WorldStatic, ECR_Ignore),
        MakeProfile("BlockAll", QueryAndPhysics, ECC_WorldStatic, ECR_Block),
        MakeProfile("OverlapAll", QueryOnly, ECC_WorldStatic, ECR_Overlap),
        MakeProfile("BlockAllDynamic", QueryAndPhysics, ECC_WorldDynamic, ECR_Block),
        MakeProfile("OverlapAllDynamic", QueryOnly, ECC_WorldDynamic, ECR_Overlap),
        MakeProfile("IgnoreOnlyPawn", QueryOnly, ECC_WorldDynamic, ECR_Block, {{ECC_Pawn, ECR_Ignore}, {ECC_Vehicle, ECR_Ignore}}),
        MakeProfile("OverlapOnlyPawn", QueryOnly, ECC_WorldDynamic, ECR_Ignore, {{ECC_Pawn, ECR_Overlap}, {ECC_Vehicle, ECR_Overlap}, {ECC_Camera, ECR_Overlap}}),
        MakeProfile("Pawn", QueryAndPhysics, ECC_Pawn, ECR_Block, {{ECC_Visibility, ECR_Ignore}}),
        MakeProfile("Spectator", QueryOnly, ECC_Pawn, ECR_Ignore, {{ECC_WorldStatic, ECR_Block}, {ECC_WorldDynamic, ECR_Block}}),
        MakeProfile("CharacterMesh", QueryOnly, ECC_Pawn, ECR_Block, {{ECC_Pawn, ECR_Ignore}, {ECC_Vehicle, ECR_Ignore}, {ECC_Visibility, ECR_Ignore}}),
        MakeProfile("PhysicsActor", QueryAndPhysics, ECC_PhysicsBody, ECR_Block),
        MakeProfile("Destructible", QueryAndPhysics, ECC_Destructible, ECR_Block),
        MakeProfile("InvisibleWall", QueryAndPhysics, ECC_WorldStatic, ECR_Block, {{ECC_Visibility, ECR_Ignore}}),
        MakeProfile("InvisibleWallDynamic", QueryAndPhysics, ECC_WorldDynamic, ECR_Block, {{ECC_Visibility, ECR_Ignore}}),
        // Blocks traces and sweeps (so characters stop at it) but never touches simulated bodies.
        MakeProfile("BlockAllQueryOnly", QueryOnly, ECC_WorldStatic, ECR_Block),
        MakeProfile("Trigger", QueryOnly, ECC_WorldDynamic, ECR_Overlap, {{ECC_Visibility, ECR_Ignore}}),
        MakeProfile("Ragdoll", QueryAndPhysics, ECC_PhysicsBody, ECR_Block, {{ECC_Pawn, ECR_Ignore}, {ECC_Visibility, ECR_Ignore}}),
        MakeProfile("Vehicle", QueryAndPhysics, ECC_Vehicle, ECR_Block),
        MakeProfile("UI", QueryOnly, ECC_WorldDynamic, ECR_Overlap, {{ECC_Visibility, ECR_Block}}),
    };
}

// The pointer leads into Profiles itself, so don't hold it across AddProfile, which can overwrite
// the entry or grow the array.
const FCollisionProfileTemplate* FCollisionProfile::FindProfile(FName Name) const
{
    for (const FCollisionProfileTemplate& P : Profiles)
    {
        if (P.Name == Name)
        {
            return &P;
        }
    }
    return nullptr;
}

bool FCollisionProfile::GetProfileSettings(FName Name, FBodyCollisionSettings& OutSettings) const
{
    const FCollisionProfileTemplate* P = FindProfile(Name);
    if (!P)
    {
        return false;
    }
    // This is a copy by value; replacing the preset later does not alter settings already handed
    // out.
    OutSettings = P->ToSettings();
    return true;
}

void FCollisionProfile::AddProfile(const FCollisionProfileTemplate& Profile)
{
    // Replacing in place keeps names unique, which is why FindProfile can stop at its first match.
    for (FCollisionProfileTemplate& P : Profiles)
    {
        if (P.Name == Profile.Name)
        {
            P = Profile;
            return;
        }
    }
    Profiles.push_back(Profile);
}

ECollisionChannel FCollisionProfile::ChannelFromName(FStringView Name)
{
    // The position in this list is the channel's value, so the order must match the first eight
    // enumerators of ECollisionChannel. The EngineTraceChannel names are not listed and give
    // ECC_MAX.
    static const char* const Names[] = {"WorldStatic", "WorldDynamic", "Pawn", "Visibility", "Camera", "PhysicsBody", "Vehicle", "Destructible"};
    for (int32 i = 0; i < 8; ++i)
    {
        if (Str::Equals(Name, Names[i], ESearchCase::IgnoreCase))
        {
            return static_cast<ECollisionChannel>(i);
        }
    }
    static constexpr FStringView GamePrefix = "GameTraceChannel";
    // The strict size comparison demands at least one character after the prefix, so a bare
    // "GameTraceChannel" is unknown.
    if (Name.size() > GamePrefix.size() && Str::Equals(Name.substr(0, GamePrefix.size()), GamePrefix, ESearchCase::IgnoreCase))
    {
        int32 N = 0;
        for (char C : Name.substr(GamePrefix.size()))
        {
            // The bound on N is tested before each further digit, so N never exceeds 1009 and a
            // long digit string cannot overflow it. With "1234", N is 123 when the 4 arrives, and
            // the name is rejected.
            if (C < '0' || C > '9' || N > 100)
            {
                return ECC_MAX;
            }
            N = N * 10 + (C - '0');
        }
        // Names count from 1, hence the minus one: "GameTraceChannel3" becomes
        // ECC_GameTraceChannel1 + 2. This relies on the 18 game channels being consecutive; 0 and
        // 19 fall through to ECC_MAX.
        if (N >= 1 && N <= 18)
        {
            return static_cast<ECollisionChannel>(ECC_GameTraceChannel1 + N - 1);
        }
    }
    return ECC_MAX;
}
