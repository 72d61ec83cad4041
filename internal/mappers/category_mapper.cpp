#include "internal/mappers/category_mapper.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace mappers {
namespace {

// Metadata may have been written by other clients of the table, so any
// number is taken, saturating at the ends of the 64-bit range.
std::int64_t SortOrder(const entities::Metadata& metadata) {
  using Limits = std::numeric_limits<std::int64_t>;
  const auto value = metadata.find("sort_order");
  if (value == metadata.end()) return 0;
  if (value->is_number_unsigned()) {
    const std::uint64_t number = value->get<std::uint64_t>();
    return number > static_cast<std::uint64_t>(Limits::max()) ? Limits::max()
                                                              : static_cast<std::int64_t>(number);
  }
  if (value->is_number_integer()) return value->get<std::int64_t>();
  if (value->is_number_float()) {
    const double number = std::trunc(value->get<double>());
    // 2^63 is exact as a double; everything at or above it saturates.
    if (number >= -static_cast<double>(Limits::min())) return Limits::max();
    if (number <= static_cast<double>(Limits::min())) return Limits::min();
    return static_cast<std::int64_t>(number);
  }
  return 0;
}

}  // namespace

models::CategoryResponse CategoryEntityToResponse(const entities::Category& category) {
  models::CategoryResponse out;
  out.id = category.id;
  out.organization_id = category.organization_id;
  out.name = category.name;
  out.description = category.description;
  if (const auto image_url = category.metadata.find("image_url");
      image_url != category.metadata.end() && image_url->is_string()) {
    out.image_url = image_url->get<std::string>();
  }
  out.sort_order = SortOrder(category.metadata);
  out.created_at = category.created_at;
  out.updated_at = category.updated_at;
  return out;
}

}  // namespace mappers
