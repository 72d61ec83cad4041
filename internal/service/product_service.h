/*
 * Defines product operations that answer complete responses, and the class that carries them out
 * through a processor. Creating and updating answer with the product record the processor returns,
 * in the same form as a lookup, while deleting answers a message. The caller supplies the
 * organization as an argument everywhere but in the list, which gets only a request.
 */
#pragma once

#include <memory>

#include "internal/contract/product_contract.h"
#include "internal/contract/response.h"
#include "internal/processor/product_processor.h"

namespace service {

// Each operation answers the finished envelope inside the caller's
// organization; a processor failure becomes one error with code "900" and
// entity "product_service".
class ProductService {
 public:
  // Needed so that an implementation can be destroyed through a pointer to this class.
  virtual ~ProductService() = default;

  virtual contract::Response CreateProduct(const util::Uuid& organization_id,
                                           const contract::CreateProductRequest& request) = 0;
  // organization_id comes first and id second; both are util::Uuid, so the compiler will not
  // notice a swap.
  virtual contract::Response UpdateProduct(const util::Uuid& organization_id, const util::Uuid& id,
                                           const contract::UpdateProductRequest& request) = 0;
  virtual contract::Response DeleteProduct(const util::Uuid& organization_id,
                                           const util::Uuid& id) = 0;
  virtual contract::Response GetProductByID(const util::Uuid& organization_id,
                                            const util::Uuid& id) = 0;
  virtual contract::Response ListProducts(const contract::ListProductsRequest& request) = 0;
};

class ProductServiceImpl final : public ProductService {
 public:
  // The service shares ownership of the processor, which must not be null because no operation
  // tests it.
  explicit ProductServiceImpl(std::shared_ptr<processor::ProductProcessor> processor)
      : processor_(std::move(processor)) {}

  contract::Response CreateProduct(const util::Uuid& organization_id,
                                   const contract::CreateProductRequest& request) override;
  contract::Response UpdateProduct(const util::Uuid& organization_id, const util::Uuid& id,
                                   const contract::UpdateProductRequest& request) override;
  contract::Response DeleteProduct(const util::Uuid& organization_id,
                                   const util::Uuid& id) override;
  contract::Response GetProductByID(const util::Uuid& organization_id,
                                    const util::Uuid& id) override;
  contract::Response ListProducts(const contract::ListProductsRequest& request) override;

 private:
  std::shared_ptr<processor::ProductProcessor> processor_;
};

}  // namespace service
