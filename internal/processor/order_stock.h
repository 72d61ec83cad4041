#pragma once

#include <vector>

#include "internal/db/database.h"
#include "internal/entities/order.h"
#include "internal/repository/inventory_movement_repository.h"
#include "internal/repository/inventory_repository.h"
#include "internal/repository/order_repository.h"
#include "internal/util/result.h"

namespace processor {

// The stock side of a sale, on the transaction that holds the order's lock:
// for every item, the units not voided come out of the stock of its product
// at the order's outlet (the floor at 0 applies; a missing row is created)
// and one "sale" movement records it, naming the payment (a line voided
// whole takes nothing out and records nothing); the movements are
// written in one statement after the last stock change. Items are taken in
// product-id order, so that two sales or refunds of the same products lock
// the stock rows in one order and never deadlock. The first failure ends it
// (the caller's transaction then rolls back every change).
util::Status TakeOutSoldStock(db::Executor& tx, repository::InventoryRepository& inventory,
                              repository::InventoryMovementRepository& ledger,
                              const repository::LockedOrder& order,
                              std::vector<entities::OrderItem> items,
                              const entities::Payment& payment);

}  // namespace processor
