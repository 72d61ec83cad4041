/*
 * Checks the database layer against a live PostgreSQL: how values are bound and read back, how
 * server errors become error kinds, how transactions end, how the pool hands out connections and
 * how conditions are built. Most tests use the fixture's pool db_. Those that need their own
 * limits or lose their connections open a ProbePool, whose sessions can be found from outside by
 * application name. Many tests commit what they insert, so names and e-mails usually carry a
 * unique suffix. The insert helpers return errors as values, which lets them serve inside
 * transaction bodies.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <latch>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "internal/db/database.h"
#include "internal/db/statement.h"
#include "internal/util/uuid.h"
#include "tests/support/concurrency.h"
#include "tests/support/pg_fixture.h"
#include "tests/support/test_env.h"

namespace {

using testsupport::UniqueSuffix;

using DatabaseTest = testsupport::PgTest;

// A pool of its own on the test database, told apart in pg_stat_activity by
// its application name.
struct ProbePool {
  // Must stay declared before database: members are initialized in declaration order, and the
  // connection string of the pool is built from this name.
  std::string application_name;
  db::PostgresDatabase database;

  explicit ProbePool(db::PoolOptions options)
      : application_name("pool_probe_" + UniqueSuffix()),
        database(testsupport::Env("POS_TEST_DSN") + " application_name='" + application_name + "'",
                 options) {}
};

// A failed count is recorded and answered as -1, which no caller expects, so it cannot pass for
// "no rows".
std::int64_t CountOrganizationsNamed(db::Executor& executor, const std::string& name) {
  auto count = db::QueryCount(
      executor, "SELECT COUNT(*) AS count FROM organizations WHERE name = $1", {db::P(name)});
  EXPECT_TRUE(count.ok()) << count.error().message;
  return count.ok() ? *count : -1;
}

// Leaves the e-mail out, so the stored column is NULL. The error is returned rather than asserted
// because some callers want the insert to fail.
util::Status InsertOrganizationNamed(db::Executor& executor, const std::string& name) {
  auto inserted =
      executor.Exec("INSERT INTO organizations (id, name, plan_type) VALUES ($1, $2, 'basic')",
                    {db::P(util::Uuid::NewV4()), db::P(name)});
  if (!inserted.ok()) return inserted.error();
  return util::Ok();
}

// Both ids are fresh on each call, so the e-mail is the one value that can collide between two
// calls.
util::Status InsertUser(db::Executor& executor, const std::string& email) {
  auto inserted = executor.Exec(
      "INSERT INTO users (id, organization_id, name, email, password_hash, role) "
      "VALUES ($1, $2, 'Probe', $3, 'x', 'owner')",
      {db::P(util::Uuid::NewV4()), db::P(util::Uuid::NewV4()), db::P(email)});
  if (!inserted.ok()) return inserted.error();
  return util::Ok();
}

TEST_F(DatabaseTest, PingsWithQuotedPasswordAndRunsInUtc) {
  // PgSettings carries the password with spaces and quotes; SetUp opened the pool with it.
  auto zone = db_->Exec("SHOW TimeZone");
  ASSERT_TRUE(zone.ok()) << zone.error().message;
  EXPECT_EQ((*zone)[0].Text("TimeZone"), "UTC");

  // Text output of a timestamptz follows the session's zone: 12:30 at +02 must come back as 10:30
  // at +00. The reader is then compared with the same instant parsed from its ISO form.
  auto shown = db_->Exec("SELECT '2024-03-01 12:30:00.25+02'::timestamptz AS t");
  ASSERT_TRUE(shown.ok()) << shown.error().message;
  EXPECT_EQ((*shown)[0].Text("t"), "2024-03-01 10:30:00.25+00");
  auto parsed = util::ParseTimestamp("2024-03-01T10:30:00.25Z");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ((*shown)[0].Time("t"), *parsed);
}

// Each pair of values is written through parameters and read back; any quoting or substitution on
// the way would change the text.
TEST_F(DatabaseTest, ValuesAreBoundNeverSpliced) {
  struct Case {
    const char* label;
    db::Param name;
    db::Param email;
  };
  // The values hold what a spliced statement would react to: quotes, backslashes, a comment mark,
  // and even $1 and ? as plain text.
  const std::vector<Case> cases = {
      {"statement breaker", db::P("x'); DROP TABLE organizations; --"), db::P("a'--@example.com")},
      {"quotes and backslashes", db::P(R"(O'Brien \' \\ "q" $1 ?)"), db::P(R"(\x00)")},
      {"non-ASCII", db::P("Café ☕ 東京"), db::P("ünïcode@example.com")},
      {"empty text is not NULL", db::P(""), db::P("")},
      {"NULL stays NULL", db::P("null email"), db::Null()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const util::Uuid id = util::Uuid::NewV4();
    // Organization e-mails are unique: a suffix keeps repeated runs apart.
    db::Param email = c.email;
    // Only non-empty text gets the suffix: NULL has nothing to append to, and the empty text must
    // stay empty for its case.
    if (email.has_value() && !email->empty()) *email += testsupport::UniqueSuffix();
    auto inserted = db_->Exec(
        "INSERT INTO organizations (id, name, email, plan_type) VALUES ($1, $2, $3, 'basic')",
        {db::P(id), c.name, email});
    ASSERT_TRUE(inserted.ok()) << inserted.error().message;
    EXPECT_EQ(inserted->affected(), 1);

    auto read =
        db::QueryFirst(*db_, "SELECT name, email FROM organizations WHERE id = $1", {db::P(id)});
    ASSERT_TRUE(read.ok()) << read.error().message;
    // Read as optionals, so that NULL and the empty text are told apart; Text would give "" for
    // both.
    EXPECT_EQ((*read)[0].OptText("name"), c.name);
    EXPECT_EQ((*read)[0].OptText("email"), email);
  }
  // The table still answers, so the DROP TABLE in the first case was stored as text and not run.
  EXPECT_TRUE(db_->Exec("SELECT 1 FROM organizations LIMIT 1").ok());
}

TEST_F(DatabaseTest, TextWithNulIsRefusedNotCutShort) {
  const util::Uuid id = util::Uuid::NewV4();
  // The explicit length of 12 covers 6 characters, the NUL and 5 more; without it the string would
  // be built from "before" alone.
  auto inserted =
      db_->Exec("INSERT INTO organizations (id, name, plan_type) VALUES ($1, $2, 'basic')",
                {db::P(id), db::P(std::string("before\0after", 12))});
  ASSERT_FALSE(inserted.ok());
  EXPECT_EQ(inserted.error().message, "invalid text value: contains a NUL character");
  // The refusal must come without a shortened row having been stored under this id.
  auto count = db::QueryCount(*db_, "SELECT COUNT(*) AS count FROM organizations WHERE id = $1",
                              {db::P(id)});
  ASSERT_TRUE(count.ok());
  EXPECT_EQ(*count, 0);
}

TEST_F(DatabaseTest, QueryFirstOnNoRowsIsRecordNotFound) {
  auto missing = db::QueryFirst(*db_, "SELECT id FROM organizations WHERE id = $1",
                                {db::P(util::Uuid::NewV4())});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "record not found");
  EXPECT_TRUE(missing.error().IsNotFound());

  // A failing statement is its own error, not a missing row.
  auto broken =
      db::QueryFirst(*db_, "SELECT id FROM organizations WHERE id = $1", {db::P("not-a-uuid")});
  ASSERT_FALSE(broken.ok());
  // 22P02 reports text that cannot be read as the column's type. Taking it for a missing row would
  // hide a bad argument behind a not-found answer.
  EXPECT_FALSE(broken.error().IsNotFound());
  EXPECT_NE(broken.error().message.find("SQLSTATE 22P02"), std::string::npos)
      << broken.error().message;
}

TEST_F(DatabaseTest, DuplicateOfUniqueIndexIsUniqueViolation) {
  const std::string email = "dup-" + UniqueSuffix() + "@example.com";
  auto first = InsertUser(*db_, email);
  ASSERT_TRUE(first.ok()) << first.error().message;

  // The second user gets another organization id, so it is the e-mail alone that the unique index
  // refuses.
  auto second = InsertUser(*db_, email);
  ASSERT_FALSE(second.ok());
  EXPECT_TRUE(second.error().IsUniqueViolation());
  EXPECT_FALSE(second.error().IsNotFound());
  EXPECT_NE(second.error().message.find("SQLSTATE 23505"), std::string::npos)
      << second.error().message;
  // The code is also kept in a field of its own, so callers need not search the message for it.
  EXPECT_EQ(second.error().sqlstate, "23505");
}

TEST_F(DatabaseTest, ErrorKindsComeFromTheSqlstate) {
  // Raised by the server with the given code, so the kind cannot come from the text.
  const struct {
    const char* sqlstate;
    util::ErrorKind kind;
    bool retryable;
  } cases[] = {
      {"23505", util::ErrorKind::kUniqueViolation, false},
      {"23503", util::ErrorKind::kForeignKeyViolation, false},
      {"40P01", util::ErrorKind::kDeadlock, true},
      {"40001", util::ErrorKind::kSerializationFailure, true},
      {"22012", util::ErrorKind::kInternal, false},
      {"08006", util::ErrorKind::kUnavailable, false},  // connection failure
      {"53300", util::ErrorKind::kUnavailable, false},  // too many connections
      {"57P01", util::ErrorKind::kUnavailable, false},  // administrator shutdown
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sqlstate);
    // A DO block takes no parameters, so the code is put into the text; it comes only from the
    // table above. The message deliberately speaks of a duplicate key and a deadlock in every
    // case, to mislead a classifier that reads text.
    auto raised = db_->Exec(
        std::string("DO $$ BEGIN RAISE EXCEPTION 'duplicate key, deadlock' USING ERRCODE = '") +
        c.sqlstate + "'; END $$");
    ASSERT_FALSE(raised.ok());
    EXPECT_EQ(raised.error().sqlstate, c.sqlstate);
    EXPECT_EQ(raised.error().kind, c.kind);
    // Only the deadlock and the serialization failure count as retryable: for these two, running
    // the same transaction again can succeed.
    EXPECT_EQ(raised.error().IsRetryable(), c.retryable);
    // Wrapping adds context to the message but must keep the kind, or callers higher up could no
    // longer tell the cases apart.
    EXPECT_EQ(raised.error().Wrap("failed to create order").kind, c.kind);
  }
}

TEST_F(DatabaseTest, FailingStatementsGiveErrorValues) {
  struct Case {
    const char* sql;
    db::Params params;
    const char* sqlstate;
  };
  // Three of these fail while the statement is being analysed; the uuid case is a valid statement
  // and fails only on its bound value.
  const std::vector<Case> cases = {
      {"SELEC 1", {}, "SQLSTATE 42601"},
      {"SELECT * FROM no_such_table_here", {}, "SQLSTATE 42P01"},
      {"SELECT $1::uuid AS id", {db::P("zzz")}, "SQLSTATE 22P02"},
      {"SELECT no_such_column FROM organizations", {}, "SQLSTATE 42703"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    auto rows = db_->Exec(c.sql, c.params);
    ASSERT_FALSE(rows.ok());
    EXPECT_FALSE(rows.error().IsUniqueViolation());
    EXPECT_FALSE(rows.error().IsNotFound());
    // rfind with position 0 can match only at the start, so this is a starts-with check.
    EXPECT_EQ(rows.error().message.rfind("ERROR: ", 0), 0u) << rows.error().message;
    EXPECT_NE(rows.error().message.find(c.sqlstate), std::string::npos) << rows.error().message;
  }
  // An ordinary statement still succeeds after the failures, so they have not left the pool
  // unusable.
  EXPECT_TRUE(db_->Exec("SELECT 1").ok());
}

TEST_F(DatabaseTest, RowReadersMapNullAndValues) {
  // One row holds every combination under test. The casts matter because a bare NULL would carry
  // no column type.
  auto rows = db_->Exec(
      "SELECT NULL::jsonb AS m, NULL::jsonb AS a, 'null'::jsonb AS jn, "
      "'{\"k\": [1, \"two\"]}'::jsonb AS obj, '[{\"x\": 1}]'::jsonb AS arr, "
      "0.1::numeric(5,4) AS rate, NULL::numeric AS no_rate, -12.5::numeric(10,2) AS money, "
      "NULL::text AS no_text, ''::text AS empty_text, NULL::uuid AS no_id, "
      "true AS yes, NULL::boolean AS no_flag, 42::bigint AS n, NULL::timestamptz AS no_time");
  ASSERT_TRUE(rows.ok()) << rows.error().message;
  const db::Row row = (*rows)[0];

  // An SQL NULL reads as an empty object or array according to the reader used, and a JSON null
  // stored in the column reads the same way.
  EXPECT_EQ(row.JsonObject("m"), db::Json::object());
  EXPECT_EQ(row.JsonArray("a"), db::Json::array());
  EXPECT_EQ(row.JsonObject("jn"), db::Json::object());
  EXPECT_EQ(row.JsonObject("obj"), db::Json::parse(R"({"k": [1, "two"]})"));
  EXPECT_EQ(row.JsonArray("arr"), db::Json::parse(R"([{"x": 1}])"));

  // Decimals become scaled integers: 0.1 in a numeric(5,4) column is 0.1000 and gives 1000, and
  // -12.5 with two decimals gives -1250. NULL reads as 0.
  EXPECT_EQ(row.Fixed("rate", util::kTaxRateScale), 1000);
  EXPECT_EQ(row.Fixed("no_rate", util::kTaxRateScale), 0);
  EXPECT_EQ(row.Fixed("money", util::kMoneyScale), -1250);

  EXPECT_TRUE(row.IsNull("no_text"));
  // Text gives "" for NULL, just as for a stored empty text; IsNull and OptText are the readers
  // that keep the two apart.
  EXPECT_EQ(row.Text("no_text"), "");
  EXPECT_EQ(row.OptText("no_text"), std::nullopt);
  EXPECT_FALSE(row.IsNull("empty_text"));
  EXPECT_EQ(row.OptText("empty_text"), std::optional<std::string>(""));
  EXPECT_EQ(row.OptUuid("no_id"), std::nullopt);
  // The plain readers fall back to a neutral value on NULL: the nil id here, false for the flag
  // below.
  EXPECT_TRUE(row.Uuid("no_id").IsNil());
  EXPECT_TRUE(row.Bool("yes"));
  EXPECT_FALSE(row.Bool("no_flag"));
  EXPECT_EQ(row.Int("n"), 42);
  EXPECT_EQ(row.OptTime("no_time"), std::nullopt);

  // Column names are exact; one the statement did not select is a programming error.
  EXPECT_THROW(row.Text("M"), std::logic_error);
  EXPECT_THROW(row.Text("not_selected"), std::logic_error);
}

TEST_F(DatabaseTest, InTransactionCommitsOnlyASuccessfulBody) {
  // The ways a body can end after its first insert; each is paired below with whether that insert
  // may survive.
  enum class Ending { kOk, kError, kFailedStatement, kThrow, kSwallowedFailure };
  struct Case {
    const char* label;
    Ending ending;
    bool stored;
  };
  const std::vector<Case> cases = {
      {"body succeeds", Ending::kOk, true},
      {"body returns an error", Ending::kError, false},
      {"a statement fails", Ending::kFailedStatement, false},
      {"body throws", Ending::kThrow, false},
      // The server turns COMMIT of an aborted transaction into a rollback.
      {"body ignores a failed statement", Ending::kSwallowedFailure, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The first name is written before the chosen ending and the second after it, so the two
    // counts show both that the work was undone and how far the body got.
    const std::string first = "tx-a-" + UniqueSuffix();
    const std::string second = "tx-b-" + UniqueSuffix();
    auto body = [&](db::Executor& tx) -> util::Status {
      if (auto s = InsertOrganizationNamed(tx, first); !s.ok()) return s;
      switch (c.ending) {
        case Ending::kOk:
          break;
        case Ending::kError:
          return util::Error("stopped by the body");
        case Ending::kFailedStatement:
          // A name of 300 characters is expected to be refused by the column. Were it accepted,
          // the body would go on to commit and the counts would fail.
          if (auto s = InsertOrganizationNamed(tx, std::string(300, 'x')); !s.ok()) return s;
          break;
        case Ending::kThrow:
          throw std::runtime_error("thrown by the body");
        // Here the body claims success although the server has already aborted the transaction, so
        // InTransaction has to notice for itself that nothing was committed.
        case Ending::kSwallowedFailure:
          (void)tx.Exec("SELEC 1");
          return util::Ok();
      }
      return InsertOrganizationNamed(tx, second);
    };

    if (c.ending == Ending::kThrow) {
      // The exception must reach the caller unchanged; the counts below then show that the
      // rollback happened as well.
      EXPECT_THROW((void)db_->InTransaction(body), std::runtime_error);
    } else {
      util::Status status = db_->InTransaction(body);
      // For the swallowed failure this demands an error status, even though the body returned Ok.
      EXPECT_EQ(status.ok(), c.stored) << (status.ok() ? "" : status.error().message);
      if (c.ending == Ending::kError) {
        EXPECT_EQ(status.error().message, "stopped by the body");
      }
    }
    // Counted through db_ after the transaction has ended, so only committed rows are seen.
    EXPECT_EQ(CountOrganizationsNamed(*db_, first), c.stored ? 1 : 0);
    const bool second_inserted = c.ending == Ending::kOk;
    EXPECT_EQ(CountOrganizationsNamed(*db_, second), second_inserted ? 1 : 0);
  }
}

TEST_F(DatabaseTest, InTransactionAnswersTheBodysResult) {
  const std::string name = "tx-result-" + UniqueSuffix();
  util::Result<std::int64_t> counted =
      db_->InTransaction([&](db::Executor& tx) -> util::Result<std::int64_t> {
        // A body that returns a Result reports failure by returning the error; InTransaction then
        // rolls back and hands that error on.
        if (auto s = InsertOrganizationNamed(tx, name); !s.ok()) return s.error();
        return CountOrganizationsNamed(tx, name);  // inside the transaction's snapshot
      });
  ASSERT_TRUE(counted.ok()) << counted.error().message;
  EXPECT_EQ(*counted, 1);
  // The same count from outside the transaction shows that the insert was also committed.
  EXPECT_EQ(CountOrganizationsNamed(*db_, name), 1);

  // A body's error is the answer, and nothing it wrote is kept.
  const std::string refused = "tx-refused-" + UniqueSuffix();
  util::Result<std::string> failed =
      db_->InTransaction([&](db::Executor& tx) -> util::Result<std::string> {
        if (auto s = InsertOrganizationNamed(tx, refused); !s.ok()) return s.error();
        // The insert itself succeeded, so only the returned error can be the reason for the
        // rollback.
        return util::NotFoundError().Wrap("order not found");
      });
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message, "order not found: record not found");
  EXPECT_TRUE(failed.error().IsNotFound());
  EXPECT_EQ(CountOrganizationsNamed(*db_, refused), 0);
}

TEST_F(DatabaseTest, ConnectionIsReusedAfterRollback) {
  POS_REQUIRE_ENV("POS_TEST_DSN");
  db::PoolOptions options;
  // With a single connection, an equal backend pid means that the same connection was used again.
  options.max_open = 1;
  ProbePool probe(options);
  db::PostgresDatabase& pool = probe.database;

  // Reports which backend serves the pool and checks that it was returned idle. A transaction that
  // had written and was left open would show its id here, while one left aborted would refuse the
  // query altogether.
  auto backend = [&]() -> std::int64_t {
    auto rows = pool.Exec("SELECT pg_backend_pid() AS pid, txid_current_if_assigned() AS tx");
    EXPECT_TRUE(rows.ok()) << rows.error().message;
    if (!rows.ok()) return -1;
    EXPECT_TRUE((*rows)[0].IsNull("tx")) << "a transaction is still open";
    return (*rows)[0].Int("pid");
  };
  const std::int64_t pid = backend();

  // Three states in which a connection can come back: aborted with an error returned, open with a
  // write, and aborted with an exception thrown.
  const std::vector<std::pair<const char*, std::function<util::Status(db::Executor&)>>> bodies = {
      {"error after a failed statement",
       [](db::Executor& tx) -> util::Status {
         auto rows = tx.Exec("SELECT 1/0");
         return rows.ok() ? util::Ok() : util::Status(rows.error());
       }},
      {"throw after a write",
       [](db::Executor& tx) -> util::Status {
         (void)InsertOrganizationNamed(tx, "rolled-back-" + UniqueSuffix());
         throw std::runtime_error("boom");
       }},
      {"throw in an aborted transaction",
       [](db::Executor& tx) -> util::Status {
         (void)tx.Exec("SELEC 1");
         throw std::runtime_error("boom");
       }},
  };
  for (const auto& [label, body] : bodies) {
    SCOPED_TRACE(label);
    // Two of the bodies throw on purpose, so the exception is swallowed here; what counts is the
    // state of the connection afterwards.
    try {
      util::Status status = pool.InTransaction(body);
      EXPECT_FALSE(status.ok());
    } catch (const std::runtime_error&) {
    }
    // The same pid shows that the connection was rolled back and kept, not closed and replaced.
    EXPECT_EQ(backend(), pid);
    // A fresh transaction must also be able to start and commit on it.
    util::Status next = pool.InTransaction([](db::Executor& tx) -> util::Status {
      auto rows = tx.Exec("SELECT 1");
      return rows.ok() ? util::Ok() : util::Status(rows.error());
    });
    EXPECT_TRUE(next.ok()) << next.error().message;
  }
}

TEST_F(DatabaseTest, PoolNeverOpensMoreThanMaxOpen) {
  POS_REQUIRE_ENV("POS_TEST_DSN");
  db::PoolOptions options;
  options.max_open = 2;
  ProbePool probe(options);

  // Sixteen statements of at least 50 ms on two connections take eight rounds, about 0.4 s, so
  // most threads have to wait for a connection.
  constexpr int kThreads = 16;
  std::vector<std::string> errors(kThreads);
  std::vector<std::int64_t> seen(kThreads, -1);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // Each thread writes only to its own slots, and the checks run after the join, so no lock is
    // needed.
    threads.emplace_back([&, i] {
      // Each statement counts this pool's server connections while it runs.
      auto rows = probe.database.Exec(
          "SELECT pg_sleep(0.05) AS slept, "
          "(SELECT COUNT(*) FROM pg_stat_activity WHERE application_name = $1) AS count",
          {db::P(probe.application_name)});
      if (rows.ok()) {
        seen[i] = (*rows)[0].Int("count");
      } else {
        errors[i] = rows.error().message;
      }
    });
  }
  for (std::thread& t : threads) t.join();

  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(errors[i], "") << "thread " << i;
    // A statement sees at least the connection it runs on; -1 would mean that it never got an
    // answer.
    EXPECT_GE(seen[i], 1) << "thread " << i;
    EXPECT_LE(seen[i], 2) << "thread " << i;
  }
  // Asked through db_, whose sessions do not carry the probe's name. At least one connection must
  // have stayed open for reuse.
  auto after = db::QueryCount(
      *db_, "SELECT COUNT(*) AS count FROM pg_stat_activity WHERE application_name = $1",
      {db::P(probe.application_name)});
  ASSERT_TRUE(after.ok()) << after.error().message;
  EXPECT_GE(*after, 1);
  EXPECT_LE(*after, 2);
}

TEST_F(DatabaseTest, IdleConnectionsClosedByTheServerAreReplaced) {
  // max_idle matches max_open, so that all three connections are kept when their transactions end.
  ProbePool probe(db::PoolOptions{.max_open = 3, .max_idle = 3});
  // Three idle connections in the pool.
  std::latch all_open(3);
  std::vector<std::thread> openers;
  for (int i = 0; i < 3; ++i) {
    openers.emplace_back([&] {
      ASSERT_TRUE(probe.database
                      .InTransaction([&](db::Executor& tx) -> util::Status {
                        // Holds every transaction open until all three have begun. Without this,
                        // one connection could serve them in turn and fewer than three would be
                        // opened.
                        all_open.arrive_and_wait();
                        return db::ExecOnly(tx, "SELECT 1", {});
                      })
                      .ok());
    });
  }
  for (std::thread& opener : openers) opener.join();

  // The server ends them, as a restart would.
  auto killed = db_->Exec(
      "SELECT COUNT(pg_terminate_backend(pid)) AS count FROM pg_stat_activity "
      "WHERE application_name = $1",
      {db::P(probe.application_name)});
  ASSERT_TRUE(killed.ok()) << killed.error().message;
  // Exactly three sessions must have been found, or the loop at the end would not be meeting a
  // pool full of dead connections.
  ASSERT_EQ((*killed)[0].Int("count"), 3);
  auto gone =
      db_->Exec("SELECT COUNT(*) AS count FROM pg_stat_activity WHERE application_name = $1",
                {db::P(probe.application_name)});
  // Terminating only signals a backend, so this polls until the sessions are gone, for at most 100
  // rounds of 20 ms, about two seconds.
  for (int i = 0; i < 100 && gone.ok() && (*gone)[0].Int("count") > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gone = db_->Exec("SELECT COUNT(*) AS count FROM pg_stat_activity WHERE application_name = $1",
                     {db::P(probe.application_name)});
  }

  // Every next statement runs on a fresh connection instead of failing.
  for (int i = 0; i < 3; ++i) {
    // As many statements as there were dead connections, so that none of them is left to surface
    // as an error.
    auto rows = probe.database.Exec("SELECT 1 AS one", {});
    ASSERT_TRUE(rows.ok()) << rows.error().message;
  }
}

TEST_F(DatabaseTest, AcquireFailsWhenPoolStaysExhausted) {
  POS_REQUIRE_ENV("POS_TEST_DSN");
  db::PoolOptions options;
  options.max_open = 2;
  // Short, so that the two starved calls below give up quickly.
  options.acquire_timeout = std::chrono::seconds(1);
  ProbePool probe(options);
  db::PostgresDatabase& pool = probe.database;

  // One latch tells the test that both connections are taken, the other keeps the holders inside
  // their transactions until the test lets go.
  std::latch holding(2);
  std::latch release(1);
  std::vector<std::string> held_errors(2);
  std::vector<std::thread> holders;
  for (int i = 0; i < 2; ++i) {
    holders.emplace_back([&, i] {
      // If InTransaction fails before it runs the body, the count is made up after the call;
      // otherwise holding.wait() would never return.
      bool entered = false;
      util::Status status = pool.InTransaction([&](db::Executor& tx) -> util::Status {
        entered = true;
        auto rows = tx.Exec("SELECT 1");
        // Counted down only once the transaction is running on its connection, and regardless of
        // how the statement went.
        holding.count_down();
        release.wait();
        return rows.ok() ? util::Ok() : util::Status(rows.error());
      });
      if (!entered) holding.count_down();
      if (!status.ok()) held_errors[i] = status.error().message;
    });
  }
  holding.wait();

  auto starved = pool.Exec("SELECT 1");
  EXPECT_FALSE(starved.ok());
  // This body cannot fail, so an error can only come from the wait for a connection.
  util::Status starved_tx = pool.InTransaction([](db::Executor&) { return util::Ok(); });
  EXPECT_FALSE(starved_tx.ok());

  // The checks above are EXPECTs because leaving the test early would destroy threads that are
  // still joinable, which terminates the program.
  release.count_down();
  for (std::thread& t : holders) t.join();
  EXPECT_EQ(held_errors[0], "");
  EXPECT_EQ(held_errors[1], "");

  // The timeouts must not have used up a slot: once the holders are done, the pool serves again.
  auto recovered = pool.Exec("SELECT 1");
  EXPECT_TRUE(recovered.ok()) << recovered.error().message;
}

TEST_F(DatabaseTest, AConnectionKeepsABoundedSetOfPreparedStatements) {
  POS_REQUIRE_ENV("POS_TEST_DSN");
  // Prepared statements belong to a connection, so a single one makes all the texts below compete
  // for the same set.
  ProbePool probe(db::PoolOptions{.max_open = 1, .max_idle = 1});
  db::PostgresDatabase& pool = probe.database;
  const std::int64_t pid = testsupport::BackendPid(pool);

  // More distinct texts than a connection keeps prepared: the later ones go
  // unnamed, and the earlier ones stay answered from their prepared statements.
  constexpr int kTexts = 600;
  const auto run = [&](int i) {
    SCOPED_TRACE("text " + std::to_string(i));
    // The number is part of the text, which makes each statement a distinct one; with 1 bound,
    // text 41 gives 42.
    auto rows = pool.Exec("SELECT $1::int + " + std::to_string(i) + " AS n", {db::P(1)});
    ASSERT_TRUE(rows.ok()) << rows.error().message;
    EXPECT_EQ((*rows)[0].Int("n"), i + 1);
  };
  for (int i = 0; i < kTexts; ++i) run(i);
  // Runs the first and the last text again, one from each end of the range, to show that both
  // still answer correctly.
  for (const int i : {0, kTexts - 1}) run(i);

  // A replaced connection would start with an empty set, so the count below means something only
  // if the backend is the same.
  EXPECT_EQ(testsupport::BackendPid(pool), pid) << "the connection was replaced";
  // The view lists only the statements of the session that asks, so the query has to go through
  // this pool and not db_.
  auto prepared = db::QueryCount(pool, "SELECT count(*) AS count FROM pg_prepared_statements", {});
  ASSERT_TRUE(prepared.ok()) << prepared.error().message;
  EXPECT_GT(*prepared, 0);
  // Of 600 distinct texts no more than 500 may remain prepared, while the check above shows that
  // some are.
  EXPECT_LE(*prepared, 500);
}

TEST_F(DatabaseTest, AStatementThatFailsToPrepareIsNotKept) {
  POS_REQUIRE_ENV("POS_TEST_DSN");
  ProbePool probe(db::PoolOptions{.max_open = 1, .max_idle = 1});
  db::PostgresDatabase& pool = probe.database;
  const std::int64_t pid = testsupport::BackendPid(pool);

  // Kept under a name, the second try would fail as a missing prepared statement.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    // The typo makes the statement fail while it is being prepared, before its parameter plays any
    // part.
    auto broken = pool.Exec("SELEC $1::int AS n", {db::P(1)});
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(broken.error().sqlstate, "42601") << broken.error().message;
  }
  // The connection is still usable for a valid statement, and the pid below shows that it is the
  // same one.
  auto next = pool.Exec("SELECT $1::int + 1 AS n", {db::P(1)});
  ASSERT_TRUE(next.ok()) << next.error().message;
  EXPECT_EQ((*next)[0].Int("n"), 2);
  EXPECT_EQ(testsupport::BackendPid(pool), pid) << "the connection was replaced";
}

TEST_F(DatabaseTest, ALargeResultComesBackWhole) {
  // Several megabytes: libpq reads them in many pieces.
  constexpr int kRows = 20;
  // Twenty rows of 200,000 characters make about 4 MB in all.
  constexpr int kWidth = 200'000;
  auto rows = db_->Exec(
      "SELECT repeat('x', $1::int) || g AS t FROM generate_series(1, $2::int) g ORDER BY g",
      {db::P(kWidth), db::P(kRows)});
  ASSERT_TRUE(rows.ok()) << rows.error().message;
  ASSERT_EQ(rows->size(), static_cast<std::size_t>(kRows));
  for (int g = 1; g <= kRows; ++g) {
    SCOPED_TRACE("row " + std::to_string(g));
    const std::string text = (*rows)[g - 1].Text("t");
    // Each row ends in its own number, so rows that were swapped, repeated or cut at the end would
    // be noticed: row 7 is 200,000 times x and then 7.
    const std::string expected = std::string(kWidth, 'x') + std::to_string(g);
    EXPECT_EQ(text.size(), expected.size());
    // Compared through EXPECT_TRUE because EXPECT_EQ would print both long texts on a mismatch.
    EXPECT_TRUE(text == expected) << "the text differs from the one selected";
  }
}

// Needs no database: only the generated text and the parameter list are compared.
TEST(DatabaseConditionsTest, BindsEachValueOnceAndJoinsWithAnd) {
  db::Conditions where;
  where.Equals("organization_id", db::P("org")).Equals("email", db::Null());
  // Bind stores the value and returns its placeholder, which may then be used several times. The
  // NULL e-mail became IS NULL and took no number, so this one is $2.
  const std::string pattern = where.Bind(db::P("%tea%"));
  where.And("(name ILIKE " + pattern + " OR description ILIKE " + pattern + ")");
  where.And("price >= " + where.Bind(db::P("1.50")));
  EXPECT_EQ(where.Where(),
            " WHERE organization_id = $1 AND email IS NULL AND (name ILIKE $2 OR description "
            "ILIKE $2) AND price >= $3");
  // Three values for three placeholders, in the order in which they were bound.
  EXPECT_EQ(where.params(), (db::Params{db::P("org"), db::P("%tea%"), db::P("1.50")}));
  // Without conditions the clause is empty, so it can be appended to a statement as it is.
  EXPECT_EQ(db::Conditions().Where(), "");

  db::Conditions search;
  // The text is wrapped in percent signs and bound once; both columns share $2.
  search.Equals("organization_id", db::P("org")).ContainsInAny({"name", "sku"}, "te_a");
  EXPECT_EQ(search.Where(), " WHERE organization_id = $1 AND (name ILIKE $2 OR sku ILIKE $2)");
  EXPECT_EQ(search.params(), (db::Params{db::P("org"), db::P("%te_a%")}));
}

TEST_F(DatabaseTest, ConditionsLeaveJsonbQuestionMarkOperatorsAlone) {
  // "?" is jsonb's key-exists operator; the condition text reaches PostgreSQL unchanged.
  util::Status checked = db_->InTransaction([](db::Executor& tx) -> util::Status {
    // A temporary table exists only for its own session, and this one only until the commit, so
    // each statement has to use tx.
    auto made = tx.Exec("CREATE TEMP TABLE jsonb_probe (metadata jsonb) ON COMMIT DROP");
    if (!made.ok()) return made.error();
    // One row has the key and the other is an empty object, so a condition that works finds
    // exactly one.
    auto inserted =
        tx.Exec("INSERT INTO jsonb_probe VALUES ($1), ('{}')", {db::PJson({{"sort_order", 1}})});
    if (!inserted.ok()) return inserted.error();
    db::Conditions with_key;
    with_key.And("metadata ? " + with_key.Bind(db::P("sort_order")));
    auto found = db::CountRows(tx, "jsonb_probe", with_key);
    if (!found.ok()) return found.error();
    EXPECT_EQ(*found, 1);
    db::Conditions any_key;
    // The operator ?| takes an array of keys and matches if one of them is present; only
    // sort_order is, which is enough.
    any_key.And("metadata ?| " + any_key.Bind(db::P("{image_url,sort_order}")));
    auto any = db::CountRows(tx, "jsonb_probe", any_key);
    if (!any.ok()) return any.error();
    EXPECT_EQ(*any, 1);
    return util::Ok();
  });
  EXPECT_TRUE(checked.ok()) << checked.error().message;
}

TEST_F(DatabaseTest, NullConditionMatchesNullColumn) {
  const std::string name = "null-filter-" + UniqueSuffix();
  // The first of two rows with the same name; this one is stored without an e-mail, the next one
  // with it.
  ASSERT_TRUE(InsertOrganizationNamed(*db_, name).ok());
  auto with_email = db_->Exec(
      "INSERT INTO organizations (id, name, email, plan_type) VALUES ($1, $2, $3, 'basic')",
      {db::P(util::Uuid::NewV4()), db::P(name), db::P("x-" + UniqueSuffix() + "@example.com")});
  ASSERT_TRUE(with_email.ok()) << with_email.error().message;

  db::Conditions without_email;
  // In SQL, "email = NULL" is true for no row, so the count would be 0 if the NULL were bound as
  // an ordinary value.
  without_email.Equals("name", db::P(name)).Equals("email", db::Null());
  auto without = db::CountRows(*db_, "organizations", without_email);
  ASSERT_TRUE(without.ok()) << without.error().message;
  EXPECT_EQ(*without, 1);
  db::Conditions by_name;
  by_name.Equals("name", db::P(name));
  // With a limit of 10 and an offset of 0 the page holds everything, so the total and the number
  // of rows agree.
  auto all = db::ListRows(*db_, "organizations", "id, name", by_name, 10, 0, "id");
  ASSERT_TRUE(all.ok()) << all.error().message;
  EXPECT_EQ(all->total, 2);
  EXPECT_EQ(all->rows.size(), 2u);
}

}  // namespace
