#pragma once

#include <string_view>

namespace constants {

inline constexpr std::string_view kCodeMissingInput = "303";
inline constexpr std::string_view kCodeInvalidInput = "310";
inline constexpr std::string_view kCodeDomainCheck = "304";
inline constexpr std::string_view kCodePagingCheck = "305";
inline constexpr std::string_view kCodeNotFound = "404";
inline constexpr std::string_view kCodeServiceFailure = "900";

// HttpErrorMap: the HTTP status of an envelope whose first error has this
// code; a code not in the table answers 500.
int HttpStatusForCode(std::string_view code);

}  // namespace constants
