#pragma once

#include <cstdint>

#include "internal/db/database.h"
#include "internal/repository/idempotency_key_repository.h"
#include "internal/util/result.h"

namespace processor {

// Deletes every expired idempotency key, constants::kExpiredKeysPerSweep rows
// per statement (each its own short transaction), until a batch comes back
// short; the number deleted. Requests go on meanwhile: a batch skips the
// rows they hold and locks only the rows it deletes.
util::Result<std::int64_t> SweepExpiredIdempotencyKeys(db::Database& db,
                                                       repository::IdempotencyKeyRepository& keys);

}  // namespace processor
