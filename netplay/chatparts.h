#pragma once
// What the files of the NetPlay window share: system lines, socket error numbers.
#include <QAbstractSocket>
#include <string>

#include "netplay/frmchat.h"

namespace chat {
// Winsock's error for a send on a link that is not connected.
inline constexpr int kErrNotConnected = 40006;

inline void SystemLine(frmChat& f, const std::string& text) { f.AddMessage(text, SystemColor); }

// Socket errors as Winsock numbers them.
inline int WinsockNumber(QAbstractSocket::SocketError e) {
  switch (e) {
    case QAbstractSocket::ConnectionRefusedError: return 10061;
    case QAbstractSocket::RemoteHostClosedError: return 10053;
    case QAbstractSocket::HostNotFoundError: return 11001;
    case QAbstractSocket::SocketAccessError: return 10013;
    case QAbstractSocket::SocketResourceError: return 10055;
    case QAbstractSocket::SocketTimeoutError: return 10060;
    case QAbstractSocket::NetworkError: return 10050;
    case QAbstractSocket::AddressInUseError: return 10048;
    case QAbstractSocket::SocketAddressNotAvailableError: return 10049;
    case QAbstractSocket::UnsupportedSocketOperationError: return 10045;
    default: return 40000 + static_cast<int>(e);
  }
}
}  // namespace chat
