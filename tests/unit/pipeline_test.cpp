// The five global steps every request passes: content type, correlation id,
// recovery, access log and request context; and the caller record built from it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "internal/appcontext/context_info.h"
#include "internal/handler/health_handler.h"
#include "internal/http/http_types.h"
#include "internal/logger/app_logger.h"
#include "internal/middleware/auth_middleware.h"
#include "internal/middleware/global_middleware.h"
#include "internal/router/route_table.h"
#include "internal/router/router.h"
#include "internal/util/uuid.h"

namespace {

using nlohmann::json;

// A target that SetTarget refuses is reported with its text but does not stop the test, since
// EXPECT_TRUE is not fatal. Headers are added in list order and keep the spelling given, which is
// how the tests try different letter cases.
http::Request MakeRequest(std::string method, std::string_view target,
                          const std::vector<std::pair<std::string, std::string>>& headers = {}) {
  http::Request request;
  request.method = std::move(method);
  EXPECT_TRUE(request.SetTarget(target)) << target;
  for (const auto& [name, value] : headers) request.headers.Add(name, value);
  return request;
}

// The process log goes to a string for the test and back to standard output afterwards.
class PipelineTest : public testing::Test {
 protected:
  // The sink keeps a reference to log_, so what the router logs during a test can be read back
  // from memory. The json format matters because LogLines parses each line; the info level lets
  // the access-log lines through.
  void SetUp() override {
    logger::Setup("info", "json", std::make_shared<spdlog::sinks::ostream_sink_mt>(log_));
  }
  // Runs before the fixture and its log_ are destroyed. Without it the process logger would keep a
  // sink that refers to a dead stream, and the next log call could write into it.
  void TearDown() override {
    logger::Setup("info", "text", std::make_shared<spdlog::sinks::stdout_sink_mt>());
  }

  // Flushes before reading, so that buffered lines are in log_, then parses the text line by line.
  // A line that is not JSON fails the test and is left out, so callers can index the returned
  // values as parsed JSON.
  std::vector<json> LogLines() const {
    logger::Flush();
    std::vector<json> lines;
    std::istringstream in(log_.str());
    std::string line;
    while (std::getline(in, line)) {
      // The false argument turns parse exceptions off: bad input gives a discarded value, which
      // the next two lines report and skip.
      json parsed = json::parse(line, nullptr, false);
      EXPECT_FALSE(parsed.is_discarded()) << line;
      if (!parsed.is_discarded()) lines.push_back(std::move(parsed));
    }
    return lines;
  }
  // Filters by the start of the message, because some messages go on with varying text such as the
  // timing or the failure. An empty result means no such line was logged since log_ was last
  // cleared.
  std::vector<json> LinesStartingWith(const std::string& prefix) const {
    std::vector<json> found;
    for (const json& line : LogLines()) {
      // rfind with position 0 can match only at the start, so this is a prefix test. A line
      // without msg counts as an empty message and matches no non-empty prefix.
      if (line.value("msg", "").rfind(prefix, 0) == 0) found.push_back(line);
    }
    return found;
  }

  // A router with the global chain in its documented order.
  static void UseGlobalSteps(router::Router& router) {
    // Earlier steps wrap later ones. Recover sits inside the first two, so a 500 still has its
    // content type and debug-id, and outside HTTPStatLogger, so an exception leaves the logger
    // before it writes its line. Swapping those two would break the recovery test, which expects
    // no access-log line for a failed request.
    router.Use(middleware::JsonAPI());
    router.Use(middleware::CorrelationID());
    router.Use(middleware::Recover());
    router.Use(middleware::HTTPStatLogger());
    router.Use(middleware::PopulateContext());
  }

  // Takes the request by value because the steps and handlers receive it as a mutable reference.
  // Each call starts from a new response, so nothing carries over between two requests sent to the
  // same router.
  static http::Response Send(const router::Router& router, http::Request request) {
    http::Response response;
    router.Dispatch(request, response);
    return response;
  }

