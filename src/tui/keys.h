// Key codes. read_key gives a flag and a character or PC BIOS scan code; the field input engine
// and the forms pass keys as one int: characters as themselves, extended keys negated.
#pragma once

namespace key {
// Characters.
constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kCtrlEnter = 10;
constexpr int kEnter = 13;
constexpr int kCtrlN = 14;
constexpr int kCtrlY = 25;
constexpr int kEscape = 27;
constexpr int kPassEnd = 24;  // left by command handlers to end an edit pass; never typed

// Scan codes (read_key's extended flag set).
constexpr int kScanCtrlC = 3;
constexpr int kScanShiftTab = 15;
constexpr int kScanAltQ = 16, kScanAltW = 17, kScanAltE = 18, kScanAltR = 19, kScanAltT = 20,
              kScanAltY = 21, kScanAltU = 22, kScanAltI = 23, kScanAltO = 24, kScanAltP = 25;
constexpr int kScanAltA = 30, kScanAltS = 31, kScanAltD = 32, kScanAltF = 33, kScanAltG = 34,
              kScanAltH = 35, kScanAltJ = 36, kScanAltK = 37, kScanAltL = 38;
constexpr int kScanAltZ = 44, kScanAltX = 45, kScanAltC = 46, kScanAltV = 47, kScanAltB = 48,
              kScanAltN = 49, kScanAltM = 50;
constexpr int kScanF1 = 59, kScanF2 = 60, kScanF3 = 61, kScanF4 = 62, kScanF5 = 63, kScanF6 = 64,
              kScanF7 = 65, kScanF8 = 66, kScanF9 = 67, kScanF10 = 68;
constexpr int kScanHome = 71, kScanUp = 72, kScanPgUp = 73, kScanLeft = 75, kScanRight = 77,
              kScanEnd = 79, kScanDown = 80, kScanPgDn = 81, kScanIns = 82, kScanDel = 83;
constexpr int kScanCtrlLeft = 115, kScanCtrlRight = 116, kScanCtrlEnd = 117, kScanCtrlPgDn = 118,
              kScanCtrlHome = 119, kScanCtrlPgUp = 132;

// The same keys as field-input codes (negated scan codes).
constexpr int kF1 = -kScanF1, kF2 = -kScanF2, kF3 = -kScanF3, kF4 = -kScanF4, kF5 = -kScanF5,
              kF6 = -kScanF6, kF7 = -kScanF7, kF8 = -kScanF8, kF9 = -kScanF9, kF10 = -kScanF10;
constexpr int kHome = -kScanHome, kUp = -kScanUp, kPgUp = -kScanPgUp, kLeft = -kScanLeft,
              kRight = -kScanRight, kEnd = -kScanEnd, kDown = -kScanDown, kPgDn = -kScanPgDn,
              kIns = -kScanIns, kDel = -kScanDel;
constexpr int kCtrlLeft = -kScanCtrlLeft, kCtrlRight = -kScanCtrlRight, kCtrlEnd = -kScanCtrlEnd,
              kCtrlPgDn = -kScanCtrlPgDn, kCtrlHome = -kScanCtrlHome, kCtrlPgUp = -kScanCtrlPgUp;
constexpr int kShiftTab = -kScanShiftTab;
constexpr int kCtrlC = -kScanCtrlC;

// The position-reset signal of the delete-line command. No key produces it (Alt+Z is -44 and
// stays an ordinary key).
constexpr int kPositionReset = -1000;
}  // namespace key
