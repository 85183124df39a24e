// The four faces of Source Sans 3 compiled into the program: the only fonts a document is set in.
//
// Pango shapes only fonts that fontconfig finds in files, so the faces are written once per process
// into the cache folder, each under the name of its content's SHA-256, and a private fontconfig
// configuration is made of exactly those files: no system font can enter a document.
#pragma once

#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/system_failure.hpp"

namespace korvanta::documents {

struct EmbeddedFont {
  std::string_view file_name;  // as published, e.g. "SourceSans3-Semibold.ttf"
  std::string_view sha256;     // of `bytes`, lowercase hex
  std::span<const unsigned char> bytes;
};

// Regular (400), Semibold (600), Bold (700), Italic (400 italic), in this order. The Semibold face
// names "Source Sans 3" as its typographic family, so weight 600 of that family finds it.
std::span<const EmbeddedFont> embedded_fonts();

// Writes each face to `folder`/<sha256>.ttf unless a file there already holds exactly its bytes
// (a damaged or foreign file is replaced); answers the paths in face order. Files are written under
// a name of their own and renamed into place, so processes writing at once never mix their bytes.
SystemResult<std::vector<std::filesystem::path>> write_font_files(const std::filesystem::path& folder);

// The configuration holding the faces from the "fonts" folder of the application cache folder and
// nothing else. Made on first use and kept for the life of the process; a failure is answered to
// the caller and the next caller tries again. Shared by every thread; fontconfig locks its own state.
SystemResult<FcConfig*> document_font_config();

}  // namespace korvanta::documents
