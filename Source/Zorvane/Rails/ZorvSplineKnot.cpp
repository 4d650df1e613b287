/*
 * Registers a knot's position and tangent as properties of its struct.
 */
#include "Zorvane/Rails/ZorvSplineKnot.h"

void FZorvSplineKnot::DeclareProperties(TPropertyBuilder<FZorvSplineKnot>& Props)
{
    ZPROP(Props, P);
    ZPROP(Props, T);
}
