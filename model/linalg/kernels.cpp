// The kernels' one out-of-line path: the checked square root's domain error.
#include "model/linalg/kernels.h"

namespace {
constexpr const char* kSqrtDomainError = "Coder:toolbox:sqrt_domainError";
}  // namespace

void raise_sqrt_domain_error(const CheckSite& site) { eml_error(site, kSqrtDomainError); }
