#pragma once
// One radio line as every machine logs it when it goes on air.

#include "Engine/Core/Name.h"
#include "Zorvane/Data/ZorvContentEnums.h"

struct FZorvRadioLogEntry
{
    /// World seconds of arrival.
    double Time = 0.0;
    /// Caption label ("DURUDA - SITE DISPATCH").
    FString Speaker;
    FString Message;
    /// An unidentified voice.
    bool bUnknown = false;
    EZorvRadioSpeaker Kind = EZorvRadioSpeaker::Dispatch;
    /// The story beat's id, or none for other lines.
    FName BeatId;
};
