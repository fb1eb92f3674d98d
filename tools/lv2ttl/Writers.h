// The bundle's three Turtle files, written from the tables the plug-in uses.
#pragma once

#include <ostream>

#include "tools/lv2ttl/VantorTables.h"

namespace lv2ttl {

inline constexpr const char* kBinary = "Vantor.so";
inline constexpr const char* kPluginFile = "vantor.ttl";
inline constexpr const char* kPresetFile = "presets.ttl";

// Common prefixes of every file.
void WritePrefixes(std::ostream& out);
// manifest.ttl: the plug-ins, their UIs and every preset, each pointing at its file.
void WriteManifest(std::ostream& out, VantorTables& tables);
// vantor.ttl: both plug-ins with their ports, and their UIs.
void WritePlugins(std::ostream& out, VantorTables& tables);
// presets.ttl: the banks and the factory presets of both plug-ins.
void WritePresets(std::ostream& out, VantorTables& tables);

// The preset's URI: one per plug-in and slot.
std::string PresetUri(const char* pluginUri, int slot);

}  // namespace lv2ttl
