#include "internal/http/json_body.h"

#include <utility>

namespace http {

void WriteJson(Response& response, int status, const nlohmann::ordered_json& document,
               std::string_view writer) {
  response.status = status;
  response.writer = writer;
  // Invalid UTF-8 in a text (a parser message quoting the client's bytes,
  // say) is written as U+FFFD, so encoding cannot fail.
  response.body = document.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void WriteJsonText(Response& response, int status, std::string document, std::string_view writer) {
  response.status = status;
  response.writer = writer;
  response.body = std::move(document);
}

}  // namespace http
