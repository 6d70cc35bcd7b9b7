#pragma once
// The resource pack "r.cpd": a ZIP file whose members are "<entry>.<ext>". ExtractEntry copies
// one entry into the work folder as "<entry>.ctd" and returns that path.
#include <memory>
#include <string>

// Tags fixed in the program: one capital letter each.
extern const std::string ArchiveTag;
extern const std::string PackerTag;

class CDataArchive {
 public:
  CDataArchive();
  ~CDataArchive();
  CDataArchive(const CDataArchive&) = delete;
  CDataArchive& operator=(const CDataArchive&) = delete;

  // Opens the pack; raises 1001 when it is missing or not a pack. Returns the handle.
  int OpenArchive(const std::string& archivePath, const std::string& workFolder,
                  const std::string& archiveTag, const std::string& packerTag);
  // Returns the path of a file in the work folder holding the whole entry. Entry names are
  // [a-z0-9_] only, so no name can reach outside the work folder.
  std::string ExtractEntry(int handle, const std::string& entryName);
  void CloseArchive(int& handle);
  bool IsOpen() const;

  static constexpr long long MaxEntryBytes = 32LL << 20;
  // Whether `fileName` is one ExtractEntry makes: "<entry>.ctd" for a valid entry name.
  static bool IsExtractedName(const std::string& fileName);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The program's one archive object and the handle of the open pack.
extern std::unique_ptr<CDataArchive> DataArchive;
extern int ArchiveHandle;

// Plain saved-game text <-> stored game file (.ovc): a header (magic, format version, tag,
// payload length, CRC-32) and the zlib-compressed text. Every use makes a new object.
class CDataPacker {
 public:
  void PackFile(const std::string& tag, const std::string& sourcePath, const std::string& targetPath);
  void UnpackFile(const std::string& tag, const std::string& sourcePath, const std::string& targetPath);

  static std::string Pack(const std::string& tag, const std::string& plain);
  static std::string Unpack(const std::string& tag, const std::string& stored);
  static constexpr unsigned long long MaxPlainBytes = 16ULL << 20;
};
