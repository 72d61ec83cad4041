#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace testsupport {

struct HttpAnswer {
  long status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;

  nlohmann::ordered_json Json() const { return nlohmann::ordered_json::parse(body); }
  std::string Header(const std::string& lower_name) const {
    const auto it = headers.find(lower_name);
    return it == headers.end() ? std::string() : it->second;
  }
};

// A small blocking HTTP/1.1 client over libcurl; redirects are not followed.
class HttpClient {
 public:
  explicit HttpClient(std::string base_url) : base_url_(std::move(base_url)) {}

  HttpAnswer Send(const std::string& method, const std::string& path,
                  const std::string& body = {},
                  const std::vector<std::string>& headers = {}) const;
  HttpAnswer Get(const std::string& path, const std::vector<std::string>& headers = {}) const {
    return Send("GET", path, {}, headers);
  }

  const std::string& base_url() const { return base_url_; }

 private:
  std::string base_url_;
};

// Sends raw bytes on a new TCP connection to 127.0.0.1:port and returns what
// the server answers until it closes the connection or the timeout passes.
std::string RawExchange(unsigned short port, const std::string& bytes, int timeout_ms = 5000);

}  // namespace testsupport
