#pragma once
// The three entry points of libestornos.so, as a host declares and calls them.
//
// Each takes three register-sized arguments. On 32-bit x86 they travel in EAX, EDX and ECX
// (regparm(3)), nothing on the stack; elsewhere the platform's own convention applies.
//   DBSync(ignored, handle, ignored)          handle: the host's engine handle, 32 bits
//   Ex_F_REstornoConsumoProprio(ignored, modal, unused)
//                                             modal: only the low byte counts, 0 is false
//   LibExit(unused, unused, unused)
// Order: load, DBSync, Ex_F_REstornoConsumoProprio per report, LibExit, unload.
// A failing step throws a C++ exception derived from std::exception to the caller.
#include <cstdint>

#if defined(__i386__)
#define ESTORNOS_CALL __attribute__((regparm(3)))
#else
#define ESTORNOS_CALL
#endif

using EstornosArg = std::uintptr_t;
using EstornosEntryPoint = void(ESTORNOS_CALL *)(EstornosArg, EstornosArg, EstornosArg);

#define ESTORNOS_DBSYNC "DBSync"
#define ESTORNOS_REPORT "Ex_F_REstornoConsumoProprio"
#define ESTORNOS_LIBEXIT "LibExit"
