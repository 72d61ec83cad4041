#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "internal/constants/error_codes.h"
#include "internal/contract/response.h"
#include "internal/http/http_types.h"
#include "internal/util/paging.h"
#include "internal/util/result.h"
#include "internal/util/uuid.h"

namespace handler {

// Status 200 for a successful envelope, else the status of the first error's code.
void HandleResponse(http::Response& response, const http::Request& request,
                    contract::Response envelope, std::string_view method_name);
void WriteResponse(http::Response& response, const http::Request& request,
                   contract::Response envelope, int status, std::string_view method_name);
// Answers the successful envelope around data.
void AnswerSuccess(http::Response& response, const http::Request& request, contract::Json data,
                   std::string_view method_name);

// Answers a refused request: one error with entity "request", status from its code.
void RefuseRequest(http::Response& response, const http::Request& request, std::string_view code,
                   std::string cause, std::string_view method_name);
// RefuseRequest after logging "<method_name> -> <log_text>" with error attached.
void RefuseAndLog(http::Response& response, const http::Request& request, std::string_view code,
                  std::string cause, std::string_view method_name, std::string_view log_text,
                  std::string error);
// The body decoded as Body (Body::FromJson). Otherwise logs "<method_name> ->
// request binding failed", answers code "303" with the decoder's text, and
// gives nullopt.
template <typename Body>
std::optional<Body> DecodeBody(const http::Request& request, http::Response& response,
                               std::string_view method_name) {
  util::Result<Body> body = Body::FromJson(request.body);
  if (!body.ok()) {
    RefuseAndLog(response, request, constants::kCodeMissingInput, body.error().message, method_name,
                 "request binding failed", body.error().message);
    return std::nullopt;
  }
  return std::move(*body);
}
// The path parameter param as a UUID. Otherwise logs "<method_name> -> <cause>",
// answers code "310" with cause, and gives nullopt.
std::optional<util::Uuid> PathUuid(const http::Request& request, http::Response& response,
                                   std::string_view param, std::string_view cause,
                                   std::string_view method_name);
// The query of the lists that refuse what they cannot read instead of
// defaulting it: page and limit (absent: 1 and 10), outlet_id (absent or
// empty: none) and search (absent: empty).
struct StrictListQuery {
  util::PageQuery paging;
  std::optional<util::Uuid> outlet_id;
  std::string search;
};
// A page or limit that is not an integer (the empty text included) or an
// outlet_id that is not a UUID, or a search the database cannot take as text
// (not UTF-8, or with a NUL character), is logged as "<method_name> -> <cause>"
// and answered with code "310" and the cause "Invalid page parameter",
// "Invalid limit parameter", "Invalid outlet ID" or "Invalid search
// parameter"; then nullopt.
std::optional<StrictListQuery> ReadStrictListQuery(const http::Request& request,
                                                   http::Response& response,
                                                   std::string_view method_name);
// Answers one error with its own code and entity (the order endpoints name
// the operation as entity); the status follows from the code.
void AnswerError(http::Response& response, const http::Request& request, std::string code,
                 std::string entity, std::string cause, std::string_view method_name);

}  // namespace handler
