// libjpeg reports a fatal error by calling error_exit, which must not return; ours jumps back to
// the setjmp of the step that called libjpeg. The rule for every function that calls setjmp: it
// holds no object with a destructor and reads no local after the jump, so skipping libjpeg's C
// frames is sound.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace korvanta::store::images::detail {

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char text[JMSG_LENGTH_MAX];
};

// Installs the jumping handlers; warnings are silent, except a premature end of the data, which
// is an error: a cut-off file is broken, while stray bytes between markers are common in cameras'
// files and harmless.
jpeg_error_mgr* install_jpeg_errors(JpegErrors& errors);

}  // namespace korvanta::store::images::detail
