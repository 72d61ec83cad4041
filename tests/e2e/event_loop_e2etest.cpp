// One event-loop thread serves every connection: a request that waits (for a
// row lock, a hung database, a password hash) must hold up no other request.
// Each test starts a server with `threads: 1`, where a blocked thread would show.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "internal/db/statement.h"
#include "tests/support/api_fixture.h"
#include "tests/support/catalogue_fixture.h"
#include "tests/support/concurrency.h"
#include "tests/support/http_client.h"
#include "tests/support/pg_fixture.h"
#include "tests/support/server_process.h"
#include "tests/support/test_env.h"

namespace {

using testsupport::HttpAnswer;
using testsupport::RawConnection;
using testsupport::ServerProcess;
using testsupport::ServerSettings;

using Replacements = std::vector<std::pair<std::string, std::string>>;

// The pool lines of the generated configuration.
const char kPoolLines[] =
    "  max-idle-connections-in-second: 4\n  max-open-connections-in-second: 8\n";

// A pool of `connections` connections, all kept while idle, and further
// `postgresql:` settings.
std::string PoolLines(int connections, const std::string& more) {
  const std::string count = std::to_string(connections);
  return "  max-idle-connections-in-second: " + count +
         "\n  max-open-connections-in-second: " + count + "\n" + more;
}

// Client time-outs: an answer that does not come within them is a hang. The
// one for /health is below how long the pool waits for a hung database.
constexpr int kHealthTimeoutMs = 2'000;
constexpr int kAnswerTimeoutMs = 15'000;

// A request as bytes on the wire; a body is JSON.
std::string RawRequest(const std::string& method, const std::string& path,
                       const std::string& token = {}, const std::string& body = {}) {
  std::string text = method + " " + path + " HTTP/1.1\r\nHost: localhost\r\n";
  if (!token.empty()) text += "Authorization: Bearer " + token + "\r\n";
  if (!body.empty()) {
    text +=
        "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  }
  return text + "\r\n" + body;
}

// The status code of an answer's text ("HTTP/1.1 200 OK..."); 0 when none came.
long StatusOf(const std::string& answer) {
  if (answer.rfind("HTTP/1.1 ", 0) != 0 || answer.size() < 12) return 0;
  return std::stol(answer.substr(9, 3));
}

// Sends request on a new connection and waits at most timeout_ms for the
// answer; status 0 (and the text so far as body) when it did not come.
HttpAnswer RawCall(unsigned short port, const std::string& request, int timeout_ms) {
  RawConnection connection(port);
  HttpAnswer answer;
  if (!connection.Send(request)) return answer;
  const std::string text = connection.ReadResponse(timeout_ms);
  answer.status = StatusOf(text);
  answer.body = text;
  return answer;
}

bool Succeeded(const HttpAnswer& answer) { return answer.status >= 200 && answer.status < 300; }

// The coroutine stacks process pid maps: read-write regions of at least the
// stack size (256 KiB) right above a page that no access may touch, its
// guard. The kernel joins a stack to the allocator's read-write region just
// above it, when there is one, so a region may be larger; the threads' own
// stacks (8 MiB) are not counted.
int CoroutineStacks(pid_t pid) {
  constexpr unsigned long kStackBytes = 256 * 1024;
  constexpr unsigned long kThreadStackBytes = 8 * 1024 * 1024;
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  int stacks = 0;
  unsigned long guard_end = 0;
  for (std::string line; std::getline(maps, line);) {
    unsigned long start = 0;
    unsigned long end = 0;
    char perms[5] = {};
    if (std::sscanf(line.c_str(), "%lx-%lx %4s", &start, &end, perms) != 3) continue;
    const std::string access(perms);
    if (access == "---p") {
      guard_end = end;
      continue;
    }
    const unsigned long size = end - start;
    if (access == "rw-p" && start == guard_end && size >= kStackBytes && size < kThreadStackBytes) {
      ++stacks;
    }
    guard_end = 0;
  }
  return stacks;
}

// Processes stopped with SIGSTOP, continued again however the test leaves,
// so the shared test database is never left with stopped backends.
class StoppedProcesses {
 public:
  StoppedProcesses() = default;
  ~StoppedProcesses() { ContinueAll(); }
  StoppedProcesses(const StoppedProcesses&) = delete;
  StoppedProcesses& operator=(const StoppedProcesses&) = delete;

  // False, with errno set, when pid cannot be stopped.
  bool Stop(pid_t pid) {
    if (kill(pid, SIGSTOP) != 0) return false;
    stopped_.push_back(pid);
    return true;
  }
  void ContinueAll() {
    for (const pid_t pid : stopped_) kill(pid, SIGCONT);
    stopped_.clear();
  }

 private:
  std::vector<pid_t> stopped_;
};

class EventLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    POS_REQUIRE_ENV("POS_SERVER_BIN");
    POS_REQUIRE_ENV("POS_TEST_PG_PORT");
    const auto& opened = testsupport::SharedPg();
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    db_ = *opened;
    tenant_ = testsupport::SeedTenant(*db_);
    admin_ = testsupport::SeedUser(*db_, tenant_.organization_id, "admin");
  }

