#pragma once

#include "internal/entities/file.h"
#include "internal/models/file_model.h"

namespace mappers {

models::FileResponse FileEntityToResponse(const entities::File& file);
// Applies the given fields; a given metadata object replaces the stored one.
void UpdateFileEntityFromRequest(entities::File& file, const models::UpdateFileRequest& request);

}  // namespace mappers
