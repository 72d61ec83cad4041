#include "config/configs.h"
#include "internal/app/app.h"
#include "internal/db/database.h"
#include "internal/logger/app_logger.h"

int main() {
  app::BlockShutdownSignals();

  const util::Result<config::Config>& loaded = config::LoadConfig();
  if (!loaded.ok()) logger::StdFatal(loaded.error().message);
  const config::Config& cfg = *loaded;

  logger::Setup(cfg.LogLevel(), cfg.LogFormat());

  util::Result<std::shared_ptr<db::PostgresDatabase>> database = db::NewPostgres(cfg.postgresql);
  if (!database.ok()) logger::StdFatal(database.error().message);

  logger::NonContext().Info("helloworld");

  app::App application(*database);
  if (util::Status ready = application.Initialize(cfg); !ready.ok()) {
    logger::StdFatal("Failed to initialize application: " + ready.error().message);
  }
  if (util::Status served = application.Start(cfg.Port()); !served.ok()) {
    logger::StdFatal("Failed to start server: " + served.error().message);
  }
  return 0;
}
