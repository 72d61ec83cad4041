#pragma once

#include <cstdint>
#include <vector>

#include "internal/db/database.h"
#include "internal/util/result.h"
#include "internal/util/uuid.h"

namespace repository {

// One stock row as locked: the product and its quantity at the outlet.
struct LockedStock {
  util::Uuid product_id;
  std::int64_t quantity = 0;
};

// Stock rows ("inventory"), one per outlet and product; an outlet belongs to
// one organization, so every statement joins the outlet and names the
// caller's organization.
//
// Lock order. A transaction that changes several stock rows (a payment, a
// refund) takes its row locks in one fixed order:
//   1. the order row first;
//   2. then every stock row it will change, in product-id order, through the
//      one statement of LockStockRows, never row by row.
// Two transactions that touch the same products then wait for one another
// instead of each holding a row the other needs, so they cannot deadlock.
class InventoryRepository {
 public:
  virtual ~InventoryRepository() = default;

  // Locks (FOR UPDATE) the stock rows of these products at the outlet, in
  // product-id order whatever the order of product_ids, and answers them in
  // that order. Run it on an open transaction: the locks last until it ends.
  // Products without a stock row at the outlet are left out; an outlet of
  // another organization locks and answers nothing.
  virtual util::Result<std::vector<LockedStock>> LockStockRows(
      db::Executor& tx, const util::Uuid& organization_id, const util::Uuid& outlet_id,
      const std::vector<util::Uuid>& product_ids) = 0;
};

class InventoryRepositoryImpl final : public InventoryRepository {
 public:
  util::Result<std::vector<LockedStock>> LockStockRows(
      db::Executor& tx, const util::Uuid& organization_id, const util::Uuid& outlet_id,
      const std::vector<util::Uuid>& product_ids) override;
};

}  // namespace repository
