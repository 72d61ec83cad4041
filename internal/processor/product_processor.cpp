#include "internal/processor/product_processor.h"

#include "internal/db/statement.h"
#include "internal/mappers/product_mapper.h"
#include "internal/mappers/product_variant_mapper.h"
#include "internal/processor/product_variant_processor.h"
#include "internal/util/paging.h"

namespace processor {
namespace {

util::Error SkuTaken(const std::string& sku) {
  return util::Error("product with SKU '" + sku + "' already exists for this organization");
}

util::Error NameTaken(const std::string& name) {
  return util::Error("product with name '" + name + "' already exists for this organization");
}

bool HasText(const std::optional<std::string>& text) { return text.has_value() && !text->empty(); }

}  // namespace

util::Status ProductProcessorImpl::LockOwnCategory(db::Executor& tx,
                                                   const util::Uuid& organization_id,
                                                   const util::Uuid& category_id) {
  util::Result<entities::Category> category =
      categories_->GetByIDForShare(tx, organization_id, category_id);
  if (!category.ok()) return category.error().Wrap("invalid category");
  return util::Ok();
}

util::Status ProductProcessorImpl::CheckUnique(db::Executor& executor,
                                               const util::Uuid& organization_id,
                                               const std::optional<std::string>& sku,
                                               const std::optional<std::string>& name,
                                               const std::optional<util::Uuid>& exclude_id) {
  if (HasText(sku)) {
    util::Result<bool> taken = products_->ExistsBySKU(executor, organization_id, *sku, exclude_id);
    if (!taken.ok()) return taken.error().Wrap("failed to check SKU uniqueness");
    if (*taken) return SkuTaken(*sku);
  }
  if (name.has_value()) {
    util::Result<bool> taken =
        products_->ExistsByName(executor, organization_id, *name, exclude_id);
    if (!taken.ok()) return taken.error().Wrap("failed to check product name uniqueness");
    if (*taken) return NameTaken(*name);
  }
  return util::Ok();
}

util::Error ProductProcessorImpl::UniqueConflict(const util::Uuid& organization_id,
                                                 const std::optional<std::string>& sku,
                                                 const std::optional<std::string>& name,
                                                 const std::optional<util::Uuid>& exclude_id,
                                                 const util::Error& write_error) {
  // The refusing transaction is gone; the row it collided with is committed.
  if (HasText(sku)) {
    util::Result<bool> taken =
        products_->ExistsBySKU(*transactions_, organization_id, *sku, exclude_id);
    if (taken.ok() && *taken) return SkuTaken(*sku);
  }
  if (name.has_value()) {
    util::Result<bool> taken =
        products_->ExistsByName(*transactions_, organization_id, *name, exclude_id);
    if (taken.ok() && *taken) return NameTaken(*name);
  }
  return write_error;
}

util::Result<models::ProductResponse> ProductProcessorImpl::CreateProduct(
    const models::CreateProductRequest& request) {
  entities::Product product = mappers::CreateProductRequestToEntity(request);
  // The product and its variants are stored together or not at all; the
  // category stays share-locked until the product is committed under it.
  util::Status created = transactions_->InTransaction([&](db::Executor& tx) -> util::Status {
    if (util::Status category = LockOwnCategory(tx, request.organization_id, request.category_id);
        !category.ok()) {
      return category;
    }
    if (util::Status unique =
            CheckUnique(tx, request.organization_id, request.sku, request.name, std::nullopt);
        !unique.ok()) {
      return unique;
    }
    if (util::Status inserted = products_->Create(tx, product); !inserted.ok()) {
      return inserted.error().Wrap("failed to create product");
    }
    for (const models::CreateProductVariantRequest& requested : request.variants) {
      util::Result<bool> taken =
          variants_->ExistsByName(tx, product.id, requested.name, std::nullopt);
      if (!taken.ok()) return taken.error().Wrap("failed to check variant name uniqueness");
      if (*taken) return VariantNameTaken(requested.name);
      entities::ProductVariant variant =
          mappers::CreateProductVariantRequestToEntity(product.id, requested);
      if (util::Status inserted = variants_->Create(tx, variant); !inserted.ok()) {
        if (inserted.error().IsUniqueViolation()) return VariantNameTaken(requested.name);
        return inserted.error().Wrap("failed to create product variant");
      }
    }
    return util::Ok();
  });
  // Only the product row can break a unique index here: a variant clash is
  // answered inside the transaction.
  if (!created.ok() && created.error().IsUniqueViolation()) {
    return UniqueConflict(request.organization_id, request.sku, request.name, std::nullopt,
                          created.error());
  }
  if (!created.ok()) return created.error();

  util::Result<entities::Product> stored = products_->GetWithCategory(product.id);
  if (!stored.ok()) return stored.error().Wrap("failed to retrieve created product");
  return mappers::ProductEntityToResponse(*stored);
}

util::Result<models::ProductResponse> ProductProcessorImpl::UpdateProduct(
    const util::Uuid& organization_id, const util::Uuid& id,
    const models::UpdateProductRequest& request) {
  std::optional<std::string> new_sku;
  std::optional<std::string> new_name;
  // The row stays locked from read to save, so a concurrent update cannot be
  // lost between them (the metadata merge reads what it writes back).
  util::Status updated = transactions_->InTransaction([&](db::Executor& tx) -> util::Status {
    util::Result<entities::Product> product = products_->GetByIDForUpdate(tx, organization_id, id);
    if (!product.ok()) return product.error().Wrap("product not found");
    if (request.category_id.has_value()) {
      if (util::Status category = LockOwnCategory(tx, organization_id, *request.category_id);
          !category.ok()) {
        return category;
      }
    }
    if (HasText(request.sku) && *request.sku != product->sku.value_or("")) new_sku = request.sku;
    if (request.name.has_value() && *request.name != product->name) new_name = request.name;
    if (util::Status unique = CheckUnique(tx, product->organization_id, new_sku, new_name, id);
        !unique.ok()) {
      return unique;
    }
    mappers::UpdateProductEntityFromRequest(*product, request);
    if (util::Status saved = products_->Update(tx, *product); !saved.ok()) {
      return saved.error().Wrap("failed to update product");
    }
    return util::Ok();
  });
  if (!updated.ok() && updated.error().IsUniqueViolation()) {
    return UniqueConflict(organization_id, new_sku, new_name, id, updated.error());
  }
  if (!updated.ok()) return updated.error();

  util::Result<entities::Product> stored = products_->GetWithCategory(id);
  if (!stored.ok()) return stored.error().Wrap("failed to retrieve updated product");
  return mappers::ProductEntityToResponse(*stored);
}

util::Status ProductProcessorImpl::DeleteProduct(const util::Uuid& organization_id,
                                                 const util::Uuid& id) {
  // Checked and deleted under the row lock: a stock row or order item that
  // share-locks the product first is seen here; one that comes later waits
  // and then finds the product gone.
  return transactions_->InTransaction([&](db::Executor& tx) -> util::Status {
    if (util::Result<entities::Product> product =
            products_->GetByIDForUpdate(tx, organization_id, id);
        !product.ok()) {
      return product.error().Wrap("product not found");
    }
    util::Result<repository::ProductRelations> relations = products_->GetRelations(tx, id);
    if (!relations.ok()) return relations.error().Wrap("failed to check product relations");
    if (relations->has_inventory) {
      return util::Error("cannot delete product: it has inventory records associated with it");
    }
    if (relations->has_order_items) {
      return util::Error("cannot delete product: it has order items associated with it");
    }
    if (util::Status deleted = products_->Delete(tx, id); !deleted.ok()) {
      return deleted.error().Wrap("failed to delete product");
    }
    return util::Ok();
  });
}

util::Result<models::ProductResponse> ProductProcessorImpl::GetProductByID(
    const util::Uuid& organization_id, const util::Uuid& id) {
  util::Result<entities::Product> product = products_->GetWithCategory(id);
  if (!product.ok()) return product.error().Wrap("product not found");
  if (product->organization_id != organization_id) {
    return util::NotFoundError().Wrap("product not found");
  }
  return mappers::ProductEntityToResponse(*product);
}

util::Result<models::ListProductsResponse> ProductProcessorImpl::ListProducts(
    const models::ListProductsRequest& request) {
  db::Filters filters;
  filters["organization_id"] = db::P(request.organization_id);
  if (request.category_id.has_value()) filters["category_id"] = db::P(*request.category_id);
  if (request.business_type.has_value()) filters["business_type"] = *request.business_type;
  if (request.is_active.has_value()) filters["is_active"] = db::P(*request.is_active);
  // "%" and "_" in the search text keep their pattern meaning.
  if (request.search.has_value()) filters["search"] = "%" + *request.search + "%";
  if (request.price_min.has_value()) filters["price_min"] = db::PDecimal(*request.price_min);
  if (request.price_max.has_value()) filters["price_max"] = db::PDecimal(*request.price_max);
  const util::PageQuery page{request.page, request.limit};
  util::Result<repository::Page<entities::Product>> found =
      products_->List(filters, page.limit, page.Offset());
  if (!found.ok()) return found.error().Wrap("failed to list products");

  models::ListProductsResponse list;
  for (const entities::Product& product : found->rows) {
    list.products.push_back(mappers::ProductEntityToResponse(product));
  }
  list.total_count = found->total;
  list.page = request.page;
  list.limit = request.limit;
  list.total_pages = util::TotalPages(found->total, request.limit);
  return list;
}

}  // namespace processor
