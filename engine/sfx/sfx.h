#pragma once
// The sound module: plays a wave file without waiting for it.
#include <string>

// Starts playing SoundFile when a normal file exists there and returns at once; a new sound
// cuts off one still playing. A missing file or one that is not a playable wave does nothing
// and reports nothing. Silent and harmless on a machine without an audio device.
void PlaySfx(const std::string& SoundFile);
