#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/util/result.h"

namespace http {

// One part of a multipart/form-data body. content points into the body the
// form was read from: a file of megabytes is never copied.
struct FormPart {
  std::string name;
  std::optional<std::string> filename;      // a file part's name as sent
  std::optional<std::string> content_type;  // its Content-Type header, when it has one
  std::string_view content;
};

struct MultipartForm {
  std::vector<FormPart> parts;

  // The first part of that name, or nullptr.
  const FormPart* Find(std::string_view name) const;
};

// Reads a multipart/form-data body framed by the boundary of content_type
// (the request's Content-Type header). Anything that is not such a form
// fails: another type, no boundary, a part without its form-data name,
// headers past their bounds, too many parts, a body cut short.
util::Result<MultipartForm> ParseMultipartForm(std::string_view content_type,
                                               std::string_view body);

}  // namespace http