  // Grows over the whole test. Tests that count lines for several requests empty it with str("")
  // first, otherwise the lines of earlier cases would be counted again.
  std::ostringstream log_;
};

// Builds the routes through NewRouter instead of UseGlobalSteps, so the chain under test is the
// one NewRouter installs. Just the health handler and the two guards are set, and the tests send
// this router nothing but GET /health.
std::unique_ptr<router::Router> RealRouter() {
  router::Handlers handlers;
  handlers.health = std::make_shared<handler::HealthHandler>();
  // No test here reaches a guarded route or the sign-up, so the guards need no
  // service and no limiter.
  handlers.auth_middleware = std::make_shared<middleware::AuthMiddleware>(nullptr, nullptr);
  handlers.idempotency = std::make_shared<middleware::IdempotencyMiddleware>(nullptr, nullptr);
  return router::NewRouter(handlers);
}

TEST_F(PipelineTest, CorrelationIdIsGeneratedWhenAbsentAndEchoedWhenGiven) {
  const auto router = RealRouter();

  const http::Response generated = Send(*router, MakeRequest("GET", "/health"));
  const std::string id(generated.headers.Get("debug-id"));
  // Fatal on purpose: the checks below index positions 14 and 19, which need the full 36
  // characters.
  ASSERT_EQ(id.size(), 36u);
  const auto parsed = util::Uuid::Parse(id);
  ASSERT_TRUE(parsed.has_value()) << id;
  // In the 8-4-4-4-12 layout, index 14 follows 8+1+4+1 characters and is the version digit, 4 for
  // a random UUID. Index 19 comes five later and holds the variant, which must be 8, 9, a or b;
  // searching for that one character in "89ab" tests membership.
  EXPECT_EQ(id[14], '4') << id;
  EXPECT_THAT(std::string("89ab"), testing::HasSubstr(std::string(1, id[19]))) << id;

  // A second request without the header must get a different id, which rules out one id made per
  // router or per process.
  const http::Response another = Send(*router, MakeRequest("GET", "/health"));
  EXPECT_NE(another.headers.Get("debug-id"), id);

  // A given id comes back unchanged even when it is no UUID, and the header is found in either
  // letter case.
  const struct {
    const char* header_name;
    const char* value;
  } given[] = {{"debug-id", "abc"}, {"Debug-ID", "not a uuid at all"}};
  for (const auto& g : given) {
    const http::Response echoed =
        Send(*router, MakeRequest("GET", "/health", {{g.header_name, g.value}}));
    EXPECT_EQ(echoed.headers.Get("debug-id"), g.value);
  }
}

TEST_F(PipelineTest, EveryAnswerIsJsonExcept404) {
  router::Router router;
  UseGlobalSteps(router);
  // The handler sets no content type, so the application/json seen below can only come from the
  // global steps.
  router.Handle("GET", "/x", {},
                [](http::Request&, http::Response& response) { response.body = "{}"; });

  const http::Response ok = Send(router, MakeRequest("GET", "/x"));
  EXPECT_EQ(ok.headers.Get("Content-Type"), "application/json");

  // No route matches /nope. The plain-text type has to replace the JSON type that the first global
  // step gives to other answers.
  const http::Response missing =
      Send(router, MakeRequest("GET", "/nope", {{"debug-id", "corr-404"}}));
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.headers.Get("Content-Type"), "text/plain");
  EXPECT_EQ(missing.body, "404 page not found");
  // The global steps ran for it.
  EXPECT_EQ(missing.headers.Get("debug-id"), "corr-404");
}

TEST_F(PipelineTest, HealthAnswersWithoutAccessLogLine) {
  const auto router = RealRouter();
  const http::Response response =
      Send(*router, MakeRequest("GET", "/health", {{"debug-id", "h-1"}}));
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.headers.Get("Content-Type"), "application/json");
  EXPECT_EQ(response.body, R"({"status":"Healthy!!"})");

  // The absence of an access line proves something only if logging was captured at all; the health
  // line required just below shows that it was.
  EXPECT_TRUE(LinesStartingWith("CompletedHTTPRequest").empty()) << log_.str();
  const std::vector<json> health = LinesStartingWith("Health Check success");
  ASSERT_EQ(health.size(), 1u) << log_.str();
  EXPECT_EQ(health[0]["level"], "info");
  EXPECT_EQ(health[0]["Method"], "healthCheck");
  EXPECT_EQ(health[0]["CorrelationID"], "h-1");
}

