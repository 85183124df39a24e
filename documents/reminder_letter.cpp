/*
 * Fills the document record of a payment reminder from a stored snapshot and the reminder's own
 * data. Letterhead, recipient and job number come from the snapshot, the amounts, dates and text
 * from the reminder. The amounts are gathered first, then moved in ahead of the text, and bank
 * details close the record when the issuer has them.
 */
#include <fmt/format.h>

#include "core/invoice/money_text.hpp"
#include "documents/common_blocks.hpp"
#include "documents/issued_builders.hpp"

namespace korvanta::documents {

BuiltDocument build_reminder_document(const store::DocumentSnapshot& snapshot,
                                      const store::ReminderData& reminder, const LogoImage* logo) {
  using core::invoice::format_money_de;
  BuiltDocument document;
  auto& data = document.data;
  data.title = std::string(core::payments::reminder_level_title(reminder.level));
  data.letterhead = build_letterhead(snapshot.issuer, logo, document.assets);
  data.sender_line = sender_line(snapshot.issuer);
  data.recipient = snapshot_recipient_lines(snapshot);
  data.info = {{"Datum", date_text(reminder.reminder_date)}, {"Rechnungsnr.", reminder.invoice_number}};
  if (snapshot.job_number) data.info.push_back({"Auftrag", *snapshot.job_number});

  TotalsSection amounts{{{fmt::format("Rechnung {} vom {}", reminder.invoice_number, date_text(reminder.invoice_date)),
                          format_money_de(reminder.invoice_gross), false}}};
  // The payments shown as what they take off; validated amounts, so the negation stays in range.
  if (reminder.paid != 0) amounts.rows.push_back({"bereits bezahlt", format_money_de(-reminder.paid), false});
  // Earlier fees and the new one share a row, left out when they come to zero: 5 and 10 print as
  // 15.
  if (const Money fees = reminder.previous_fees + reminder.fee; fees != 0) {
    amounts.rows.push_back({"Mahngebühren", format_money_de(fees), false});
  }
  // The total is printed as recorded, not added up from the rows above.
  amounts.rows.push_back(
      {fmt::format("Zu zahlen bis {}", date_text(reminder.deadline)), format_money_de(reminder.total), true});

  // Moves the rows away, so each row has to be added before this.
  data.sections = {std::move(amounts), TextSection{std::nullopt, reminder.text, false}};
  if (const auto& bank = snapshot.issuer.bank) {
    FactsSection facts{"Bankverbindung", {{"Kontoinhaber", bank->account_holder}, {"IBAN", bank->iban}}};
    if (bank->bic) facts.rows.push_back({"BIC", *bank->bic});
    if (bank->bank_name) facts.rows.push_back({"Bank", *bank->bank_name});
    facts.rows.push_back({"Verwendungszweck", reminder.invoice_number});
    data.sections.push_back(std::move(facts));
  }
  return document;
}

}  // namespace korvanta::documents
