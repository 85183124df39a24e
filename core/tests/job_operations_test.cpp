// The job write actions: creation with its number, the detail update with its rule order, and the
// status move; their idempotency, change records and what a failure leaves behind.
#include "core/job_service.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>

#include "base/identifier.hpp"
#include "base/timestamp.hpp"
#include "core/customer_service.hpp"
#include "core/employee_service.hpp"
#include "core/job_rules.hpp"
#include "core/tests/frame_fixture.hpp"
#include "core/tests/ok.hpp"
#include "core/vehicle_service.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::core {
namespace {

using store::Job;
using store::JobData;
using store::JobStatus;

using testing::ok;

// Drives the services against a fresh database per test. The create, update and move helpers read
// ctx at the moment of the call, so changing its time or replacing it affects the calls that
// follow. ctx is built from db and has to stay declared after it.
class JobActions : public ::testing::Test {
 protected:
  testing::FrameDatabase db;
  store::OperationContext ctx = db.context();

  // One transaction per call: what an action wrote before returning an error is undone, which the
  // tests on failures rely on.
  template <class Action>
  auto in_tx(Action&& action) {
    return store::write_transaction(db.store(), std::forward<Action>(action));
  }

  store::Customer customer(std::string last_name) {
    store::CustomerData data;
    data.last_name = std::move(last_name);
    data.country_code = "DE";
    return ok(in_tx([&](store::Transaction& tx) { return customer_create(tx, ctx, new_id(), data); }));
  }
  // The owner is a parameter because some tests need a vehicle that belongs to a different
  // customer than the job does.
  store::Vehicle vehicle(const Identifier& owner) {
    store::VehicleData data;
    data.customer_id = owner;
    data.make = "VW";
    return ok(in_tx([&](store::Transaction& tx) { return vehicle_create(tx, ctx, new_id(), data); }));
  }
  store::Employee employee() {
    store::EmployeeData data;
    data.last_name = "Kovač";
    return ok(in_tx([&](store::Transaction& tx) { return employee_create(tx, ctx, new_id(), data); }));
  }
  // As a database brought in from elsewhere may hold it: archived while it still has open jobs.
  void archive_directly(std::string_view table, const Identifier& id) {
    // Writes past the service on purpose, to reach a state with an archived record and open jobs.
    // No change record is written by this statement, and the copy the test holds in memory keeps
    // its old version and shows no archive time.
    db.exec(fmt::format("UPDATE {} SET archived_at = '2026-01-31T09:00:00.000Z', version = version + 1 WHERE id = '{}'",
                        table, uuid_string(id)));
  }

  // The smallest input the tests create a job from: just the customer reference, with the rest
  // left unset.
  JobData data_for(const Identifier& customer_id) {
    JobData data;
    data.customer_id = customer_id;
    return data;
  }

  // The default argument is evaluated anew for each call, so two plain calls count as two
  // operations. To test a repeat, pass the same id twice.
  Result<Job> create(const JobData& data, const Identifier& op = new_id()) {
    return in_tx([&](store::Transaction& tx) { return job_create(tx, ctx, op, data); });
  }
  // Of the job just the id is used; the expected version is passed separately so that a test can
  // name an outdated one.
  Result<Job> update(const Job& job, std::uint64_t version, const JobData& data, const Identifier& op = new_id()) {
    return in_tx([&](store::Transaction& tx) { return job_update_details(tx, ctx, op, job.id, version, data); });
  }
  // Takes the expected version from the given copy, so passing an older copy sends an outdated
  // version.
  Result<Job> move(const Job& job, JobStatus to, const Identifier& op = new_id()) {
    return move_at(job, job.meta.version, to, op);
  }
  Result<Job> move_at(const Job& job, std::uint64_t version, JobStatus to, const Identifier& op = new_id()) {
    return in_tx([&](store::Transaction& tx) { return job_change_status(tx, ctx, op, job.id, version, to); });
  }
  // Moves step by step along the given statuses.
  Job walk(Job job, std::initializer_list<JobStatus> path) {
    // The returned job replaces the old one after each step because it carries the raised version;
    // reusing the first copy would end in a conflict at the second step.
    for (JobStatus to : path) job = ok(move(job, to));
    return job;
  }

