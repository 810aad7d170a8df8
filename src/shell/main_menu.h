// The main menu loop and its dispatches.
#pragma once

// Shows the main menu again and again until the user confirms Quit.
void main_menu_loop();
// Each carries out one main-menu choice; 1 only when the user confirmed Quit.
int main_menu_dispatch(int choice);
int raw_menu_dispatch(int choice);
void utilities_dispatch(int choice);
