/*
 * Turns a service error into a reply and a log entry by picking a row from the operation's failure
 * table. The Choose functions select the row; the Answer functions fill in what it leaves empty
 * and send it. The client may get the row's fixed text, but a log entry receives the original
 * error.
 */
#include "internal/handler/failure_answers.h"

#include <string>
#include <utility>

#include "internal/constants/error_codes.h"
#include "internal/contract/response.h"
#include "internal/handler/reply.h"
#include "internal/logger/handler_log.h"

namespace handler {
namespace {

constexpr FailureAnswer kRefusedByRule{
    .code = constants::kCodeInvalidInput, .entity = "request", .cause = {}, .log_text = {}};

}  // namespace

// Refusal is tested first, so it wins over not found. The returned reference points into failures
// or to the static kRefusedByRule, so failures must outlive its use.
const FailureAnswer& ChooseFailureAnswer(const OperationFailures& failures,
                                         const util::Error& error) {
  if (error.IsRefused()) return failures.refused.has_value() ? *failures.refused : kRefusedByRule;
  if (error.IsNotFound() && failures.not_found.has_value()) return *failures.not_found;
  return failures.failed;
}

void AnswerFailure(http::Response& response, const http::Request& request,
                   const OperationFailures& failures, const util::Error& error,
                   std::string_view method_name) {
  const FailureAnswer& row = ChooseFailureAnswer(failures, error);
  const std::string cause = row.cause.empty() ? error.message : std::string(row.cause);
  const contract::ResponseError answered(std::string(row.code), std::string(row.entity), cause);
  // A row without log text, such as kRefusedByRule, borrows that of failed; if both are empty,
  // nothing is logged.
  const std::string_view log_text = row.log_text.empty() ? failures.failed.log_text : row.log_text;
  if (!log_text.empty()) logger::HandlerError(method_name, log_text, error.message);
  handler::HandleResponse(response, request, contract::BuildErrorResponse({answered}), method_name);
}

RecordFailureAnswer ChooseRecordFailureAnswer(const RecordOperationFailures& failures,
                                              const util::Error& error) {
  if (error.IsRefused()) {
    if (failures.refused.has_value()) return *failures.refused;
    // No stored row fits, so failed is copied and just its status changed, for instance from 500
    // to 400; hence the return by value.
    RecordFailureAnswer refused = failures.failed;
    refused.status = 400;
    return refused;
  }
  if (error.IsUnavailable() && failures.unavailable.has_value()) return *failures.unavailable;
  if (error.IsNotFound() && failures.not_found.has_value()) return *failures.not_found;
  return failures.failed;
}

void AnswerRecordFailure(const handler::RecordReply& reply, const RecordOperationFailures& failures,
                         const util::Error& error) {
  const RecordFailureAnswer row = ChooseRecordFailureAnswer(failures, error);
  // Unlike in AnswerFailure, an empty log_text does not fall back to that of failed: nothing is
  // logged.
  if (!row.log_text.empty()) reply.LogError(row.log_text, error);
  std::string error_text = row.error.empty() ? error.message : std::string(row.error);
  std::string message;
  // If the row sets error but no message, error.message goes here. If it sets neither,
  // error.message is already the error text, so message stays empty.
  if (!row.message.empty()) {
    message = row.message;
  } else if (!row.error.empty()) {
    message = error.message;
  }
  if (row.coded) return reply.Error(row.status, std::move(error_text), std::move(message));
  reply.ErrorWithoutCode(row.status, std::move(error_text), std::move(message));
}

}  // namespace handler
