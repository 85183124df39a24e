// The data record of one document: everything a page shows, every value already a finished
// display text. The builders fill it; the renderer only lays it out.
//
// Invariants the builders keep and the layout relies on:
//   1. Every row of a table section has exactly as many cells as the section has columns.
//   2. Every image path named by the letterhead's logo or a photo item is the path of one of the
//      assets handed to the renderer with the record.
//   3. A bar's share lies in 0.0..1.0 and is finite.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/money.hpp"

namespace korvanta::documents {

struct LabeledValue {
  std::string label;
  std::string value;
  friend bool operator==(const LabeledValue&, const LabeledValue&) = default;
};

struct Letterhead {
  std::string name;                              // printed bold; the PDF's author
  std::vector<std::string> address_lines;        // printed in one line, joined by " · "
  std::optional<std::string> logo;               // the image path among the assets
  std::vector<std::vector<std::string>> footer;  // columns of stacked lines
  friend bool operator==(const Letterhead&, const Letterhead&) = default;
};

enum class ColumnAlign : std::uint8_t { left, right };

struct Column {
  std::string label;
  ColumnAlign align = ColumnAlign::left;
  // A relative weight: the table's width is shared in proportion; 0 gives the column no width.
  std::uint8_t width = 1;
  friend bool operator==(const Column&, const Column&) = default;
};

struct TotalsRow {
  std::string label;
  std::string value;
  bool strong = false;
  friend bool operator==(const TotalsRow&, const TotalsRow&) = default;
};

struct PhotoItem {
  std::string image;  // the image path among the assets
  std::string caption;
  friend bool operator==(const PhotoItem&, const PhotoItem&) = default;
};

struct Bar {
  std::string label;
  std::string value;
  double share = 0.0;  // the bar's length as a fraction of the available width
  friend bool operator==(const Bar&, const Bar&) = default;
};

// The body blocks, in the order of their tags.
struct TableSection {
  std::optional<std::string> title;
  std::vector<Column> columns;
  std::vector<std::vector<std::string>> rows;
  friend bool operator==(const TableSection&, const TableSection&) = default;
};
struct TotalsSection {
  std::vector<TotalsRow> rows;
  friend bool operator==(const TotalsSection&, const TotalsSection&) = default;
};
struct TextSection {
  std::optional<std::string> title;
  std::string body;
  bool small = false;
  friend bool operator==(const TextSection&, const TextSection&) = default;
};
struct FactsSection {
  std::optional<std::string> title;
  std::vector<LabeledValue> rows;
  friend bool operator==(const FactsSection&, const FactsSection&) = default;
};
struct PhotosSection {
  std::optional<std::string> title;
  std::vector<PhotoItem> items;
  friend bool operator==(const PhotosSection&, const PhotosSection&) = default;
};
struct BarsSection {
  std::optional<std::string> title;
  std::vector<Bar> bars;
  friend bool operator==(const BarsSection&, const BarsSection&) = default;
};
struct ChecklistSection {
  std::optional<std::string> title;
  std::vector<std::string> items;
  friend bool operator==(const ChecklistSection&, const ChecklistSection&) = default;
};
struct WriteInSection {
  std::string label;
  std::uint8_t lines = 0;
  friend bool operator==(const WriteInSection&, const WriteInSection&) = default;
};
struct SignaturesSection {
  std::vector<std::string> labels;
  friend bool operator==(const SignaturesSection&, const SignaturesSection&) = default;
};

using Section = std::variant<TableSection, TotalsSection, TextSection, FactsSection, PhotosSection, BarsSection,
                             ChecklistSection, WriteInSection, SignaturesSection>;

struct DocumentData {
  std::string title;  // printed large under the address block; the PDF's title
  Letterhead letterhead;
  std::optional<std::string> sender_line;
  std::vector<std::string> recipient;  // empty: the document has no addressee
  std::vector<LabeledValue> info;
  std::optional<std::string> intro;
  std::vector<Section> sections;
  friend bool operator==(const DocumentData&, const DocumentData&) = default;
};

// Compact JSON, keys in the declared order, nothing left out (none is null); a section starts with
// its "type". A share that is not finite is written as null.
std::string serialize_document_data(const DocumentData& data);

// A bar's share: the amount (0 when negative) divided by the reference, at most 1.0.
double bar_share(Money amount, double reference);

}  // namespace korvanta::documents
