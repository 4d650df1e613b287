/*
 * Keeps one process-wide pointer to the installed log, which scopes swap and restore and Add
 * appends through.
 */
#include "Zorvane/UI/ZorvDrawLog.h"

FZorvDrawLog*& FZorvDrawLog::Current()
{
    static FZorvDrawLog* Log = nullptr;
    return Log;
}

FZorvDrawLog::FScope::FScope(FZorvDrawLog& Log)
    : Previous(Current())
{
    Current() = &Log;
}

FZorvDrawLog::FScope::~FScope()
{
    // Scopes must end in reverse order of creation, or this could reinstall a log that is already
    // gone.
    Current() = Previous;
}

FZorvDrawLog* FZorvDrawLog::Active()
{
    return Current();
}

void FZorvDrawLog::Add(const FZorvDrawRecord& Record)
{
    if (FZorvDrawLog* Log = Current())
    {
        Log->Records.push_back(Record);
    }
}

TArray<FZorvDrawRecord> FZorvDrawLog::TextRecords() const
{
    TArray<FZorvDrawRecord> Out;
    for (const FZorvDrawRecord& R : Records)
    {
        if (R.Kind == EZorvDrawKind::Text)
        {
            Out.push_back(R);
        }
    }
    return Out;
}

const FZorvDrawRecord* FZorvDrawLog::FindText(FStringView Text) const
{
    for (const FZorvDrawRecord& R : Records)
    {
        if (R.Kind == EZorvDrawKind::Text && R.Text == Text)
        {
            // Points into Records, so adding further records may move the storage and leave it
            // dangling.
            return &R;
        }
    }
    return nullptr;
}
