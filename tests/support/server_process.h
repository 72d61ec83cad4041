#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/http_client.h"

namespace testsupport {

struct ServerSettings {
  std::string log_format = "json";
  std::string log_level = "info";
  std::string env_mode = "local";     // ENV_MODE given to the process; "<unset>" leaves it out
  std::string config_name = "local";  // infra/<config_name>.yaml is written
  std::string config_extension = ".yaml";
  std::string extra_yaml;  // appended to the generated file
  std::string raw_yaml;    // replaces the generated file when not empty
  // Text replacements in the generated file, each of its first occurrence,
  // such as {"max-open-connections-in-second: 8", "max-open-connections-in-second: lots"};
  // a text that does not occur makes Start throw.
  std::vector<std::pair<std::string, std::string>> replacements;
  std::vector<std::string> arguments;  // command-line arguments after the program name
  std::string standard_input;          // what the process reads on standard input
};

// A pos-server process started from POS_SERVER_BIN in a temporary working
// folder holding its infra/ file, pointed at the test PostgreSQL and S3.
// Standard output and standard error go to files that tests can read.
class ServerProcess {
 public:
  explicit ServerProcess(ServerSettings settings = {});
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Starts the process; with wait_ready, returns once GET /health answers 200.
  void Start(bool wait_ready = true);
  // Sends a signal; WaitExit then returns the exit status (-1 on timeout).
  void Signal(int signal_number) const;
  int WaitExit(int timeout_ms = 40000);
  bool Running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  std::string Stdout() const;
  std::string Stderr() const;
  // The standard-output lines that parse as JSON objects.
  std::vector<nlohmann::ordered_json> JsonLogLines() const;
  // Returns once the log lines of the requests answered so far are written:
  // the server writes its log from a thread of its own, in order, so a health
  // check's line marks the point. Needs the info level.
  void AwaitLog() const;

  unsigned short port() const { return port_; }
  HttpClient Client() const { return HttpClient("http://127.0.0.1:" + std::to_string(port_)); }
  const std::string& work_dir() const { return work_dir_; }

 private:
  std::string ConfigYaml() const;

  ServerSettings settings_;
  std::string work_dir_;
  unsigned short port_ = 0;
  pid_t pid_ = -1;
};

// A TCP port that is free on 127.0.0.1 right now.
unsigned short FreePort();

// Polls condition until it holds or the timeout passes; returns its last value.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace testsupport
