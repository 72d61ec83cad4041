#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/appcontext/context.h"

namespace http {

// Header names compare without regard to letter case.
class Headers {
 public:
  // The first value of the header, or the empty text.
  std::string_view Get(std::string_view name) const;
  bool Has(std::string_view name) const;
  // Replaces every value of the header.
  void Set(std::string name, std::string value);
  void Add(std::string name, std::string value);

  const std::vector<std::pair<std::string, std::string>>& all() const { return entries_; }

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

// What the transport hands to the router: a parsed request, never a socket.
struct Request {
  std::string method;
  std::string target;     // as sent: path and query
  std::string path;       // percent-decoded path
  std::string raw_query;  // the query text after "?", undecoded
  Headers headers;
  std::string body;
  // The peer's IP address as text; empty when the transport does not know it.
  std::string remote_address;

  std::map<std::string, std::string, std::less<>> path_params;
  appcontext::RequestContext context;

  // Sets target, path and raw_query from the request target; false if it is not a valid origin
  // form.
  bool SetTarget(std::string_view request_target);

  std::string Param(std::string_view name) const;
  // The first value of a query parameter, decoded; nullopt when absent.
  std::optional<std::string> Query(std::string_view name) const;
};

struct Response {
  int status = 200;
  Headers headers;
  std::string body;
  // The handler method that wrote the body, named in the log line of a failed write.
  std::string writer;
};

// The standard reason phrase of a status code, such as "OK" or "Not Found".
std::string_view StatusText(int status);

}  // namespace http
