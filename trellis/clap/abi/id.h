/* Identifier type shared by parameters, ports, configurations and timers. */
#pragma once

#include "trellis/clap/abi/private/macros.h"

typedef uint32_t clap_id;

static const CLAP_CONSTEXPR clap_id CLAP_INVALID_ID = UINT32_MAX;
