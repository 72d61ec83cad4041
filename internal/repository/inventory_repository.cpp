#include "internal/repository/inventory_repository.h"

#include "internal/db/statement.h"

namespace repository {
namespace {

// The sort runs below the row locks, so the rows are locked in product-id
// order. "OF i" leaves the outlet row unlocked: payments of one outlet on
// other products do not wait for each other.
constexpr std::string_view kLockStockRows =
    "SELECT i.product_id, i.quantity FROM inventory i JOIN outlets o ON o.id = i.outlet_id "
    "WHERE i.outlet_id = $1 AND o.organization_id = $2 AND i.product_id = ANY($3::uuid[]) "
    "ORDER BY i.product_id FOR UPDATE OF i";

LockedStock LockedStockFromRow(const db::Row& row) {
  return {row.Uuid("product_id"), row.Int("quantity")};
}

}  // namespace

util::Result<std::vector<LockedStock>> InventoryRepositoryImpl::LockStockRows(
    db::Executor& tx, const util::Uuid& organization_id, const util::Uuid& outlet_id,
    const std::vector<util::Uuid>& product_ids) {
  util::Result<db::Rows> rows = tx.Exec(
      kLockStockRows, {db::P(outlet_id), db::P(organization_id), db::PUuidArray(product_ids)});
  if (!rows.ok()) return rows.error();
  return db::MapRows(*rows, LockedStockFromRow);
}

}  // namespace repository
