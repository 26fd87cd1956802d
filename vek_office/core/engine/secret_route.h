#pragma once

// Whether a request may carry a secret (an API key the owner pastes): only straight to an
// engine on this computer, or over https. Through the cloud relay a request is kept as a
// record in the cloud database, and plain http to another computer crosses the network
// in the clear: neither may carry a key.

#include <QString>

#include <optional>

namespace vek {

class VekApi;

// None when the client may carry a secret, else why not, for the owner.
std::optional<QString> secretRefusal(const VekApi &api);

} // namespace vek
