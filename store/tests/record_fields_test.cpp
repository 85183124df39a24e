// Every record type's field list drives its row and its JSON forms; each behaviour is pinned once for
// all of them through a small description of each record type: a fully filled record and one with
// every optional field absent.
#include <gtest/gtest.h>

#include <limits>

#include "base/json.hpp"
#include "store/records/attachment.hpp"
#include "store/records/customer.hpp"
#include "store/records/email_message.hpp"
#include "store/records/employee.hpp"
#include "store/records/job.hpp"
#include "store/records/record_json.hpp"
#include "store/records/vehicle.hpp"
#include "store/rows/record_row.hpp"
#include "store/rows/record_row_json.hpp"
#include "store/tests/rows_fixture.hpp"

namespace korvanta::store {
namespace {

using testing::RowsFixture;
using testing::Tenant;

// The 999 milliseconds make a time cut to whole seconds compare unequal.
constexpr Timestamp kLater = Timestamp::from_millis(1772366400999);  // 2026-03-01T12:00:00.999Z

// What the typed tests need to know of one record type: its record, a minimal and a full example,
// and a `change` that makes an update visible. `change` must alter something that `full` has set
// differently, here the city from München to Augsburg.
struct CustomerRows {
  using Record = Customer;

  static Record minimal(const Tenant& t, RecordMeta meta) {
    Record r{new_id(), t.organization, {}, meta};
    r.data.last_name = "Meier";
    r.data.country_code = "DE";
    return r;
  }
  // The line break, the umlauts and the ampersand have to survive both the row and the JSON text.
  static Record full(const Tenant& t, RecordMeta meta) {
    return {new_id(), t.organization,
            {CustomerKind::business, "Blech & Söhne GmbH", "Anna", "Blech", "Hauptstraße 1", "80331", "München",
             "DE", "info@blech.de", "+49 89 1234", "DE123456789", "Kunde seit 2019\nzweite Zeile"},
            meta};
  }
  static void change(Record& r) { r.data.city = "Augsburg"; }
};

struct VehicleRows {
  using Record = Vehicle;

  static Record minimal(const Tenant& t, RecordMeta meta) {
    Record r{new_id(), t.organization, {}, meta};
    r.data.make = "BMW";
    return r;
  }
  // The mileage is 4294967295, which does not fit a signed 32-bit integer, so a narrower read or
  // write would change it.
  static Record full(const Tenant& t, RecordMeta meta) {
    return {new_id(), t.organization,
            {t.customer, "Audi", "A4", "Avant 2.0 TDI", "M-AB 1234", "WAUZZZ8K9DA123456", Date{2019, 4, 1},
             "Gletscherweiß", std::numeric_limits<std::uint32_t>::max(), "Hagelschaden"},
            meta};
  }
  static void change(Record& r) { r.data.mileage_km = 120000; }
};

struct EmployeeRows {
  using Record = Employee;

  static Record minimal(const Tenant& t, RecordMeta meta) {
    Record r{new_id(), t.organization, {}, meta};
    r.data.last_name = "Huber";
    return r;
  }
  static Record full(const Tenant& t, RecordMeta meta) {
    return {new_id(), t.organization,
            {"Jonas", "Huber", "Ausbeuler", "jonas@blech.de", "+49 170 1", "Linkshänder"}, meta};
  }
  static void change(Record& r) { r.data.role = "Meister"; }
};

struct JobRows {
  using Record = Job;

  static Record minimal(const Tenant& t, RecordMeta meta) {
    // The last eight characters of a fresh id make the number differ from call to call. A job
    // number is unique within its organization, and one test stores several jobs there.
    Record r{new_id(), t.organization, "A-" + uuid_string(new_id()).substr(28), JobStatus::anfrage, std::nullopt,
             {}, meta};
    r.data.customer_id = t.customer;
    return r;
  }
  static Record full(const Tenant& t, RecordMeta meta) {
    return {new_id(),
            t.organization,
            "A-" + uuid_string(new_id()).substr(28),
            JobStatus::qualitaetskontrolle,
            kLater,
            {t.customer, t.vehicle, "Hagel auf Dach und Haube", "Kunde zahlt bar", Timestamp::from_millis(1772350000001),
             t.actor, t.employee,
             CaseDetails{"Hagel", "Allianz", "POL-1", "SCH-2", 15000, "REF-3", Date{2026, 3, 1}, Date{2026, 3, 4},
                         "Halle 2"}},
            meta};
  }
  // Changes the status, which lies outside `data`, so the update must write those columns too.
  static void change(Record& r) { r.status = JobStatus::storniert; }
};

struct AttachmentRows {
  using Record = Attachment;

