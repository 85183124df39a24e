// The photo commands: a job's photos, their thumbnails and images, their details and archive
// state, importing and saving them.
// Rows whose service is not built yet take their arguments and answer "not_implemented".
#include "core/pdr/panel.hpp"
#include "desktop/commands/command_row.hpp"

namespace korvanta::desktop {

namespace {

Outcome list_photos(Call& c) {
  TRY(c.state());
  TRY(c.args.text("jobId"));
  TRY(c.args.flag("includeArchived"));
  return unwired(c);
}

Outcome photo_thumbnail(Call& c) {
  TRY(c.state());
  TRY(c.args.text("id"));
  TRY(c.args.u32("size"));
  return unwired(c);
}

Outcome photo_image(Call& c) {
  TRY(c.state());
  TRY(c.args.text("id"));
  return unwired(c);
}

Outcome update_photo(Call& c) {
  TRY(c.state());
  TRY(c.args.text("opId"));
  TRY(c.args.text("id"));
  TRY(c.args.version("version"));
  TRY(c.args.payload("details", record_form("AttachmentDetails")));
  return unwired(c);
}

Outcome set_photo_archived(Call& c) {
  TRY(c.state());
  TRY(c.args.text("opId"));
  TRY(c.args.text("id"));
  TRY(c.args.version("version"));
  TRY(c.args.flag("archived"));
  return unwired(c);
}

Outcome import_photos(Call& c) {
  TRY(c.state());
  TRY(c.args.text("jobId"));
  TRY(c.args.optional_payload("panel", core::pdr::read_panel));
  return unwired(c);
}

Outcome save_photo(Call& c) {
  TRY(c.state());
  TRY(c.args.text("id"));
  return unwired(c);
}

constexpr CommandRow kRows[] = {
    {"list_photos", Runs::here, list_photos},
    {"photo_thumbnail", Runs::here, photo_thumbnail},
    {"photo_image", Runs::here, photo_image},
    {"update_photo", Runs::here, update_photo},
    {"set_photo_archived", Runs::here, set_photo_archived},
    {"import_photos", Runs::pool, import_photos},
    {"save_photo", Runs::pool, save_photo},
};

}  // namespace

CommandRows photo_rows() { return kRows; }

}  // namespace korvanta::desktop
