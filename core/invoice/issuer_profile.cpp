/*
 * Writes the issuer and its bank account as JSON with a fixed key order and reads them back, the
 * writer and reader of each type using the same key names.
 */
#include "core/invoice/issuer_profile.hpp"

namespace korvanta::core::invoice {

OrderedJson write_bank_account(const BankAccount& bank) {
  // OrderedJson keeps keys in the order they are assigned, so moving an assignment moves bytes in
  // the output.
  OrderedJson json = OrderedJson::object();
  json["account_holder"] = bank.account_holder;
  json["iban"] = bank.iban;
  json["bic"] = bank.bic;
  json["bank_name"] = bank.bank_name;
  return json;
}

OrderedJson write_issuer_profile(const IssuerProfile& issuer) {
  OrderedJson json = OrderedJson::object();
  json["name"] = issuer.name;
  json["street"] = issuer.street;
  json["postal_code"] = issuer.postal_code;
  json["city"] = issuer.city;
  json["country_code"] = issuer.country_code;
  json["tax_number"] = issuer.tax_number;
  json["vat_id"] = issuer.vat_id;
  json["email"] = issuer.email;
  json["phone"] = issuer.phone;
  // Left out rather than written as null: a null would change the text, and with it the hash, of
  // profiles that have neither value.
  if (issuer.phone2) json["phone2"] = *issuer.phone2;
  if (issuer.website) json["website"] = *issuer.website;
  // Both branches must be OrderedJson, hence the wrapped nullptr; the key is present either way.
  json["bank"] = issuer.bank ? write_bank_account(*issuer.bank) : OrderedJson(nullptr);
  json["legal_footer"] = issuer.legal_footer;
  return json;
}

JsonResult<BankAccount> read_bank_account(JsonReader& in) {
  BankAccount bank;
  // The fields refer to the members of the local, which read_record fills in place; on an error
  // TRY returns and the partly filled value is dropped.
  TRY(in.read_record({"BankAccount"}, {
                                          json_field("account_holder", bank.account_holder),
                                          json_field("iban", bank.iban),
                                          json_field("bic", bank.bic),
                                          json_field("bank_name", bank.bank_name),
                                      }));
  return bank;
}

JsonResult<IssuerProfile> read_issuer_profile(JsonReader& in) {
  IssuerProfile issuer;
  // Keys follow the writer's order, and a key renamed or added there has to change here too. The
  // nested bank account is read by read_bank_account, hooked in through JsonRead.
  TRY(in.read_record({"IssuerProfile"}, {
                                            json_field("name", issuer.name),
                                            json_field("street", issuer.street),
                                            json_field("postal_code", issuer.postal_code),
                                            json_field("city", issuer.city),
                                            json_field("country_code", issuer.country_code),
                                            json_field("tax_number", issuer.tax_number),
                                            json_field("vat_id", issuer.vat_id),
                                            json_field("email", issuer.email),
                                            json_field("phone", issuer.phone),
                                            // Never written when none, so an array may stop before them.
                                            json_defaulted_field("phone2", issuer.phone2),
                                            json_defaulted_field("website", issuer.website),
                                            json_field("bank", issuer.bank),
                                            json_field("legal_footer", issuer.legal_footer),
                                        }));
  return issuer;
}

}  // namespace korvanta::core::invoice
