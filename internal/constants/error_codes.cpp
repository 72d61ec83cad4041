/*
 * Finds the HTTP status of an envelope error code by scanning a small constant table.
 */
#include "internal/constants/error_codes.h"

#include <array>
#include <utility>

namespace constants {
namespace {

// The size is written out: raise it with each new row. A size too large would add empty codes with
// status 0.
constexpr std::array<std::pair<std::string_view, int>, 6> kHttpErrorMap{{
    {kCodeMissingInput, 400},
    {kCodeInvalidInput, 400},
    {kCodeDomainCheck, 400},
    {kCodePagingCheck, 400},
    {kCodeNotFound, 404},
    {kCodeServiceFailure, 500},
}};

}  // namespace

int HttpStatusForCode(std::string_view code) {
  for (const auto& [known, status] : kHttpErrorMap) {
    if (known == code) return status;
  }
  return 500;
}

}  // namespace constants
