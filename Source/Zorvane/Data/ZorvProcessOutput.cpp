/*
 * Declares a product and its ratio as editable properties for reflection.
 */
#include "Zorvane/Data/ZorvProcessOutput.h"

#include "Zorvane/Data/ZorvResourceDef.h"

void FZorvProcessOutput::DeclareProperties(TPropertyBuilder<FZorvProcessOutput>& P)
{
    ZPROP(P, Output).Edit();
    ZPROP(P, Ratio).Edit();
}
