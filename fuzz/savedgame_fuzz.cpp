// The saved-game text reader on any bytes: it either reads a game or raises, nothing else.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/errors.h"
#include "rules/savegame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    CheckSavedGameText(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const RuntimeError&) {
  }
  return 0;
}
