/*
 * Takes an operator's flags and password and turns them into a stored superadmin. The arguments
 * are parsed first, the password is read apart from them, and CreateSuperAdmin then checks both,
 * hashes the password and inserts the user. Failures travel back as Result errors, except that a
 * signal while the password is typed ends the process at once. The terminal settings are shared
 * through a namespace variable because a signal handler gets nothing but the signal number.
 */
#include "internal/app/create_superadmin.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <iostream>

#include "config/crypto.h"
#include "internal/entities/user.h"
#include "internal/repository/user_repository.h"
#include "internal/util/clock.h"
#include "internal/util/string_util.h"
#include "internal/validator/validator_helpers.h"

namespace app {
namespace {

constexpr std::size_t kMinPasswordLength = 8;

// The terminal settings to restore, also from a signal handler.
termios saved_terminal{};

// Only async-signal-safe calls belong here, hence _exit, which runs no destructors and flushes no
// streams. The exit status follows the shell convention: SIGINT (2) gives 130, SIGTERM (15) gives
// 143.
void RestoreTerminalAndExit(int signal_number) {
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_terminal);
  _exit(128 + signal_number);
}

// Turns terminal echo off for its lifetime; Ctrl-C or SIGTERM meanwhile
// restore it before the process ends.
class EchoOff {
 public:
  EchoOff() {
    // The settings must be saved before the handlers are installed, since a handler writes them
    // back. Input that is not a terminal fails here and leaves active_ false.
    if (tcgetattr(STDIN_FILENO, &saved_terminal) != 0) return;
    std::signal(SIGINT, RestoreTerminalAndExit);
    std::signal(SIGTERM, RestoreTerminalAndExit);
    termios quiet = saved_terminal;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
  }
  ~EchoOff() {
    if (active_) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_terminal);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  bool active_ = false;
};

bool ReadLine(std::istream& input, std::string& line) {
  if (!std::getline(input, line)) return false;
  // getline removes only "\n", so a line from a CRLF file, "secret\r", is cut to "secret".
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace

util::Result<SuperAdminArguments> ParseSuperAdminArguments(const std::vector<std::string>& args) {
  SuperAdminArguments parsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (flag != "--email" && flag != "--name") return util::Error("unknown argument " + flag);
    // Checked before ++i steps onto the value: for {"--email"} alone, 0 + 1 >= 1 refuses. A
    // repeated flag keeps its last value.
    if (i + 1 >= args.size()) return util::Error(flag + " needs a value");
    (flag == "--email" ? parsed.email : parsed.name) = args[++i];
  }
  if (parsed.email.empty() || parsed.name.empty()) {
    return util::Error("usage: pos-server create-superadmin --email E --name N < password");
  }
  return parsed;
}

util::Result<std::string> ReadPassword(std::istream& input, bool from_terminal) {
  std::string password;
  if (!from_terminal) {
    if (!ReadLine(input, password)) return util::Error("no password on standard input");
    return password;
  }
  std::string repeated;
  {
    // The inner block ends this object's life, so echo is back on every way out, the early return
    // included.
    EchoOff quiet;
    std::cerr << "Password: " << std::flush;
    const bool got = ReadLine(input, password);
    std::cerr << "\nRepeat password: " << std::flush;
    const bool again = got && ReadLine(input, repeated);
    std::cerr << "\n";
    if (!again) return util::Error("no password given");
  }
  if (password != repeated) return util::Error("the passwords differ");
  return password;
}

util::Result<std::string> CreateSuperAdmin(std::shared_ptr<db::Database> database,
                                           const SuperAdminArguments& arguments,
                                           const std::string& password) {
  if (!validator::isValidEmail(arguments.email)) return util::Error("email format is invalid");
  if (util::TrimSpace(arguments.name).empty()) return util::Error("name is required");
  // Trimming serves the measurement only: three letters padded with ten blanks count as 3 and are
  // refused, while an accepted password is hashed with its blanks.
  if (util::TrimSpace(password).size() < kMinPasswordLength) {
    return util::Error("password must be at least 8 characters");
  }
  repository::UserRepositoryImpl users(std::make_shared<util::SystemClock>());
  // The e-mail is the sign-in name of every organization, so the check looks at them all.
  if (users.GetByEmail(*database, arguments.email).ok()) {
    return util::Error("user with email " + arguments.email + " already exists");
  }
  util::Result<std::string> hash = config::HashPassword(password);
  if (!hash.ok()) return hash.error().Wrap("failed to hash password");

  entities::User user;
  user.name = arguments.name;
  user.email = arguments.email;
  user.password_hash = std::move(*hash);
  user.role = entities::kRoleSuperAdmin;
  if (util::Status created = users.CreateWithoutOrganization(*database, user); !created.ok()) {
    return created.error().Wrap("failed to create user");
  }
  return user.id.ToString();
}

}  // namespace app
