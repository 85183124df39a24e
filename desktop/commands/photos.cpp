// The photo commands: a job's photos, their thumbnails and images, their details and archive
// state, importing and saving them.
#include <utility>

#include "core/photos.hpp"
#include "desktop/commands/body_frame.hpp"
#include "desktop/commands/command_row.hpp"
#include "store/files/attachment_files.hpp"
#include "store/queries/photo_list.hpp"

namespace korvanta::desktop {

namespace {

Outcome list_photos(Call& c) {
  AppState* state = TRY(c.state());
  auto job_id = TRY(c.args.text("jobId"));
  auto include_archived = TRY(c.args.flag("includeArchived"));
  const Identifier job = TRY(parse_id(job_id));
  return answer(run_read_body(*state,
                              [&](store::Store& store, const store::OperationContext& context) {
                                return store::store_list_attachments(store.connection, context.organization_id, job,
                                                                     include_archived);
                              }),
                store::record_list_text<store::Attachment>);
}

Outcome photo_thumbnail(Call& c) {
  AppState* state = TRY(c.state());
  auto id = TRY(c.args.text("id"));
  auto size = TRY(c.args.u32("size"));
  const Identifier photo = TRY(parse_id(id));
  return answer_bytes(run_read_body(*state, [&](store::Store& store, const store::OperationContext& context) {
    return store::store_photo_thumbnail(store, context.organization_id, photo, size);
  }));
}

Outcome photo_image(Call& c) {
  AppState* state = TRY(c.state());
  auto id = TRY(c.args.text("id"));
  const Identifier photo = TRY(parse_id(id));
  return answer_bytes(run_read_body(*state, [&](store::Store& store, const store::OperationContext& context) {
    return store::store_read_attachment_file(store, context.organization_id, photo);
  }));
}

Outcome update_photo(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto id = TRY(c.args.text("id"));
  auto version = TRY(c.args.version("version"));
  auto details = TRY(c.args.payload("details", store::read_record_data<store::Attachment>));
  const Identifier op = TRY(parse_id(op_id));
  const Identifier photo = TRY(parse_id(id));
  return answer(run_write_body(*state,
                               [&](store::Transaction& tx, const store::OperationContext& context) {
                                 return core::attachment_update(tx, context, op, photo, version, std::move(details));
                               }),
                store::record_text<store::Attachment>);
}

Outcome set_photo_archived(Call& c) {
  AppState* state = TRY(c.state());
  auto op_id = TRY(c.args.text("opId"));
  auto id = TRY(c.args.text("id"));
  auto version = TRY(c.args.version("version"));
  auto archived = TRY(c.args.flag("archived"));
  const Identifier op = TRY(parse_id(op_id));
  const Identifier photo = TRY(parse_id(id));
  return answer(run_write_body(*state,
                               [&](store::Transaction& tx, const store::OperationContext& context) {
                                 return core::attachment_set_archived(tx, context, op, photo, version, archived);
                               }),
                store::record_text<store::Attachment>);
}

Outcome import_photos(Call& c) {
  TRY(c.state());
  TRY(c.args.text("jobId"));
  TRY(c.args.optional_payload("panel", read_json<store::Panel>));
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
