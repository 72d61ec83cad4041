// Where a request's body ends, how large it may be, and what a request that
// is only partly sent holds up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/api_test.h"
#include "tests/support/server_process.h"
#include "tests/support/test_env.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using testsupport::RawConnection;
using testsupport::ServerProcess;

constexpr std::size_t kMiB = 1024 * 1024;
constexpr std::size_t kJsonLimit = kMiB;         // server.body_limit's default
// The largest file and 64 KiB of form: the upload route's limit as wired.
constexpr std::size_t kUploadLimit = 10 * kMiB + 64 * 1024;
const char kUploadPath[] = "/api/v1/files/upload";

// True when text holds more than the one answer it starts with.
bool HasSecondAnswer(const std::string& text) {
  return text.find("HTTP/1.1 ", 1) != std::string::npos;
}

std::string ChunkedBody(const std::string& data) {
  char size[32];
  std::snprintf(size, sizeof(size), "%zx", data.size());
  return std::string(size) + "\r\n" + data + "\r\n0\r\n\r\n";
}

class HttpFramingTest : public testsupport::ApiTest {};

TEST_F(HttpFramingTest, EachRouteHasItsOwnBodyLimit) {
  struct Case {
    std::string name;
    std::string path;
    bool chunked;
    std::size_t size;
    std::size_t limit;  // the limit the answer names; 0 when the body is within it
  };
  const std::vector<Case> cases = {
      {"JSON route, Content-Length", "/api/v1/organizations", false, kJsonLimit + 1, kJsonLimit},
      {"JSON route, chunked", "/api/v1/organizations", true, kJsonLimit + 1, kJsonLimit},
      {"upload within its limit, Content-Length", kUploadPath, false, 2 * kMiB, 0},
      {"upload within its limit, chunked", kUploadPath, true, 2 * kMiB, 0},
      {"upload over its limit, Content-Length", kUploadPath, false, kUploadLimit + 1, kUploadLimit},
      {"upload over its limit, chunked", kUploadPath, true, kUploadLimit + 1, kUploadLimit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string data(c.size, 'x');
    std::string request = "POST " + c.path + " HTTP/1.1\r\nHost: localhost\r\n";
    request += c.chunked ? "Transfer-Encoding: chunked\r\n\r\n" + ChunkedBody(data)
                         : "Content-Length: " + std::to_string(c.size) + "\r\n\r\n" + data;
    RawConnection connection(server_->port());
    connection.Send(request);  // a refused body may be cut short
    const std::string answer = connection.ReadResponse(15000);
    if (c.limit == 0) {
      // Read whole and handed on: what the route answers is not this test's matter.
      EXPECT_THAT(answer, StartsWith("HTTP/1.1 ")) << "no answer";
      EXPECT_THAT(answer, Not(StartsWith("HTTP/1.1 413 ")));
      continue;
    }
    if (c.path == kUploadPath) {
      // Answered as a file over 10 MiB, in the file routes' envelope.
      EXPECT_THAT(answer, StartsWith("HTTP/1.1 500 "));
      EXPECT_THAT(answer, HasSubstr("file size exceeds maximum limit of 10MB"));
      continue;
    }
    EXPECT_THAT(answer, StartsWith("HTTP/1.1 413 "));
    EXPECT_THAT(answer,
                HasSubstr("request body too large: at most " + std::to_string(c.limit) + " bytes"));
  }
}

TEST_F(HttpFramingTest, UnclearBodyFramingIsRefusedAndTheConnectionClosed) {
  // Read without a body, the hidden request would be served as the next one.
  const std::string hidden = "GET /health HTTP/1.1\r\nHost: localhost\r\n\r\n";
  const std::string hidden_length = "Content-Length: " + std::to_string(hidden.size()) + "\r\n";
  struct Case {
    std::string framing;  // header lines
    std::string body;
  };
  const std::vector<Case> cases = {
      {"Transfer-Encoding: xchunked\r\n", hidden},
      {"Transfer-Encoding: gzip\r\n", hidden},
      {"Transfer-Encoding: identity\r\n", hidden},
      {"Transfer-Encoding: chunked, identity\r\n", hidden},
      {"Transfer-Encoding: gzip\r\nContent-Length: 0\r\n", hidden},
      {"Transfer-Encoding: chunked\r\n" + hidden_length, "0\r\n\r\n" + hidden},
      {hidden_length + "Transfer-Encoding: chunked\r\n", "0\r\n\r\n" + hidden},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.framing);
    RawConnection connection(server_->port());
    ASSERT_TRUE(connection.Send("POST /api/v1/anything HTTP/1.1\r\nHost: localhost\r\n" +
                                c.framing + "\r\n" + c.body));
    const std::string answer = connection.ReadUntilClosed();
    EXPECT_TRUE(connection.PeerClosed());
    EXPECT_THAT(answer, StartsWith("HTTP/1.1 400 Bad Request\r\n"));
    EXPECT_FALSE(HasSecondAnswer(answer)) << answer;
  }
}

class HttpFramingShutdownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    POS_REQUIRE_ENV("POS_SERVER_BIN");
    POS_REQUIRE_ENV("POS_TEST_PG_PORT");
  }
};

TEST_F(HttpFramingShutdownTest, PartlySentRequestsDoNotHoldUpTheStop) {
  ServerProcess server;
  server.Start();
  const std::string health = "GET /health HTTP/1.1\r\nHost: localhost\r\n";
  RawConnection half_first(server.port());
  ASSERT_TRUE(half_first.Send(health));  // no blank line: the header goes on
  RawConnection half_next(server.port());
  ASSERT_TRUE(half_next.Send(health + "\r\n"));
  ASSERT_THAT(half_next.ReadResponse(), StartsWith("HTTP/1.1 200 OK\r\n"));
  ASSERT_TRUE(half_next.Send(health));
  RawConnection half_body(server.port());  // the header is in, the body is not
  ASSERT_TRUE(half_body.Send(
      "POST /api/v1/organizations HTTP/1.1\r\nHost: localhost\r\n"
      "Content-Type: application/json\r\nContent-Length: 20\r\n\r\n{\"name\":\"a"));

  server.Signal(SIGTERM);
  // Well below the 30 s deadline and the read and idle time-outs.
  EXPECT_EQ(server.WaitExit(10000), 0) << server.Stderr();
  const std::string err = server.Stderr();
  EXPECT_THAT(err, HasSubstr("Server exited gracefully"));
  EXPECT_THAT(err, Not(HasSubstr("forced")));
  EXPECT_EQ(half_first.ReadUntilClosed(), "") << "closed without an answer";
  EXPECT_TRUE(half_first.PeerClosed());
  EXPECT_FALSE(HasSecondAnswer(half_next.ReadUntilClosed()));
  EXPECT_TRUE(half_next.PeerClosed());
  EXPECT_EQ(half_body.ReadUntilClosed(), "") << "closed without an answer";
  EXPECT_TRUE(half_body.PeerClosed());
}

}  // namespace
