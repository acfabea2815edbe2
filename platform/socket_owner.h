#pragma once
// The local user at the other end of a TCP connection made on this host.

#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace zv {

struct SocketOwner {
  // False when the kernel's socket tables cannot be read at all (no /proc): nothing is known then.
  bool tables_read = false;
  // The user owning the peer's socket; empty when the tables list no such connection (the peer has
  // gone, or its socket lives in another network namespace).
  std::optional<uid_t> uid;
};

// Who owns the socket at `peer_address`:`peer_port` that is connected to `local_address`:`local_port`
// (IPv4 addresses and ports in host order), as /proc/net/tcp and /proc/net/tcp6 list it. A server on
// 127.0.0.1 learns so which local user connected: every local user reaches the loopback address.
SocketOwner LoopbackPeerOwner(std::uint32_t peer_address, std::uint16_t peer_port, std::uint32_t local_address,
                              std::uint16_t local_port);

}  // namespace zv
