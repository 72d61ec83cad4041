/*
 * Stores and reads payments together with their shares of order items. The payment statements
 * reach the organization through the payment's order, so each of them joins orders and checks the
 * organization there. Reads by id or by order first fetch the payment rows and then attach methods
 * and shares in LoadRelations, while SelectPaymentsByIDs returns the bare rows. Create writes a
 * payment and its shares in one statement, so it needs no transaction of its own to keep them
 * together. Database errors are passed back unchanged.
 */
#include "internal/repository/payment_repository.h"

#include <map>
#include <string>

#include "internal/db/statement.h"
#include "internal/repository/payment_method_repository.h"

namespace repository {
namespace {

// The SELECT of payment rows whose order is the organization's (organization
// is the parameter named), then the rest.
std::string SelectPayments(std::string_view organization, std::string_view rest) {
  // organization is placeholder text such as "$2", pasted into the SQL, and must not be a value.
  // The text of rest follows directly after the join condition, so it may start with AND to narrow
  // the join, as kSelectOfOrders does, or with WHERE.
  return "SELECT p.id, p.order_id, p.payment_method_id, p.amount, p.status, p.transaction_id, "
         "p.split_number, p.split_total, p.split_description, p.refund_amount, p.refund_reason, "
         "p.refunded_at, p.refunded_by, p.metadata, p.created_at, p.updated_at "
         "FROM payments p JOIN orders o ON o.id = p.order_id AND o.organization_id = " +
         std::string(organization) + " " + std::string(rest);
}
// The organization is $2 here but $1 in the two SELECTs below, and the parameter lists of the
// callers must follow that order.
const std::string kSelectByID = SelectPayments("$2", "WHERE p.id = $1");
// The orders are named twice (join and filter) so the planner reads only them,
// by key, even while its row counts are stale.
const std::string kSelectOfOrders = SelectPayments(
    "$1",
    "AND o.id = ANY($2::uuid[]) WHERE p.order_id = ANY($2::uuid[]) ORDER BY p.created_at, p.id");
// No ORDER BY, so the rows may come in any order, and ids that are unknown or belong to another
// organization are simply missing from the result.
const std::string kSelectByIDs = SelectPayments("$1", "WHERE p.id = ANY($2::uuid[])");
// The payments are already the organization's.
constexpr std::string_view kSelectSharesOfPayments =
    "SELECT id, payment_id, order_item_id, amount, created_at, updated_at "
    "FROM payment_order_items WHERE payment_id = ANY($1::uuid[]) ORDER BY created_at, id";
// $1 organization, $2 order, $3 ... $15 the payment's columns, $16 now; the
// payment order items as arrays of one length: $17 ids, $18 order items, $19
// amounts. "target" is the order when it is the organization's and every
// item paid is one of its items, so the payment and its shares go in
// together or not at all.
constexpr std::string_view kCreate =
    "WITH target AS ("
    "SELECT o.id FROM orders o WHERE o.id = $2 AND o.organization_id = $1 "
    "AND NOT EXISTS (SELECT 1 FROM unnest($18::uuid[]) AS s(order_item_id) "
    "WHERE NOT EXISTS (SELECT 1 FROM order_items i "
    "WHERE i.id = s.order_item_id AND i.order_id = o.id))), "
    "payment AS ("
    "INSERT INTO payments (id, order_id, payment_method_id, amount, status, transaction_id, "
    "split_number, split_total, split_description, refund_amount, refund_reason, refunded_at, "
    "refunded_by, metadata, created_at, updated_at) "
    "SELECT $3, t.id, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $16 "
    "FROM target t RETURNING id, metadata), "
    "shares AS ("
    "INSERT INTO payment_order_items (id, payment_id, order_item_id, amount, created_at, "
    "updated_at) "
    "SELECT s.id, p.id, s.order_item_id, s.amount, $16, $16 FROM payment p, "
    "unnest($17::uuid[], $18::uuid[], $19::numeric[]) AS s(id, order_item_id, amount)) "
    "SELECT metadata FROM payment";
// SUM over no rows is NULL, which COALESCE turns into 0. Only payments in the status $3 count, and
// refund_amount takes no part in the sum.
constexpr std::string_view kSelectTotalPaid =
    "SELECT COALESCE(SUM(p.amount), 0) AS total "
    "FROM payments p JOIN orders o ON o.id = p.order_id AND o.organization_id = $2 "
    "WHERE p.order_id = $1 AND p.status = $3";
// order_id and created_at are not in the SET list, so a payment stays with its order and keeps its
// creation time.
constexpr std::string_view kUpdate =
    "UPDATE payments p SET payment_method_id = $3, amount = $4, status = $5, "
    "transaction_id = $6, split_number = $7, split_total = $8, split_description = $9, "
    "refund_amount = $10, refund_reason = $11, refunded_at = $12, refunded_by = $13, "
    "metadata = $14, updated_at = $15 FROM orders o "
    "WHERE p.id = $1 AND o.id = p.order_id AND o.organization_id = $2 RETURNING p.metadata";
// There is no condition on the old status, so this statement does not limit which status may
// follow which.
constexpr std::string_view kUpdateStatus =
    "UPDATE payments p SET status = $3, updated_at = $4 FROM orders o "
    "WHERE p.id = $1 AND o.id = p.order_id AND o.organization_id = $2";
// $6 is now, for refunded_at and updated_at.
constexpr std::string_view kRefund =
    "UPDATE payments p SET refund_amount = $3, refund_reason = $4, refunded_at = $6, "
    "refunded_by = $5, status = $7, updated_at = $6 FROM orders o "
    "WHERE p.id = $1 AND o.id = p.order_id AND o.organization_id = $2";
// USING is the join of a DELETE: orders only serves to check the organization, and no order is
// removed.
constexpr std::string_view kDelete =
    "DELETE FROM payments p USING orders o "
    "WHERE p.id = $1 AND o.id = p.order_id AND o.organization_id = $2";

// PostgreSQL names a result column selected as p.id just "id", so the lookups carry no table
// prefix. The payment's method and order items are not filled here; LoadRelations does that.
entities::Payment FromRow(const db::Row& row) {
  entities::Payment payment;
  payment.id = row.Uuid("id");
  payment.order_id = row.Uuid("order_id");
  payment.payment_method_id = row.Uuid("payment_method_id");
  payment.amount = row.Money("amount");
  payment.status = row.Text("status");
  payment.transaction_id = row.OptText("transaction_id");
  payment.split_number = row.Int("split_number");
  payment.split_total = row.Int("split_total");
  payment.split_description = row.OptText("split_description");
  payment.refund_amount = row.Money("refund_amount");
  payment.refund_reason = row.OptText("refund_reason");
  payment.refunded_at = row.OptTime("refunded_at");
  payment.refunded_by = row.OptUuid("refunded_by");
  payment.metadata = row.JsonObject("metadata");
  payment.created_at = row.Time("created_at");
  payment.updated_at = row.Time("updated_at");
  return payment;
}

// Maps a row of kSelectSharesOfPayments; its payment_id is what LoadRelations uses to find the
// owner.
entities::PaymentOrderItem ShareFromRow(const db::Row& row) {
  entities::PaymentOrderItem share;
  share.id = row.Uuid("id");
  share.payment_id = row.Uuid("payment_id");
  share.order_item_id = row.Uuid("order_item_id");
  share.amount = row.Money("amount");
  share.created_at = row.Time("created_at");
  share.updated_at = row.Time("updated_at");
  return share;
}

// Fills each payment's method and payment order items with one statement
// each, however many payments there are.
util::Status LoadRelations(db::Executor& executor, const util::Uuid& organization_id,
                           std::vector<entities::Payment>& payments) {
  // With no payments there is nothing to fill, so both queries are saved.
  if (payments.empty()) return util::Ok();
  std::vector<util::Uuid> payment_ids;
  std::vector<util::Uuid> method_ids;
  // Payments made by the same method repeat its id in method_ids. That is harmless, as the query
  // returns each matching method once.
  for (const entities::Payment& payment : payments) {
    payment_ids.push_back(payment.id);
    method_ids.push_back(payment.payment_method_id);
  }
  // The method query takes a scope while the payment functions take a bare organization id, so a
  // scope is built from it here.
  util::Result<std::vector<entities::PaymentMethod>> methods =
      SelectPaymentMethodsByIDs(executor, util::OrganizationScope(organization_id), method_ids);
  if (!methods.ok()) return methods.error();
  util::Result<db::Rows> shares =
      executor.Exec(kSelectSharesOfPayments, {db::PUuidArray(payment_ids)});
  if (!shares.ok()) return shares.error();
  // The map points into *methods, which must stay alive and unchanged until the loop below has
  // copied from it.
  std::map<util::Uuid, const entities::PaymentMethod*> methods_by_id;
  for (const entities::PaymentMethod& method : *methods) methods_by_id.emplace(method.id, &method);
  // Points at the caller's elements, so the payments vector must not grow or be reordered while
  // this map is in use.
  std::map<util::Uuid, entities::Payment*> by_id;
  for (entities::Payment& payment : payments) {
    by_id.emplace(payment.id, &payment);
    // A method that was not found is no error: the payment keeps its payment_method as it was. A
    // found one is copied, since several payments may share it.
    if (const auto found = methods_by_id.find(payment.payment_method_id);
        found != methods_by_id.end()) {
      payment.payment_method = *found->second;
    }
  }
  // The rows come sorted by created_at and id across all payments, so appending them in turn
  // leaves each payment's own items in that order.
  for (std::size_t i = 0; i < shares->size(); ++i) {
    entities::PaymentOrderItem share = ShareFromRow((*shares)[i]);
    // at() would throw for an unknown id, but the query only returns shares of the ids collected
    // above, and each of those is in the map.
    by_id.at(share.payment_id)->payment_order_items.push_back(std::move(share));
  }
  return util::Ok();
}

}  // namespace

// Returns one flat list for all the orders, sorted by creation time and not grouped, so a caller
// with several orders has to sort them out by order_id. An order without payments adds nothing and
// causes no error.
util::Result<std::vector<entities::Payment>> SelectPaymentsOfOrders(
    db::Executor& executor, const util::Uuid& organization_id,
    const std::vector<util::Uuid>& order_ids) {
  util::Result<db::Rows> rows =
      executor.Exec(kSelectOfOrders, {db::P(organization_id), db::PUuidArray(order_ids)});
  if (!rows.ok()) return rows.error();
  std::vector<entities::Payment> payments = db::MapRows(*rows, FromRow);
  if (util::Status loaded = LoadRelations(executor, organization_id, payments); !loaded.ok()) {
    return loaded.error();
  }
  return payments;
}

// LoadRelations is not called, so payment_method and payment_order_items are left unfilled in the
// result.
util::Result<std::vector<entities::Payment>> SelectPaymentsByIDs(
    db::Executor& executor, const util::OrganizationScope& scope,
    const std::vector<util::Uuid>& ids) {
  util::Result<db::Rows> rows =
      executor.Exec(kSelectByIDs, {db::P(scope.organization_id()), db::PUuidArray(ids)});
  if (!rows.ok()) return rows.error();
  return db::MapRows(*rows, FromRow);
}

// Fills in ids, split defaults and time stamps in the caller's payment and its items before the
// statement runs, so these changes remain even when it fails.
util::Status PaymentRepositoryImpl::Create(db::Executor& executor,
                                           const util::Uuid& organization_id,
                                           entities::Payment& payment) {
  if (payment.id.IsNil()) payment.id = util::Uuid::NewV4();
  // Zero stands for not set: a payment left at 0 and 0 is stored as part 1 of 1.
  if (payment.split_number == 0) payment.split_number = 1;
  if (payment.split_total == 0) payment.split_total = 1;
  payment.created_at = payment.updated_at = clock_->Now();
  // Three parallel arrays: position i in each belongs to the same share. unnest pairs them by
  // position and would pad a shorter one with NULL, so every pass of the loop must append to all
  // three.
  std::vector<util::Uuid> share_ids;
  std::vector<util::Uuid> share_items;
  std::vector<db::Param> share_amounts;
  for (entities::PaymentOrderItem& share : payment.payment_order_items) {
    if (share.id.IsNil()) share.id = util::Uuid::NewV4();
    // The payment's id has to be settled before this loop, or the shares would keep a nil id.
    share.payment_id = payment.id;
    // The statement writes $16, the payment's creation time, to the shares too, so the objects
    // match the stored rows.
    share.created_at = share.updated_at = payment.created_at;
    share_ids.push_back(share.id);
    share_items.push_back(share.order_item_id);
    share_amounts.push_back(db::PMoney(share.amount));
  }
  // The list must follow the numbering $1 to $19 of kCreate. If items A and B are paid and B
  // belongs to another order, target is empty, so neither the payment nor the share of A is
  // inserted and no row comes back. Without any shares the item check passes on the empty array
  // and the payment goes in alone. PostgreSQL runs the shares insert to its end although the final
  // SELECT does not read from it.
  util::Result<db::Rows> rows = db::QueryFirst(
      executor, kCreate,
      {db::P(organization_id), db::P(payment.order_id), db::P(payment.id),
       db::P(payment.payment_method_id), db::PMoney(payment.amount), db::P(payment.status),
       db::P(payment.transaction_id), db::P(payment.split_number), db::P(payment.split_total),
       db::P(payment.split_description), db::PMoney(payment.refund_amount),
       db::P(payment.refund_reason), db::P(payment.refunded_at), db::P(payment.refunded_by),
       db::PJson(payment.metadata), db::P(payment.created_at), db::PUuidArray(share_ids),
       db::PUuidArray(share_items), db::PArray(share_amounts)});
  if (!rows.ok()) return rows.error();
  // Takes over the metadata as stored, so the caller's object agrees with the row.
  payment.metadata = (*rows)[0].JsonObject("metadata");
  return util::Ok();
}

util::Result<entities::Payment> PaymentRepositoryImpl::GetByID(db::Executor& executor,
                                                               const util::Uuid& organization_id,
                                                               const util::Uuid& id) {
  util::Result<db::Rows> rows =
      db::QueryFirst(executor, kSelectByID, {db::P(id), db::P(organization_id)});
  if (!rows.ok()) return rows.error();
  // The single payment is wrapped in a vector so that LoadRelations can serve this read as well as
  // the lists.
  std::vector<entities::Payment> payments = {FromRow((*rows)[0])};
  if (util::Status loaded = LoadRelations(executor, organization_id, payments); !loaded.ok()) {
    return loaded.error();
  }
  // front() is an lvalue, so without std::move the payment and its items would be copied out of
  // the local vector.
  return std::move(payments.front());
}

util::Result<std::vector<entities::Payment>> PaymentRepositoryImpl::GetByOrderID(
    db::Executor& executor, const util::Uuid& organization_id, const util::Uuid& order_id) {
  // An order that is unknown or belongs to another organization gives an empty list, just like one
  // without payments.
  return SelectPaymentsOfOrders(executor, organization_id, {order_id});
}

util::Result<util::Money> PaymentRepositoryImpl::GetTotalPaidByOrderID(
    db::Executor& executor, const util::Uuid& organization_id, const util::Uuid& order_id) {
  util::Result<db::Rows> rows = executor.Exec(
      kSelectTotalPaid,
      {db::P(order_id), db::P(organization_id), db::P(entities::kPaymentTransactionCompleted)});
  if (!rows.ok()) return rows.error();
  // An aggregate without GROUP BY returns exactly one row, so index 0 exists. An order outside the
  // organization therefore yields 0 and not an error.
  return (*rows)[0].Money("total");
}

// Saves the payment's own columns only; changes in payment_order_items are not written.
util::Status PaymentRepositoryImpl::Update(db::Executor& executor,
                                           const util::Uuid& organization_id,
                                           entities::Payment& payment) {
  payment.updated_at = clock_->Now();
  util::Result<db::Rows> rows = db::QueryFirst(
      executor, kUpdate,
      {db::P(payment.id), db::P(organization_id), db::P(payment.payment_method_id),
       db::PMoney(payment.amount), db::P(payment.status), db::P(payment.transaction_id),
       db::P(payment.split_number), db::P(payment.split_total), db::P(payment.split_description),
       db::PMoney(payment.refund_amount), db::P(payment.refund_reason), db::P(payment.refunded_at),
       db::P(payment.refunded_by), db::PJson(payment.metadata), db::P(payment.updated_at)});
  if (!rows.ok()) return rows.error();
  // Row 0 comes from RETURNING, so it is read only after the check above has ruled out an error.
  payment.metadata = (*rows)[0].JsonObject("metadata");
  return util::Ok();
}

util::Status PaymentRepositoryImpl::UpdateStatus(db::Executor& executor,
                                                 const util::Uuid& organization_id,
                                                 const util::Uuid& id, const std::string& status) {
  return db::UpdateOne(executor, kUpdateStatus,
                       {db::P(id), db::P(organization_id), db::P(status), db::P(clock_->Now())});
}

// The refund fields and the status change in one statement, so they cannot be seen half done. The
// amount replaces refund_amount and is not added to it: 30 followed by 20 leaves 20 in the row.
util::Status PaymentRepositoryImpl::RefundPayment(db::Executor& executor,
                                                  const util::Uuid& organization_id,
                                                  const util::Uuid& id, util::Money amount,
                                                  const std::string& reason,
                                                  const util::Uuid& user_id) {
  // The clock is read once, and as $6 that reading becomes both refunded_at and updated_at.
  return db::UpdateOne(
      executor, kRefund,
      {db::P(id), db::P(organization_id), db::PMoney(amount), db::P(reason), db::P(user_id),
       db::P(clock_->Now()), db::P(entities::kPaymentTransactionRefunded)});
}

util::Status PaymentRepositoryImpl::Delete(db::Executor& executor,
                                           const util::Uuid& organization_id,
                                           const util::Uuid& id) {
  // A payment of another organization matches no row, so it has the same outcome as an id that
  // does not exist.
  return db::UpdateOne(executor, kDelete, {db::P(id), db::P(organization_id)});
}

}  // namespace repository
