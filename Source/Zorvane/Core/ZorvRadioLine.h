#pragma once
// One line waiting on the server to go on the site radio: a story beat's caption, or an ad-hoc
// line another system queued. Server only; never saved.

#include "Engine/Core/Name.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Zorvane/Data/ZorvContentEnums.h"

class UZorvStoryBeatDef;

struct FZorvRadioLine
{
    /// The beat this line tells; null for an ad-hoc line (and after the beat was unloaded).
    TWeakObjectPtr<UZorvStoryBeatDef> Beat;
    /// The caption, placeholders already filled in.
    FString Text;
    /// The voice of an ad-hoc line (a beat's voice comes from its definition).
    EZorvRadioSpeaker Speaker = EZorvRadioSpeaker::Dispatch;
    /// Id of an ad-hoc line.
    FName LineId;
    bool bAdHoc = false;
};
