/*
 * Keeps each secret as one Secret Service entry, found by its service and account attributes under
 * a single schema. The three operations take the same course: build the attribute table, make a
 * synchronous libsecret call, and turn a GError into the error text. Nothing is cached here, so
 * each call asks the service anew and blocks its caller meanwhile.
 */
#include "desktop/secrets/libsecret_store.hpp"

#include <libsecret/secret.h>

#include <memory>

namespace korvanta::desktop {
namespace {

// Matching on the schema name too keeps our entries apart from any other program's that happen
// to use the same attribute names.
const SecretSchema* schema() {
  // Built once, on first use, and static so that the returned pointer stays valid.
  static const SecretSchema kSchema = [] {
    SecretSchema s{};
    s.name = "app.korvanta.desktop.Secret";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    // The null name ends the attribute list.
    s.attributes[2] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &kSchema;
}

struct HashTableDeleter {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using Attributes = std::unique_ptr<GHashTable, HashTableDeleter>;

// The table borrows the strings, which outlive every call below.
Attributes attributes(const std::string& service, const std::string& account) {
  // Created without destroy functions: releasing the table frees neither keys nor values.
  Attributes table(g_hash_table_new(g_str_hash, g_str_equal));
  g_hash_table_insert(table.get(), const_cast<char*>("service"), const_cast<char*>(service.c_str()));
  g_hash_table_insert(table.get(), const_cast<char*>("account"), const_cast<char*>(account.c_str()));
  return table;
}

// Takes ownership of `error`. The text is copied before the error is freed; a null error gives the
// fallback text.
std::string take_message(GError* error) {
  std::string text = error != nullptr && error->message != nullptr ? error->message : "unknown Secret Service error";
  g_clear_error(&error);
  return text;
}

}  // namespace

LibsecretStore::LibsecretStore(std::string service) : service_(std::move(service)) {}

Expected<std::optional<std::string>, std::string> LibsecretStore::get(std::string_view account) {
  // A string_view need not end in a zero, and the table keeps a bare pointer, so the copy must be
  // a named local that outlives the call.
  const std::string name(account);
  GError* error = nullptr;
  // The temporary table lives until the end of this full expression, and so through the
  // synchronous call.
  gchar* secret = secret_password_lookupv_sync(schema(), attributes(service_, name).get(), nullptr, &error);
  if (error != nullptr) {
    if (secret != nullptr) secret_password_free(secret);
    return std::unexpected(take_message(error));
  }
  if (secret == nullptr) return std::nullopt;  // no such entry
  // An empty but non-null secret becomes an empty string, which callers can tell from a missing
  // entry.
  std::string text(secret);
  secret_password_free(secret);  // wipes the copy libsecret handed out
  return text;
}

Expected<void, std::string> LibsecretStore::set(std::string_view account, std::string_view secret) {
  const std::string name(account);
  // Display text only, such as "Korvanta: smtp-password"; lookups go by the attributes.
  const std::string label = "Korvanta: " + name;
  const std::string value(secret);
  GError* error = nullptr;
  const gboolean stored = secret_password_storev_sync(schema(), attributes(service_, name).get(),
                                                      SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(),
                                                      nullptr, &error);
  if (!stored || error != nullptr) return std::unexpected(take_message(error));
  return {};
}

Expected<void, std::string> LibsecretStore::remove(std::string_view account) {
  const std::string name(account);
  GError* error = nullptr;
  // False without an error means nothing matched: removing what is not there succeeds.
  secret_password_clearv_sync(schema(), attributes(service_, name).get(), nullptr, &error);
  if (error != nullptr) return std::unexpected(take_message(error));
  return {};
}

}  // namespace korvanta::desktop
