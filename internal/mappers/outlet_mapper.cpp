/*
 * Copies an outlet row, with its timezone, currency and tax rate, into its API model; values are
 * passed on as stored, without conversion.
 */
#include "internal/mappers/outlet_mapper.h"

namespace mappers {

models::OutletResponse OutletEntityToModel(const entities::Outlet& outlet) {
  models::OutletResponse out;
  out.id = outlet.id;
  out.organization_id = outlet.organization_id;
  out.name = outlet.name;
  out.address = outlet.address;
  out.timezone = outlet.timezone;
  out.currency = outlet.currency;
  out.tax_rate = outlet.tax_rate;
  out.is_active = outlet.is_active;
  out.created_at = outlet.created_at;
  out.updated_at = outlet.updated_at;
  return out;
}

}  // namespace mappers
