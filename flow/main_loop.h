// SPDX-License-Identifier: GPL-2.0-or-later
// The program's main body and the frame loop of one mission.
#pragma once

[[noreturn]] void mainProgram();
void playMission();
// What playMission does before its first frame: the play screen, the first frame to come.
void startPlay();
// One frame of the mission loop (playMission repeats it while the mission runs).
void playFrame();
