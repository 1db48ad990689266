#pragma once

namespace quellmark::pellador {

// Whether the server's link to the host master is up, for the windows that show it.
enum class HostLinkState {
    Offline,
    Online,
};

} // namespace quellmark::pellador
