/*
 * Resolves an optional outlet id in the caller's scope and reduces the lookup to a status.
 */
#include "internal/processor/named_outlet.h"

namespace processor {

util::Status CheckNamedOutlet(repository::OutletRepository& outlets, db::Executor& executor,
                              const util::OrganizationScope& scope,
                              const std::optional<util::Uuid>& outlet_id) {
  if (!outlet_id.has_value()) return util::Ok();
  const util::Result<entities::Outlet> outlet = outlets.GetByID(executor, scope, *outlet_id);
  if (outlet.ok()) return util::Ok();
  // A failure other than not found keeps its own error, so it never reads as a missing outlet.
  if (!outlet.error().IsNotFound()) return outlet.error();
  return util::Error("outlet not found", util::ErrorKind::kNotFound);
}

}  // namespace processor
