/*
 * Builds the JSON envelope of an answer and passes it to http::WriteJson with the caller's status.
 * The success flag follows from the method called, not from the status, so the caller has to pick
 * a status that agrees with it.
 */
#include "internal/transformer/transformer.h"

#include "internal/http/json_body.h"

namespace transformer {

void ResponseTransformer::Success(http::Response& response, int status, const std::string& message,
                                  const contract::Json& data) const {
  contract::Json body = contract::Json::object();
  body["success"] = true;
  body["message"] = message;
  body["data"] = data;
  http::WriteJson(response, status, body, "ResponseTransformer::Success");
}

void ResponseTransformer::Error(http::Response& response, int status, const std::string& message,
                                const std::optional<util::Error>& error) const {
  contract::Json body = contract::Json::object();
  body["success"] = false;
  body["message"] = message;
  // Without an error the key is left out altogether, not written as null.
  if (error.has_value()) body["error"] = error->message;
  http::WriteJson(response, status, body, "ResponseTransformer::Error");
}

}  // namespace transformer
