/*
 * Keeps one row per organization and key, so that a repeated request can be recognised and given
 * its stored answer. Claim inserts or takes over the row, KeepAnswer fills in the response, and
 * Get reads back the hash and the answer; Claim has to come before KeepAnswer, which only updates
 * an existing row. Claim and DeleteExpired derive the same age limit from the clock and the keys'
 * lifetime, so a row becomes open to takeover and to deletion at the same moment.
 */
#include "internal/repository/idempotency_key_repository.h"

#include "internal/constants/idempotency_limits.h"
#include "internal/db/statement.h"

namespace repository {
namespace {

// A conflicting row younger than $5 stays as it is and answers no row; an
// older one is taken over as if new. Either way the row is locked until this
// transaction ends.
constexpr std::string_view kClaim =
    "INSERT INTO idempotency_keys (organization_id, key, request_hash, created_at) "
    "VALUES ($1, $2, $3, $4) "
    "ON CONFLICT (organization_id, key) DO UPDATE SET request_hash = EXCLUDED.request_hash, "
    "created_at = EXCLUDED.created_at, status = 0, content_type = '', body = '' "
    "WHERE idempotency_keys.created_at <= $5 "
    "RETURNING true AS claimed";
// Age is not tested here: an expired row is still answered until it is taken over or deleted.
constexpr std::string_view kSelect =
    "SELECT request_hash, status, content_type, body FROM idempotency_keys "
    "WHERE organization_id = $1 AND key = $2";
constexpr std::string_view kKeepAnswer =
    "UPDATE idempotency_keys SET status = $3, content_type = $4, body = $5 "
    "WHERE organization_id = $1 AND key = $2";
// Oldest first through the created_at index; a row a request holds (taking
// over an expired key) is skipped, never waited for.
constexpr std::string_view kDeleteExpired =
    "DELETE FROM idempotency_keys WHERE (organization_id, key) IN ("
    "SELECT organization_id, key FROM idempotency_keys WHERE created_at <= $1 "
    "ORDER BY created_at LIMIT $2 FOR UPDATE SKIP LOCKED)";

}  // namespace

util::Result<bool> IdempotencyKeyRepositoryImpl::Claim(db::Executor& executor,
                                                       const util::OrganizationScope& scope,
                                                       std::string_view key,
                                                       std::string_view request_hash) {
  // One reading gives both the new created_at and the cutoff. The comparison is "<=", so a row
  // created exactly one lifetime before now already counts as expired.
  const util::Timestamp now = clock_->Now();
  util::Result<db::Rows> rows =
      executor.Exec(kClaim, {db::P(scope.organization_id()), db::P(key), db::P(request_hash),
                             db::P(now), db::P(now - constants::kIdempotencyKeyLifetime)});
  if (!rows.ok()) return rows.error();
  // RETURNING yields one row after an insert or a takeover and none when the WHERE refuses the
  // takeover, so the presence of a row is the whole answer and its value is not read.
  return !rows->empty();
}

util::Result<entities::IdempotencyKey> IdempotencyKeyRepositoryImpl::Get(
    db::Executor& executor, const util::OrganizationScope& scope, std::string_view key) {
  util::Result<db::Rows> rows =
      executor.Exec(kSelect, {db::P(scope.organization_id()), db::P(key)});
  if (!rows.ok()) return rows.error();
  if (rows->empty()) return util::NotFoundError();
  const db::Row row = (*rows)[0];
  entities::IdempotencyKey kept;
  kept.request_hash = row.Text("request_hash");
  // A key that was taken over and not yet answered reads back with status 0 and an empty content
  // type and body.
  kept.status = static_cast<int>(row.Int("status"));
  kept.content_type = row.Text("content_type");
  kept.body = row.Text("body");
  return kept;
}

util::Status IdempotencyKeyRepositoryImpl::KeepAnswer(db::Executor& executor,
                                                      const util::OrganizationScope& scope,
                                                      std::string_view key,
                                                      const entities::IdempotencyKey& answer) {
  util::Result<db::Rows> rows =
      executor.Exec(kKeepAnswer, {db::P(scope.organization_id()), db::P(key), db::P(answer.status),
                                  db::P(answer.content_type), db::P(answer.body)});
  if (!rows.ok()) return rows.error();
  // ON CONFLICT relies on organization and key being unique together, so the count is 1 or 0, and
  // 0 means there is no row to fill.
  if (rows->affected() != 1) return util::NotFoundError();
  return util::Ok();
}

util::Result<std::int64_t> IdempotencyKeyRepositoryImpl::DeleteExpired(db::Executor& executor,
                                                                       int limit) {
  // Works across all organizations, hence no scope. A result below limit means that no further
  // expired row was free to delete at that time.
  const util::Timestamp expired = clock_->Now() - constants::kIdempotencyKeyLifetime;
  util::Result<db::Rows> rows = executor.Exec(kDeleteExpired, {db::P(expired), db::P(limit)});
  if (!rows.ok()) return rows.error();
  return rows->affected();
}

}  // namespace repository
