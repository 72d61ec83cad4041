#include "internal/handler/inventory_handler.h"

#include <chrono>
#include <tuple>
#include <utility>

#include "internal/constants/error_codes.h"
#include "internal/handler/failure_answers.h"
#include "internal/handler/query_params.h"
#include "internal/handler/reply.h"
#include "internal/util/paging.h"
#include "internal/util/time_util.h"

namespace handler {
namespace {

constexpr std::string_view kInvalidID = "Invalid inventory ID";
constexpr std::string_view kInvalidOutletID = "Invalid outlet ID";

// Every service failure answers 500 with the operation's code and the
// error's message; a refusal by rule is the client's mistake (310).
constexpr std::string_view kEntity = "inventory_service";
constexpr std::string_view kServiceFailure = constants::kCodeServiceFailure;
constexpr OperationFailures kCreateFailures{
    .failed = {.code = kServiceFailure,
               .entity = kEntity,
               .log_text = "Failed to create inventory from service"}};
constexpr OperationFailures kListFailures{
    .failed = {.code = kServiceFailure,
               .entity = kEntity,
               .log_text = "Failed to list inventory from service"}};
constexpr OperationFailures kGetFailures{
    .failed = {.code = kServiceFailure,
               .entity = kEntity,
               .log_text = "Failed to get inventory from service"}};
constexpr OperationFailures kUpdateFailures{
    .failed = {.code = kServiceFailure,
               .entity = kEntity,
               .log_text = "Failed to update inventory from service"}};
constexpr OperationFailures kDeleteFailures{
    .failed = {.code = kServiceFailure,
               .entity = kEntity,
               .log_text = "Failed to delete inventory from service"}};
constexpr OperationFailures kAdjustFailures{
    .failed = {.code = kServiceFailure,
               .entity = kEntity,
               .log_text = "Failed to adjust inventory from service"}};
constexpr OperationFailures kLowStockFailures{
    .failed = {.code = kServiceFailure,
               .entity = kEntity,
               .log_text = "Failed to get low stock items from service"}};
constexpr OperationFailures kZeroStockFailures{
    .failed = {.code = kServiceFailure,
               .entity = kEntity,
               .log_text = "Failed to get zero stock items from service"}};
constexpr OperationFailures kMovementsFailures{
    .failed = {.code = kServiceFailure,
               .entity = kEntity,
               .log_text = "Failed to list inventory movements from service"}};

models::StockEditor Editor(const http::Request& request) {
  return {request.context.caller().user_id};
}

// The stock rows of an outlet as a plain array, or the operation's failure answer.
void AnswerRows(http::Response& response, const http::Request& request,
                const util::Result<std::vector<contract::InventoryResponse>>& rows,
                const OperationFailures& failures, std::string_view method_name) {
  if (!rows.ok()) return AnswerFailure(response, request, failures, rows.error(), method_name);
  handler::AnswerSuccess(response, request, contract::ToJson(*rows), method_name);
}

// A bound of the ledger's dates: an RFC 3339 time (with its offset: a time
// without one names no instant), or a YYYY-MM-DD date standing for the start
// (from) or the last microsecond (to) of its day in UTC.
std::optional<util::Timestamp> DateBound(const std::string& text, bool end_of_day) {
  // The length alone picks the branch: exactly 10 characters are parsed as a date, any other
  // length as a time.
  constexpr std::size_t kDateLength = 10;
  constexpr std::size_t kDateTimeLength = 19;  // YYYY-MM-DDThh:mm:ss
  if (text.size() != kDateLength) {
    // The search for a sign starts at index 19, past the hyphens of the date itself. So
    // "2024-03-05T10:00:00" (19 characters) has no offset and is refused, while
    // "2024-03-05T10:00:00+02:00" has its '+' at index 19 and goes on to the parser, which still
    // has the last word on the format.
    const bool has_offset = text.size() > kDateTimeLength &&
                            (text.back() == 'Z' || text.back() == 'z' ||
                             text.find_first_of("+-", kDateTimeLength) != std::string::npos);
    if (!has_offset) return std::nullopt;
    return util::ParseTimestamp(text);
  }
  const std::optional<util::Timestamp> day = util::ParseDate(text);
  // A date that does not parse leaves here as an empty optional, so the sum below never
  // dereferences one.
  if (!day.has_value() || !end_of_day) return day;
  // As an upper bound, 2024-03-05 becomes 2024-03-05T23:59:59.999999Z: midnight, plus one day,
  // less one microsecond.
  return *day + std::chrono::days{1} - std::chrono::microseconds{1};
}

}  // namespace

void InventoryHandler::CreateInventory(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "InventoryHandler::CreateInventory";
  util::Result<contract::CreateInventoryRequest> body =
      contract::CreateInventoryRequest::FromJson(request.body);
  if (!body.ok()) {
    return handler::RefuseAndLog(response, request, constants::kCodeMissingInput,
                                 body.error().message, kMethod, "request binding failed",
                                 body.error().message);
  }
  if (const validator::Check check = validator_->ValidateCreateInventoryRequest(*body); !check) {
    return handler::RefuseRequest(response, request, check->code, check->message, kMethod);
  }
  AnswerResult(response, request,
               service_->CreateInventory(request.context.caller().scope(), Editor(request), *body),
               kCreateFailures, kMethod);
}

void InventoryHandler::ListInventory(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "InventoryHandler::ListInventory";
  const util::PageQuery page = handler::ReadPageQuery(request);
  contract::ListInventoryRequest list;
  // Ids that do not parse are ignored; any organization the query names too.
  list.outlet_id = handler::UuidQuery(request, "outlet_id");
  list.product_id = handler::UuidQuery(request, "product_id");
  list.category_id = handler::UuidQuery(request, "category_id");
  list.low_stock_only = handler::BoolQuery(request, "low_stock_only");
  list.zero_stock_only = handler::BoolQuery(request, "zero_stock_only");
  list.search = handler::NonEmptyQuery(request, "search");
  list.page = page.page;
  list.limit = page.limit;
  if (const validator::Check check = validator_->ValidateListInventoryRequest(list); !check) {
    return handler::RefuseAndLog(response, request, check->code, check->message, kMethod,
                                 "request validation failed", check->message);
  }
  AnswerResult(response, request, service_->ListInventory(request.context.caller().scope(), list),
               kListFailures, kMethod);
}

void InventoryHandler::GetInventory(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "InventoryHandler::GetInventory";
  const std::optional<util::Uuid> id =
      handler::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  AnswerResult(response, request, service_->GetInventoryByID(request.context.caller().scope(), *id),
               kGetFailures, kMethod);
}

void InventoryHandler::UpdateInventory(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "InventoryHandler::UpdateInventory";
  const std::optional<util::Uuid> id =
      handler::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  util::Result<contract::UpdateInventoryRequest> body =
      contract::UpdateInventoryRequest::FromJson(request.body);
  if (!body.ok()) {
    return handler::RefuseAndLog(response, request, constants::kCodeMissingInput,
                                 "Invalid request body", kMethod, "request binding failed",
                                 body.error().message);
  }
  if (const validator::Check check = validator_->ValidateUpdateInventoryRequest(*body); !check) {
    return handler::RefuseRequest(response, request, check->code, check->message, kMethod);
  }
  AnswerResult(
      response, request,
      service_->UpdateInventory(request.context.caller().scope(), Editor(request), *id, *body),
      kUpdateFailures, kMethod);
}

void InventoryHandler::DeleteInventory(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "InventoryHandler::DeleteInventory";
  const std::optional<util::Uuid> id =
      handler::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  const util::Status deleted =
      service_->DeleteInventory(request.context.caller().scope(), Editor(request), *id);
  if (!deleted.ok()) {
    return AnswerFailure(response, request, kDeleteFailures, deleted.error(), kMethod);
  }
  handler::AnswerSuccess(response, request,
                         contract::Json{{"message", "Inventory deleted successfully"}}, kMethod);
}

void InventoryHandler::AdjustInventory(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "InventoryHandler::AdjustInventory";
  util::Result<contract::AdjustInventoryRequest> body =
      contract::AdjustInventoryRequest::FromJson(request.body);
  if (!body.ok()) {
    return handler::RefuseAndLog(response, request, constants::kCodeMissingInput,
                                 body.error().message, kMethod, "request binding failed",
                                 body.error().message);
  }
  if (const validator::Check check = validator_->ValidateAdjustInventoryRequest(*body); !check) {
    return handler::RefuseRequest(response, request, check->code, check->message, kMethod);
  }
  AnswerResult(response, request,
               service_->AdjustInventory(request.context.caller().scope(), Editor(request), *body),
               kAdjustFailures, kMethod);
}

void InventoryHandler::GetLowStockItems(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "InventoryHandler::GetLowStockItems";
  const std::optional<util::Uuid> outlet_id =
      handler::PathUuid(request, response, "outlet_id", kInvalidOutletID, kMethod);
  if (!outlet_id.has_value()) return;
  AnswerRows(response, request,
             service_->GetLowStockItems(request.context.caller().scope(), *outlet_id),
             kLowStockFailures, kMethod);
}

void InventoryHandler::GetZeroStockItems(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "InventoryHandler::GetZeroStockItems";
  const std::optional<util::Uuid> outlet_id =
      handler::PathUuid(request, response, "outlet_id", kInvalidOutletID, kMethod);
  if (!outlet_id.has_value()) return;
  AnswerRows(response, request,
             service_->GetZeroStockItems(request.context.caller().scope(), *outlet_id),
             kZeroStockFailures, kMethod);
}

void InventoryHandler::ListInventoryMovements(http::Request& request,
                                              http::Response& response) const {
  constexpr std::string_view kMethod = "InventoryHandler::ListInventoryMovements";
  const auto refuse = [&](std::string cause) {
    handler::RefuseAndLog(response, request, constants::kCodeInvalidInput, cause, kMethod,
                          "request validation failed", cause);
  };
  contract::ListInventoryMovementsRequest list;
  // Unlike the stock list, a filter that cannot be read is refused: a
  // manager reading the ledger must not get more rows than they asked for.
  for (const auto& [name, target] :
       {std::pair{"outlet_id", &list.outlet_id}, std::pair{"product_id", &list.product_id}}) {
    if (const std::optional<std::string> text = handler::NonEmptyQuery(request, name)) {
      *target = util::Uuid::Parse(*text);
      if (!target->has_value()) return refuse(std::string(name) + " must be a valid UUID");
    }
  }
  for (const auto& [name, target, end_of_day] : {std::tuple{"date_from", &list.date_from, false},
                                                 std::tuple{"date_to", &list.date_to, true}}) {
    if (const std::optional<std::string> text = handler::NonEmptyQuery(request, name)) {
      *target = DateBound(*text, end_of_day);
      if (!target->has_value()) {
        return refuse(std::string(name) + " must be a date (YYYY-MM-DD) or an RFC 3339 time");
      }
    }
  }
  list.movement_type = handler::NonEmptyQuery(request, "movement_type");
  list.reference_type = handler::NonEmptyQuery(request, "reference_type");
  list.search = handler::NonEmptyQuery(request, "search");
  const util::PageQuery page = handler::ReadPageQuery(request);
  list.page = page.page;
  list.limit = page.limit;
  if (const validator::Check check = validator_->ValidateListInventoryMovementsRequest(list);
      !check) {
    return handler::RefuseAndLog(response, request, check->code, check->message, kMethod,
                                 "request validation failed", check->message);
  }
  AnswerResult(response, request,
               service_->ListInventoryMovements(request.context.caller().scope(), list),
               kMovementsFailures, kMethod);
}

}  // namespace handler
