/*
 * Declares the HTTP entry points for payment methods over two shared collaborators: the validator
 * judges decoded requests and the service carries them out.
 */
#pragma once

#include <memory>

#include "internal/http/http_types.h"
#include "internal/service/payment_method_service.h"
#include "internal/validator/payment_method_validator.h"

namespace handler {

// Every operation acts inside the caller's organization, whatever
// organization the body, the query or the path names.
class PaymentMethodHandler final {
 public:
  // Both pointers must be set, since the operations dereference them without a test.
  PaymentMethodHandler(std::shared_ptr<service::PaymentMethodService> service,
                       std::shared_ptr<validator::PaymentMethodValidator> validator)
      : service_(std::move(service)), validator_(std::move(validator)) {}

  // These methods are const, which fixes the two pointers but not the objects behind them, so a
  // call can still change state in the service.
  void CreatePaymentMethod(http::Request& request, http::Response& response) const;
  void ListPaymentMethods(http::Request& request, http::Response& response) const;
  void GetPaymentMethod(http::Request& request, http::Response& response) const;
  void UpdatePaymentMethod(http::Request& request, http::Response& response) const;
  void DeletePaymentMethod(http::Request& request, http::Response& response) const;
  void GetActivePaymentMethodsByOrganization(http::Request& request,
                                             http::Response& response) const;

 private:
  std::shared_ptr<service::PaymentMethodService> service_;
  std::shared_ptr<validator::PaymentMethodValidator> validator_;
};

}  // namespace handler
