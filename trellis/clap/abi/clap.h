/* Everything of the CLAP 1.2.10 ABI that this project declares (with two drafts), in one include.
   In C++ it also pins every struct layout and constant at compile time. */
#pragma once

#include "trellis/clap/abi/private/macros.h"

#include "trellis/clap/abi/color.h"
#include "trellis/clap/abi/entry.h"
#include "trellis/clap/abi/events.h"
#include "trellis/clap/abi/fixedpoint.h"
#include "trellis/clap/abi/host.h"
#include "trellis/clap/abi/id.h"
#include "trellis/clap/abi/plugin-features.h"
#include "trellis/clap/abi/plugin.h"
#include "trellis/clap/abi/process.h"
#include "trellis/clap/abi/stream.h"
#include "trellis/clap/abi/string-sizes.h"
#include "trellis/clap/abi/timestamp.h"
#include "trellis/clap/abi/universal-plugin-id.h"
#include "trellis/clap/abi/version.h"

#include "trellis/clap/abi/factory/plugin-factory.h"
#include "trellis/clap/abi/factory/preset-discovery.h"

#include "trellis/clap/abi/ext/audio-ports-activation.h"
#include "trellis/clap/abi/ext/audio-ports-config.h"
#include "trellis/clap/abi/ext/audio-ports.h"
#include "trellis/clap/abi/ext/configurable-audio-ports.h"
#include "trellis/clap/abi/ext/context-menu.h"
#include "trellis/clap/abi/ext/gui.h"
#include "trellis/clap/abi/ext/latency.h"
#include "trellis/clap/abi/ext/log.h"
#include "trellis/clap/abi/ext/note-ports.h"
#include "trellis/clap/abi/ext/param-indication.h"
#include "trellis/clap/abi/ext/params.h"
#include "trellis/clap/abi/ext/preset-load.h"
#include "trellis/clap/abi/ext/remote-controls.h"
#include "trellis/clap/abi/ext/render.h"
#include "trellis/clap/abi/ext/state-context.h"
#include "trellis/clap/abi/ext/state.h"
#include "trellis/clap/abi/ext/tail.h"
#include "trellis/clap/abi/ext/thread-check.h"
#include "trellis/clap/abi/ext/track-info.h"

#include "trellis/clap/abi/ext/draft/gain-adjustment-metering.h"
#include "trellis/clap/abi/ext/draft/mini-curve-display.h"

#include "trellis/clap/abi/layout_checks.h"
