// The application state: the one object that every command receives, for the life of the process.
//
// It holds the database lock, the open store (or the reason there is none) and the few values the
// commands share. The store slot, the open error and the lock give these states; the last column
// is what lock_store_for_command, which every command's body frame and app_status take, does
// before it hands out the store:
//
//   state        lock  store slot      open error       entered by                      before a command
//   open         held  a usable Store  empty            an open that succeeds           nothing
//   unsettled    held  a failed Store  empty            a COMMIT of unknown outcome     opens again
//                                                        (store/store.hpp)
//   failed       held  empty           the failure      an open that fails              opens again when
//                                                                                        its cause may pass
//   closed       held  empty           as it was        close_database, a restore or    nothing
//                                                        an update beginning
//   lock failed  none  empty           lock_failed      a lock that could not be        takes the lock and
//                                                        created or taken at start-up    opens
//   locked out   none  empty           database_in_use  another process holds the lock  nothing; final
//
// reopen_database leads from open, unsettled, failed and closed to open or failed, and does
// nothing without the lock. A cause that may pass is a storage failure of the open (I/O, a full
// disk, memory, a file that could not be opened) or any failure of the lock but another process
// holding it (no space to create its file, an I/O error, a FIFO in its place); a failure that
// describes the file (damaged, newer, read-only, a restore unfinished) stays until a reopen, and
// another process's lock until a restart. The front end needs no retry of its own: the next
// command it sends opens the database once the cause is gone.
//
// Invariants:
//   1. The connection is opened without SQLite's own mutex, so it is reached only through a
//      StoreGuard, which holds the store mutex for as long as it lives. Nothing else hands out the
//      Store: a command holds the guard for all of its database work.
//   2. Whoever needs both mutexes takes the store mutex first; app_status takes them one after the
//      other, never both at once. Neither mutex is re-entrant: code holding a StoreGuard must drop
//      it before it calls close_database or reopen_database.
//   3. Once taken, the lock is held until the process ends; nothing unlocks it. It is held on the
//      data folder as well as on the lock file (store/lock_file.hpp), so a lock file deleted or
//      replaced meanwhile lets no second process in. Closing and reopening the store (restore,
//      update) leaves it alone. It is taken under the store mutex, so no store is opened without it.
//   4. No command runs on an unsettled store: what a command shows after a commit of unknown
//      outcome is what the disk holds.
//   5. Nothing but reopen_database leaves the closed state: a restore or an update that closed the
//      store finds no command opening it behind its back.
#pragma once

#include <atomic>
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

  // Holds the store mutex as it is.
  StoreGuard lock_store() { return StoreGuard(store_mutex_, store_); }
  // Holds the store mutex after the step the state table gives before a command: an unsettled
  // store is opened again from the disk, and a failed open or lock whose cause may pass is tried
  // again. A command reaches the store through the body frame (desktop/commands/body_frame.hpp),
  // which takes this guard for the whole of its database work.
  StoreGuard lock_store_for_command();

  // The error of the last failed open, under its own mutex. Setting it leaves alone whether the
  // last open's failure may pass.
  std::optional<CommandError> open_error() const;
  void set_open_error(std::optional<CommandError> error);

  const std::filesystem::path& database_path() const { return database_path_; }
  // False while the lock is not taken (the states lock failed and locked out).
  bool holds_lock() const { return holds_lock_; }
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
  friend void close_database(AppState&);
  friend void reopen_database(AppState&);
  AppState(std::filesystem::path database_path, std::unique_ptr<SecretStore> secrets,
           std::unique_ptr<mail::MailTransport> mail)
      : database_path_(std::move(database_path)), secret_store_(std::move(secrets)), mail_transport_(std::move(mail)) {}

  std::filesystem::path database_path_;
  // Under the store mutex; holds_lock_ tells whether it is held without that mutex.
  std::optional<store::LockFile> lock_file_;
  std::atomic<bool> holds_lock_ = false;
  std::unique_ptr<SecretStore> secret_store_;
  std::unique_ptr<mail::MailTransport> mail_transport_;
  core::OperationHolds send_holds_;
  std::optional<UpdateServiceConfig> update_service_;

  // Under the guard: takes the lock and opens the store, or records why not.
  void lock_and_open(StoreGuard& guard);
  // Under the guard: drops the store, opens the database again and records the store or the failure.
  void open_into(StoreGuard& guard);

  std::mutex store_mutex_;
  std::optional<store::Store> store_;

  mutable std::mutex open_error_mutex_;
  std::optional<CommandError> open_error_;
  // The last open or lock failed with a cause that may pass, and the store has not been closed since.
  bool open_failure_may_pass_ = false;

  std::mutex pending_restore_mutex_;
  std::optional<PendingRestore> pending_restore_;
};

// Takes the lock file beside the database, opens, checks and migrates the database, and records
// the store or the failure. It never fails: every failure ends up as the open error. Without a
// mail transport the state sends over SMTP trusting the system's certificate roots.
std::unique_ptr<AppState> open_app_state(const std::filesystem::path& database_path,
                                         std::unique_ptr<SecretStore> secrets,
                                         std::unique_ptr<mail::MailTransport> mail = nullptr);

// Drops the store, if any, into the closed state; the open error is left alone.
void close_database(AppState& state);

// Closes and opens the store again: success clears the open error, failure records it. Does
// nothing while the lock is not held.
void reopen_database(AppState& state);

}  // namespace korvanta::desktop
