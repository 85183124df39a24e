/*
 * Turns a case and its photos into a document record with one photo section per panel, and hands
 * over each image beside it as an asset. The photos are sorted through a list of indexes, then
 * walked once, a new section opening where the panel changes. Item and asset share a path, by
 * which the renderer finds the image.
 */
#include <fmt/format.h>

#include <algorithm>

#include "core/pdr/panel.hpp"
#include "documents/case_builders.hpp"
#include "documents/common_blocks.hpp"

namespace korvanta::documents {

Result<BuiltDocument> build_photo_report(const CaseDocumentContext& context, const std::vector<ReportPhoto>& photos) {
  if (photos.empty()) return std::unexpected(CoreError::rule("no_photos"));

  BuiltDocument document = case_document_head(context, "Fotobericht", false);
  document.data.info.push_back({"Fotos", std::to_string(photos.size())});
  const store::VehicleData* vehicle = context.vehicle != nullptr ? &context.vehicle->data : nullptr;
  auto& sections = document.data.sections;
  sections.push_back(FactsSection{"Fahrzeug und Schaden", vehicle_facts(context.job.data.case_details, vehicle, true)});

  // Panels in their declaration order, the photos without one after them.
  auto rank = [](const std::optional<store::Panel>& panel) {
    return panel ? static_cast<std::size_t>(*panel) : store::kPanelCount;
  };
  std::vector<std::size_t> order(photos.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Stable, so photos of one panel stay in the order handed in: panels 2, none, 0, 2 give the
  // indexes 2, 0, 3, 1.
  std::ranges::stable_sort(order, {}, [&](std::size_t i) { return rank(photos[i].panel); });

  PhotosSection* current = nullptr;
  // A rank no photo has, so the first photo opens a section even when it has no panel.
  std::size_t current_rank = store::kPanelCount + 1;
  for (std::size_t index : order) {
    const ReportPhoto& photo = photos[index];
    if (rank(photo.panel) != current_rank) {
      current_rank = rank(photo.panel);
      std::string title = photo.panel ? std::string(core::pdr::panel_label(*photo.panel)) : "Allgemein";
      // Taken anew with each section, as growing the list may move the earlier ones.
      current = &std::get<PhotosSection>(sections.emplace_back(PhotosSection{std::move(title), {}}));
    }
    std::string path = fmt::format("/img/photo-{}.jpg", index);
    current->items.push_back({path, photo.caption ? *photo.caption : photo.original_name});
    document.assets.push_back({std::move(path), photo.image});
  }
  return document;
}

}  // namespace korvanta::documents
