#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/catalogue_fixture.h"
#include "tests/support/http_client.h"
#include "tests/support/stock_fixture.h"

namespace testsupport {

// Base of the order suites: the stock suites' signed-in admin, products and
// outlets, plus what orders are priced from (tax rates, variants, customers),
// orders created through the API, and the stored rows the wire leaves out.
class OrderTest : public StockTest {
 protected:
  static std::string Order(const std::string& id) { return "/orders/" + id; }
  static std::string AddItemsTo(const std::string& id) { return Order(id) + "/add-items"; }

  // The caller's user id as the server reads it (GET /auth/profile).
  static std::string UserID(const CatalogueCaller& caller);
  // Sets the outlet's tax rate through the API; the answer must be 200.
  static void SetTaxRate(const CatalogueCaller& caller, const std::string& outlet_id, double rate);
  // A variant of the caller's product through the API; answers its id.
  static std::string NewVariant(const CatalogueCaller& caller, const std::string& product_id,
                                const std::string& name, double price_modifier, double cost);
  // A customer of the caller's organization through the API; answers its id.
  static std::string NewCustomer(const CatalogueCaller& caller);

  // An order line, and a create body at outlet_id, each with further fields.
  static nlohmann::ordered_json Line(
      const std::string& product_id, std::int64_t quantity,
      nlohmann::ordered_json fields = nlohmann::ordered_json::object());
  static nlohmann::ordered_json OrderBody(
      const std::string& outlet_id, nlohmann::ordered_json lines,
      nlohmann::ordered_json fields = nlohmann::ordered_json::object());
  // POST /orders; answers the order, which must be answered 200 (else an
  // object with the zero id).
  static nlohmann::ordered_json Created(const CatalogueCaller& caller,
                                        const nlohmann::ordered_json& body);
  // An order of one line of product at the caller's outlet.
  static nlohmann::ordered_json NewOrder(const CatalogueCaller& caller,
                                         const std::string& product_id, std::int64_t quantity = 1);

  // A cash payment method of the caller's organization through the API; answers its id.
  static std::string NewPaymentMethod(const CatalogueCaller& caller);
  // A payment body for the order with further fields.
  static nlohmann::ordered_json PaymentBody(
      const std::string& order_id, const std::string& payment_method_id, double amount,
      nlohmann::ordered_json fields = nlohmann::ordered_json::object());
  // POST /payments; answers the payment, which must be answered 200 (else an
  // object with the zero id).
  static nlohmann::ordered_json Paid(const CatalogueCaller& caller,
                                     const nlohmann::ordered_json& body);

  // The failed envelope of the order endpoints: entity "OrderHandler::<method>".
  static nlohmann::ordered_json OrderError(const std::string& code, const std::string& method,
                                           const std::string& cause);

  // What the database holds: the whole order row as text ("<missing>" when
  // none), one of its columns as text, the order rows and item rows of an
  // organization, and the item rows of an order.
  std::string StoredOrder(const std::string& order_id) const;
  std::string StoredColumn(const std::string& order_id, const std::string& column) const;
  std::int64_t OrdersOf(const util::Uuid& organization_id) const;
  std::int64_t ItemsOfOrganization(const util::Uuid& organization_id) const;
  std::int64_t ItemsOf(const std::string& order_id) const;
  // Changes the stored order where no endpoint does: "SET <assignments>".
  void SetOrder(const std::string& order_id, const std::string& assignments) const;
};

}  // namespace testsupport
