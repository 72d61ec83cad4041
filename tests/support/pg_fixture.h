#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "config/configs.h"
#include "internal/db/database.h"
#include "internal/util/result.h"

namespace testsupport {

// The settings of the test PostgreSQL, read from the POS_TEST_PG_* variables.
config::Database PgSettings();

// One pool per test process, opened with db::NewPostgres(PgSettings()) on the
// first call; later calls return the same pool (or the same opening error).
const util::Result<std::shared_ptr<db::PostgresDatabase>>& SharedPg();

// Base of the tests that need the test PostgreSQL: skips when POS_TEST_PG_PORT
// is unset, fails when the database cannot be opened.
class PgTest : public ::testing::Test {
 protected:
  void SetUp() override;

  std::shared_ptr<db::PostgresDatabase> db_;
};

}  // namespace testsupport
