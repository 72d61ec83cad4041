/*
 * Adds, changes, removes and reads the variants of a product, with names unique per product and a
 * cap on adding more. Create locks the parent product row, which makes counting and inserting one
 * step for competing adds; update locks the variant row alone. Both look a new name up before
 * writing and turn a unique violation from the write into the same message. The answers are mapped
 * from the entity in hand, not from a second read. The two error builders sit outside an anonymous
 * namespace, so another processor can word these failures alike.
 */
#include "internal/processor/product_variant_processor.h"

#include <cstdint>

#include "internal/constants/catalogue_limits.h"
#include "internal/constants/metadata_limits.h"
#include "internal/mappers/product_variant_mapper.h"

namespace processor {
util::Error VariantNameTaken(const std::string& name) {
  return util::Error("variant with name '" + name + "' already exists for this product");
}

// Carries the kind kRefused, as the oversized metadata error does; the name clash above is built
// without a kind.
util::Error TooManyVariants() {
  return util::Error(constants::TooManyVariantsMessage(), util::ErrorKind::kRefused);
}

util::Result<models::ProductVariantResponse> ProductVariantProcessorImpl::CreateProductVariant(
    const util::OrganizationScope& scope, const models::CreateProductVariantRequest& request) {
  // Counted and inserted under the product's row lock: two adds to a product
  // one short of the cap wait for each other, and the second sees the first.
  return db_->InTransaction([&](db::Executor& tx) -> util::Result<models::ProductVariantResponse> {
    // This is also the ownership check: the count and the name look-up below take no scope, so
    // this scoped read is what ties product_id to the caller's organization.
    if (util::Result<entities::Product> product =
            products_->GetByIDForUpdate(tx, scope, request.product_id);
        !product.ok()) {
      return product.error().Wrap("invalid product");
    }
    util::Result<std::int64_t> count = variants_->CountByProduct(tx, request.product_id);
    if (!count.ok()) return count.error().Wrap("failed to count product variants");
    // Tests the count before the insert: with a cap of 10, a count of 9 passes and the new variant
    // becomes the tenth, while a count of 10 is refused. The cast keeps both sides of the
    // comparison the same signed type.
    if (*count >= static_cast<std::int64_t>(constants::kMaxVariantsPerProduct)) {
      return TooManyVariants();
    }
    util::Result<bool> taken =
        variants_->ExistsByName(tx, request.product_id, request.name, std::nullopt);
    if (!taken.ok()) return taken.error().Wrap("failed to check variant name uniqueness");
    if (*taken) return VariantNameTaken(request.name);
    entities::ProductVariant variant =
        mappers::CreateProductVariantRequestToEntity(request.product_id, request);
    // A rename takes no lock: the unique index settles one racing for this name.
    if (util::Status created = variants_->Create(tx, scope, variant); !created.ok()) {
      if (created.error().IsUniqueViolation()) return VariantNameTaken(request.name);
      return created.error().Wrap("failed to create product variant");
    }
    // Answers the variant as Create left it, with no read-back.
    return mappers::ProductVariantEntityToResponse(variant);
  });
}

util::Result<models::ProductVariantResponse> ProductVariantProcessorImpl::UpdateProductVariant(
    const util::OrganizationScope& scope, const util::Uuid& id,
    const models::UpdateProductVariantRequest& request) {
  // Locked from read to save: the fields this request leaves alone (and the
  // metadata it merges into) are written back as they are then, not as an
  // earlier read saw them.
  return db_->InTransaction([&](db::Executor& tx) -> util::Result<models::ProductVariantResponse> {
    util::Result<entities::ProductVariant> variant = variants_->GetByIDForUpdate(tx, scope, id);
    if (!variant.ok()) return variant.error().Wrap("product variant not found");
    // Keeping the current name needs no look-up. For a new one the product comes from the locked
    // row, and id leaves the variant itself out of the search.
    if (request.name.has_value() && *request.name != variant->name) {
      util::Result<bool> taken =
          variants_->ExistsByName(tx, variant->product_id, *request.name, id);
      if (!taken.ok()) return taken.error().Wrap("failed to check variant name uniqueness");
      if (*taken) return VariantNameTaken(*request.name);
    }
    // Has to come after the comparison above, which needs the stored name.
    mappers::UpdateProductVariantEntityFromRequest(*variant, request);
    // Each request's metadata is bounded; merges must not add up past it.
    if (variant->metadata.dump().size() > constants::kMaxMetadataBytes) {
      return util::Error(constants::MetadataTooLargeMessage("metadata"), util::ErrorKind::kRefused);
    }
    if (util::Status saved = variants_->Update(tx, scope, *variant); !saved.ok()) {
      // The entity now carries the name that was being saved; request.name may be absent.
      if (saved.error().IsUniqueViolation()) return VariantNameTaken(variant->name);
      return saved.error().Wrap("failed to update product variant");
    }
    return mappers::ProductVariantEntityToResponse(*variant);
  });
}

util::Status ProductVariantProcessorImpl::DeleteProductVariant(const util::OrganizationScope& scope,
                                                               const util::Uuid& id) {
  util::Status deleted = variants_->Delete(*db_, scope, id);
  // A missing variant and a failed statement are told apart by their prefix.
  if (!deleted.ok() && deleted.error().IsNotFound()) {
    return deleted.error().Wrap("product variant not found");
  }
  if (!deleted.ok()) return deleted.error().Wrap("failed to delete product variant");
  return util::Ok();
}

util::Result<models::ProductVariantResponse> ProductVariantProcessorImpl::GetProductVariantByID(
    const util::OrganizationScope& scope, const util::Uuid& id) {
  util::Result<entities::ProductVariant> variant = variants_->GetByID(*db_, scope, id);
  if (!variant.ok()) return variant.error().Wrap("product variant not found");
  return mappers::ProductVariantEntityToResponse(*variant);
}

util::Result<std::vector<models::ProductVariantResponse>>
ProductVariantProcessorImpl::GetProductVariantsByProductID(const util::OrganizationScope& scope,
                                                           const util::Uuid& product_id) {
  // Another organization's product lists like an unknown one: no variants.
  util::Result<std::vector<entities::ProductVariant>> variants =
      variants_->GetByProductID(*db_, scope, product_id);
  if (!variants.ok()) return variants.error().Wrap("failed to get product variants");
  // The repository's order is kept, and an empty list is a valid answer, not an error.
  std::vector<models::ProductVariantResponse> out;
  out.reserve(variants->size());
  for (const entities::ProductVariant& variant : *variants) {
    out.push_back(mappers::ProductVariantEntityToResponse(variant));
  }
  return out;
}

}  // namespace processor
