/*
 * Starts server processes with chosen settings and checks how they come up, refuse to start, log
 * and shut down. A test fills ServerSettings, builds a ServerProcess from it, may alter the work
 * directory or occupy the port, and only then calls Start. Results are read from HTTP answers,
 * stdout, stderr and the exit status. Start, stop and failure messages are looked for on stderr,
 * log lines and the database message on stdout.
 */
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/server_process.h"
#include "tests/support/test_env.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using testsupport::RawConnection;
using testsupport::ServerProcess;
using testsupport::ServerSettings;

// Longer than the deadline, so a server that uses all of it is still seen to exit.
constexpr int kExitWaitMs = 40000;  // the shutdown deadline is 30 s

// The start and stop messages carry the local date and time: "YYYY/MM/DD hh:mm:ss ".
const char kDatePrefix[] = "[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} ";

// A final newline adds no empty entry, while blank lines inside the text are kept: "a\n\nb\n"
// gives "a", "", "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// True when a whole line of text matches the regular expression.
bool HasLine(const std::string& text, const std::string& pattern) {
  // pattern has to cover the whole line; callers that look for a part of one put ".*" around it.
  const std::regex wanted(pattern);
  for (const std::string& line : Lines(text)) {
    if (std::regex_match(line, wanted)) return true;
  }
  return false;
}

// True when a line is exactly the date prefix and message.
bool HasDatedLine(const std::string& text, const std::string& message) {
  // Characters with a meaning in a regex get a backslash, so the message is taken literally:
  // "server..." becomes "server\.\.\.", and its dots match nothing but dots.
  const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return HasLine(text, std::string(kDatePrefix) + std::regex_replace(message, special, R"(\$&)"));
}

// YAML single-quoted scalar, as the generated configuration writes its texts.
std::string YamlQuoted(const std::string& value) {
  // Inside single quotes YAML escapes only the quote itself, by doubling it: it's becomes 'it''s'.
  // The result must equal the generated text exactly, because it is used to find lines to replace.
  std::string out = "'";
  for (const char c : value) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

// Holds a listening socket on 127.0.0.1:port, so nobody else can listen there.
class PortBlocker {
 public:
  explicit PortBlocker(unsigned short port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    // The steps stop at the first that fails. A constructor returns no value, so callers must
    // check listening() before relying on the port being taken.
    listening_ = fd_ >= 0 &&
                 bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                 listen(fd_, 8) == 0;
  }
  ~PortBlocker() {
    // The socket is closed even when bind or listen failed; closing it also frees the port.
    if (fd_ >= 0) close(fd_);
  }
  bool listening() const { return listening_; }

 private:
  int fd_;
  bool listening_ = false;
};

// Servers are not shared here, because the settings and the life of the process are what is
// tested: each case starts its own and may end it.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    POS_REQUIRE_ENV("POS_SERVER_BIN");
    POS_REQUIRE_ENV("POS_TEST_PG_PORT");
  }
};

TEST_F(StartupTest, EnvModeChoosesTheConfigFile) {
  struct Case {
    std::string env_mode;
    std::string mode_read;
    std::string extension;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"<unset>",    "development", ".yaml"},
      {"",           "development", ".yaml"},
      {"Production", "development", ".yaml"},  // the mode names are case-sensitive
      {"production", "production",  ".yaml"},
      {"local",      "local",       ".yml"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE("ENV_MODE " + c.env_mode);
    ServerSettings settings;
    settings.env_mode = c.env_mode;
    // The configuration is written under the name the server is expected to read, which differs
    // from env_mode when the mode falls back to development.
    settings.config_name = c.mode_read;
    settings.config_extension = c.extension;
    ServerProcess server(settings);
    // The files of the other modes would stop start-up if they were read.
    for (const std::string mode : {"local", "development", "production"}) {
      if (mode == c.mode_read) continue;
      // "server: [" is an unclosed list and so not valid YAML. The files are written once the work
      // directory exists and before Start; each temporary stream closes at the end of its
      // statement, so the text is on disk by then.
      std::ofstream(server.work_dir() + "/infra/" + mode + ".yaml") << "server: [";
    }
    ASSERT_NO_THROW(server.Start());
    EXPECT_EQ(server.Client().Get("/health").status, 200);
  }
}

