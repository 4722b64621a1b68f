#pragma once
// The system beep.
void MessageBeep(unsigned type);

// How many beeps have sounded since start (lets tests see a beep happen).
int MessageBeepCount();
