// SPDX-License-Identifier: GPL-2.0-or-later
// Writing and reading save-state files.
#include "host/state_file.h"

#include <algorithm>
#include <array>
#include <cstring>

#if __has_include(<zlib.h>)
#include <zlib.h>
#endif

namespace {

// Packs a header and a state into one little-endian block closed by a CRC-32, and unpacks such a
// block with checks. Nothing in the block marks its fields, so writer and reader must keep the
// same order and widths. The reader tests the magic word, format, checksum, field lengths and data
// hash in that order. It fills the caller's header and state only after all of them pass, so a
// refused file leaves both untouched.
constexpr char kMagic[8] = {'T', 'C', 'G', 'S', 'T', 'A', 'T', 'E'};
// The longest state the reader accepts, 64 MiB; a larger stated length counts as damage.
constexpr uint32_t kMostState = 64u << 20;
constexpr size_t kMostVersion = 256;

template <typename T>
void put(std::vector<uint8_t>& out, T value) {
  // Lowest byte first whatever the host's byte order: a 16-bit 0x0102 is stored as 02 01.
  for (size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
}

class Reader {
 public:
  // end may lie before the end of the vector, which keeps the checksum out of reach. Only a
  // reference is held, so the vector must outlive the reader.
  Reader(const std::vector<uint8_t>& bytes, size_t end) : bytes_(bytes), end_(end) {}
  template <typename T>
  bool get(T& value) {
    // at_ never passes end_, so this subtraction cannot wrap, and a failed read leaves the
    // position where it was.
    if (end_ - at_ < sizeof(T)) return false;
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<uint64_t>(bytes_[at_ + i]) << (8 * i);
    at_ += sizeof(T);
    value = static_cast<T>(v);
    return true;
  }
  bool bytes(size_t n, const uint8_t*& p) {
    if (end_ - at_ < n) return false;
    // Points into the vector without copying, so it is valid only while the vector is unchanged.
    p = bytes_.data() + at_;
    at_ += n;
    return true;
  }
  bool atEnd() const { return at_ == end_; }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t end_;
  size_t at_ = 0;
};

// CRC-32 as zip and PNG use it (polynomial EDB88320h, reflected, inverted before and after):
// zlib's where the build has it (much faster), else a table's.
#if __has_include(<zlib.h>)
uint32_t crcOf(const uint8_t* data, size_t n) {
  uLong crc = crc32(0L, Z_NULL, 0);
  for (size_t done = 0; done < n;) {
    // zlib takes the length as a uInt, which may be narrower than size_t, so large input goes in
    // pieces of at most 1 GiB with the running value carried along.
    const uInt chunk = static_cast<uInt>(std::min<size_t>(n - done, 1u << 30));
    crc = crc32(crc, data + done, chunk);
    done += chunk;
  }
  return static_cast<uint32_t>(crc);
}
#else
uint32_t crcOf(const uint8_t* data, size_t n) {
  // Built once, on the first call; entry i is the effect of shifting byte i through the
  // polynomial.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}
#endif

}  // namespace

std::vector<uint8_t> writeStateFile(const StateFileHeader& header, const std::vector<uint8_t>& state) {
  std::vector<uint8_t> out(kMagic, kMagic + sizeof kMagic);
  put<uint32_t>(out, kStateFormatVersion);
  // Cut to the length the reader accepts, which also fits the 16-bit length field.
  const std::string version = header.programVersion.substr(0, kMostVersion);
  put<uint16_t>(out, static_cast<uint16_t>(version.size()));
  out.insert(out.end(), version.begin(), version.end());
  put<uint64_t>(out, header.dataHash);
  put<uint8_t>(out, header.mission);
  put<uint16_t>(out, header.frame);
  put<uint64_t>(out, header.nextRetrace);
  put<uint32_t>(out, static_cast<uint32_t>(state.size()));
  out.insert(out.end(), state.begin(), state.end());
  // The checksum is computed before put appends it, so it covers everything but itself.
  put<uint32_t>(out, crcOf(out.data(), out.size()));
  return out;
}

StateFileRefusal readStateFile(const std::vector<uint8_t>& bytes, uint64_t dataHash, StateFileHeader& header,
                               std::vector<uint8_t>& state) {
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    return StateFileRefusal::kNotAState;
  Reader r(bytes, bytes.size());
  const uint8_t* skip;
  uint32_t format = 0;
  r.bytes(sizeof kMagic, skip);
  if (!r.get(format)) return StateFileRefusal::kDamaged;
  // Tested before the checksum, because another format need not have its checksum in the same
  // place.
  if (format != kStateFormatVersion) return StateFileRefusal::kOtherFormat;
  // The 8 is four bytes of format and four of checksum; without them body could overlap the fields
  // before it.
  if (bytes.size() < sizeof kMagic + 8) return StateFileRefusal::kDamaged;
  const size_t body = bytes.size() - 4;
  uint32_t stored = 0;
  for (int i = 0; i < 4; ++i) stored |= static_cast<uint32_t>(bytes[body + i]) << (8 * i);
  if (crcOf(bytes.data(), body) != stored) return StateFileRefusal::kDamaged;
  Reader in(bytes, body);
  in.bytes(sizeof kMagic + 4, skip);
  uint16_t versionLength = 0;
  const uint8_t* version = nullptr;
  uint32_t stateLength = 0;
  const uint8_t* stateBytes = nullptr;
  StateFileHeader h;
  // The chain stops at the first failure, so each length is checked before it is used. atEnd
  // refuses bytes left over between the state and the checksum.
  if (!in.get(versionLength) || versionLength > kMostVersion || !in.bytes(versionLength, version) ||
      !in.get(h.dataHash) || !in.get(h.mission) || !in.get(h.frame) || !in.get(h.nextRetrace) ||
      !in.get(stateLength) || stateLength > kMostState || !in.bytes(stateLength, stateBytes) || !in.atEnd())
    return StateFileRefusal::kDamaged;
  if (h.dataHash != dataHash) return StateFileRefusal::kOtherDataSet;
  h.programVersion.assign(reinterpret_cast<const char*>(version), versionLength);
  header = h;
  state.assign(stateBytes, stateBytes + stateLength);
  return StateFileRefusal::kNone;
}

std::string stateFileRefusalText(StateFileRefusal refusal, const std::string& name) {
  switch (refusal) {
    case StateFileRefusal::kNone: return "";
    case StateFileRefusal::kNotAState: return "tcgame: " + name + " is not a save state; nothing was loaded";
    case StateFileRefusal::kOtherFormat:
      return "tcgame: " + name + " is a save state of another format version; nothing was loaded";
    case StateFileRefusal::kDamaged:
      return "tcgame: " + name + " is damaged or truncated; nothing was loaded";
    case StateFileRefusal::kOtherDataSet:
      return "tcgame: " + name + " was saved with another data set; nothing was loaded";
  }
  return "";
}
