/*
 * Builds the issuer's letterhead, footer columns and return address from the profile. The footer
 * is a list of columns, each a list of lines; contact and tax details are collected first and
 * appended only if a line came together, so that absent details leave no gap between columns.
 */
#include "documents/letterhead.hpp"

#include <fmt/format.h>

namespace korvanta::documents {

namespace {

// The lines of a text: a carriage return before a line feed is dropped, a final line feed adds no
// empty line, and empty lines inside stay.
std::vector<std::string> text_lines(std::string_view text) {
  // Traced: "a\r\n\nb\n" gives "a", "" and "b". After the last line feed nothing is left, so the
  // loop ends without another line.
  std::vector<std::string> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Only a carriage return that belongs to a line ending is dropped; one at the very end of the
    // text, with no line feed after it, stays.
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

Letterhead build_letterhead(const store::IssuerProfile& issuer, const LogoImage* logo,
                            std::vector<DocumentAsset>& assets) {
  Letterhead head;
  if (logo != nullptr) {
    std::string path = fmt::format("/img/logo.{}", store::images::file_extension(logo->media_type));
    // The asset takes a copy of the path before it is moved into the letterhead. Both must hold
    // the same string, since the image is looked up by it.
    assets.push_back({path, logo->bytes});
    head.logo = std::move(path);
  }
  head.name = issuer.name;
  const std::string place = fmt::format("{} {}", issuer.postal_code, issuer.city);
  head.address_lines = {issuer.street, place};

  head.footer.push_back({issuer.name, issuer.street, place});
  std::vector<std::string> contact;
  if (issuer.phone) contact.push_back("Tel. " + *issuer.phone);
  if (issuer.phone2) contact.push_back("Tel. " + *issuer.phone2);
  if (issuer.email) contact.push_back(*issuer.email);
  if (issuer.website) contact.push_back(*issuer.website);
  if (!contact.empty()) head.footer.push_back(std::move(contact));
  std::vector<std::string> tax;
  if (issuer.tax_number) tax.push_back("Steuernummer " + *issuer.tax_number);
  if (issuer.vat_id) tax.push_back("USt-IdNr. " + *issuer.vat_id);
  if (!tax.empty()) head.footer.push_back(std::move(tax));
  if (issuer.bank) {
    // The account holder and IBAN are present whenever there is a bank; BIC and bank name are
    // added if known.
    std::vector<std::string> bank{issuer.bank->account_holder, "IBAN " + issuer.bank->iban};
    if (issuer.bank->bic) bank.push_back("BIC " + *issuer.bank->bic);
    if (issuer.bank->bank_name) bank.push_back(*issuer.bank->bank_name);
    head.footer.push_back(std::move(bank));
  }
  if (issuer.legal_footer) head.footer.push_back(text_lines(*issuer.legal_footer));
  return head;
}

std::string sender_line(const store::IssuerProfile& issuer) {
  return fmt::format("{} · {} · {} {}", issuer.name, issuer.street, issuer.postal_code, issuer.city);
}

}  // namespace korvanta::documents
