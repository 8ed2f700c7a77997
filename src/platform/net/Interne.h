#pragma once
// What the socket classes share in their implementation; not for callers.
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace net::interne {

// A handler may free the object that holds it, and with it the handler
// itself: the call runs on a copy.
template <class F, class... A>
void Appeler(const F& gestionnaire, A&&... arguments) {
  if (!gestionnaire) return;
  F copie = gestionnaire;
  copie(std::forward<A>(arguments)...);
}

// Closes without changing errno, which the caller still has to report.
inline void FermerSansErrno(int fd) {
  const int e = errno;
  ::close(fd);
  errno = e;
}

}  // namespace net::interne
