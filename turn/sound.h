#pragma once
// Game sounds: each is a pack entry, extracted anew and played only while Options > Sound
// Effects carries its check mark.
#include <string>

void PlaySound(const std::string& entry);