TEST_F(PipelineTest, OneAccessLogLinePerRequestWithSortedStats) {
  router::Router router;
  UseGlobalSteps(router);
  router.Handle("GET", "/ok", {},
                [](http::Request&, http::Response& response) { response.status = 200; });
  router.Handle("POST", "/made", {},
                [](http::Request&, http::Response& response) { response.status = 201; });
  router.Handle("GET", "/denied", {},
                [](http::Request&, http::Response& response) { response.status = 401; });
  // Registered without a trailing slash. The request for /slash/ in the table is answered with a
  // 301, and its log line keeps the path as the client sent it, slash included.
  router.Handle("GET", "/slash", {}, [](http::Request&, http::Response&) {});

  // The first row has no route, so a 404 must be logged as well. The query is expected in raw
  // form: c=%20 stays encoded and is not turned into a space.
  const struct {
    const char* method;
    const char* target;
    const char* path;
    const char* query;
    int status;
    const char* status_text;
  } cases[] = {
      {"GET", "/x?a=1", "/x", "a=1", 404, "Not Found"},
      {"GET", "/ok", "/ok", "", 200, "OK"},
      {"POST", "/made?b=2&c=%20", "/made", "b=2&c=%20", 201, "Created"},
      {"GET", "/denied", "/denied", "", 401, "Unauthorized"},
      {"GET", "/slash/", "/slash/", "", 301, "Moved Permanently"},
  };
  for (const auto& c : cases) {
    // Starts each case with an empty log, so that exactly one line can be demanded for one
    // request.
    log_.str("");
    const http::Response response =
        Send(router, MakeRequest(c.method, c.target, {{"debug-id", "corr-7"}, {"x-appid", "pos"}}));
    const std::vector<json> lines = LinesStartingWith("CompletedHTTPRequest");
    ASSERT_EQ(lines.size(), 1u) << c.target << "\n" << log_.str();
    const json& line = lines[0];
    EXPECT_EQ(response.status, c.status);
    // The paths and queries hold no regex metacharacters.
    const std::regex shape("CompletedHTTPRequest map\\[RequestMethod:" + std::string(c.method) +
                           " RequestPath:" + c.path + " RequestURLQueryParam:" + c.query +
                           " ResponseStatusCode:" + std::to_string(c.status) +
                           " ResponseStatusText:" + c.status_text +
                           " ResponseTimeTaken:[0-9]+\\.[0-9]{6}\\]");
    const std::string msg = line["msg"];
    EXPECT_TRUE(std::regex_match(msg, shape)) << msg;
    EXPECT_EQ(line["level"], "info");
    EXPECT_EQ(line["Method"], "HTTPStatLogger");
    EXPECT_EQ(line["CorrelationID"], "corr-7");
    EXPECT_EQ(line["AppID"], "pos");
  }
}

TEST_F(PipelineTest, NoAccessLogLineBelowInfo) {
  // Replaces the logger from SetUp with one at error level on the same stream. TearDown puts the
  // usual one back, so the higher level does not reach later tests.
  logger::Setup("error", "json", std::make_shared<spdlog::sinks::ostream_sink_mt>(log_));
  router::Router router;
  UseGlobalSteps(router);
  Send(router, MakeRequest("GET", "/x"));
  // log_ is read directly here and not through LogLines, so the flush has to be done by hand.
  // Without it a line still in a buffer could go unnoticed and the test would pass wrongly.
  logger::Flush();
  EXPECT_EQ(log_.str(), "");
}