  // Moves the clock of the test. The services take their time from the context, so the tests can
  // compare timestamps exactly without waiting.
  void later(std::int64_t ms) { ctx.at = Timestamp::from_millis(ctx.at.millis + ms); }

  // Sorted by version, so the last entry is the latest change of the record. The details column
  // holds JSON as text, which is why an entry without details reads as the string null and not as
  // a null value.
  Json audit(const Identifier& id) {
    return db.rows(fmt::format(
        "SELECT entity_type, entity_version, action, details FROM audit_log WHERE entity_id = '{}' "
        "ORDER BY entity_version",
        uuid_string(id)));
  }
  // Fits just tables with an entity_id column, such as audit_log and sync_outbox.
  std::int64_t count_where(std::string_view table, const Identifier& id) {
    return db.scalar(fmt::format("SELECT count(*) FROM {} WHERE entity_id = '{}'", table, uuid_string(id)));
  }
};

// Gives a fixed word on success, so an operation that should have failed shows up as a readable
// mismatch; error() must not be called on a result that holds a value.
std::string message_of(const Result<Job>& result) { return result ? "succeeded" : result.error().message(); }

// ---- Creation -------------------------------------------------------------------------------

TEST_F(JobActions, CreateNumbersTheJobAndRecordsOneCreatedChange) {
  const auto owner = customer("Maier");
  JobData data = data_for(owner.id);
  data.damage_description = "  Hagelschaden Dach  ";
  const Job job = ok(create(data));

  EXPECT_EQ(job.job_number, "A-00001");
  EXPECT_EQ(job.status, JobStatus::anfrage);
  EXPECT_EQ(job.completed_at, std::nullopt);
  EXPECT_EQ(job.data.damage_description, "Hagelschaden Dach");
  EXPECT_EQ(job.meta.version, 1U);
  EXPECT_EQ(job.meta.created_at, ctx.at);
  EXPECT_EQ(job.meta.created_by, ctx.actor_id);

  // Comparing the whole array also proves that there is exactly one entry, at version 1.
  EXPECT_EQ(audit(job.id), parse_json(R"([{"entity_type":"job","entity_version":1,"action":"created","details":"null"}])").value());
  const std::string payload =
      db.text(fmt::format("SELECT payload FROM sync_outbox WHERE entity_id = '{}'", uuid_string(job.id)));
  // The outbox carries the complete job as it was returned, with the trimmed text and the drawn
  // number, not the request.
  EXPECT_EQ(payload, to_compact_text(Json(OrderedJson(job))));
  // Counts the top-level keys of the payload, so adding or dropping a field of the job fails here
  // and draws attention to the changed format.
  EXPECT_EQ(parse_json(payload).value().size(), 27U);
  // The stored result is the full record text, which is what allows a repeated call to be answered
  // with the job as it was then.
  EXPECT_EQ(db.text("SELECT result FROM applied_operation WHERE command = 'job.create'"), store::record_text(job));
}

// Three failures at different stages: validation, an archived customer, and a foreign key that
// refuses the row itself. The last one comes after the number was drawn, so only the rollback can
// return it. The next success gets A-00002, and two jobs with two audit entries show that the
// failures left no rows behind.
TEST_F(JobActions, FailedCreationsLeaveTheSeriesUnchanged) {
  const auto owner = customer("Maier");
  const auto gone = customer("Alt");
  archive_directly("customer", gone.id);
  EXPECT_EQ(ok(create(data_for(owner.id))).job_number, "A-00001");

  JobData invalid = data_for(owner.id);
  invalid.case_details.deductible = -1;
  EXPECT_EQ(message_of(create(invalid)), "validation failed: deductible: must_not_be_negative");
  EXPECT_EQ(message_of(create(data_for(gone.id))), "business rule violated: customer_archived");
  JobData unknown_actor = data_for(owner.id);
  unknown_actor.assigned_actor_id = new_id();  // refused by the row's foreign key, after the number was drawn
  EXPECT_EQ(create(unknown_actor).error().kind(), ErrorKind::Storage);

  EXPECT_EQ(ok(create(data_for(owner.id))).job_number, "A-00002");
  EXPECT_EQ(db.count("job"), 2);
  EXPECT_EQ(db.scalar("SELECT count(*) FROM audit_log WHERE entity_type = 'job'"), 2);
}

TEST_F(JobActions, RepeatedCreateAnswersTheFirstJobAndTakesNoNumber) {
  const auto owner = customer("Maier");
  const Identifier op = new_id();
  JobData data = data_for(owner.id);
  data.case_details.claim_number = "K-7";
  const Job first = ok(create(data, op));
  const Job again = ok(create(data, op));
  // The whole record is compared, so the second call must return the same id, number and times,
  // not just equal input data.
  EXPECT_EQ(again, first);
  EXPECT_EQ(db.count("job"), 1);
  EXPECT_EQ(count_where("audit_log", first.id), 1);

  // The request is hashed before trimming: blanks alone make it another request.
  data.case_details.claim_number = "K-7 ";
  // Trimmed, both claim numbers would read K-7. Since the hash covers the input as sent, a client
  // that repeats an operation has to send exactly the same data.
  EXPECT_EQ(message_of(create(data, op)),
            fmt::format("operation {} was already applied with a different request", uuid_string(op)));
  // Neither the repeat nor the refused call used up a number, otherwise this would be A-00003 or
  // higher.
  EXPECT_EQ(ok(create(data_for(owner.id))).job_number, "A-00002");
}

// The input starts with three errors, and one is repaired at a time, so each message shows which
// check comes next: vehicle, then employee, then validation.
TEST_F(JobActions, CreateChecksReferencesInOrderBeforeValidation) {
  const auto owner = customer("Maier");
  const auto stranger = customer("Fremd");
  const auto foreign_vehicle = vehicle(stranger.id);
  const auto staff = employee();
  const Identifier missing = new_id();

  JobData data = data_for(owner.id);
  data.vehicle_id = missing;
  // The same unknown id serves for both references; the message names the kind of record, so it
  // still tells which lookup failed.
  data.assigned_employee_id = missing;
  data.case_details.deductible = -1;
  EXPECT_EQ(message_of(create(data)), fmt::format("vehicle {} not found", uuid_string(missing)));
  data.vehicle_id = foreign_vehicle.id;  // another customer's vehicle is accepted
  EXPECT_EQ(message_of(create(data)), fmt::format("employee {} not found", uuid_string(missing)));
  data.assigned_employee_id = staff.id;
  EXPECT_EQ(message_of(create(data)), "validation failed: deductible: must_not_be_negative");
  data.case_details.deductible = 0;
  EXPECT_EQ(ok(create(data)).data.vehicle_id, foreign_vehicle.id);

  archive_directly("employee", staff.id);
  // The data was accepted a moment ago, so the archived employee alone causes the refusal. An
  // existing but archived reference is a rule violation, whereas an unknown id is reported as not
  // found.
  EXPECT_EQ(message_of(create(data)), "business rule violated: employee_archived");
  EXPECT_EQ(message_of(create(data_for(missing))), fmt::format("customer {} not found", uuid_string(missing)));
}

// ---- Detail update --------------------------------------------------------------------------

TEST_F(JobActions, UpdateReplacesTheDataAndKeepsNumberStatusAndCompletion) {
  const auto owner = customer("Maier");
  const auto other = customer("Huber");
  const auto car = vehicle(other.id);
  // Creation gives version 1 and the move to abgeschlossen gives 2, which is the version the
  // update has to name. It also sets the completion time that must survive.
  Job job = walk(ok(create(data_for(owner.id))), {JobStatus::abgeschlossen});
  // One minute later, so that updated_at and the unchanged created_at and completed_at can be told
  // apart.
  later(60'000);

  JobData data = data_for(other.id);
  data.vehicle_id = car.id;
  data.case_details.insurance_company = " HUK ";
  // The customer may be exchanged even on a completed job, and the vehicle follows without
  // belonging to the job's old customer. A completed job is thus still editable, unlike a
  // cancelled one.
  const Job updated = ok(update(job, 2, data));
  EXPECT_EQ(updated.meta.version, 3U);
  EXPECT_EQ(updated.meta.updated_at, ctx.at);
  EXPECT_EQ(updated.meta.created_at, job.meta.created_at);
  EXPECT_EQ(updated.job_number, "A-00001");
  EXPECT_EQ(updated.status, JobStatus::abgeschlossen);
  EXPECT_EQ(updated.completed_at, job.completed_at);
  EXPECT_EQ(updated.data.customer_id, other.id);
  EXPECT_EQ(updated.data.case_details.insurance_company, "HUK");
  EXPECT_EQ(audit(job.id).back()["action"], "updated");
  EXPECT_EQ(audit(job.id).back()["details"], "null");
}

// The same faulty input is sent to jobs in different states, so whichever error is reported must
// have been checked before those that also apply. The order decides what a user sees and should
// not change by accident.
TEST_F(JobActions, UpdateReportsMissingThenConflictThenFrozenThenReferencesThenValidation) {
  const auto owner = customer("Maier");
  const Job cancelled = walk(ok(create(data_for(owner.id))), {JobStatus::storniert});
  Job open = ok(create(data_for(owner.id)));
  const Identifier missing = new_id();

  JobData bad = data_for(missing);
  bad.case_details.deductible = -1;
  Job ghost = open;
  // A copy of a real job under an unknown id: the helper then asks for a job that does not exist.
  ghost.id = missing;
  EXPECT_EQ(message_of(update(ghost, 1, bad)), fmt::format("job {} not found", uuid_string(missing)));
  EXPECT_EQ(message_of(update(cancelled, 1, bad)),
            fmt::format("job {} was modified concurrently (expected version 1, current version 2)",
                        uuid_string(cancelled.id)));
  EXPECT_EQ(message_of(update(cancelled, 2, bad)), "business rule violated: job_frozen");
  // With valid data the answer is the same, so the refusal comes from the job's state and not from
  // the input.
  EXPECT_EQ(message_of(update(cancelled, 2, data_for(owner.id))), "business rule violated: job_frozen");
  EXPECT_EQ(message_of(update(open, 1, bad)), fmt::format("customer {} not found", uuid_string(missing)));
  bad.customer_id = owner.id;
  EXPECT_EQ(message_of(update(open, 1, bad)), "validation failed: deductible: must_not_be_negative");
  // The single entry is the creation; the refused updates recorded nothing.
  EXPECT_EQ(count_where("audit_log", open.id), 1);
}

TEST_F(JobActions, ArchivedReferencesAreCheckedOnlyWhenOneChanges) {
  const auto owner = customer("Maier");
  const auto staff = employee();
  const auto car = vehicle(owner.id);
  JobData data = data_for(owner.id);
  data.vehicle_id = car.id;
  const Job job = ok(create(data));
  // Changes the customer row, not the job, so the job is still at version 1 for the update that
  // follows.
  archive_directly("customer", owner.id);

  data.internal_notes = "Kunde ruft zurück";
  data.assigned_actor_id = ctx.actor_id;  // not a reference that triggers the check
  // Passes although the customer is archived, because customer, vehicle and employee are the same
  // as stored. Without this exception, notes on an open job could no longer be edited once its
  // customer was archived.
  const Job edited = ok(update(job, 1, data));
  EXPECT_EQ(edited.data.internal_notes, "Kunde ruft zurück");

  data.assigned_employee_id = staff.id;
  // The new employee is not archived, yet the update fails on the customer: changing one reference
  // has the others checked again too.
  EXPECT_EQ(message_of(update(edited, 2, data)), "business rule violated: customer_archived");
  data.assigned_employee_id.reset();
  data.vehicle_id.reset();  // set on one side only: changed
  // Clearing the vehicle also counts as a change, from a set id to none. The expected version is
  // still 2, because the refused attempt before it wrote nothing.
  EXPECT_EQ(message_of(update(edited, 2, data)), "business rule violated: customer_archived");
}

TEST_F(JobActions, RepeatedUpdateAnswersTheJobAsItWasAfterTheFirstCall) {
  const auto owner = customer("Maier");
  const Job job = ok(create(data_for(owner.id)));
  const Identifier op = new_id();
  JobData data = data_for(owner.id);
  data.case_details.damage_type = "Hagel";
  const Job first = ok(update(job, 1, data, op));
  const Job moved = ok(move(first, JobStatus::besichtigung));
  // The job is at version 3 by now and the call still names version 1. It succeeds because the
  // repeat is recognized before the version check, and it returns the stored answer at version 2
  // rather than the current row.
  EXPECT_EQ(ok(update(job, 1, data, op)), first);
  EXPECT_EQ(moved.meta.version, 3U);

  // An operation id of an update is no create's.
  EXPECT_EQ(message_of(create(data, op)),
            fmt::format("operation {} was already applied with a different request", uuid_string(op)));
}

// ---- Status move ----------------------------------------------------------------------------

TEST_F(JobActions, MovesSetClearAndKeepTheCompletionTime) {
  const auto owner = customer("Maier");
  Job job = ok(create(data_for(owner.id)));
  later(1000);
  Job closed = ok(move(job, JobStatus::abgeschlossen));
  EXPECT_EQ(closed.completed_at, ctx.at);
  EXPECT_EQ(closed.meta.version, 2U);
  EXPECT_EQ(closed.meta.updated_at, ctx.at);
  const auto closed_at = closed.completed_at;
  later(1000);
  // Cancelling a completed job one second later keeps the first completion time; it is neither
  // cleared nor set to the new time.
  EXPECT_EQ(ok(move(closed, JobStatus::storniert)).completed_at, closed_at);

  Job rework = walk(ok(create(data_for(owner.id))),
                    {JobStatus::kalkulation, JobStatus::angebot_erstellt, JobStatus::freigegeben,
                     JobStatus::in_bearbeitung, JobStatus::qualitaetskontrolle});
  // Sets a completion time by hand, so that the move below certainly has one to clear. The direct
  // way back from abgeschlossen to in_bearbeitung is not allowed, so a completed job cannot be
  // used for this.
  db.exec(fmt::format("UPDATE job SET completed_at = '2026-01-31T10:00:00.000Z', version = version + 1 WHERE id = '{}'",
                      uuid_string(rework.id)));
  // Follows the version raised by the statement above: created at 1, five moves to 6, then 7.
  // Without it the move would fail as a conflict before reaching the completion time.
  rework.meta.version += 1;
  EXPECT_EQ(ok(move(rework, JobStatus::in_bearbeitung)).completed_at, std::nullopt);
}

TEST_F(JobActions, MoveRecordsFromAndToInOneAuditEntryAndOneOutboxEvent) {
  const auto owner = customer("Maier");
  const Job job = ok(create(data_for(owner.id)));
  const Job moved = ok(move(job, JobStatus::besichtigung));
  const Json entries = audit(job.id);
  // Stops the test if the second entry is missing, before it is read by index.
  ASSERT_EQ(entries.size(), 2U);
  // The details are a JSON text inside a JSON value, hence the escaped quotes. Both ends of the
  // move are recorded, so the history can be read without the entry before it.
  EXPECT_EQ(entries[1], parse_json(R"({"entity_type":"job","entity_version":2,"action":"status_changed",)"
                                    R"("details":"{\"from\":\"anfrage\",\"to\":\"besichtigung\"}"})")
                            .value());
  // One event for the creation and one for the move.
  EXPECT_EQ(count_where("sync_outbox", job.id), 2);
  // The event of a status move carries the full job after the move, not just the two statuses.
  EXPECT_EQ(db.text(fmt::format("SELECT payload FROM sync_outbox WHERE entity_id = '{}' AND entity_version = 2",
                                uuid_string(job.id))),
            to_compact_text(Json(OrderedJson(moved))));
}

TEST_F(JobActions, StaleVersionIsReportedBeforeAForbiddenMove) {
  const auto owner = customer("Maier");
  const Job closed = walk(ok(create(data_for(owner.id))), {JobStatus::abgeschlossen});
  // Both errors apply: version 1 is outdated and the move is forbidden. The conflict is reported
  // first, since a caller with an old copy cannot judge which moves are open.
  EXPECT_EQ(message_of(move_at(closed, 1, JobStatus::in_bearbeitung)),
            fmt::format("job {} was modified concurrently (expected version 1, current version 2)",
                        uuid_string(closed.id)));
  // The same move with the current version 2 now reaches the transition rule.
  const auto refused = move(closed, JobStatus::in_bearbeitung);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), ErrorKind::InvalidTransition);
  EXPECT_EQ(refused.error().message(), "job status transition abgeschlossen -> in_bearbeitung is not allowed");
  // Moving to the status the job already has is refused like other forbidden moves, not accepted
  // as a change without effect.
  EXPECT_EQ(message_of(move(closed, JobStatus::abgeschlossen)),
            "job status transition abgeschlossen -> abgeschlossen is not allowed");
  EXPECT_EQ(message_of(move(ok(create(data_for(owner.id))), JobStatus::bezahlt)),
            "job status transition anfrage -> bezahlt is not allowed");
  // The creation and the one successful move; the refused ones added no entry.
  EXPECT_EQ(count_where("audit_log", closed.id), 2);
}

