// SPDX-License-Identifier: GPL-2.0-or-later
// Enemy movement scripts: the ops of a cell row (bytes 2..39 of a cell record, read from byte 2),
// their encoding from readable text, a listing for people, and the analysis of every op the game
// can reach (stays in the row, no endless jump chain, no turn rate 0).
#pragma once
#include <array>
#include <string>
#include <vector>

#include "kit/common.h"

namespace tcdata {

using CellRowBytes = std::array<uint8_t, 41>;

constexpr int kScriptStart = 2;
constexpr int kScriptEnd = 40;  // byte 40 of a row is always 0 (a hold)

// Op bytes as the game reads them (signed).
constexpr int8_t kOpHold = 0, kOpJump = -1, kOpFire = -2, kOpTurnCw = -3, kOpTurnCcw = -4, kOpStop = -128;
constexpr int8_t kForever = -128;  // a turn duration that never ends

// Direction names shared by guns (the cell's shot bits) and fire ops (the pattern bits): the bit
// order of both tables is the same.
extern const char* const kDirectionNames[8];  // bit 0..7
// Parses "up,down-left" or "all" into a bit set; throws Error(what) for an unknown name.
uint8_t parseDirections(const std::string& list);
std::string directionList(uint8_t bits);

struct ScriptProblem {
  int position;  // byte index in the row
  std::string what;
};
std::vector<ScriptProblem> analyseScript(const CellRowBytes& row);

// One line per op from byte 2 in row order ("  2  move 20 frames at (0, 2)" style, in the text
// syntax of the mission sources where possible).
std::vector<std::string> listScript(const CellRowBytes& row);

// Compiles script text (one op per line, labels "name:") into bytes 2..39. Each entry of lines is
// the line's words and its line number; errors are thrown as Error("<where>:<line>: ...").
struct ScriptLine {
  int number;
  std::vector<std::string> words;
};
std::array<uint8_t, 38> compileScript(const std::vector<ScriptLine>& lines, const std::string& where);

// Script text that compileScript turns back into exactly bytes 2..39 of row: the ops where they
// spell the bytes, `byte` lines where none does, labels "atN:" at the places jumps go to.
std::string scriptSource(const CellRowBytes& row);

}  // namespace tcdata
