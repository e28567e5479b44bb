// Data file lookup (first cut: current directory, exact name).
#include "host/files.h"

#include <fstream>
#include <iterator>

bool hostReadDataFile(const std::string& name, std::vector<uint8_t>& contents) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool hostWriteDataFile(const std::string& name, const std::vector<uint8_t>& contents) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(contents.data()), static_cast<std::streamsize>(contents.size()));
  return static_cast<bool>(out);
}

std::string hostDataSetDescription() { return "data files in the current directory"; }
