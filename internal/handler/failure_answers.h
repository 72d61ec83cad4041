#pragma once

#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "internal/handler/record_reply.h"
#include "internal/handler/reply.h"
#include "internal/http/http_types.h"
#include "internal/http/json_body.h"
#include "internal/util/result.h"

namespace handler {

// How one operation answers a failure of its service in the Response
// envelope. Each domain keeps its rows in one table next to its handler; the
// row is chosen by the error's kind, never by its text.
struct FailureAnswer {
  std::string_view code = {};    // the envelope error's code; the status follows from it
  std::string_view entity = {};  // the envelope error's entity
  std::string_view cause = {};   // what the client reads; empty: the error's own message
  std::string_view log_text =
      {};  // the log line's text; empty: the failed row's (empty too: no line)
};

// One operation's answers by kind. A refusal by rule (kRefused) is the
// client's mistake in every domain: unless the domain names its own row, it
// answers code "310" with entity "request" and the error's message.
struct OperationFailures {
  FailureAnswer failed;  // any failure the rows below do not take
  std::optional<FailureAnswer> not_found = std::nullopt;
  std::optional<FailureAnswer> refused = std::nullopt;
};

// The row of failures that answers error.
const FailureAnswer& ChooseFailureAnswer(const OperationFailures& failures,
                                         const util::Error& error);

// Logs "<method_name> -> <log_text>" with the error's own message (when the
// row has a log text), then writes the envelope answer of a failed service call.
void AnswerFailure(http::Response& response, const http::Request& request,
                   const OperationFailures& failures, const util::Error& error,
                   std::string_view method_name);

// Answers a service's wire record: its JSON on success, otherwise the
// operation's failure row. A record that writes its own text goes straight
// into the answer; one built as a tree and given up by its caller (an rvalue)
// moves its fields into it.
template <typename ResultOfRecord>
void AnswerResult(http::Response& response, const http::Request& request, ResultOfRecord&& record,
                  const OperationFailures& failures, std::string_view method_name) {
  if (!record.ok()) return AnswerFailure(response, request, failures, record.error(), method_name);
  if constexpr (contract::WritesJson<std::remove_cvref_t<decltype(record.value())>>) {
    http::WriteJsonText(response, 200, contract::SuccessText(record.value()), method_name);
  } else {
    handler::AnswerSuccess(response, request, std::forward<ResultOfRecord>(record).value().ToJson(),
                           method_name);
  }
}

// How one operation answers a failure of its service with the ErrorResponse
// record. The error's own message fills the first of "error" and "message"
// that the row leaves empty (printer settings name the "error"; users name
// neither, so their "message" stays empty).
struct RecordFailureAnswer {
  int status = 500;
  std::string_view error = {};     // the record's "error"
  std::string_view log_text = {};  // the log line's text; empty: no log line
  std::string_view message = {};   // the record's "message", when "error" is named
  bool coded = false;              // the record's "code" repeats the status; otherwise 0
};

// One operation's record answers by kind. A refusal by rule is the client's
// mistake: unless the domain names its own row, it answers 400 with the
// failed row's texts.
struct RecordOperationFailures {
  RecordFailureAnswer failed;
  std::optional<RecordFailureAnswer> not_found = std::nullopt;
  std::optional<RecordFailureAnswer> refused = std::nullopt;
  // The server could not answer (IsUnavailable), where that answers apart (sign-in).
  std::optional<RecordFailureAnswer> unavailable = std::nullopt;
};

// The row of record failures that answers error.
RecordFailureAnswer ChooseRecordFailureAnswer(const RecordOperationFailures& failures,
                                              const util::Error& error);

// Writes the ErrorResponse of a failed service call, after its log line when
// the row has one.
void AnswerRecordFailure(const handler::RecordReply& reply, const RecordOperationFailures& failures,
                         const util::Error& error);

}  // namespace handler