  // Starts this test's server with one event-loop thread and the given
  // further changes to its configuration, and signs the admin in.
  void StartServer(Replacements replacements = {}) {
    ServerSettings settings;
    settings.replacements = {{"postgresql:\n", "  threads: 1\npostgresql:\n"}};
    settings.replacements.insert(settings.replacements.end(), replacements.begin(),
                                 replacements.end());
    server_ = std::make_unique<ServerProcess>(settings);
    server_->Start();
    token_ = testsupport::Login(server_->Client(), admin_.email, admin_.password);
  }

  std::string OutletPath() const {
    return "/api/v1/outlets/detail/" + tenant_.outlet_id.ToString();
  }
  static std::string RenameBody() { return R"({"name": "Renamed"})"; }

  // An authenticated request through the HTTP client.
  HttpAnswer Call(const std::string& method, const std::string& path,
                  const std::string& body = {}) const {
    return server_->Client().Send(method, path, body, testsupport::Bearer(token_));
  }
  // GET /health on a new connection: the accept and the answer both need the loop.
  HttpAnswer Health() const {
    return RawCall(server_->port(), RawRequest("GET", "/health"), kHealthTimeoutMs);
  }

  util::Status LockOutlet(db::Executor& tx) const {
    return db::ExecOnly(tx, "SELECT id FROM outlets WHERE id = $1 FOR UPDATE",
                        {db::P(tenant_.outlet_id)});
  }

  // The server's database sessions carry its process id in their application name.
  std::string SessionName() const { return "pos-server/" + std::to_string(server_->pid()); }

  // Waits until a session of the server waits for a lock the backend holder
  // holds (false after 20 seconds).
  bool ServerWaitsFor(std::int64_t holder) const {
    return testsupport::WaitUntil(
        [&] {
          const util::Result<std::int64_t> waiting = db::QueryCount(
              *db_,
              "SELECT COUNT(*) AS count FROM pg_stat_activity WHERE application_name = $1 "
              "AND wait_event_type = 'Lock' AND $2 = ANY(pg_blocking_pids(pid))",
              {db::P(SessionName()), db::P(holder)});
          return waiting.ok() && *waiting > 0;
        },
        std::chrono::seconds(20));
  }

  // The process ids of the server's database sessions.
  std::vector<pid_t> ServerBackends() const {
    const util::Result<db::Rows> rows = db_->Exec(
        "SELECT pid FROM pg_stat_activity WHERE application_name = $1", {db::P(SessionName())});
    EXPECT_TRUE(rows.ok()) << rows.error().message;
    std::vector<pid_t> pids;
    if (!rows.ok()) return pids;
    for (std::size_t i = 0; i < rows->size(); ++i) {
      pids.push_back(static_cast<pid_t>((*rows)[i].Int("pid")));
    }
    return pids;
  }

  std::shared_ptr<db::PostgresDatabase> db_;
  testsupport::SeededTenant tenant_;
  testsupport::SeededUser admin_;
  std::unique_ptr<ServerProcess> server_;
  std::string token_;
};

TEST_F(EventLoopTest, AStatementWaitingForALockHoldsUpNoOtherRequest) {
  StartServer();
  HttpAnswer renamed;
  std::atomic<bool> rename_answered{false};
  std::thread renamer;
  const util::Status held = db_->InTransaction([&](db::Executor& tx) -> util::Status {
    if (util::Status locked = LockOutlet(tx); !locked.ok()) return locked;
    renamer = std::thread([&] {
      renamed = Call("PUT", OutletPath(), RenameBody());
      rename_answered = true;
    });
    EXPECT_TRUE(ServerWaitsFor(testsupport::BackendPid(tx))) << "the update never waited";
    EXPECT_EQ(Health().status, 200);
    EXPECT_EQ(Call("GET", OutletPath()).status, 200);
    EXPECT_FALSE(rename_answered) << "the update went past the lock";
    return util::Ok();
  });
  if (renamer.joinable()) renamer.join();
  ASSERT_TRUE(held.ok()) << held.error().message;
  EXPECT_EQ(renamed.status, 200) << renamed.body;
  EXPECT_EQ(Call("GET", OutletPath()).Json()["data"]["name"], "Renamed");
}

