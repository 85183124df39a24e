/*
 * Turns libjpeg's fatal errors, and the one warning for data that ends early, into a longjmp that
 * leaves formatted text in JpegErrors.
 */
#include "store/images/libjpeg_errors.hpp"

#include <jerror.h>

namespace korvanta::store::images::detail {

namespace {

[[noreturn]] void jump_back(j_common_ptr cinfo) {
  // The cast holds because manager is the first member of JpegErrors.
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->text);
  std::longjmp(errors->jump, 1);
}

void on_message(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) jump_back(cinfo);
}

}  // namespace

jpeg_error_mgr* install_jpeg_errors(JpegErrors& errors) {
  jpeg_std_error(&errors.manager);
  errors.manager.error_exit = jump_back;
  errors.manager.emit_message = on_message;
  errors.text[0] = '\0';
  return &errors.manager;
}

}  // namespace korvanta::store::images::detail
