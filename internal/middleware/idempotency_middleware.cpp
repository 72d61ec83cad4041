/*
 * Runs a request that carries a key at most once by tying its work and its kept answer to one
 * transaction. Once() checks the key, opens the transaction and claims the key's row; a fresh
 * claim runs the handler, while a lost one is answered from the row. After a 2xx the answer is
 * stored and committed together with the work. Every other way out drops the binding uncommitted,
 * which undoes the claim too, so the key is free for a retry.
 */
#include "internal/middleware/idempotency_middleware.h"

#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <utility>

#include "internal/constants/idempotency_limits.h"
#include "internal/contract/response.h"
#include "internal/handler/reply.h"
#include "internal/logger/handler_log.h"
#include "internal/util/string_util.h"
#include "internal/validator/validator_helpers.h"

namespace middleware {
namespace {

constexpr std::string_view kMethod = "IdempotencyMiddleware::Once";
constexpr std::string_view kHeader = "Idempotency-Key";
constexpr std::string_view kEntity = "idempotency_key";
// The statement time-out cancelling a claim that waited for a concurrent
// request of the same key.
constexpr std::string_view kQueryCanceled = "57014";

void Answer(http::Response& response, const http::Request& request, int status,
            std::string_view code, std::string cause) {
  handler::WriteResponse(response, request,
                         contract::BuildErrorResponse({contract::NewResponseError(
                             std::string(code), std::string(kEntity), std::move(cause))}),
                         status, kMethod);
}

// Logs the database's error and answers without its text.
void AnswerFailure(http::Response& response, const http::Request& request, std::string_view step,
                   const util::Error& error, std::string cause) {
  // The database's text goes to the log only; the client gets the fixed cause.
  logger::HandlerError(kMethod, step,
                       error.message + (error.detail.empty() ? "" : ": " + error.detail));
  Answer(response, request, 500, "internal_error", std::move(cause));
}

bool IsSuccess(int status) { return status >= 200 && status < 300; }

}  // namespace

std::string RequestHash(const http::Request& request) {
  // Each part after its length, so no two requests' parts run together alike.
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
  for (const std::string_view part :
       {std::string_view(request.method), std::string_view(request.path),
        std::string_view(request.body)}) {
    // The method "GET" is hashed as "3:GET", so moving a character from the path's end to the
    // body's start changes the hash.
    const std::string length = std::to_string(part.size()) + ":";
    EVP_DigestUpdate(context, length.data(), length.size());
    EVP_DigestUpdate(context, part.data(), part.size());
  }
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  EVP_DigestFinal_ex(context, digest.data(), &size);
  EVP_MD_CTX_free(context);
  std::string hex(static_cast<std::size_t>(size) * 2, '0');
  // Each byte becomes two digits, so 32 bytes give 64 characters. snprintf also writes a
  // terminator, hence the 3: the next round overwrites it, and the last one lands on the string's
  // own.
  for (unsigned int i = 0; i < size; ++i) std::snprintf(&hex[i * 2], 3, "%02x", digest[i]);
  return hex;
}

http::Middleware IdempotencyMiddleware::Once() const {
  return [db = db_, keys = keys_](http::Request& request, http::Response& response,
                                  const http::Next& next) {
    if (!request.headers.Has(kHeader)) return next();
    const std::string key(request.headers.Get(kHeader));
    // Checked before the transaction opens, so a bad key costs no database work.
    if (key.empty() || !util::IsDatabaseText(key) ||
        validator::characterCount(key) > constants::kMaxIdempotencyKeyLength) {
      return Answer(response, request, 400, "invalid_idempotency_key",
                    "Idempotency-Key must be 1 to 255 characters");
    }
    const util::OrganizationScope scope = request.context.caller().scope();
    const std::string hash = RequestHash(request);

    // Held until the lambda returns: an early return or an exception from the handler ends the
    // binding without a commit.
    util::Result<std::unique_ptr<db::BoundTransaction>> bound = db->BindTransaction();
    if (!bound.ok()) {
      return AnswerFailure(response, request, "failed to open the request's transaction",
                           bound.error(), "database unavailable");
    }
    util::Result<bool> claimed = keys->Claim(*db, scope, key, hash);
    // Must come before the general failure check, or a retry that waited for a running request
    // would get a 500 instead of a 409.
    if (!claimed.ok() && claimed.error().sqlstate == kQueryCanceled) {
      return Answer(response, request, 409, "idempotency_key_in_progress",
                    "a request with this Idempotency-Key is still in progress; retry it later");
    }
    if (!claimed.ok()) {
      return AnswerFailure(response, request, "failed to claim the key", claimed.error(),
                           "failed to check the Idempotency-Key; retry it");
    }
    // The key already has a row, so the handler must not run; the row decides the answer.
    if (!*claimed) {
      util::Result<entities::IdempotencyKey> kept = keys->Get(*db, scope, key);
      if (!kept.ok()) {
        return AnswerFailure(response, request, "failed to read the key", kept.error(),
                             "failed to check the Idempotency-Key; retry it");
      }
      // Compared before the status, so a different request under this key never sees the kept
      // answer or its progress.
      if (kept->request_hash != hash) {
        return Answer(response, request, 422, "idempotency_key_reused",
                      "this Idempotency-Key was already used for a different request");
      }
      // A row without a 2xx status holds no finished answer to replay.
      if (!IsSuccess(kept->status)) {
        return Answer(response, request, 409, "idempotency_key_in_progress",
                      "a request with this Idempotency-Key is still in progress; retry it later");
      }
      // Only the status, content type and body are replayed; other headers the handler set the
      // first time are not restored.
      response.status = kept->status;
      response.headers.Set("Content-Type", std::move(kept->content_type));
      response.body = std::move(kept->body);
      response.writer = std::string(kMethod);
      return;
    }

    next();
    if (!IsSuccess(response.status)) return;  // the binding's end rolls the work back
    // Judged after the handler has run, so its work has to be undone as well.
    if (response.body.size() > constants::kMaxKeptAnswerBytes) {
      // Ends the binding first, so the work is already rolled back when the answer says nothing
      // was saved.
      bound->reset();
      return Answer(response, request, 500, "internal_error",
                    "the answer is too large to keep for retries; nothing was saved");
    }
    entities::IdempotencyKey answer;
    answer.status = response.status;
    answer.content_type = std::string(response.headers.Get("Content-Type"));
    // Lent to the row and given back, not copied: an answer may be megabytes.
    answer.body = std::move(response.body);
    // The answer's row and the COMMIT travel together: one round trip
    // fewer while the request holds its locks.
    (*bound)->CommitWithNextStatement();
    // No other statement may come between the call above and this one: it would carry the COMMIT
    // in place of the answer's row.
    util::Status stored = keys->KeepAnswer(*db, scope, key, answer);
    // Given back before the result is checked, since on success this body is what the client
    // receives.
    response.body = std::move(answer.body);
    if (!stored.ok()) {
      bound->reset();
      return AnswerFailure(response, request, "failed to keep the answer", stored.error(),
                           "failed to save the request; retry it with the same Idempotency-Key");
    }
    // The COMMIT has already been sent with the row; this call tells whether it succeeded.
    if (util::Status committed = (*bound)->Commit(); !committed.ok()) {
      // The commit's answer may have been lost after the server committed: a
      // retry with the same key is safe either way.
      return AnswerFailure(response, request, "failed to commit", committed.error(),
                           "could not confirm that the request was saved; retry it with the "
                           "same Idempotency-Key");
    }
  };
}

}  // namespace middleware