TEST_F(StartupTest, StartUpFailuresExitWithStatus1) {
  // change edits the default settings before the server is built. occupy_port is apart from it
  // because the port is known only once the ServerProcess exists.
  struct Case {
    std::string name;
    std::function<void(ServerSettings&)> change;
    bool occupy_port;
    std::string stderr_text;
    bool dated;         // the message is a dated line of its own
    bool stdout_empty;  // stopped before the log or the database was set up
  };
  // Replacements go by text, so this line has to look just as it does in the generated
  // configuration, indentation and quotes included.
  const std::string pg_port_line = "  port: " + YamlQuoted(testsupport::Env("POS_TEST_PG_PORT"));
  // Nothing is expected to listen on this port, so connecting to it is refused at once.
  const unsigned short closed_port = testsupport::FreePort();
  const std::vector<Case> cases = {
      {"unknown log level", [](ServerSettings& s) { s.log_level = "bogus"; }, false, "bogus", false,
       true},
      {"no config file", [](ServerSettings& s) { s.config_name = "elsewhere"; }, false,
       "failed to read config file", false, true},
      {"config that is not YAML", [](ServerSettings& s) { s.raw_yaml = "server: [port\n"; }, false,
       "failed to read config file", false, true},
      {"integer key holding a word",
       [](ServerSettings& s) {
         // The key stays and only its value changes, so the file is still valid YAML and the
         // failure comes from converting it to an integer.
         s.replacements = {
             {"max-open-connections-in-second: 8", "max-open-connections-in-second: lots"}};
       },
       false, "failed to unmarshal config", false, true},
      {"database port closed",
       [&](ServerSettings& s) {
         s.replacements = {{pg_port_line, "  port: '" + std::to_string(closed_port) + "'"}};
       },
       false, "Connection refused", true, true},
      {"wrong database password",
       [](ServerSettings& s) {
         s.replacements = {{"  password: " + YamlQuoted(testsupport::Env("POS_TEST_PG_PASSWORD")),
                            "  password: 'not-the-password'"}};
       },
       false, "password authentication failed", true, true},
      {"empty token secret",
       [](ServerSettings& s) {
         // Here the database connection has already succeeded, so stdout is not expected to be
         // empty; the same holds for the occupied port below.
         s.replacements = {{"secret: e2e-test-secret", "secret: ''"}};
       },
       false, "Failed to initialize application: the access-token secret", true, false},
      {"port in use", [](ServerSettings&) {}, true, "Failed to start server: ", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServerSettings settings;
    c.change(settings);
    ServerProcess server(settings);
    // Declared outside the if so that the port stays taken until the end of the case, through
    // Start and WaitExit.
    std::optional<PortBlocker> blocker;
    if (c.occupy_port) {
      blocker.emplace(server.port());
      ASSERT_TRUE(blocker->listening());
    }
    // These servers never become ready, so waiting for that would be pointless; the exit is
    // awaited instead.
    server.Start(/*wait_ready=*/false);
    EXPECT_EQ(server.WaitExit(kExitWaitMs), 1);
    const std::string err = server.Stderr();
    EXPECT_THAT(err, HasSubstr(c.stderr_text));
    if (c.dated) {
      // stderr_text goes into the pattern unescaped. That works while the texts of the dated rows
      // hold no regex characters; a new one that does would need escaping.
      EXPECT_TRUE(HasLine(err, std::string(kDatePrefix) + ".*" + c.stderr_text + ".*")) << err;
    }
    if (c.stdout_empty) {
      EXPECT_EQ(server.Stdout(), "");
    }
    // The occupied port is left out because that start fails only at listening, the last step,
    // when the message may already be printed.
    if (!c.occupy_port) {
      EXPECT_THAT(err, Not(HasSubstr("Server starting on port"))) << "nothing is served";
    }
  }
}

TEST_F(StartupTest, StartMessages) {
  ServerProcess server;
  server.Start();
  const std::string err = server.Stderr();
  EXPECT_TRUE(HasDatedLine(err, "Server starting on port " + std::to_string(server.port()))) << err;

  server.AwaitLog();
  const std::string out = server.Stdout();
  // This message is plain text and not a JSON log line, so it is searched for in the raw output.
  const auto connected = out.find("Successfully connected to PostgreSQL database\n");
  ASSERT_NE(connected, std::string::npos) << out;
  const auto lines = server.JsonLogLines();
  const auto hello = std::find_if(lines.begin(), lines.end(), [](const auto& line) {
    return line.value("msg", "") == "helloworld";
  });
  // Stops the test before hello is dereferenced. It also ensures that the text search for
  // helloworld below finds something.
  ASSERT_NE(hello, lines.end()) << out;
  EXPECT_EQ(hello->value("level", ""), "info");
  // The order is compared by position in the output, since only one of the two messages is among
  // the parsed lines.
  EXPECT_LT(connected, out.find("helloworld")) << "connected first, then helloworld";
}

TEST_F(StartupTest, LogFormatAndLevelFromConfig) {
  struct Case {
    std::string format;
    std::string level;
    bool text_lines;  // only the exact "json" selects JSON lines
    bool info_lines;
  };
  // The first row shows that "JSON" in capitals does not select JSON, while "Info" and "WARNING"
  // show that level names may be in any of these cases. At warning level the info lines must be
  // gone.
  const std::vector<Case> cases = {
      {"JSON", "info", true, true},
      {"text", "Info", true, true},
      {"json", "WARNING", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("format " + c.format + ", level " + c.level);
    ServerSettings settings;
    settings.log_format = c.format;
    settings.log_level = c.level;
    ServerProcess server(settings);
    ASSERT_NO_THROW(server.Start());
    // This request is there to cause an access-log line, which is looked for below.
    EXPECT_EQ(server.Client().Get("/no/such/path").status, 404);
    // Written at once, not when the process ends, whatever the level.
    EXPECT_THAT(server.Stdout(), HasSubstr("Successfully connected to PostgreSQL database\n"));
    // Stopping the process flushes everything it wrote.
    server.Signal(SIGTERM);
    ASSERT_EQ(server.WaitExit(kExitWaitMs), 0);

    const std::string out = server.Stdout();
    EXPECT_THAT(out, HasSubstr("Successfully connected to PostgreSQL database\n"));
    // Comparing presence with the flag checks both directions: the line must be there at info
    // level and absent at warning level.
    EXPECT_EQ(out.find("helloworld") != std::string::npos, c.info_lines) << out;
    EXPECT_EQ(out.find("CompletedHTTPRequest") != std::string::npos, c.info_lines) << out;
    EXPECT_EQ(out.find("Health Check success") != std::string::npos, c.info_lines) << out;
    if (c.text_lines) {
      EXPECT_TRUE(server.JsonLogLines().empty()) << out;
      for (const std::string& line : Lines(out)) {
        // The database message does not go through the log format, so it has no time field.
        if (line == "Successfully connected to PostgreSQL database") continue;
        EXPECT_THAT(line, StartsWith("time=\""));
      }
      EXPECT_THAT(out, HasSubstr("level=info msg=helloworld"));
    }
  }
}

TEST_F(StartupTest, SigtermLetsTheRequestInFlightFinish) {
  ServerProcess server;
  server.Start();
  RawConnection connection(server.port());
  // The 100 Continue answer shows the server has read the headers: the request is in flight.
  ASSERT_TRUE(connection.Send(
      "POST /api/v1/organizations HTTP/1.1\r\nHost: localhost\r\n"
      "Content-Type: application/json\r\nContent-Length: 20\r\nExpect: 100-continue\r\n\r\n"));
  ASSERT_THAT(connection.ReadResponse(), StartsWith("HTTP/1.1 100 Continue\r\n"));
  // The body stops in the middle of a string, so the handler cannot finish until the rest arrives.
  ASSERT_TRUE(connection.Send("{\"name\":\"a"));  // 10 of the 20 bytes

  server.Signal(SIGTERM);
  // The message shows that the signal has been handled; only from here on does a running process
  // prove that it is waiting for the request.
  ASSERT_TRUE(testsupport::WaitUntil([&] {
    return server.Stderr().find("Shutting down server...") != std::string::npos;
  })) << server.Stderr();
  // WaitExit gives -1 when the process is still running after the time allowed, here 300 ms.
  EXPECT_EQ(server.WaitExit(300), -1) << "the server exited with a request in flight";
  // New connections must be refused while the old one is still being served, so this is checked
  // before the body is completed.
  EXPECT_TRUE(testsupport::WaitUntil([&] {
    return !testsupport::AcceptsConnections(server.port());
  })) << "the listener stays open during shutdown";

  // The body is now {"name":"abcdefghi"}, valid JSON of exactly 20 bytes but without
  // organization_name, hence the 400 below.
  ASSERT_TRUE(connection.Send("bcdefghi\"}"));  // the other 10 bytes
  // The text returned holds all that came over this connection, including the 100 Continue already
  // read, so the expected start names both answers.
  const std::string answer = connection.ReadUntilClosed();
  // The sign-up handler has read the whole body and checked it.
  EXPECT_THAT(answer, StartsWith("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 400 Bad Request\r\n"));
  EXPECT_THAT(answer, HasSubstr("\r\nConnection: close\r\n"));
  EXPECT_THAT(answer, ::testing::EndsWith("\"cause\":\"organization_name is required\"}]}"));
  EXPECT_TRUE(connection.PeerClosed());

  EXPECT_EQ(server.WaitExit(kExitWaitMs), 0);
  const std::string err = server.Stderr();
  EXPECT_TRUE(HasDatedLine(err, "Shutting down server...")) << err;
  EXPECT_TRUE(HasDatedLine(err, "Server exited gracefully")) << err;
  EXPECT_THAT(err, Not(HasSubstr("forced")));
}

TEST_F(StartupTest, SignalOnIdleServerClosesIdleConnectionsAndExits) {
  // Both signals must lead to the same graceful stop; each gets a new server, as the first one has
  // exited.
  for (const int signal_number : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal_number));
    ServerProcess server;
    server.Start();
    // One connection that has been answered and is kept alive, one that never sent anything.
    RawConnection kept_alive(server.port());
    ASSERT_TRUE(kept_alive.Send("GET /health HTTP/1.1\r\nHost: localhost\r\n\r\n"));
    // Reading the answer in full makes the connection idle before the signal; the text is kept to
    // compare with what has arrived by the close.
    const std::string first = kept_alive.ReadResponse();
    ASSERT_THAT(first, StartsWith("HTTP/1.1 200 OK\r\n"));
    RawConnection silent(server.port());

    server.Signal(signal_number);
    // Idle connections are closed at once rather than waited for until the deadline.
    EXPECT_EQ(kept_alive.ReadUntilClosed(10000), first) << "closed without another answer";
    EXPECT_TRUE(kept_alive.PeerClosed());
    // The text is not looked at, since for a connection that sent no request only the close
    // matters.
    silent.ReadUntilClosed(10000);
    EXPECT_TRUE(silent.PeerClosed());

    // 10 s is well below the 30 s deadline, so a server that sat out the deadline would fail here.
    EXPECT_EQ(server.WaitExit(10000), 0) << server.Stderr();
    const std::string err = server.Stderr();
    EXPECT_TRUE(HasDatedLine(err, "Shutting down server...")) << err;
    EXPECT_TRUE(HasDatedLine(err, "Server exited gracefully")) << err;
  }
}

}  // namespace