  // Even the minimal attachment has a job and a stored file; only the panel and the note can be
  // absent.
  static Record minimal(const Tenant& t, RecordMeta meta) {
    return {new_id(), t.organization, t.job, AttachmentKind::photo, "foto",
            StoredFile{std::string(64, 'a'), 1, images::MediaType::jpeg}, {}, meta};
  }
  // The leading blank and the quotes in the name and the capital letters in the hash must come
  // back untouched. The size is 40 * 1024 * 1024 bytes.
  static Record full(const Tenant& t, RecordMeta meta) {
    return {new_id(),
            t.organization,
            t.job,
            AttachmentKind::photo,
            " Tür vorne \"links\".webp",
            StoredFile{std::string(64, 'F'), 41'943'040, images::MediaType::webp},
            {Panel::tuer_vl, "Delle über der Zierleiste"},
            meta};
  }
  // Sets a new panel and drops the note, so the update has to write NULL over a text that was
  // there.
  static void change(Record& r) { r.data = {Panel::dach, std::nullopt}; }
};

// Written once and never changed, so it takes no part in the update cases.
struct EmailMessageRows {
  using Record = EmailMessage;

  // Has no job, and only `to` is filled in the message itself.
  static Record minimal(const Tenant& t, RecordMeta meta) {
    Record r{new_id(), t.organization, std::nullopt, {}, meta.created_at, meta};
    r.data.to = {"kundin@example.de"};
    return r;
  }
  // The attachment ids are fresh and belong to no stored attachment; the message is stored with
  // them all the same.
  static Record full(const Tenant& t, RecordMeta meta) {
    return {new_id(),
            t.organization,
            t.job,
            {{"kundin@example.de", "zweite@example.de"},
             {"cc@example.de"},
             {"werkstatt@blech.de"},
             "Rechnung \"RE-1\" \u2013 Blech & Söhne",
             "Guten Tag,\n\tanbei die Rechnung.",
             {{new_id(), "Rechnung.pdf"}, {new_id(), "Schadenbild Tür.pdf"}},
             "<0190f5a8@blech.de>"},
            kLater,
            meta};
  }
};

// Runs the same cases for each description in the type list. `insert`, `update` and `find` each
// open a transaction of their own, so a test reads back what an earlier call has stored. The tests
// reach these members through `this->` because the base class depends on the type parameter.
template <class Rows>
class RecordFieldsTest : public RowsFixture {
 protected:
  using Record = typename Rows::Record;

  void SetUp() override {
    RowsFixture::SetUp();
    if (HasFatalFailure()) return;
    // A photo belongs to a job.
    add_tenant_job(home);
    // The other organization needs a job as well, because a full attachment or message is also
    // built for it.
    add_tenant_job(other);
  }

