// A store with a workspace, one job and the stored files its rows refer to, for the tests of
// writing, verifying and pruning backups.
#pragma once

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/identifier.hpp"
#include "store/backup/manifest.hpp"
#include "store/files/file_store.hpp"
#include "store/tests/store_fixture.hpp"
#include "store/workspace.hpp"

namespace korvanta::store::testing {

// Builds on disk what a backup has to gather: rows in a migrated store and the stored files those
// rows name by hash. SetUp creates the workspace, then one customer and one job by plain SQL. The
// add functions store their bytes first and then insert a row with the hash they got back, while
// set_logo writes only the setting and expects a hash that was stored before. They take their ids
// from `workspace` and `job`, so they work only once SetUp has succeeded.
inline std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces a file that exists, but creates no folders: the parent must be there, since a stream
// that cannot open throws nothing. The temporary stream closes at the end of the statement, so the
// bytes can be read back at once.
inline void put_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The names in a folder and its subfolders, relative to it, sorted.
inline std::vector<std::string> folder_listing(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // Folders are entries too: a file b.txt in folder a gives "a" and "a/b.txt", with forward
    // slashes.
    names.push_back(std::filesystem::relative(entry.path(), folder).generic_string());
  }
  // The iterator promises no order, so tests could not compare the list without this.
  std::ranges::sort(names);
  return names;
}

class BackupFixture : public StoreFixture {
 public:
  void SetUp() override {
    StoreFixture::SetUp();
    // A fatal failure in the base SetUp returns only from that function; without this check the
    // next line would go on with a store that may not be there.
    if (HasFatalFailure()) return;
    auto created = create_workspace(*store, {"Dellenwerk Müller", "PC", "Inhaber"});
    ASSERT_TRUE(created) << created.error().message();
    workspace = *created;
    const std::string org = uuid_string(workspace.organization_id);
    const std::string actor = uuid_string(workspace.local_actor_id);
    // Numbered placeholders let both inserts share values: {0} is the id of the new customer and
    // also the job's customer_id, so the customer is inserted first.
    exec(fmt::format(
        "INSERT INTO customer (id, organization_id, kind, country_code, version, created_at, updated_at, created_by, "
        "updated_by) VALUES ('{0}', '{1}', 'business', 'DE', 1, '{3}', '{3}', '{2}', '{2}');"
        "INSERT INTO job (id, organization_id, job_number, customer_id, status, version, created_at, updated_at, "
        "created_by, updated_by) VALUES ('{4}', '{1}', 'A-1', '{0}', 'anfrage', 1, '{3}', '{3}', '{2}', '{2}')",
        uuid_string(new_id()), org, actor, "2026-01-01T00:00:00.000Z", job));
  }

  // Stores the bytes and adds an attachment row (archived when asked) naming them.
  std::string add_photo(std::string_view bytes, bool archived = false) {
    // Dereferences files_root, so a test that resets it has to add its files before.
    auto sha = store_content(*store->files_root, bytes);
    EXPECT_TRUE(sha) << sha.error().message();
    // The last placeholder has no quotes around it because its value is SQL itself, either a
    // quoted time or a bare NULL.
    exec(fmt::format("INSERT INTO attachment (id, organization_id, job_id, kind, original_name, media_type, size_bytes, "
                     "sha256, version, created_at, updated_at, created_by, updated_by, archived_at) VALUES ('{}', '{}', "
                     "'{}', 'photo', 'a.jpg', 'image/jpeg', {}, '{}', 1, '2026-01-01T00:00:00.000Z', "
                     "'2026-01-01T00:00:00.000Z', '{}', '{}', {})",
                     uuid_string(new_id()), uuid_string(workspace.organization_id), job, bytes.size(), *sha,
                     uuid_string(workspace.local_actor_id), uuid_string(workspace.local_actor_id),
                     archived ? "'2026-01-02T00:00:00.000Z'" : "NULL"));
    return *sha;
  }

  std::string add_case_document(std::string_view bytes) {
    auto sha = store_content(*store->files_root, bytes);
    EXPECT_TRUE(sha) << sha.error().message();
    // Doubled braces are fmt's escape: the source column receives {}.
    exec(fmt::format("INSERT INTO case_document (id, organization_id, job_id, kind, title, file_name, media_type, "
                     "size_bytes, sha256, source, version, created_at, updated_at, created_by, updated_by) VALUES "
                     "('{}', '{}', '{}', 'upload', 'Gutachten', 'g.pdf', 'application/pdf', {}, '{}', '{{}}', 1, "
                     "'2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z', '{}', '{}')",
                     uuid_string(new_id()), uuid_string(workspace.organization_id), job, bytes.size(), *sha,
                     uuid_string(workspace.local_actor_id), uuid_string(workspace.local_actor_id)));
    return *sha;
  }

  void set_logo(std::string_view sha256) {
    // For the hash ab the stored value is {"logo":{"sha256":"ab"}}.
    exec(fmt::format("INSERT INTO organization_setting (organization_id, key, value, version, updated_at, updated_by) "
                     "VALUES ('{}', 'documents.settings', '{{\"logo\":{{\"sha256\":\"{}\"}}}}', 1, "
                     "'2026-01-01T00:00:00.000Z', '{}')",
                     uuid_string(workspace.organization_id), sha256, uuid_string(workspace.local_actor_id)));
  }

  // A failure ends only this function and the caller runs on, so the SQL is printed to show which
  // insert it was.
  void exec(const std::string& sql) {
    auto done = store->connection.exec(sql);
    ASSERT_TRUE(done) << done.error().message() << "\n" << sql;
  }

  WorkspaceInfo workspace;
  // Set when the fixture is constructed, anew for each test, so the id is known before SetUp
  // inserts its row.
  std::string job = uuid_string(new_id());
};

}  // namespace korvanta::store::testing
