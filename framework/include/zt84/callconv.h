#pragma once

// Every function that the panel system calls in a module, and every service that a module calls
// through the panel service table, uses the panel system's calling convention: __stdcall on
// 32-bit Windows, the platform default elsewhere.
#if defined(_WIN32) && !defined(_WIN64)
#define ZT84_CALL __stdcall
#else
#define ZT84_CALL
#endif

#if defined(_WIN32)
#define ZT84_EXPORT __declspec(dllexport)
#else
#define ZT84_EXPORT __attribute__((visibility("default")))
#endif
