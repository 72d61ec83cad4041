#include <gtest/gtest.h>

#include "internal/db/database.h"
#include "internal/db/statement.h"
#include "tests/support/test_env.h"

namespace {

TEST(DatabaseTest, PingsWithQuotedPassword) {
  POS_REQUIRE_ENV("POS_TEST_PG_PORT");
  config::Database settings;
  settings.host = testsupport::Env("POS_TEST_PG_HOST");
  settings.port = testsupport::Env("POS_TEST_PG_PORT");
  settings.db = testsupport::Env("POS_TEST_PG_DB");
  settings.username = testsupport::Env("POS_TEST_PG_USER");
  settings.password = testsupport::Env("POS_TEST_PG_PASSWORD");
  settings.ssl_mode = "disable";
  auto database = db::NewPostgres(settings);
  ASSERT_TRUE(database.ok()) << database.error().message;
  auto zone = (*database)->Exec("SHOW TimeZone");
  ASSERT_TRUE(zone.ok()) << zone.error().message;
  EXPECT_EQ((*zone)[0].Text("TimeZone"), "UTC");
}

}  // namespace
