/* Seconds since the Unix epoch; 0 means unknown. */
#pragma once

#include "trellis/clap/abi/private/macros.h"

typedef uint64_t clap_timestamp;

static const CLAP_CONSTEXPR clap_timestamp CLAP_TIMESTAMP_UNKNOWN = 0;
