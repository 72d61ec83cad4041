/*
 * Connects tests to PostgreSQL with settings from the environment, sharing one pool whose opening
 * result is kept for the whole process.
 */
#include "tests/support/pg_fixture.h"

#include "tests/support/test_env.h"

namespace testsupport {

config::Database PgSettings() {
  config::Database settings;
  settings.host = Env("POS_TEST_PG_HOST");
  settings.port = Env("POS_TEST_PG_PORT");
  settings.db = Env("POS_TEST_PG_DB");
  settings.username = Env("POS_TEST_PG_USER");
  settings.password = Env("POS_TEST_PG_PASSWORD");
  settings.ssl_mode = "disable";
  return settings;
}

const util::Result<std::shared_ptr<db::PostgresDatabase>>& SharedPg() {
  static const util::Result<std::shared_ptr<db::PostgresDatabase>> opened =
      db::NewPostgres(PgSettings());
  return opened;
}

void PgTest::SetUp() {
  // This check precedes SharedPg so that a skipped test does not try to open the pool.
  POS_REQUIRE_ENV("POS_TEST_PG_PORT");
  const auto& opened = SharedPg();
  ASSERT_TRUE(opened.ok()) << opened.error().message;
  db_ = *opened;
}

}  // namespace testsupport