  Result<void> insert(const Record& r) {
    return write([&](Transaction& tx) { return insert_row(tx, r); });
  }
  Result<void> update(const Record& r) {
    return write([&](Transaction& tx) { return update_row(tx, r); });
  }
  // Looks up by organization and id together, so the tenant passed in decides whether a row is
  // visible.
  Result<std::optional<Record>> find(const Tenant& t, const Identifier& id) {
    return read([&](Transaction& tx) { return find_record<Record>(tx, t.organization, id); });
  }
  // Looks in `home` only. If nothing is found the failure is recorded and the argument comes back,
  // which spares the caller an empty optional; the equality that follows then passes, but the test
  // has already failed.
  Record stored(const Record& r) {
    auto found = find(home, r.id);
    EXPECT_TRUE(found && found->has_value()) << (found ? "none" : found.error().message());
    return found && found->has_value() ? **found : r;
  }
  // Also the entity name that the Conflict and NotFound errors are expected to carry.
  std::string name() const { return std::string(record_sql<Record>().table); }
  std::string count() { return scalar("SELECT count(*) FROM " + name()); }
};

using RowTypes = ::testing::Types<CustomerRows, VehicleRows, EmployeeRows, JobRows, AttachmentRows, EmailMessageRows>;
TYPED_TEST_SUITE(RecordFieldsTest, RowTypes);

// The records an update changes.
template <class Rows>
class RecordUpdateTest : public RecordFieldsTest<Rows> {};

using UpdatedTypes = ::testing::Types<CustomerRows, VehicleRows, EmployeeRows, JobRows, AttachmentRows>;
TYPED_TEST_SUITE(RecordUpdateTest, UpdatedTypes);

// An absent value written as an empty text would read back as present: the equality covers it.
TYPED_TEST(RecordFieldsTest, ARecordReadsBackAsItWasWritten) {
  for (auto record : {TypeParam::full(this->home, this->meta_of(this->home)),
                      TypeParam::minimal(this->home, this->meta_of(this->home))}) {
    // Both examples are stored as archived, so this also shows that the lookup by id returns
    // archived rows.
    record.meta.archived_at = kLater;
    auto inserted = this->insert(record);
    ASSERT_TRUE(inserted) << inserted.error().message();
    EXPECT_EQ(this->stored(record), record);
  }
}

// The record text reads back as the record; the `data` argument, as an object and (where the record
// takes it) as the array of its members in list order, reads back as the data; the canonical value
// names every data field, absent ones as null.
TYPED_TEST(RecordFieldsTest, ARecordAndItsDataTravelThroughJsonUnchanged) {
  using R = typename TestFixture::Record;
  for (const auto& record : {TypeParam::full(this->home, this->meta_of(this->home)),
                             TypeParam::minimal(this->home, this->meta_of(this->home))}) {
    const std::string text = record_text(record);
    auto read = from_json_text<R>(text);
    ASSERT_TRUE(read) << read.error().text() << "\n" << text;
    EXPECT_EQ(*read, record);
    // The text is written straight from the fields; the record's value must give the same bytes.
    EXPECT_EQ(text, to_compact_text(OrderedJson(record)));
    // Decided at compile time: a record type whose field list declares no `data` skips the rest.
    if constexpr (requires { RecordFields<R>::data; }) {
      const Json value = data_value<R>(record.data);
      std::size_t data_fields = 0;
      Json members = Json::array();
      // Collects the values in list order, which is the order the array form is read in. The
      // ASSERT inside leaves only the lambda, not the test.
      for_each_field<R>([&](const auto& field) {
        if constexpr (std::remove_cvref_t<decltype(field)>::role == FieldRole::data) {
          ++data_fields;
          ASSERT_TRUE(value.contains(field.name)) << field.name;
          members.push_back(value[std::string(field.name)]);
        }
      });
      // Each data field was found by name above, so an equal count means the value holds no other
      // member.
      EXPECT_EQ(value.size(), data_fields);
      auto data = from_json_value<DataOf<R>>(value, read_record_data<R>);
      ASSERT_TRUE(data) << data.error().text();
      EXPECT_EQ(*data, record.data);
      auto from_array = from_json_value<DataOf<R>>(members, read_record_data<R>);
      if constexpr (data_array_form<R>()) {
        ASSERT_TRUE(from_array) << from_array.error().text();
        EXPECT_EQ(*from_array, record.data);
      } else {
        // A type without the array form must refuse the very values it accepts as an object, and
        // name the type it expected.
        ASSERT_FALSE(from_array);
        EXPECT_EQ(from_array.error().text(),
                  fmt::format("invalid type: sequence, expected struct {}", RecordFields<R>::data_name));
      }
    }
  }
}

TYPED_TEST(RecordFieldsTest, TheColumnListIsTheTableInItsOwnOrder) {
  std::string columns;
  auto stmt = this->db().prepare("SELECT group_concat(name, ', ') FROM pragma_table_info('" + this->name() + "')");
  ASSERT_TRUE(stmt && *stmt->step());
  EXPECT_EQ(record_sql<typename TypeParam::Record>().columns, stmt->column_text(0));
}

// An update carries the new version and expects the row to hold the one before it: version 4 is
// written over 3.
TYPED_TEST(RecordUpdateTest, AnUpdateOverTheStoredVersionWinsAndAStaleOneConflicts) {
  auto record = TypeParam::full(this->home, this->meta_of(this->home, 3));
  ASSERT_TRUE(this->insert(record));

  auto changed = record;
  TypeParam::change(changed);
  changed.meta.version = 4;
  changed.meta.updated_at = kLater;
  // The actor differs from the one in created_by, so mixing up the two columns would show.
  changed.meta.updated_by = this->other.actor;
  changed.meta.archived_at = kLater;
  auto updated = this->update(changed);
  ASSERT_TRUE(updated) << updated.error().message();
  EXPECT_EQ(this->stored(record), changed);

  // Still carries version 4 and so expects 3, but the row is at 4 by now: the conflict reports
  // expected 3 and current 4.
  auto again = changed;
  again.meta.archived_at = std::nullopt;
  auto stale = this->update(again);
  ASSERT_FALSE(stale);
  const auto* conflict = stale.error().template get_if<CoreError::Conflict>();
  ASSERT_NE(conflict, nullptr) << stale.error().message();
  EXPECT_EQ(conflict->entity, this->name());
  EXPECT_EQ(conflict->id, uuid_string(record.id));
  EXPECT_EQ(conflict->expected, 3u);
  EXPECT_EQ(conflict->current, 4u);
  EXPECT_EQ(this->stored(record), changed) << "a refused update writes nothing";

  // Restoring is an ordinary update that clears the archive instant.
  again.meta.version = 5;
  // Version 5 expects 4, which is what the row holds, so the same change now goes through.
  ASSERT_TRUE(this->update(again));
  EXPECT_EQ(this->stored(record), again);
  // Asks the database itself, since the cleared instant has to be a real NULL for a filter on
  // archived_at to see the row.
  EXPECT_EQ(this->scalar("SELECT count(*) FROM " + this->name() + " WHERE archived_at IS NULL AND id = '" +
                         uuid_string(record.id) + "'"),
            "1");
}

TYPED_TEST(RecordUpdateTest, AnUpdateKeepsTheColumnsThatAreWrittenOnce) {
  auto record = TypeParam::full(this->home, this->meta_of(this->home));
  ASSERT_TRUE(this->insert(record));
  auto changed = record;
  changed.meta.version = 2;
  changed.meta.created_at = kLater;
  changed.meta.created_by = this->other.actor;
  // Only jobs have a further column of this sort, the job number.
  if constexpr (std::is_same_v<TypeParam, JobRows>) changed.job_number = "B-00001";
  auto updated = this->update(changed);
  ASSERT_TRUE(updated) << updated.error().message();
  // The expected record is the first one with just the version raised: changes to write-once
  // columns are passed over without an error.
  auto expected = record;
  expected.meta.version = 2;
  EXPECT_EQ(this->stored(record), expected);
}

TYPED_TEST(RecordFieldsTest, AnUnknownIdOrOneOfAnotherOrganizationIsNotFound) {
  auto theirs = TypeParam::full(this->other, this->meta_of(this->other));
  ASSERT_TRUE(this->insert(theirs));

  // Never inserted. Version 2 expects a stored version 1, so the version itself is valid and only
  // the missing row can be the reason for the refusal.
  auto unknown = TypeParam::minimal(this->home, this->meta_of(this->home, 2));
  auto foreign = theirs;
  // The id exists, but under the other organization. An update that matched by id alone would
  // overwrite that row.
  foreign.organization_id = this->home.organization;
  foreign.meta.version = 2;
  for (const auto& record : {unknown, foreign}) {
    auto result = this->update(record);
    ASSERT_FALSE(result);
    // The answer is NotFound and not Conflict, so it does not reveal that another organization
    // holds the id.
    const auto* missing = result.error().template get_if<CoreError::NotFound>();
    ASSERT_NE(missing, nullptr) << result.error().message();
    EXPECT_EQ(missing->entity, this->name());
    EXPECT_EQ(missing->id, uuid_string(record.id));
  }
  // The lookup of the other organization's id finds nothing, like an id that exists nowhere.
  for (const auto& id : {theirs.id, unknown.id}) {
    auto found = this->find(this->home, id);
    ASSERT_TRUE(found) << found.error().message();
    EXPECT_FALSE(found->has_value());
  }
  // The row is still there for its owner, so the empty lookups above come from the organization
  // and not from a lost row.
  auto found = this->find(this->other, theirs.id);
  ASSERT_TRUE(found && found->has_value());
}

TYPED_TEST(RecordUpdateTest, AVersionBeyondTheSignedRangeIsRefusedBeforeAnyStatement) {
  const auto before = this->count();
  // 2^63 is one more than the largest signed 64-bit integer, the widest that SQLite stores.
  auto too_big = TypeParam::full(this->home, this->meta_of(this->home, std::uint64_t{1} << 63));
  // The record is not in the table, so an update that reached the database would report NotFound.
  // The overflow message shows that the version is checked first.
  for (auto result : {this->insert(too_big), this->update(too_big)}) {
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), ErrorKind::Storage);
    EXPECT_EQ(result.error().message(), "storage error: version overflow");
  }
  EXPECT_EQ(this->count(), before);

