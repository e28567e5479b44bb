// SPDX-License-Identifier: GPL-2.0-or-later
// The entry of the programs that link one layer's library whole against the layers below it
// (tests/CMakeLists.txt): linking them is the check, running them does nothing.
int main() { return 0; }
