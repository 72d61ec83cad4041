/*
 * Writes the envelope answers and reads the request parts whose failure must be answered at once.
 * AnswerSuccess, RefuseRequest and AnswerError each build an envelope and hand it to
 * HandleResponse, which picks the status and passes it to WriteResponse. The readers return
 * nullopt only after they have logged and answered the refusal, so a caller that gets nullopt must
 * return without writing.
 */
#include "internal/handler/reply.h"

#include <utility>

#include "internal/constants/error_codes.h"
#include "internal/handler/query_params.h"
#include "internal/http/json_body.h"
#include "internal/logger/handler_log.h"
#include "internal/util/string_util.h"

namespace handler {

void HandleResponse(http::Response& response, const http::Request& request,
                    contract::Response envelope, std::string_view method_name) {
  int status = 200;
  if (!envelope.GetSuccess()) {
    // A failed envelope with no errors has no code to map, and calling front on an empty list
    // would be undefined, so it gets 500. With several errors the first alone decides the status.
    status = envelope.GetErrors().empty()
                 ? 500
                 : constants::HttpStatusForCode(envelope.GetErrors().front().GetCode());
  }
  // The status must be worked out before this line, because the envelope is moved away here.
  WriteResponse(response, request, std::move(envelope), status, method_name);
}

void WriteResponse(http::Response& response, const http::Request& /*request*/,
                   contract::Response envelope, int status, std::string_view method_name) {
  // Moved, so an answer's data is not copied on its way into the document.
  http::WriteJson(response, status, std::move(envelope).ToJson(), method_name);
}

void AnswerSuccess(http::Response& response, const http::Request& request, contract::Json data,
                   std::string_view method_name) {
  HandleResponse(response, request, contract::Response::Success(std::move(data)), method_name);
}

void RefuseRequest(http::Response& response, const http::Request& request, std::string_view code,
                   std::string cause, std::string_view method_name) {
  HandleResponse(response, request,
                 contract::BuildRequestErrorResponse(std::string(code), std::move(cause)),
                 method_name);
}

void AnswerError(http::Response& response, const http::Request& request, std::string code,
                 std::string entity, std::string cause, std::string_view method_name) {
  HandleResponse(response, request,
                 contract::BuildErrorResponse({contract::NewResponseError(
                     std::move(code), std::move(entity), std::move(cause))}),
                 method_name);
}

void RefuseAndLog(http::Response& response, const http::Request& request, std::string_view code,
                  std::string cause, std::string_view method_name, std::string_view log_text,
                  std::string error) {
  // The error goes only to the log and the cause only to the client, so the two may differ in
  // detail.
  logger::HandlerError(method_name, log_text, std::move(error));
  RefuseRequest(response, request, code, std::move(cause), method_name);
}

std::optional<util::Uuid> PathUuid(const http::Request& request, http::Response& response,
                                   std::string_view param, std::string_view cause,
                                   std::string_view method_name) {
  const std::string text = request.Param(param);
  std::optional<util::Uuid> id = util::Uuid::Parse(text);
  if (!id.has_value()) {
    // The client sees just the cause, while the log also gets the text that failed to parse.
    RefuseAndLog(response, request, constants::kCodeInvalidInput, std::string(cause), method_name,
                 cause, "invalid UUID: " + text);
  }
  return id;
}

std::optional<StrictListQuery> ReadStrictListQuery(const http::Request& request,
                                                   http::Response& response,
                                                   std::string_view method_name) {
  constexpr std::string_view kInvalidPage = "Invalid page parameter";
  constexpr std::string_view kInvalidLimit = "Invalid limit parameter";
  constexpr std::string_view kInvalidOutletID = "Invalid outlet ID";
  constexpr std::string_view kInvalidSearch = "Invalid search parameter";
  // Returns nullopt so that each check below can log, answer and leave in one return statement.
  const auto refuse = [&](std::string_view cause, std::string error) {
    RefuseAndLog(response, request, constants::kCodeInvalidInput, std::string(cause), method_name,
                 cause, std::move(error));
    return std::nullopt;
  };
  // The checks run in order and stop at the first failure: with "page=x&limit=y" only the page is
  // reported, and one answer is written.
  const util::Result<int> page = StrictIntQuery(request, "page", util::kDefaultPage);
  if (!page.ok()) return refuse(kInvalidPage, page.error().message);
  const util::Result<int> limit = StrictIntQuery(request, "limit", util::kDefaultLimit);
  if (!limit.ok()) return refuse(kInvalidLimit, limit.error().message);
  StrictListQuery query{{*page, *limit}, std::nullopt, request.Query("search").value_or("")};
  // An empty outlet_id is skipped as no filter, but other text that is not a UUID is refused,
  // where UuidQuery would drop it.
  if (const std::optional<std::string> outlet = NonEmptyQuery(request, "outlet_id")) {
    query.outlet_id = util::Uuid::Parse(*outlet);
    if (!query.outlet_id.has_value()) return refuse(kInvalidOutletID, "invalid UUID: " + *outlet);
  }
  // Refused here so that such text never gets into the query handed to the caller. An absent
  // search became the empty text above.
  if (!util::IsDatabaseText(query.search)) {
    return refuse(kInvalidSearch, "not UTF-8 text, or holds a NUL character");
  }
  return query;
}

}  // namespace handler
