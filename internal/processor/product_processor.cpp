/*
 * Keeps products consistent while they are created, changed, deleted and read within one
 * organization. Writes run in one transaction whose executor is handed to the helpers: rows are
 * locked first, then checked, then stored, and create and update finish by reading the product
 * back. Uniqueness is guarded twice: a look-up before the write gives the readable message, and
 * the unique index stops a concurrent writer the look-up could not see. In that second case the
 * transaction fails first, and UniqueConflict then searches again outside it to learn which value
 * clashed.
 */
#include "internal/processor/product_processor.h"

#include "internal/constants/metadata_limits.h"
#include "internal/mappers/product_mapper.h"
#include "internal/mappers/product_variant_mapper.h"
#include "internal/models/list_page.h"
#include "internal/processor/product_variant_processor.h"
#include "internal/util/paging.h"

namespace processor {
namespace {

// Used by the look-up before a write and by the one after a refused write, so the two paths word
// the clash alike.
util::Error SkuTaken(const std::string& sku) {
  return util::Error("product with SKU '" + sku + "' already exists for this organization");
}

util::Error NameTaken(const std::string& name) {
  return util::Error("product with name '" + name + "' already exists for this organization");
}

// An absent and an empty SKU count as the same thing: neither is looked up for uniqueness.
bool HasText(const std::optional<std::string>& text) { return text.has_value() && !text->empty(); }

}  // namespace

util::Status ProductProcessorImpl::LockOwnCategory(db::Executor& tx,
                                                   const util::OrganizationScope& scope,
                                                   const util::Uuid& category_id) {
  // Must run on the transaction's executor, since the lock has to last until the product is
  // written. Any failure to lock, a missing category included, is reported as an invalid category.
  if (util::Status locked = categories_->ShareLockCategory(tx, scope, category_id); !locked.ok()) {
    return locked.error().Wrap("invalid category");
  }
  return util::Ok();
}

// The SKU is tested first, so a request whose SKU and name are both taken gets the SKU message. An
// unset optional skips its test, which is how UpdateProduct leaves unchanged values out; a name
// that is present but empty is still looked up.
util::Status ProductProcessorImpl::CheckUnique(db::Executor& executor,
                                               const util::OrganizationScope& scope,
                                               const std::optional<std::string>& sku,
                                               const std::optional<std::string>& name,
                                               const std::optional<util::Uuid>& exclude_id) {
  if (HasText(sku)) {
    util::Result<bool> taken = products_->ExistsBySKU(executor, scope, *sku, exclude_id);
    if (!taken.ok()) return taken.error().Wrap("failed to check SKU uniqueness");
    if (*taken) return SkuTaken(*sku);
  }
  if (name.has_value()) {
    util::Result<bool> taken = products_->ExistsByName(executor, scope, *name, exclude_id);
    if (!taken.ok()) return taken.error().Wrap("failed to check product name uniqueness");
    if (*taken) return NameTaken(*name);
  }
  return util::Ok();
}

// Finds out which value clashed by repeating the searches of CheckUnique on the database itself.
// Unlike there, a search that fails is passed over rather than reported, so the caller still gets
// an answer about the write.
util::Error ProductProcessorImpl::UniqueConflict(const util::OrganizationScope& scope,
                                                 const std::optional<std::string>& sku,
                                                 const std::optional<std::string>& name,
                                                 const std::optional<util::Uuid>& exclude_id,
                                                 const util::Error& write_error) {
  // The refusing transaction is gone; the row it collided with is committed.
  if (HasText(sku)) {
    util::Result<bool> taken = products_->ExistsBySKU(*db_, scope, *sku, exclude_id);
    if (taken.ok() && *taken) return SkuTaken(*sku);
  }
  if (name.has_value()) {
    util::Result<bool> taken = products_->ExistsByName(*db_, scope, *name, exclude_id);
    if (taken.ok() && *taken) return NameTaken(*name);
  }
  // Reached when neither search finds a holder, for instance because the other product was deleted
  // or renamed in the meantime, or when the searches themselves fail.
  return write_error;
}

util::Status ProductProcessorImpl::CreateVariants(
    db::Executor& tx, const util::OrganizationScope& scope, const util::Uuid& product_id,
    const std::vector<models::CreateProductVariantRequest>& requested) {
  for (const models::CreateProductVariantRequest& request : requested) {
    // Earlier variants of the same request are already inserted in this transaction, so with
    // 'Small', 'Large', 'Small' the third look-up finds the first and the creation fails with the
    // name message.
    util::Result<bool> taken = variants_->ExistsByName(tx, product_id, request.name, std::nullopt);
    if (!taken.ok()) return taken.error().Wrap("failed to check variant name uniqueness");
    if (*taken) return VariantNameTaken(request.name);
    entities::ProductVariant variant =
        mappers::CreateProductVariantRequestToEntity(product_id, request);
    if (util::Status inserted = variants_->Create(tx, scope, variant); !inserted.ok()) {
      // A new error replaces the index error here, which keeps CreateProduct from taking a variant
      // clash for a product one.
      if (inserted.error().IsUniqueViolation()) return VariantNameTaken(request.name);
      return inserted.error().Wrap("failed to create product variant");
    }
  }
  return util::Ok();
}

util::Result<models::ProductResponse> ProductProcessorImpl::StoredProduct(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& id,
    const std::string& failure) {
  util::Result<entities::Product> stored = products_->GetWithCategory(executor, scope, id);
  if (!stored.ok()) return stored.error().Wrap(failure);
  return mappers::ProductEntityToResponse(*stored);
}

util::Result<models::ProductResponse> ProductProcessorImpl::CreateProduct(
    const util::OrganizationScope& scope, const models::CreateProductRequest& request) {
  // The product and its variants are stored together or not at all; the
  // category stays share-locked until the product is committed under it.
  util::Result<models::ProductResponse> created =
      db_->InTransaction([&](db::Executor& tx) -> util::Result<models::ProductResponse> {
        // Comes before the checks and inserts, so a bad category ends the creation before anything
        // is written.
        if (util::Status category = LockOwnCategory(tx, scope, request.category_id);
            !category.ok()) {
          return category.error();
        }
        if (util::Status unique = CheckUnique(tx, scope, request.sku, request.name, std::nullopt);
            !unique.ok()) {
          return unique.error();
        }
        entities::Product product = mappers::CreateProductRequestToEntity(request);
        if (util::Status inserted = products_->Create(tx, scope, product); !inserted.ok()) {
          // The cause is wrapped, not replaced: the test after the transaction still has to
          // recognise a unique violation in it.
          return inserted.error().Wrap("failed to create product");
        }
        // Needs the product stored first, as the variants carry its id.
        if (util::Status variants = CreateVariants(tx, scope, product.id, request.variants);
            !variants.ok()) {
          return variants.error();
        }
        // Read after the variants are inserted and on the same executor, so it can see rows that
        // are not committed yet.
        return StoredProduct(tx, scope, product.id, "failed to retrieve created product");
      });
  // Only the product row can break a unique index here: a variant clash is
  // answered inside the transaction.
  if (!created.ok() && created.error().IsUniqueViolation()) {
    return UniqueConflict(scope, request.sku, request.name, std::nullopt, created.error());
  }
  return created;
}

util::Result<models::ProductResponse> ProductProcessorImpl::UpdateProduct(
    const util::OrganizationScope& scope, const util::Uuid& id,
    const models::UpdateProductRequest& request) {
  // The row stays locked from read to save, so a concurrent update cannot be
  // lost between them (the metadata merge reads what it writes back).
  util::Result<models::ProductResponse> updated =
      db_->InTransaction([&](db::Executor& tx) -> util::Result<models::ProductResponse> {
        util::Result<entities::Product> product = products_->GetByIDForUpdate(tx, scope, id);
        if (!product.ok()) return product.error().Wrap("product not found");
        // An absent category_id leaves the category as it is, so nothing is locked for it.
        if (request.category_id.has_value()) {
          if (util::Status category = LockOwnCategory(tx, scope, *request.category_id);
              !category.ok()) {
            return category.error();
          }
        }
        // Only a changed SKU or name can clash with another product.
        std::optional<std::string> new_sku;
        std::optional<std::string> new_name;
        // A stored SKU that is null compares as empty. With 'A-1' stored, a request for 'A-1'
        // leaves new_sku unset and costs no look-up, while 'A-2' is looked up. An empty requested
        // SKU is not looked up either.
        if (HasText(request.sku) && *request.sku != product->sku.value_or("")) {
          new_sku = request.sku;
        }
        if (request.name.has_value() && *request.name != product->name) new_name = request.name;
        if (util::Status unique = CheckUnique(tx, scope, new_sku, new_name, id); !unique.ok()) {
          return unique.error();
        }
        // Changes the entity in place, so the comparisons with the stored SKU and name have to
        // come before it.
        mappers::UpdateProductEntityFromRequest(*product, request);
        // Each request's metadata is bounded; merges must not add up past it.
        if (product->metadata.dump().size() > constants::kMaxMetadataBytes) {
          return util::Error(constants::MetadataTooLargeMessage("metadata"),
                             util::ErrorKind::kRefused);
        }
        if (util::Status saved = products_->Update(tx, scope, *product); !saved.ok()) {
          return saved.error().Wrap("failed to update product");
        }
        return StoredProduct(tx, scope, id, "failed to retrieve updated product");
      });
  // The requested values stand for the changed ones: an unchanged SKU or name
  // is this product's own, which the look-up excludes.
  if (!updated.ok() && updated.error().IsUniqueViolation()) {
    // If the request repeats the product's own SKU and brings a clashing name, the SKU search
    // skips this row by its id and the name search supplies the message.
    return UniqueConflict(scope, request.sku, request.name, id, updated.error());
  }
  return updated;
}

util::Status ProductProcessorImpl::DeleteProduct(const util::OrganizationScope& scope,
                                                 const util::Uuid& id) {
  // Checked and deleted under the row lock: a stock row or order item whose
  // writer share-locked the product first (FOR SHARE, inside its insert) is committed before the
  // lock is granted and seen by the check, which reads afresh; one that comes later waits and then
  // finds the product gone.
  return db_->InTransaction([&](db::Executor& tx) -> util::Status {
    // Only the lock and the existence test matter here; the entity itself is not used further.
    if (util::Result<entities::Product> product = products_->GetByIDForUpdate(tx, scope, id);
        !product.ok()) {
      return product.error().Wrap("product not found");
    }
    util::Result<repository::ProductRelations> relations = products_->GetRelations(tx, scope, id);
    if (!relations.ok()) return relations.error().Wrap("failed to check product relations");
    // When both kinds of rows exist, the inventory message is the one returned.
    if (relations->has_inventory) {
      return util::Error("cannot delete product: it has inventory records associated with it");
    }
    if (relations->has_order_items) {
      return util::Error("cannot delete product: it has order items associated with it");
    }
    if (util::Status deleted = products_->Delete(tx, scope, id); !deleted.ok()) {
      return deleted.error().Wrap("failed to delete product");
    }
    return util::Ok();
  });
}

util::Result<models::ProductResponse> ProductProcessorImpl::GetProductByID(
    const util::OrganizationScope& scope, const util::Uuid& id) {
  // Runs without a transaction or a row lock, through the same read that ends create and update.
  return StoredProduct(*db_, scope, id, "product not found");
}

util::Result<models::ListProductsResponse> ProductProcessorImpl::ListProducts(
    const util::OrganizationScope& scope, const models::ListProductsRequest& request) {
  // Filled by position, so the order here has to match that of ProductFilter.
  const repository::ProductFilter filter{request.category_id, request.business_type,
                                         request.is_active,   request.search,
                                         request.price_min,   request.price_max};
  const util::PageQuery page{request.page, request.limit};
  util::Result<repository::Page<entities::Product>> found =
      products_->List(*db_, scope, filter, page.limit, page.Offset());
  if (!found.ok()) return found.error().Wrap("failed to list products");
  return models::BuildListPage(*found, page, models::EmptyListPages::kZero,
                               mappers::ProductEntityToResponse);
}

}  // namespace processor