TEST_F(JobActions, RepeatedMoveAnswersTheFirstResultAndAnotherTargetIsAMismatch) {
  const auto owner = customer("Maier");
  const Job job = ok(create(data_for(owner.id)));
  const Identifier op = new_id();
  const Job first = ok(move(job, JobStatus::kalkulation, op));
  ok(move(first, JobStatus::angebot_erstellt));
  // Passes the first copy, at version 1, while the job has reached version 3. The repeat still
  // returns the result of the first move instead of a conflict.
  EXPECT_EQ(ok(move(job, JobStatus::kalkulation, op)), first);
  // The creation and two moves make three, so the repeat added no entry of its own.
  EXPECT_EQ(count_where("audit_log", job.id), 3);
  // The target status is part of the request, so the same id with another target is a mismatch and
  // not a repeat.
  EXPECT_EQ(message_of(move(job, JobStatus::besichtigung, op)),
            fmt::format("operation {} was already applied with a different request", uuid_string(op)));
}

TEST_F(JobActions, JobsOfAnotherOrganizationAreNotFound) {
  const auto owner = customer("Maier");
  const Job job = ok(create(data_for(owner.id)));
  // From here on the helpers act for the second organization, while owner and job stay in the
  // first.
  ctx = db.add_organization("Zweitbetrieb");
  // The error is the one for an unknown id, so it does not reveal that the job exists elsewhere.
  // The customer reference of a new job is treated the same way below.
  EXPECT_EQ(message_of(move(job, JobStatus::besichtigung)), fmt::format("job {} not found", uuid_string(job.id)));
  EXPECT_EQ(message_of(update(job, 1, data_for(owner.id))), fmt::format("job {} not found", uuid_string(job.id)));
  EXPECT_EQ(message_of(create(data_for(owner.id))), fmt::format("customer {} not found", uuid_string(owner.id)));
}

}  // namespace
}  // namespace korvanta::core
