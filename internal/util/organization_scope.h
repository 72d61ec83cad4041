#pragma once

#include "internal/util/uuid.h"

namespace util {

// The organization a request acts in, as a type of its own: it cannot be
// passed where a record id is expected, or the other way round, so a swap
// does not compile. Every service, processor and repository operation that
// the caller's organization bounds takes it as its first parameter
// (repositories: right after the executor).
class OrganizationScope {
 public:
  explicit OrganizationScope(Uuid organization_id) : organization_id_(organization_id) {}

  const Uuid& organization_id() const { return organization_id_; }

  friend bool operator==(const OrganizationScope&, const OrganizationScope&) = default;

 private:
  Uuid organization_id_;
};

}  // namespace util
