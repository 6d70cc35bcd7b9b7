/*
 * Reads resources out of a ZIP pack and converts saved games to and from a compressed, checksummed
 * format. CDataArchive holds one pack open between OpenArchive and CloseArchive, and ExtractEntry
 * turns a member into an ordinary file on disk. CDataPacker keeps no state: its file methods read
 * a source, pass the text through Pack or Unpack in memory, and write the result. Failures leave
 * through Raise with an error number, so a normal return means success.
 */
#include "platform/archive.h"

#include <zip.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>

#include "platform/errors.h"
#include "platform/files.h"

const std::string ArchiveTag = "R";
const std::string PackerTag = "G";

std::unique_ptr<CDataArchive> DataArchive;
int ArchiveHandle = 0;

namespace {
// Capitals, dots and slashes all fail. The same rule serves names asked for and names found in the
// work folder.
bool ValidEntryName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}
}  // namespace

struct CDataArchive::Impl {
  // Non-null exactly while a pack is open; the methods test this, not the handle.
  zip_t* zip = nullptr;
  std::string workFolder;
  int handle = 0;
};

CDataArchive::CDataArchive() : impl_(std::make_unique<Impl>()) {}
CDataArchive::~CDataArchive() {
  if (impl_->zip) zip_discard(impl_->zip);
}

bool CDataArchive::IsExtractedName(const std::string& fileName) {
  constexpr std::size_t ext = 4;  // ".ctd"
  // "tiles.ctd" is tested as "tiles" and passes; "Tiles.ctd" and a bare ".ctd" do not.
  return fileName.size() > ext && fileName.compare(fileName.size() - ext, ext, ".ctd") == 0 &&
         ValidEntryName(fileName.substr(0, fileName.size() - ext));
}

bool CDataArchive::IsOpen() const { return impl_->zip != nullptr; }

int CDataArchive::OpenArchive(const std::string& archivePath, const std::string& workFolder,
                              const std::string& archiveTag, const std::string& packerTag) {
  if (archiveTag != ArchiveTag || packerTag != PackerTag) Raise(ErrPackOpen, "Resource pack tags do not match");
  // The earlier pack is dropped first, so a failed open leaves the object closed, not still on the
  // old pack.
  if (impl_->zip) {
    zip_discard(impl_->zip);
    impl_->zip = nullptr;
  }
  int err = 0;
  // ZIP_CHECKCONS adds consistency checks, so an inconsistent pack is refused here and not at some
  // later entry.
  zip_t* z = zip_open(archivePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
  if (!z) Raise(ErrPackOpen, "Resource pack cannot be opened: " + archivePath);
  impl_->zip = z;
  impl_->workFolder = workFolder;
  if (!impl_->workFolder.empty() && impl_->workFolder.back() != '/') impl_->workFolder += '/';
  impl_->handle = 1;
  return impl_->handle;
}

std::string CDataArchive::ExtractEntry(int /*handle*/, const std::string& entryName) {
  if (!impl_->zip) Raise(ErrPackNotOpen);
  if (!ValidEntryName(entryName)) Raise(ErrPackEntryName, "Invalid resource entry name: " + entryName);
  zip_int64_t n = zip_get_num_entries(impl_->zip, 0);
  zip_int64_t found = -1;
  // Members match on the name before their last dot: "intro.bmp" answers to "intro". If two share
  // that name, the first in the pack wins.
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* member = zip_get_name(impl_->zip, static_cast<zip_uint64_t>(i), 0);
    if (!member) continue;
    std::string m = member;
    auto dot = m.rfind('.');
    if (dot != std::string::npos && m.compare(0, dot, entryName) == 0 && dot == entryName.size()) {
      found = i;
      break;
    }
  }
  if (found < 0) Raise(ErrPackNoEntry, "Resource entry not found: " + entryName);
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(impl_->zip, static_cast<zip_uint64_t>(found), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
    Raise(ErrPackExtract);
  // Checked before the buffer is allocated, as the size is only what the pack states.
  if (st.size > static_cast<zip_uint64_t>(MaxEntryBytes)) Raise(ErrPackEntryTooBig);
  zip_file_t* f = zip_fopen_index(impl_->zip, static_cast<zip_uint64_t>(found), 0);
  if (!f) Raise(ErrPackExtract);
  std::string data(static_cast<std::size_t>(st.size), '\0');
  zip_int64_t got = st.size ? zip_fread(f, data.data(), st.size) : 0;
  // Closed before the length test, so raising on a short read does not leave the entry open.
  zip_fclose(f);
  if (got < 0 || static_cast<zip_uint64_t>(got) != st.size) Raise(ErrPackExtract);

  std::error_code ec;
  // The error code is not examined; if the folder is missing, the write below is what fails.
  std::filesystem::create_directories(impl_->workFolder, ec);
  std::string path = impl_->workFolder + entryName + ".ctd";
  plat::WriteFileAtomic(path, data, ErrPackExtract, plat::Sync::None);  // remade every run
  return path;
}

// May be called with no pack open; the caller's handle is zeroed either way.
void CDataArchive::CloseArchive(int& handle) {
  if (impl_->zip) zip_discard(impl_->zip);
  impl_->zip = nullptr;
  handle = 0;
}

// ---- game-file packer ---------------------------------------------------------------

namespace {
constexpr char kMagic[4] = {'O', 'V', 'G', 'F'};
constexpr std::uint16_t kVersion = 1;
// 20 bytes: magic at 0, version at 4, tag at 6, a zero byte at 7, plain length at 8, packed length
// at 12, CRC at 16. The payload follows at 20.
constexpr std::size_t kHeader = 4 + 2 + 1 + 1 + 4 + 4 + 4;

void Put32(std::string& s, std::uint32_t v) {
  // Low byte first on any machine: 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
std::uint32_t Get32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  // Going through unsigned char stops bytes from 0x80 up being sign-extended over the higher ones.
  // The caller must have checked that four bytes exist at this offset.
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + i])) << (8 * i);
  return v;
}
std::uint32_t Crc(const std::string& s) {
  return static_cast<std::uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}
}  // namespace

