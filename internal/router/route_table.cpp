/*
 * Builds the whole URL map of the service: one call creates the Router, adds the global steps,
 * then hangs each endpoint on it through nested route groups. A request passes the global steps in
 * the order they were added, then the guards of its route from the outermost group inwards, and
 * ends in a const method of a shared handler object. Groups add up both path prefix and guards, so
 * the group a route is registered on decides who may call it. Registration order matters for the
 * steps and guards but not for the paths, since literal segments win over parameters at the same
 * place. Registering the same method and path twice throws while the table is being built.
 */
#include "internal/router/route_table.h"

#include "internal/middleware/global_middleware.h"

namespace router {
namespace {

// A route handler calling a const method of a handler object built at start-up.
template <typename Handler>
http::HandlerFunc Bind(std::shared_ptr<Handler> handler,
                       void (Handler::*method)(http::Request&, http::Response&) const) {
  // The lambda owns a share of the handler object, so the object lives as long as the route that
  // calls it. The pointer is dereferenced per request, not here, so it must already be non-null
  // when the route is registered.
  return [handler = std::move(handler), method](http::Request& request, http::Response& response) {
    ((*handler).*method)(request, response);
  };
}

}  // namespace

// Fills the table in one pass and hands it over complete. The groups are local helpers that point
// at the router and write straight into it; nothing has to be committed at the end.
std::unique_ptr<Router> NewRouter(const Handlers& handlers) {
  auto router = std::make_unique<Router>();
  // Each step wraps the ones added after it, so the first added sees the request first and regains
  // control last. Recover therefore encloses the logger, the context step, the route's guards and
  // the handler, but not the two steps added before it. Moving a line here changes what encloses
  // what.
  router->Use(middleware::JsonAPI());
  router->Use(middleware::CorrelationID());
  router->Use(middleware::Recover());
  router->Use(middleware::HTTPStatLogger());
  router->Use(middleware::PopulateContext());

  // Registered on the router itself, outside /api/v1 and with an empty guard list, so a probe
  // needs no token. The global steps still run for it.
  router->Handle("GET", "/health", {}, Bind(handlers.health, &handler::HealthHandler::HealthCheck));

  // Dereferenced at once, so the guard object must be set before the table is built.
  const middleware::AuthMiddleware& guard = *handlers.auth_middleware;

  // Without a token: sign-in and the organization sign-up.
  RouteGroup api = router->Group("/api/v1");
  // The parent group has no guards and this one adds none, so these handlers are reached straight
  // from the global steps. The prefixes join: "/login" below becomes /api/v1/auth/login.
  RouteGroup auth = api.Group("/auth");
  auth.POST("/login", Bind(handlers.auth, &handler::AuthHandler::Login));
  auth.POST("/logout", Bind(handlers.auth, &handler::AuthHandler::Logout));
  auth.POST("/refresh", Bind(handlers.auth, &handler::AuthHandler::RefreshToken));
  auth.GET("/validate", Bind(handlers.auth, &handler::AuthHandler::ValidateToken));
  auth.GET("/profile", Bind(handlers.auth, &handler::AuthHandler::GetProfile));
  // POST on /api/v1/organizations carries the sign-up limit as its only guard. The other methods
  // of the same path are registered further down behind a token and a role; the two do not clash
  // because routes are stored per method.
  api.Group("/organizations", {guard.LimitSignUps()})
      .POST("", Bind(handlers.organization, &handler::OrganizationHandler::CreateOrganization));

  // Everything else needs a token; each resource then names the roles it lets in.
  RouteGroup guarded = router->Group("/api/v1", {guard.RequireAuth()});
  // A route registered on a resource's "_once" group takes an Idempotency-Key
  // (behind the resource's guards, so the organization is known).
  const http::Middleware once = handlers.idempotency->Once();
  // Users: any signed-in role may change a password; the rest is for admins and managers.
  RouteGroup users = guarded.Group("/users");
  // An empty relative path keeps the prefix /api/v1/users and adds just a guard. The new group
  // copies its parent's guards, so users itself still asks for nothing but a token.
  RouteGroup users_admin = users.Group("", {guard.RequireAdminOrManager()});
  // Must stay on users: on users_admin the role guard would stop other roles from changing a
  // password.
  users.PUT("/:id/password", Bind(handlers.user, &handler::UserHandler::ChangePassword));
  users_admin.POST("", Bind(handlers.user, &handler::UserHandler::CreateUser));
  users_admin.GET("", Bind(handlers.user, &handler::UserHandler::ListUsers));
  users_admin.GET("/:id", Bind(handlers.user, &handler::UserHandler::GetUser));
  users_admin.PUT("/:id", Bind(handlers.user, &handler::UserHandler::UpdateUser));
  users_admin.DELETE("/:id", Bind(handlers.user, &handler::UserHandler::DeleteUser));
  users_admin.PUT("/:id/activate", Bind(handlers.user, &handler::UserHandler::ActivateUser));
  users_admin.PUT("/:id/deactivate", Bind(handlers.user, &handler::UserHandler::DeactivateUser));

  // Organization administration: superadmins only.
  RouteGroup organizations = guarded.Group("/organizations", {guard.RequireSuperAdmin()});
  // The chain here is RequireAuth, then RequireSuperAdmin. This path also has the public POST
  // above, which runs neither of them.
  organizations.GET("",
                    Bind(handlers.organization, &handler::OrganizationHandler::ListOrganizations));
  organizations.GET("/:id",
                    Bind(handlers.organization, &handler::OrganizationHandler::GetOrganization));
  organizations.PUT("/:id",
                    Bind(handlers.organization, &handler::OrganizationHandler::UpdateOrganization));
  organizations.DELETE(
      "/:id", Bind(handlers.organization, &handler::OrganizationHandler::DeleteOrganization));

  // The catalogue's categories.
  RouteGroup categories = guarded.Group("/categories", {guard.RequireAdminOrManager()});
  // An empty relative path adds no slash, so the route is /api/v1/categories. A request for
  // /api/v1/categories/ is redirected to it: 301 for GET, 307 for POST.
  categories.POST("", Bind(handlers.category, &handler::CategoryHandler::CreateCategory));
  categories.GET("", Bind(handlers.category, &handler::CategoryHandler::ListCategories));
  categories.GET("/:id", Bind(handlers.category, &handler::CategoryHandler::GetCategory));
  categories.PUT("/:id", Bind(handlers.category, &handler::CategoryHandler::UpdateCategory));
  categories.DELETE("/:id", Bind(handlers.category, &handler::CategoryHandler::DeleteCategory));

  // Units of measure.
  RouteGroup units = guarded.Group("/units", {guard.RequireAdminOrManager()});
  units.POST("", Bind(handlers.unit, &handler::UnitHandler::Create));
  units.GET("", Bind(handlers.unit, &handler::UnitHandler::GetAll));
  // GET, PUT and DELETE on "/:id" share one place in the tree and differ by method alone; each
  // stores its own copy of the guards.
  units.GET("/:id", Bind(handlers.unit, &handler::UnitHandler::GetByID));
  units.PUT("/:id", Bind(handlers.unit, &handler::UnitHandler::Update));
  units.DELETE("/:id", Bind(handlers.unit, &handler::UnitHandler::Delete));

  // Products, and the variants of one product.
  RouteGroup products = guarded.Group("/products", {guard.RequireAdminOrManager()});
  products.POST("", Bind(handlers.product, &handler::ProductHandler::CreateProduct));
  products.GET("", Bind(handlers.product, &handler::ProductHandler::ListProducts));
  products.GET("/:id", Bind(handlers.product, &handler::ProductHandler::GetProduct));
  products.PUT("/:id", Bind(handlers.product, &handler::ProductHandler::UpdateProduct));
  products.DELETE("/:id", Bind(handlers.product, &handler::ProductHandler::DeleteProduct));
  // The "id" here is the product's, not a variant's: /products/7/variants sets path_params["id"]
  // to "7". A single variant is addressed under /product-variants.
  products.POST("/:id/variants", Bind(handlers.product_variant,
                                      &handler::ProductVariantHandler::CreateProductVariant));
  products.GET("/:id/variants", Bind(handlers.product_variant,
                                     &handler::ProductVariantHandler::GetProductVariantsByProduct));

  // Stock per outlet and product, and the ledger of its changes.
  RouteGroup inventory = guarded.Group("/inventory", {guard.RequireAdminOrManager()});
  // Guards run in the order RequireAuth, RequireAdminOrManager, once. A request turned away by
  // either of the first two never reaches the idempotency step.
  RouteGroup inventory_once = inventory.Group("", {once});
  inventory.POST("", Bind(handlers.inventory, &handler::InventoryHandler::CreateInventory));
  inventory.GET("", Bind(handlers.inventory, &handler::InventoryHandler::ListInventory));
  // The literal wins over "/:id" for GET, wherever the two lines stand. It does so per method: PUT
  // /inventory/movements finds no PUT on the literal and falls back to "/:id" with the id
  // "movements".
  inventory.GET("/movements",
                Bind(handlers.inventory, &handler::InventoryHandler::ListInventoryMovements));
  inventory.GET("/:id", Bind(handlers.inventory, &handler::InventoryHandler::GetInventory));
  inventory.PUT("/:id", Bind(handlers.inventory, &handler::InventoryHandler::UpdateInventory));
  inventory.DELETE("/:id", Bind(handlers.inventory, &handler::InventoryHandler::DeleteInventory));
  // The one inventory route behind the idempotency step; the plain create, update and delete do
  // not pass through it.
  inventory_once.POST("/adjust",
                      Bind(handlers.inventory, &handler::InventoryHandler::AdjustInventory));
  // The outlet id is required for this match. GET /inventory/low-stock without it falls back to
  // "/:id", and GetInventory receives "low-stock" as the id.
  inventory.GET("/low-stock/:outlet_id",
                Bind(handlers.inventory, &handler::InventoryHandler::GetLowStockItems));
  inventory.GET("/zero-stock/:outlet_id",
                Bind(handlers.inventory, &handler::InventoryHandler::GetZeroStockItems));

  // The organization's customers and its default customer.
  RouteGroup customers = guarded.Group("/customers", {guard.RequireAdminOrManager()});
  customers.POST("", Bind(handlers.customer, &handler::CustomerHandler::CreateCustomer));
  customers.GET("", Bind(handlers.customer, &handler::CustomerHandler::ListCustomers));
  customers.POST("/set-default",
                 Bind(handlers.customer, &handler::CustomerHandler::SetDefaultCustomer));
  // GET /customers/default reaches this handler rather than GetCustomer, so "default" cannot serve
  // as a customer id in that URL.
  customers.GET("/default", Bind(handlers.customer, &handler::CustomerHandler::GetDefaultCustomer));
  customers.GET("/:id", Bind(handlers.customer, &handler::CustomerHandler::GetCustomer));
  customers.PUT("/:id", Bind(handlers.customer, &handler::CustomerHandler::UpdateCustomer));
  customers.DELETE("/:id", Bind(handlers.customer, &handler::CustomerHandler::DeleteCustomer));

  // The ways an organization takes money.
  RouteGroup payment_methods = guarded.Group("/payment-methods", {guard.RequireAdminOrManager()});
  payment_methods.POST(
      "", Bind(handlers.payment_method, &handler::PaymentMethodHandler::CreatePaymentMethod));
  payment_methods.GET(
      "", Bind(handlers.payment_method, &handler::PaymentMethodHandler::ListPaymentMethods));
  payment_methods.GET(
      "/:id", Bind(handlers.payment_method, &handler::PaymentMethodHandler::GetPaymentMethod));
  payment_methods.PUT(
      "/:id", Bind(handlers.payment_method, &handler::PaymentMethodHandler::UpdatePaymentMethod));
  payment_methods.DELETE(
      "/:id", Bind(handlers.payment_method, &handler::PaymentMethodHandler::DeletePaymentMethod));
  // The literal "organization" keeps this apart from "/:id", and the parameter has its own name:
  // /payment-methods/organization/5/active sets path_params["organization_id"] to "5" and leaves
  // "id" unset.
  payment_methods.GET("/organization/:organization_id/active",
                      Bind(handlers.payment_method,
                           &handler::PaymentMethodHandler::GetActivePaymentMethodsByOrganization));

  // Dining tables and their occupancy.
  RouteGroup tables = guarded.Group("/tables", {guard.RequireAdminOrManager()});
  tables.POST("", Bind(handlers.table, &handler::TableHandler::Create));
  tables.GET("", Bind(handlers.table, &handler::TableHandler::List));
  tables.GET("/:id", Bind(handlers.table, &handler::TableHandler::GetByID));
  tables.PUT("/:id", Bind(handlers.table, &handler::TableHandler::Update));
  tables.DELETE("/:id", Bind(handlers.table, &handler::TableHandler::Delete));
  // Occupy and release hang below "/:id" as literals, so the table's id still arrives as
  // path_params["id"].
  tables.POST("/:id/occupy", Bind(handlers.table, &handler::TableHandler::OccupyTable));
  tables.POST("/:id/release", Bind(handlers.table, &handler::TableHandler::ReleaseTable));

  // Orders.
  RouteGroup orders = guarded.Group("/orders", {guard.RequireAdminOrManager()});
  // Same prefix and role guard as orders, with the idempotency step added last. Creating an order,
  // adding items and refunding go through it; a new route gets it only when registered on this
  // group.
  RouteGroup orders_once = orders.Group("", {once});
  orders.GET("", Bind(handlers.order, &handler::OrderHandler::ListOrders));
  orders.GET("/:id", Bind(handlers.order, &handler::OrderHandler::GetOrderByID));
  orders_once.POST("", Bind(handlers.order, &handler::OrderHandler::CreateOrder));
  orders_once.POST("/:id/add-items", Bind(handlers.order, &handler::OrderHandler::AddToOrder));
  orders_once.POST("/:id/refund", Bind(handlers.order, &handler::OrderHandler::RefundOrder));
  orders.PUT("/:id", Bind(handlers.order, &handler::OrderHandler::UpdateOrder));
  orders.PUT("/:id/customer", Bind(handlers.order, &handler::OrderHandler::SetOrderCustomer));
  // The path has no parameter, so the handler finds no order id in path_params, unlike the other
  // routes that change an existing order.
  orders.POST("/void", Bind(handlers.order, &handler::OrderHandler::VoidOrder));

  // Payments.
  RouteGroup payments = guarded.Group("/payments", {guard.RequireAdminOrManager()});
  RouteGroup payments_once = payments.Group("", {once});
  // Payments are served by the order handler object; the "id" in the refund path below belongs to
  // the payment.
  payments_once.POST("", Bind(handlers.order, &handler::OrderHandler::CreatePayment));
  payments_once.POST("/:id/refund", Bind(handlers.order, &handler::OrderHandler::RefundPayment));

  // Sales reports, read only.
  RouteGroup analytics = guarded.Group("/analytics", {guard.RequireAdminOrManager()});
  // A separate path from /payment-methods above: the prefix /analytics leads to another branch of
  // the tree.
  analytics.GET("/payment-methods",
                Bind(handlers.analytics, &handler::AnalyticsHandler::GetPaymentMethodAnalytics));
  analytics.GET("/sales", Bind(handlers.analytics, &handler::AnalyticsHandler::GetSalesAnalytics));
  analytics.GET("/products",
                Bind(handlers.analytics, &handler::AnalyticsHandler::GetProductAnalytics));
  analytics.GET("/dashboard",
                Bind(handlers.analytics, &handler::AnalyticsHandler::GetDashboardAnalytics));
  analytics.GET("/profit-loss",
                Bind(handlers.analytics, &handler::AnalyticsHandler::GetProfitLossAnalytics));

  // A variant by its own id.
  RouteGroup product_variants = guarded.Group("/product-variants", {guard.RequireAdminOrManager()});
  // A prefix of its own, because "/:id" under /products already takes a product's id.
  product_variants.GET(
      "/:id", Bind(handlers.product_variant, &handler::ProductVariantHandler::GetProductVariant));
  product_variants.PUT("/:id", Bind(handlers.product_variant,
                                    &handler::ProductVariantHandler::UpdateProductVariant));
  product_variants.DELETE("/:id", Bind(handlers.product_variant,
                                       &handler::ProductVariantHandler::DeleteProductVariant));

  // Ingredients, counted in units.
  RouteGroup ingredients = guarded.Group("/ingredients", {guard.RequireAdminOrManager()});
  ingredients.POST("", Bind(handlers.ingredient, &handler::IngredientHandler::Create));
  ingredients.GET("", Bind(handlers.ingredient, &handler::IngredientHandler::GetAll));
  ingredients.GET("/:id", Bind(handlers.ingredient, &handler::IngredientHandler::GetByID));
  ingredients.PUT("/:id", Bind(handlers.ingredient, &handler::IngredientHandler::Update));
  ingredients.DELETE("/:id", Bind(handlers.ingredient, &handler::IngredientHandler::Delete));

  // Outlets and their receipt-printer settings.
  RouteGroup outlets = guarded.Group("/outlets", {guard.RequireAdminOrManager()});
  // Outlets are read under "/list" and "/detail/:id"; there is no route for a bare /outlets/5,
  // which is answered 404.
  outlets.GET("/list", Bind(handlers.outlet, &handler::OutletHandler::ListOutlets));
  outlets.GET("/detail/:id", Bind(handlers.outlet, &handler::OutletHandler::GetOutlet));
  outlets.PUT("/detail/:id", Bind(handlers.outlet, &handler::OutletHandler::UpdateOutlet));
  outlets.GET("/printer-setting/:outlet_id",
              Bind(handlers.outlet_setting, &handler::OutletSettingHandler::GetPrinterSettings));
  outlets.PUT("/printer-setting/:outlet_id",
              Bind(handlers.outlet_setting, &handler::OutletSettingHandler::UpdatePrinterSettings));
  // Here the parameter comes directly after the prefix, beside the literals above. For
  // /outlets/5/tables/available no literal fits "5", so it is captured as outlet_id.
  outlets.GET("/:outlet_id/tables/available",
              Bind(handlers.table, &handler::TableHandler::GetAvailableTables));
  outlets.GET("/:outlet_id/tables/occupied",
              Bind(handlers.table, &handler::TableHandler::GetOccupiedTables));

  // Uploaded files; their content is read from the store's public URLs.
  RouteGroup files = guarded.Group("/files", {guard.RequireAdminOrManager()});
  // "organization" and "user" are literals beside "/:id", so a GET for either is never looked up
  // as a file id.
  files.GET("/organization", Bind(handlers.file, &handler::FileHandler::GetFilesByOrganization));
  files.GET("/user", Bind(handlers.file, &handler::FileHandler::GetFilesByUser));
  files.GET("/:id", Bind(handlers.file, &handler::FileHandler::GetFileByID));
  // The HTTP server picks out uploads by comparing the request path with
  // ServerOptions::upload_path. That option has to equal /api/v1/files/upload for this route to
  // get the upload body limit and the wait for room, so change both together.
  files.POST("/upload", Bind(handlers.file, &handler::FileHandler::UploadFile));
  files.PUT("/:id", Bind(handlers.file, &handler::FileHandler::UpdateFile));

  // The routes own copies of their guards and handler functions, so the groups may go out of scope
  // here.
  return router;
}

}  // namespace router
