/*
 * Keeps one shared factory slot, built on first use.
 */
#include "Zorvane/FrontEnd/ZorvMenuAutomation.h"

IZorvMenuAutomation::FFactory& IZorvMenuAutomation::Factory()
{
    static FFactory Made;
    return Made;
}
