/*
 * Cleans an invoicing configuration and then checks it, collecting failures instead of stopping at
 * the first. validate_invoicing_config works on its own copy: normalise changes it in place, then
 * the checks append to one shared FieldErrors list. That order matters, because the checks for
 * empty texts, duplicate codes and the IBAN expect texts that are already cleaned. The two number
 * series are not normalised; check_series trims for itself.
 */
#include "core/invoice/config_rules.hpp"

#include <algorithm>
#include <utility>

#include "core/invoice/tax_code.hpp"
#include "core/text_rules.hpp"

namespace korvanta::core::invoice {

namespace {

// Inclusive: 365 days pass, 366 are out of range.
constexpr std::uint16_t kMaxPaymentTermsDays = 365;
constexpr std::size_t kMaxPrefixChars = 20;

std::string trimmed(const std::string& text) { return std::string(trim_unicode(text)); }

// Only U+0020: a tab or a no-break space stays, so an IBAN holding one fails its check.
std::string without_spaces(std::string text) {
  std::erase(text, ' ');
  return text;
}

void normalise(store::InvoicingConfig& config) {
  store::IssuerProfile& issuer = config.issuer;
  issuer.name = trimmed(issuer.name);
  issuer.street = trimmed(issuer.street);
  issuer.postal_code = trimmed(issuer.postal_code);
  issuer.city = trimmed(issuer.city);
  // Trimmed before check_issuer counts the bytes, so " de " is stored as "DE" and passes.
  issuer.country_code = ascii_uppercase(trim_unicode(issuer.country_code));
  issuer.tax_number = trim_optional(std::move(issuer.tax_number));
  issuer.vat_id = trim_optional(std::move(issuer.vat_id));
  // An id of blanks alone is already none here, so check_issuer sees it as missing. "de 123 456"
  // becomes "DE123456".
  if (issuer.vat_id) issuer.vat_id = ascii_uppercase(without_spaces(std::move(*issuer.vat_id)));
  // Pointers, because the loop writes the trimmed text back into the issuer; a list of copies
  // would leave it unchanged.
  for (auto* text : {&issuer.email, &issuer.phone, &issuer.phone2, &issuer.website, &issuer.legal_footer}) {
    *text = trim_optional(std::move(*text));
  }
  if (issuer.bank) {
    store::BankAccount& bank = *issuer.bank;
    bank.account_holder = trimmed(bank.account_holder);
    // The IBAN is a plain string, not an optional: one made of spaces ends up empty and fails the
    // length test in iban_is_valid.
    bank.iban = ascii_uppercase(without_spaces(std::move(bank.iban)));
    bank.bic = trim_optional(std::move(bank.bic));
    if (bank.bic) bank.bic = ascii_uppercase(*bank.bic);
    bank.bank_name = trim_optional(std::move(bank.bank_name));
  }
  config.invoice_text = trim_optional(std::move(config.invoice_text));
  // Codes are trimmed but keep their case. "A" and "A " become the same text, which the duplicate
  // check then finds.
  for (store::TaxCode& tax_code : config.tax_codes) {
    tax_code.code = trimmed(tax_code.code);
    tax_code.label = trimmed(tax_code.label);
    tax_code.invoice_note = trim_optional(std::move(tax_code.invoice_note));
  }
}

void check_issuer(const store::IssuerProfile& issuer, FieldErrors& errors) {
  push_field_error_if(errors, issuer.name.empty(), "issuer.name", "required");
  push_field_error_if(errors, issuer.street.empty(), "issuer.street", "required");
  push_field_error_if(errors, issuer.postal_code.empty(), "issuer.postal_code", "required");
  push_field_error_if(errors, issuer.city.empty(), "issuer.city", "required");
  // Two bytes, whatever they are.
  push_field_error_if(errors, issuer.country_code.size() != 2, "issuer.country_code", "invalid");
  // Either number is enough. When both are absent, the error is filed under the tax number alone.
  push_field_error_if(errors, !issuer.tax_number && !issuer.vat_id, "issuer.tax_number",
                      "tax_number_or_vat_id_required");
  if (issuer.bank) {
    push_field_error_if(errors, issuer.bank->account_holder.empty(), "issuer.bank.account_holder", "required");
    push_field_error_if(errors, !iban_is_valid(issuer.bank->iban), "issuer.bank.iban", "invalid");
  }
}

// The field names carry no index, so an error tells which property failed but not in which entry.
void check_tax_codes(const std::vector<store::TaxCode>& tax_codes, FieldErrors& errors) {
  static const Decimal hundred = Decimal::from_i64(100);
  push_field_error_if(errors, tax_codes.empty(), "tax_codes", "required");
  for (std::size_t i = 0; i < tax_codes.size(); ++i) {
    const store::TaxCode& tax_code = tax_codes[i];
    const bool untaxed = tax_code.treatment != store::TaxTreatment::taxable;
    push_field_error_if(errors, tax_code.code.empty(), "tax_codes.code", "required");
    // Searches only the entries before this one; a search of the whole list would find the entry
    // itself. Of three equal codes, the second and third are each reported.
    push_field_error_if(errors, find_tax_code(std::span(tax_codes).first(i), tax_code.code) != nullptr,
                        "tax_codes.code", "duplicate");
    // Both ends are allowed: 0 and 100 pass. A rate of -5 on an untaxed code fails here and in the
    // next check too.
    push_field_error_if(errors, tax_code.rate_percent.is_negative() || tax_code.rate_percent > hundred,
                        "tax_codes.rate_percent", "out_of_range");
    push_field_error_if(errors, untaxed && !tax_code.rate_percent.is_zero(), "tax_codes.rate_percent",
           "must_be_zero_for_untaxed_treatment");
    push_field_error_if(errors, untaxed && !tax_code.invoice_note, "tax_codes.invoice_note",
                        "required_for_untaxed_treatment");
  }
}

bool has_control_character(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control characters
    // without this cast.
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte <= 0x1F || byte == 0x7F) return true;
    // U+0080 to U+009F are the two bytes 0xC2 0x80 to 0xC2 0x9F.
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return true;
  }
  return false;
}

