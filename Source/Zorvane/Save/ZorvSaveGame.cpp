/*
 * Takes the step queue out before running it, so steps added meanwhile wait for the next call.
 */
#include "Zorvane/Save/ZorvSaveGame.h"

ZCLASS_IMPL(UZorvSaveGame)

void UZorvSaveGame::RunFinishSteps()
{
    TArray<FFinishStep> Steps;
    Steps.swap(FinishSteps);
    for (FFinishStep& Step : Steps)
    {
        Step(*this);
    }
}
