/*
 * Builds a uniquely named folder tree under the system's temp directory, lets a test fill it by
 * relative path, and deletes it all on destruction.
 */
#pragma once
// A throwaway data folder (scenes/, resources/, assets/) for engine tests.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace testing_support {

class TempData {
 public:
  TempData() {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() / ("salon-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir_ / "scenes");
    std::filesystem::create_directories(dir_ / "resources");
    std::filesystem::create_directories(dir_ / "assets" / "sprites");
    std::filesystem::create_directories(dir_ / "assets" / "sounds");
    write("assets/sprites/dot.svg", "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'/>");
  }
  ~TempData() {
    // With an error code, a failed removal doesn't throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  void write(const std::string& rel, const std::string& text) const {
    // Parent folders come first, since opening an output file doesn't create them; an existing
    // file is replaced.
    std::filesystem::create_directories((dir_ / rel).parent_path());
    std::ofstream(dir_ / rel) << text;
  }
  std::string path() const { return dir_.string(); }
  std::string file(const std::string& rel) const { return (dir_ / rel).string(); }

 private:
  std::filesystem::path dir_;
};

}  // namespace testing_support