TEST_F(PipelineTest, RecoverTurnsAnEscapedFailureInto900AndKeepsServing) {
  // Covers an exception thrown by the handler, one thrown inside the standard library, and a
  // thrown int, which has no what() and therefore gets a fixed message.
  const struct {
    const char* name;
    http::HandlerFunc failing;
    const char* message;
  } cases[] = {
      {"runtime_error",
       [](http::Request&, http::Response&) { throw std::runtime_error("kitchen printer on fire"); },
       "kitchen printer on fire"},
      {"out of range",
       [](http::Request&, http::Response&) {
         // at(3) on a vector of size 0 throws std::out_of_range. The text expected for it is the
         // wording of libstdc++, so this row depends on that standard library.
         const std::vector<int> empty;
         (void)empty.at(3);
       },
       "vector::_M_range_check"},
      {"not an exception", [](http::Request&, http::Response&) { throw 42; }, "unknown failure"},
  };
  for (const auto& c : cases) {
    log_.str("");
    router::Router router;
    UseGlobalSteps(router);
    // Writes a body before failing to show that recovery replaces it: if "partial" stayed in front
    // of the error, the body would not parse as JSON. Capturing c by reference works because the
    // router is destroyed at the end of the same loop pass.
    router.Handle("GET", "/boom", {}, [&c](http::Request& request, http::Response& response) {
      response.body = "partial";
      c.failing(request, response);
    });
    router.Handle("GET", "/fine", {}, [](http::Request&, http::Response& response) {
      response.status = 200;
      response.body = R"({"ok":true})";
    });

    const http::Response failed =
        Send(router, MakeRequest("GET", "/boom?x=1", {{"debug-id", "d-500"}}));
    EXPECT_EQ(failed.status, 500) << c.name;
    EXPECT_EQ(failed.headers.Get("Content-Type"), "application/json") << c.name;
    EXPECT_EQ(failed.headers.Get("debug-id"), "d-500") << c.name;
    // Parsed without exceptions and followed by fatal checks, so a wrong body ends the test with a
    // message before anything is indexed.
    const json body = json::parse(failed.body, nullptr, false);
    ASSERT_FALSE(body.is_discarded()) << c.name << ": " << failed.body;
    EXPECT_EQ(body["success"], false) << c.name;
    EXPECT_TRUE(body["data"].is_null()) << c.name;
    ASSERT_TRUE(body["errors"].is_array()) << c.name;
    ASSERT_EQ(body["errors"].size(), 1u) << c.name;
    EXPECT_EQ(body["errors"][0]["code"], "900") << c.name;
    EXPECT_EQ(body["errors"][0]["entity"], "") << c.name;
    // Carries the failure message and then the stack frames, so the test looks for a substring and
    // counts line breaks. At least three are needed, as the comparison is greater than 2.
    const std::string cause = body["errors"][0]["cause"];
    EXPECT_THAT(cause, testing::HasSubstr(c.message)) << c.name;
    // The message is followed by the frames of the failing call chain.
    EXPECT_GT(std::count(cause.begin(), cause.end(), '\n'), 2) << c.name << ": " << cause;

    // The exception passes through the access logger before Recover catches it, so the error line
    // is the sole record of this request.
    EXPECT_TRUE(LinesStartingWith("CompletedHTTPRequest").empty()) << c.name << "\n" << log_.str();
    const std::vector<json> recovered = LinesStartingWith("Recovered from panic");
    ASSERT_EQ(recovered.size(), 1u) << c.name << "\n" << log_.str();
    EXPECT_EQ(recovered[0]["level"], "error") << c.name;
    EXPECT_THAT(recovered[0]["msg"].get<std::string>(), testing::HasSubstr(c.message)) << c.name;

    // The same router answers the next request normally, with its access-log line.
    log_.str("");
    const http::Response next = Send(router, MakeRequest("GET", "/fine"));
    EXPECT_EQ(next.status, 200) << c.name;
    EXPECT_EQ(next.body, R"({"ok":true})") << c.name;
    EXPECT_EQ(LinesStartingWith("CompletedHTTPRequest").size(), 1u) << c.name;
  }
}

