/* Shared macros of the CLAP declarations: constexpr in C++, nothing in C.
   The calling convention is the platform default on Linux x86-64, so CLAP_ABI is empty. */
#pragma once

#ifdef __cplusplus
#   define CLAP_CONSTEXPR constexpr
#else
#   define CLAP_CONSTEXPR
#endif

#define CLAP_ABI

#ifndef __cplusplus
#   include <stdbool.h>
#endif
#include <stddef.h>
#include <stdint.h>
