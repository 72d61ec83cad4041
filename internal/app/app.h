#pragma once

#include <functional>
#include <memory>
#include <string>

#include "config/configs.h"
#include "internal/db/database.h"
#include "internal/router/router.h"
#include "internal/util/result.h"

namespace app {

// SIGINT and SIGTERM are taken by Start through sigwait; block them in every
// thread by calling this first thing in main, before any thread exists.
void BlockShutdownSignals();

class App {
 public:
  explicit App(std::shared_ptr<db::Database> database) : db_(std::move(database)) {}

  // Builds every component once, bottom-up: repositories, processors,
  // services, validators, guards, handlers, router.
  util::Status Initialize(const config::Config& config);
  // Serves on the configured port with the configured number of event loops
  // until SIGINT or SIGTERM, then shuts down gracefully within 30 seconds.
  util::Status Start(const config::Server& settings);

 private:
  std::shared_ptr<db::Database> db_;
  std::unique_ptr<router::Router> router_;
  // Deletes expired idempotency keys; run periodically while serving.
  std::function<void()> sweep_expired_keys_;
};

}  // namespace app