TEST_F(PipelineTest, RecoverCatchesFailuresOfGuards) {
  router::Router router;
  UseGlobalSteps(router);
  // Never calls next, and the handler behind it is empty, so a 500 can come from nowhere but the
  // guard. This shows that Recover covers steps of a group as well as handlers.
  const http::Middleware failing_guard = [](http::Request&, http::Response&, const http::Next&) {
    throw std::logic_error("guard broke");
  };
  router.Group("/api", {failing_guard}).GET("/x", [](http::Request&, http::Response&) {});
  const http::Response response = Send(router, MakeRequest("GET", "/api/x"));
  EXPECT_EQ(response.status, 500);
  EXPECT_THAT(response.body, testing::HasSubstr("guard broke"));
}

TEST_F(PipelineTest, AHandlerMountedWithoutTheGuardHasNoCallerAndFailsLoudly) {
  router::Router router;
  UseGlobalSteps(router);
  // Set after the call to caller(), so it stays false if that call throws. The 500 and its message
  // then show that the handler was reached and failed there, not that the route was missing.
  bool ran_on = false;
  // A client's organization header must not stand in for the missing caller.
  router.Group("/api").GET("/orders", [&](http::Request& request, http::Response&) {
    (void)request.context.caller();
    ran_on = true;
  });
  const http::Response response =
      Send(router, MakeRequest("GET", "/api/orders",
                               {{"x_organization_id", "00000000-0000-0000-0000-000000000000"}}));
  EXPECT_FALSE(ran_on);
  EXPECT_EQ(response.status, 500);
  EXPECT_THAT(response.body, testing::HasSubstr("mounted without RequireAuth"));
}

// Offers one route whose handler stores the caller record built from the request context. No guard
// is mounted, so the record shows what the headers alone produce.
class ContextCapture : public PipelineTest {
 protected:
  ContextCapture() {
    UseGlobalSteps(router_);
    router_.Handle("POST", "/api/v1/organizations", {},
                   [this](http::Request& request, http::Response&) {
                     // Saved in the fixture because the request, and the context inside it, is
                     // gone once Send returns.
                     info_ = appcontext::FromGinContext(request.context);
                   });
  }
  appcontext::ContextInfo Capture(const std::vector<std::pair<std::string, std::string>>& headers) {
    // Cleared first, so a request that never reaches the handler yields an empty record instead of
    // the values of an earlier call. This matters in tests that call Capture in a loop.
    info_ = {};
    Send(router_, MakeRequest("POST", "/api/v1/organizations", headers));
    return info_;
  }

  router::Router router_;
  appcontext::ContextInfo info_;
};

TEST_F(ContextCapture, ClientHeadersInAnyLetterCase) {
  // Written in lower case while the header below is sent in upper case: the id is parsed and
  // printed again, not passed on as text.
  const std::string org = "3f2b8c1e-9a4d-4e6f-8b7a-1c2d3e4f5a6b";
  const appcontext::ContextInfo info = Capture({
      {"X-APPID", "pos-app"},
      {"x-AppVersion", "1.2.3"},
      {"x-apptype", "cashier"},
      {"X_Organization_ID", "3F2B8C1E-9A4D-4E6F-8B7A-1C2D3E4F5A6B"},
      {"X_OWNER_ID", "outlet-text-not-a-uuid"},
      {"x-deviceos", "android"},
      {"x-PLATFORM", "mobile"},
      {"X-User-Locale", "id-ID"},
      {"debug-id", "corr-ctx"},
  });
  EXPECT_EQ(info.CorrelationID, "corr-ctx");
  EXPECT_EQ(info.AppID, "pos-app");
  EXPECT_EQ(info.AppVersion, "1.2.3");
  EXPECT_EQ(info.AppType, "cashier");
  EXPECT_EQ(info.OrganizationID.ToString(), org);
  // Unlike the organization, the outlet is kept as plain text, so a value that is no UUID
  // survives.
  EXPECT_EQ(info.OutletID, "outlet-text-not-a-uuid");
  EXPECT_EQ(info.DeviceOS, "android");
  EXPECT_EQ(info.Platform, "mobile");
  EXPECT_EQ(info.UserLocale, "id-ID");
  // No header fills the user id or the role; with no guard in the chain both stay empty.
  EXPECT_TRUE(info.UserID.IsNil());
  EXPECT_EQ(info.UserRole, "");
}

