// The e-mail commands: the e-mail set-up and templates, preparing, sending and listing messages.
// Rows whose service is not built yet take their arguments and answer "not_implemented".
#include "desktop/commands/command_row.hpp"

namespace korvanta::desktop {

namespace {

Outcome get_email_setup(Call& c) {
  TRY(c.state());
  return unwired(c);
}

Outcome update_email_settings(Call& c) {
  TRY(c.state());
  TRY(c.args.text("opId"));
  TRY(c.args.optional_version("expectedVersion"));
  TRY(c.args.payload("settings", record_form("EmailSettings")));
  TRY(c.args.optional_text("password"));
  return unwired(c);
}

Outcome update_email_templates(Call& c) {
  TRY(c.state());
  TRY(c.args.text("opId"));
  TRY(c.args.optional_version("expectedVersion"));
  TRY(c.args.payload("templates", record_form("EmailTemplates")));
  return unwired(c);
}

Outcome prepare_email(Call& c) {
  TRY(c.state());
  TRY(c.args.text("documentId"));
  return unwired(c);
}

Outcome list_sent_emails(Call& c) {
  TRY(c.state());
  TRY(c.args.text("jobId"));
  return unwired(c);
}

Outcome send_email(Call& c) {
  TRY(c.state());
  TRY(c.args.text("opId"));
  TRY(c.args.payload("input", record_form("SendEmailInput")));
  return unwired(c);
}

Outcome send_test_email(Call& c) {
  TRY(c.state());
  TRY(c.args.text("to"));
  return unwired(c);
}

constexpr CommandRow kRows[] = {
    {"get_email_setup", Runs::here, get_email_setup},
    {"update_email_settings", Runs::here, update_email_settings},
    {"update_email_templates", Runs::here, update_email_templates},
    {"prepare_email", Runs::here, prepare_email},
    {"list_sent_emails", Runs::here, list_sent_emails},
    {"send_email", Runs::pool, send_email},
    {"send_test_email", Runs::pool, send_test_email},
};

}  // namespace

CommandRows email_rows() { return kRows; }

}  // namespace korvanta::desktop
