/*
 * Wires the whole server together and runs it until a shutdown signal comes. Initialize builds the
 * layers from the bottom up, repositories into processors, processors into services, services into
 * handlers, and leaves two things for Start: router_, which answers requests, and
 * sweep_expired_keys_, the periodic cleanup. Start then serves on a second thread while the
 * calling thread waits for SIGINT or SIGTERM, and shuts the server down. The calls must come in
 * the order BlockShutdownSignals, Initialize, Start, with the first one made before other threads
 * exist.
 */
#include "internal/app/app.h"

#include <pthread.h>

#include <csignal>
#include <thread>

#include "internal/client/file_client.h"
#include "internal/constants/idempotency_limits.h"
#include "internal/handler/analytics_handler.h"
#include "internal/handler/auth_handler.h"
#include "internal/handler/category_handler.h"
#include "internal/handler/customer_handler.h"
#include "internal/handler/dining_table_handler.h"
#include "internal/handler/file_handler.h"
#include "internal/handler/health_handler.h"
#include "internal/handler/ingredient_handler.h"
#include "internal/handler/inventory_handler.h"
#include "internal/handler/order_handler.h"
#include "internal/handler/organization_handler.h"
#include "internal/handler/outlet_handler.h"
#include "internal/handler/outlet_setting_handler.h"
#include "internal/handler/payment_method_handler.h"
#include "internal/handler/product_handler.h"
#include "internal/handler/product_variant_handler.h"
#include "internal/handler/unit_handler.h"
#include "internal/handler/user_handler.h"
#include "internal/logger/app_logger.h"
#include "internal/middleware/auth_middleware.h"
#include "internal/middleware/idempotency_middleware.h"
#include "internal/processor/analytics_processor.h"
#include "internal/processor/category_processor.h"
#include "internal/processor/customer_processor.h"
#include "internal/processor/dining_table_processor.h"
#include "internal/processor/file_processor.h"
#include "internal/processor/idempotency_key_sweep.h"
#include "internal/processor/ingredient_processor.h"
#include "internal/processor/inventory_processor.h"
#include "internal/processor/order_processor.h"
#include "internal/processor/organization_processor.h"
#include "internal/processor/outlet_processor.h"
#include "internal/processor/outlet_setting_processor.h"
#include "internal/processor/payment_method_processor.h"
#include "internal/processor/product_processor.h"
#include "internal/processor/product_variant_processor.h"
#include "internal/processor/unit_processor.h"
#include "internal/processor/user_processor.h"
#include "internal/repository/analytics_repository.h"
#include "internal/repository/category_repository.h"
#include "internal/repository/customer_repository.h"
#include "internal/repository/dining_table_repository.h"
#include "internal/repository/file_repository.h"
#include "internal/repository/idempotency_key_repository.h"
#include "internal/repository/ingredient_repository.h"
#include "internal/repository/inventory_movement_repository.h"
#include "internal/repository/inventory_repository.h"
#include "internal/repository/order_item_repository.h"
#include "internal/repository/order_repository.h"
#include "internal/repository/organization_repository.h"
#include "internal/repository/outlet_repository.h"
#include "internal/repository/outlet_setting_repository.h"
#include "internal/repository/payment_method_repository.h"
#include "internal/repository/payment_repository.h"
#include "internal/repository/product_repository.h"
#include "internal/repository/product_variant_repository.h"
#include "internal/repository/unit_repository.h"
#include "internal/repository/user_repository.h"
#include "internal/router/route_table.h"
#include "internal/server/http_server.h"
#include "internal/service/analytics_service.h"
#include "internal/service/auth_service.h"
#include "internal/service/category_service.h"
#include "internal/service/customer_service.h"
#include "internal/service/dining_table_service.h"
#include "internal/service/file_service.h"
#include "internal/service/ingredient_service.h"
#include "internal/service/inventory_service.h"
#include "internal/service/order_service.h"
#include "internal/service/organization_service.h"
#include "internal/service/outlet_service.h"
#include "internal/service/outlet_setting_service.h"
#include "internal/service/payment_method_service.h"
#include "internal/service/product_service.h"
#include "internal/service/product_variant_service.h"
#include "internal/service/unit_service.h"
#include "internal/service/user_service.h"
#include "internal/util/clock.h"
#include "internal/util/periodic_task.h"
#include "internal/util/rate_limiter.h"
#include "internal/validator/order_validator.h"
#include "internal/validator/user_validator.h"

