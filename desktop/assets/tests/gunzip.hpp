// Unpacks a gzip stream as the page does, for the tests of the packed answers.
#pragma once

#include <gio/gio.h>

#include <string>

namespace korvanta::desktop::assets::testing {

inline std::string gunzip(const std::string& packed) {
  GConverter* decompressor = G_CONVERTER(g_zlib_decompressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP));
  GInputStream* source = g_memory_input_stream_new_from_data(packed.data(), static_cast<gssize>(packed.size()), nullptr);
  GInputStream* stream = g_converter_input_stream_new(source, decompressor);
  std::string text;
  char buffer[65536];
  for (gssize n; (n = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr)) > 0;) text.append(buffer, n);
  g_object_unref(stream);
  g_object_unref(source);
  g_object_unref(decompressor);
  return text;
}

}  // namespace korvanta::desktop::assets::testing
