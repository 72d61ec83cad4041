#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "internal/util/uuid.h"

namespace processor {

// The most bytes of the client's name a storage name keeps: with
// "/public/<organization>_" in front and a retry's "_<nanoseconds>" it still
// fits file_name's 255 characters.
inline constexpr std::size_t kMaxStoredNameBytes = 180;

// The client's file name made safe for an object key: blanks, path separators
// ("/" and "\"), control characters and ".." removed, so the key stays in
// its folder and a name reads the same on every store. A name cut to
// kMaxStoredNameBytes keeps its extension. An ordinary name only loses its
// blanks: "my photo.jpg" gives "myphoto.jpg".
std::string SafeFileName(std::string_view original_name);

// "/public/<organization>_<safe name>".
std::string StorageFileName(const util::Uuid& organization_id, std::string_view original_name);

// The name with "_<suffix>" before its extension (from the last "." of its
// last path element): "/public/o_a.jpg" gives "/public/o_a_<suffix>.jpg".
std::string WithSuffix(std::string_view name, std::int64_t suffix);

// The file type of a content type by the table of known types; "other" for the rest.
std::string_view MimeTypeToFileType(std::string_view content_type);

// True for "image", "document", "video", "audio", "archive" and "other".
bool IsFileType(std::string_view file_type);

}  // namespace processor
