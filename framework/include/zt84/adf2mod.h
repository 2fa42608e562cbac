#pragma once

// The entry points of adf2mod, the outside library of the second ADF receiver, as a library in
// its place exports them: plain C names with the C calling convention.

#include <stdint.h>

#if defined(_WIN32)
#define ADF2MOD_CALL __cdecl
#else
#define ADF2MOD_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef void(ADF2MOD_CALL* Adf2ActivateFn)(void);
typedef int32_t(ADF2MOD_CALL* Adf2DeactivateFn)(void);
typedef void(ADF2MOD_CALL* Adf2SetFrequencyFn)(uint32_t value);
typedef int32_t(ADF2MOD_CALL* Adf2IsActiveFn)(void);
typedef int32_t(ADF2MOD_CALL* Adf2FailureFn)(int32_t* detail);
typedef int32_t(ADF2MOD_CALL* Adf2FrequencyFn)(void);
typedef int32_t(ADF2MOD_CALL* Adf2SignalFn)(void);
typedef double(ADF2MOD_CALL* Adf2BearingMagRelativeFn)(void);
typedef double(ADF2MOD_CALL* Adf2BearingMagFn)(void);
typedef double(ADF2MOD_CALL* Adf2BearingTrueFn)(void);
typedef const char*(ADF2MOD_CALL* Adf2IdFn)(void);
typedef double(ADF2MOD_CALL* Adf2DistanceFn)(void);

#ifdef __cplusplus
}
#endif
