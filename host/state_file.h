// SPDX-License-Identifier: GPL-2.0-or-later
// The save-state file: a magic word, the format version, the program's version, a hash of the
// data files in use, the mission and frame, the run's retrace count, then the state and a CRC-32
// of everything before it, all little-endian:
//
//   "TCGSTATE"  u32 format  u16 n + n bytes program version  u64 data hash
//   u8 mission  u16 frame  u64 next retrace of the run  u32 n + n bytes state  u32 CRC-32
//
// readStateFile refuses what does not fit, saying which of the cases it is.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kStateFormatVersion = 1;

struct StateFileHeader {
  std::string programVersion;
  uint64_t dataHash = 0;
  uint8_t mission = 0;
  uint16_t frame = 0;
  uint64_t nextRetrace = 0;
};

enum class StateFileRefusal { kNone, kNotAState, kOtherFormat, kDamaged, kOtherDataSet };

std::vector<uint8_t> writeStateFile(const StateFileHeader& header, const std::vector<uint8_t>& state);
// Reads a file's bytes: kNone with header and state filled, or why it was refused. The data hash
// is compared after the checksum, so a damaged file is said to be damaged.
StateFileRefusal readStateFile(const std::vector<uint8_t>& bytes, uint64_t dataHash, StateFileHeader& header,
                               std::vector<uint8_t>& state);
// One line for the refusal, naming the file.
std::string stateFileRefusalText(StateFileRefusal refusal, const std::string& name);
