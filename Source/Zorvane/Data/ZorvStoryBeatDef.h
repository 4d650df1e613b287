#pragma once
// UZorvStoryBeatDef: one radio story line and what makes it play. Loaded once by the content
// registry; never changed at run time. Game thread only.

#include "Engine/Asset/PrimaryDataAsset.h"
#include "Engine/Core/Text.h"
#include "Zorvane/Data/ZorvContentEnums.h"

class UZorvStoryBeatDef : public UPrimaryDataAsset
{
    ZCLASS(UZorvStoryBeatDef, UPrimaryDataAsset, Zorvane)
public:
    FName BeatId;
    EZorvBeatTrigger Trigger = EZorvBeatTrigger::Depth;
    /// Depth for the Depth trigger, metres.
    float DepthM = 10.f;
    /// Order, flag or statistic for the other triggers.
    FName TriggerId;
    /// Value a statistic must reach.
    float Threshold = 1.f;
    /// First and last act in which the line may play.
    int32 MinAct = 0;
    int32 MaxAct = 0;
    EZorvRadioSpeaker SpeakerKind = EZorvRadioSpeaker::Dispatch;
    FText Speaker;
    FText Message;
    /// The voice is not identified to the players.
    bool bUnknownVoice = false;
    int32 SortOrder = 0;
    TArray<FName> LegacyIds;

    /// ("ZorvStoryBeat", BeatId).
    FPrimaryAssetId GetPrimaryAssetId() const override;

    static void DeclareProperties(TPropertyBuilder<UZorvStoryBeatDef>& P)
    {
        ZPROP(P, BeatId).Edit();
        ZPROP(P, Trigger).Edit();
        ZPROP(P, DepthM).Edit();
        ZPROP(P, TriggerId).Edit();
        ZPROP(P, Threshold).Edit();
        ZPROP(P, MinAct).Edit();
        ZPROP(P, MaxAct).Edit();
        ZPROP(P, SpeakerKind).Edit();
        ZPROP(P, Speaker).Edit();
        ZPROP(P, Message).Edit();
        ZPROP(P, bUnknownVoice).Edit();
        ZPROP(P, SortOrder).Edit();
        ZPROP(P, LegacyIds).Edit();
    }
};
