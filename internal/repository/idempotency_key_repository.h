#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "internal/db/database.h"
#include "internal/entities/idempotency_key.h"
#include "internal/util/clock.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace repository {

// The keys of requests that happen once, per organization. A key's row lives
// in the transaction of its request's work, so the caller runs Claim,
// KeepAnswer and the work on one transaction.
class IdempotencyKeyRepository {
 public:
  virtual ~IdempotencyKeyRepository() = default;

  // Inserts the key with the request's hash, or takes over a row older than
  // the keys' lifetime; true when this transaction now holds the key. A
  // concurrent claim of the same key waits until the holder's transaction
  // ends (at most the statement time-out, then SQLSTATE 57014), and then
  // claims it only when the holder rolled back.
  virtual util::Result<bool> Claim(db::Executor& executor, const util::OrganizationScope& scope,
                                   std::string_view key, std::string_view request_hash) = 0;
  // The key's row; "record not found" when there is none.
  virtual util::Result<entities::IdempotencyKey> Get(db::Executor& executor,
                                                     const util::OrganizationScope& scope,
                                                     std::string_view key) = 0;
  // Stores the answer in the claimed row (status, content_type and body).
  virtual util::Status KeepAnswer(db::Executor& executor, const util::OrganizationScope& scope,
                                  std::string_view key, const entities::IdempotencyKey& answer) = 0;
  // Deletes at most limit rows older than the keys' lifetime, skipping rows
  // a request holds; the number deleted.
  virtual util::Result<std::int64_t> DeleteExpired(db::Executor& executor, int limit) = 0;
};

class IdempotencyKeyRepositoryImpl final : public IdempotencyKeyRepository {
 public:
  explicit IdempotencyKeyRepositoryImpl(std::shared_ptr<const util::Clock> clock)
      : clock_(std::move(clock)) {}

  util::Result<bool> Claim(db::Executor& executor, const util::OrganizationScope& scope,
                           std::string_view key, std::string_view request_hash) override;
  util::Result<entities::IdempotencyKey> Get(db::Executor& executor,
                                             const util::OrganizationScope& scope,
                                             std::string_view key) override;
  util::Status KeepAnswer(db::Executor& executor, const util::OrganizationScope& scope,
                          std::string_view key, const entities::IdempotencyKey& answer) override;
  util::Result<std::int64_t> DeleteExpired(db::Executor& executor, int limit) override;

 private:
  std::shared_ptr<const util::Clock> clock_;
};

}  // namespace repository
