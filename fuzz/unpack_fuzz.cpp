// The game-file packer's unpack on any bytes: it raises or returns a text that packs and
// unpacks back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/archive.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string stored(reinterpret_cast<const char*>(data), size);
  std::string plain;
  try {
    plain = CDataPacker::Unpack(PackerTag, stored);
  } catch (const RuntimeError&) {
    return 0;
  }
  if (CDataPacker::Unpack(PackerTag, CDataPacker::Pack(PackerTag, plain)) != plain) std::abort();
  return 0;
}
