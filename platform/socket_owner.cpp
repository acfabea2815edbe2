#include "platform/socket_owner.h"

#include <arpa/inet.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace zv {

namespace {

// An endpoint as the tables print it: the address as the 32-bit word it is in memory (network order),
// then the port, both in upper-case hex; in the IPv6 table an IPv4 address appears mapped (::ffff:a.b.c.d).
std::string Endpoint(std::uint32_t address, std::uint16_t port, bool v6) {
  char text[48];
  std::snprintf(text, sizeof text, "%s%08X:%04X", v6 ? "0000000000000000FFFF0000" : "",
                static_cast<unsigned>(htonl(address)), static_cast<unsigned>(port));
  return text;
}

}  // namespace

SocketOwner LoopbackPeerOwner(std::uint32_t peer_address, std::uint16_t peer_port, std::uint32_t local_address,
                              std::uint16_t local_port) {
  SocketOwner owner;
  for (const bool v6 : {false, true}) {
    std::ifstream table(v6 ? "/proc/net/tcp6" : "/proc/net/tcp");
    if (!table) continue;
    owner.tables_read = true;
    // The peer's own socket: it lies at the peer's end and reaches ours, established.
    const std::string from = Endpoint(peer_address, peer_port, v6), to = Endpoint(local_address, local_port, v6);
    std::string line;
    std::getline(table, line);  // the column names
    while (std::getline(table, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues, timer, retransmits;
      unsigned long uid = 0;
      if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid)) continue;
      if (local == from && remote == to && state == "01") {
        owner.uid = static_cast<uid_t>(uid);
        return owner;
      }
    }
  }
  return owner;
}

}  // namespace zv
