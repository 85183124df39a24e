/*
 * Prepares the content of a draft for storing and makes new drafts from it. Validation changes
 * each line in place, collects errors in one list and fails at the end if there are some, so a
 * user sees them together. Making a new draft runs the same validation first.
 */
#include "core/invoice/draft_rules.hpp"

#include <utility>

#include "core/text_rules.hpp"

namespace korvanta::core::invoice {

namespace {

constexpr std::size_t kMaxLines = 500;
constexpr std::size_t kMaxDescriptionChars = 2000;
constexpr std::uint32_t kMaxQuantityPlaces = 4;
constexpr std::size_t kMaxNotesChars = 5000;
constexpr std::uint16_t kMaxPaymentTermsDays = 365;

// Has to run before the checks: a description of blanks becomes empty and is then refused, and
// 2.50000 becomes 2.5, which has one decimal place instead of five.
void normalise(store::DraftLine& line) {
  line.description = std::string(trim_unicode(line.description));
  line.unit = trim_optional(std::move(line.unit));
  line.tax_code = std::string(trim_unicode(line.tax_code));
  line.quantity = line.quantity.normalized();
  line.discount_percent = line.discount_percent.normalized();
}

// The checks are independent, so one line can add several errors: a quantity of -1.23456 is both
// not positive and too long in its decimals.
void check(const store::DraftLine& line, FieldErrors& errors) {
  static const Decimal hundred = Decimal::from_i64(100);
  if (line.description.empty()) push_field_error(errors, "lines.description", "required");
  check_text_length(errors, "lines.description", line.description, kMaxDescriptionChars);
  // Zero is refused too; with four places allowed, 0.0001 is the smallest quantity that passes.
  if (line.quantity <= Decimal()) push_field_error(errors, "lines.quantity", "must_be_positive");
  if (line.quantity.scale() > kMaxQuantityPlaces) push_field_error(errors, "lines.quantity", "too_many_decimals");
  // Both ends are allowed: 0 and 100 percent pass.
  if (line.discount_percent.is_negative() || line.discount_percent > hundred) {
    push_field_error(errors, "lines.discount_percent", "out_of_range");
  }
  if (line.tax_code.empty()) push_field_error(errors, "lines.tax_code", "required");
}

}  // namespace

Result<store::InvoiceDraftData> validate_draft(store::InvoiceDraftData data) {
  FieldErrors errors;
  for (store::DraftLine& line : data.lines) {
    normalise(line);
    check(line, errors);
  }
  // Exactly 500 lines still pass, and so does a draft without lines.
  if (data.lines.size() > kMaxLines) push_field_error(errors, "lines", "too_many");
  data.customer_notes = trim_optional(std::move(data.customer_notes));
  check_length(errors, "customer_notes", data.customer_notes, kMaxNotesChars);
  // Terms of 0 to 365 days pass; absent terms are not checked.
  if (data.payment_terms_days && *data.payment_terms_days > kMaxPaymentTermsDays) {
    push_field_error(errors, "payment_terms_days", "out_of_range");
  }
  TRY(into_validation_result(std::move(errors)));
  return data;
}

Result<store::InvoiceDraft> new_invoice_draft(const store::OperationContext& context, store::InvoiceDraftData data) {
  store::InvoiceDraft draft;
  draft.id = new_id();
  // On invalid content this returns the field errors and no draft is made.
  draft.data = TRY(validate_draft(std::move(data)));
  draft.organization_id = context.organization_id;
  draft.meta = new_record_meta(context.at, context.actor_id);
  return draft;
}

}  // namespace korvanta::core::invoice
