/*
 * Turns response envelopes and JSON documents into HTTP responses. HandleResponse derives the
 * status from the envelope, WriteResponse encodes the envelope, and WriteJson fills in status and
 * body, so the three form one chain that can be entered at the step where the status is already
 * known.
 */
#include "internal/util/http_util.h"

#include "internal/constants/error_codes.h"
#include "internal/logger/app_logger.h"

namespace util {

void WriteJson(http::Response& response, int status, const contract::Json& document,
               std::string_view method_name) {
  response.status = status;
  try {
    response.body = document.dump();
  } catch (const contract::Json::exception& e) {
    // Only invalid UTF-8 in a text can make encoding fail.
    logger::NonContext().Error(std::string(method_name) + "unable to marshal json response" +
                               e.what());
    // The status set above stays, so the client gets that status with an empty body.
    response.body.clear();
  }
}

void HandleResponse(http::Response& response, const http::Request& request,
                    const contract::Response& envelope, std::string_view method_name) {
  int status = 200;
  // Only the first error counts, so the order of errors in the envelope matters; a failure that
  // lists none becomes 500.
  if (!envelope.GetSuccess()) {
    status = envelope.GetErrors().empty()
                 ? 500
                 : constants::HttpStatusForCode(envelope.GetErrors().front().GetCode());
  }
  WriteResponse(response, request, envelope, status, method_name);
}

void WriteResponse(http::Response& response, const http::Request& /*request*/,
                   const contract::Response& envelope, int status, std::string_view method_name) {
  WriteJson(response, status, envelope.ToJson(), method_name);
}

}  // namespace util
