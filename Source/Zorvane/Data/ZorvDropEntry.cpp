/*
 * Declares a find's resource and its expected number as editable properties.
 */
#include "Zorvane/Data/ZorvDropEntry.h"

#include "Zorvane/Data/ZorvResourceDef.h"

void FZorvDropEntry::DeclareProperties(TPropertyBuilder<FZorvDropEntry>& P)
{
    ZPROP(P, Resource).Edit();
    ZPROP(P, ExpectedPerCubicMetre).Edit();
}
