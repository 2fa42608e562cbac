#pragma once

// The controls of the stand-in second-ADF receiver (adf2mod built with the panel host): what its
// entry points answer is set by the host (probe commands, the simulator stand-in) through these
// functions, looked up by name in the loaded library.

#include <stdint.h>

#include "zt84/adf2mod.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void(ADF2MOD_CALL* Adf2StandInResetFn)(void);           // a receiver with no station
typedef void(ADF2MOD_CALL* Adf2StandInSetSignalFn)(int32_t signal);
typedef void(ADF2MOD_CALL* Adf2StandInSetBearingFn)(double degrees);  // relative, magnetic or true
typedef void(ADF2MOD_CALL* Adf2StandInSetIdFn)(const char* ident);   // kept up to 15 characters
typedef void(ADF2MOD_CALL* Adf2StandInSetDistanceFn)(double miles);

#ifdef __cplusplus
}
#endif

// The names of the controls.
#define ADF2_STAND_IN_RESET "Adf2StandInReset"
#define ADF2_STAND_IN_SET_SIGNAL "Adf2StandInSetSignal"
#define ADF2_STAND_IN_SET_RELATIVE_BEARING "Adf2StandInSetRelativeBearing"
#define ADF2_STAND_IN_SET_MAGNETIC_BEARING "Adf2StandInSetMagneticBearing"
#define ADF2_STAND_IN_SET_TRUE_BEARING "Adf2StandInSetTrueBearing"
#define ADF2_STAND_IN_SET_ID "Adf2StandInSetId"
#define ADF2_STAND_IN_SET_DISTANCE "Adf2StandInSetDistance"
