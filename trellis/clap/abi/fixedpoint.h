/* Fixed-point musical and real time: 31 fractional bits in a signed 64-bit integer. */
#pragma once

#include "trellis/clap/abi/private/macros.h"

static const CLAP_CONSTEXPR int64_t CLAP_BEATTIME_FACTOR = 1LL << 31;
static const CLAP_CONSTEXPR int64_t CLAP_SECTIME_FACTOR = 1LL << 31;

typedef int64_t clap_beattime;
typedef int64_t clap_sectime;
