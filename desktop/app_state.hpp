// The application state: the one object that every command receives, for the life of the process.
//
// It holds the database lock, the open store (or the reason there is none) and the few values the
// commands share. The pair (store slot, open error) together with the lock gives four states:
//
//   state       lock   store slot  open error                 entered by
//   open        held   a Store     empty                      start-up or reopen that succeeds
//   failed      held   empty       the open failure           start-up or reopen that fails
//   closed      held   empty       as it was                  close_database, a restore beginning
//   locked out  none   empty       database_in_use/lock_failed  start-up; final for the process
//
// reopen_database leads from open, failed and closed to open or failed; locked out has no way out
// but a restart.
//
// Invariants:
//   1. The connection is opened without SQLite's own mutex, so it is reached only through a
//      StoreGuard, which holds the store mutex for as long as it lives. Nothing else hands out the
//      Store: a command holds the guard for all of its database work.
//   2. Whoever needs both mutexes takes the store mutex first; app_status takes them one after the
//      other, never both at once. Neither mutex is re-entrant: code holding a StoreGuard must drop
//      it before it calls close_database or reopen_database.
//   3. The lock is taken once at start-up and held until the process ends; nothing unlocks it.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "core/services/operation_holds.hpp"
#include "desktop/command_error.hpp"
#include "desktop/mail/mail_transport.hpp"
#include "desktop/secret_store.hpp"
#include "desktop/updater/installer.hpp"
#include "desktop/updater/update_config.hpp"
#include "store/lock_file.hpp"
#include "store/store.hpp"

namespace korvanta::desktop {

// The backup chosen for restore, waiting for its confirmation.
struct PendingRestore {
  std::filesystem::path directory;
};

// Where updates are looked for and what an update replaces. A process without one (a build
// without a checked configuration) reports updates as not configured.
struct UpdateServiceConfig {
  updater::UpdateConfig service;
  // None: this process never replaces a program file (the test harness without --update-target).
  std::optional<updater::InstallTarget> install;
};

class AppState {
 public:
  // Holds the store mutex; gives the open store, if any, while it lives.
  class StoreGuard {
   public:
    bool is_open() const { return slot_->has_value(); }
    // Only when is_open().
    store::Store& store() { return **slot_; }
    // Drops the store (closing the connection) and leaves the slot empty.
    void close() { slot_->reset(); }

   private:
    friend class AppState;
    StoreGuard(std::mutex& mutex, std::optional<store::Store>& slot) : lock_(mutex), slot_(&slot) {}
    std::unique_lock<std::mutex> lock_;
    std::optional<store::Store>* slot_;
  };

  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  StoreGuard lock_store() { return StoreGuard(store_mutex_, store_); }

  // Runs `body(Store&)` under the store mutex. Without an open store it answers
  // "database_unavailable" and runs nothing; the body's CoreError or refusal is mapped.
  template <class Body>
  auto with_store(Body&& body) -> Expected<typename std::invoke_result_t<Body, store::Store&>::value_type,
                                               CommandError> {
    auto guard = lock_store();
    if (!guard.is_open()) return std::unexpected(database_unavailable_error());
    auto result = std::forward<Body>(body)(guard.store());
    if (!result) return std::unexpected(command_error_from_service(std::move(result).error()));
    if constexpr (std::is_void_v<typename decltype(result)::value_type>) {
      return {};
    } else {
      return std::move(result).value();
    }
  }

  // The error of the last failed open, under its own mutex.
  std::optional<CommandError> open_error() const;
  void set_open_error(std::optional<CommandError> error);

  const std::filesystem::path& database_path() const { return database_path_; }
  // False when the lock could not be taken at start-up (the locked-out state).
  bool holds_lock() const { return lock_file_.has_value(); }
  SecretStore& secret_store() { return *secret_store_; }
  // Shared by every send and never replaced; it needs no lock (mail_transport.hpp).
  const mail::MailTransport& mail_transport() const { return *mail_transport_; }
  // The operation ids of the sends under way (core/email/email_send.hpp).
  core::OperationHolds& send_holds() { return send_holds_; }

  void set_pending_restore(PendingRestore choice);
  std::optional<PendingRestore> take_pending_restore();
  void clear_pending_restore();

  const std::optional<UpdateServiceConfig>& update_service() const { return update_service_; }
  // Set by the start-up before any command runs; read-only afterwards.
  void configure_update_service(std::optional<UpdateServiceConfig> config) { update_service_ = std::move(config); }

 private:
  friend std::unique_ptr<AppState> open_app_state(const std::filesystem::path&, std::unique_ptr<SecretStore>,
                                                  std::unique_ptr<mail::MailTransport>);
  friend void reopen_database(AppState&);
  AppState(std::filesystem::path database_path, std::unique_ptr<SecretStore> secrets,
           std::unique_ptr<mail::MailTransport> mail)
      : database_path_(std::move(database_path)), secret_store_(std::move(secrets)), mail_transport_(std::move(mail)) {}

  std::filesystem::path database_path_;
  std::optional<store::LockFile> lock_file_;
  std::unique_ptr<SecretStore> secret_store_;
  std::unique_ptr<mail::MailTransport> mail_transport_;
  core::OperationHolds send_holds_;
  std::optional<UpdateServiceConfig> update_service_;

  std::mutex store_mutex_;
  std::optional<store::Store> store_;

  mutable std::mutex open_error_mutex_;
  std::optional<CommandError> open_error_;

  std::mutex pending_restore_mutex_;
  std::optional<PendingRestore> pending_restore_;
};

// Takes the lock file beside the database, opens, checks and migrates the database, and records
// the store or the failure. It never fails: every failure ends up as the open error. Without a
// mail transport the state sends over SMTP trusting the system's certificate roots.
std::unique_ptr<AppState> open_app_state(const std::filesystem::path& database_path,
                                         std::unique_ptr<SecretStore> secrets,
                                         std::unique_ptr<mail::MailTransport> mail = nullptr);

// Drops the store, if any; the open error is left alone.
void close_database(AppState& state);

// Closes and opens the store again: success clears the open error, failure records it. Does
// nothing in the locked-out state.
void reopen_database(AppState& state);

// The message of the database_in_use error.
inline constexpr std::string_view database_in_use_message = "the database is already open in another Korvanta window";

}  // namespace korvanta::desktop
