// Golden files: bytes a test compares with a file kept under tests/ (tests/labels/golden/,
// tests/memo/golden/, tests/tmux/golden/). One switch for every one of them: with
// PENROSTER_UPDATE_GOLDEN=1 in the environment a test writes the file from what it produced
// instead (read the files through before committing them).
#pragma once
#include <string>

// True when the golden files are to be written (PENROSTER_UPDATE_GOLDEN=1).
bool golden_update();

// The golden file `relative` (to tests/, "labels/golden/all_1_across.prn") as it stands, or,
// under golden_update(), `produced` written to it (its directory made) and returned, so the
// test's comparisons pass and its other checks still run.
std::string golden_file(const std::string& relative, const std::string& produced);

// The path of the golden file `relative` (to tests/), for a failure's message.
std::string golden_path(const std::string& relative);
