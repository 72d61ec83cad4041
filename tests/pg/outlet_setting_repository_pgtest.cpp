/*
 * Runs the outlet settings repository against a real PostgreSQL database, checking what it answers
 * and what the table then holds. The fixture seeds one tenant per test and gives the repository a
 * fixed clock, so a test decides what time a write records. The tests cover the plain life of a
 * row, upserts from one thread and from many, the unique key per outlet, and the organization
 * scope that hides rows from strangers. The last test instead executes a migration script on a
 * temporary copy of the table. Tests that need a second outlet seed another tenant themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <latch>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "internal/db/statement.h"
#include "internal/entities/outlet_setting.h"
#include "internal/repository/outlet_setting_repository.h"
#include "tests/support/api_fixture.h"
#include "tests/support/foreign_id_cases.h"
#include "tests/support/pg_fixture.h"
#include "tests/support/stand_ins.h"
#include "tests/support/test_env.h"

namespace {

// Builds an unsaved record: id and timestamps keep their defaults, and Create or Upsert later
// writes the stored ones back into the object passed in. The tests rely on that when they read
// setting.id or first.updated_at after a write.
entities::OutletSetting NewSetting(const util::Uuid& outlet_id, std::string key,
                                   std::optional<std::string> value) {
  entities::OutletSetting setting;
  setting.outlet_id = outlet_id;
  setting.key = std::move(key);
  setting.value = std::move(value);
  return setting;
}

class OutletSettingRepositoryTest : public testsupport::PgTest {
 protected:
  void SetUp() override {
    testsupport::PgTest::SetUp();
    // Everything below dereferences db_, so set-up stops here when the base class has left it
    // null.
    if (db_ == nullptr) return;
    repo_ = std::make_unique<repository::OutletSettingRepositoryImpl>(clock_);
    const testsupport::SeededTenant tenant = testsupport::SeedTenant(*db_);
    organization_id_ = tenant.organization_id;
    outlet_id_ = tenant.outlet_id;
  }

  util::OrganizationScope Own() const { return util::OrganizationScope(organization_id_); }

  // Reads an outlet's settings under a given scope. It uses EXPECT rather than ASSERT because a
  // fatal assertion can only be used in a function returning void; a failed read is recorded and
  // then looks like an outlet without rows.
  std::vector<entities::OutletSetting> RowsOf(const util::OrganizationScope& scope,
                                              const util::Uuid& outlet_id) {
    auto rows = repo_->GetByOutletID(*db_, scope, outlet_id);
    EXPECT_TRUE(rows.ok()) << rows.error().message;
    return rows.ok() ? *rows : std::vector<entities::OutletSetting>{};
  }

  std::vector<entities::OutletSetting> OwnRows() { return RowsOf(Own(), outlet_id_); }

  // Shared with the repository, so moving it with Set changes the time later writes record. Until
  // a test does that, time stands still.
  std::shared_ptr<testsupport::FixedClock> clock_ =
      std::make_shared<testsupport::FixedClock>(util::Now());
  util::Uuid organization_id_;
  util::Uuid outlet_id_;  // an outlet of organization_id_
  std::unique_ptr<repository::OutletSettingRepositoryImpl> repo_;
};

TEST_F(OutletSettingRepositoryTest, CreateReadUpdateDelete) {
  entities::OutletSetting setting = NewSetting(outlet_id_, "printer_footer", "Bye");
  ASSERT_TRUE(repo_->Create(*db_, Own(), setting).ok());
  // Create fills in the id of the caller's record; the look-ups below depend on it.
  ASSERT_FALSE(setting.id.IsNil());

  auto by_id = repo_->GetByID(*db_, Own(), setting.id);
  ASSERT_TRUE(by_id.ok()) << by_id.error().message;
  EXPECT_EQ(by_id->value, "Bye");
  EXPECT_EQ(by_id->created_at, setting.created_at);

  // nullopt is a setting without a value, which must come back as nullopt and not as an empty
  // string. The upsert test covers the empty string as a value of its own.
  setting.value = std::nullopt;
  ASSERT_TRUE(repo_->Update(*db_, Own(), setting).ok());
  auto by_key = repo_->GetByOutletIDAndKey(*db_, Own(), outlet_id_, "printer_footer");
  ASSERT_TRUE(by_key.ok()) << by_key.error().message;
  EXPECT_EQ(by_key->id, setting.id);
  EXPECT_EQ(by_key->value, std::nullopt);

  ASSERT_TRUE(repo_->Delete(*db_, Own(), setting.id).ok());
  // After the delete, the look-up by id and the one by outlet and key must fail alike, with the
  // same kind and message.
  for (const util::Error& error :
       {repo_->GetByID(*db_, Own(), setting.id).error(),
        repo_->GetByOutletIDAndKey(*db_, Own(), outlet_id_, "printer_footer").error()}) {
    EXPECT_TRUE(error.IsNotFound());
    EXPECT_EQ(error.message, "record not found");
  }
  EXPECT_TRUE(repo_->Update(*db_, Own(), setting).error().IsNotFound())
      << "a save must not bring a row back";
}

TEST_F(OutletSettingRepositoryTest, DeleteByOutletIDAndKeyLeavesOtherRows) {
  const testsupport::SeededTenant other = testsupport::SeedTenant(*db_);
  const util::OrganizationScope other_scope(other.organization_id);
  // Key "a" exists in both outlets. A delete that matched on the key alone would take "3" with it,
  // and one that matched on the outlet alone would take "b".
  for (auto [scope, setting] : {std::pair{Own(), NewSetting(outlet_id_, "a", "1")},
                                std::pair{Own(), NewSetting(outlet_id_, "b", "2")},
                                std::pair{other_scope, NewSetting(other.outlet_id, "a", "3")}}) {
    ASSERT_TRUE(repo_->Create(*db_, scope, setting).ok());
  }
  ASSERT_TRUE(repo_->DeleteByOutletIDAndKey(*db_, Own(), outlet_id_, "a").ok());
  const auto left = OwnRows();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].key, "b");
  EXPECT_EQ(RowsOf(other_scope, other.outlet_id).size(), 1u);
}

TEST_F(OutletSettingRepositoryTest, UpsertInsertsThenUpdatesTheSameRow) {
  entities::OutletSetting first = NewSetting(outlet_id_, "printer_address", "Main St 1");
  ASSERT_TRUE(repo_->Upsert(*db_, Own(), first).ok());
  // One second later than the first write, so a timestamp that was not renewed can be told from
  // one that was.
  clock_->Set(first.updated_at + std::chrono::seconds(1));
  entities::OutletSetting second = NewSetting(outlet_id_, "printer_address", "");
  ASSERT_TRUE(repo_->Upsert(*db_, Own(), second).ok());

  EXPECT_EQ(second.id, first.id) << "the upsert answers the stored row's id";
  // The conflicting upsert must hand back the creation time of the stored row, not the moment of
  // the second call, which is a second later.
  EXPECT_EQ(second.created_at, first.created_at);
  const auto rows = OwnRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].id, first.id);
  EXPECT_EQ(rows[0].value, "");
  EXPECT_EQ(rows[0].created_at, first.created_at);
  EXPECT_GE(rows[0].updated_at, first.updated_at);
  // Compares the stored time with the one handed back, so the caller's record and the row cannot
  // drift apart.
  EXPECT_EQ(rows[0].updated_at, second.updated_at) << "the update takes the clock's time";
}

TEST_F(OutletSettingRepositoryTest, ConcurrentUpsertsOfOneKeyLeaveOneRow) {
  constexpr int kWriters = 16;
  // Holds the threads until the sixteenth arrives, so that the upserts start together and really
  // compete for the key.
  std::latch start(kWriters);
  // Sized before the threads start: thread i touches only slot i and the vectors do not grow, so
  // no lock is needed.
  std::vector<entities::OutletSetting> written(kWriters);
  std::vector<util::Status> statuses(kWriters);
  std::vector<std::thread> writers;
  for (int i = 0; i < kWriters; ++i) {
    // The index is captured by value because the loop goes on changing it while the threads run.
    writers.emplace_back([&, i] {
      written[i] = NewSetting(outlet_id_, "printer_paper_size", "size-" + std::to_string(i));
      start.arrive_and_wait();
      statuses[i] = repo_->Upsert(*db_, Own(), written[i]);
    });
  }
  // The slots may be read only once their threads have ended.
  for (std::thread& writer : writers) writer.join();

  const auto rows = OwnRows();
  ASSERT_EQ(rows.size(), 1u);
  std::set<std::string> values;
  for (int i = 0; i < kWriters; ++i) {
    ASSERT_TRUE(statuses[i].ok()) << statuses[i].error().message;
    // A writer whose insert met an existing row must still learn that row's id, so the sixteen
    // records end up with one id.
    EXPECT_EQ(written[i].id, rows[0].id);
    values.insert(*written[i].value);
  }
  // Which thread comes last is not determined, so one of "size-0" to "size-15" is accepted. A
  // missing value turns into "", which is not in the set, and fails.
  EXPECT_TRUE(values.contains(rows[0].value.value_or(""))) << "the last writer's value is kept";
}

TEST_F(OutletSettingRepositoryTest, SecondPlainInsertOfOneKeyIsRefused) {
  entities::OutletSetting first = NewSetting(outlet_id_, "printer_footer", "x");
  ASSERT_TRUE(repo_->Create(*db_, Own(), first).ok());
  entities::OutletSetting second = NewSetting(outlet_id_, "printer_footer", "y");
  // Unlike Upsert, Create must not overwrite: the second insert of the same outlet and key is
  // reported as a unique violation.
  const util::Status refused = repo_->Create(*db_, Own(), second);
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(refused.error().IsUniqueViolation()) << refused.error().message;

  const testsupport::SeededTenant other = testsupport::SeedTenant(*db_);
  entities::OutletSetting other_outlet = NewSetting(other.outlet_id, "printer_footer", "z");
  EXPECT_TRUE(
      repo_->Create(*db_, util::OrganizationScope(other.organization_id), other_outlet).ok())
      << "the key is unique per outlet only";
}

TEST_F(OutletSettingRepositoryTest, PrinterSettingsReadOnlyThePrinterKeysOfTheOutlet) {
  std::vector<entities::OutletSetting> rows;
  // The value is derived from the key, "printer_footer" giving "printer_footer-value", so the
  // check below notices a value paired with the wrong key.
  for (std::string_view key : entities::kPrinterSettingKeys) {
    rows.push_back(NewSetting(outlet_id_, std::string(key), std::string(key) + "-value"));
  }
  // Shares the "printer_" prefix but is not in the list, so a read that selected by prefix instead
  // of by the listed keys would return one row too many.
  rows.push_back(NewSetting(outlet_id_, "printer_logo", "not a printer key"));
  for (auto& row : rows) ASSERT_TRUE(repo_->Create(*db_, Own(), row).ok());
  const testsupport::SeededTenant other = testsupport::SeedTenant(*db_);
  entities::OutletSetting other_outlet = NewSetting(other.outlet_id, "printer_footer", "another");
  ASSERT_TRUE(
      repo_->Create(*db_, util::OrganizationScope(other.organization_id), other_outlet).ok());

  auto read = repo_->GetPrinterSettingsByOutletID(*db_, Own(), outlet_id_);
  ASSERT_TRUE(read.ok()) << read.error().message;
  std::vector<std::string> keys;
  for (const auto& row : *read) {
    EXPECT_EQ(row.outlet_id, outlet_id_);
    EXPECT_EQ(row.value, row.key + "-value");
    keys.push_back(row.key);
  }
  // Both sides are sorted because the test makes no demand on the order of the rows, only on the
  // set of keys.
  std::ranges::sort(keys);
  std::vector<std::string> want(entities::kPrinterSettingKeys.begin(),
                                entities::kPrinterSettingKeys.end());
  std::ranges::sort(want);
  EXPECT_EQ(keys, want);
}

// A setting belongs to its outlet's organization: to any other organization
// its id, outlet and key read as unknown, no write through them reaches it,
// and no insert for the outlet stores a row.
TEST_F(OutletSettingRepositoryTest, AnotherOrganizationsSettingIsNotFoundNorChanged) {
  entities::OutletSetting setting = NewSetting(outlet_id_, "printer_footer", "Mine");
  ASSERT_TRUE(repo_->Create(*db_, Own(), setting).ok());
  const util::OrganizationScope stranger(testsupport::SeedTenant(*db_).organization_id);
  // An hour on, so that a stranger's write that got through would show in updated_at even if the
  // value happened to stay the same.
  clock_->Set(setting.updated_at + std::chrono::hours(1));
  // The three records aim at different paths. The save carries the real id, the upsert hits the
  // existing outlet and key, and the create uses a key the outlet lacks, so that a duplicate key
  // cannot be the reason it is refused.
  entities::OutletSetting save_as_stranger = setting;
  save_as_stranger.value = "Taken over";
  entities::OutletSetting upsert_as_stranger = NewSetting(outlet_id_, setting.key, "Taken over");
  entities::OutletSetting create_as_stranger = NewSetting(outlet_id_, "printer_address", "Theirs");

  // A list read counts as found when the stranger saw any row.
  const auto seen = [](const util::Result<std::vector<entities::OutletSetting>>& rows) {
    if (!rows.ok()) return util::Status(rows.error());
    return rows->empty() ? util::Status(util::NotFoundError()) : util::Ok();
  };
  testsupport::ExpectAnsweredAsUnknown(
      {
          {"GetByID",
           [&] { return testsupport::StatusOf(repo_->GetByID(*db_, stranger, setting.id)); }},
          {"GetByOutletIDAndKey",
           [&] {
             return testsupport::StatusOf(
                 repo_->GetByOutletIDAndKey(*db_, stranger, outlet_id_, setting.key));
           }},
          {"GetByOutletID", [&] { return seen(repo_->GetByOutletID(*db_, stranger, outlet_id_)); }},
          {"GetPrinterSettingsByOutletID",
           [&] { return seen(repo_->GetPrinterSettingsByOutletID(*db_, stranger, outlet_id_)); }},
          {"Update", [&] { return repo_->Update(*db_, stranger, save_as_stranger); }},
          {"Upsert", [&] { return repo_->Upsert(*db_, stranger, upsert_as_stranger); }},
          {"Create", [&] { return repo_->Create(*db_, stranger, create_as_stranger); }},
          {"Delete", [&] { return repo_->Delete(*db_, stranger, setting.id); }, false},
          {"DeleteByOutletIDAndKey",
           [&] { return repo_->DeleteByOutletIDAndKey(*db_, stranger, outlet_id_, setting.key); },
           false},
      },
      "record not found", [&] {
        // Reads as the owner, whose row must still have its first value and time.
        auto stored = repo_->GetByID(*db_, Own(), setting.id);
        ASSERT_TRUE(stored.ok()) << stored.error().message;
        EXPECT_EQ(stored->value, "Mine");
        EXPECT_EQ(stored->updated_at, setting.updated_at);
        EXPECT_EQ(OwnRows().size(), 1u) << "no insert reached the outlet";
      });
}

// The migration that added the unique index, run against a session-local
// copy of the table holding duplicates, keeps the newest row of each pair.
TEST_F(OutletSettingRepositoryTest, UniqueKeyMigrationKeepsTheNewestDuplicate) {
  POS_REQUIRE_ENV("POS_MIGRATIONS_DIR");
  std::ifstream file(testsupport::Env("POS_MIGRATIONS_DIR") +
                     "/0002_outlet_settings_unique_key.sql");
  ASSERT_TRUE(file.is_open());
  std::stringstream migration;
  migration << file.rdbuf();

  struct Row {
    const char* key;
    const char* value;
    const char* updated_at;
  };
  // The newest footer is inserted between the older ones, so keeping the first or the last
  // inserted row would give "old" or "middle" and fail.
  const std::vector<Row> rows = {
      {"printer_footer", "old", "2024-01-01T00:00:00Z"},
      {"printer_footer", "newest", "2024-03-01T00:00:00Z"},
      {"printer_footer", "middle", "2024-02-01T00:00:00Z"},
      {"printer_address", "only", "2024-01-01T00:00:00Z"},
  };
  // One transaction keeps the work on a single session, which a temporary table needs, and ON
  // COMMIT DROP removes the copy at its end.
  const util::Status run = db_->InTransaction([&](db::Executor& tx) -> util::Status {
    // A temporary table hides the real one from unqualified names in this session.
    util::Status created = db::ExecOnly(
        tx,
        "CREATE TEMP TABLE outlet_settings (LIKE public.outlet_settings INCLUDING DEFAULTS) "
        "ON COMMIT DROP",
        {});
    if (!created.ok()) return created;
    for (const Row& row : rows) {
      util::Status inserted = db::ExecOnly(
          tx,
          "INSERT INTO outlet_settings (outlet_id, key, value, updated_at) VALUES ($1, $2, $3, $4)",
          {db::P(outlet_id_), db::P(row.key), db::P(row.value), db::P(row.updated_at)});
      if (!inserted.ok()) return inserted;
    }
    std::string statement;
    // Splits the script at each semicolon and drops the semicolon itself. This holds only for a
    // script with no semicolon inside a literal, a comment or a function body; such a statement
    // would be cut in two.
    while (std::getline(migration, statement, ';')) {
      // The piece after the last semicolon is usually just a line break, and there is nothing in
      // it to execute.
      if (statement.find_first_not_of(" \n\t") == std::string::npos) continue;
      if (util::Status done = db::ExecOnly(tx, statement, {}); !done.ok()) return done;
    }
    auto kept = tx.Exec("SELECT key, value FROM outlet_settings ORDER BY key");
    if (!kept.ok()) return kept.error();
    // Four rows go in under two keys, so two must remain.
    EXPECT_EQ(kept->size(), 2u);
    for (std::size_t i = 0; i < kept->size(); ++i) {
      const db::Row row = (*kept)[i];
      EXPECT_EQ(row.Text("value"), row.Text("key") == "printer_footer" ? "newest" : "only");
    }
    // The index must sit in the session's temporary schema. An index of the same name on the real
    // table belongs to another schema and does not count.
    auto index = db::QueryCount(tx,
                                "SELECT COUNT(*) FROM pg_indexes "
                                "WHERE schemaname::text::regnamespace = pg_my_temp_schema() "
                                "AND indexname = 'uq_outlet_settings_outlet_id_key'",
                                {});
    if (!index.ok()) return index.error();
    EXPECT_EQ(*index, 1);
    return util::Ok();
  });
  EXPECT_TRUE(run.ok()) << run.error().message;
}

}  // namespace
