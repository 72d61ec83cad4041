/*
 * Runs one server process per test suite and passes requests and log checks on to it. The pointer
 * is static, so the tests of a suite share the process; it stays null when the environment is not
 * set, and SetUp then skips the test before Send or Logged could use it.
 */
#include "tests/support/api_test.h"

#include "tests/support/pg_fixture.h"
#include "tests/support/test_env.h"

namespace testsupport {

ServerProcess* ApiTest::server_ = nullptr;

void ApiTest::SetUpTestSuite() {
  if (Env("POS_SERVER_BIN").empty() || Env("POS_TEST_PG_PORT").empty()) return;
  server_ = new ServerProcess();
  server_->Start();
}

void ApiTest::TearDownTestSuite() {
  delete server_;
  // A later suite that starts no server must find null here, or SetUp would not skip.
  server_ = nullptr;
}

void ApiTest::SetUp() {
  if (server_ == nullptr) GTEST_SKIP() << "POS_SERVER_BIN and POS_TEST_PG_* are not set";
  const auto& opened = SharedPg();
  ASSERT_TRUE(opened.ok()) << opened.error().message;
  db_ = *opened;
}

HttpAnswer ApiTest::Send(const std::string& method, const std::string& path,
                         const std::string& body, const std::vector<std::string>& headers) {
  return server_->Client().Send(method, path, body, headers);
}

bool ApiTest::Logged(const std::string& message) {
  server_->AwaitLog();
  for (const nlohmann::ordered_json& line : server_->JsonLogLines()) {
    if (line.value("msg", "") == message) return true;
  }
  return false;
}

}  // namespace testsupport
