/*
 * Opens, drops and reopens the store, and records why there is none. Start-up and the retry before
 * a command go through lock_and_open when the file lock is still missing and on to open_into once
 * it is taken; a reopen goes straight to open_into. Both of these write the open error and the
 * flag that permits a retry in one hold of the error mutex, so lock_store_for_command never
 * decides on a half-recorded failure.
 */
#include "desktop/app_state.hpp"

#include "desktop/mail/smtp_transport.hpp"

namespace korvanta::desktop {

std::optional<CommandError> AppState::open_error() const {
  std::lock_guard lock(open_error_mutex_);
  return open_error_;
}

void AppState::set_open_error(std::optional<CommandError> error) {
  std::lock_guard lock(open_error_mutex_);
  open_error_ = std::move(error);
}

void AppState::set_pending_restore(PendingRestore choice) {
  std::lock_guard lock(pending_restore_mutex_);
  pending_restore_ = std::move(choice);
}

std::optional<PendingRestore> AppState::take_pending_restore() {
  std::lock_guard lock(pending_restore_mutex_);
  // Moving out of an optional leaves it engaged, so the exchange is what empties it: a second take
  // finds nothing.
  return std::exchange(pending_restore_, std::nullopt);
}

void AppState::clear_pending_restore() {
  std::lock_guard lock(pending_restore_mutex_);
  pending_restore_.reset();
}

std::unique_ptr<AppState> open_app_state(const std::filesystem::path& database_path,
                                         std::unique_ptr<SecretStore> secrets,
                                         std::unique_ptr<mail::MailTransport> mail) {
  if (!mail) mail = std::make_unique<mail::SmtpMailTransport>();
  // The constructor is private, and make_unique, unlike this friend, could not call it.
  std::unique_ptr<AppState> state(new AppState(database_path, std::move(secrets), std::move(mail)));
  // Declared after the state, so the mutex is released while the state that owns it still lives.
  auto guard = state->lock_store();
  state->lock_and_open(guard);
  return state;
}

void AppState::lock_and_open(StoreGuard& guard) {
  auto lock = store::lock_database_file(store::lock_path_for(database_path_));
  if (!lock) {
    // Lock failures are shown by app_status, not logged. Only another process's lock is final.
    const bool in_use = lock.error().failure == store::LockFailure::InUse;
    std::lock_guard held(open_error_mutex_);
    open_error_ = in_use ? database_in_use_error()
                         : command_error(CommandErrorKind::Database, "lock_failed", std::move(lock.error().os_text));
    open_failure_may_pass_ = !in_use;
    return;
  }
  lock_file_ = std::move(*lock);
  // Set before the open: a database that fails to open still counts as locked, and reopen_database
  // may try it again.
  holds_lock_ = true;
  open_into(guard);
}

void AppState::open_into(StoreGuard& guard) {
  // The old connection goes before the new one is opened, and a failed open leaves the slot empty.
  guard.close();
  auto opened = store::open_store(database_path_);
  if (opened) {
    *guard.slot_ = std::move(*opened);
    std::lock_guard lock(open_error_mutex_);
    open_error_.reset();
    open_failure_may_pass_ = false;
    return;
  }
  // Read first, because the next line moves the error away.
  const bool may_pass = opened.error().kind() == ErrorKind::Storage;
  CommandError error = command_error_from_core(std::move(opened).error());
  std::lock_guard lock(open_error_mutex_);
  open_error_ = std::move(error);
  open_failure_may_pass_ = may_pass;
}

AppState::StoreGuard AppState::lock_store_for_command() {
  auto guard = lock_store();
  if (guard.is_open()) {
    // This open can fail too, so callers must still ask is_open() of the guard they get.
    if (guard.store().connection.in_failed_state()) open_into(guard);
    return guard;
  }
  {
    // The block ends the hold on the error mutex before either open below takes it again; holding
    // on would deadlock.
    std::lock_guard lock(open_error_mutex_);
    if (!open_failure_may_pass_) return guard;
  }
  if (lock_file_) {
    open_into(guard);
  } else {
    lock_and_open(guard);
  }
  return guard;
}

void close_database(AppState& state) {
  auto guard = state.lock_store();
  guard.close();
  std::lock_guard lock(state.open_error_mutex_);
  // With the flag down, lock_store_for_command returns the empty guard instead of opening the
  // database again.
  state.open_failure_may_pass_ = false;
}

void reopen_database(AppState& state) {
  if (!state.holds_lock()) return;
  auto guard = state.lock_store();
  state.open_into(guard);
}

}  // namespace korvanta::desktop
