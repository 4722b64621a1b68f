#pragma once
// The system beep.
void MessageBeep(unsigned type);
