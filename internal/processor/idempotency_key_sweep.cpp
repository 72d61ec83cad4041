/*
 * Deletes expired idempotency keys batch by batch and adds up the counts; a total that is an exact
 * multiple of the batch size costs one more, empty batch before the loop ends.
 */
#include "internal/processor/idempotency_key_sweep.h"

#include "internal/constants/idempotency_limits.h"

namespace processor {

util::Result<std::int64_t> SweepExpiredIdempotencyKeys(db::Database& db,
                                                       repository::IdempotencyKeyRepository& keys) {
  std::int64_t total = 0;
  while (true) {
    util::Result<std::int64_t> deleted = keys.DeleteExpired(db, constants::kExpiredKeysPerSweep);
    // Batches already deleted stay deleted; only their count is lost with the error, and a later
    // run takes up the rest.
    if (!deleted.ok()) return deleted.error().Wrap("failed to delete expired idempotency keys");
    total += *deleted;
    if (*deleted < constants::kExpiredKeysPerSweep) return total;
  }
}

}  // namespace processor
