#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "internal/contract/auth_contract.h"
#include "internal/contract/user_contract.h"
#include "internal/entities/user.h"
#include "internal/processor/user_processor.h"
#include "internal/util/clock.h"
#include "internal/util/jwt.h"
#include "internal/util/result.h"

namespace service {

// The guard's check of a read-only request in two steps: the token at once,
// its user's reload deferred to travel with the request's first read
// (db::Database::DeferCheck).
class PendingAuthentication {
 public:
  virtual ~PendingAuthentication() = default;
  // The token's own word: its user, organization, role and e-mail.
  virtual const entities::TokenHolder& claimed() const = 0;
  // What Authenticate answers: heard already, else reloaded now.
  virtual util::Result<entities::TokenHolder> Settle() = 0;
};

// Sign-in and the access tokens the guards check. A failure of the server
// rather than of the credentials (the database cannot answer, the hashing pool
// is too busy) is IsUnavailable(); every other error is a refusal.
class AuthService {
 public:
  virtual ~AuthService() = default;

  virtual util::Result<contract::LoginResponse> Login(const contract::LoginRequest& request) = 0;
  // The token's user as stored now; refuses a bad or expired token and a
  // deleted or deactivated user.
  virtual util::Result<contract::UserResponse> ValidateToken(const std::string& token) = 0;
  // The guard's check of every guarded request: the token's user in the
  // token's organization, as stored now, with only the columns the guard uses.
  // Refuses what ValidateToken refuses, and a token whose organization claim
  // is missing or not a UUID.
  virtual util::Result<entities::TokenHolder> Authenticate(const std::string& token) = 0;
  // Authenticate in two steps (PendingAuthentication): refuses a bad token at
  // once. heard hears the reloaded user the moment its reload passes, which
  // it does only when the user may go on as the token claims, of its role;
  // a user whose role changed is Settle's answer, and the request's reads
  // so far are void.
  virtual util::Result<std::unique_ptr<PendingAuthentication>> AuthenticateLater(
      const std::string& token, std::function<void(const entities::TokenHolder&)> heard) = 0;
  virtual util::Result<contract::LoginResponse> RefreshToken(const std::string& token) = 0;
  virtual util::Status Logout(const std::string& token) = 0;
};

// The claims of an access token.
struct Claims {
  util::Uuid user_id;
  std::string email;
  std::string role;
  // nullopt when absent or not a UUID's text.
  std::optional<util::Uuid> organization_id;
  std::string issuer;           // "iss"
  std::string subject;          // "sub": the user id
  std::int64_t expires_at = 0;  // "exp", "nbf", "iat": whole seconds since the epoch
  std::int64_t not_before = 0;
  std::int64_t issued_at = 0;
};

inline constexpr const char* kTokenIssuer = "quorvan-pos";
inline constexpr std::chrono::hours kTokenLifetime{24};

class AuthServiceImpl final : public AuthService {
 public:
  // The secret must not be empty: the caller refuses to start without one.
  // Tokens are issued and checked at the clock's time.
  AuthServiceImpl(std::shared_ptr<processor::UserProcessor> users,
                  std::shared_ptr<const util::Clock> clock, std::string secret,
                  std::chrono::seconds token_lifetime)
      : users_(std::move(users)),
        clock_(std::move(clock)),
        secret_(std::move(secret)),
        token_lifetime_(token_lifetime),
        id_(NextServiceId()) {}

  util::Result<contract::LoginResponse> Login(const contract::LoginRequest& request) override;
  util::Result<contract::UserResponse> ValidateToken(const std::string& token) override;
  util::Result<entities::TokenHolder> Authenticate(const std::string& token) override;
  util::Result<std::unique_ptr<PendingAuthentication>> AuthenticateLater(
      const std::string& token, std::function<void(const entities::TokenHolder&)> heard) override;
  util::Result<contract::LoginResponse> RefreshToken(const std::string& token) override;
  util::Status Logout(const std::string& token) override;

 private:
  struct IssuedToken {
    std::string token;
    util::Timestamp expires_at;  // not cut to the second
  };
  util::Result<IssuedToken> generateToken(const models::UserResponse& user) const;
  util::Result<Claims> parseToken(const std::string& token) const;
  // The token's claims as the guard needs them: with an organization.
  util::Result<Claims> guardClaims(const std::string& token) const;
  util::Result<Claims> verifyToken(const std::string& token,
                                   util::jwt::ValidityWindow& window) const;
  // The token's user as stored now, refused when deleted or deactivated.
  util::Result<models::UserResponse> CurrentUser(const std::string& token) const;
  util::Result<contract::LoginResponse> IssueLogin(const models::UserResponse& user) const;

  std::shared_ptr<processor::UserProcessor> users_;
  std::shared_ptr<const util::Clock> clock_;
  std::string secret_;
  std::chrono::seconds token_lifetime_;
  // Tells the tokens this service verified (with its secret) from another's.
  std::uint64_t id_;
  static std::uint64_t NextServiceId();
};

}  // namespace service
