// Lines of text for the user: the game's console lines on standard output, the host's notes and
// error messages on standard error. Any part of the program may write them, and any output of
// the run (trace, record, capture, WAV) that fails reports it here.
#pragma once
#include <string>

void hostConsoleLine(const std::string& text);
void hostErrorLine(const std::string& text);
// An output of the run could not be written: prints the line, and the run ends with exit code 1
// (hostExit asks hostOutputFailed; a machine reset clears it).
void hostReportOutputFailure(const std::string& line);
bool hostOutputFailed();
void hostClearOutputFailure();
