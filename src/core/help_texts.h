// The twelve help topics of the program. Each is a constant record (core/help.h); the
// comment names where it is shown.
#pragma once

struct HelpTopic;

extern const HelpTopic kHelpEditingCommands;  // panel over the record form while it is open
extern const HelpTopic kHelpDefaultSettings;  // the frame of the Defaults screen
extern const HelpTopic kHelpOverview;         // F1 in the main menu
extern const HelpTopic kHelpFiles;            // F1 in the FILES menu and the file list
extern const HelpTopic kHelpModify;           // F1 in the record form and other field inputs
extern const HelpTopic kHelpImportExport;     // F1 in the EXPORT, IMPORT and SDF EXPORT menus
extern const HelpTopic kHelpIndexes;          // F1 in the SEARCH menu
extern const HelpTopic kHelpDesign;           // F1 in the Design screen
extern const HelpTopic kHelpPrinting;         // F1 in the PRINT menu
extern const HelpTopic kHelpUtilities;        // F1 in the UTILITIES menu, Colours and Defaults
extern const HelpTopic kHelpMemos;            // F1 in the memo editor
extern const HelpTopic kHelpSelectingMemos;   // F1 in the memo list window

// All twelve, in the order above (for code that walks every topic).
extern const HelpTopic* const kHelpTopics[12];
