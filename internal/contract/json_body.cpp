/*
 * Turns a request body into a JSON object and reads optional strings out of it, returning parse
 * and type errors as util::Error values. Callers parse first, then pass the object to the member
 * reader with the same record name, since both error texts quote it.
 */
#include "internal/contract/json_body.h"

namespace contract {
namespace {

// The parser's message without its "[json.exception.parse_error.101] " tag.
std::string ParserMessage(const Json::parse_error& error) {
  std::string_view text = error.what();
  // Text that does not start with a bracketed tag is kept whole.
  if (const std::size_t tag_end = text.find("] "); text.starts_with('[') && tag_end != text.npos) {
    text.remove_prefix(tag_end + 2);
  }
  return std::string(text);
}

}  // namespace

util::Result<Json> ParseJsonObjectBody(std::string_view body, std::string_view record) {
  Json document;
  try {
    document = Json::parse(body);
  } catch (const Json::parse_error& error) {
    return util::Error(ParserMessage(error));
  }
  if (document.is_null()) return Json::object();
  // The body [1] for a record named R gives "json: cannot unmarshal array into R".
  if (!document.is_object()) {
    return util::Error("json: cannot unmarshal " + std::string(document.type_name()) + " into " +
                       std::string(record));
  }
  return document;
}

util::Result<std::optional<std::string>> OptionalTextMember(const Json& body,
                                                            std::string_view record,
                                                            std::string_view key) {
  const auto member = body.find(std::string(key));
  // A present "" comes back as an engaged optional, so callers can tell it from an absent or null
  // member.
  if (member == body.end() || member->is_null()) return std::optional<std::string>();
  if (!member->is_string()) {
    return util::Error("json: cannot unmarshal " + std::string(member->type_name()) +
                       " into field " + std::string(record) + "." + std::string(key) +
                       " of type string");
  }
  return std::optional<std::string>(member->get<std::string>());
}

}  // namespace contract
