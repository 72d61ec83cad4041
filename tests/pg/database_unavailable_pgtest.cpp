// A database that cannot be reached: callers get a generic error, operators the details.
#include <gtest/gtest.h>

#include <string>

#include "internal/db/database.h"
#include "tests/support/server_process.h"

namespace {

TEST(DatabaseUnavailable, ConnectFailureHidesTheHostFromTheMessage) {
  // The port doubles as a marker that can be searched for in the error texts.
  const std::string port = std::to_string(testsupport::FreePort());  // nothing listens there
  db::PoolOptions options;
  options.max_open = 1;
  db::PostgresDatabase pool("host='127.0.0.1' port='" + port + "' dbname='none' user='none'",
                            options);
  // With max_open 1, a failed connect that kept its slot would leave the second attempt none.
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    const util::Result<db::Rows> rows = pool.Exec("SELECT 1");
    ASSERT_FALSE(rows.ok());
    EXPECT_TRUE(rows.error().IsUnavailable());
    // Wrap puts its context in front of the generic text and adds no connection details.
    EXPECT_EQ(rows.error().Wrap("failed to load outlet").message,
              "failed to load outlet: database unavailable");
    // The port belongs in detail and must stay out of message.
    EXPECT_NE(rows.error().detail.find(port), std::string::npos) << rows.error().detail;
    EXPECT_EQ(rows.error().message.find(port), std::string::npos);
  }
}

}  // namespace
