#pragma once
// A fresh folder of its own under the system's temporary folder, for benchmarks that write
// files; removed with everything in it when the object goes.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace ovtest {

struct WorkFolder {
  std::string path;  // ends with "/"
  explicit WorkFolder(const std::string& prefix = "ostrevale_bench") {
    std::string dir = (std::filesystem::temp_directory_path() / (prefix + "_XXXXXX")).string();
    if (!::mkdtemp(dir.data())) std::abort();
    path = dir + "/";
  }
  ~WorkFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
};

}  // namespace ovtest
