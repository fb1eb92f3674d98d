// The one kind of failure the renderer reports: a single line for the user, printed
// as "vantor-render: <message>" before a non-zero exit.
#pragma once

#include <stdexcept>
#include <string>

namespace quillmere::render {

class RenderError : public std::runtime_error {
public:
  explicit RenderError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace quillmere::render
