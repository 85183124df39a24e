/*
 * Translates between HTTP and the dispatcher in both directions: ipc_body turns a request's media
 * type and bytes into arguments, and ipc_response turns the answer into a status, media type and
 * body.
 */
#include "desktop/assets/ipc_response.hpp"

#include <algorithm>

namespace korvanta::desktop::assets {

WebResponse ipc_response(const Answer& answer) {
  if (const auto* json = std::get_if<JsonAnswer>(&answer)) {
    return ipc_answer(200, "application/json", json->text);
  }
  if (const auto* bytes = std::get_if<BytesAnswer>(&answer)) {
    return ipc_answer(200, "application/octet-stream", std::string(bytes->bytes.begin(), bytes->bytes.end()));
  }
  return ipc_answer(400, "application/json", std::get<Rejection>(answer).json);
}

Expected<Body, Rejection> ipc_body(std::string_view media_type, std::string raw) {
  // Media types compare without regard to case, and blanks may stand before the parameters.
  std::string_view essence = media_type.substr(0, media_type.find(';'));
  while (!essence.empty() && (essence.back() == ' ' || essence.back() == '\t')) essence.remove_suffix(1);
  constexpr std::string_view json = "application/json";
  // The sizes are compared first because std::equal is given no end for the second range. Only the
  // sent side is lowered, the constant being lower case already: "Application/JSON; charset=utf-8"
  // matches.
  const bool is_json = essence.size() == json.size() && std::equal(essence.begin(), essence.end(), json.begin(), [](char a, char b) {
                         return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
                       });
  if (!is_json) return RawBody(raw.begin(), raw.end());
  // Tested before parsing, since empty text is not valid JSON and would be refused.
  if (raw.empty()) return Json::object();
  auto value = parse_json(raw);
  if (!value) return std::unexpected(Rejection::text("invalid JSON body: " + value.error().message()));
  return std::move(*value);
}

}  // namespace korvanta::desktop::assets