TEST_F(EventLoopTest, AClientGoneMidStatementGivesItsConnectionBack) {
  // One connection: were it lost, every later request would find none.
  StartServer({{kPoolLines, PoolLines(1, "  connection-wait-timeout-in-millisecond: 2000\n")}});
  const util::Status held = db_->InTransaction([&](db::Executor& tx) -> util::Status {
    if (util::Status locked = LockOutlet(tx); !locked.ok()) return locked;
    RawConnection client(server_->port());
    EXPECT_TRUE(client.Send(RawRequest("PUT", OutletPath(), token_, RenameBody())));
    EXPECT_TRUE(ServerWaitsFor(testsupport::BackendPid(tx))) << "the update never waited";
    return util::Ok();  // the client hangs up before the lock goes
  });
  ASSERT_TRUE(held.ok()) << held.error().message;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("request " + std::to_string(i));
    const HttpAnswer answer = Call("GET", OutletPath());
    EXPECT_EQ(answer.status, 200) << answer.body;
  }
}

TEST_F(EventLoopTest, AHungDatabaseIsAnsweredAndHealthStaysUp) {
  // The pool keeps every connection it opens, so the server's sessions are
  // exactly its idle connections once no request runs.
  constexpr int kConnections = 4;
  StartServer({{kPoolLines, PoolLines(kConnections,
                                      "  statement-timeout-in-millisecond: 1000\n"
                                      "  connection-wait-timeout-in-millisecond: 2000\n")}});
  const auto read_outlet = [&](int) { return Call("GET", OutletPath()); };
  for (const HttpAnswer& answer : testsupport::SendAtOnce(kConnections, read_outlet)) {
    ASSERT_EQ(answer.status, 200) << answer.body;
  }
  const std::vector<pid_t> backends = ServerBackends();
  ASSERT_FALSE(backends.empty());

  StoppedProcesses stopped;
  for (const pid_t pid : backends) {
    if (stopped.Stop(pid)) continue;
    if (errno == EPERM) {
      GTEST_SKIP() << "stopping the server's PostgreSQL backends needs root or the postgres user";
    }
    FAIL() << "SIGSTOP of backend " << pid << ": " << std::strerror(errno);
  }

  // As many reads as stopped connections: each gets one, none opens a new one.
  const std::string read = RawRequest("GET", OutletPath(), token_);
  std::future<std::vector<HttpAnswer>> hung_reads = std::async(std::launch::async, [&] {
    return testsupport::SendAtOnce(static_cast<int>(backends.size()), [&](int) {
      return RawCall(server_->port(), read, kAnswerTimeoutMs);
    });
  });
  // A loop held by a hung statement would leave these unanswered for seconds.
  do {
    EXPECT_EQ(Health().status, 200);
  } while (hung_reads.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready);
  for (const HttpAnswer& answer : hung_reads.get()) {
    EXPECT_NE(answer.status, 0) << "no answer within " << kAnswerTimeoutMs << " ms";
    EXPECT_FALSE(Succeeded(answer)) << answer.body;
  }

  stopped.ContinueAll();
  // The pool dropped the connections that did not answer and opens new ones.
  for (int round = 0; round < 2; ++round) {
    for (const HttpAnswer& answer : testsupport::SendAtOnce(kConnections, read_outlet)) {
      EXPECT_EQ(answer.status, 200) << answer.body;
    }
  }
}

