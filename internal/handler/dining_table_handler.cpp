/*
 * Answers the dining-table endpoints by handing checked input to the table service and turning its
 * result into a reply. A handler passes those gates it needs in a fixed order, path ID, then body
 * or query, then validator, and stops at the first that refuses, which has already written the
 * reply. The service is thus called only after the gates have passed, and with the scope of the
 * caller. Reading one table by ID has its own failure table; the other operations share one.
 */
#include "internal/handler/dining_table_handler.h"

#include <optional>
#include <string>

#include "internal/constants/error_codes.h"
#include "internal/handler/failure_answers.h"
#include "internal/handler/query_params.h"
#include "internal/handler/reply.h"
#include "internal/util/paging.h"

namespace handler {
namespace {

constexpr std::string_view kInvalidID = "Invalid table ID";
constexpr std::string_view kInvalidOutletID = "Invalid outlet ID";

// A failed read of one table, whatever the cause, is "Table not found"; every
// other failure, a refusal by rule included, answers "900" with the error's message.
constexpr std::string_view kEntity = "table";
// One log text serves eight operations, so entries are told apart by the method name that
// AnswerFailure logs beside it.
constexpr FailureAnswer kServiceFailed{
    .code = constants::kCodeServiceFailure, .entity = kEntity, .log_text = "service failed"};
// refused must be set, or a refusal would get the default row of ChooseFailureAnswer, with
// kCodeInvalidInput and the entity "request". not_found is not set, so a not-found error from an
// update or delete answers "900", unlike one from GetByID.
constexpr OperationFailures kFailures{.failed = kServiceFailed, .refused = kServiceFailed};
// cause replaces the error's message in the reply, while AnswerFailure still logs the real one:
// for an error "timeout" the client reads "Table not found" and the log says "timeout".
constexpr FailureAnswer kTableNotFound{.code = constants::kCodeNotFound,
                                       .entity = kEntity,
                                       .cause = "Table not found",
                                       .log_text = "service failed"};
// Without its own row a refusal would take the default one and show its message to the client, so
// refused is filled in too. not_found gives the same answer as the fallback to failed would.
constexpr OperationFailures kGetFailures{
    .failed = kTableNotFound, .not_found = kTableNotFound, .refused = kTableNotFound};

// False after answering the validator's refusal, logged as "validation failed".
bool Passed(const validator::Check& check, const http::Request& request, http::Response& response,
            std::string_view method_name) {
  if (check) return true;
  RefuseAndLog(response, request, check->code, check->message, method_name, "validation failed",
               check->message);
  return false;
}

// page when it is an integer above 0, else 1; limit when it is one from 1 to 100, else 10.
util::PageQuery ListPaging(const http::Request& request) {
  util::PageQuery paging = ReadPageQuery(request);
  // Bad paging is replaced, not refused, and before the validator runs, which therefore sees
  // values in range. page=0 with limit=250 becomes page 1, limit 10: a limit that is too high
  // drops to the default, not to the maximum, while limit=100 is kept.
  if (paging.page < 1) paging.page = util::kDefaultPage;
  if (paging.limit < 1 || paging.limit > util::kMaxLimit) paging.limit = util::kDefaultLimit;
  return paging;
}

}  // namespace

void TableHandler::Create(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "TableHandler::Create";
  std::optional<contract::CreateTableRequest> body =
      DecodeBody<contract::CreateTableRequest>(request, response, kMethod);
  if (!body.has_value()) return;
  if (!Passed(validator_->ValidateCreateTableRequest(*body), request, response, kMethod)) return;
  AnswerResult(response, request, service_->CreateTable(request.context.caller().scope(), *body),
               kFailures, kMethod);
}

void TableHandler::List(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "TableHandler::List";
  const util::PageQuery paging = ListPaging(request);
  contract::ListTablesQuery query;
  query.organization_id = NonEmptyQuery(request, "organization_id");
  query.outlet_id = NonEmptyQuery(request, "outlet_id");
  query.status = NonEmptyQuery(request, "status");
  // is_active is read like the text filters, through NonEmptyQuery, whereas the customer list uses
  // BoolQuery; checking its value is left to later steps.
  query.is_active = NonEmptyQuery(request, "is_active");
  query.search = NonEmptyQuery(request, "search");
  query.page = paging.page;
  query.limit = paging.limit;
  if (!Passed(validator_->ValidateListTablesQuery(query), request, response, kMethod)) return;
  AnswerResult(response, request, service_->ListTables(request.context.caller().scope(), query),
               kFailures, kMethod);
}

void TableHandler::GetByID(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "TableHandler::GetByID";
  // A malformed ID is refused here with kInvalidID; a well-formed one whose read fails in the
  // service gets "Table not found".
  const std::optional<util::Uuid> id = PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  AnswerResult(response, request, service_->GetTableByID(request.context.caller().scope(), *id),
               kGetFailures, kMethod);
}

void TableHandler::Update(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "TableHandler::Update";
  const std::optional<util::Uuid> id = PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  std::optional<contract::UpdateTableRequest> body =
      DecodeBody<contract::UpdateTableRequest>(request, response, kMethod);
  if (!body.has_value()) return;
  if (!Passed(validator_->ValidateUpdateTableRequest(*body), request, response, kMethod)) return;
  AnswerResult(response, request,
               service_->UpdateTable(request.context.caller().scope(), *id, *body), kFailures,
               kMethod);
}

void TableHandler::Delete(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "TableHandler::Delete";
  const std::optional<util::Uuid> id = PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  // DeleteTable gives a Status without a value, hence the direct AnswerFailure and the fixed
  // success message in place of AnswerResult.
  const util::Status deleted = service_->DeleteTable(request.context.caller().scope(), *id);
  if (!deleted.ok()) return AnswerFailure(response, request, kFailures, deleted.error(), kMethod);
  AnswerSuccess(response, request, contract::Json{{"message", "Table deleted successfully"}},
                kMethod);
}

void TableHandler::OccupyTable(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "TableHandler::OccupyTable";
  const std::optional<util::Uuid> id = PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  // A body that cannot be decoded ends the request before the service is called, so the table
  // stays as it was.
  std::optional<contract::OccupyTableRequest> body =
      DecodeBody<contract::OccupyTableRequest>(request, response, kMethod);
  if (!body.has_value()) return;
  if (!Passed(validator_->ValidateOccupyTableRequest(*body), request, response, kMethod)) return;
  AnswerResult(response, request,
               service_->OccupyTable(request.context.caller().scope(), *id, *body), kFailures,
               kMethod);
}

void TableHandler::ReleaseTable(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "TableHandler::ReleaseTable";
  const std::optional<util::Uuid> id = PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  std::optional<contract::ReleaseTableRequest> body =
      DecodeBody<contract::ReleaseTableRequest>(request, response, kMethod);
  if (!body.has_value()) return;
  if (!Passed(validator_->ValidateReleaseTableRequest(*body), request, response, kMethod)) return;
  // A refusal by rule and a technical failure both leave through kFailures with "900"; the client
  // can tell them apart only by the message.
  AnswerResult(response, request,
               service_->ReleaseTable(request.context.caller().scope(), *id, *body), kFailures,
               kMethod);
}

void TableHandler::GetAvailableTables(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "TableHandler::GetAvailableTables";
  // The path parameter is outlet_id here, not id, and the refusal names the outlet. No query or
  // body is read, so no validator step follows.
  const std::optional<util::Uuid> outlet_id =
      PathUuid(request, response, "outlet_id", kInvalidOutletID, kMethod);
  if (!outlet_id.has_value()) return;
  AnswerResult(response, request,
               service_->GetAvailableTables(request.context.caller().scope(), *outlet_id),
               kFailures, kMethod);
}

void TableHandler::GetOccupiedTables(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "TableHandler::GetOccupiedTables";
  const std::optional<util::Uuid> outlet_id =
      PathUuid(request, response, "outlet_id", kInvalidOutletID, kMethod);
  if (!outlet_id.has_value()) return;
  // A service failure is reported under the entity "table", even though the request names an
  // outlet.
  AnswerResult(response, request,
               service_->GetOccupiedTables(request.context.caller().scope(), *outlet_id), kFailures,
               kMethod);
}

}  // namespace handler
