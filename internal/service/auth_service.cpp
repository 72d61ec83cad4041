#include "internal/service/auth_service.h"

#include <array>
#include <atomic>
#include <functional>

#include "config/crypto.h"
#include "internal/mappers/user_mapper.h"
#include "internal/transformer/user_transformer.h"

namespace service {
namespace {

// Shared by an unknown email, an overlong password and a wrong one, so the answer does not tell
// which of them it was.
constexpr std::string_view kInvalidCredentials = "invalid credentials";
constexpr std::string_view kDeactivated = "user account is deactivated";

// The server failed (the database, the hashing pool), not the credentials:
// marked unavailable, so that it is never answered as a refusal.
util::Error ServerFailure(util::Error error) {
  // Only the kind is replaced; the rest of the error stays for the caller. The parameter is a
  // copy, so the original error is untouched.
  error.kind = util::ErrorKind::kUnavailable;
  return error;
}

// A user that is not there is a refusal; any other failed read is the server's.
util::Error ReadFailure(const util::Error& error) {
  return error.IsNotFound() ? error : ServerFailure(error);
}

// The guard's verdict on a reloaded token holder.
util::Result<entities::TokenHolder> ActiveHolder(util::Result<entities::TokenHolder> holder) {
  if (!holder.ok()) return ReadFailure(holder.error());
  if (!holder->is_active) return util::Error(std::string(kDeactivated));
  return holder;
}

// Drops the fraction of a second: a time 1000.7 s after the epoch gives 1000.
std::int64_t WholeSeconds(util::Timestamp t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

// A claim that must be text; nullopt when absent or of another type.
std::optional<std::string> TextClaim(const util::jwt::Json& claims, const char* key) {
  const auto it = claims.find(key);
  // The end check has to come first, since the iterator may only be dereferenced when the key was
  // found.
  if (it == claims.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// A claim that must be a UUID's text; nullopt when absent or anything else.
std::optional<util::Uuid> UuidClaim(const util::jwt::Json& claims, const char* key) {
  const std::optional<std::string> text = TextClaim(claims, key);
  return text.has_value() ? util::Uuid::Parse(*text) : std::nullopt;
}

// Gives 0 when the claim is absent or not a number. Reading through double accepts integers and
// fractions alike, and the cast cuts towards zero: 1000.9 becomes 1000.
std::int64_t NumberClaim(const util::jwt::Json& claims, const char* key) {
  const auto it = claims.find(key);
  return it != claims.end() && it->is_number() ? static_cast<std::int64_t>(it->get<double>()) : 0;
}

// Tokens verified lately on this thread. A till sends the same token with
// every request, and each loop is one thread: the signature and the claims are
// checked once, and only the times again on each use. Direct-mapped, so a
// lookup is one hash and one compare, and a thread holds at most
// kRememberedTokens tokens of at most kLongestRemembered bytes.
constexpr std::size_t kRememberedTokens = 64;
constexpr std::size_t kLongestRemembered = 4096;

struct VerifiedToken {
  std::uint64_t service = 0;  // 0: an empty slot
  std::string token;
  Claims claims;
  util::jwt::ValidityWindow window;
};

VerifiedToken& SlotFor(const std::string& token) {
  thread_local std::array<VerifiedToken, kRememberedTokens> verified;
  return verified[std::hash<std::string>{}(token) % kRememberedTokens];
}

}  // namespace

std::uint64_t AuthServiceImpl::NextServiceId() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

util::Result<AuthServiceImpl::IssuedToken> AuthServiceImpl::generateToken(
    const models::UserResponse& user) const {
  // The clock is read once, so all three time claims agree. With a lifetime of 86400 s and now at
  // 1000.7 s, "iat" and "nbf" are 1000 and "exp" is 87400, while the returned expires_at keeps
  // 87400.7.
  const util::Timestamp now = clock_->Now();
  const util::Timestamp expires_at = now + token_lifetime_;
  const util::jwt::Json claims = {
      {"user_id", user.id.ToString()},
      {"email", user.email},
      {"role", user.role},
      {"organization_id", user.organization_id.ToString()},
      {"iss", kTokenIssuer},
      {"sub", user.id.ToString()},
      {"exp", WholeSeconds(expires_at)},
      {"nbf", WholeSeconds(now)},
      {"iat", WholeSeconds(now)},
  };
  util::Result<std::string> token = util::jwt::SignHS256(claims, secret_);
  if (!token.ok()) return token.error();
  return IssuedToken{std::move(*token), expires_at};
}

util::Result<Claims> AuthServiceImpl::parseToken(const std::string& token) const {
  VerifiedToken& slot = SlotFor(token);
  if (slot.service != id_ || slot.token != token) {
    util::jwt::ValidityWindow window;
    util::Result<Claims> claims = verifyToken(token, window);
    if (!claims.ok() || token.size() > kLongestRemembered) return claims;
    slot = VerifiedToken{.service = id_, .token = token, .claims = *claims, .window = window};
  }
  if (util::Status valid = util::jwt::CheckValidAt(slot.window, clock_->Now()); !valid.ok()) {
    return valid.error();
  }
  return slot.claims;
}

// The signature and the claims, without the times.
util::Result<Claims> AuthServiceImpl::verifyToken(const std::string& token,
                                                  util::jwt::ValidityWindow& window) const {
  util::Result<util::jwt::SignedClaims> verified = util::jwt::VerifySignature(token, secret_);
  if (!verified.ok()) return verified.error();
  // An expired token is told as expired, whatever else is wrong with its claims.
  if (util::Status valid = util::jwt::CheckValidAt(verified->window, clock_->Now()); !valid.ok()) {
    return valid.error();
  }
  const util::jwt::Json& json = verified->claims;

  const std::optional<util::Uuid> user_id = UuidClaim(json, "user_id");
  if (!user_id.has_value()) return util::Error("invalid token");
  Claims claims;
  claims.user_id = *user_id;
  claims.email = TextClaim(json, "email").value_or("");
  claims.role = TextClaim(json, "role").value_or("");
  claims.organization_id = UuidClaim(json, "organization_id");
  claims.issuer = TextClaim(json, "iss").value_or("");
  claims.subject = TextClaim(json, "sub").value_or("");
  claims.expires_at = NumberClaim(json, "exp");
  claims.not_before = NumberClaim(json, "nbf");
  claims.issued_at = NumberClaim(json, "iat");
  window = verified->window;
  return claims;
}

util::Result<models::UserResponse> AuthServiceImpl::CurrentUser(const std::string& token) const {
  util::Result<Claims> claims = parseToken(token);
  if (!claims.ok()) return claims.error().Wrap("invalid token");
  // Reloaded on every check, so a deactivation or a role change counts at once.
  util::Result<models::UserResponse> user = users_->GetUserInAnyOrganization(claims->user_id);
  if (!user.ok()) return ReadFailure(user.error());
  if (!user->is_active) return util::Error(std::string(kDeactivated));
  return user;
}

util::Result<contract::LoginResponse> AuthServiceImpl::IssueLogin(
    const models::UserResponse& user) const {
  util::Result<IssuedToken> issued = generateToken(user);
  if (!issued.ok()) return issued.error().Wrap("failed to generate token");
  contract::LoginResponse response;
  // Only the token string is moved out, so issued->expires_at is still valid on the next line.
  response.token = std::move(issued->token);
  response.expires_at = util::FormatRfc3339(issued->expires_at);
  response.user = transformer::UserModelToContract(user);
  return response;
}

util::Result<contract::LoginResponse> AuthServiceImpl::Login(
    const contract::LoginRequest& request) {
  util::Result<entities::User> user = users_->GetUserEntityByEmail(request.email);
  if (!user.ok()) {
    // Not found is answered like a wrong password; a store that could not answer must not look
    // like one.
    if (!user.error().IsNotFound()) return ServerFailure(user.error());
    return util::Error(std::string(kInvalidCredentials));
  }
  if (!user->is_active) return util::Error(std::string(kDeactivated));
  // Never accepted when set, and bcrypt would compare only the first bytes.
  if (request.password.size() > config::kMaxPasswordBytes) {
    return util::Error(std::string(kInvalidCredentials));
  }
  util::Result<bool> matched = config::ComparePassword(user->password_hash, request.password);
  // Two separate outcomes: an error means the comparison could not be carried out, while a false
  // value means it ran and the password did not match.
  if (!matched.ok()) return ServerFailure(matched.error());
  if (!*matched) return util::Error(std::string(kInvalidCredentials));
  return IssueLogin(mappers::UserEntityToModel(*user));
}

util::Result<contract::UserResponse> AuthServiceImpl::ValidateToken(const std::string& token) {
  util::Result<models::UserResponse> user = CurrentUser(token);
  if (!user.ok()) return user.error();
  return transformer::UserModelToContract(*user);
}

util::Result<Claims> AuthServiceImpl::guardClaims(const std::string& token) const {
  util::Result<Claims> claims = parseToken(token);
  if (!claims.ok()) return claims.error().Wrap("invalid token");
  if (!claims->organization_id.has_value()) {
    return util::Error("invalid token: organization_id is missing or not a UUID");
  }
  return claims;
}

util::Result<entities::TokenHolder> AuthServiceImpl::Authenticate(const std::string& token) {
  util::Result<Claims> claims = guardClaims(token);
  if (!claims.ok()) return claims.error();
  // Reloaded on every check, so a deactivation or a role change counts at once.
  return ActiveHolder(
      users_->GetTokenHolder(util::OrganizationScope(*claims->organization_id), claims->user_id));
}

namespace {

class DeferredAuthentication final : public PendingAuthentication {
 public:
  DeferredAuthentication(entities::TokenHolder claimed,
                         std::function<void(const entities::TokenHolder&)> heard)
      : claimed_(std::move(claimed)), heard_(std::move(heard)) {}

  const entities::TokenHolder& claimed() const override { return claimed_; }

  util::Result<entities::TokenHolder> Settle() override {
    (void)reload_->Settle();
    return *answer_;
  }

  // The reload's verdict: the answer kept for Settle, and whether the reads
  // it travelled with may be used.
  util::Status Hear(util::Result<entities::TokenHolder> holder) {
    answer_ = ActiveHolder(std::move(holder));
    if (!answer_->ok()) return answer_->error();
    if (answer_->value().role != claimed_.role) return util::Error("the caller's role changed");
    heard_(answer_->value());
    return util::Ok();
  }

  void Defer(std::unique_ptr<db::DeferredCheck> reload) { reload_ = std::move(reload); }

 private:
  const entities::TokenHolder claimed_;
  const std::function<void(const entities::TokenHolder&)> heard_;
  std::optional<util::Result<entities::TokenHolder>> answer_;
  std::unique_ptr<db::DeferredCheck> reload_;  // ends before what its judge uses
};

}  // namespace

util::Result<std::unique_ptr<PendingAuthentication>> AuthServiceImpl::AuthenticateLater(
    const std::string& token, std::function<void(const entities::TokenHolder&)> heard) {
  util::Result<Claims> claims = guardClaims(token);
  if (!claims.ok()) return claims.error();
  entities::TokenHolder claimed;
  claimed.id = claims->user_id;
  claimed.organization_id = *claims->organization_id;
  claimed.email = claims->email;
  claimed.role = claims->role;
  claimed.is_active = true;
  auto pending = std::make_unique<DeferredAuthentication>(std::move(claimed), std::move(heard));
  pending->Defer(
      users_->DeferTokenHolder(util::OrganizationScope(*claims->organization_id), claims->user_id,
                               [&judged = *pending](util::Result<entities::TokenHolder> holder) {
                                 return judged.Hear(std::move(holder));
                               }));
  return std::unique_ptr<PendingAuthentication>(std::move(pending));
}

// The old token must still verify, so an expired one cannot be renewed. The new token carries the
// email, role and organization as stored now and runs for a full lifetime from now.
util::Result<contract::LoginResponse> AuthServiceImpl::RefreshToken(const std::string& token) {
  util::Result<models::UserResponse> user = CurrentUser(token);
  if (!user.ok()) return user.error();
  return IssueLogin(*user);
}

// Reports only whether the token verifies. The user is not loaded, so a deactivated or deleted
// user's token that still verifies gets Ok as well.
util::Status AuthServiceImpl::Logout(const std::string& token) {
  if (util::Result<Claims> claims = parseToken(token); !claims.ok()) {
    return claims.error().Wrap("invalid token");
  }
  return util::Ok();
}

}  // namespace service
