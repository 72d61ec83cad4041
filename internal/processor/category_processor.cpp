/*
 * Applies the rules for categories between request models and the category repository, and maps
 * stored entities to responses. Creating and reading run directly on the database handle, while
 * updating and deleting open a transaction and lock the row before they decide anything. A name is
 * looked up before it is written, and a unique violation from the write itself is turned into the
 * same answer. Other failures are wrapped with the step that failed and returned as values.
 */
#include "internal/processor/category_processor.h"

#include "internal/mappers/category_mapper.h"
#include "internal/models/list_page.h"
#include "internal/util/paging.h"

namespace processor {
namespace {

// Shared by the lookup and by the unique index's refusal, so callers get one message whichever of
// them caught the duplicate. For the name Drinks it reads: category with name 'Drinks' already
// exists for this organization.
util::Error NameTaken(const std::string& name) {
  return util::Error("category with name '" + name + "' already exists for this organization");
}

// The image URL and sort order are kept in the metadata; other keys stay as
// stored, and metadata that is no object starts again from an empty one.
void SetMetadata(entities::Metadata& metadata, const std::optional<std::string>& image_url,
                 const std::optional<std::int64_t>& sort_order) {
  // Runs before the two optional values are looked at, so metadata that is no object is replaced
  // by an empty one even when the request sets neither key.
  if (!metadata.is_object()) metadata = entities::Metadata::object();
  // An absent value leaves its key untouched, so this function can set a key but not remove one.
  // With image_url "a" stored and only sort_order 3 in the request, the result holds both
  // image_url "a" and sort_order 3.
  if (image_url.has_value()) metadata["image_url"] = *image_url;
  if (sort_order.has_value()) metadata["sort_order"] = *sort_order;
}

}  // namespace

// Takes the executor as a parameter so the lookup can run on the plain handle for a create and
// inside the open transaction for an update. A failed lookup is reported as such and not as a
// taken name. The update passes the category's own id as exclude_id; a create has no id yet and
// passes nullopt.
util::Status CategoryProcessorImpl::CheckNameFree(db::Executor& executor,
                                                  const util::OrganizationScope& scope,
                                                  const std::string& name,
                                                  const std::optional<util::Uuid>& exclude_id) {
  util::Result<bool> exists = categories_->ExistsByName(executor, scope, name, exclude_id);
  if (!exists.ok()) return exists.error().Wrap("failed to check category name uniqueness");
  if (*exists) return NameTaken(name);
  return util::Ok();
}

util::Result<models::CategoryResponse> CategoryProcessorImpl::CreateCategory(
    const util::OrganizationScope& scope, const models::CreateCategoryRequest& request) {
  // Answers the common duplicate before any write. No lock is held between this lookup and the
  // insert, so the unique violation handled further down is still needed.
  if (util::Status free = CheckNameFree(*db_, scope, request.name, std::nullopt); !free.ok()) {
    return free.error();
  }
  entities::Category category;
  category.name = request.name;
  category.description = request.description;
  // Set from a constant; the request has no say in the business type of a new category.
  category.business_type = entities::kCategoryBusinessType;
  SetMetadata(category.metadata, request.image_url, request.sort_order);
  // The unique index settles two creates of one name that both passed the check.
  if (util::Status created = categories_->Create(*db_, scope, category); !created.ok()) {
    if (created.error().IsUniqueViolation()) return NameTaken(request.name);
    return created.error().Wrap("failed to create category");
  }
  // Built from the same object that was passed to the insert, with no second read.
  return mappers::CategoryEntityToResponse(category);
}

util::Result<models::CategoryResponse> CategoryProcessorImpl::UpdateCategory(
    const util::OrganizationScope& scope, const util::Uuid& id,
    const models::UpdateCategoryRequest& request) {
  // Locked from read to save: the fields this request leaves alone are written
  // back as they are then, not as an earlier read saw them.
  return db_->InTransaction([&](db::Executor& tx) -> util::Result<models::CategoryResponse> {
    util::Result<entities::Category> category = categories_->GetByIDForUpdate(tx, scope, id);
    if (!category.ok()) return category.error().Wrap("category not found");
    // Sending the current name again skips the lookup: an update from Tea to Tea costs no query,
    // one from Tea to Coffee checks that Coffee is free.
    if (request.name.has_value() && *request.name != category->name) {
      if (util::Status free = CheckNameFree(tx, scope, *request.name, id); !free.ok()) {
        return free.error();
      }
    }
    if (request.name.has_value()) category->name = *request.name;
    // The test is for presence, not for content: an empty description that is present replaces the
    // stored one, an absent one keeps it.
    if (request.description.has_value()) category->description = request.description;
    SetMetadata(category->metadata, request.image_url, request.sort_order);
    if (util::Status saved = categories_->Update(tx, scope, *category); !saved.ok()) {
      // The row lock covers this category only, so another one can take the name after the lookup
      // passed. The entity already carries the new name here, so the message names the requested
      // one.
      if (saved.error().IsUniqueViolation()) return NameTaken(category->name);
      return saved.error().Wrap("failed to update category");
    }
    return mappers::CategoryEntityToResponse(*category);
  });
}

util::Status CategoryProcessorImpl::DeleteCategory(const util::OrganizationScope& scope,
                                                   const util::Uuid& id) {
  // The row lock waits for any transaction filing a product under the
  // category (which holds a share lock) and keeps new ones out until the
  // delete commits, so the count stays true.
  return db_->InTransaction([&](db::Executor& tx) -> util::Status {
    util::Result<entities::Category> category = categories_->GetByIDForUpdate(tx, scope, id);
    // The entity itself is not used further; the read serves to take the lock and to stop when the
    // id is unknown in this scope.
    if (!category.ok()) return category.error().Wrap("category not found");
    util::Result<std::int64_t> products = categories_->CountProducts(tx, scope, id);
    // A count that failed ends the delete, so it can't pass for zero products.
    if (!products.ok()) return products.error().Wrap("failed to check category products");
    // With 3 products the caller reads: cannot delete category: it has 3 products associated with
    // it. With 0 the delete goes ahead under the same lock.
    if (*products > 0) {
      return util::Error("cannot delete category: it has " + std::to_string(*products) +
                         " products associated with it");
    }
    if (util::Status deleted = categories_->Delete(tx, scope, id); !deleted.ok()) {
      return deleted.error().Wrap("failed to delete category");
    }
    return util::Ok();
  });
}

util::Result<models::CategoryResponse> CategoryProcessorImpl::GetCategoryByID(
    const util::OrganizationScope& scope, const util::Uuid& id) {
  util::Result<entities::Category> category = categories_->GetByID(*db_, scope, id);
  if (!category.ok()) return category.error().Wrap("category not found");
  return mappers::CategoryEntityToResponse(*category);
}

util::Result<models::ListCategoriesResponse> CategoryProcessorImpl::ListCategories(
    const util::OrganizationScope& scope, const models::ListCategoriesRequest& request) {
  const repository::CategoryFilter filter{request.business_type, request.search};
  // Page and limit are taken from the request unchanged, so they must be in range before they get
  // here. The same object feeds the query and the response, which keeps the two in step.
  const util::PageQuery page{request.page, request.limit};
  util::Result<repository::Page<entities::Category>> found =
      categories_->List(*db_, scope, filter, page.limit, page.Offset());
  if (!found.ok()) return found.error().Wrap("failed to list categories");
  return models::BuildListPage(*found, page, models::EmptyListPages::kZero,
                               mappers::CategoryEntityToResponse);
}

}  // namespace processor
