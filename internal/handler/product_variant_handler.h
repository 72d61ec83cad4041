#pragma once

#include <memory>

#include "internal/http/http_types.h"
#include "internal/service/product_variant_service.h"
#include "internal/validator/product_variant_validator.h"

namespace handler {

// Variants by product (path "id" is the product) and by their own id (path
// "id" is the variant). Every operation acts inside the caller's organization.
class ProductVariantHandler final {
 public:
  ProductVariantHandler(std::shared_ptr<service::ProductVariantService> service,
                        std::shared_ptr<validator::ProductVariantValidator> validator)
      : service_(std::move(service)), validator_(std::move(validator)) {}

  // The body's product_id is ignored: the variant joins the product of the path.
  void CreateProductVariant(http::Request& request, http::Response& response) const;
  void GetProductVariantsByProduct(http::Request& request, http::Response& response) const;
  void GetProductVariant(http::Request& request, http::Response& response) const;
  void UpdateProductVariant(http::Request& request, http::Response& response) const;
  void DeleteProductVariant(http::Request& request, http::Response& response) const;

 private:
  std::shared_ptr<service::ProductVariantService> service_;
  std::shared_ptr<validator::ProductVariantValidator> validator_;
};

}  // namespace handler
