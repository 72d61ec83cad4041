#include <gtest/gtest.h>

#include "tests/support/server_process.h"
#include "tests/support/test_env.h"

namespace {

using testsupport::ServerProcess;

class ServiceFrameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (testsupport::Env("POS_SERVER_BIN").empty() || testsupport::Env("POS_TEST_PG_PORT").empty()) {
      return;
    }
    server_ = new ServerProcess();
    server_->Start();
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    if (server_ == nullptr) GTEST_SKIP() << "POS_SERVER_BIN and POS_TEST_PG_* are not set";
  }

  static ServerProcess* server_;
};

ServerProcess* ServiceFrameTest::server_ = nullptr;

TEST_F(ServiceFrameTest, HealthAnswersBareObject) {
  const auto answer = server_->Client().Get("/health");
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, R"({"status":"Healthy!!"})");
  EXPECT_EQ(answer.Header("content-type"), "application/json");
}

}  // namespace