namespace app {
namespace {

// The time Start grants http_server.Shutdown. If that call reports failure, Start logs a forced
// shutdown and returns the error to its caller.
constexpr std::chrono::seconds kShutdownDeadline{30};

// One source for the signal set, so that the signals blocked at startup are exactly those Start
// waits for. A signal blocked but not waited for would be ignored without a trace, and one waited
// for but not blocked could end the process.
sigset_t ShutdownSignals() {
  sigset_t signals;
  // A sigset_t has no defined content until it is emptied, so this must come before the first
  // sigaddset.
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

}  // namespace

// Call this on the main thread before any other thread starts. A new thread inherits the signal
// mask of its creator, so a thread started earlier would still take SIGINT or SIGTERM with the
// default action, which ends the process without the orderly shutdown in Start.
void BlockShutdownSignals() {
  const sigset_t signals = ShutdownSignals();
  // Blocked signals stay pending, so one that arrives while the server is still starting is not
  // lost: sigwait in Start picks it up at once.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);  // a peer that hangs up must not end the process
}

// Builds the object graph once. The shared pointers here are locals, so what must outlive this
// call has to be reachable from router_ or sweep_expired_keys_. An error return leaves both
// unassigned, and Start must not follow it.
util::Status App::Initialize(const config::Config& config) {
  // A token checked against an empty key would prove nothing.
  const std::string token_secret = config.Auth().AccessTokenSecret();
  // Checked before anything is built, so a server without a secret stops here and not at the first
  // sign-in.
  if (token_secret.empty()) {
    return util::Error("the access-token secret (jwt.token.secret) is not set");
  }

  // Every time stamp of the server comes from this clock.
  const auto clock = std::make_shared<util::SystemClock>();

  // Repositories: they run each operation on the executor their caller passes.
  auto user_repository = std::make_shared<repository::UserRepositoryImpl>(clock);
  auto organization_repository = std::make_shared<repository::OrganizationRepositoryImpl>(clock);
  auto outlet_repository = std::make_shared<repository::OutletRepositoryImpl>(clock);
  auto outlet_setting_repository = std::make_shared<repository::OutletSettingRepositoryImpl>(clock);
  auto category_repository = std::make_shared<repository::CategoryRepositoryImpl>(clock);
  // The unit, ingredient and analytics repositories take no clock; their processors are given it
  // instead. A change that needs the time in one of these three repositories has to pass the clock
  // in here first.
  auto unit_repository = std::make_shared<repository::UnitRepositoryImpl>();
  auto ingredient_repository = std::make_shared<repository::IngredientRepositoryImpl>();
  auto product_repository = std::make_shared<repository::ProductRepositoryImpl>(clock);
  auto product_variant_repository =
      std::make_shared<repository::ProductVariantRepositoryImpl>(clock);
  auto inventory_repository = std::make_shared<repository::InventoryRepositoryImpl>(clock);
  auto inventory_movement_repository =
      std::make_shared<repository::InventoryMovementRepositoryImpl>(clock);
  auto payment_method_repository = std::make_shared<repository::PaymentMethodRepositoryImpl>(clock);
  auto customer_repository = std::make_shared<repository::CustomerRepositoryImpl>(clock);
  auto order_repository = std::make_shared<repository::OrderRepositoryImpl>(clock);
  auto order_item_repository = std::make_shared<repository::OrderItemRepositoryImpl>(clock);
  auto payment_repository = std::make_shared<repository::PaymentRepositoryImpl>(clock);
  auto table_repository = std::make_shared<repository::TableRepositoryImpl>(clock);
  // This one instance serves both the idempotency middleware, during requests, and the periodic
  // sweep, which runs on a different thread, so it has to cope with concurrent use.
  auto idempotency_key_repository =
      std::make_shared<repository::IdempotencyKeyRepositoryImpl>(clock);
  auto file_repository = std::make_shared<repository::FileRepositoryImpl>(clock);

  // The object store the uploads go to.
  auto file_client = std::make_shared<client::S3FileClientImpl>(config.s3);
  auto analytics_repository = std::make_shared<repository::AnalyticsRepositoryImpl>();

  // Processors: they pass the pool to their repositories, or a transaction they open.
  auto user_processor = std::make_shared<processor::UserProcessorImpl>(
      db_, user_repository, organization_repository, outlet_repository);
  // Takes the same three repositories as the user processor, but with the organization first; mind
  // the order when copying a line.
  auto organization_processor = std::make_shared<processor::OrganizationProcessorImpl>(
      db_, organization_repository, user_repository, outlet_repository);
  auto outlet_processor = std::make_shared<processor::OutletProcessorImpl>(db_, outlet_repository);
  auto outlet_setting_processor = std::make_shared<processor::OutletSettingProcessorImpl>(
      db_, outlet_setting_repository, outlet_repository);
  auto category_processor =
      std::make_shared<processor::CategoryProcessorImpl>(db_, category_repository);
  auto unit_processor = std::make_shared<processor::UnitProcessorImpl>(db_, unit_repository,
                                                                       outlet_repository, clock);
  auto ingredient_processor = std::make_shared<processor::IngredientProcessorImpl>(
      db_, ingredient_repository, unit_repository, outlet_repository, clock);
  auto product_processor = std::make_shared<processor::ProductProcessorImpl>(
      db_, product_repository, category_repository, product_variant_repository);
  auto product_variant_processor = std::make_shared<processor::ProductVariantProcessorImpl>(
      db_, product_variant_repository, product_repository);
  // The inventory and movement repositories given here also go to the order processor, so stock is
  // reached from two processors and a change to either repository affects both.
  auto inventory_processor = std::make_shared<processor::InventoryProcessorImpl>(
      db_, inventory_repository, inventory_movement_repository, product_repository,
      outlet_repository);
  auto customer_processor =
      std::make_shared<processor::CustomerProcessorImpl>(db_, customer_repository);
  auto payment_method_processor =
      std::make_shared<processor::PaymentMethodProcessorImpl>(db_, payment_method_repository);
  // The widest set of dependencies: besides orders and their items it reaches outlets, customers,
  // payments and stock. These are repositories and not other processors, so that each can run on
  // an executor this processor chooses, such as one shared transaction.
  auto order_processor = std::make_shared<processor::OrderProcessorImpl>(
      db_, order_repository, order_item_repository, outlet_repository, customer_repository,
      payment_repository, payment_method_repository, inventory_repository,
      inventory_movement_repository);
  auto table_processor = std::make_shared<processor::TableProcessorImpl>(
      db_, table_repository, order_repository, outlet_repository);
  // The one processor that holds both a database repository and the object store client, so stored
  // files and their records meet here.
  auto file_processor =
      std::make_shared<processor::FileProcessorImpl>(db_, file_repository, file_client, clock);
  auto analytics_processor =
      std::make_shared<processor::AnalyticsProcessorImpl>(db_, analytics_repository, clock);

  // Services.
  auto auth_service = std::make_shared<service::AuthServiceImpl>(
      user_processor, clock, token_secret, service::kTokenLifetime);
  // From here on a service sees only its processor and gets neither db_ nor a repository, which
  // keeps database access below this layer.
  auto user_service = std::make_shared<service::UserServiceImpl>(user_processor);
  auto organization_service =
      std::make_shared<service::OrganizationServiceImpl>(organization_processor);
  auto outlet_service = std::make_shared<service::OutletServiceImpl>(outlet_processor);
  auto outlet_setting_service =
      std::make_shared<service::OutletSettingServiceImpl>(outlet_setting_processor);
  auto category_service = std::make_shared<service::CategoryServiceImpl>(category_processor);
  auto unit_service = std::make_shared<service::UnitServiceImpl>(unit_processor);
  auto ingredient_service = std::make_shared<service::IngredientServiceImpl>(ingredient_processor);
  auto product_service = std::make_shared<service::ProductServiceImpl>(product_processor);
  auto product_variant_service =
      std::make_shared<service::ProductVariantServiceImpl>(product_variant_processor);
  auto inventory_service = std::make_shared<service::InventoryServiceImpl>(inventory_processor);
  auto customer_service = std::make_shared<service::CustomerServiceImpl>(customer_processor);
  auto payment_method_service =
      std::make_shared<service::PaymentMethodServiceImpl>(payment_method_processor);
  auto order_service = std::make_shared<service::OrderServiceImpl>(order_processor);
  auto table_service = std::make_shared<service::TableServiceImpl>(table_processor);
  auto file_service = std::make_shared<service::FileServiceImpl>(file_processor);
  auto analytics_service = std::make_shared<service::AnalyticsServiceImpl>(analytics_processor);

  // Brakes on guessing passwords and on mass sign-ups, counted in this instance.
  const config::AuthLimits& limits = config.auth_limits;
  // Each call makes a separate limiter, so the counts of the brakes below do not mix. The lambda
  // holds clock by reference and must therefore not outlive this function.
  const auto limiter = [&clock](int limit, std::chrono::seconds window) {
    return std::make_shared<util::RateLimiter>(clock, limit, window);
  };
  // With the default settings the first limiter allows 10 failed sign-ins per email in one minute,
  // and the second has limit 0, which turns it off.
  const handler::SignInBrake sign_in_brake(
      limiter(limits.failed_sign_ins_per_email_per_minute, std::chrono::minutes(1)),
      limiter(limits.failed_sign_ins_per_address_per_minute, std::chrono::minutes(1)));

  // Guards and handlers.
  router::Handlers handlers;
  // Given no database or service, so nothing passed in here ties the health answer to them.
  handlers.health = std::make_shared<handler::HealthHandler>();
  // Shares auth_service with the auth handler below, so tokens are checked by the same object,
  // with the same secret, that handles sign-in. The sign-up brake sits here with a window of one
  // hour, unlike the one-minute windows for sign-ins.
  handlers.auth_middleware = std::make_shared<middleware::AuthMiddleware>(
      auth_service, limiter(limits.sign_ups_per_address_per_hour, std::chrono::hours(1)));
  // Works on the pool and the key repository directly, without a processor or service in between.
  handlers.idempotency =
      std::make_shared<middleware::IdempotencyMiddleware>(db_, idempotency_key_repository);
  handlers.auth = std::make_shared<handler::AuthHandler>(auth_service, sign_in_brake);
  handlers.user = std::make_shared<handler::UserHandler>(
      user_service, std::make_shared<validator::UserValidatorImpl>());
  handlers.organization = std::make_shared<handler::OrganizationHandler>(
      organization_service, std::make_shared<validator::OrganizationValidatorImpl>());
  handlers.outlet = std::make_shared<handler::OutletHandler>(
      outlet_service, std::make_shared<validator::OutletValidatorImpl>());
  // Takes no validator, as do the unit and analytics handlers below; the other handlers for stored
  // records get one of their own.
  handlers.outlet_setting =
      std::make_shared<handler::OutletSettingHandlerImpl>(outlet_setting_service);
  handlers.category = std::make_shared<handler::CategoryHandler>(
      category_service, std::make_shared<validator::CategoryValidatorImpl>());
  handlers.unit = std::make_shared<handler::UnitHandler>(unit_service);
  handlers.ingredient = std::make_shared<handler::IngredientHandler>(
      ingredient_service, std::make_shared<validator::IngredientValidatorImpl>());
  handlers.product = std::make_shared<handler::ProductHandler>(
      product_service, std::make_shared<validator::ProductValidatorImpl>());
  handlers.product_variant = std::make_shared<handler::ProductVariantHandler>(
      product_variant_service, std::make_shared<validator::ProductVariantValidatorImpl>());
  handlers.inventory = std::make_shared<handler::InventoryHandler>(
      inventory_service, std::make_shared<validator::InventoryValidatorImpl>());
  handlers.customer = std::make_shared<handler::CustomerHandler>(
      customer_service, std::make_shared<validator::CustomerValidatorImpl>());
  handlers.payment_method = std::make_shared<handler::PaymentMethodHandler>(
      payment_method_service, std::make_shared<validator::PaymentMethodValidatorImpl>());
  handlers.order = std::make_shared<handler::OrderHandler>(
      order_service, std::make_shared<validator::OrderValidatorImpl>());
  handlers.table = std::make_shared<handler::TableHandler>(
      table_service, std::make_shared<validator::TableValidatorImpl>());
  handlers.file = std::make_shared<handler::FileHandler>(
      file_service, std::make_shared<validator::FileValidatorImpl>());
  handlers.analytics = std::make_shared<handler::AnalyticsHandler>(analytics_service);
  // Comes after the last assignment to handlers, because a member not yet set would reach the
  // router as an empty pointer.
  router_ = router::NewRouter(handlers);

  // Only stored here; Start hands it to the periodic task. It captures its own copies of the two
  // pointers instead of this, so it does not reach into App while running on another thread.
  sweep_expired_keys_ = [db = db_, keys = idempotency_key_repository] {
    // Only a failure is reported; the number of removed keys is dropped. The error ends in the log
    // and is not passed on, so one failed sweep does not stop the server, and expired keys simply
    // wait for a later run.
    if (util::Result<std::int64_t> swept = processor::SweepExpiredIdempotencyKeys(*db, *keys);
        !swept.ok()) {
      logger::NonContext()
          .WithField("error", swept.error().message)
          .Error("App::SweepExpiredIdempotencyKeys -> failed");
    }
  };
  return util::Ok();
}

// Blocks for the whole life of the server and returns only after a failed Listen or a shutdown. It
// needs a successful Initialize, since the request callback uses router_ without a check, and
// blocked shutdown signals, since it waits for them with sigwait.
util::Status App::Start(const config::Server& settings) {
  const std::string& port = settings.port;
  server::ServerOptions options;
  options.port = port;
  options.threads = settings.threads;
  options.upload_body_limit = handler::kMaxUploadFormBytes;
  // Zero or a negative setting keeps the default of ServerOptions. The cast comes before the shift
  // because 2048 MiB is 2^31 bytes, too much for a 32-bit int; a setting of 256 gives 268435456
  // bytes.
  if (settings.upload_memory_mib > 0) {
    options.upload_bytes_held_limit = static_cast<std::size_t>(settings.upload_memory_mib) << 20;
  }
  // The handler's own answer supplies the status and body, so an upload refused by the server
  // itself reads the same as one refused by the handler.
  const http::Response too_large = handler::UploadTooLargeAnswer();
  options.upload_too_large_status = too_large.status;
  options.upload_too_large_body = too_large.body;
  // The callback uses this, which holds because http_server is a local and is gone before Start
  // returns. With several event-loop threads it can run concurrently, so Dispatch and everything
  // behind it must allow that.
  server::HttpServer http_server(options, [this](http::Request& request, http::Response& response) {
    router_->Dispatch(request, response);
  });

  logger::StdLog("Server starting on port " + port);
  // Done on this thread before serving starts, so a port that cannot be opened becomes a return
  // value. At this point there is no thread to join yet.
  if (util::Status listening = http_server.Listen(); !listening.ok()) return listening;
  // Serving needs its own thread because this one is about to wait for a signal. The new thread
  // inherits the blocked signals, which leaves sigwait as their only receiver.
  std::thread serving([&http_server] { http_server.Serve(); });
  // Off the loops: its waits poll on its own thread.
  const util::PeriodicTask sweeping(constants::kExpiredKeysSweepPeriod, sweep_expired_keys_);

  const sigset_t signals = ShutdownSignals();
  int received = 0;
  // Sleeps until a signal from the set is pending and takes it off the queue. Which one it was
  // makes no difference: both lead to the same shutdown.
  sigwait(&signals, &received);

  logger::StdLog("Shutting down server...");
  // The result is kept and not returned at once, because the serving thread has to be joined
  // first.
  util::Status stopped = http_server.Shutdown(kShutdownDeadline);
  // Needed on the failure path too: destroying a std::thread that is still joinable calls
  // std::terminate. It also ensures that Serve has returned before http_server, which its lambda
  // holds by reference, is destroyed.
  serving.join();
  if (!stopped.ok()) {
    logger::StdLog("Server forced to shutdown: " + stopped.error().message);
    return stopped;
  }
  logger::StdLog("Server exited gracefully");
  return util::Ok();
}

}  // namespace app
