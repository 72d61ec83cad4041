#pragma once

#include <memory>
#include <string>

#include "internal/db/database.h"
#include "internal/http/handler_chain.h"
#include "internal/repository/idempotency_key_repository.h"

namespace middleware {

// Retries that happen once. A request with an Idempotency-Key header runs in
// one transaction bound to it (db::Database::BindTransaction): the key's row
// is claimed first, then the handler does its work inside the same
// transaction, and a 2xx answer is kept in the row before the commit, so the
// work and its key commit together or not at all. Any other answer rolls
// everything back, and a retry does the work. A retry of the same request
// within the keys' lifetime answers the kept status and body; the same key
// with another request is refused. Without the header the request passes
// untouched. Mount it behind RequireAuth: keys are per organization.
class IdempotencyMiddleware {
 public:
  IdempotencyMiddleware(std::shared_ptr<db::Database> db,
                        std::shared_ptr<repository::IdempotencyKeyRepository> keys)
      : db_(std::move(db)), keys_(std::move(keys)) {}

  http::Middleware Once() const;

 private:
  std::shared_ptr<db::Database> db_;
  std::shared_ptr<repository::IdempotencyKeyRepository> keys_;
};

// What tells two requests of one key apart: SHA-256 (hex) of the method, the
// path (with its parameters) and the body.
std::string RequestHash(const http::Request& request);

}  // namespace middleware
