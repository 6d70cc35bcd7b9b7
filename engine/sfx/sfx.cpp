/*
 * Filters out empty or missing paths before asking the platform to play.
 */
#include "engine/sfx/sfx.h"

#include "platform/desktop.h"
#include "platform/files.h"

void PlaySfx(const std::string& SoundFile) {
  if (SoundFile.empty() || !plat::FileExists(SoundFile)) return;
  plat::PlaySoundFile(SoundFile);
}