std::string CDataPacker::Pack(const std::string& tag, const std::string& plain) {
  if (tag.size() != 1) Raise(ErrInvalidCall, "Game file tag must be one letter");
  if (plain.size() > MaxPlainBytes) Raise(ErrPackerTooBig);
  // The worst-case size; compress2 replaces cap with the length really used, and the resize below
  // trims to it.
  uLongf cap = compressBound(static_cast<uLong>(plain.size()));
  std::string packed(cap, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &cap, reinterpret_cast<const Bytef*>(plain.data()),
                static_cast<uLong>(plain.size()), Z_BEST_COMPRESSION) != Z_OK)
    Raise(ErrPackerWrite);
  packed.resize(cap);
  std::string out(kMagic, 4);
  out += static_cast<char>(kVersion & 0xFF);
  out += static_cast<char>(kVersion >> 8);
  out += tag[0];
  out += '\0';
  Put32(out, static_cast<std::uint32_t>(plain.size()));
  Put32(out, static_cast<std::uint32_t>(packed.size()));
  // Taken over the plain text, so it also checks the decompressed result.
  Put32(out, Crc(plain));
  out += packed;
  return out;
}

std::string CDataPacker::Unpack(const std::string& tag, const std::string& stored) {
  // The length test also covers the header reads below, which reach byte 19.
  if (stored.size() < kHeader || stored.compare(0, 4, kMagic, 4) != 0) Raise(ErrPackerForeign);
  std::uint16_t version = static_cast<unsigned char>(stored[4]) | (static_cast<unsigned char>(stored[5]) << 8);
  // A different version or tag counts as a foreign file, not a damaged one.
  if (version != kVersion || tag.size() != 1 || stored[6] != tag[0]) Raise(ErrPackerForeign);
  std::uint32_t plainLen = Get32(stored, 8);
  std::uint32_t packedLen = Get32(stored, 12);
  std::uint32_t crc = Get32(stored, 16);
  if (plainLen > MaxPlainBytes) Raise(ErrPackerTooBig);
  // The match must be exact, so both a cut-off file and one with extra bytes fail: a 120-byte file
  // must state 100.
  if (packedLen != stored.size() - kHeader) Raise(ErrPackerDamaged);
  std::string plain(plainLen, '\0');
  uLongf got = plainLen;
  int rc = uncompress(reinterpret_cast<Bytef*>(plain.data()), &got,
                      reinterpret_cast<const Bytef*>(stored.data() + kHeader), packedLen);
  // A zero-length text still needs a non-null buffer for zlib.
  if (plainLen == 0) {
    std::string one(1, '\0');
    got = 1;
    rc = uncompress(reinterpret_cast<Bytef*>(one.data()), &got,
                    reinterpret_cast<const Bytef*>(stored.data() + kHeader), packedLen);
    if (rc == Z_OK && got == 0) return {};
    Raise(ErrPackerDamaged);
  }
  // Decompression can succeed yet give fewer bytes than stated, hence the separate length test.
  if (rc != Z_OK || got != plainLen || Crc(plain) != crc) Raise(ErrPackerDamaged);
  return plain;
}

void CDataPacker::PackFile(const std::string& tag, const std::string& sourcePath, const std::string& targetPath) {
  std::string plain;
  try {
    plain = plat::ReadWholeFile(sourcePath, MaxPlainBytes, ErrPackerTooBig);
  } catch (const RuntimeError& e) {
    // An oversized file keeps its own error number; other read failures become ErrPackerSource.
    if (e.number == ErrPackerTooBig) throw;
    Raise(ErrPackerSource, "Game file source cannot be read: " + sourcePath);
  }
  // Pack finishes before the write starts, so a failure in it leaves the target untouched.
  plat::WriteFileAtomic(targetPath, Pack(tag, plain), ErrPackerWrite);
}

void CDataPacker::UnpackFile(const std::string& tag, const std::string& sourcePath, const std::string& targetPath) {
  std::string stored;
  try {
    // The extra 1 MiB leaves room for the header and for text that grows slightly when it will not
    // compress.
    stored = plat::ReadWholeFile(sourcePath, MaxPlainBytes + (1 << 20), ErrPackerTooBig);
  } catch (const RuntimeError& e) {
    if (e.number == ErrPackerTooBig) throw;
    Raise(ErrPackerSource, "Game file cannot be read: " + sourcePath);
  }
  // The plain text is a scratch copy for the reader; only packed games are kept.
  plat::WriteFileAtomic(targetPath, Unpack(tag, stored), ErrPackerWrite, plat::Sync::None);
}
