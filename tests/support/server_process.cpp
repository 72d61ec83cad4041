/*
 * Runs the real server binary as a child process for end-to-end tests. The constructor makes a
 * private work directory and picks a port; Start writes the configuration there, forks, and can
 * wait until /health answers 200. The child's output goes to files in that directory, which the
 * log methods read again on each call. pid_ ties the methods together: it is positive while a
 * child is still to be reaped and becomes -1 once its exit is collected. The destructor kills a
 * child that is left and deletes the directory.
 */
#include "tests/support/server_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/test_env.h"

namespace testsupport {
namespace {

// A file that cannot be opened gives an empty string, so logs can be asked for before the first
// Start.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// YAML single-quoted scalar.
std::string Quote(const std::string& value) {
  // Within single quotes YAML needs only the quote itself doubled: it's becomes 'it''s'. The
  // quotes also keep an empty or numeric value a string.
  std::string out = "'";
  for (char c : value) {
    if (c == '\'')
      out += "''";
    else
      out += c;
  }
  return out + "'";
}

}  // namespace

unsigned short FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port, which getsockname then reads back. The socket is
  // closed before returning so that the server can bind the number itself.
  address.sin_port = 0;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  socklen_t length = sizeof(address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  const unsigned short port = ntohs(address.sin_port);
  close(fd);
  return port;
}

ServerProcess::ServerProcess(ServerSettings settings) : settings_(std::move(settings)) {
  // mkdtemp writes the final name over the X characters, so this must be a writable array.
  char pattern[] = "/tmp/pos-e2e.XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  work_dir_ = pattern;
  std::filesystem::create_directories(work_dir_ + "/infra");
  port_ = FreePort();
}

ServerProcess::~ServerProcess() {
  // The guard matters: kill with -1 would signal every process the user may signal. Waiting after
  // SIGKILL reaps the child, so it has ended before its directory is removed.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  std::error_code ignored;
  std::filesystem::remove_all(work_dir_, ignored);
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The condition is tested before the clock, so it runs at least once even with a zero timeout.
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::string ServerProcess::ConfigYaml() const {
  // A raw text is used alone: the generated port, extra_yaml and the replacements do not apply to
  // it.
  if (!settings_.raw_yaml.empty()) return settings_.raw_yaml;
  std::ostringstream yaml;
  // extra_yaml follows the s3 block directly, so its lines indented by two spaces extend s3 and
  // unindented ones open a new section.
  yaml << "server:\n  port: " << port_ << "\n"
       << "postgresql:\n"
       << "  host: " << Quote(Env("POS_TEST_PG_HOST")) << "\n"
       << "  port: " << Quote(Env("POS_TEST_PG_PORT")) << "\n"
       << "  db: " << Quote(Env("POS_TEST_PG_DB")) << "\n"
       << "  username: " << Quote(Env("POS_TEST_PG_USER")) << "\n"
       << "  password: " << Quote(Env("POS_TEST_PG_PASSWORD")) << "\n"
       << "  ssl-mode: disable\n"
       << "  max-idle-connections-in-second: 4\n"
       << "  max-open-connections-in-second: 8\n"
       << "  connection-max-life-time-in-second: 300\n"
       << "jwt:\n  token:\n    secret: e2e-test-secret\n    expires-ttl: 60\n"
       << "log:\n  log_format: " << Quote(settings_.log_format) << "\n"
       << "  log_level: " << Quote(settings_.log_level) << "\n"
       << "s3:\n"
       << "  access_key_id: " << Quote(Env("POS_TEST_S3_ACCESS_KEY")) << "\n"
       << "  access_key_secret: " << Quote(Env("POS_TEST_S3_SECRET_KEY")) << "\n"
       << "  endpoint: " << Quote(Env("POS_TEST_S3_ENDPOINT")) << "\n"
       << "  bucket_name: " << Quote(Env("POS_TEST_S3_BUCKET")) << "\n"
       << "  host_url: " << Quote(Env("POS_TEST_S3_ENDPOINT") + "/") << "\n"
       << settings_.extra_yaml;
  std::string text = yaml.str();
  for (const auto& [from, to] : settings_.replacements) {
    // Only the first match changes: \"port: \" hits the server's port, not PostgreSQL's. A text
    // that is not found throws, so that no test runs on a configuration it believes it changed.
    const auto at = text.find(from);
    if (at == std::string::npos) {
      throw std::invalid_argument("not in the generated configuration: " + from);
    }
    text.replace(at, from.size(), to);
  }
  return text;
}

void ServerProcess::Start(bool wait_ready) {
  {
    // The enclosing block closes the stream, so the file is fully written before the child can
    // read it.
    std::ofstream config(work_dir_ + "/infra/" + settings_.config_name +
                         settings_.config_extension);
    config << ConfigYaml();
  }
  const std::string binary = Env("POS_SERVER_BIN");
  const std::string out_path = work_dir_ + "/stdout.log";
  const std::string err_path = work_dir_ + "/stderr.log";
  const std::string in_path = work_dir_ + "/stdin.txt";
  std::ofstream(in_path) << settings_.standard_input;
  // These pointers borrow from binary and settings_, which stay unchanged until execv has used
  // them; execv needs the closing null.
  std::vector<char*> argv{const_cast<char*>(binary.c_str())};
  for (const std::string& argument : settings_.arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // From here the child works in work_dir_, so a relative POS_SERVER_BIN would be looked up
    // there. Failures leave through _exit, which skips the test process's exit handlers and
    // buffered output copied by fork.
    if (chdir(work_dir_.c_str()) != 0) _exit(127);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = open(in_path.c_str(), O_RDONLY);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    if (settings_.env_mode == "<unset>") {
      unsetenv("ENV_MODE");
    } else {
      setenv("ENV_MODE", settings_.env_mode.c_str(), 1);
    }
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  if (!wait_ready) return;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    // Checked before each request so that a server that dies early is reported at once with its
    // stderr, not after 20 seconds. Clearing pid_ keeps later calls from signalling a number the
    // system may have reused.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("pos-server exited during start-up: " + Stderr());
    }
    try {
      if (Client().Get("/health").status == 200) return;
    } catch (const std::exception&) {
      // not listening yet
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // pid_ is kept here, so the destructor still ends the slow child.
  throw std::runtime_error("pos-server did not become ready: " + Stderr());
}

void ServerProcess::Signal(int signal_number) const {
  if (pid_ > 0) kill(pid_, signal_number);
}

int ServerProcess::WaitExit(int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      // An exit code is returned as it is, and death by signal as 128 plus its number, as shells
      // do: SIGTERM (15) gives 143. The final -1 means a timeout or no child to wait for.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

std::string ServerProcess::Stdout() const { return ReadAll(work_dir_ + "/stdout.log"); }
std::string ServerProcess::Stderr() const { return ReadAll(work_dir_ + "/stderr.log"); }

void ServerProcess::AwaitLog() const {
  static int marks = 0;
  // The growing counter gives each call a new mark, so one logged earlier cannot end the wait.
  // Once the mark shows up in stdout, lines the server wrote before it are in the file too.
  const std::string mark = "log-mark-" + std::to_string(++marks);
  Client().Get("/health", {"debug-id: " + mark});
  WaitUntil([&] { return Stdout().find(mark) != std::string::npos; });
}

std::vector<nlohmann::ordered_json> ServerProcess::JsonLogLines() const {
  std::vector<nlohmann::ordered_json> lines;
  std::istringstream in(Stdout());
  std::string line;
  while (std::getline(in, line)) {
    // With exceptions off, a line that is not JSON comes back as discarded and is skipped, as are
    // bare values such as 42.
    auto parsed = nlohmann::ordered_json::parse(line, nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object()) lines.push_back(std::move(parsed));
  }
  return lines;
}

}  // namespace testsupport
