// The workshop's choices that its documents print: the letterhead logo, the repair order's terms
// and the cost estimate's note. One setting, "documents.settings", with its own version; the logo
// is named by the file store's hash, never held as bytes. Its check and the logo's reading are
// core/document_settings.hpp.
//
// Forms: written (answer, stored value, request, change) every key is present, an absent value
// null; the stored value is a sorted value, so its text keeps the logo's hash at $.logo.sha256
// (the backup reads it there). Read (stored value and the command's argument) a key may be
// missing or null, unknown keys are ignored, the array of the values in field order is taken too.
// `Json(settings)` is the sorted value: the stored form, the request's and the change's.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "store/images/media_type.hpp"
#include "store/records/field_table.hpp"

namespace korvanta::store {

// An image in the file store: its hash and what it is.
struct ImageRef {
  std::string sha256;
  images::MediaType media_type = images::MediaType::png;
  friend bool operator==(const ImageRef&, const ImageRef&) = default;
};

struct DocumentSettings {
  std::optional<ImageRef> logo;
  std::optional<std::string> repair_order_terms;
  std::optional<std::string> estimate_note;
  friend bool operator==(const DocumentSettings&, const DocumentSettings&) = default;
};

template <>
struct RecordFields<ImageRef> {
  static constexpr std::string_view name = "ImageRef";
  static constexpr std::tuple fields{member_field<&ImageRef::sha256>("sha256"),
                                     member_field<&ImageRef::media_type>("media_type")};
};

template <>
struct RecordFields<DocumentSettings> {
  using T = DocumentSettings;
  static constexpr std::string_view name = "DocumentSettings";
  static constexpr std::tuple fields{defaulted_member_field<&T::logo>("logo"),
                                     defaulted_member_field<&T::repair_order_terms>("repair_order_terms"),
                                     defaulted_member_field<&T::estimate_note>("estimate_note")};
};

}  // namespace korvanta::store
