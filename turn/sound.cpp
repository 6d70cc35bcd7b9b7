/*
 * Plays a pack entry as a sound; with effects switched off, an unopened pack raises no error.
 */
#include "turn/sound.h"

#include "engine/sfx/sfx.h"
#include "platform/archive.h"
#include "platform/errors.h"
#include "rules/shell.h"

void PlaySound(const std::string& entry) {
  if (!Shell().SoundEffectsChecked()) return;
  if (!DataArchive) Raise(ErrPackNotOpen);
  PlaySfx(DataArchive->ExtractEntry(ArchiveHandle, entry));
}
