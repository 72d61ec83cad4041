#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "internal/db/database.h"
#include "tests/support/http_client.h"
#include "tests/support/server_process.h"

namespace testsupport {

// Base of end-to-end suites: one server per suite against the test
// PostgreSQL, and the same database for checking rows. Skips when the
// services scripts/test starts are absent.
class ApiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  static HttpAnswer Send(const std::string& method, const std::string& path,
                         const std::string& body = {},
                         const std::vector<std::string>& headers = {});
  // True when the server has written a JSON log line whose "msg" is message.
  static bool Logged(const std::string& message);

  static ServerProcess* server_;
  std::shared_ptr<db::PostgresDatabase> db_;
};

}  // namespace testsupport
