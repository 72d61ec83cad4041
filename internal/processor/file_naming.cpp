/*
 * Turns client file names into storage names and content types into the stored file type words.
 * StorageFileName cleans the client's name through SafeFileName and puts the organization in
 * front; WithSuffix later works on that finished name, folder part included. Both the shortening
 * and the suffixing rely on ExtensionStart to find where the extension begins. The functions keep
 * no state and only read their arguments.
 */
#include "internal/processor/file_naming.h"

#include <array>
#include <utility>

#include "internal/models/file_model.h"

namespace processor {
namespace {

// Types match exactly, with case and parameters counting: "text/plain; charset=utf-8" finds no row
// and ends up as other. The size is written out, so a new row needs a higher number, and a row
// removed without lowering it leaves an empty entry that matches an empty content type.
constexpr std::array<std::pair<std::string_view, std::string_view>, 28> kFileTypes{{
    {"image/jpeg", models::kFileTypeImage},
    {"image/jpg", models::kFileTypeImage},
    {"image/png", models::kFileTypeImage},
    {"image/gif", models::kFileTypeImage},
    {"image/webp", models::kFileTypeImage},
    {"image/svg+xml", models::kFileTypeImage},
    {"application/pdf", models::kFileTypeDocument},
    {"application/msword", models::kFileTypeDocument},
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.document",
     models::kFileTypeDocument},
    {"application/vnd.ms-excel", models::kFileTypeDocument},
    {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
     models::kFileTypeDocument},
    {"text/plain", models::kFileTypeDocument},
    {"text/csv", models::kFileTypeDocument},
    {"video/mp4", models::kFileTypeVideo},
    {"video/avi", models::kFileTypeVideo},
    {"video/mov", models::kFileTypeVideo},
    {"video/wmv", models::kFileTypeVideo},
    {"video/flv", models::kFileTypeVideo},
    {"video/webm", models::kFileTypeVideo},
    {"audio/mpeg", models::kFileTypeAudio},
    {"audio/mp3", models::kFileTypeAudio},
    {"audio/wav", models::kFileTypeAudio},
    {"audio/ogg", models::kFileTypeAudio},
    {"audio/aac", models::kFileTypeAudio},
    {"application/zip", models::kFileTypeArchive},
    {"application/x-rar-compressed", models::kFileTypeArchive},
    {"application/x-7z-compressed", models::kFileTypeArchive},
    {"application/gzip", models::kFileTypeArchive},
}};

// The parameter is unsigned on purpose: as a signed char, the bytes of non-ASCII characters (0x80
// and up) would be negative, fall below 0x20 and be removed.
bool Removed(unsigned char c) { return c == ' ' || c == '/' || c == '\\' || c < 0x20 || c == 0x7F; }

// Where the extension starts: the last "." of the last path element, or npos.
std::size_t ExtensionStart(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  const std::size_t slash = name.rfind('/');
  if (dot == std::string_view::npos) return dot;
  // A dot before the last slash belongs to a folder: "/a.b/c" has no extension.
  if (slash != std::string_view::npos && dot < slash) return std::string_view::npos;
  return dot;
}

// The longest prefix of text of at most max bytes that does not cut a UTF-8 character.
std::string_view BytePrefix(std::string_view text, std::size_t max) {
  if (text.size() <= max) return text;
  // text[end] is the first byte left out; while it is a continuation byte the cut lies inside a
  // character and moves back. "aé" has 3 bytes: a max of 2 points at the second byte of "é", so
  // end drops to 1 and "a" remains.
  std::size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

std::string SafeFileName(std::string_view original_name) {
  std::string name;
  // Characters go before the dots: ". ." turns into ".." only once its blank is gone, and the loop
  // below has to see that.
  for (const char c : original_name) {
    if (!Removed(static_cast<unsigned char>(c))) name.push_back(c);
  }
  // Removing one ".." can join two dots into another: repeat until none is left.
  for (std::size_t at = name.find(".."); at != std::string::npos; at = name.find("..")) {
    name.erase(at, 2);
  }
  if (name.size() <= kMaxStoredNameBytes) return name;
  const std::size_t dot = ExtensionStart(name);
  const std::string_view whole(name);
  // The extension takes at most 32 bytes, which leaves the base at least 148 of the 180. A
  // 300-byte name ending in ".jpg" keeps the first 176 bytes of its base and the 4 of the
  // extension.
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : BytePrefix(whole.substr(dot), 32);
  const std::string_view base = whole.substr(0, dot == std::string_view::npos ? whole.size() : dot);
  return std::string(BytePrefix(base, kMaxStoredNameBytes - extension.size())) +
         std::string(extension);
}

// A client name made only of removed characters cleans to nothing, and the result then ends in the
// underscore.
std::string StorageFileName(const util::Uuid& organization_id, std::string_view original_name) {
  return "/public/" + organization_id.ToString() + "_" + SafeFileName(original_name);
}

// Without an extension the suffix goes at the end: "/public/o_readme" with 7 gives
// "/public/o_readme_7".
std::string WithSuffix(std::string_view name, std::int64_t suffix) {
  const std::size_t dot = ExtensionStart(name);
  const std::string_view base = name.substr(0, dot == std::string_view::npos ? name.size() : dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot);
  return std::string(base) + "_" + std::to_string(suffix) + std::string(extension);
}

std::string_view MimeTypeToFileType(std::string_view content_type) {
  for (const auto& [type, file_type] : kFileTypes) {
    if (type == content_type) return file_type;
  }
  return models::kFileTypeOther;
}

// These are the kinds used in kFileTypes plus its fallback; a kind added there must be added here
// too, or a client could not ask for it.
bool IsFileType(std::string_view file_type) {
  for (const std::string_view known :
       {models::kFileTypeImage, models::kFileTypeDocument, models::kFileTypeVideo,
        models::kFileTypeAudio, models::kFileTypeArchive, models::kFileTypeOther}) {
    if (file_type == known) return true;
  }
  return false;
}

}  // namespace processor
