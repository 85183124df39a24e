// What a command prints on standard output, for tests that read back what the program wrote with
// a tool of the machine (pdftotext, pdfinfo). Its error output is dropped: a tool's warnings about
// fonts are no finding.
#pragma once

#include <array>
#include <cstdio>
#include <string>

namespace korvanta::testing {

inline std::string command_output(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return out;
  std::array<char, 4096> buffer;
  while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
  pclose(pipe);
  return out;
}

}  // namespace korvanta::testing
