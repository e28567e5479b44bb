// The program's main body and the frame loop of one mission.
#pragma once

[[noreturn]] void mainProgram();
void playMission();
