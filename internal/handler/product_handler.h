/*
 * Declares the HTTP entry points for products; requests pass through the shared validator where
 * they carry a body or list filters, and end in the shared service.
 */
#pragma once

#include <memory>

#include "internal/http/http_types.h"
#include "internal/service/product_service.h"
#include "internal/validator/product_validator.h"

namespace handler {

// Every operation acts inside the caller's organization.
class ProductHandler final {
 public:
  // Neither pointer is tested for null here or in the operations, so pass two live objects.
  ProductHandler(std::shared_ptr<service::ProductService> service,
                 std::shared_ptr<validator::ProductValidator> validator)
      : service_(std::move(service)), validator_(std::move(validator)) {}

  void CreateProduct(http::Request& request, http::Response& response) const;
  void ListProducts(http::Request& request, http::Response& response) const;
  void GetProduct(http::Request& request, http::Response& response) const;
  void UpdateProduct(http::Request& request, http::Response& response) const;
  void DeleteProduct(http::Request& request, http::Response& response) const;

 private:
  // Shared ownership keeps both objects alive for as long as the handler exists.
  std::shared_ptr<service::ProductService> service_;
  std::shared_ptr<validator::ProductValidator> validator_;
};

}  // namespace handler
