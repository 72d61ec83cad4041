/*
 * Declares the product service that callers use and the implementation that sits on a product
 * processor. Operations speak contract types, and the conversion to models is left to the
 * implementation's source, so code written against the abstract class is not tied to model types.
 * The implementation's only state is its processor pointer.
 */
#pragma once

#include <memory>

#include "internal/contract/product_contract.h"
#include "internal/processor/product_processor.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace service {

// Each operation acts inside the caller's organization (the scope) and
// answers the wire record, or the processor's error unchanged.
class ProductService {
 public:
  virtual ~ProductService() = default;

  virtual util::Result<contract::ProductResponse> CreateProduct(
      const util::OrganizationScope& scope, const contract::CreateProductRequest& request) = 0;
  // The product is chosen by the separate id argument together with the scope; the request is
  // converted on its own and handed on beside them.
  virtual util::Result<contract::ProductResponse> UpdateProduct(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const contract::UpdateProductRequest& request) = 0;
  virtual util::Status DeleteProduct(const util::OrganizationScope& scope,
                                     const util::Uuid& id) = 0;
  virtual util::Result<contract::ProductResponse> GetProductByID(
      const util::OrganizationScope& scope, const util::Uuid& id) = 0;
  virtual util::Result<contract::ListProductsResponse> ListProducts(
      const util::OrganizationScope& scope, const contract::ListProductsRequest& request) = 0;
};

class ProductServiceImpl final : public ProductService {
 public:
  // Explicit, so a processor pointer is not silently converted into a service. The pointer has to
  // be non-null, because the operations use it unchecked.
  explicit ProductServiceImpl(std::shared_ptr<processor::ProductProcessor> processor)
      : processor_(std::move(processor)) {}

  util::Result<contract::ProductResponse> CreateProduct(
      const util::OrganizationScope& scope, const contract::CreateProductRequest& request) override;
  util::Result<contract::ProductResponse> UpdateProduct(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const contract::UpdateProductRequest& request) override;
  util::Status DeleteProduct(const util::OrganizationScope& scope, const util::Uuid& id) override;
  util::Result<contract::ProductResponse> GetProductByID(const util::OrganizationScope& scope,
                                                         const util::Uuid& id) override;
  util::Result<contract::ListProductsResponse> ListProducts(
      const util::OrganizationScope& scope, const contract::ListProductsRequest& request) override;

 private:
  std::shared_ptr<processor::ProductProcessor> processor_;
};

}  // namespace service
