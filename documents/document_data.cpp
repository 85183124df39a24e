/*
 * Writes a document record out as JSON text and computes the length of chart bars. The record is
 * walked from the top: the letterhead is built first as its own object, then the outer fields,
 * then each section through one visitor that chooses the form by the section's type. The order of
 * the assignments is the order of the keys in the text, so moving a line changes the output.
 */
#include "documents/document_data.hpp"

#include <algorithm>
#include <string_view>

#include "base/json.hpp"

namespace korvanta::documents {

namespace {

// Merges several lambdas into one callable whose overloads std::visit can choose from. A section
// type added to the variant without a lambda here fails to compile, so none can be forgotten.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

// Absent becomes null, while a present empty text stays "", so a reader can tell the two apart.
OrderedJson optional_text(const std::optional<std::string>& text) {
  return text ? OrderedJson(*text) : OrderedJson(nullptr);
}

// An array of small objects and not one object keyed by label: the rows keep their order, and two
// rows with the same label both survive.
OrderedJson labeled_values(const std::vector<LabeledValue>& rows) {
  auto out = OrderedJson::array();
  for (const auto& row : rows) out.push_back(OrderedJson{{"label", row.label}, {"value", row.value}});
  return out;
}

// The start shared by the sections that have a title. "type" is set first because a section has to
// begin with it; the caller adds its own keys behind.
OrderedJson titled(std::string_view type, const std::optional<std::string>& title) {
  OrderedJson out = OrderedJson::object();
  out["type"] = type;
  out["title"] = optional_text(title);
  return out;
}

// Every lambda must return the same type, OrderedJson, as std::visit requires. Totals, write-in
// and signature sections have no title field, so they set "type" themselves and write no "title"
// key at all.
OrderedJson section_json(const Section& section) {
  return std::visit(
      Overloaded{
          [](const TableSection& s) {
            auto out = titled("table", s.title);
            auto columns = OrderedJson::array();
            for (const auto& c : s.columns) {
              columns.push_back(OrderedJson{{"label", c.label},
                                            {"align", c.align == ColumnAlign::right ? "right" : "left"},
                                            {"width", c.width}});
            }
            out["columns"] = std::move(columns);
            out["rows"] = s.rows;
            return out;
          },
          [](const TotalsSection& s) {
            OrderedJson out = OrderedJson::object();
            out["type"] = "totals";
            auto rows = OrderedJson::array();
            for (const auto& r : s.rows) {
              rows.push_back(OrderedJson{{"label", r.label}, {"value", r.value}, {"strong", r.strong}});
            }
            out["rows"] = std::move(rows);
            return out;
          },
          [](const TextSection& s) {
            auto out = titled("text", s.title);
            out["body"] = s.body;
            out["small"] = s.small;
            return out;
          },
          [](const FactsSection& s) {
            auto out = titled("facts", s.title);
            out["rows"] = labeled_values(s.rows);
            return out;
          },
          [](const PhotosSection& s) {
            auto out = titled("photos", s.title);
            auto items = OrderedJson::array();
            for (const auto& item : s.items) items.push_back(OrderedJson{{"image", item.image}, {"caption", item.caption}});
            out["items"] = std::move(items);
            return out;
          },
          [](const BarsSection& s) {
            auto out = titled("bars", s.title);
            auto bars = OrderedJson::array();
            for (const auto& bar : s.bars) {
              bars.push_back(OrderedJson{{"label", bar.label}, {"value", bar.value}, {"share", bar.share}});
            }
            out["bars"] = std::move(bars);
            return out;
          },
          [](const ChecklistSection& s) {
            auto out = titled("checklist", s.title);
            out["items"] = s.items;
            return out;
          },
          [](const WriteInSection& s) {
            OrderedJson out = OrderedJson::object();
            out["type"] = "write_in";
            out["label"] = s.label;
            out["lines"] = s.lines;
            return out;
          },
          [](const SignaturesSection& s) {
            OrderedJson out = OrderedJson::object();
            out["type"] = "signatures";
            out["labels"] = s.labels;
            return out;
          },
      },
      section);
}

}  // namespace

std::string serialize_document_data(const DocumentData& data) {
  OrderedJson letterhead = OrderedJson::object();
  letterhead["name"] = data.letterhead.name;
  letterhead["address_lines"] = data.letterhead.address_lines;
  letterhead["logo"] = optional_text(data.letterhead.logo);
  letterhead["footer"] = data.letterhead.footer;

  OrderedJson out = OrderedJson::object();
  out["title"] = data.title;
  out["letterhead"] = std::move(letterhead);
  out["sender_line"] = optional_text(data.sender_line);
  out["recipient"] = data.recipient;
  out["info"] = labeled_values(data.info);
  out["intro"] = optional_text(data.intro);
  auto sections = OrderedJson::array();
  for (const auto& section : data.sections) sections.push_back(section_json(section));
  out["sections"] = std::move(sections);
  return to_compact_text(out);
}

// Clamped at both ends: for a reference of 200, an amount of 50 gives 0.25, 300 gives 1.0 and -5
// gives 0.0. The reference must be above 0, since 0 divided by 0.0 is not a number and std::min
// would pass it on. The cast comes before the division, which keeps the fraction.
double bar_share(Money amount, double reference) {
  return std::min(static_cast<double>(std::max<Money>(amount, 0)) / reference, 1.0);
}

}  // namespace korvanta::documents
