// Code that changes an order or its lines without the order's lock does not
// compile: every change takes the LockedOrder that only the order repository
// makes, from its FOR UPDATE read or its insert. Each refused form is checked
// next to the accepted one, so a check cannot pass by a typo in it.
#include <string>
#include <type_traits>
#include <vector>

#include "internal/repository/order_item_repository.h"
#include "internal/repository/order_repository.h"

namespace {

using entities::Order;
using entities::OrderItem;
using repository::LockedOrder;
using repository::OrderItemRepository;
using repository::OrderRepository;
using util::OrganizationScope;
using util::Uuid;

// Built only by the repository: not from a row, an id or nothing, and never
// copied, so a handle is never held twice.
static_assert(!std::is_constructible_v<LockedOrder, Order>);
// The assertion above asks with an rvalue, this one with a const lvalue, so a constructor that
// takes only one of the two forms is caught as well.
static_assert(!std::is_constructible_v<LockedOrder, const Order&>);
static_assert(!std::is_constructible_v<LockedOrder, Uuid>);
static_assert(!std::is_default_constructible_v<LockedOrder>);
static_assert(!std::is_copy_constructible_v<LockedOrder>);
static_assert(!std::is_copy_assignable_v<LockedOrder>);
// Moving stays possible, so a handle can still be passed on by value, which leaves a single owner.
static_assert(std::is_move_constructible_v<LockedOrder>);

// The repository's maker is for its implementations only.
template <typename Repository>
concept MakesHandlesOutside = requires(Order row) {
  // The call is asked through a template parameter because a refused call then only makes the
  // concept false. With OrderRepository named here directly, the same refusal would be a compile
  // error.
  Repository::Locked(row);
};
static_assert(!MakesHandlesOutside<OrderRepository>);

// Each concept from here on asks whether one call compiles with the given argument types. Nothing
// is run: an assertion that does not hold stops the build.
template <typename Arg>
concept OrderUpdate = requires(OrderRepository& r, db::Executor& tx, Arg arg) {
  r.Update(tx, arg);
};
// The reference in the argument matters: it makes arg an lvalue of that exact type and constness,
// as a caller's own variable would be.
static_assert(OrderUpdate<LockedOrder&>);
static_assert(!OrderUpdate<Order&>);

template <typename Arg>
concept OrderVoidWithStatus = requires(OrderRepository& r, db::Executor& tx, Arg arg,
                                       std::string text, Uuid user) {
  r.VoidOrderWithStatus(tx, arg, text, text, user);
};
static_assert(OrderVoidWithStatus<LockedOrder&>);
static_assert(!OrderVoidWithStatus<Order&>);
// A const handle is refused too, so the caller must hold one that the call may change.
static_assert(!OrderVoidWithStatus<const LockedOrder&>);

// The pack stands where the handle goes, so one concept can ask with one argument or with several.
// OrderVoid<OrganizationScope, Uuid> asks for VoidOrder(tx, scope, id, text, user), a call that
// names the order without proving that it is locked.
template <typename... Args>
concept OrderVoid = requires(OrderRepository& r, db::Executor& tx, Args... args, std::string text,
                             Uuid user) {
  r.VoidOrder(tx, args..., text, user);
};
static_assert(OrderVoid<LockedOrder&>);
static_assert(!OrderVoid<Order&>);
static_assert(!OrderVoid<OrganizationScope, Uuid>);

template <typename... Args>
concept OrderRefund = requires(OrderRepository& r, db::Executor& tx, Args... args, std::string text,
                               Uuid user) {
  r.RefundOrder(tx, args..., text, user);
};
static_assert(OrderRefund<LockedOrder&>);
static_assert(!OrderRefund<Order&>);
// A scope and an id would name the row to refund, but they carry no lock, so this form must stay
// refused.
static_assert(!OrderRefund<OrganizationScope, Uuid>);

template <typename... Args>
concept OrderPaymentStatus = requires(OrderRepository& r, db::Executor& tx, Args... args,
                                      std::string text) {
  r.UpdatePaymentStatus(tx, args..., text);
};
static_assert(OrderPaymentStatus<LockedOrder&>);
static_assert(!OrderPaymentStatus<Order&>);
// If an overload taking a scope and an id were added, this assertion would fail, although the two
// above it would still hold.
static_assert(!OrderPaymentStatus<OrganizationScope, Uuid>);

template <typename... Args>
concept OrderStatus = requires(OrderRepository& r, db::Executor& tx, Args... args,
                               std::string text) {
  r.UpdateStatus(tx, args..., text);
};
static_assert(OrderStatus<LockedOrder&>);
static_assert(!OrderStatus<Order&>);
static_assert(!OrderStatus<OrganizationScope, Uuid>);

template <typename... Args>
concept OrderFullyPaid = requires(OrderRepository& r, db::Executor& tx, Args... args) {
  r.MarkFullyPaid(tx, args...);
};
static_assert(OrderFullyPaid<LockedOrder&>);
static_assert(!OrderFullyPaid<Order&>);
static_assert(!OrderFullyPaid<OrganizationScope, Uuid>);

// Unlike the concepts above, this one takes forwarding references, because here it matters whether
// the argument is an lvalue or an rvalue.
template <typename... Args>
concept OrderDelete = requires(OrderRepository& r, db::Executor& tx, Args&&... args) {
  // A named parameter is an lvalue, so without std::forward even OrderDelete<LockedOrder> would
  // ask with an lvalue, the form refused below. Forwarding makes LockedOrder an rvalue and keeps
  // LockedOrder& an lvalue.
  r.Delete(tx, std::forward<Args>(args)...);
};
static_assert(OrderDelete<LockedOrder>);
static_assert(!OrderDelete<Order>);
static_assert(!OrderDelete<OrganizationScope, Uuid>);
// The deleted order's handle is given up: it cannot be used again.
static_assert(!OrderDelete<LockedOrder&>);

template <typename... Args>
concept LinesCreate = requires(OrderItemRepository& r, db::Executor& tx, Args... args,
                               std::vector<OrderItem>& items) {
  r.CreateMany(tx, args..., items);
};
// The methods for lines accept the handle as const: they need it as proof of the order's lock and
// do not have to change it.
static_assert(LinesCreate<const LockedOrder&>);
static_assert(!LinesCreate<OrganizationScope>);
// The const matches the accepted form, so the two differ only in the type and the refusal cannot
// come from constness.
static_assert(!LinesCreate<const Order&>);

template <typename Arg>
concept LineUpdate = requires(OrderItemRepository& r, db::Executor& tx, Arg arg, OrderItem& item) {
  r.Update(tx, arg, item);
};
static_assert(LineUpdate<const LockedOrder&>);
// A scope alone is refused: it says whose line it is, but not that the line's order is locked.
static_assert(!LineUpdate<OrganizationScope>);
static_assert(!LineUpdate<const Order&>);

template <typename Arg>
concept LineStatus = requires(OrderItemRepository& r, db::Executor& tx, Arg arg, Uuid id,
                              std::string text) {
  r.UpdateStatus(tx, arg, id, text);
};
static_assert(LineStatus<const LockedOrder&>);
static_assert(!LineStatus<OrganizationScope>);
static_assert(!LineStatus<const Order&>);

template <typename Arg>
concept LineDelete = requires(OrderItemRepository& r, db::Executor& tx, Arg arg, Uuid id) {
  r.Delete(tx, arg, id);
};
static_assert(LineDelete<const LockedOrder&>);
static_assert(!LineDelete<OrganizationScope>);
static_assert(!LineDelete<const Order&>);

template <typename Arg>
concept LineVoid = requires(OrderItemRepository& r, db::Executor& tx, Arg arg,
                            std::vector<repository::LineVoid> voids, std::string text, Uuid id) {
  // Both the voids and the handle are passed, so a list of lines is not enough by itself to void
  // them.
  r.VoidOrderItems(tx, arg, voids, text, id);
};
static_assert(LineVoid<const LockedOrder&>);
static_assert(!LineVoid<OrganizationScope>);
static_assert(!LineVoid<const Order&>);

}  // namespace
