/*
 * Asks getloadavg for one sample, the one-minute average, and returns -1 unless exactly one
 * arrives.
 */
#include "platform/machine_load.h"

#include <cstdlib>

double Machine_Load()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}
