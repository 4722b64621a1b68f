#pragma once
// Creates the fourteen windows once, in their fixed order; the first is the main
// window. DestroyWindows frees them in reverse order at exit.
void CreateWindows();
void DestroyWindows();
