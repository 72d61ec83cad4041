#pragma once

#include "internal/entities/category.h"
#include "internal/models/category_model.h"

namespace mappers {

// The image URL and sort order come from the metadata keys "image_url" (when
// a string) and "sort_order" (when a number, truncated; otherwise 0).
models::CategoryResponse CategoryEntityToResponse(const entities::Category& category);

}  // namespace mappers
