/*
 * Runs the program in one of two modes: without arguments it serves HTTP, and with
 * create-superadmin it adds one account and exits. Arguments are checked first, so a usage mistake
 * returns 2 before the configuration or the database is touched. Both modes then load the
 * configuration, set up logging and open the database in that order, and part ways only
 * afterwards.
 */
#include <unistd.h>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "config/configs.h"
#include "internal/app/app.h"
#include "internal/app/create_superadmin.h"
#include "internal/db/database.h"
#include "internal/logger/app_logger.h"

namespace {

// `pos-server create-superadmin --email E --name N`, with the server's
// configuration and database; the password comes from standard input.
int RunCreateSuperAdmin(const app::SuperAdminArguments& arguments,
                        const std::shared_ptr<db::PostgresDatabase>& database) {
  util::Result<std::string> password = app::ReadPassword(std::cin, isatty(STDIN_FILENO) == 1);
  if (!password.ok()) {
    std::cerr << password.error().message << "\n";
    return 1;
  }
  util::Result<std::string> id = app::CreateSuperAdmin(database, arguments, *password);
  if (!id.ok()) {
    std::cerr << "create-superadmin: " << id.error().message << "\n";
    return 1;
  }
  std::cout << "Created superadmin " << arguments.email << " with id " << *id << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The program name is dropped, so args[0] is the command and its flags start at args[1].
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::optional<app::SuperAdminArguments> superadmin;
  if (!args.empty()) {
    if (args[0] != "create-superadmin") {
      std::cerr << "usage: pos-server [create-superadmin --email E --name N]\n";
      return 2;
    }
    util::Result<app::SuperAdminArguments> parsed =
        app::ParseSuperAdminArguments({args.begin() + 1, args.end()});
    if (!parsed.ok()) {
      std::cerr << parsed.error().message << "\n";
      return 2;
    }
    superadmin = std::move(*parsed);
  } else {
    // Only the server waits for SIGINT/SIGTERM; the command stops on them at once.
    app::BlockShutdownSignals();
  }

  // Signals are blocked before this point because a new thread inherits its creator's mask; a
  // thread started earlier could still be ended by SIGTERM.
  const util::Result<config::Config>& loaded = config::LoadConfig();
  // The next line dereferences the result, so this relies on StdFatal not returning.
  if (!loaded.ok()) logger::StdFatal(loaded.error().message);
  const config::Config& cfg = *loaded;

  logger::Setup(cfg.LogLevel(), cfg.LogFormat());

  util::Result<std::shared_ptr<db::PostgresDatabase>> database = db::NewPostgres(cfg.postgresql);
  if (!database.ok()) logger::StdFatal(database.error().message);

  // The command leaves before App exists, so it does not need the jwt secret that Initialize
  // insists on.
  if (superadmin.has_value()) return RunCreateSuperAdmin(*superadmin, *database);

  logger::NonContext().Info("helloworld");

  app::App application(*database);
  if (util::Status ready = application.Initialize(cfg); !ready.ok()) {
    logger::StdFatal("Failed to initialize application: " + ready.error().message);
  }
  if (util::Status served = application.Start(cfg.server); !served.ok()) {
    logger::StdFatal("Failed to start server: " + served.error().message);
  }
  return 0;
}
