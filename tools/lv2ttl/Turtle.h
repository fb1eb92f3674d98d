// Turtle text: string literals, numbers and port symbols.
#pragma once

#include <string>

namespace lv2ttl {

// A quoted string literal with the characters Turtle needs escaped.
std::string Quoted(const std::string& text);
// The shortest decimal that reads back as the same double.
std::string Number(double value);
// "Detector HPF" -> "detector_hpf": lower case, runs of other characters become one '_'.
std::string Symbol(const std::string& name);

}  // namespace lv2ttl
