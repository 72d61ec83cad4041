#include "internal/http/multipart.h"

#include <algorithm>
#include <cctype>

namespace http {
namespace {

// An upload form has a file and a few fields; these bounds keep a crafted
// body from making the parser do much more work than reading it once.
constexpr std::size_t kMaxParts = 32;
constexpr std::size_t kMaxHeaderBytes = 8 * 1024;  // one part's header block
constexpr std::size_t kMaxBoundary = 70;           // RFC 2046

constexpr std::string_view kCrlf = "\r\n";

util::Error Malformed(std::string_view why) {
  return util::Error("malformed multipart form: " + std::string(why));
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The parameters after the first ";" of a header value (type or disposition),
// as name and value; a quoted value has its quotes and backslash escapes
// removed. nullopt when a quoted value is not closed.
using Parameters = std::vector<std::pair<std::string, std::string>>;
std::optional<std::pair<std::string_view, Parameters>> SplitParameters(std::string_view value) {
  const std::size_t semicolon = value.find(';');
  const std::string_view head = Trim(value.substr(0, semicolon));
  Parameters parameters;
  std::size_t at = semicolon == std::string_view::npos ? value.size() : semicolon + 1;
  while (at < value.size()) {
    while (at < value.size() && (value[at] == ' ' || value[at] == '\t' || value[at] == ';')) ++at;
    if (at >= value.size()) break;
    const std::size_t equals = value.find_first_of("=;", at);
    if (equals == std::string_view::npos || value[equals] == ';') {
      // A parameter without a value (such as a bare "form-data" flag): skipped.
      at = equals == std::string_view::npos ? value.size() : equals;
      continue;
    }
    std::string name(Trim(value.substr(at, equals - at)));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    at = equals + 1;
    while (at < value.size() && (value[at] == ' ' || value[at] == '\t')) ++at;
    std::string text;
    if (at < value.size() && value[at] == '"') {
      ++at;
      bool closed = false;
      while (at < value.size()) {
        const char c = value[at++];
        if (c == '"') {
          closed = true;
          break;
        }
        // Browsers send a Windows path's backslashes as they are: only a
        // quote or a backslash after one is escaped.
        if (c == '\\' && at < value.size() && (value[at] == '"' || value[at] == '\\')) {
          text.push_back(value[at++]);
        } else {
          text.push_back(c);
        }
      }
      if (!closed) return std::nullopt;
    } else {
      const std::size_t end = std::min(value.find(';', at), value.size());
      text = std::string(Trim(value.substr(at, end - at)));
      at = end;
    }
    parameters.emplace_back(std::move(name), std::move(text));
  }
  return std::make_pair(head, std::move(parameters));
}

const std::string* FindParameter(const Parameters& parameters, std::string_view name) {
  for (const auto& [key, value] : parameters) {
    if (key == name) return &value;
  }
  return nullptr;
}

// Fills part from one header block (its lines without the blank line after).
util::Status ReadHeaders(std::string_view block, FormPart& part) {
  bool named = false;
  while (!block.empty()) {
    const std::size_t end = std::min(block.find(kCrlf), block.size());
    const std::string_view line = block.substr(0, end);
    block.remove_prefix(std::min(end + kCrlf.size(), block.size()));
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0)
      return Malformed("a part header has no name");
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = Trim(line.substr(colon + 1));
    if (EqualsIgnoringCase(name, "Content-Disposition")) {
      const auto split = SplitParameters(value);
      if (!split.has_value() || !EqualsIgnoringCase(split->first, "form-data")) {
        return Malformed("a part is not form-data");
      }
      const std::string* field = FindParameter(split->second, "name");
      if (field == nullptr) return Malformed("a part has no name");
      part.name = *field;
      named = true;
      if (const std::string* file = FindParameter(split->second, "filename")) part.filename = *file;
    } else if (EqualsIgnoringCase(name, "Content-Type")) {
      part.content_type = std::string(value);
    }
  }
  if (!named) return Malformed("a part has no Content-Disposition");
  return util::Ok();
}

}  // namespace

const FormPart* MultipartForm::Find(std::string_view name) const {
  for (const FormPart& part : parts) {
    if (part.name == name) return &part;
  }
  return nullptr;
}

util::Result<MultipartForm> ParseMultipartForm(std::string_view content_type,
                                               std::string_view body) {
  const auto type = SplitParameters(content_type);
  if (!type.has_value() || !EqualsIgnoringCase(type->first, "multipart/form-data")) {
    return util::Error("request Content-Type isn't multipart/form-data");
  }
  const std::string* boundary = FindParameter(type->second, "boundary");
  if (boundary == nullptr || boundary->empty() || boundary->size() > kMaxBoundary) {
    return util::Error("no multipart boundary param in Content-Type");
  }
  const std::string opening = "--" + *boundary;
  const std::string delimiter = "\r\n" + opening;

  // The first boundary opens the body or follows a preamble's line break.
  std::size_t at = 0;
  if (body.substr(0, opening.size()) != opening) {
    at = body.find(delimiter);
    if (at == std::string_view::npos) return Malformed("no boundary");
    at += kCrlf.size();
  }
  at += opening.size();

  MultipartForm form;
  while (true) {
    // After a boundary: "--" closes the form; else padding, then a line break.
    if (body.substr(at, 2) == "--") return form;
    while (at < body.size() && (body[at] == ' ' || body[at] == '\t')) ++at;
    if (body.substr(at, kCrlf.size()) != kCrlf) return Malformed("a boundary line does not end");
    at += kCrlf.size();
    if (form.parts.size() == kMaxParts) return Malformed("too many parts");

    // The header block ends at the first blank line; a part may have none.
    std::size_t headers_end;
    if (body.substr(at, kCrlf.size()) == kCrlf) {
      headers_end = at;
    } else {
      const std::size_t blank = body.substr(at, kMaxHeaderBytes + 4).find("\r\n\r\n");
      if (blank == std::string_view::npos) return Malformed("a part's headers do not end");
      headers_end = at + blank + kCrlf.size();
    }
    FormPart part;
    if (util::Status read = ReadHeaders(body.substr(at, headers_end - at), part); !read.ok()) {
      return read.error();
    }
    const std::size_t content_start = headers_end + kCrlf.size();
    const std::size_t content_end = body.find(delimiter, content_start);
    if (content_end == std::string_view::npos) return Malformed("the form is not closed");
    part.content = body.substr(content_start, content_end - content_start);
    form.parts.push_back(std::move(part));
    at = content_end + delimiter.size();
  }
}

}  // namespace http
