/*
 * Declares the bundle of start-up objects the route table is built from, and the function that
 * turns it into a ready Router. The caller fills the struct first and calls the function once;
 * from then on requests go through the Router alone.
 */
#pragma once

#include <memory>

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
#include "internal/middleware/auth_middleware.h"
#include "internal/middleware/idempotency_middleware.h"
#include "internal/router/router.h"

namespace router {

// One handler object per domain and the guards, built once at start-up.
struct Handlers {
  // Every handler member below is bound to at least one route, and each of those routes keeps its
  // own shared_ptr copy. The pointers have to be set before NewRouter runs.
  std::shared_ptr<handler::HealthHandler> health;
  // Source of the token, role and sign-up guards; dereferenced while the table is built.
  std::shared_ptr<middleware::AuthMiddleware> auth_middleware;
  // Asked once for a step that all "_once" groups then share.
  std::shared_ptr<middleware::IdempotencyMiddleware> idempotency;
  std::shared_ptr<handler::AuthHandler> auth;
  std::shared_ptr<handler::UserHandler> user;
  // Serves the printer settings under /outlets, next to the outlet handler.
  std::shared_ptr<handler::OutletSettingHandler> outlet_setting;
  std::shared_ptr<handler::OrganizationHandler> organization;
  std::shared_ptr<handler::OutletHandler> outlet;
  std::shared_ptr<handler::CategoryHandler> category;
  std::shared_ptr<handler::UnitHandler> unit;
  std::shared_ptr<handler::IngredientHandler> ingredient;
  std::shared_ptr<handler::ProductHandler> product;
  std::shared_ptr<handler::ProductVariantHandler> product_variant;
  std::shared_ptr<handler::InventoryHandler> inventory;
  std::shared_ptr<handler::CustomerHandler> customer;
  std::shared_ptr<handler::PaymentMethodHandler> payment_method;
  // Serves the /payments routes as well as /orders.
  std::shared_ptr<handler::OrderHandler> order;
  // Also answers the per-outlet table lists under /outlets.
  std::shared_ptr<handler::TableHandler> table;
  std::shared_ptr<handler::FileHandler> file;
  std::shared_ptr<handler::AnalyticsHandler> analytics;
};

// The global steps and every route with its guards.
std::unique_ptr<Router> NewRouter(const Handlers& handlers);

}  // namespace router
