// Builds the resource pack "r.cpd": a ZIP whose members are "<entry>.<ext>": the pictures
// (bitmaps) and sounds (16-bit PCM WAV) drawn and synthesised here, and the starting position
// from assets/. It checks its own output and fails on any fault. The output is the same on
// every run (fixed member order and times, no random input).
//   packgen <assets-folder> <output.cpd> [--preview <folder>]
#include <zip.h>

#include <QGuiApplication>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "art.h"

namespace {
std::string ReadSource(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "packgen: cannot read %s\n", path.c_str());
    std::exit(1);
  }
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int WritePack(const packgen::Members& members, const std::string& out) {
  std::string tmp = out + ".tmp";
  std::remove(tmp.c_str());
  int err = 0;
  zip_t* z = zip_open(tmp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) {
    std::fprintf(stderr, "packgen: cannot create %s\n", tmp.c_str());
    return 1;
  }
  for (auto& [name, bytes] : members) {
    zip_source_t* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
    zip_int64_t idx = src ? zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
    if (idx < 0) {
      std::fprintf(stderr, "packgen: cannot add %s\n", name.c_str());
      if (src) zip_source_free(src);
      zip_discard(z);
      return 1;
    }
    zip_file_set_mtime(z, static_cast<zip_uint64_t>(idx), 315532800 /* 1980-01-01 */, 0);
    // Pictures are stored as they are: each start reads them all, and an inflate would cost
    // more there than the larger pack does.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bmp") == 0)
      zip_set_file_compression(z, static_cast<zip_uint64_t>(idx), ZIP_CM_STORE, 0);
  }
  if (zip_close(z) != 0) {
    std::fprintf(stderr, "packgen: cannot write %s\n", tmp.c_str());
    return 1;
  }
  if (std::rename(tmp.c_str(), out.c_str()) != 0) {
    std::fprintf(stderr, "packgen: cannot rename to %s\n", out.c_str());
    return 1;
  }
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--preview")) {
    std::fprintf(stderr, "usage: packgen <assets-folder> <output.cpd> [--preview <folder>]\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  const std::string assets = argv[1];
  const std::string out = argv[2];

  packgen::Members members;  // member name -> bytes, sorted for a stable pack
  members["newgamedata.txt"] = ReadSource(assets + "/newgamedata.txt");
  packgen::AddPictures(members, packgen::ParseStartPosition(members["newgamedata.txt"]));
  packgen::AddSounds(members);

  std::vector<std::string> bad = packgen::CheckPictures(members);
  for (auto& b : packgen::CheckSounds(members)) bad.push_back(b);
  for (auto& b : bad) std::fprintf(stderr, "packgen: check failed: %s\n", b.c_str());
  if (!bad.empty()) return 1;

  if (argc == 5 && !packgen::WritePreviews(members, members["newgamedata.txt"], argv[4])) {
    std::fprintf(stderr, "packgen: cannot write the previews\n");
    return 1;
  }
  return WritePack(members, out);
}
