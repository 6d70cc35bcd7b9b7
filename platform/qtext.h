#pragma once
// Game text is Latin-1 bytes; Qt strings appear only at the toolkit boundary.
#include <QString>
#include <string>

namespace plat {
inline QString ToQ(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string FromQ(const QString& s) {
  QByteArray b = s.toLatin1();
  return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}
}  // namespace plat
