/*
 * Drives one running server over HTTP and checks what a client and the log see of it: health
 * answer, debug ids, routing, access log, body limit and connection handling. Ordinary requests go
 * through Send; RawExchange and RawConnection are used where the exact bytes or the life of the
 * connection matter. The debug-id a test sends comes back as CorrelationID in the log, which is
 * how LinesOf picks one request's lines out of a log shared by the suite. Ids looked up there
 * therefore have to be unique.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/api_test.h"
#include "tests/support/server_process.h"
#include "tests/support/test_env.h"

namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::StartsWith;
using testsupport::HttpAnswer;
using testsupport::RawExchange;
using testsupport::ServerProcess;

// One server for the whole suite: no test here changes its state.
class ServiceFrameTest : public testsupport::ApiTest {
 protected:
  // The server still answers the health check on a new connection.
  static void ExpectStillServing() {
    EXPECT_EQ(Send("GET", "/health").status, 200) << "the server stopped serving";
  }

  // The log lines whose CorrelationID field is id.
  static std::vector<nlohmann::ordered_json> LinesOf(const std::string& id) {
    // A line without a CorrelationID reads as "", so it can match only an empty id. The log is
    // awaited before it is read, since the server writes it from another process.
    std::vector<nlohmann::ordered_json> found;
    server_->AwaitLog();
    for (auto& line : server_->JsonLogLines()) {
      if (line.value("CorrelationID", "") == id) found.push_back(std::move(line));
    }
    return found;
  }
};

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
  // twice in "aaa".
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST_F(ServiceFrameTest, HealthAnswersBareObject) {
  const auto answer = Send("GET", "/health");
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, R"({"status":"Healthy!!"})");
  EXPECT_EQ(answer.Header("content-type"), "application/json");
}

TEST_F(ServiceFrameTest, DebugIdIsEchoedOrMadeUp) {
  EXPECT_EQ(Send("GET", "/health", {}, {"debug-id: abc"}).Header("debug-id"), "abc");

  const std::string made_up = Send("GET", "/health").Header("debug-id");
  // The pattern is a random (version 4) UUID in lower case: the third group starts with 4 and the
  // fourth with 8, 9, a or b.
  EXPECT_THAT(made_up,
              MatchesRegex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
  EXPECT_NE(Send("GET", "/health").Header("debug-id"), made_up) << "each request gets a fresh id";
}

TEST_F(ServiceFrameTest, UnroutedRequestsAndTrailingSlashes) {
  struct Case {
    std::string method;
    std::string path;
    long status;
    std::string location;  // expected Location header; "" for none
  };
  const std::vector<Case> cases = {
      {"GET", "/no/such/path", 404, ""},
      {"GET", "/api/v1/anything?x=1", 404, ""},
      {"POST", "/health", 404, ""},  // the path exists for another method only
      {"DELETE", "/", 404, ""},
      {"GET", "/health/", 301, "/health"},
      {"GET", "/health/?x=1", 301, "/health?x=1"},
      // A redirect needs a route of the request's method; /health has only GET.
      {"POST", "/health/", 404, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.path);
    // Send has to hand back the 301 itself; if it followed the redirect, status and Location could
    // not be checked.
    const auto answer = Send(c.method, c.path);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.Header("location"), c.location);
    // No debug-id is sent here, so the server makes one up: 32 hex digits and 4 hyphens give 36
    // characters.
    EXPECT_EQ(answer.Header("debug-id").size(), 36u) << "the global steps run for every request";
    if (c.status == 404) {
      EXPECT_EQ(answer.body, "404 page not found");
      EXPECT_EQ(answer.Header("content-type"), "text/plain");
    }
  }
}

TEST_F(ServiceFrameTest, AccessLogHasOneLinePerRequestExceptHealth) {
  // The suffix keeps these ids apart from those of other requests in the shared log.
  const std::string suffix = testsupport::UniqueSuffix();
  const std::string health_id = "access-health-" + suffix;
  ASSERT_EQ(Send("GET", "/health", {}, {"debug-id: " + health_id}).status, 200);

  struct Case {
    std::string method;
    std::string target;
    // Fields are compared as one string, so their order counts. An empty query still leaves its
    // key, giving "RequestURLQueryParam: " before the next field.
    std::string expected_fields;  // the map text up to the elapsed time
  };
  const std::vector<Case> cases = {
      {"GET", "/no/such/path?a=1",
       "RequestMethod:GET RequestPath:/no/such/path RequestURLQueryParam:a=1 "
       "ResponseStatusCode:404 ResponseStatusText:Not Found"},
      {"POST", "/api/v1/anything",
       "RequestMethod:POST RequestPath:/api/v1/anything RequestURLQueryParam: "
       "ResponseStatusCode:404 ResponseStatusText:Not Found"},
      {"GET", "/health/",
       "RequestMethod:GET RequestPath:/health/ RequestURLQueryParam: "
       "ResponseStatusCode:301 ResponseStatusText:Moved Permanently"},
  };
  std::vector<std::string> ids;
  // ids[i] belongs to cases[i]; the second loop relies on the two staying in step.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    ids.push_back("access-" + std::to_string(i) + "-" + suffix);
    Send(cases[i].method, cases[i].target, {}, {"debug-id: " + ids.back()});
  }
  // The line is written before the answer leaves, so it is there by now.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].method + " " + cases[i].target);
    const auto lines = LinesOf(ids[i]);
    // This has to stop the test on failure, because lines[0] is read next.
    ASSERT_EQ(lines.size(), 1u);
    const auto& line = lines[0];
    EXPECT_EQ(line.value("level", ""), "info");
    EXPECT_EQ(line.value("Method", ""), "HTTPStatLogger");
    EXPECT_THAT(
        line.value("time", ""),
        MatchesRegex(
            R"([0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}(\.[0-9]+)?(Z|[+-][0-9]{2}:[0-9]{2}))"));
    const std::string msg = line.value("msg", "");
    EXPECT_THAT(msg, StartsWith("CompletedHTTPRequest map["));
    EXPECT_THAT(msg, StartsWith("CompletedHTTPRequest map[" + cases[i].expected_fields +
                                " ResponseTimeTaken:"));
    // The regex must match the whole message, so the time, with exactly six decimals, is the last
    // field before the closing bracket.
    EXPECT_THAT(msg, MatchesRegex(R"(.* ResponseTimeTaken:[0-9]+\.[0-9]{6}\])"));
  }

  const auto health_lines = LinesOf(health_id);
  ASSERT_EQ(health_lines.size(), 1u) << "only the health line, no access-log line";
  EXPECT_EQ(health_lines[0].value("msg", ""), "Health Check success");
  EXPECT_EQ(health_lines[0].value("Method", ""), "healthCheck");
  EXPECT_EQ(health_lines[0].value("level", ""), "info");
}

TEST_F(ServiceFrameTest, KeepAliveServesPipelinedRequestsOnOneConnection) {
  // Both requests go out in one write. The first has no Connection header, which in HTTP/1.1 means
  // keep-alive; the second asks for the close that ends the exchange.
  const std::string answer = RawExchange(server_->port(),
                                         "GET /health HTTP/1.1\r\nHost: localhost\r\n\r\n"
                                         "GET /health HTTP/1.1\r\nHost: localhost\r\n"
                                         "Connection: close\r\n\r\n");
  EXPECT_EQ(Occurrences(answer, "HTTP/1.1 200 OK\r\n"), 2u) << answer;
  EXPECT_EQ(Occurrences(answer, R"({"status":"Healthy!!"})"), 2u) << answer;
  // The last status line splits the text into the two answers. With a single answer the part
  // before it would be empty and the Not check would pass by itself, so the counts of 2 above are
  // needed as well.
  const auto second = answer.rfind("HTTP/1.1 200 OK\r\n");
  ASSERT_NE(second, std::string::npos);
  EXPECT_THAT(answer.substr(second), HasSubstr("Connection: close\r\n"));
  EXPECT_THAT(answer.substr(0, second), ::testing::Not(HasSubstr("Connection: close")));
}

TEST_F(ServiceFrameTest, MalformedRequestsAnswer400AndServingGoesOn) {
  // Each entry breaks a different part: the request line, a header line, the Content-Length value
  // and the target.
  const std::vector<std::string> requests = {
      "GARBAGE\r\n\r\n",
      "GET /health HTTP/1.1\r\nHost: localhost\r\nthis line has no colon\r\n\r\n",
      "GET /health HTTP/1.1\r\nHost: localhost\r\nContent-Length: many\r\n\r\n",
      "GET health HTTP/1.1\r\nHost: localhost\r\n\r\n",  // not an origin-form target
  };
  for (const std::string& request : requests) {
    SCOPED_TRACE(request);
    EXPECT_THAT(RawExchange(server_->port(), request), StartsWith("HTTP/1.1 400"));
    ExpectStillServing();
  }
}

TEST_F(ServiceFrameTest, BodyLimitOfJsonRoutes) {
  // The path has no route, so a 413 instead of a 404 shows that the size is checked first. 2 MiB
  // must be refused and 512 KiB accepted, so the limit has to lie between them.
  const auto too_large = Send("POST", "/api/v1/anything", std::string(2 * 1024 * 1024, 'x'));
  EXPECT_EQ(too_large.status, 413);
  EXPECT_EQ(too_large.Header("content-type"), "application/json");
  // With exceptions turned off, a body that is not JSON gives a discarded value, which fails the
  // is_object check and prints the body.
  const auto envelope = nlohmann::ordered_json::parse(too_large.body, nullptr, false);
  ASSERT_TRUE(envelope.is_object()) << too_large.body;
  // The fallback is true, so a missing "success" key fails too.
  EXPECT_EQ(envelope.value("success", true), false);
  // envelope is const, and operator[] on a const object must not be given a missing key; contains
  // has to come first.
  ASSERT_TRUE(envelope.contains("errors") && envelope["errors"].is_array() &&
              envelope["errors"].size() == 1)
      << too_large.body;
  ExpectStillServing();

  const auto under_limit = Send("POST", "/api/v1/anything", std::string(512 * 1024, 'x'));
  EXPECT_EQ(under_limit.status, 404);
  EXPECT_EQ(under_limit.body, "404 page not found");
}

}  // namespace

namespace {

// Many keep-alive connections at once: every answer goes back on the
// connection that asked, with that request's own debug-id and status.
TEST_F(ServiceFrameTest, ConcurrentConnectionsGetTheirOwnAnswers) {
  constexpr int kConnections = 32;
  constexpr int kRequestsEach = 25;
  // The client threads only count; the expectations run on the main thread after the join.
  std::atomic<int> mismatches{0};
  std::atomic<int> answered{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kConnections; ++c) {
    // c is captured by value because the loop goes on changing it; the rest is captured by
    // reference and outlives the threads, which are joined below.
    clients.emplace_back([&, c] {
      testsupport::RawConnection connection(server_->port());
      for (int r = 0; r < kRequestsEach; ++r) {
        const std::string id = "conn" + std::to_string(c) + "-req" + std::to_string(r);
        // Alternating the paths makes neighbouring answers differ in status: of 25 requests, 13
        // expect 200 and 12 expect 404.
        const bool health = r % 2 == 0;
        const std::string path = health ? "/health" : "/api/v1/unknown/" + id;
        // A failed send gives up the connection and counts once, however many requests were left.
        if (!connection.Send("GET " + path + " HTTP/1.1\r\nHost: x\r\ndebug-id: " + id +
                             "\r\n\r\n")) {
          ++mismatches;
          return;
        }
        const std::string answer = connection.ReadResponse();
        const bool right_status = answer.rfind(health ? "HTTP/1.1 200" : "HTTP/1.1 404", 0) == 0;
        // The line end belongs to the search text; without it, conn1-req1 would also be found in
        // an answer for conn1-req10.
        const bool right_id = answer.find("debug-id: " + id + "\r\n") != std::string::npos;
        if (right_status && right_id) {
          ++answered;
        } else {
          ++mismatches;
        }
      }
    });
  }
  for (std::thread& client : clients) client.join();
  EXPECT_EQ(mismatches.load(), 0);
  // All 32 * 25 = 800 requests must be answered, so a thread that stopped early shows here as
  // well.
  EXPECT_EQ(answered.load(), kConnections * kRequestsEach);
}

}  // namespace