// The series text and the prefix are stored as sent, blanks around them included; their presence
// and the prefix's length are judged on a trimmed copy. A control character is refused wherever it
// stands, a trailing tab or line break as well: the stored prefix is what every document number
// begins with.
void check_series(const store::NumberSeries& series, std::string_view field, FieldErrors& errors) {
  // All failures of a series are filed under the series as a whole; the error code tells them
  // apart.
  push_field_error_if(errors, trim_unicode(series.series).empty(), field, "series_required");
  push_field_error_if(errors, series.width < 1 || series.width > 10, field, "width_out_of_range");
  push_field_error_if(errors,
                      char_count(trim_unicode(series.prefix)) > kMaxPrefixChars || has_control_character(series.prefix),
                      field, "prefix_invalid");
}

}  // namespace

bool iban_is_valid(std::string_view iban) {
  // The length test also guarantees the four leading characters that the substr calls below rely
  // on.
  if (iban.size() < 15 || iban.size() > 34) return false;
  const auto is_alnum = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  // Has to run before the folding, which treats whatever is not a digit as a letter.
  if (!std::all_of(iban.begin(), iban.end(), is_alnum)) return false;
  unsigned remainder = 0;
  // Keeps only the remainder, as the full number would overflow. A digit appends one decimal
  // place, a letter two, with A as 10 and Z as 35: from remainder 5, "B" gives 511 % 97 = 26.
  const auto fold = [&remainder](char c) {
    if (c >= '0' && c <= '9') {
      remainder = (remainder * 10 + static_cast<unsigned>(c - '0')) % 97;
    } else {
      const char upper = c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c;
      remainder = (remainder * 100 + static_cast<unsigned>(upper - 'A' + 10)) % 97;
    }
  };
  // The first four characters are folded last, which is the rearrangement the check asks for.
  for (char c : iban.substr(4)) fold(c);
  for (char c : iban.substr(0, 4)) fold(c);
  return remainder == 1;
}

Result<store::InvoicingConfig> validate_invoicing_config(store::InvoicingConfig config) {
  normalise(config);
  FieldErrors errors;
  check_issuer(config.issuer, errors);
  check_tax_codes(config.tax_codes, errors);
  check_series(config.invoice_series, "invoice_series", errors);
  check_series(config.cancellation_series, "cancellation_series", errors);
  push_field_error_if(errors, config.payment_terms_days > kMaxPaymentTermsDays, "payment_terms_days", "out_of_range");
  // With any error listed, the function returns here and the normalised copy is dropped.
  TRY(into_validation_result(std::move(errors)));
  return config;
}

}  // namespace korvanta::core::invoice
