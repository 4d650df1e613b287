/*
 * Turns comma-separated text into the carried bucket's tuning numbers and its poses into
 * transforms. The first Get() starts from the defaults, lets ReadCommandLine overwrite what the
 * command line names and keeps the result for the process. Pose text passes through ParseOverride,
 * whether it comes from the command line or SetPoseFromText. A wrong count of numbers leaves the
 * old values in place, while a bad number inside a right count becomes 0.
 */
#include "Zorvane/Player/ZorvBucketPose.h"

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/Math/Quat.h"
#include "Engine/Core/StringUtil.h"

#include <cstdlib>
#include <mutex>

FTransform FZorvBucketPoseEntry::ToTransform() const
{
    // The extra turn stands on the right of the product, so it acts first, about the pose's own z
    // axis, and Rotation then tilts the turned bucket.
    const FQuat Turn(FVector(0, 0, 1), double(Extra) * UE_PI / 180.0);
    return FTransform(FQuat(Rotation) * Turn, Location);
}

namespace
{
float NumberOrZero(const FString& Part)
{
    // The whole trimmed part must be a number: " 12 " gives 12, but "12cm" and an empty part give
    // 0.
    const FString Clean(Str::Trim(Part));
    char* End = nullptr;
    const float Value = std::strtof(Clean.c_str(), &End);
    return End && *End == '\0' && !Clean.empty() ? Value : 0.f;
}
} // namespace

bool FZorvBucketPose::ParseOverride(const FString& Text, FVector& Location, FRotator& Rotation, float& Extra)
{
    const TArray<FString> Parts = Str::Split(Text, ",", false);
    if (Parts.size() != 6 && Parts.size() != 7)
    {
        return false;
    }
    float V[7] = {0, 0, 0, 0, 0, 0, 0};
    for (size_t I = 0; I < Parts.size(); ++I)
    {
        V[I] = NumberOrZero(Parts[I]);
    }
    Location = FVector(V[0], V[1], V[2]);
    Rotation = FRotator(V[3], V[4], V[5]);
    // With six numbers V[6] is still 0, so an override without the extra angle sets it to 0 and
    // does not keep the default of 60.
    Extra = V[6];
    return true;
}

void FZorvBucketPose::SetPoseFromText(int32 Pose, const FString& Text)
{
    FZorvBucketPoseEntry& Entry = Pose == 0 ? Get().Carry : Pose == 1 ? Get().Reach : Get().Tip;
    ParseOverride(Text, Entry.Location, Entry.Rotation, Entry.Extra);
}

void FZorvBucketPose::ReadCommandLine(const FString& CommandLine)
{
    FString Value;
    const struct
    {
        const char* Key;
        FZorvBucketPoseEntry* Entry;
    } Poses[] = {{"ZorvBucketCarry=", &Carry}, {"ZorvBucketReach=", &Reach}, {"ZorvBucketTip=", &Tip}};
    for (const auto& Pose : Poses)
    {
        if (FParse::Value(CommandLine, Pose.Key, Value))
        {
            ParseOverride(Value, Pose.Entry->Location, Pose.Entry->Rotation, Pose.Entry->Extra);
        }
    }
    if (FParse::Value(CommandLine, "ZorvBucketArm=", Value))
    {
        const TArray<FString> Parts = Str::Split(Value, ",", false);
        if (Parts.size() == 2)
        {
            ArmAnim = FString(Str::Trim(Parts[0]));
            ArmTime = NumberOrZero(Parts[1]);
        }
    }
    if (FParse::Value(CommandLine, "ZorvBucketTP=", Value))
    {
        const TArray<FString> Parts = Str::Split(Value, ",", false);
        if (Parts.size() == 3)
        {
            TPReachPitch = NumberOrZero(Parts[0]);
            TPTipPitch = NumberOrZero(Parts[1]);
            TPHang = NumberOrZero(Parts[2]);
        }
    }
}

FZorvBucketPose& FZorvBucketPose::Get()
{
    // ReadCommandLine works on Built and must not call Get(), which would enter this static's
    // initialisation again before it has finished.
    static FZorvBucketPose Record = [] {
        FZorvBucketPose Built;
        Built.ReadCommandLine(FCommandLine::Get());
        return Built;
    }();
    return Record;
}
