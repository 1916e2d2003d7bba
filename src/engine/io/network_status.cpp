#include "engine/io/network_status.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <random>

namespace velk {
namespace {

std::atomic<bool> gLoopbackCounts{false};
std::mutex gOverrideMutex;
std::optional<Reachability> gOverride;

uint16_t Checksum(const uint8_t* data, size_t length) {
  uint32_t sum = 0;
  for (size_t i = 0; i + 1 < length; i += 2)
    sum += uint32_t(data[i] << 8 | data[i + 1]);
  if (length % 2) sum += uint32_t(data[length - 1] << 8);
  while (sum >> 16)
    sum = (sum & 0xffff) + (sum >> 16);
  return uint16_t(~sum);
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : _fd(fd) {}
  ~Descriptor() {
    if (_fd >= 0) ::close(_fd);
  }
  int Get() const { return _fd; }

 private:
  int _fd;
};

}  // namespace

Reachability CurrentReachability() {
  {
    std::lock_guard lock(gOverrideMutex);
    if (gOverride) return *gOverride;
  }
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return Reachability::NotReachable;
  bool loopbackCounts = gLoopbackCounts.load();
  bool reachable = false;
  for (ifaddrs* entry = list; entry && !reachable; entry = entry->ifa_next) {
    if (!entry->ifa_addr) continue;
    int family = entry->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    unsigned flags = entry->ifa_flags;
    if (!(flags & IFF_UP) || !(flags & IFF_RUNNING)) continue;
    if ((flags & IFF_LOOPBACK) && !loopbackCounts) continue;
    reachable = true;
  }
  ::freeifaddrs(list);
  return reachable ? Reachability::LocalNetwork : Reachability::NotReachable;
}

void SetLoopbackCounts(bool counts) { gLoopbackCounts = counts; }

void OverrideReachability(std::optional<Reachability> value) {
  std::lock_guard lock(gOverrideMutex);
  gOverride = value;
}

PingResult Ping(const std::string& host, std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  PingResult result;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (int error = ::getaddrinfo(host.c_str(), nullptr, &hints, &found); error != 0 || !found) {
    result.error = "cannot resolve " + host + ": " + ::gai_strerror(error);
    return result;
  }
  sockaddr_in target{};
  std::memcpy(&target, found->ai_addr, sizeof target);
  ::freeaddrinfo(found);

  // An echo datagram socket needs no privilege where the system's ping group range allows it; the
  // kernel then fills in the identifier and strips the IP header of replies.
  bool raw = false;
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (fd < 0) {
    fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    raw = fd >= 0;
  }
  if (fd < 0) {
    result.error = std::string("echo requests are not permitted here: ") + std::strerror(errno);
    return result;
  }
  Descriptor socket(fd);

  static std::atomic<uint16_t> sequence{0};
  std::random_device random;
  const uint16_t id = uint16_t(random());
  const uint16_t seq = ++sequence;
  uint8_t packet[sizeof(icmphdr) + 16] = {};
  auto* header = reinterpret_cast<icmphdr*>(packet);
  header->type = ICMP_ECHO;
  header->un.echo.id = htons(id);
  header->un.echo.sequence = htons(seq);
  std::memcpy(packet + sizeof(icmphdr), "velk echo probe.", 16);
  header->checksum = htons(Checksum(packet, sizeof packet));

  auto start = Clock::now();
  if (::sendto(fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&target), sizeof target) <
      0) {
    result.error = std::string("cannot send the echo request: ") + std::strerror(errno);
    return result;
  }
  auto deadline = start + timeout;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    pollfd wait{fd, POLLIN, 0};
    int ready = ::poll(&wait, 1, int(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    uint8_t reply[1500];
    ssize_t got = ::recv(fd, reply, sizeof reply, 0);
    if (got < 0) continue;
    size_t offset = 0;
    if (raw) {
      if (got < ssize_t(sizeof(iphdr))) continue;
      offset = size_t(reinterpret_cast<const iphdr*>(reply)->ihl) * 4;
    }
    if (size_t(got) < offset + sizeof(icmphdr)) continue;
    const auto* answer = reinterpret_cast<const icmphdr*>(reply + offset);
    if (answer->type != ICMP_ECHOREPLY || ntohs(answer->un.echo.sequence) != seq) continue;
    // A datagram socket's identifier is the kernel's, so only a raw socket can check it.
    if (raw && ntohs(answer->un.echo.id) != id) continue;
    result.replied = true;
    result.roundTrip = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    return result;
  }
  result.error = "no echo reply within " + std::to_string(timeout.count()) + " ms";
  return result;
}

}  // namespace velk
