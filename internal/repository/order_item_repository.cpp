/*
 * Reads and writes order lines in PostgreSQL through fixed SQL statements, turning rows into
 * entities by column name. The changing methods take a LockedOrder and match a line by its own id,
 * that order's id and the organization together, so an id from elsewhere changes nothing. Several
 * lines go to the database in one statement as parallel arrays, one array per column, where
 * position i of each array describes line i. Reads come in three depths: bare lines, lines with
 * only the product and variant names, and lines with products loaded by a second read. Rules on
 * quantities and ownership sit in the WHERE and JOIN clauses, so callers learn of a refusal from
 * the number of rows that came back.
 */
#include "internal/repository/order_item_repository.h"

#include <chrono>
#include <map>

#include "internal/db/statement.h"
#include "internal/repository/product_repository.h"

namespace repository {
namespace {

// The organization is checked through the joined order, so a line of another organization selects
// no row, just as an unknown id does. The column names here are the ones FromRow looks up; a
// column added there must be added to each SELECT that feeds it.
constexpr std::string_view kSelectByID =
    "SELECT i.id, i.order_id, i.product_id, i.product_variant_id, i.quantity, i.unit_price, "
    "i.total_price, i.unit_cost, i.total_cost, i.refund_amount, i.refund_quantity, "
    "i.is_partially_refunded, i.is_fully_refunded, i.refund_reason, i.refunded_at, "
    "i.refunded_by, i.modifiers, i.notes, i.metadata, i.status, i.created_at, i.updated_at "
    "FROM order_items i JOIN orders o ON o.id = i.order_id AND o.organization_id = $2 "
    "WHERE i.id = $1";
// The orders are named twice (join and filter) so the planner reads only them,
// by key, even while its row counts are stale: with the join alone a young
// table's plan scanned every order of the organization for each line.
constexpr std::string_view kSelectOfOrders =
    "SELECT i.id, i.order_id, i.product_id, i.product_variant_id, i.quantity, i.unit_price, "
    "i.total_price, i.unit_cost, i.total_cost, i.refund_amount, i.refund_quantity, "
    "i.is_partially_refunded, i.is_fully_refunded, i.refund_reason, i.refunded_at, "
    "i.refunded_by, i.modifiers, i.notes, i.metadata, i.status, i.created_at, i.updated_at "
    "FROM order_items i JOIN orders o ON o.id = i.order_id AND o.organization_id = $1 "
    "AND o.id = ANY($2::uuid[]) "
    "WHERE i.order_id = ANY($2::uuid[]) ORDER BY i.created_at, i.id";
// $1 organization; the batch as arrays of one length ($2 ... $22, one per
// column, the last the creation time). "target" keeps the rows whose order and product are the
// organization's, each product share-locked; a NULL modifiers or metadata
// element stores the column's default. jsonb keeps its own key order, so the
// JSON columns come back as stored.
constexpr std::string_view kCreateMany =
    "WITH batch AS ("
    "SELECT * FROM unnest($2::uuid[], $3::uuid[], $4::uuid[], $5::uuid[], $6::bigint[], "
    "$7::numeric[], $8::numeric[], $9::numeric[], $10::numeric[], $11::numeric[], $12::bigint[], "
    "$13::boolean[], $14::boolean[], $15::text[], $16::timestamptz[], $17::uuid[], $18::jsonb[], "
    "$19::text[], $20::jsonb[], $21::text[], $22::timestamptz[]) "
    "AS b(id, order_id, product_id, product_variant_id, quantity, unit_price, total_price, "
    "unit_cost, total_cost, refund_amount, refund_quantity, is_partially_refunded, "
    "is_fully_refunded, refund_reason, refunded_at, refunded_by, modifiers, notes, metadata, "
    "status, created_at)), "
    "target AS ("
    "SELECT b.* FROM batch b "
    "JOIN orders o ON o.id = b.order_id AND o.organization_id = $1 "
    "JOIN products p ON p.id = b.product_id AND p.organization_id = $1 FOR SHARE OF p) "
    "INSERT INTO order_items (id, order_id, product_id, product_variant_id, quantity, unit_price, "
    "total_price, unit_cost, total_cost, refund_amount, refund_quantity, is_partially_refunded, "
    "is_fully_refunded, refund_reason, refunded_at, refunded_by, modifiers, notes, metadata, "
    "status, created_at, updated_at) "
    "SELECT t.id, t.order_id, t.product_id, t.product_variant_id, t.quantity, t.unit_price, "
    "t.total_price, t.unit_cost, t.total_cost, t.refund_amount, t.refund_quantity, "
    "t.is_partially_refunded, t.is_fully_refunded, t.refund_reason, t.refunded_at, "
    "t.refunded_by, COALESCE(t.modifiers, '[]'::jsonb), t.notes, "
    "COALESCE(t.metadata, '{}'::jsonb), t.status, t.created_at, t.created_at FROM target t "
    "RETURNING id, modifiers, metadata";
// The product must be the organization's too, so an item never comes to name
// another organization's product.
constexpr std::string_view kUpdate =
    "UPDATE order_items i SET product_id = $3, product_variant_id = $4, quantity = $5, "
    "unit_price = $6, total_price = $7, unit_cost = $8, total_cost = $9, refund_amount = $10, "
    "refund_quantity = $11, is_partially_refunded = $12, is_fully_refunded = $13, "
    "refund_reason = $14, refunded_at = $15, refunded_by = $16, modifiers = $17, notes = $18, "
    "metadata = $19, status = $20, updated_at = $21 FROM orders o, products p "
    "WHERE i.id = $1 AND i.order_id = $22 AND o.id = i.order_id AND o.organization_id = $2 "
    "AND p.id = $3 AND p.organization_id = $2 RETURNING i.modifiers, i.metadata";
// The changes of one line name its locked order ($3) as well.
constexpr std::string_view kUpdateStatus =
    "UPDATE order_items i SET status = $4, updated_at = $5 FROM orders o "
    "WHERE i.id = $1 AND i.order_id = $3 AND o.id = i.order_id AND o.organization_id = $2";
// $4 units and $5 money more; the right-hand sides read the row as it was.
// The last condition keeps a line from being refunded past its quantity,
// whatever its caller checked.
constexpr std::string_view kRefund =
    "UPDATE order_items i SET refund_quantity = i.refund_quantity + $4, "
    "refund_amount = i.refund_amount + $5, "
    "is_partially_refunded = (i.refund_quantity + $4 > 0 "
    "AND i.refund_quantity + $4 < i.quantity), "
    "is_fully_refunded = (i.refund_quantity + $4 >= i.quantity), refund_reason = $6, "
    "refunded_at = $8, refunded_by = $7, updated_at = $8 FROM orders o "
    "WHERE i.id = $1 AND i.order_id = $3 AND o.id = i.order_id AND o.organization_id = $2 "
    "AND i.refund_quantity + $4 <= i.quantity";
// DELETE has no JOIN clause in PostgreSQL, so USING brings in the order to check the organization.
// Only the order_items row is deleted; the order is merely read.
constexpr std::string_view kDelete =
    "DELETE FROM order_items i USING orders o "
    "WHERE i.id = $1 AND i.order_id = $3 AND o.id = i.order_id AND o.organization_id = $2";
// $1 organization, $2 the locked order, the voids as arrays of one length
// ($3 lines, $4 units, $5 amounts), $8 now; the right-hand sides read the
// rows as they were. The last condition keeps a line from being voided past
// its quantity, whatever its caller checked.
constexpr std::string_view kVoidOrderItems =
    "UPDATE order_items i SET refund_quantity = i.refund_quantity + v.quantity, "
    "refund_amount = i.refund_amount + v.amount, "
    "is_partially_refunded = i.refund_quantity + v.quantity < i.quantity, "
    "is_fully_refunded = i.refund_quantity + v.quantity >= i.quantity, "
    "refund_reason = $6, refunded_at = $8, refunded_by = $7, status = $9, updated_at = $8 "
    "FROM orders o, unnest($3::uuid[], $4::bigint[], $5::numeric[]) AS v(id, quantity, amount) "
    "WHERE i.id = v.id AND i.order_id = $2 AND o.id = i.order_id AND o.organization_id = $1 "
    "AND i.refund_quantity + v.quantity <= i.quantity RETURNING i.id";
// Products ($2) and variants ($3) of the organization ($1) as one list of
// priced rows; a variant's product_id is its product's.
constexpr std::string_view kSelectPricing =
    "SELECT false AS is_variant, id, id AS product_id, name, price, cost FROM products "
    "WHERE organization_id = $1 AND id = ANY($2::uuid[]) "
    "UNION ALL "
    "SELECT true, v.id, v.product_id, v.name, v.price_modifier, v.cost "
    "FROM product_variants v JOIN products p ON p.id = v.product_id "
    "WHERE p.organization_id = $1 AND v.id = ANY($3::uuid[])";
// Measures stored size in bytes, not characters. to_jsonb turns the notes into a JSON string, so
// quotes and escapes count: notes of a"b become "a\"b", 6 bytes, and with modifiers [] and
// metadata {} at 2 bytes each the line adds 10. The inner COALESCE gives NULL notes 0 bytes. The
// outer one is for an order without lines, where SUM is NULL; the aggregate still answers one row,
// 0 and 0.
constexpr std::string_view kTotalsOfOrder =
    "SELECT COUNT(*) AS lines, COALESCE(SUM(COALESCE(octet_length(to_jsonb(notes)::text), 0) + "
    "octet_length(COALESCE(modifiers, '[]'::jsonb)::text) + "
    "octet_length(COALESCE(metadata, '{}'::jsonb)::text)), 0) AS text_bytes "
    "FROM order_items WHERE order_id = $1";
// The lines with only the names an answer shows: no product, category or
// variant rows are read for them. The orders are named twice, as above.
constexpr std::string_view kSelectNamedOfOrders =
    "SELECT i.id, i.order_id, i.product_id, i.product_variant_id, i.quantity, i.unit_price, "
    "i.total_price, i.unit_cost, i.total_cost, i.refund_amount, i.refund_quantity, "
    "i.is_partially_refunded, i.is_fully_refunded, i.refund_reason, i.refunded_at, "
    "i.refunded_by, i.modifiers, i.notes, i.metadata, i.status, i.created_at, i.updated_at, "
    "p.name AS product_name, v.name AS product_variant_name "
    "FROM order_items i JOIN orders o ON o.id = i.order_id AND o.organization_id = $1 "
    "AND o.id = ANY($2::uuid[]) "
    "LEFT JOIN products p ON p.id = i.product_id AND p.organization_id = $1 "
    "LEFT JOIN product_variants v ON v.id = i.product_variant_id AND v.product_id = p.id "
    "WHERE i.order_id = ANY($2::uuid[]) ORDER BY i.created_at, i.id";

// Shared by the lines read with and without names, so it may only touch columns that all those
// SELECTs return. Columns that can be NULL go through the Opt readers and stay unset on the item.
// The product and product_variant members are not filled here; LoadProducts or NamedFromRow does
// that.
entities::OrderItem FromRow(const db::Row& row) {
  entities::OrderItem item;
  item.id = row.Uuid("id");
  item.order_id = row.Uuid("order_id");
  item.product_id = row.Uuid("product_id");
  item.product_variant_id = row.OptUuid("product_variant_id");
  item.quantity = row.Int("quantity");
  item.unit_price = row.Money("unit_price");
  item.total_price = row.Money("total_price");
  item.unit_cost = row.Money("unit_cost");
  item.total_cost = row.Money("total_cost");
  item.refund_amount = row.Money("refund_amount");
  item.refund_quantity = row.Int("refund_quantity");
  item.is_partially_refunded = row.Bool("is_partially_refunded");
  item.is_fully_refunded = row.Bool("is_fully_refunded");
  item.refund_reason = row.OptText("refund_reason");
  item.refunded_at = row.OptTime("refunded_at");
  item.refunded_by = row.OptUuid("refunded_by");
  item.modifiers = row.JsonArray("modifiers");
  item.notes = row.OptText("notes");
  item.metadata = row.JsonObject("metadata");
  item.status = row.Text("status");
  item.created_at = row.Time("created_at");
  item.updated_at = row.Time("updated_at");
  return item;
}

// An empty JSON value stores the column's default.
db::Param JsonOrDefault(const db::Json& value) {
  // The NULL works only together with the COALESCE calls in kCreateMany, which turn it into [] for
  // modifiers and {} for metadata. kUpdate has no such COALESCE, so Update binds its JSON
  // directly.
  return value.empty() ? db::Null() : db::PJson(value);
}

// Replaces the caller's JSON with what the RETURNING clause answered, so the item in memory
// matches what a later read would give. jsonb may differ from the text sent: it drops duplicate
// keys and puts shorter keys first, so the keys size, id are stored as id, size.
void KeepStoredJson(const db::Row& row, entities::OrderItem& item) {
  item.modifiers = row.JsonArray("modifiers");
  item.metadata = row.JsonObject("metadata");
}

// Fills each item's product (with its category) and the variant sold, in the
// statements of one product read however many items there are. The
// product's own variant list is not repeated on every item.
util::Status LoadProducts(db::Executor& executor, const util::Uuid& organization_id,
                          std::vector<entities::OrderItem>& items) {
  // Without lines there is nothing to attach, so no product statement is run.
  if (items.empty()) return util::Ok();
  std::vector<util::Uuid> product_ids;
  // Lines that sell the same product repeat its id in this list. The maps below hold one entry per
  // id whatever the read answers, because emplace leaves an existing key alone.
  for (const entities::OrderItem& item : items) product_ids.push_back(item.product_id);
  util::Result<std::vector<entities::Product>> products =
      SelectProductsByIDs(executor, util::OrganizationScope(organization_id), product_ids);
  if (!products.ok()) return products.error();
  std::map<util::Uuid, entities::ProductVariant> variants;
  std::map<util::Uuid, entities::Product> by_id;
  // The order of steps matters: the variants are moved out into their own map first, then the
  // emptied list is cleared, and only then is the product stored. Storing it earlier would copy
  // the whole variant list onto each line that sells the product.
  for (entities::Product& product : *products) {
    for (entities::ProductVariant& variant : product.variants) {
      variants.emplace(variant.id, std::move(variant));
    }
    product.variants.clear();
    by_id.emplace(product.id, std::move(product));
  }
  for (entities::OrderItem& item : items) {
    // The product is copied, not moved, because several lines may share it. A product that was not
    // found leaves the member unset and is no error, so callers must check it before use.
    if (const auto found = by_id.find(item.product_id); found != by_id.end()) {
      item.product = found->second;
    }
    // A line sold without a variant is done here. Otherwise the variant is looked up by its id
    // alone, among the variants of the products just read; one that is no longer among them stays
    // unset like a missing product.
    if (!item.product_variant_id.has_value()) continue;
    if (const auto found = variants.find(*item.product_variant_id); found != variants.end()) {
      item.product_variant = found->second;
    }
  }
  return util::Ok();
}

// A line with its product's and variant's names, when they are still there.
entities::OrderItem NamedFromRow(const db::Row& row) {
  // The LEFT JOINs give NULL names when the product or variant row is gone, and the line is still
  // returned. Since the variant is joined through the product, a missing product means no variant
  // name either.
  entities::OrderItem item = FromRow(row);
  if (std::optional<std::string> name = row.OptText("product_name")) {
    // Only the name is set; the other fields of this product, its id and price included, keep
    // their defaults. Use the line's own product_id and unit_price instead.
    item.product.emplace();
    item.product->name = std::move(*name);
  }
  if (std::optional<std::string> name = row.OptText("product_variant_name")) {
    item.product_variant.emplace();
    item.product_variant->name = std::move(*name);
  }
  return item;
}

}  // namespace

// Lines of several orders come back in one list sorted by creation time and then id, so lines of
// different orders can be interleaved; group them by order_id. An empty order_ids matches nothing,
// and orders of another organization are left out without an error.
util::Result<std::vector<entities::OrderItem>> SelectNamedItemsOfOrders(
    db::Executor& executor, const util::Uuid& organization_id,
    const std::vector<util::Uuid>& order_ids) {
  util::Result<db::Rows> rows =
      executor.Exec(kSelectNamedOfOrders, {db::P(organization_id), db::PUuidArray(order_ids)});
  if (!rows.ok()) return rows.error();
  return db::MapRows(*rows, NamedFromRow);
}

// Runs the line query and then LoadProducts, so the lines and their products come from separate
// statements. If the second step fails, the lines already read are dropped and the error is
// returned.
util::Result<std::vector<entities::OrderItem>> SelectItemsOfOrders(
    db::Executor& executor, const util::Uuid& organization_id,
    const std::vector<util::Uuid>& order_ids) {
  util::Result<db::Rows> rows =
      executor.Exec(kSelectOfOrders, {db::P(organization_id), db::PUuidArray(order_ids)});
  if (!rows.ok()) return rows.error();
  std::vector<entities::OrderItem> items = db::MapRows(*rows, FromRow);
  if (util::Status loaded = LoadProducts(executor, organization_id, items); !loaded.ok()) {
    return loaded.error();
  }
  return items;
}

// Run it on an open transaction and roll back on any error: a refusal can come after some lines
// were inserted. The items are changed in place before the statement runs, so their ids, order id
// and times stay set even when it fails. The share locks on the products last until the
// transaction ends, which keeps others from changing or deleting a product while its lines are
// being added.
util::Status OrderItemRepositoryImpl::CreateMany(db::Executor& tx, const LockedOrder& order,
                                                 std::vector<entities::OrderItem>& items) {
  if (items.empty()) return util::Ok();
  const util::Uuid& organization_id = order.scope().organization_id();
  // One list per column, 21 in all, matching $2 to $22 in kCreateMany. Three lines make 21 arrays
  // of 3 elements, and with the organization 22 parameters, however many lines there are.
  std::vector<std::vector<db::Param>> columns(21);
  // Items are read in created_at order: each line is stamped a microsecond
  // after the one before it, so the lines of one request keep their order.
  util::Timestamp stamp = clock_->Now();
  for (entities::OrderItem& item : items) {
    // An id set by the caller is kept. It must be known before the insert, because the returned
    // rows are matched to the items by it. The order id, in contrast, is always overwritten with
    // the locked order's.
    if (item.id.IsNil()) item.id = util::Uuid::NewV4();
    item.order_id = order.id();
    item.created_at = item.updated_at = stamp;
    // A microsecond is the finest step timestamptz can store. Anything smaller would leave lines
    // with equal times, and reads would then sort them by id, which is random for new lines.
    stamp += std::chrono::microseconds{1};
    // The position decides the parameter: element n feeds $(n+2). Quantity is element 4 and goes
    // to $6, a bigint array; created_at is element 20 and goes to $22. Adding or moving a column
    // means changing this list, the size of columns and the unnest list together. updated_at is
    // not sent, since the statement writes created_at into both columns.
    const db::Param values[] = {db::P(item.id),
                                db::P(item.order_id),
                                db::P(item.product_id),
                                db::P(item.product_variant_id),
                                db::P(item.quantity),
                                db::PMoney(item.unit_price),
                                db::PMoney(item.total_price),
                                db::PMoney(item.unit_cost),
                                db::PMoney(item.total_cost),
                                db::PMoney(item.refund_amount),
                                db::P(item.refund_quantity),
                                db::P(item.is_partially_refunded),
                                db::P(item.is_fully_refunded),
                                db::P(item.refund_reason),
                                db::P(item.refunded_at),
                                db::P(item.refunded_by),
                                JsonOrDefault(item.modifiers),
                                db::P(item.notes),
                                JsonOrDefault(item.metadata),
                                db::P(item.status),
                                db::P(item.created_at)};
    // Turns the line's values sideways, one onto each column list. Every line adds to every list,
    // NULLs included, so the arrays keep equal length and unnest puts the lines back together by
    // position.
    for (std::size_t column = 0; column < columns.size(); ++column) {
      columns[column].push_back(values[column]);
    }
  }
  db::Params params = {db::P(organization_id)};
  for (const std::vector<db::Param>& column : columns) params.push_back(db::PArray(column));
  util::Result<db::Rows> done = tx.Exec(kCreateMany, params);
  if (!done.ok()) return done.error();
  // A line whose product is not the organization's drops out in "target" without an SQL error, so
  // the count is the only sign. With 3 lines and one foreign product, 2 rows come back and the
  // answer is not found, while those 2 are already inserted and need the rollback.
  if (done->size() != items.size()) return util::NotFoundError();
  std::map<util::Uuid, entities::OrderItem*> by_id;
  // RETURNING promises no row order, so stored JSON is matched to its item by id, not by position.
  // The pointers stay valid because the vector is not resized after this.
  for (entities::OrderItem& item : items) by_id.emplace(item.id, &item);
  for (std::size_t i = 0; i < done->size(); ++i) {
    const db::Row row = (*done)[i];
    KeepStoredJson(row, *by_id.at(row.Uuid("id")));
  }
  return util::Ok();
}

// Ids that are unknown or belong to another organization are simply absent from the answer, so the
// caller must check that each id it asked for came back. The rows have no promised order. The
// entities are partial: only the fields set below are filled.
util::Result<LinePricing> OrderItemRepositoryImpl::GetPricing(
    db::Executor& executor, const util::OrganizationScope& scope,
    const std::vector<util::Uuid>& product_ids, const std::vector<util::Uuid>& variant_ids) {
  util::Result<db::Rows> rows = executor.Exec(
      kSelectPricing,
      {db::P(scope.organization_id()), db::PUuidArray(product_ids), db::PUuidArray(variant_ids)});
  if (!rows.ok()) return rows.error();
  LinePricing pricing;
  for (std::size_t i = 0; i < rows->size(); ++i) {
    const db::Row row = (*rows)[i];
    if (row.Bool("is_variant")) {
      entities::ProductVariant& variant = pricing.variants.emplace_back();
      variant.id = row.Uuid("id");
      variant.product_id = row.Uuid("product_id");
      variant.name = row.Text("name");
      // A UNION takes its column names from the first SELECT, so for variant rows the column
      // called price carries price_modifier.
      variant.price_modifier = row.Money("price");
      variant.cost = row.Money("cost");
    } else {
      entities::Product& product = pricing.products.emplace_back();
      product.id = row.Uuid("id");
      // The statement does not return the organization, but its WHERE clause admits only products
      // of this one.
      product.organization_id = scope.organization_id();
      product.name = row.Text("name");
      product.price = row.Money("price");
      product.cost = row.Money("cost");
    }
  }
  return pricing;
}

// The statement filters by order id alone; the organization check rests on the LockedOrder passed
// in. An order without lines gives zeros, not a missing row.
util::Result<LineTotals> OrderItemRepositoryImpl::TotalsOfOrder(db::Executor& tx,
                                                                const LockedOrder& order) {
  return db::QueryOne(tx, kTotalsOfOrder, {db::P(order.id())}, [](const db::Row& row) {
    return LineTotals{row.Int("lines"), row.Int("text_bytes")};
  });
}

util::Result<entities::OrderItem> OrderItemRepositoryImpl::GetByID(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& id) {
  return db::QueryOne(executor, kSelectByID, {db::P(id), db::P(scope.organization_id())}, FromRow);
}

// An unknown order or one of another organization gives an empty list, not an error, and looks the
// same as an order without lines.
util::Result<std::vector<entities::OrderItem>> OrderItemRepositoryImpl::GetByOrderID(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& order_id) {
  return SelectItemsOfOrders(executor, scope.organization_id(), {order_id});
}

// Uses the same statement as GetByOrderID but skips LoadProducts, so product and product_variant
// are unset and no product rows are read inside the transaction.
util::Result<std::vector<entities::OrderItem>> OrderItemRepositoryImpl::GetByLockedOrder(
    db::Executor& tx, const LockedOrder& order) {
  util::Result<db::Rows> rows = tx.Exec(
      kSelectOfOrders, {db::P(order.scope().organization_id()), db::PUuidArray({order.id()})});
  if (!rows.ok()) return rows.error();
  return db::MapRows(*rows, FromRow);
}

// Writes the whole line back, so start from a freshly read item or older values overwrite newer
// ones. The line is matched by the locked order's id, not by item.order_id, and cannot be moved to
// another order. The new updated_at stays on the item even when the statement fails.
util::Status OrderItemRepositoryImpl::Update(db::Executor& tx, const LockedOrder& order,
                                             entities::OrderItem& item) {
  item.updated_at = clock_->Now();
  util::Result<db::Rows> rows = db::QueryFirst(tx, kUpdate,
                                               {db::P(item.id),
                                                db::P(order.scope().organization_id()),
                                                db::P(item.product_id),
                                                db::P(item.product_variant_id),
                                                db::P(item.quantity),
                                                db::PMoney(item.unit_price),
                                                db::PMoney(item.total_price),
                                                db::PMoney(item.unit_cost),
                                                db::PMoney(item.total_cost),
                                                db::PMoney(item.refund_amount),
                                                db::P(item.refund_quantity),
                                                db::P(item.is_partially_refunded),
                                                db::P(item.is_fully_refunded),
                                                db::P(item.refund_reason),
                                                db::P(item.refunded_at),
                                                db::P(item.refunded_by),
                                                db::PJson(item.modifiers),
                                                db::P(item.notes),
                                                db::PJson(item.metadata),
                                                db::P(item.status),
                                                db::P(item.updated_at),
                                                db::P(order.id())});
  if (!rows.ok()) return rows.error();
  KeepStoredJson((*rows)[0], item);
  return util::Ok();
}

// Changes the status and updated_at only; refund quantities, amounts and flags stay as they are.
// The status text is not checked here.
util::Status OrderItemRepositoryImpl::UpdateStatus(db::Executor& tx, const LockedOrder& order,
                                                   const util::Uuid& id,
                                                   const std::string& status) {
  return db::UpdateOne(tx, kUpdateStatus,
                       {db::P(id), db::P(order.scope().organization_id()), db::P(order.id()),
                        db::P(status), db::P(clock_->Now())});
}

// Adds to what was refunded before. For a line of 5 with 2 refunded, 3 more gives 5: fully
// refunded, no longer partially. One unit beyond that would make 6, fails the last condition and
// matches no row. Reason, user and time are overwritten, so the line keeps those of its latest
// refund. The status is left alone, unlike in VoidOrderItems.
util::Status OrderItemRepositoryImpl::RefundOrderItem(db::Executor& tx, const LockedOrder& order,
                                                      const util::Uuid& id, std::int64_t quantity,
                                                      const std::string& reason, util::Money amount,
                                                      const util::Uuid& user_id) {
  return db::UpdateOne(
      tx, kRefund,
      {db::P(id), db::P(order.scope().organization_id()), db::P(order.id()), db::P(quantity),
       db::PMoney(amount), db::P(reason), db::P(user_id), db::P(clock_->Now())});
}

util::Status OrderItemRepositoryImpl::Delete(db::Executor& tx, const LockedOrder& order,
                                             const util::Uuid& id) {
  return db::UpdateOne(tx, kDelete,
                       {db::P(id), db::P(order.scope().organization_id()), db::P(order.id())});
}

// Answers the ids of the lines actually changed. A line outside the order, or one whose void would
// exceed its quantity, is skipped while the others are still updated, so compare the result with
// voids and roll back if any is missing. Name each line at most once: PostgreSQL updates a row
// once per statement, so a second entry for it would not be added.
util::Result<std::vector<util::Uuid>> OrderItemRepositoryImpl::VoidOrderItems(
    db::Executor& tx, const LockedOrder& order, const std::vector<LineVoid>& voids,
    const std::string& reason, const util::Uuid& user_id) {
  std::vector<util::Uuid> ids;
  std::vector<db::Param> quantities;
  std::vector<db::Param> amounts;
  // The three lists grow together, since unnest pairs them by position: the second id gets the
  // second quantity and the second amount.
  for (const LineVoid& line : voids) {
    ids.push_back(line.item_id);
    quantities.push_back(db::P(line.quantity));
    amounts.push_back(db::PMoney(line.amount));
  }
  util::Result<db::Rows> rows =
      tx.Exec(kVoidOrderItems,
              {db::P(order.scope().organization_id()), db::P(order.id()), db::PUuidArray(ids),
               db::PArray(quantities), db::PArray(amounts), db::P(reason), db::P(user_id),
               db::P(clock_->Now()), db::P(std::string(entities::kOrderItemStatusCancelled))});
  if (!rows.ok()) return rows.error();
  std::vector<util::Uuid> voided;
  // The ids come in the order the database returned them, which need not be that of voids; compare
  // them as a set.
  for (std::size_t i = 0; i < rows->size(); ++i) voided.push_back((*rows)[i].Uuid("id"));
  return voided;
}

}  // namespace repository