TEST_F(ContextCapture, AbsentOrMisspelledHeadersGiveEmptyValues) {
  // Dashes are not underscores: these names are not the ones asked for.
  const appcontext::ContextInfo info = Capture({
      {"x-organization-id", "3f2b8c1e-9a4d-4e6f-8b7a-1c2d3e4f5a6b"},
      {"x-owner-id", "o-1"},
  });
  EXPECT_TRUE(info.OrganizationID.IsNil());
  EXPECT_EQ(info.OutletID, "");
  EXPECT_EQ(info.AppID, "");
  EXPECT_EQ(info.AppVersion, "");
  EXPECT_EQ(info.AppType, "");
  EXPECT_EQ(info.DeviceOS, "");
  EXPECT_EQ(info.Platform, "");
  EXPECT_EQ(info.UserLocale, "");
  EXPECT_EQ(info.CorrelationID.size(), 36u);  // generated
}

TEST_F(ContextCapture, OrganizationHeaderThatIsNoUuidGivesTheNilUuid) {
  // The second text has the right 32 digits but no dashes, and the last has the right length but
  // ends in a letter that is not hexadecimal. Neither is repaired or refused with an error; the
  // request goes on with the nil UUID.
  for (const char* text : {"not-a-uuid", "3f2b8c1e9a4d4e6f8b7a1c2d3e4f5a6b", "",
                           "00000000-0000-0000-0000-00000000000g"}) {
    const appcontext::ContextInfo info = Capture({{"x_organization_id", text}});
    EXPECT_TRUE(info.OrganizationID.IsNil()) << text;
    EXPECT_EQ(info.OrganizationID, util::Uuid{}) << text;
  }
}

TEST_F(ContextCapture, LocaleRule) {
  // The order is x-user-locale, accept-language, locale, and an empty value counts as absent. In
  // the second row the empty first header gives way to accept-language, which is taken whole with
  // its q weights and not reduced to "en-US".
  const struct {
    std::vector<std::pair<std::string, std::string>> headers;
    const char* locale;
  } cases[] = {
      {{{"x-user-locale", "id-ID"}, {"accept-language", "en-US"}, {"locale", "fr"}}, "id-ID"},
      {{{"x-user-locale", ""}, {"Accept-Language", "en-US,en;q=0.9,fr;q=0.8"}, {"locale", "fr"}},
       "en-US,en;q=0.9,fr;q=0.8"},
      {{{"accept-language", ""}, {"Locale", "fr"}}, "fr"},
      {{{"locale", "de"}}, "de"},
      {{}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Capture(c.headers).UserLocale, c.locale);
  }
}

TEST_F(ContextCapture, AccessLogCarriesTheRequestFields) {
  // The returned record is ignored; the request is sent for the log line it leaves behind.
  Capture({{"debug-id", "corr-f"},
           {"x_organization_id", "3f2b8c1e-9a4d-4e6f-8b7a-1c2d3e4f5a6b"},
           {"x_owner_id", "o-1"},
           {"X-Platform", "web"}});
  const std::vector<json> lines = LinesStartingWith("CompletedHTTPRequest");
  ASSERT_EQ(lines.size(), 1u) << log_.str();
  const json& line = lines[0];
  EXPECT_EQ(line["CorrelationID"], "corr-f");
  EXPECT_EQ(line["OrganizationIDKey"], "3f2b8c1e-9a4d-4e6f-8b7a-1c2d3e4f5a6b");
  EXPECT_EQ(line["OutletID"], "o-1");
  EXPECT_EQ(line["platform"], "web");
  // The two user fields differ when there is no caller: UserID is present but empty, while
  // userRole is left out altogether.
  EXPECT_EQ(line["UserID"], "");
  EXPECT_FALSE(line.contains("userRole"));
}

}  // namespace