TEST_F(EventLoopTest, ASignInFloodLeavesRoomForNewConnections) {
  // Without the brake on failed sign-ins, every sign-in of the flood is hashed.
  StartServer({{"jwt:\n", "auth:\n  failed-sign-ins-per-email-per-minute: 0\njwt:\n"}});
  constexpr int kFloodConnections = 64;
  constexpr int kProbes = 30;
  const nlohmann::ordered_json wrong = {{"email", admin_.email}, {"password", "not-the-password"}};
  const std::string sign_in = RawRequest("POST", "/api/v1/auth/login", {}, wrong.dump());
  std::atomic<bool> stop{false};
  std::atomic<int> refused{0};
  std::atomic<int> unexpected{0};
  std::vector<std::thread> flood;
  for (int i = 0; i < kFloodConnections; ++i) {
    flood.emplace_back([&] {
      RawConnection connection(server_->port());  // kept alive for the whole flood
      while (!stop) {
        const bool sent = connection.Send(sign_in);
        if (!sent || StatusOf(connection.ReadResponse(kAnswerTimeoutMs)) != 401) {
          ++unexpected;
          return;
        }
        ++refused;
      }
    });
  }
  // A new client every 100 ms or so, for about 3 s of flood.
  for (int probe = 0; probe < kProbes; ++probe) {
    const HttpAnswer answer = Health();
    EXPECT_EQ(answer.status, 200) << "probe " << probe << ": " << answer.body;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  stop = true;
  for (std::thread& thread : flood) thread.join();
  EXPECT_GT(refused, 0) << "the flood never got an answer";
  EXPECT_EQ(unexpected, 0) << "flood connections that lost their answer";
}

TEST_F(EventLoopTest, TheCoroutineStacksOfABurstGoBackOnceItIsOver) {
  // Requests held at once behind a locked row each keep a stack; soon after
  // they are answered, only the loop's small cache of free stacks remains.
  constexpr int kHeld = 40;
  constexpr int kKeptIdle = 8;  // free stacks a loop keeps between bursts
  StartServer();
  const pid_t pid = server_->pid();
  std::vector<std::unique_ptr<RawConnection>> clients;
  const util::Status held = db_->InTransaction([&](db::Executor& tx) -> util::Status {
    if (util::Status locked = LockOutlet(tx); !locked.ok()) return locked;
    for (int i = 0; i < kHeld; ++i) {
      clients.push_back(std::make_unique<RawConnection>(server_->port()));
      EXPECT_TRUE(clients.back()->Send(RawRequest("PUT", OutletPath(), token_, RenameBody())));
    }
    EXPECT_TRUE(testsupport::WaitUntil([&] { return CoroutineStacks(pid) >= kHeld; },
                                       std::chrono::seconds(20)))
        << "only " << CoroutineStacks(pid) << " stacks for " << kHeld << " held requests";
    return util::Ok();
  });
  ASSERT_TRUE(held.ok()) << held.error().message;
  for (const auto& client : clients) {
    EXPECT_EQ(StatusOf(client->ReadResponse(kAnswerTimeoutMs)), 200);
  }
  EXPECT_TRUE(testsupport::WaitUntil([&] { return CoroutineStacks(pid) <= kKeptIdle; },
                                     std::chrono::seconds(20)))
      << CoroutineStacks(pid) << " stacks stayed";
}

TEST_F(EventLoopTest, AResultFarLargerThanASocketBufferIsReadWhole) {
  // About 1.6 MB of rows for one list, read in many pieces through the loop's
  // waits on the pooled sockets (which report new input only), several lists at once.
  constexpr int kProducts = 40;
  constexpr std::size_t kDescriptionLength = 40'000;
  const util::Uuid category = testsupport::SeedCategory(*db_, tenant_.organization_id);
  std::map<std::string, std::string> descriptions;  // by product id
  for (int i = 0; i < kProducts; ++i) {
    const util::Uuid id = util::Uuid::NewV4();
    std::string description = "product " + std::to_string(i) + ": " +
                              std::string(kDescriptionLength, static_cast<char>('a' + i % 26));
    const util::Status inserted = db::ExecOnly(
        *db_,
        "INSERT INTO products (id, organization_id, category_id, name, description, price) "
        "VALUES ($1, $2, $3, $4, $5, 1)",
        {db::P(id), db::P(tenant_.organization_id), db::P(category),
         db::P("Long description " + std::to_string(i)), db::P(description)});
    ASSERT_TRUE(inserted.ok()) << inserted.error().message;
    descriptions[id.ToString()] = std::move(description);
  }
  StartServer();
  const auto list = [&](int) { return Call("GET", "/api/v1/products?limit=100"); };
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (const HttpAnswer& answer : testsupport::SendAtOnce(4, list)) {
      ASSERT_EQ(answer.status, 200) << answer.body.substr(0, 500);
      const nlohmann::ordered_json products = answer.Json()["data"]["products"];
      ASSERT_EQ(products.size(), descriptions.size());
      for (const nlohmann::ordered_json& product : products) {
        const std::string id = product["id"];
        const auto expected = descriptions.find(id);
        ASSERT_NE(expected, descriptions.end()) << "unknown product " << id;
        const std::string description = product["description"];
        EXPECT_EQ(description.size(), expected->second.size()) << id;
        EXPECT_TRUE(description == expected->second) << "description of " << id << " differs";
      }
    }
  }
}

}  // namespace