  auto largest = TypeParam::full(this->home, this->meta_of(this->home, std::uint64_t{1} << 63));
  // 2^63 - 1 is the last version that fits, and it must be stored and read back exactly.
  largest.meta.version -= 1;
  ASSERT_TRUE(this->insert(largest));
  EXPECT_EQ(this->stored(largest).meta.version, (std::uint64_t{1} << 63) - 1);
}

// Stored forms the rest of the system (and other programs reading the file) rely on.
class StoredFormsTest : public RowsFixture {};

TEST_F(StoredFormsTest, KeysDatesTimestampsAndIdentifiersAreStoredAsText) {
  auto job = JobRows::full(home, meta_of(home));
  ASSERT_TRUE(write([&](Transaction& tx) { return insert_row(tx, job); }));
  // Joining with || gives NULL as soon as one part is NULL, so each column named must be filled.
  // typeof shows that the deductible is a number and not text. There is no WHERE because this job
  // is the only one.
  EXPECT_EQ(scalar("SELECT status || '|' || repair_start || '|' || completed_at || '|' || typeof(deductible) || '|' "
                   "|| customer_id FROM job"),
            "qualitaetskontrolle|2026-03-01|2026-03-01T12:00:00.999Z|integer|" + uuid_string(home.customer));
  auto customer = CustomerRows::full(home, meta_of(home));
  ASSERT_TRUE(write([&](Transaction& tx) { return insert_row(tx, customer); }));
  // Filters by id because the fixture already has customers of its own.
  EXPECT_EQ(scalar("SELECT kind || '|' || created_at FROM customer WHERE id = '" + uuid_string(customer.id) + "'"),
            "business|2026-01-01T00:00:00.123Z");
}

TEST_F(StoredFormsTest, AJobNumberIsUniqueWithinItsOrganizationOnly) {
  auto first = JobRows::minimal(home, meta_of(home));
  first.job_number = "A-00001";
  auto twin = JobRows::minimal(home, meta_of(home));
  twin.job_number = "A-00001";
  auto elsewhere = JobRows::minimal(other, meta_of(other));
  elsewhere.job_number = "A-00001";
  // Each insert is a write of its own, so the twin meets a number that is already stored.
  auto insert = [&](const Job& job) { return write([&](Transaction& tx) { return insert_row(tx, job); }); };
  ASSERT_TRUE(insert(first));
  auto refused = insert(twin);
  ASSERT_FALSE(refused);
  // SQLite names both columns of the constraint, which shows that the number is unique only
  // together with the organization.
  EXPECT_EQ(refused.error().message(), "storage error: UNIQUE constraint failed: job.organization_id, job.job_number");
  EXPECT_TRUE(insert(elsewhere));
}

}  // namespace
}  // namespace korvanta::store
