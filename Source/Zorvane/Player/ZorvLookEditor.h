#pragma once
// FZorvLookEditor: the look being edited in the staff locker and in the employee file. The
// working look is what the player sees and may include pieces not earned yet (they can be tried
// on); every change commits at once: earned pieces, the palettes and the name go into the saved
// look, which is written to the profile and handed on (OnCommitted). Closing puts the saved look
// back. Game thread only.

#include "Engine/Core/RandomStream.h"
#include "Zorvane/Player/ZorvLook.h"

#include <functional>

struct FKey;

struct FZorvLookEditor
{
    FZorvLook WorkingLook;
    FZorvLook SavedLook;
    bool bTypingName = false;
    FString StatusText;
    double StatusTime = 0.0;
    /// 0 whole figure, 1 the head.
    float HeadZoom = 0.f;
    std::function<void(FZorvLookEditor&)> OnChanged;
    std::function<void(const FZorvLook&)> OnCommitted;

    void Begin(const FZorvLook& Look);
    /// Moves a slot's piece by Step rows, wrapping both ways.
    void StepPiece(EZorvLookSlot Slot, int32 Step);
    void SetPalette(EZorvLookPalette Palette, int32 Index);
    void Randomise();
    /// One key of name typing (its engine name and long display name).
    void TypeNameKey(const FKey& Key, bool bShift);
    void TypeNameKey(const FString& KeyName, const FString& DisplayName, bool bShift);
    void Commit(const FString& Status);
    void Close();

    /// The process's randomiser stream (seeded from the clock on first use).
    static FRandomStream& RandomStream();
    /// The player's name for an empty name (tests replace it).
    static std::function<FString()> PlayerName;
    /// Seconds for StatusTime (tests replace it).
    static std::function<double()> Clock;
};
