#pragma once
// Online fee payments through the payment providers a school configured.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/store.hpp"

namespace norbela::enrolment {

// Whether the stand-in provider (no real money: tests and demonstrations) is offered; set once at start.
void offerDemoPayments(bool offered);
bool demoPaymentsOffered();

struct OnlineProvider {
    std::string code, label;
};
// Providers parents may pay through: enabled by the school, every required value stored, not switched
// off for all schools.
std::vector<OnlineProvider> onlineProviders(store::Connection& db, std::int64_t schoolId);
// The provider's signing secret for the school (unsealed), none when not stored.
std::optional<std::string> providerSecret(store::Connection& db, const std::string& serverKey, std::int64_t schoolId,
                                          const std::string& provider);

// What a provider's notification carries in `X-Norbela-Signature`: base64url of HMAC-SHA256 of the raw
// body with the school's signing secret for that provider.
std::string providerSignature(const std::string& secret, const std::string& body);

}  // namespace norbela::enrolment
