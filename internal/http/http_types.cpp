/*
 * Holds the behaviour of the HTTP value types: header lookup, splitting a request target, reading
 * parameters and naming status codes. Headers stay in a plain list in insertion order, so a name
 * can occur more than once until Set collapses it. SetTarget has to run before Query, which parses
 * raw_query afresh on each call.
 */
#include "internal/http/http_types.h"

#include <strings.h>

#include <algorithm>
#include <boost/url/parse.hpp>
#include <boost/url/parse_query.hpp>

namespace http {
namespace {

// The size check comes first because strncasecmp gets one length for both texts, and a string_view
// need not end in a null byte.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

// The view points into the stored entry, so a later Set or Add may leave it dangling.
std::string_view Headers::Get(std::string_view name) const {
  for (const auto& [key, value] : entries_) {
    if (SameName(key, name)) return value;
  }
  return {};
}

bool Headers::Has(std::string_view name) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const auto& entry) { return SameName(entry.first, name); });
}

// The replaced header moves to the end of the list. The name is moved from after the erase, which
// still compares against it.
void Headers::Set(std::string name, std::string value) {
  std::erase_if(entries_, [&](const auto& entry) { return SameName(entry.first, name); });
  entries_.emplace_back(std::move(name), std::move(value));
}

void Headers::Add(std::string name, std::string value) {
  entries_.emplace_back(std::move(name), std::move(value));
}

// Parsing comes before any assignment, so a rejected target leaves the request unchanged. For
// "/a%20b?x=1%262" the path becomes "/a b" while raw_query stays "x=1%262"; decoding the query
// here would turn the %26 into a separator.
bool Request::SetTarget(std::string_view request_target) {
  const auto parsed = boost::urls::parse_origin_form(request_target);
  if (!parsed) return false;
  target = std::string(request_target);
  path = parsed->path();
  raw_query = parsed->encoded_query();
  if (path.empty()) path.assign(1, '/');
  return true;
}

std::string Request::Param(std::string_view name) const {
  const auto it = path_params.find(name);
  return it == path_params.end() ? std::string() : it->second;
}

// A query that does not parse gives nullopt, just like an absent parameter; a parameter without a
// value gives the empty text.
std::optional<std::string> Request::Query(std::string_view name) const {
  const auto params = boost::urls::parse_query(raw_query);
  if (!params) return std::nullopt;
  // Form encoding writes a space as a plus: "a+b" decodes to "a b", and a literal plus must arrive
  // as %2B.
  const boost::urls::encoding_opts form_encoding(/*space_as_plus=*/true);
  for (const auto& param : *params) {
    if (param.key.decode(form_encoding) == name) return param.value.decode(form_encoding);
  }
  return std::nullopt;
}

// Codes not listed give the empty text, so a caller must cope with a missing phrase.
std::string_view StatusText(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 304:
      return "Not Modified";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 409:
      return "Conflict";
    case 413:
      return "Request Entity Too Large";
    case 415:
      return "Unsupported Media Type";
    case 422:
      return "Unprocessable Entity";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    default:
      return "";
  }
}

}  // namespace http
