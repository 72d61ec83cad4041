/*
 * Keeps products in SQL: it saves and loads product rows and attaches each one's category and
 * variants. Every statement against the products table carries the scope's organization, so an id
 * alone never reaches another organization's row. The SELECT texts share one column list, and one
 * row mapper turns their rows into entities. Reads that need relations send the category and
 * variant queries together, then match the returned rows to products by id. Statement parameters
 * are positional, and some statements take the organization first while others take the id first,
 * so each call must follow its own statement's numbering.
 */
#include "internal/repository/product_repository.h"

#include <map>
#include <string>
#include <utility>

#include "internal/db/statement.h"
#include "internal/repository/category_repository.h"
#include "internal/repository/product_variant_repository.h"
#include "internal/util/decimal.h"

namespace repository {
namespace {

// FromRow looks these columns up by name, so their order is free but each name it reads must be
// here. A new column also has to be added to FromRow, to the insert in Create, and to kUpdate with
// its parameter list.
constexpr std::string_view kColumns =
    "id, organization_id, category_id, sku, name, description, price, cost, business_type, "
    "image_url, printer_type, unit_id, has_ingredients, metadata, is_active, created_at, "
    "updated_at";

// A stable page order, so paging neither skips nor repeats a row.
constexpr std::string_view kListOrder = "created_at, id";

// The SELECTs of product rows, built from kColumns.
std::string SelectProducts(std::string_view rest) {
  // kColumns is constexpr, so it already has its value when the query strings below are built at
  // program start.
  return "SELECT " + std::string(kColumns) + " FROM products " + std::string(rest);
}
const std::string kSelectByID = SelectProducts("WHERE id = $1 AND organization_id = $2");
const std::string kSelectByIDForUpdate =
    SelectProducts("WHERE id = $1 AND organization_id = $2 FOR UPDATE");
// There is no ORDER BY, so the rows come back in no promised order. An id listed twice still
// matches its row once, and an unknown id matches nothing.
const std::string kSelectByIDs =
    SelectProducts("WHERE organization_id = $1 AND id = ANY($2::uuid[])");
// Existence only: a product may be named by any number of stock rows and order
// items. No row when the organization has no such product.
constexpr std::string_view kSelectRelations =
    "SELECT EXISTS (SELECT 1 FROM inventory WHERE product_id = p.id) AS has_inventory, "
    "EXISTS (SELECT 1 FROM order_items WHERE product_id = p.id) AS has_order_items "
    "FROM products p WHERE p.id = $1 AND p.organization_id = $2";
// $3 is NULL when no product is excluded.
constexpr std::string_view kCountBySKU =
    "SELECT COUNT(*) AS count FROM products WHERE organization_id = $1 AND sku = $2 "
    "AND ($3::uuid IS NULL OR id <> $3)";
// Takes the same three parameters in the same order as kCountBySKU, which lets Exists run either
// one.
constexpr std::string_view kCountByName =
    "SELECT COUNT(*) AS count FROM products WHERE organization_id = $1 AND name = $2 "
    "AND ($3::uuid IS NULL OR id <> $3)";
// $1 and $2 only select the row; $3 to $16 are the new values, in the order Update binds them.
// organization_id and created_at are not in the SET list, so a save can neither move a product to
// another organization nor change its creation time.
constexpr std::string_view kUpdate =
    "UPDATE products SET category_id = $3, sku = $4, name = $5, description = $6, price = $7, "
    "cost = $8, business_type = $9, image_url = $10, printer_type = $11, unit_id = $12, "
    "has_ingredients = $13, metadata = $14, is_active = $15, updated_at = $16 "
    "WHERE id = $1 AND organization_id = $2";
constexpr std::string_view kDelete = "DELETE FROM products WHERE id = $1 AND organization_id = $2";

// Maps the product's own columns only; category and variants are left for the callers that load
// relations. The Opt readers are used for sku, description, image_url and unit_id, the fields that
// may hold no value.
entities::Product FromRow(const db::Row& row) {
  entities::Product product;
  product.id = row.Uuid("id");
  product.organization_id = row.Uuid("organization_id");
  product.category_id = row.Uuid("category_id");
  product.sku = row.OptText("sku");
  product.name = row.Text("name");
  product.description = row.OptText("description");
  product.price = row.Money("price");
  product.cost = row.Money("cost");
  product.business_type = row.Text("business_type");
  product.image_url = row.OptText("image_url");
  product.printer_type = row.Text("printer_type");
  product.unit_id = row.OptUuid("unit_id");
  product.has_ingredients = row.Bool("has_ingredients");
  product.metadata = row.JsonObject("metadata");
  product.is_active = row.Bool("is_active");
  product.created_at = row.Time("created_at");
  product.updated_at = row.Time("updated_at");
  return product;
}

// Fills the category and the variants of every product (all of the scope's)
// with one statement each, however many products there are, both in one
// round trip.
util::Status LoadCategoriesAndVariants(db::Executor& executor, const util::OrganizationScope& scope,
                                       std::vector<entities::Product>& products) {
  // An empty page needs no relations, so the round trip is skipped.
  if (products.empty()) return util::Ok();
  std::vector<util::Uuid> product_ids;
  std::vector<util::Uuid> category_ids;
  for (const entities::Product& product : products) {
    product_ids.push_back(product.id);
    // Products that share a category put its id in this list more than once.
    category_ids.push_back(product.category_id);
  }
  // Both queries are named locals so that they outlive the ExecAll call: a db::Read is given its
  // parameters by address, as GetWithCategory does with by_id.
  const Query categories_read = CategoriesByIDs(scope, category_ids);
  const Query variants_read = VariantsOfProducts(product_ids);
  // The position here fixes the index used below: 0 is categories, 1 is variants.
  const db::Read reads[] = {categories_read.read(), variants_read.read()};
  util::Result<std::vector<db::Rows>> rows = executor.ExecAll(reads);
  if (!rows.ok()) return rows.error();
  std::map<util::Uuid, entities::Category> categories;
  for (entities::Category& category : CategoryRows((*rows)[0])) {
    // The pair builds its key before its value, so the id is copied before the category is moved
    // from.
    categories.emplace(category.id, std::move(category));
  }
  // Holds pointers into the products vector. They stay valid because nothing below adds or removes
  // a product; only the variants inside each one grow.
  std::map<util::Uuid, entities::Product*> by_id;
  for (entities::Product& product : products) {
    by_id.emplace(product.id, &product);
    // The category is copied, not moved, because several products may share it. A product whose
    // category was not returned keeps its category unset.
    if (const auto found = categories.find(product.category_id); found != categories.end()) {
      product.category = found->second;
    }
  }
  // Rows of different products arrive mixed, ordered by created_at and id, and appending keeps
  // that order within each product: rows A1, B1, A2 give A the list A1, A2 and B the list B1. The
  // query asks only for ids in product_ids, so at() finds every owner; it would throw on an id
  // outside the map.
  for (entities::ProductVariant& variant : VariantRows((*rows)[1])) {
    by_id.at(variant.product_id)->variants.push_back(std::move(variant));
  }
  return util::Ok();
}

// Shared by the SKU and name checks; sql must take the organization, the value and the excluded id
// as $1 to $3. When a product is edited and keeps its own name, passing its id as exclude_id
// leaves its row out, so the count is 0 and the answer false. The check locks nothing, so a false
// answer does not reserve the value.
util::Result<bool> Exists(db::Executor& executor, std::string_view sql,
                          const util::OrganizationScope& scope, const std::string& value,
                          const std::optional<util::Uuid>& exclude_id) {
  util::Result<std::int64_t> count = db::QueryCount(
      executor, sql, {db::P(scope.organization_id()), db::P(value), db::P(exclude_id)});
  if (!count.ok()) return count.error();
  return *count > 0;
}

// Builds the conditions for List. The organization is added unconditionally, and a filter field
// without a value adds no condition, so an empty filter lists the whole organization.
db::Conditions Where(const util::OrganizationScope& scope, const ProductFilter& filter) {
  db::Conditions where;
  where.Equals("organization_id", db::P(scope.organization_id()));
  if (filter.category_id.has_value()) where.Equals("category_id", db::P(*filter.category_id));
  if (filter.business_type.has_value()) where.Equals("business_type", db::P(*filter.business_type));
  // The test is for presence, not truth: false lists the inactive products, while no value lists
  // both kinds.
  if (filter.is_active.has_value()) where.Equals("is_active", db::P(*filter.is_active));
  if (filter.search.has_value()) {
    where.ContainsInAny({"name", "description", "sku"}, *filter.search);
  }
  // Bind registers the value and returns its placeholder text, so the price travels as a parameter
  // and not as SQL. With bounds of 5.00 and 10.00, products at exactly 5.00 and 10.00 both match.
  if (filter.price_min.has_value()) {
    where.And("price >= " + where.Bind(db::PMoney(*filter.price_min)));
  }
  if (filter.price_max.has_value()) {
    where.And("price <= " + where.Bind(db::PMoney(*filter.price_max)));
  }
  return where;
}

}  // namespace

// Works on the caller's product in place. The id, organization and timestamps are set before the
// insert runs, so they stay changed even when it fails.
util::Status ProductRepositoryImpl::Create(db::Executor& executor,
                                           const util::OrganizationScope& scope,
                                           entities::Product& product) {
  if (product.id.IsNil()) product.id = util::Uuid::NewV4();
  // Overwrites whatever organization the caller's product named, so the new row belongs to the
  // scope.
  product.organization_id = scope.organization_id();
  // One clock reading serves both fields, so a new row starts with equal timestamps.
  product.created_at = product.updated_at = clock_->Now();
  db::InsertStatement insert("products");
  // The last argument of SetOrDefault says when the column default replaces the value: a cost of 0
  // takes the default, while a cost of 2.50 is stored as given. Columns written with plain Set are
  // stored as they are, even when empty.
  insert.Set("id", db::P(product.id))
      .Set("organization_id", db::P(product.organization_id))
      .Set("category_id", db::P(product.category_id))
      .Set("sku", db::P(product.sku))
      .Set("name", db::P(product.name))
      .Set("description", db::P(product.description))
      .Set("price", db::PMoney(product.price))
      .SetOrDefault("cost", db::PMoney(product.cost), product.cost == util::Money())
      .SetOrDefault("business_type", db::P(product.business_type), product.business_type.empty())
      .Set("image_url", db::P(product.image_url))
      .SetOrDefault("printer_type", db::P(product.printer_type), product.printer_type.empty())
      .Set("unit_id", db::P(product.unit_id))
      .SetOrDefault("has_ingredients", db::P(product.has_ingredients), !product.has_ingredients)
      .SetOrDefault("metadata", db::PJson(product.metadata), product.metadata.empty())
      .SetOrDefault("is_active", db::P(product.is_active), !product.is_active)
      .Set("created_at", db::P(product.created_at))
      .Set("updated_at", db::P(product.updated_at));
  // Read the defaulted columns back so the caller holds the stored row.
  util::Result<db::Rows> done = executor.Exec(
      insert.Sql("cost, business_type, printer_type, has_ingredients, metadata, is_active"),
      insert.params());
  if (!done.ok()) return done.error();
  // An insert of one row either fails or returns that row, so index 0 exists once the error check
  // has passed.
  const db::Row row = (*done)[0];
  product.cost = row.Money("cost");
  product.business_type = row.Text("business_type");
  product.printer_type = row.Text("printer_type");
  product.has_ingredients = row.Bool("has_ingredients");
  product.metadata = row.JsonObject("metadata");
  product.is_active = row.Bool("is_active");
  return util::Ok();
}

// Returns the bare row; GetWithCategory is the read that also fills category and variants.
util::Result<entities::Product> ProductRepositoryImpl::GetByID(db::Executor& executor,
                                                               const util::OrganizationScope& scope,
                                                               const util::Uuid& id) {
  return db::QueryOne(executor, kSelectByID, {db::P(id), db::P(scope.organization_id())}, FromRow);
}

// The lock lasts only as long as the transaction, so an executor without an open one would release
// it as soon as this statement ends.
util::Result<entities::Product> ProductRepositoryImpl::GetByIDForUpdate(
    db::Executor& tx, const util::OrganizationScope& scope, const util::Uuid& id) {
  return db::QueryOne(tx, kSelectByIDForUpdate, {db::P(id), db::P(scope.organization_id())},
                      FromRow);
}

util::Result<entities::Product> ProductRepositoryImpl::GetWithCategory(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& id) {
  // One round trip: the category is found through the product's row, and
  // the variants by the product's id, so neither waits for the product.
  const db::Params by_id = {db::P(id), db::P(scope.organization_id())};
  const Query category_read = CategoryOfProduct(scope, id);
  const Query variants_read = VariantsOfProducts({id});
  // by_id is passed by address and must live until ExecAll returns. The results keep this order:
  // product, category, variants.
  const db::Read reads[] = {{kSelectByID, &by_id}, category_read.read(), variants_read.read()};
  util::Result<std::vector<db::Rows>> rows = executor.ExecAll(reads);
  if (!rows.ok()) return rows.error();
  // This check has to come before the other results are used. The variants query filters by
  // product id alone, so for another organization's product it can return rows, which are dropped
  // here.
  if ((*rows)[0].empty()) return util::NotFoundError();
  entities::Product product = FromRow((*rows)[0][0]);
  std::vector<entities::Category> category = CategoryRows((*rows)[1]);
  if (!category.empty()) product.category = std::move(category.front());
  product.variants = VariantRows((*rows)[2]);
  return product;
}

util::Result<ProductRelations> ProductRepositoryImpl::GetRelations(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& id) {
  return db::QueryOne(
      executor, kSelectRelations, {db::P(id), db::P(scope.organization_id())},
      [](const db::Row& row) {
        // The fields are filled by position and are both bool, so swapping them would still
        // compile and give the wrong answers.
        return ProductRelations{row.Bool("has_inventory"), row.Bool("has_order_items")};
      });
}

util::Result<bool> ProductRepositoryImpl::ExistsBySKU(db::Executor& executor,
                                                      const util::OrganizationScope& scope,
                                                      const std::string& sku,
                                                      const std::optional<util::Uuid>& exclude_id) {
  return Exists(executor, kCountBySKU, scope, sku, exclude_id);
}

util::Result<bool> ProductRepositoryImpl::ExistsByName(
    db::Executor& executor, const util::OrganizationScope& scope, const std::string& name,
    const std::optional<util::Uuid>& exclude_id) {
  return Exists(executor, kCountByName, scope, name, exclude_id);
}

// Saves all editable fields, so the caller should start from a loaded product; a field left blank
// overwrites the stored value. Unlike Create, nothing falls back to a column default: a cost of 0
// or a false is_active is written as such.
util::Status ProductRepositoryImpl::Update(db::Executor& executor,
                                           const util::OrganizationScope& scope,
                                           entities::Product& product) {
  product.updated_at = clock_->Now();
  // The organization comes from the scope, not from product.organization_id, so a product carrying
  // a foreign organization cannot widen the match.
  return db::UpdateOne(
      executor, kUpdate,
      {db::P(product.id), db::P(scope.organization_id()), db::P(product.category_id),
       db::P(product.sku), db::P(product.name), db::P(product.description),
       db::PMoney(product.price), db::PMoney(product.cost), db::P(product.business_type),
       db::P(product.image_url), db::P(product.printer_type), db::P(product.unit_id),
       db::P(product.has_ingredients), db::PJson(product.metadata), db::P(product.is_active),
       db::P(product.updated_at)});
}

// Deletes without looking at stock or order rows; GetByIDForUpdate and GetRelations let the caller
// check those first in the same transaction.
util::Status ProductRepositoryImpl::Delete(db::Executor& executor,
                                           const util::OrganizationScope& scope,
                                           const util::Uuid& id) {
  return db::UpdateOne(executor, kDelete, {db::P(id), db::P(scope.organization_id())});
}

// Reads the page first and then its relations in one further round trip, so a page of 50 products
// costs no more trips than a page of 2. If the relations fail to load, the whole call fails
// instead of returning products without them.
util::Result<Page<entities::Product>> ProductRepositoryImpl::List(
    db::Executor& executor, const util::OrganizationScope& scope, const ProductFilter& filter,
    int limit, std::int64_t offset) {
  util::Result<db::ListedRows> listed =
      db::ListRows(executor, "products", kColumns, Where(scope, filter), limit, offset, kListOrder);
  if (!listed.ok()) return listed.error();
  std::vector<entities::Product> products = db::MapRows(listed->rows, FromRow);
  if (util::Status loaded = LoadCategoriesAndVariants(executor, scope, products); !loaded.ok()) {
    return loaded.error();
  }
  return Page<entities::Product>{std::move(products), listed->total};
}

// The result may be shorter than ids and in another order, so callers should match products by id,
// not by position. An empty ids list still runs the first statement, which matches no row, and the
// relation load then returns at once.
util::Result<std::vector<entities::Product>> SelectProductsByIDs(
    db::Executor& executor, const util::OrganizationScope& scope,
    const std::vector<util::Uuid>& ids) {
  util::Result<db::Rows> rows =
      executor.Exec(kSelectByIDs, {db::P(scope.organization_id()), db::PUuidArray(ids)});
  if (!rows.ok()) return rows.error();
  std::vector<entities::Product> products = db::MapRows(*rows, FromRow);
  if (util::Status loaded = LoadCategoriesAndVariants(executor, scope, products); !loaded.ok()) {
    return loaded.error();
  }
  return products;
}

}  // namespace repository
