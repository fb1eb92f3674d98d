// The test host's side of VST3 strings: UTF-16 arrays read as and written
// from UTF-8 (the plug-in's texts here are ASCII and a few symbols).
#pragma once

#include <cstddef>
#include <string>

namespace vst3Host {

std::string ReadText(const char16_t* text, size_t capacity = 128);
void WriteText(char16_t* out, size_t capacity, const std::string& text);

}  // namespace vst3Host
