/*
 * Builds the success and error envelopes and turns them, and the smaller message records, into
 * JSON trees. The error builders narrow down to BuildErrorResponse, which fills the private error
 * list as a friend. Keys appear in the order they are assigned, since Json is an ordered type.
 */
#include "internal/contract/response.h"

#include "internal/constants/error_codes.h"

namespace contract {

Json ResponseError::ToJson() const {
  Json out = Json::object();
  out["code"] = code_;
  out["entity"] = entity_;
  out["cause"] = cause_;
  return out;
}

ResponseError NewResponseError(std::string code, std::string entity, std::string cause) {
  return ResponseError(std::move(code), std::move(entity), std::move(cause));
}

Response Response::Success(Json data) {
  Response response;
  response.success_ = true;
  response.data_ = std::move(data);
  return response;
}

Response BuildErrorResponse(std::vector<ResponseError> errors) {
  // success_ and data_ keep their defaults, so an error envelope always carries false and null.
  Response response;
  response.errors_ = std::move(errors);
  return response;
}

Response BuildRequestErrorResponse(std::string code, std::string cause) {
  return BuildErrorResponse({NewResponseError(std::move(code), "request", std::move(cause))});
}

Response BuildServiceErrorResponse(std::string entity, std::string cause) {
  return BuildErrorResponse({NewResponseError(std::string(constants::kCodeServiceFailure),
                                              std::move(entity), std::move(cause))});
}

// Calling on a temporary copy picks the && overload, so this does not recurse and the original
// keeps its data.
Json Response::ToJson() const& { return Response(*this).ToJson(); }

Json Response::ToJson() && {
  Json out = Json::object();
  out["success"] = success_;
  // Leaves data_ moved from, so the envelope should not be read or serialized again afterwards.
  out["data"] = std::move(data_);
  if (errors_.empty()) {
    // No errors is written as null, not []; one error gives an array of one object.
    out["errors"] = nullptr;
  } else {
    Json list = Json::array();
    for (const ResponseError& error : errors_) list.push_back(error.ToJson());
    out["errors"] = std::move(list);
  }
  return out;
}

Json ErrorResponse::ToJson() const {
  Json out = Json::object();
  out["error"] = error;
  out["message"] = message;
  // Details that are not an object, such as an array or a string, are dropped like empty ones.
  if (details.is_object() && !details.empty()) out["details"] = details;
  out["code"] = code;
  return out;
}

Json SuccessResponse::ToJson() const {
  Json out = Json::object();
  out["message"] = message;
  // Tests presence, not content: data holding a JSON null is still written as null.
  if (data.has_value()) out["data"] = *data;
  return out;
}

}  // namespace contract
